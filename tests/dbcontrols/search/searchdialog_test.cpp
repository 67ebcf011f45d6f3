// The search dialog through its interfaces: the search box's wait after a key
// on a clock the test drives, the search by the index's prefix and case rule,
// the search without an index, the index list choosing the table's order and
// field order, the keys and the double click that close with OK, closing
// refused while the list is down and a waiting search run at close, the
// layout worked out from the columns, and the failure messages.
#include "dbcontrols/intl/wwintl.h"
#include "dbcontrols/search/wwincrementalsearch.h"
#include "dbcontrols/search/wwkeycombo.h"
#include "dbcontrols/search/wwlookupdlg.h"
#include "dbcontrols/search/wwsearchdialog.h"
#include "platform/core/exception.h"
#include "platform/ui/messagedlg.h"
#include "tests/dbcontrols/common/fakeclock.h"
#include "tests/dbcontrols/common/textsfixture.h"
#include "tests/support/accessiblenames.h"

#include "ui_wwlookupdlg.h"

#include <QAbstractItemView>
#include <QScreen>
#include <QStyle>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

namespace {

// One text to insert; the other fields get the same fixed values for every row.
struct Text {
    const char* title;
    const char* author;
};

// Stored order; titles and authors sort differently, one title differs from
// another only by case and accents.
const Text texts[] = {
    {"Ode", "Bilac"},
    {"\xC3\x81gua viva", "Lispector"},
    {"Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio", "Dias"},
    {"canto", "Alencar"},
    {"Vazio", "Z\xC3\xA9"},
    {"Mar", "Camões"},
};

class Search : public TextsFixture {
protected:
    // The texts table, its index on Titulo ignoring case unless told.
    void make(bool titleIgnoresCase = true)
    {
        // The schema is copied so only the Titulo index's case rule changes between tests.
        storage::TableSchema schema = TextsTable::schema();
        for (storage::IndexDef& index : schema.indexes)
            if (index.name == "Titulo")
                index.caseInsensitive = titleIgnoresCase;
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable(dir.path(), "Memorizar.DB", schema);
        {
            // t is destroyed at the end of the block, before the same file is opened through
            // TextsTable.
            auto t = engine.openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadWrite);
            for (const Text& x : texts)
                t->insert(std::nullopt, {x.title, x.author, "Assunto", "Linha", "{\\rtf1 verso}"});
        }
        table = TextsTable::make(&window, QStringLiteral("TabMemoria"), QString::fromStdString(dir.path()),
                                 QStringLiteral("Memorizar.DB"));
        source = new TwwDataSource(&window);
        source->setDataSet(table);
        table->Open();
        // Counts each scroll the table begins, whether or not a search finds anything.
        table->BeforeScroll = [this](TwwTable*) { ++moves; };
        // The dialog searches this table; without it Execute only warns, as the last test shows.
        dialog.setSearchTable(table);
    }

    // Runs `steps` on the form once it is shown; the dialog's result. A form
    // still open afterwards is cancelled.
    bool run(const std::function<void(TwwLookupDlg*, Ui::TwwLookupDlg*)>& steps)
    {
        // Queued before Execute so the steps run inside its modal loop, with the form taken from
        // dialog.form() at that point.
        QTimer::singleShot(0, [&] {
            TwwLookupDlg* form = dialog.form();
            ASSERT_NE(form, nullptr);
            steps(form, form->controls());
            if (dialog.form() && dialog.form()->isVisible()) {
                // The list is hidden first because closing is refused while it is dropped down.
                form->controls()->wwKeyCombo1->hidePopup();
                dialog.form()->reject();
            }
        });
        return dialog.Execute(&window);
    }
    // Types into the search box, `gap` milliseconds between the keys.
    void type(Ui::TwwLookupDlg* ui, const QString& keys, long gap = 0)
    {
        for (QChar c : keys) {
            // A letter's key is its capital's code, as the keyboard gives it.
            QTest::sendKeyEvent(QTest::Click, ui->wwIncrementalSearch1, Qt::Key(c.toUpper().unicode()), QString(c),
                                Qt::NoModifier);
            // Advancing the fake clock after each key lets the search box's wait be measured in
            // exact milliseconds.
            clock.advance(gap);
        }
    }
    // Returned as std::string so it compares directly with the UTF-8 literals.
    std::string current() const { return title().toStdString(); }

