#include "app/boxsobre.h"
#include "app/menuprincipal.h"
#include "library/cadmemoria.h"
#include "library/escolhetexto.h"
#include "dataset/field.h"
#include "library/passworddialog.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "review/reviewrecord.h"
#include "review/revisaodia.h"
#include "study/practicerecord.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "platform/storage/common/storage.h"
#include "tests/support/tempdir.h"
#include "platform/ui/application.h"
#include "platform/ui/messagedlg.h"
#include "tests/app/urlrecorder.h"
#include "tests/support/errorrecorder.h"

#include <QAction>
#include <QDateTime>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <fstream>

namespace {

class MainWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        registerRecordDialogs();
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    template <class T>
    T* control(const char* name)
    {
        T* c = window.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(c, nullptr) << name;
        return c;
    }
    // Runs the application's loop until the program is told to end; a loop
    // still running after two seconds means the command did not end it.
    int runLoopAfter(const std::function<void()>& command)
    {
        // The guard timer is this call's own, so that it stops with it: a
        // loop that ends at once must not leave a timer behind to end the
        // next test's loop (and write to this frame after it is gone).
        bool timedOut = false;
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            timedOut = true;
            QApplication::exit(99);
        });
        QTimer::singleShot(0, command);
        guard.start(2000);
        const int rc = QApplication::exec();
        return timedOut ? -1 : rc;
    }

    TMenuPrincipal window;
};

TEST_F(MainWindow, LaysOutItsControlsWhereTheLayoutTableSays)
{
    struct Place {
        const char* name;
        int left, top, width, height;
    } places[] = {
        {"Panel1", 2, 0, 1001, 42},   {"BitBtn1", 8, 3, 50, 36},    {"BitBtn2", 59, 3, 50, 36},
        {"BitBtn3", 110, 3, 50, 36},  {"BitBtn5", 162, 3, 50, 36},  {"BitBtn4", 255, 3, 50, 36},
        {"BitBtn6", 306, 3, 50, 36},  {"BitBtn7", 357, 3, 50, 36},
        {"Image2", 4, 42, 397, 218},  {"Image5", 3, 260, 397, 258}, {"Image6", 399, 259, 394, 259},
        {"Image4", 400, 43, 391, 216}, {"Image1", 27, 115, 206, 262}, {"Image3", 791, 42, 391, 216},
        {"Image7", 792, 257, 394, 259}, {"Image8", 3, 516, 397, 258}, {"Image9", 399, 515, 394, 259},
        {"Image10", 790, 505, 394, 259}, {"Label1", 96, 600, 62, 13}, {"Memo1", 328, 144, 412, 53},
    };
    for (const auto& p : places) {
        QWidget* w = control<QWidget>(p.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), QRect(p.left, p.top, p.width, p.height)) << p.name;
    }
    EXPECT_EQ(window.centralWidget()->size(), QSize(1012, 664));
    EXPECT_EQ(window.windowTitle(), "Tessalind de Textos");
    EXPECT_EQ(control<QLabel>("Label1")->text(), "Versão 1.3");
    EXPECT_FALSE(control<QPushButton>("BitBtn3")->isVisible());
    // Later pictures lie over earlier ones; the tool bar and the notice above all.
    const QObjectList& order = window.centralWidget()->children();
    EXPECT_LT(order.indexOf(control<QLabel>("Image2")), order.indexOf(control<QLabel>("Image1")));
    EXPECT_EQ(order.back(), control<QPlainTextEdit>("Memo1"));
}

TEST_F(MainWindow, ToolBarHintsAndMenuCaptions)
{
    struct Hint {
        const char* button;
        const char* hint;
    } hints[] = {
        {"BitBtn1", "Acesso ao Cadastro de Textos"}, {"BitBtn2", "Acesso a decorar textos"},
        {"BitBtn3", "Acesso a Ajuda do Sistema"},    {"BitBtn5", "Acesso a Home-Page da Quorvane"},
        {"BitBtn4", "Sair do Programa"},             {"BitBtn6", "Acesso a estudar textos"},
        {"BitBtn7", "Revisão do dia"},
    };
    for (const auto& h : hints)
        EXPECT_EQ(control<QPushButton>(h.button)->toolTip(), QString::fromUtf8(h.hint)) << h.button;
    EXPECT_EQ(control<QPlainTextEdit>("Memo1")->toolTip(), "Acesse a Home-Page do Quorvane para maiores Informações");

    QStringList bar;
    for (QAction* a : window.menuBar()->actions())
        bar << a->text();
    EXPECT_EQ(bar, (QStringList{"&Cadastros Gerais ", "&Decorar", "&Sobre", "&Estudar", "&Revisão do dia"}));
    EXPECT_EQ(control<QAction>("Estudar1")->shortcut(), QKeySequence(Qt::Key_F7));
    EXPECT_EQ(control<QAction>("Revisao1")->shortcut(), QKeySequence(Qt::Key_F8));
    QStringList dropDown;
    for (QAction* a : control<QMenu>("CadastrosGeais1")->actions())
        dropDown << (a->isSeparator() ? QStringLiteral("-") : a->text() + QLatin1Char('|') + a->shortcut().toString());
    EXPECT_EQ(dropDown, (QStringList{"Textos para &Decorar|F5", "-", "&Sair do Sistema|Ctrl+X"}));
}

