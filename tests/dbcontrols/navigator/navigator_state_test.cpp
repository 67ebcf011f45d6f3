// The navigator's buttons follow the table: which are enabled on opening, in
// an empty table, while editing, near the end, with and without a bookmark.
#include "dbcontrols/navigator/wwdbnavigator.h"
#include "dbcontrols/filter/wwfilterdialog.h"
#include "dbcontrols/navigator/wwnavbutton.h"
#include "tests/dbcontrols/navigator/navigatorfixture.h"

#include <gmock/gmock.h>

namespace {

// Each test first calls openWith to fill and open the texts table, then makeNavigator to build the
// register's eighteen buttons over it. The titles used below show the records are titled T1, T2
// and so on in table order.
class NavigatorState : public NavigatorFixture {};

TEST_F(NavigatorState, OnOpeningAtTheFirstOfSeveralRecords)
{
    openWith(5);
    makeNavigator();
    // On the first of five records, First, PriorPage and Prior are off. Post and Cancel are off
    // because the table is browsing, and RestoreBookmark is off because nothing is saved yet. That
    // leaves twelve of the eighteen buttons on.
    EXPECT_EQ(enabledStyles(), styles({nbsNext, nbsNextPage, nbsLast, nbsInsert, nbsEdit, nbsDelete, nbsRefresh,
                                       nbsSaveBookmark, nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog,
                                       nbsSearchDialog}));
}

TEST_F(NavigatorState, AFilterMatchingNothingTurnsMovingAndDeletingOff)
{
    openWith(5);
    makeNavigator();
    // The filter dialog works on the same table. Setting its field info applies the filter at
    // once, so the check below needs no further step.
    auto* filter = new TwwFilterDialog(table);
    filter->setDataSource(source);
    TwwFieldInfo nobody;
    nobody.FieldName = nobody.DisplayLabel = QStringLiteral("Autor");
    nobody.MatchType = fdMatchExact;
    nobody.FilterValue = QStringLiteral("Ninguém");
    filter->setFieldInfo({nobody});
    // With no record left to show, Next, NextPage, Last and Delete turn off as well. Only the
    // eight buttons that need no current row stay on.
    EXPECT_EQ(enabledStyles(), styles({nbsInsert, nbsEdit, nbsRefresh, nbsSaveBookmark, nbsFilterDialog,
                                       nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog}));
    // An empty field list lifts the filter. The cursor is again on the first of five records, so
    // the opening set returns.
    filter->setFieldInfo({});
    EXPECT_EQ(enabledStyles(), styles({nbsNext, nbsNextPage, nbsLast, nbsInsert, nbsEdit, nbsDelete, nbsRefresh,
                                       nbsSaveBookmark, nbsFilterDialog, nbsRecordViewDialog, nbsLocateDialog,
                                       nbsSearchDialog}));
}

TEST_F(NavigatorState, InAnEmptyTableEditStartsANewRecord)
{
    openWith(0);
    makeNavigator();
    // An empty table gives the same eight buttons as a filter that matches nothing.
    EXPECT_EQ(enabledStyles(), styles({nbsInsert, nbsEdit, nbsRefresh, nbsSaveBookmark, nbsFilterDialog,
                                       nbsRecordViewDialog, nbsLocateDialog, nbsSearchDialog}));
    // With no row to change, Edit puts the table in dsInsert rather than dsEdit.
    clickButton(nbsEdit);
    EXPECT_EQ(table->State(), dsInsert);
    EXPECT_TRUE(button(nbsPost)->Enabled());
    EXPECT_FALSE(button(nbsEdit)->Enabled());
}

TEST_F(NavigatorState, TypingTurnsEditOffAndPostAndCancelOn)
{
    openWith(5);
    makeNavigator();
    // A bookmark is saved first so the test can show that editing leaves RestoreBookmark on.
    clickButton(nbsSaveBookmark);
    ASSERT_TRUE(button(nbsRestoreBookmark)->Enabled());
    // The edit is started on the table, not through the navigator; the buttons follow the table's
    // change of state all the same.
    table->Edit();
    field("Titulo")->setAsString(QStringLiteral("changed"));
    EXPECT_FALSE(button(nbsEdit)->Enabled());
    EXPECT_TRUE(button(nbsPost)->Enabled());
    EXPECT_TRUE(button(nbsCancel)->Enabled());
    EXPECT_TRUE(button(nbsRestoreBookmark)->Enabled());
    // Cancel drops the typed title, so the first record reads T1 again.
    clickButton(nbsCancel);
    EXPECT_TRUE(button(nbsEdit)->Enabled());
    EXPECT_FALSE(button(nbsPost)->Enabled());
    EXPECT_FALSE(button(nbsCancel)->Enabled());
    EXPECT_EQ(title(), QStringLiteral("T1"));
}

TEST_F(NavigatorState, NextPageNearTheEndStopsOnTheLastRecordAndTurnsOff)
{
    openWith(6);
    makeNavigator();
    clickButton(nbsNext);
    clickButton(nbsNext);  // T3: three records after it
    // A page longer than the three records after T3 carries past T6. The move stops on the last
    // record instead, and every forward button turns off.
    clickButton(nbsNextPage);
    EXPECT_EQ(title(), QStringLiteral("T6"));
    EXPECT_FALSE(button(nbsNextPage)->Enabled());
    EXPECT_FALSE(button(nbsNext)->Enabled());
    EXPECT_FALSE(button(nbsLast)->Enabled());
    EXPECT_TRUE(button(nbsPriorPage)->Enabled());
    // From T6 the prior page reaches T1, the first record, so Prior turns off again.
    clickButton(nbsPriorPage);
    EXPECT_EQ(title(), QStringLiteral("T1"));
    EXPECT_FALSE(button(nbsPrior)->Enabled());
}

TEST_F(NavigatorState, PageSizeIsTheAbsoluteValueOfMoveBy)
{
    openWith(30);
    makeNavigator();
    // The page size is 4 here: NextPage goes from T1 to T5, and PriorPage goes back from T5 to T1.
    nav->setMoveBy(-4);
    clickButton(nbsNextPage);
    EXPECT_EQ(title(), QStringLiteral("T5"));
    clickButton(nbsPriorPage);
    EXPECT_EQ(title(), QStringLiteral("T1"));
    nav->setMoveBy(INT_MIN);  // no overflow: the largest page there is
    // From T1 this page carries to the end of the thirty records, so the move stops on T30.
    clickButton(nbsNextPage);
    EXPECT_EQ(title(), QStringLiteral("T30"));
}

TEST_F(NavigatorState, ClosingTheTableDisablesEverythingAndForgetsTheBookmark)
{
    openWith(5);
    makeNavigator();
    clickButton(nbsSaveBookmark);
    // Closing turns every button off, SaveBookmark included, and drops the saved bookmark.
    table->Close();
    EXPECT_EQ(enabledStyles(), styles({}));
    EXPECT_EQ(nav->bookmarkCount(), 0);
    // After reopening there is no bookmark to restore, so RestoreBookmark stays off while
    // SaveBookmark is on.
    table->Open();
    EXPECT_FALSE(button(nbsRestoreBookmark)->Enabled());
    EXPECT_TRUE(button(nbsSaveBookmark)->Enabled());
}

TEST_F(NavigatorState, DisablingTheNavigatorDisablesEveryButtonUntilEnabledAgain)
{
    openWith(5);
    makeNavigator();
    nav->setEnabled(false);
    EXPECT_EQ(enabledStyles(), styles({}));
    table->Next();  // notifications while disabled keep everything off
    EXPECT_EQ(enabledStyles(), styles({}));
    // Enabling again recomputes the buttons from where the table now is. After the Next above,
    // that is the second record, so both Prior and Next come on.
    nav->setEnabled(true);
    EXPECT_TRUE(button(nbsPrior)->Enabled());
    EXPECT_TRUE(button(nbsNext)->Enabled());
}

TEST_F(NavigatorState, WithoutADataSourceEveryButtonIsOffAndAClickFails)
{
    // Built on its own, outside makeNavigator, so it never gets a data source.
    TwwDBNavigator navigator;
    TwwNavButton* next = navigator.addButton(nbsNext);
    EXPECT_FALSE(next->Enabled());
    // Forcing the button on lets Click run, and Click then throws. The catch checks the message,
    // and the rethrow lets EXPECT_THROW see the Exception type.
    next->setEnabled(true);
    EXPECT_THROW(
        {
            try {
                next->Click();
            } catch (const Exception& e) {
                EXPECT_STREQ(e.what(), "Error, DataSource not assigned");
                throw;
            }
        },
        Exception);
}

TEST_F(NavigatorState, AStateHandlerThatSetsTheStateWins)
{
    openWith(5);
    makeNavigator();
    int rowChanges = 0;
    // This handler turns Insert off on every update. Its setting is what remains, though the
    // navigator's own rule would turn Insert on.
    button(nbsInsert)->OnUpdateState = [](TwwDBNavigator*, TwwNavButton* b, TwwUpdateCause) { b->setEnabled(false); };
    // Counts the row changes the Insert button hears of; the single Next below gives one.
    button(nbsInsert)->OnRowChanged = [&](TwwNavButton*) { ++rowChanges; };
    table->Next();
    EXPECT_FALSE(button(nbsInsert)->Enabled());
    EXPECT_EQ(rowChanges, 1);
    // A handler that throws changes nothing for the others.
    button(nbsNext)->OnUpdateState = [](TwwDBNavigator*, TwwNavButton*, TwwUpdateCause) {
        throw Exception("broken handler");
    };
    // Last puts the cursor on the final record. Next still turns off despite its throwing handler,
    // and nothing reaches errors.messages().
    table->Last();
    EXPECT_FALSE(button(nbsNext)->Enabled());
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST(NavigatorGlyphs, EveryStyleHasAnEnabledAndADisabledPicture)
{
    for (int style = 0; style < wwNavStyleCount; ++style) {
        // Style s keeps its enabled picture at index 2*s and its disabled one at 2*s+1.
        const QImage& enabled = TwwNavButton::glyph(2 * style);
        const QImage& disabled = TwwNavButton::glyph(2 * style + 1);
        // Counts the pixels with any opacity, so an image that draws nothing scores 0.
        auto drawn = [](const QImage& image) {
            int opaque = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x)
                    opaque += qAlpha(image.pixel(x, y)) > 0;
            return opaque;
        };
        SCOPED_TRACE(wwNavStyleName(TwwNavButtonStyle(style)));
        EXPECT_EQ(enabled.size(), QSize(18, 18));
        EXPECT_GT(drawn(enabled), 10);
        EXPECT_GT(drawn(disabled), 10);
        EXPECT_NE(enabled, disabled);
    }
    // The custom style has no picture, so its index yields a null image.
    EXPECT_TRUE(TwwNavButton::glyph(2 * nbsCustom).isNull());
}

}  // namespace
