#pragma once
// Every window of the program, opened the roads a person opens it: the main
// window; from it the about box, the register window, over a library of
// three texts, and the choice of a text to study; from the register window
// the navigator's four record dialogs, the grid's memo dialog, the
// memorization window, the study window and the editor window;
// from the editor the paragraph, tab, font and insert-object dialogs and the
// find and replace dialogs; and the password dialog a protected library
// asks with. Each is handed to `visit`, named, while it shows, then closed.
// The toolkit's own dialogs (open, save, print, page setup) are not the
// program's and are not visited.
#include "app/boxsobre.h"
#include "app/menuprincipal.h"
#include "library/cadmemoria.h"
#include "library/escolhetexto.h"
#include "review/revisaodia.h"
#include "library/passworddialog.h"
#include "library/textstable.h"
#include "dbcontrols/grid/wwdbgrid.h"
#include "dbcontrols/filter/wwfilterdlg.h"
#include "dbcontrols/locate/wwlocatedlg.h"
#include "dbcontrols/search/wwlookupdlg.h"
#include "dbcontrols/common/wwmemodialog.h"
#include "dbcontrols/wwrecorddialogs.h"
#include "dbcontrols/recordview/wwrecordviewform.h"
#include "memorize/telamemoria.h"
#include "platform/storage/common/storage.h"
#include "richtext/wwdbrichedit.h"
#include "study/telaestudo.h"
#include "richtext/wwfinddialog.h"
#include "richtext/wwfontdialog.h"
#include "richtext/wwinsertobjectdialog.h"
#include "richtext/wwricheditform.h"
#include "richtext/wwrichparagraphdialog.h"
#include "richtext/wwrichtabdialog.h"
#include "tests/support/modalscript.h"
#include "tests/support/tempdir.h"

#include <QAction>
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <functional>

using WindowVisit = std::function<void(const QString& name, QWidget& window)>;

namespace every_window_detail {

// Runs `open`, which shows a modal window of class W; `visit` sees it, and
// then it is closed as its close box would.
template <class W>
void visitModal(const QString& name, const WindowVisit& visit, const std::function<void()>& open,
                const std::function<void(W&)>& inside = {})
{
    whenModal<W>([&](W& window) {
        QApplication::setActiveWindow(&window);
        visit(name, window);
        if (inside)
            inside(window);
        window.close();
    });
    open();
}

inline void trigger(QWidget& window, const char* action)
{
    QAction* a = window.findChild<QAction*>(QString::fromLatin1(action));
    ASSERT_NE(a, nullptr) << action;
    a->trigger();
}

// As the mouse clicks it: the navigator's buttons act on the mouse.
inline void click(QWidget& window, const char* button)
{
    auto* b = window.findChild<QWidget*>(QString::fromLatin1(button));
    ASSERT_NE(b, nullptr) << button;
    QTest::mouseClick(b, Qt::LeftButton);
}

// The find or replace dialog an action of the editor shows beside it.
inline void visitModeless(const QString& name, const WindowVisit& visit, QWidget& editor, const char* action)
{
    trigger(editor, action);
    QApplication::processEvents();
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<TwwFindDialog*>(w); dialog && dialog->isVisible()) {
            visit(name, *dialog);
            dialog->close();
            return;
        }
    }
    ADD_FAILURE() << "no " << name.toStdString() << " showed";
}

inline void visitEditor(const WindowVisit& visit, TwwRichEditForm& editor)
{
    visitModal<TwwRichParagraphDialog>(QStringLiteral("Paragraph"), visit, [&] { trigger(editor, "Paragraph1"); });
    visitModal<TwwRichTabDialog>(QStringLiteral("Tabs"), visit, [&] { trigger(editor, "Tabs1"); });
    visitModal<TwwFontDialog>(QStringLiteral("Font"), visit, [&] { trigger(editor, "Font1"); });
    visitModal<TwwInsertObjectDialog>(QStringLiteral("InsertObject"), visit,
                                      [&] { trigger(editor, "InsertObject1"); });
    visitModeless(QStringLiteral("Find"), visit, editor, "Find1");
    visitModeless(QStringLiteral("Replace"), visit, editor, "Replace1");
}