TEST_F(MainWindow, TabOrderRunsFromTheNoticeThroughTheVisibleButtons)
{
    QWidget* w = control<QWidget>("Memo1");
    EXPECT_EQ(QApplication::focusWidget(), w);
    QStringList order;
    for (int i = 0; i < 7; ++i) {
        order << w->objectName();
        w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus) || !w->isVisible())
            w = w->nextInFocusChain();
    }
    EXPECT_EQ(order, (QStringList{"Memo1", "BitBtn1", "BitBtn2", "BitBtn4", "BitBtn5", "BitBtn6", "BitBtn7"}));
}

TEST_F(MainWindow, EveryExitCommandEndsTheLoopWithoutAQuestion)
{
    MessageDlgScript noQuestions;
    const std::pair<const char*, std::function<void()>> commands[] = {
        {"Ctrl+X", [this] { QTest::keyClick(&window, Qt::Key_X, Qt::ControlModifier); }},
        {"Sair do Sistema", [this] { control<QAction>("SairdoSistema1")->trigger(); }},
        {"BitBtn4", [this] { control<QPushButton>("BitBtn4")->click(); }},
        {"close box", [this] { window.close(); }},
    };
    for (const auto& [name, command] : commands) {
        window.show();
        EXPECT_EQ(runLoopAfter(command), 0) << name;
    }
    EXPECT_TRUE(noQuestions.requests().empty());
}