    FakeClock clock;
    TwwSearchDialog dialog{&window};
    int moves = 0;  // before-scroll notifications: every search, found or not
};

}  // namespace

TEST_F(Search, TheFirstShowingListsTheColumnsTheIndexesAndTheTexts)
{
    make();
    // With the Titulo index the search box searches that field and the grid lists the texts in its
    // order.
    table->setIndexName(QStringLiteral("Titulo"));
    table->First();
    run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Search"));
        EXPECT_EQ(ui->SearchCharacterLabel->text(), QStringLiteral("&Search Characters"));
        EXPECT_EQ(ui->SortByLabel->text(), QStringLiteral("Search &By"));
        EXPECT_EQ(ui->wwIncrementalSearch1->toolTip(), QStringLiteral("Enter characters for incremental search"));
        EXPECT_EQ(ui->wwKeyCombo1->toolTip(), QStringLiteral("Incremental searching and sorting order"));
        EXPECT_EQ(ui->OKBtn->text(), QStringLiteral("&OK"));
        EXPECT_EQ(ui->CancelBtn->text(), QStringLiteral("Cancel"));
        EXPECT_TRUE(ui->OKBtn->isDefault());
        EXPECT_EQ(form->focusWidget(), ui->wwIncrementalSearch1);
        EXPECT_TRUE(ui->wwIncrementalSearch1->text().isEmpty());
        EXPECT_EQ(ui->wwIncrementalSearch1->SearchField(), QStringLiteral("Titulo"));

        QStringList columns;
        for (int c = 0; c < ui->wwDBGrid1->columnCount(); ++c)
            columns << ui->wwDBGrid1->columnTitle(c);
        EXPECT_EQ(columns, (QStringList{"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"}));
        QStringList entries;
        for (int i = 0; i < ui->wwKeyCombo1->count(); ++i)
            entries << ui->wwKeyCombo1->itemText(i);
        EXPECT_EQ(entries, (QStringList{"Titulo", "Autor", "Assunto"}));
        EXPECT_EQ(ui->wwKeyCombo1->currentText(), QStringLiteral("Titulo"));
        // By title, in a dictionary's order: "Água viva" first, "canção"
        // before "canto".
        EXPECT_EQ(ui->wwDBGrid1->cellText(0, 0), QString::fromUtf8("\xC3\x81gua viva"));
        EXPECT_EQ(ui->wwDBGrid1->cellText(1, 0), QString::fromUtf8("Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio"));
        EXPECT_EQ(ui->wwDBGrid1->cellText(2, 0), QStringLiteral("canto"));
        EXPECT_TRUE(unnamedControls(*form).isEmpty()) << unnamedControls(*form).join(", ").toStdString();
    });
}

