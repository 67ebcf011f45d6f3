// The register window over a library shared on a server whose role needs a
// password: the program's own password dialog asks for it, as for a
// protected table in a directory, until the server takes one or the person
// cancels; the run keeps it, and nothing of it is written to disk.
#include "app/menuprincipal.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "library/cadmemoria.h"
#include "library/passworddialog.h"
#include "library/textstable.h"
#include "platform/storage/common/storage.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/postgresserver.h"
#include "tests/support/tempdir.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

const std::string kPassword = "giz-azul-na-lousa";
const std::string kWrong = "giz-vermelho";

// Every file under `root` that holds `secret`.
std::vector<std::string> filesHolding(const std::string& root, const std::string& secret)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file())
            continue;
        std::stringstream bytes;
        bytes << std::ifstream(entry.path(), std::ios::binary).rdbuf();
        if (bytes.str().find(secret) != std::string::npos)
            found.push_back(entry.path().string());
    }
    return found;
}

class ServerLibraryWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRecordDialogs();
        // Everything the program may write lies under the test's directory.
        for (const char* place : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
            ::setenv(place, dir.file(place).c_str(), 1);
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        role = db.roleWithPassword(kPassword);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << db.uriAs(role) << "\n";
        // The teacher's table, with a text, which the role may read and change.
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable(db.uri(), "Memorizar.DB", TextsTable::schema());
        engine.openTable(db.uri(), "Memorizar.DB", storage::OpenMode::ReadWrite)
            ->insert(std::nullopt, {"Cântico negro", "José Régio", "Poesia", "Vem por aqui", "{\\rtf1 x}"});
        db.sql("GRANT SELECT, INSERT, UPDATE, DELETE ON tessalind.\"Memorizar.DB\" TO " + role);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override
    {
        storage::Engine::instance().removeAllPasswords();
        for (const char* place :
             {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME", "TESSALIND_ENGINE_CONFIG"})
            ::unsetenv(place);
    }
    // Opens the register window from the main window's tool bar, answering
    // each password dialog with the next of `answers` (Cancel when none is
    // left); a register window that opens is read and closed.
    void openRegister(std::vector<std::string> answers)
    {
        QTimer answerer;
        QObject::connect(&answerer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* dialog = qobject_cast<TPasswordDialog*>(modal)) {
                ++asked;
                if (answers.empty()) {
                    dialog->CancelButton()->click();
                    return;
                }
                QTest::keyClicks(dialog->Password(), QString::fromStdString(answers.front()));
                answers.erase(answers.begin());
                dialog->OKButton()->click();
            } else if (auto* opened = qobject_cast<TCadMemoria*>(modal)) {
                shown.push_back(opened->findChild<QLineEdit*>(QStringLiteral("DBEdit1"))->text() + " / " +
                                opened->findChild<QLineEdit*>(QStringLiteral("DBEdit2"))->text());
                opened->close();
            }
        });
        answerer.start(10);
        window.findChild<QPushButton*>(QStringLiteral("BitBtn2"))->click();
    }

    pgtest::Database db;
    TempDir dir;
    std::string role;
    TMenuPrincipal window;
    ErrorRecorder errors;
    int asked = 0;
    QStringList shown;
};

TEST_F(ServerLibraryWindow, ThePasswordDialogAsksUntilTheServerTakesOneAndTheRunKeepsIt)
{
    // A wrong password is refused by the server and the dialog asks again,
    // as for a protected table; the right one shows the server's rows.
    openRegister({kWrong, kPassword});
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(shown, QStringList{QStringLiteral("Cântico negro / José Régio")});
    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join("\n").toStdString();
    // Held for the rest of the run: the next opening does not ask.
    openRegister({});
    EXPECT_EQ(asked, 2) << "asked again in the same run";
    EXPECT_EQ(shown.size(), 2);
    // Written nowhere: not in the alias file, nor anywhere the program keeps
    // its configuration, data or cache (where the alias itself is found).
    EXPECT_EQ(filesHolding(dir.path(), "Tessalind=postgresql://"), std::vector<std::string>{dir.file("engine.ini")});
    EXPECT_EQ(filesHolding(dir.path(), kPassword), std::vector<std::string>{});
    EXPECT_EQ(filesHolding(dir.path(), kWrong), std::vector<std::string>{});
}

TEST_F(ServerLibraryWindow, CancellingTheDialogShowsTheServersRefusalWithoutAPassword)
{
    openRegister({kWrong});
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(shown.isEmpty());
    ASSERT_EQ(errors.messages().size(), 1);
    const QString message = errors.messages().front();
    EXPECT_TRUE(message.startsWith(QStringLiteral("Insufficient rights: the server asks for a password\nAlias: "
                                                  "Tessalind\nServer: ") +
                                   QString::fromStdString(db.uriAs(role)) + "\nTable: Memorizar.DB\nDetail: "))
        << message.toStdString();
    EXPECT_FALSE(message.contains(QString::fromStdString(kWrong))) << message.toStdString();
    EXPECT_TRUE(window.isEnabled());
}

}  // namespace