TEST_F(MainWindow, F6IsTakenButRunsNothing)
{
    ErrorRecorder errors;
    MessageDlgScript boxes;
    EXPECT_EQ(runLoopAfter([this] { QTest::keyClick(&window, Qt::Key_F6); }), -1);
    EXPECT_TRUE(window.isVisible());
    EXPECT_TRUE(boxes.requests().empty());
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST_F(MainWindow, TheGlobeAndTheNoticeBothOpenTheHomePage)
{
    UrlRecorder urls;
    control<QPushButton>("BitBtn5")->click();
    auto* memo = control<QPlainTextEdit>("Memo1");
    QTest::mouseClick(memo->viewport(), Qt::LeftButton, {}, QPoint(20, 10));
    EXPECT_EQ(urls.opened, (QStringList{kHomePage, kHomePage}));
    EXPECT_EQ(memo->viewport()->cursor().shape(), Qt::PointingHandCursor);
}

TEST_F(MainWindow, ADoubleClickOnTheNoticeOpensTheHomePageOnce)
{
    UrlRecorder urls;
    auto* memo = control<QPlainTextEdit>("Memo1");
    // Through the window system, which makes the second press a double click.
    const QPoint at = memo->viewport()->mapTo(&window, QPoint(20, 10));
    QTest::mouseDClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(urls.opened, (QStringList{kHomePage}));
    // A click after it is a click again.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, at);
    QApplication::processEvents();
    EXPECT_EQ(urls.opened, (QStringList{kHomePage, kHomePage}));
}

TEST_F(MainWindow, TheNoticeCannotBeChanged)
{
    auto* memo = control<QPlainTextEdit>("Memo1");
    const QString before = memo->toPlainText();
    EXPECT_EQ(before.count(QLatin1Char('\n')), 2) << "three lines";
    EXPECT_TRUE(before.contains("QUORVANE"));
    QTest::keyClicks(memo, "xyz");
    QTest::keyClick(memo, Qt::Key_Delete);
    QTest::keyClick(memo, Qt::Key_Backspace);
    EXPECT_EQ(memo->toPlainText(), before);
}

TEST_F(MainWindow, TheHiddenHelpCommandSetsTheHelpFileAndTheViewerReportsItMissing)
{
    MessageDlgScript boxes;
    EXPECT_TRUE(Application::helpFile().isEmpty());
    window.BitBtn3Click();
    EXPECT_EQ(Application::helpFile(), "\\BRELLIX\\TESSALIND\\TESSALIND.HLP");
    ASSERT_EQ(boxes.requests().size(), 1u);
    EXPECT_TRUE(boxes.requests()[0].text.contains("/BRELLIX/TESSALIND/TESSALIND.HLP"));
}

TEST_F(MainWindow, SobreOpensTheAboutBoxModallyAndReleasesIt)
{
    QPointer<TBoxsobre> seen;
    bool mainWindowBlocked = false;
    QTimer::singleShot(0, [&] {
        seen = qobject_cast<TBoxsobre*>(QApplication::activeModalWidget());
        mainWindowBlocked = seen && !window.isEnabled() ? true : QApplication::activeModalWidget() != nullptr;
        if (seen)
            seen->findChild<QPushButton*>("OKButton")->click();
    });
    control<QAction>("Sobre1")->trigger();
    ASSERT_FALSE(seen.isNull());
    EXPECT_TRUE(mainWindowBlocked);
    EXPECT_EQ(Boxsobre, seen.data());
    EXPECT_EQ(seen->parentWidget(), &window);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(seen.isNull()) << "released after its showing";
}

// The four register commands, over an alias of the test's own.
class RegisterCommands : public MainWindow {
protected:
    void SetUp() override
    {
        ::setenv("TESSALIND_ENGINE_CONFIG", dir.file("engine.ini").c_str(), 1);
        // The person's practice record, which the study's commands read.
        ::setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
        std::ofstream(dir.file("engine.ini")) << "[Aliases]\nTessalind=" << dir.path() << "\n";
        MainWindow::SetUp();
    }
    void TearDown() override
    {
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
        ::unsetenv("XDG_DATA_HOME");
    }
    void makeTable()
    {
        storage::Engine::instance().createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        auto table = storage::Engine::instance().openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        table->insert(std::nullopt, {"Um", "A", "S", "L", "{\\rtf1 x}"});
    }
    // Runs a command; a register window it opens is noted and closed at once.
    QPointer<TCadMemoria> run(const std::function<void()>& command, bool* blocked = nullptr)
    {
        QPointer<TCadMemoria> seen;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TCadMemoria*>(QApplication::activeModalWidget());
            if (blocked)
                *blocked = seen && QApplication::activeModalWidget() != &window;
            if (seen)
                seen->close();
        });
        command();
        return seen;
    }

    TempDir dir;
    ErrorRecorder errors;
};

TEST_F(RegisterCommands, EachOpensTheRegisterWindowModallyAndReleasesIt)
{
    makeTable();
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {"F5 entry", [&] { control<QAction>("TextosparaMemorizao1")->trigger(); }},
        {"Decorar", [&] { control<QAction>("Memorizao1")->trigger(); }},
        {"BitBtn1", [&] { control<QPushButton>("BitBtn1")->click(); }},
        {"BitBtn2", [&] { control<QPushButton>("BitBtn2")->click(); }},
        {"F5 key", [&] {
             QApplication::setActiveWindow(&window);
             QTest::keyClick(&window, Qt::Key_F5);
         }}};
    for (const auto& [name, command] : commands) {
        bool blocked = false;
        QPointer<TCadMemoria> seen = run(command, &blocked);
        ASSERT_FALSE(seen.isNull()) << name;
        EXPECT_TRUE(blocked) << name;
        EXPECT_EQ(CadMemoria, seen.data()) << name;
        EXPECT_EQ(seen->parentWidget(), &window) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << name << ": released after its showing";
    }
    EXPECT_TRUE(errors.messages().isEmpty());
}

// The study's commands, after the program's own: the choice of a text to
// study, over the same library, shown modally and released as the register
// window is.
TEST_F(RegisterCommands, EstudarOpensTheChoiceOfATextToStudy)
{
    makeTable();
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {"Estudar", [&] { control<QAction>("Estudar1")->trigger(); }},
        {"BitBtn6", [&] { control<QPushButton>("BitBtn6")->click(); }},
        {"F7 key", [&] {
             QApplication::setActiveWindow(&window);
             QTest::keyClick(&window, Qt::Key_F7);
         }}};
    for (const auto& [name, command] : commands) {
        QPointer<TEscolheTexto> seen;
        QString title;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TEscolheTexto*>(QApplication::activeModalWidget());
            if (seen) {
                title = seen->TabMemoria->FieldByName(QStringLiteral("Titulo"))->AsString();
                seen->close();
            }
        });
        command();
        ASSERT_FALSE(seen.isNull()) << name;
        EXPECT_EQ(EscolheTexto, seen.data()) << name;
        EXPECT_EQ(seen->parentWidget(), &window) << name;
        EXPECT_EQ(title, QStringLiteral("Um")) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << name << ": released after its showing";
    }
    EXPECT_TRUE(errors.messages().isEmpty());
}