TEST_F(Search, TheLayoutFollowsTheColumnsAndTheScreen)
{
    make();
    run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        TwwDBGrid* grid = ui->wwDBGrid1;
        // The natural width is the scroll bar's extent plus 4 and 12, plus each column's width and
        // one more pixel per column.
        int natural = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid) + 4 + 12;
        for (int c = 0; c < grid->columnCount(); ++c)
            natural += grid->columnWidth(c) + 1;
        EXPECT_EQ(form->naturalGridWidth(), natural);
        const QRect screen = form->screen()->geometry();
        // The grid is narrowed to the screen width less 40 only when that is smaller, and only
        // then does it show a horizontal scroll bar.
        const int width = std::min(natural, screen.width() - 40);
        // The grid sits at 8, 53 and is 209 high, or the screen height less 200 if that is
        // smaller.
        EXPECT_EQ(grid->geometry(), QRect(8, 53, width, std::min(209, screen.height() - 200)));
        EXPECT_EQ(grid->horizontalScrollBarPolicy(),
                  width >= natural ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
        EXPECT_EQ(ui->SearchCharacterLabel->pos(), QPoint(8, 8));
        EXPECT_EQ(ui->wwIncrementalSearch1->geometry(), QRect(8, 24, width, 21));
        EXPECT_EQ(ui->SortByLabel->pos(), QPoint(8, grid->geometry().bottom() + 1 + 8));
        EXPECT_EQ(ui->wwKeyCombo1->geometry().top(), ui->SortByLabel->geometry().bottom() + 1 + 3);
        EXPECT_EQ(ui->wwKeyCombo1->width(), width);
        // The form is the grid's width plus an 8-pixel margin on each side.
        EXPECT_EQ(form->width(), width + 16);
        // The buttons against the outer width, 3 pixels of frame a side.
        const int outer = form->width() + 6, w = ui->OKBtn->width();
        // For example, a 600-pixel form gives an outer width of 606. With 75-pixel buttons, OK is
        // at 606 - 150 - 36 - 3 = 417 and Cancel at 606 - 75 - 23 - 3 = 505.
        EXPECT_EQ(ui->OKBtn->geometry(), QRect(outer - 2 * w - 36 - 3, ui->wwKeyCombo1->geometry().bottom() + 1 + 13, w, 25));
        EXPECT_EQ(ui->CancelBtn->x(), outer - w - 23 - 3);
        EXPECT_EQ(form->height(), ui->OKBtn->geometry().bottom() + 1 + 9);
        // Centred across the screen; its top halfway down what the work area
        // leaves beside the grid's height and 200 pixels.
        const QRect work = form->screen()->availableGeometry();
        // For a work area at top 0 and 1040 high with a 209-pixel grid, the top is (1040 - 209 -
        // 200) / 2 = 315. It never goes above 0.
        EXPECT_EQ(form->pos(), QPoint(screen.x() + (screen.width() - form->width()) / 2,
                                      std::max(0, (2 * work.top() + work.height() - grid->height() - 200) / 2)));
    });
}

TEST_F(Search, ANarrowGridTakesTheButtonsWidthAndWidensItsLastColumn)
{
    make();
    // One Selected entry leaves the grid with a single column.
    dialog.Selected = QStringList{QStringLiteral("Titulo\t3\tT")};
    run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        TwwDBGrid* grid = ui->wwDBGrid1;
        // The two buttons' width plus 18: 2 * 75 + 18 = 168.
        const int minimum = 2 * 75 + 18;
        EXPECT_EQ(grid->width(), minimum);
        EXPECT_EQ(form->naturalGridWidth(), minimum);
        const int extent = grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, grid);
        ASSERT_EQ(grid->columnCount(), 1);
        // The single column is widened so the grid's parts add up to exactly the minimum.
        EXPECT_EQ(extent + 4 + 12 + grid->columnWidth(0) + 1, minimum);
        const int outer = form->width() + 6;
        // At this minimum width both buttons sit 5 pixels further right than the wide-form rule
        // would place them.
        EXPECT_EQ(ui->OKBtn->x(), outer - 2 * 75 - 36 + 5 - 3);
        EXPECT_EQ(ui->CancelBtn->x(), outer - 75 - 23 + 5 - 3);
    });
}

TEST_F(Search, TypingQuicklySearchesOnceAPauseAfterTheLastKeyAndSlowlyAfterEachKey)
{
    make();
    table->setIndexName(QStringLiteral("Titulo"));
    run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        moves = 0;
        // Keys 30 ms apart each restart the 100 ms wait, so nothing is searched while typing.
        type(ui, "can", 30);
        EXPECT_EQ(ui->wwIncrementalSearch1->pendingInterval(), 100);
        EXPECT_EQ(moves, 0);
        // type already advanced 30 ms after the last key, so 69 more makes 99.
        clock.advance(69);  // 99 ms after the last key
        EXPECT_EQ(moves, 0);
        clock.advance(1);
        EXPECT_EQ(moves, 1);
        EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio");

        ui->wwIncrementalSearch1->clearSearch();
        moves = 0;
        // At 150 ms apart each key outlasts the wait, so m, ma and mar each search once, making
        // three moves.
        type(ui, "mar", 150);
        EXPECT_EQ(moves, 3);
        EXPECT_EQ(current(), "Mar");
        // Keys that change nothing sought search nothing.
        QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_Left);
        QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_Home);
        // Left and Home move the caret without changing the text, so even after 500 ms no search
        // runs.
        clock.advance(500);
        EXPECT_EQ(moves, 3);
    });
}

