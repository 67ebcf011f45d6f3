// The password dialog, through its controls, and the register window's
// opening of a protected library: asked once per run, refused on Cancel with
// the engine's message.
#include "library/passworddialog.h"

#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "library/cadmemoria.h"
#include "library/textstable.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "platform/storage/common/storage.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <vector>

using ::testing::HasSubstr;

namespace {

constexpr const char* kPassword = "versos";

// The alias "Tessalind" over a directory of the test's own, holding a
// protected library of one text.
class ProtectedLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRecordDialogs();
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << dir.path() << "\n";
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite)
            ->insert(std::nullopt, {"Segredo", "Ana", "Diário", "Linha", "{\\rtf1 guardado}"});
        engine.protectTable("Tessalind", "Memorizar.DB", kPassword);
    }
    void TearDown() override
    {
        storage::Engine::instance().removeAllPasswords();
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
    }
    // Whether the library opens with the passwords the engine knows.
    static bool opens()
    {
        try {
            storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadOnly);
            return true;
        } catch (const storage::EngineError& e) {
            EXPECT_EQ(e.code(), storage::code::InsufficientRights);
            return false;
        }
    }

    TempDir dir;
};

struct Buttons {
    bool add, remove, removeAll, ok;
    bool operator==(const Buttons&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Buttons& b)
{
    return out << "add " << b.add << ", remove " << b.remove << ", remove all " << b.removeAll << ", ok " << b.ok;
}
Buttons enabled(const TPasswordDialog& d)
{
    return {d.AddButton()->isEnabled(), d.RemoveButton()->isEnabled(), d.RemoveAllButton()->isEnabled(),
            d.OKButton()->isEnabled()};
}

TEST_F(ProtectedLibrary, TheDialogIsLaidOutAsItsTextsSay)
{
    TPasswordDialog dialog;
    EXPECT_EQ(dialog.objectName(), QStringLiteral("PasswordDialog"));
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Enter password"));
    EXPECT_EQ(dialog.size(), QSize(273, 132));
    auto* group = dialog.findChild<QGroupBox*>();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->title(), QStringLiteral("Password"));
    for (QWidget* inGroup : std::initializer_list<QWidget*>{dialog.Password(), dialog.AddButton(),
                                                            dialog.RemoveButton(), dialog.RemoveAllButton()})
        EXPECT_EQ(inGroup->parentWidget(), group) << inGroup->objectName().toStdString();
    EXPECT_EQ(dialog.Password()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(dialog.AddButton()->text(), QStringLiteral("&Add"));
    EXPECT_EQ(dialog.RemoveButton()->text(), QStringLiteral("&Remove"));
    EXPECT_EQ(dialog.RemoveAllButton()->text(), QStringLiteral("Re&move all"));
    EXPECT_EQ(dialog.OKButton()->text(), QStringLiteral("&OK"));
    EXPECT_EQ(dialog.CancelButton()->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(dialog.OKButton()->isDefault());
    for (QWidget* w : dialog.findChildren<QWidget*>())
        if (w->focusPolicy() != Qt::NoFocus && w->accessibleName().isEmpty())
            ADD_FAILURE() << w->objectName().toStdString() << " has no accessible name";
    EXPECT_EQ(enabled(dialog), (Buttons{false, false, true, false}));
}

TEST_F(ProtectedLibrary, TypingAddingAndRemovingSetTheButtonsAndTheEnginesPasswords)
{
    TPasswordDialog dialog;
    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_EQ(QApplication::focusWidget(), dialog.Password());

    QTest::keyClicks(dialog.Password(), QString::fromLatin1(kPassword));
    EXPECT_EQ(enabled(dialog), (Buttons{true, true, true, true}));
    dialog.Password()->clear();
    EXPECT_EQ(enabled(dialog), (Buttons{false, false, true, false}));

    QTest::keyClicks(dialog.Password(), QString::fromLatin1(kPassword));
    dialog.AddButton()->click();
    EXPECT_TRUE(opens());
    EXPECT_TRUE(dialog.Password()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Password());
    // A password was added: OK stays enabled with the box empty.
    EXPECT_EQ(enabled(dialog), (Buttons{false, false, true, true}));

    QTest::keyClicks(dialog.Password(), QString::fromLatin1(kPassword));
    dialog.RemoveButton()->click();
    EXPECT_FALSE(opens());
    EXPECT_TRUE(dialog.Password()->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Password());

    QTest::keyClicks(dialog.Password(), QStringLiteral("outra"));
    dialog.AddButton()->click();
    QTest::keyClicks(dialog.Password(), QString::fromLatin1(kPassword));
    dialog.AddButton()->click();
    EXPECT_TRUE(opens());
    dialog.RemoveAllButton()->click();
    EXPECT_FALSE(opens());
    EXPECT_EQ(QApplication::focusWidget(), dialog.Password());
}

// Answers each password dialog that shows with the next of its answers.
class Answerer {
public:
    using Answer = std::function<void(TPasswordDialog&)>;
    explicit Answerer(std::vector<Answer> answers) : m_answers(std::move(answers))
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<TPasswordDialog*>(QApplication::activeModalWidget());
            if (!dialog || dialog == m_last || m_next >= m_answers.size())
                return;
            m_last = dialog;
            m_answers[m_next++](*dialog);
        });
        m_timer.start(10);
    }
    std::size_t shown() const { return m_next; }