// The day's review: over the same library, shown modally and released; the
// notice beside the tool bar says what is due, and nothing when nothing is.
TEST_F(RegisterCommands, RevisaoDoDiaOpensTheDaysReviewAndTheNoticeSaysWhatIsDue)
{
    makeTable();
    QLabel* notice = control<QLabel>("AvisoRevisao");
    window.showDueNotice();
    EXPECT_FALSE(notice->isVisible()) << "nothing studied, nothing said";
    {
        PracticeRecord practice("Tessalind", "Memorizar.DB");
        ReviewRecord(practice).review({1, {}, {}, QStringLiteral("Um"), QDateTime::currentSecsSinceEpoch() - 7200, 0.5,
                                       SessionReview::Grade::Again});
    }
    const std::vector<std::pair<const char*, std::function<void()>>> commands{
        {"Revisão do dia", [&] { control<QAction>("Revisao1")->trigger(); }},
        {"BitBtn7", [&] { control<QPushButton>("BitBtn7")->click(); }},
        {"F8 key", [&] {
             QApplication::setActiveWindow(&window);
             QTest::keyClick(&window, Qt::Key_F8);
         }}};
    for (const auto& [name, command] : commands) {
        QPointer<TRevisaoDia> seen;
        int listed = -1;
        QTimer::singleShot(0, [&] {
            seen = qobject_cast<TRevisaoDia*>(QApplication::activeModalWidget());
            if (seen) {
                listed = int(seen->day().today.size());
                seen->close();
            }
        });
        command();
        ASSERT_FALSE(seen.isNull()) << name;
        EXPECT_EQ(RevisaoDia, seen.data()) << name;
        EXPECT_EQ(seen->parentWidget(), &window) << name;
        EXPECT_EQ(listed, 1) << name;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(seen.isNull()) << name << ": released after its showing";
        EXPECT_TRUE(notice->isVisible()) << name;
        EXPECT_EQ(notice->text(), QStringLiteral("Revisão do dia: 1 cartão para rever hoje (F8).")) << name;
    }
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST_F(RegisterCommands, ATableThatCannotBeOpenedShowsTheErrorEveryTimeAndNothingElse)
{
    CadMemoria = nullptr;
    for (int attempt = 0; attempt < 2; ++attempt) {
        EXPECT_TRUE(run([&] { control<QPushButton>("BitBtn2")->click(); }).isNull());
        EXPECT_EQ(CadMemoria, nullptr);
        EXPECT_TRUE(window.isEnabled());
    }
    const QString expected = QStringLiteral("Table does not exist\nAlias: Tessalind\nFile: ") +
                             QString::fromStdString(dir.file("Memorizar.DB"));
    EXPECT_EQ(errors.messages(), (QStringList{expected, expected}));
}

// A protected library: the password is asked at the first opening of the
// run only; a cancelled dialog shows the engine's refusal in the error box.
TEST_F(RegisterCommands, AProtectedLibraryAsksOnceARunAndCancelShowsTheEnginesRefusal)
{
    makeTable();
    storage::Engine::instance().protectTable("Tessalind", "Memorizar.DB", "segredo");
    int asked = 0, opened = 0;
    bool cancel = false;
    QTimer answerer;
    QObject::connect(&answerer, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* dialog = qobject_cast<TPasswordDialog*>(modal)) {
            ++asked;
            if (cancel) {
                dialog->CancelButton()->click();
            } else {
                QTest::keyClicks(dialog->Password(), QStringLiteral("segredo"));
                dialog->OKButton()->click();
            }
        } else if (auto* opening = qobject_cast<TCadMemoria*>(modal)) {
            ++opened;
            opening->close();
        }
    });
    answerer.start(10);
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(opened, 1);
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(asked, 1) << "asked again in the same run";
    EXPECT_EQ(opened, 2);
    EXPECT_TRUE(errors.messages().isEmpty());

    storage::Engine::instance().removeAllPasswords();
    cancel = true;
    control<QPushButton>("BitBtn2")->click();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(opened, 2);
    EXPECT_EQ(errors.messages(),
              QStringList{QStringLiteral("Insufficient rights: the table is protected by a password\nAlias: "
                                         "Tessalind\nFile: ") +
                          QString::fromStdString(dir.file("Memorizar.DB"))});
}

}  // namespace