namespace {

struct CaseRule {
    const char* name;
    bool titleIgnoresCase;
    const char* typed;
    const char* found;  // nullptr: the table stays on "Ode"
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const CaseRule& c, std::ostream* os) { *os << c.name; }

const CaseRule caseRules[] = {
    {"IgnoringCaseFindsAnyCase", true, "CANTO", "canto"},
    {"IgnoringCaseFoldsAccents", true, "\xC3\xA1gua", "\xC3\x81gua viva"},
    {"IgnoringCaseFindsThePrefixOnly", true, "ANT", nullptr},
    {"HeedingCaseFindsTheSameCase", false, "Can", "Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio"},
    {"HeedingCaseFindsNothingInTheWrongCase", false, "VAZ", nullptr},
    {"NoKeyBeginsWithIt", true, "zz", nullptr},
};

class SearchCaseRules : public Search, public ::testing::WithParamInterface<CaseRule> {};

}  // namespace

TEST_P(SearchCaseRules, TheIndexFindsThePrefixByItsCaseRule)
{
    const CaseRule& c = GetParam();
    make(c.titleIgnoresCase);
    table->setIndexName(QStringLiteral("Titulo"));
    table->First();
    // The walk reaches Ode whatever order the index gives, so a failed search shows as the table
    // staying there.
    while (current() != "Ode" && !table->Eof())
        table->Next();
    ASSERT_EQ(current(), "Ode");
    run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        type(ui, QString::fromUtf8(c.typed));
        // 100 ms is the wait seen above, so the search has run by the check.
        clock.advance(100);
        EXPECT_EQ(current(), c.found ? c.found : "Ode");
    });
}

INSTANTIATE_TEST_SUITE_P(Table, SearchCaseRules, ::testing::ValuesIn(caseRules),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Search, WithoutTheLocateMethodTheNearestKeyIsTaken)
{
    make();
    table->setIndexName(QStringLiteral("Titulo"));
    table->First();  // canto
    run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        // With the locate method off, a missing prefix lands on the nearest key after it instead
        // of leaving the table where it is.
        ui->wwIncrementalSearch1->UseLocateMethodForSearch = false;
        type(ui, "n");  // no title begins so: the next one does
        clock.advance(100);
        EXPECT_EQ(current(), "Ode");
    });
}

TEST_F(Search, ClearingTheBoxGoesToTheFirstTextOnlyWithAnIndex)
{
    make();
    for (const bool indexed : {true, false}) {
        // An empty name runs the same steps with no index.
        table->setIndexName(indexed ? QStringLiteral("Titulo") : QString());
        run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
            type(ui, "v");
            clock.advance(100);
            ASSERT_EQ(current(), "Vazio") << indexed;
            // Backspace empties the box. With an index, the empty search returns to the first key;
            // without one, the table stays put.
            QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_Backspace);
            clock.advance(100);
            EXPECT_EQ(current(), indexed ? "\xC3\x81gua viva" : "Vazio") << indexed;
        });
    }
}

TEST_F(Search, WithoutAnIndexTheFirstFieldIsSearchedFromTheFirstTextIgnoringCase)
{
    make();
    table->Last();
    run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        EXPECT_TRUE(ui->wwIncrementalSearch1->SearchField().isEmpty());
        // No index is set, so CAN is matched against the first field from the first text and found
        // despite the case.
        type(ui, "CAN");
        clock.advance(100);
        EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio");
        // Text the record already holds (A to Z in any case) moves nothing.
        table->Last();
        ui->wwIncrementalSearch1->clearSearch();
        moves = 0;
        type(ui, "MAR");
        clock.advance(100);
        // No move at all shows no scroll was even begun for text the record already holds.
        EXPECT_EQ(moves, 0);
        EXPECT_EQ(current(), "Mar");
        // Nothing found: the text stays.
        type(ui, "x");
        clock.advance(100);
        EXPECT_EQ(current(), "Mar");
    });
}