private:
    std::vector<Answer> m_answers;
    std::size_t m_next = 0;
    QPointer<TPasswordDialog> m_last;
    QTimer m_timer;
};

Answerer::Answer typeAndPress(const char* password, Qt::Key key = Qt::Key_Return)
{
    return [password, key](TPasswordDialog& d) {
        QTest::keyClicks(d.Password(), QString::fromUtf8(password));
        QTest::keyClick(d.Password(), key);
    };
}

TEST_F(ProtectedLibrary, OkGivesTheTypedPasswordAndCancelOrEscapeAnswerNo)
{
    {
        const Answerer answerer({typeAndPress(kPassword)});
        EXPECT_TRUE(TPasswordDialog::Ask());
        EXPECT_EQ(answerer.shown(), 1u);
    }
    EXPECT_TRUE(opens());
    storage::Engine::instance().removeAllPasswords();

    const Answerer answerer({[](TPasswordDialog& d) {
                                 QTest::keyClicks(d.Password(), QString::fromLatin1(kPassword));
                                 d.CancelButton()->click();
                             },
                             typeAndPress(kPassword, Qt::Key_Escape)});
    EXPECT_FALSE(TPasswordDialog::Ask());
    EXPECT_FALSE(TPasswordDialog::Ask());
    EXPECT_EQ(answerer.shown(), 2u);
    EXPECT_FALSE(opens()) << "a cancelled dialog gave its password";
}

TEST_F(ProtectedLibrary, TheRegisterWindowAsksOnceARunAndRetriesUntilCancelled)
{
    {
        // A wrong password first: the dialog comes again; then the right one.
        const Answerer answerer({typeAndPress("errada"), typeAndPress(kPassword)});
        auto window = std::make_unique<TCadMemoria>(nullptr);
        EXPECT_EQ(answerer.shown(), 2u);
        EXPECT_EQ(window->TabMemoria->FieldByName(QStringLiteral("Titulo"))->AsString(), QStringLiteral("Segredo"));
    }
    {
        // A later opening in the same run does not ask.
        const Answerer answerer({typeAndPress(kPassword)});
        auto window = std::make_unique<TCadMemoria>(nullptr);
        EXPECT_EQ(answerer.shown(), 0u);
    }

    // Cancelled: the opening fails with the engine's error.
    storage::Engine::instance().removeAllPasswords();
    const Answerer answerer({[](TPasswordDialog& d) { d.CancelButton()->click(); }});
    try {
        TCadMemoria window(nullptr);
        ADD_FAILURE() << "opened without a password";
    } catch (const storage::EngineError& e) {
        EXPECT_EQ(e.code(), storage::code::InsufficientRights);
        EXPECT_EQ(e.message(), "Insufficient rights: the table is protected by a password\nAlias: Tessalind\nFile: " +
                                   dir.file("Memorizar.DB"));
    }
    EXPECT_EQ(answerer.shown(), 1u);
}

// A damaged library that its password opens is reported as damaged, once:
// the dialog does not come back for a password that is right.
TEST_F(ProtectedLibrary, ADamagedLibraryIsReportedOnceItsPasswordIsGiven)
{
    const std::string path = dir.file("Memorizar.DB");
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1024);
    const auto cancel = [](TPasswordDialog& d) { d.CancelButton()->click(); };
    const Answerer answerer({typeAndPress(kPassword), typeAndPress(kPassword), typeAndPress(kPassword), cancel});
    try {
        TCadMemoria window(nullptr);
        ADD_FAILURE() << "a damaged library opened";
    } catch (const storage::EngineError& e) {
        EXPECT_EQ(e.code(), storage::code::BadFile) << e.message();
        EXPECT_THAT(e.message(), HasSubstr("The file is not a table or it is damaged\nAlias: Tessalind\nFile: " + path));
    }
    EXPECT_EQ(answerer.shown(), 1u);
}

}  // namespace