inline void visitRegister(const WindowVisit& visit, TCadMemoria& window)
{
    const struct {
        const char* name;
        const char* button;
    } navigatorDialogs[] = {
        {"Filter", "wwDBNavigator1FilterDialog"},
        {"RecordView", "wwDBNavigator1RecordViewDialog"},
        {"Locate", "wwDBNavigator1LocateDialog"},
        {"Search", "wwDBNavigator1SearchDialog"},
    };
    visitModal<TwwFilterDlg>(QString::fromLatin1(navigatorDialogs[0].name), visit,
                             [&] { click(window, navigatorDialogs[0].button); });
    visitModal<TwwRecordViewForm>(QString::fromLatin1(navigatorDialogs[1].name), visit,
                                  [&] { click(window, navigatorDialogs[1].button); });
    visitModal<TwwLocateDlg>(QString::fromLatin1(navigatorDialogs[2].name), visit,
                             [&] { click(window, navigatorDialogs[2].button); });
    visitModal<TwwLookupDlg>(QString::fromLatin1(navigatorDialogs[3].name), visit,
                             [&] { click(window, navigatorDialogs[3].button); });

    auto* grid = window.findChild<TwwDBGrid*>(QStringLiteral("wwDBGrid1"));
    ASSERT_NE(grid, nullptr);
    visitModal<TwwMemoDialog>(QStringLiteral("Memo"), visit, [&] {
        grid->setFocus();
        grid->setSelectedColumn(grid->columnCount() - 1);
        QTest::keyClick(grid, Qt::Key_F2);
    });

    visitModal<TTelaMemoria>(QStringLiteral("TelaMemoria"), visit, [&] { click(window, "SpeedButton1"); });
    visitModal<TTelaEstudo>(QStringLiteral("TelaEstudo"), visit, [&] { click(window, "SpeedButton2"); });

    auto* text = window.findChild<TwwDBRichEdit*>(QStringLiteral("EditaTexto"));
    ASSERT_NE(text, nullptr);
    visitModal<TwwRichEditForm>(
        QStringLiteral("Editor"), visit,
        [&] {
            text->setFocus();
            QTest::keyClick(text, Qt::Key_F2);
        },
        [&](TwwRichEditForm& editor) { visitEditor(visit, editor); });
}

}  // namespace every_window_detail

// The library lives in a directory of the object's own, behind the alias
// "Tessalind" of a configuration file of its own.
class EveryWindow {
public:
    EveryWindow()
    {
        registerRecordDialogs();
        ::setenv("TESSALIND_ENGINE_CONFIG", m_dir.file("engine.ini").c_str(), 1);
        // The person's practice record, which the study's windows read.
        ::setenv("XDG_DATA_HOME", m_dir.file("data").c_str(), 1);
        std::ofstream(m_dir.file("engine.ini")) << "[Aliases]\nTessalind=" << m_dir.path() << "\n";
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable("Tessalind", "Memorizar.DB", TextsTable::schema());
        auto table = engine.openTable("Tessalind", "Memorizar.DB", storage::OpenMode::ReadWrite);
        for (int i = 1; i <= 3; ++i) {
            const std::string n = std::to_string(i);
            table->insert(std::nullopt, {"Título " + n, "Autor " + n, "Assunto " + n, "Linha " + n,
                                         "{\\rtf1 Verso " + n + "}"});
        }
    }
    ~EveryWindow()
    {
        ::unsetenv("TESSALIND_ENGINE_CONFIG");
        ::unsetenv("XDG_DATA_HOME");
    }
    EveryWindow(const EveryWindow&) = delete;
    EveryWindow& operator=(const EveryWindow&) = delete;

    // Opens every window in turn; returns the names of those visited.
    QStringList visit(const WindowVisit& visit)
    {
        using namespace every_window_detail;
        QStringList visited;
        const WindowVisit note = [&](const QString& name, QWidget& window) {
            visited << name;
            visit(name, window);
        };
        TMenuPrincipal main;
        main.show();
        QApplication::setActiveWindow(&main);
        note(QStringLiteral("MenuPrincipal"), main);
        visitModal<TBoxsobre>(QStringLiteral("Boxsobre"), note, [&] { trigger(main, "Sobre1"); });
        visitModal<TCadMemoria>(
            QStringLiteral("CadMemoria"), note, [&] { trigger(main, "TextosparaMemorizao1"); },
            [&](TCadMemoria& window) { visitRegister(note, window); });
        visitModal<TEscolheTexto>(QStringLiteral("EscolheTexto"), note, [&] { trigger(main, "Estudar1"); });
        visitModal<TRevisaoDia>(QStringLiteral("RevisaoDia"), note, [&] { trigger(main, "Revisao1"); });
        TPasswordDialog password;
        password.show();
        note(QStringLiteral("PasswordDialog"), password);
        return visited;
    }

    static QStringList names()
    {
        return {"MenuPrincipal", "Boxsobre",   "CadMemoria",  "Filter", "RecordView", "Locate", "Search",
                "Memo",          "TelaMemoria", "TelaEstudo", "Editor",    "Paragraph", "Tabs", "Font",
                "InsertObject",  "Find",        "Replace",    "EscolheTexto", "RevisaoDia", "PasswordDialog"};
    }

private:
    TempDir m_dir;
};