TEST_F(Search, ChoosingAnotherIndexReordersTheTableItsFieldsAndEmptiesTheBox)
{
    make();
    table->setIndexName(QStringLiteral("Titulo"));
    int sortChanges = 0;
    // Counts changes of order made from the index list.
    dialog.OnSortChange = [&](TwwLookupDlg*) { ++sortChanges; };
    run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        type(ui, "o");
        clock.advance(100);
        ASSERT_EQ(current(), "Ode");
        form->move(5, 5);  // where the user put it: it stays there
        ui->wwKeyCombo1->setFocus();
        // Down drops the list. It is then hidden and the choice made with setCurrentIndex and
        // textActivated, the signal a user's pick sends.
        QTest::keyClick(ui->wwKeyCombo1, Qt::Key_Down);  // drops it down
        ASSERT_TRUE(ui->wwKeyCombo1->isDroppedDown());
        ui->wwKeyCombo1->hidePopup();
        const int autor = ui->wwKeyCombo1->findText(QStringLiteral("Autor"));
        ui->wwKeyCombo1->setCurrentIndex(autor);
        emit ui->wwKeyCombo1->textActivated(QStringLiteral("Autor"));

        EXPECT_EQ(table->IndexName(), QStringLiteral("Autor"));
        EXPECT_EQ(current(), "Ode");  // the table stays on its text
        EXPECT_TRUE(ui->wwIncrementalSearch1->text().isEmpty());
        // The chosen index's field becomes the one searched and the grid's first column.
        EXPECT_EQ(ui->wwIncrementalSearch1->SearchField(), QStringLiteral("Autor"));
        EXPECT_EQ(ui->wwDBGrid1->columnTitle(0), QStringLiteral("Autor"));
        EXPECT_EQ(ui->wwDBGrid1->columnTitle(1), QStringLiteral("Titulo"));
        EXPECT_EQ(ui->wwIncrementalSearch1->window()->focusWidget(), ui->wwIncrementalSearch1);
        EXPECT_EQ(sortChanges, 1);
        EXPECT_EQ(form->pos(), QPoint(5, 5));
        // di now searches authors, finding the one beginning Di, whose title is the Canção text.
        type(ui, "di");
        clock.advance(100);
        EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio");
    });
    // The register window's table keeps the order and the field order.
    EXPECT_EQ(table->IndexName(), QStringLiteral("Autor"));
    // The field order set by the dialog stays on the table after it closes.
    EXPECT_EQ(field("Autor")->Index(), 0);
    table->First();
    EXPECT_EQ(current(), "canto");  // Alencar
}

TEST_F(Search, EnterClosesWithOkFromAnywhereAndTheArrowsMoveTheGrid)
{
    make();
    // Down in the search box moves one text; Enter there closes with OK.
    EXPECT_TRUE(run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        // Without an index the stored order holds. Down goes from Ode to the second text, PageDown
        // stops on Mar, the sixth, and Up returns to Vazio.
        QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_Down);
        EXPECT_EQ(current(), "\xC3\x81gua viva");
        QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_PageDown);
        EXPECT_EQ(current(), "Mar");  // no row appended past the last
        EXPECT_EQ(table->State(), dsBrowse);
        QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_Up);
        EXPECT_EQ(current(), "Vazio");
        QTest::keyClick(ui->wwIncrementalSearch1, Qt::Key_Return);
    }));
    // Enter while Cancel has the focus still means OK.
    EXPECT_TRUE(run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        ui->CancelBtn->setFocus();
        // Return on the focused Cancel button still accepts, so run returns true.
        QTest::keyClick(ui->CancelBtn, Qt::Key_Return);
    }));
    // Cancel after moving leaves the table on the text reached.
    EXPECT_FALSE(run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) {
        // First, then Down in the grid, reaches the second text. Escape then rejects, but the
        // table stays where it was moved.
        table->First();
        ui->wwDBGrid1->setFocus();
        QTest::keyClick(ui->wwDBGrid1, Qt::Key_Down);
        QTest::keyClick(ui->wwDBGrid1, Qt::Key_Escape);
    }));
    EXPECT_EQ(current(), "\xC3\x81gua viva");
}

TEST_F(Search, ADoubleClickOnACellClosesWithOkButOnAMemoShowsTheMemo)
{
    make();
    EXPECT_TRUE(run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        TwwDBGrid* grid = ui->wwDBGrid1;
        int memo = -1;
        for (int c = 0; c < grid->columnCount(); ++c)
            if (grid->columnTitle(c) == QStringLiteral("Texto"))
                memo = c;
        ASSERT_GE(memo, 0);
        grid->setSelectedColumn(memo);  // scrolled into view
        bool memoShown = false;
        // Accepts the memo dialog from inside the modal loop the double click opens, and records
        // that it appeared.
        QTimer::singleShot(0, [&] {
            if (auto* dialog = grid->findChild<QDialog*>(QStringLiteral("MemoDialog"))) {
                memoShown = true;
                dialog->accept();
            }
        });
        // Double-clicking a memo cell shows its memo and leaves the search form open.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(1, memo).center());
        EXPECT_TRUE(memoShown);
        EXPECT_TRUE(form->isVisible());
        grid->setSelectedColumn(0);
        // Row 2 in stored order is the third text; a double click on an ordinary cell closes with
        // OK there.
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->cellRect(2, 0).center());
    }));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o do ex\xC3\xADlio");
}

TEST_F(Search, EnterInTheIndexListClosesNothingAndHandsTheFocusBack)
{
    make();
    run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        ui->wwKeyCombo1->setFocus();
        // Return in the index list neither closes the form nor keeps the focus; the focus goes
        // back to the search box.
        QTest::keyClick(ui->wwKeyCombo1, Qt::Key_Return);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->focusWidget(), ui->wwIncrementalSearch1);
    });
}

TEST_F(Search, ClosingWaitsForTheDroppedListAndRunsTheWaitingSearch)
{
    make();
    table->setIndexName(QStringLiteral("Titulo"));
    int closings = 0;
    dialog.OnCloseDialog = [&](TwwLookupDlg*) { ++closings; };
    EXPECT_TRUE(run([&](TwwLookupDlg* form, Ui::TwwLookupDlg* ui) {
        // Typed with no gap, so the search for va is still waiting.
        type(ui, "va");
        ui->wwKeyCombo1->showPopup();
        // accept is refused while the list is dropped down: the form stays open and OnCloseDialog
        // is not called.
        form->accept();
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(closings, 0);
        ui->wwKeyCombo1->hidePopup();
        // Once the list is hidden, accept closes the form and runs the waiting search before it
        // does.
        form->accept();
        EXPECT_EQ(closings, 1);
    }));
    EXPECT_EQ(current(), "Vazio");  // searched at the close, not by the clock
}

TEST_F(Search, FailuresAreReported)
{
    make();
    {
        TwwSearchDialog unbound(&window);
        MessageDlgScript script;
        // With no search table set, Execute warns and returns false.
        EXPECT_FALSE(unbound.Execute(&window));
        ASSERT_EQ(script.requests().size(), 1u);
        EXPECT_EQ(script.requests()[0].text, QStringLiteral("You must define a searchTable."));
        EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtWarning);
    }
    {
        table->Close();
        MessageDlgScript script;
        // A closed table still lets the form show, with an empty grid and an information message.
        run([&](TwwLookupDlg*, Ui::TwwLookupDlg* ui) { EXPECT_EQ(ui->wwDBGrid1->columnCount(), 0); });
        ASSERT_EQ(script.requests().size(), 1u);
        EXPECT_EQ(script.requests()[0].text, QStringLiteral("DataSet for this component must be active."));
        EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtInformation);
    }
    TwwIncrementalSearch box;
    box.setObjectName(QStringLiteral("Caixa"));
    // A box with text but no data source: DoSearch throws, naming the box's object name.
    box.setText(QStringLiteral("x"));
    const auto messageOf = [&] {
        try {
            box.DoSearch();
        } catch (const Exception& e) {
            return e.message();
        }
        // An empty string means DoSearch returned without throwing.
        return std::string();
    };
    EXPECT_EQ(messageOf(), "DataSource not defined - object Caixa");
    TwwDataSource empty;
    // A data source that holds no data set gives the second message.
    box.setDataSource(&empty);
    EXPECT_EQ(messageOf(), "Dataset not defined for DataSource");
}
