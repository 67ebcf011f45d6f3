// What the navigator's buttons do when clicked and held: the delete question,
// auto-repeat on a clock the test drives, bookmarks, hints, the record dialogs
// found or made by class name, and the layout of the buttons.
#include "dataset/wwdatasource.h"
#include "dataset/wwdbedit.h"
#include "platform/ui/messagedlg.h"
#include "tests/dbcontrols/common/fakeclock.h"
#include "tests/dbcontrols/navigator/navigatorfixture.h"
#include "tests/dbcontrols/navigator/standindialog.h"

#include <QMouseEvent>

#include <gmock/gmock.h>

#include <algorithm>

namespace {

// Builds the event at a point in the button's own coordinates, with the global point from
// mapToGlobal, and sends it at once with sendEvent, so its effect can be checked as soon as the
// call returns. A move reports no button of its own and only the held set, while a press or
// release reports the left button.
void mouse(QWidget* w, QEvent::Type type, QPoint at, Qt::MouseButtons held)
{
    QMouseEvent event(type, at, w->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      held, Qt::NoModifier);
    QApplication::sendEvent(w, &event);
}
// (12, 12) lies inside a button, since the layout tests below give each button 25 by 25.
void press(QWidget* w) { mouse(w, QEvent::MouseButtonPress, {12, 12}, Qt::LeftButton); }
// The left button stays held, so moving off and back is a drag that the repeat tests use to leave
// and re-enter the button.
void moveTo(QWidget* w, QPoint at) { mouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
// By default the release comes at the press point, which makes it a click; a point off the button
// makes it a release with no click.
void release(QWidget* w, QPoint at = {12, 12}) { mouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }

class NavigatorClick : public NavigatorFixture {
protected:
    // The buttons, with any timer they keep, go before the clock.
    void TearDown() override
    {
        delete nav;
        nav = nullptr;
    }

    // The tests move this clock by hand with advance(); the repeat tests below show the held
    // button's delay and ticks follow it.
    FakeClock clock;
};

// ---- delete

struct DeleteCase {
    int answer;  // mrCancel also stands for closing the box with Escape
    // Expected record count after the click, starting from 5 rows.
    int rowsLeft;
    // Expected title of the current record after the click.
    const char* current;
};

class NavigatorDelete : public NavigatorClick, public ::testing::WithParamInterface<DeleteCase> {};

// The script answers the one confirmation with the case's modal result and records what was asked,
// so both the question and the outcome are checked.
TEST_P(NavigatorDelete, DeleteAsksAndOnlyOkDeletes)
{
    openWith(5);
    makeNavigator();
    MessageDlgScript script({GetParam().answer});
    clickButton(nbsDelete);
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("Delete record?"));
    EXPECT_EQ(script.requests()[0].caption, QStringLiteral("Confirm"));
    EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtConfirmation);
    EXPECT_EQ(script.requests()[0].buttons, mbOK | mbCancel);
    EXPECT_EQ(table->RecordCount(), GetParam().rowsLeft);
    EXPECT_EQ(title(), QString::fromLatin1(GetParam().current));
}

// Cancel leaves all 5 rows with T1 current; Ok removes T1, leaving 4 rows with T2 current.
INSTANTIATE_TEST_SUITE_P(Answers, NavigatorDelete,
                         ::testing::Values(DeleteCase{mrCancel, 5, "T1"}, DeleteCase{mrOk, 4, "T2"}));

TEST_F(NavigatorClick, WithoutConfirmDeleteNothingIsAsked)
{
    openWith(3);
    makeNavigator();
    // Clearing every option also clears noConfirmDelete, which the hint test below sets alongside
    // other options.
    nav->setOptions({});
    // A script with no answers still records requests, so an empty list proves no box was shown.
    MessageDlgScript script;
    clickButton(nbsDelete);
    EXPECT_TRUE(script.requests().empty());
    EXPECT_EQ(table->RecordCount(), 2);
}

TEST_F(NavigatorClick, ATextIsAddedChangedAndDeletedThroughTheButtonsAndAnEdit)
{
    openWith(2);
    makeNavigator();
    // The edit is bound to Titulo, so typing into it writes the record's title.
    auto* edit = new TwwDBEdit(&window);
    edit->setDataSource(source);
    edit->setDataField(QStringLiteral("Titulo"));
    edit->show();

    clickButton(nbsInsert);
    ASSERT_EQ(table->State(), dsInsert);
    edit->setFocus();
    QTest::keyClicks(edit, QStringLiteral("Novo"));
    // Filled so the post is not refused for an empty field, as the later tests show happens for
    // Titulo and Autor.
    for (const char* name : {"Autor", "Assunto", "PrimeiraLinha", "Texto"})
        field(name)->setAsString(QStringLiteral("x"));
    clickButton(nbsPost);
    EXPECT_EQ(table->State(), dsBrowse);
    EXPECT_EQ(table->RecordCount(), 3);
    EXPECT_EQ(title(), QStringLiteral("Novo"));

    clickButton(nbsEdit);
    QTest::keyClicks(edit, QStringLiteral("!"));
    // Cancel must undo both the record and the text the edit shows, dropping the typed "!".
    clickButton(nbsCancel);
    EXPECT_EQ(title(), QStringLiteral("Novo"));
    EXPECT_EQ(edit->text(), QStringLiteral("Novo"));

    MessageDlgScript ok({mrOk});
    clickButton(nbsDelete);
    EXPECT_EQ(table->RecordCount(), 2);
    EXPECT_EQ(title(), QStringLiteral("T1"));
    // No error box appeared anywhere in the insert, edit, cancel and delete sequence.
    EXPECT_TRUE(errors.messages().isEmpty());
}

// ---- auto-repeat

TEST_F(NavigatorClick, HoldingNextForASecondMovesSixTimesAndOnceMoreOnRelease)
{
    openWith(20);
    makeNavigator();
    // A press alone does not move: a click moves on release, and a held press starts repeating
    // only after a 500 ms delay.
    press(button(nbsNext));
    clock.advance(499);
    EXPECT_EQ(title(), QStringLiteral("T1"));
    clock.advance(501);  // ticks at 500, 600, ..., 1000
    // Six ticks (500 through 1000 ms) move T1 to T7; the release below adds the click's own move,
    // reaching T8.
    EXPECT_EQ(title(), QStringLiteral("T7"));
    release(button(nbsNext));
    EXPECT_EQ(title(), QStringLiteral("T8"));
    EXPECT_FALSE(button(nbsNext)->Repeating());
    clock.advance(1000);
    EXPECT_EQ(title(), QStringLiteral("T8"));
}

TEST_F(NavigatorClick, AQuickClickMovesExactlyOnceAndOtherStylesNeverRepeat)
{
    openWith(20);
    makeNavigator();
    // The press and release happen before any delay passes, so the 2000 ms that follow bring no
    // tick and only one move, T1 to T2.
    clickButton(nbsNext);
    clock.advance(2000);
    EXPECT_EQ(title(), QStringLiteral("T2"));
    // Edit is not a repeating style, so holding it starts nothing and it acts only on release.
    press(button(nbsEdit));
    EXPECT_FALSE(button(nbsEdit)->Repeating());
    release(button(nbsEdit));
    EXPECT_EQ(table->State(), dsEdit);
}

TEST_F(NavigatorClick, MovingOffStopsTheRepeatAndMovingBackStartsItAfresh)
{
    openWith(20);
    makeNavigator();
    TwwNavButton* next = button(nbsNext);
    press(next);
    // Ticks at 500 and 600 ms move T1 to T3.
    clock.advance(600);  // two moves
    // x = 40 is outside the 25-pixel button, which ends the repeat, so the next 1000 ms change
    // nothing.
    moveTo(next, {40, 12});
    EXPECT_FALSE(next->Repeating());
    clock.advance(1000);
    EXPECT_EQ(title(), QStringLiteral("T3"));
    moveTo(next, {12, 12});
    // Coming back restarts the full 500 ms delay, not the 100 ms tick: 499 ms gives nothing and
    // one more millisecond gives T4.
    clock.advance(499);
    EXPECT_EQ(title(), QStringLiteral("T3"));
    clock.advance(1);
    EXPECT_EQ(title(), QStringLiteral("T4"));
    moveTo(next, {40, 12});
    release(next, {40, 12});  // released off the button: no click
    EXPECT_EQ(title(), QStringLiteral("T4"));
}

TEST_F(NavigatorClick, RepeatStopsAtTheEndWhenTheButtonTurnsOff)
{
    openWith(3);
    makeNavigator();
    press(button(nbsNext));
    // With 3 rows, the held Next reaches T3, turns itself off, and that ends the repeat before the
    // 5000 ms are used up.
    clock.advance(5000);
    EXPECT_EQ(title(), QStringLiteral("T3"));
    EXPECT_FALSE(button(nbsNext)->Enabled());
    EXPECT_FALSE(button(nbsNext)->Repeating());
}

TEST_F(NavigatorClick, AFailingMoveStopsTheRepeatAndReachesTheErrorBox)
{
    openWith(20);
    makeNavigator();
    table->Edit();
    // Moving has to post the edited record first, and the empty Titulo makes that post fail.
    field("Titulo")->setAsString(QString());  // the post before the move is refused
    press(button(nbsNext));
    clock.advance(2000);
    // Just one message despite 2000 ms of holding, because the first failed move stops the repeat;
    // the table stays in edit on record 1.
    EXPECT_EQ(errors.messages(), QStringList{QStringLiteral("Field 'Titulo' must have a value")});
    EXPECT_FALSE(button(nbsNext)->Repeating());
    EXPECT_EQ(table->State(), dsEdit);
    EXPECT_EQ(table->RecNo(), 1);
}

// ---- bookmarks

TEST_F(NavigatorClick, RestoreGoesBackToTheLastSavedPlace)
{
    openWith(12);
    makeNavigator();
    // From T1, moving by 4 lands on T5.
    table->MoveBy(4);  // T5
    clickButton(nbsSaveBookmark);
    EXPECT_TRUE(button(nbsRestoreBookmark)->Enabled());
    table->First();
    clickButton(nbsRestoreBookmark);
    EXPECT_EQ(title(), QStringLiteral("T5"));
    table->MoveBy(3);  // T8 replaces T5
    clickButton(nbsSaveBookmark);
    // A second save replaces the first place instead of adding one.
    EXPECT_EQ(nav->bookmarkCount(), 1);
    table->Last();
    clickButton(nbsRestoreBookmark);
    EXPECT_EQ(title(), QStringLiteral("T8"));
}

// How many connections a signal of an object has (a protected member of
// QObject, reached through a class derived from it).
struct Receivers : QObject {
    // The member pointer is taken through the derived class, which C++ allows for a protected
    // member, and is then applied to any QObject; the signal is given in SIGNAL() form.
    static int of(const QObject* object, const char* signal) { return (object->*(&Receivers::receivers))(signal); }
};

TEST_F(NavigatorClick, SavingAfterEveryReopeningRegistersForTheTablesEndOnce)
{
    openWith(3);
    makeNavigator();
    // Connections to the table's destroyed signal before any bookmark is saved.
    const int before = Receivers::of(table, SIGNAL(destroyed(QObject*)));
    clickButton(nbsSaveBookmark);
    const int saved = Receivers::of(table, SIGNAL(destroyed(QObject*)));
    for (int i = 0; i < 5; ++i) {
        // Closing drops the saved place, so each reopening starts with no bookmark.
        table->Close();  // forgets the saved place
        EXPECT_EQ(nav->bookmarkCount(), 0);
        table->Open();
        clickButton(nbsSaveBookmark);
        clickButton(nbsSaveBookmark);
    }
    // Ten more saves over five reopenings add no connection, and the first save adds at most one.
    EXPECT_EQ(Receivers::of(table, SIGNAL(destroyed(QObject*))), saved);
    EXPECT_LE(saved, before + 1);
    // The table's end still drops its entry.
    delete table;
    table = nullptr;
    // Destroying the table removes its bookmark entry; the pointer is cleared because the object
    // is gone.
    EXPECT_EQ(nav->bookmarkCount(), 0);
}

TEST_F(NavigatorClick, ARowDeletedElsewhereTurnsRestoreOffAndRestoreDoesNothing)
{
    openWith(5);
    makeNavigator();
    table->MoveBy(2);
    clickButton(nbsSaveBookmark);
    const storage::RowId gone = [&] {
        // A second handle to the same table file removes a stored row outside the dataset, where
        // the navigator cannot see it happen.
        auto t = storage::Engine::instance().openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadWrite);
        const storage::RowId id = t->rowAt(3)->id;
        t->remove(id);
        return id;
    }();
    (void)gone;
    table->First();
    // After the move, Restore is off because its saved row no longer exists.
    EXPECT_FALSE(button(nbsRestoreBookmark)->Enabled());
    // Click() called straight on the disabled button stays on T1 and shows no error.
    button(nbsRestoreBookmark)->Click();
    EXPECT_EQ(title(), QStringLiteral("T1"));
    EXPECT_TRUE(errors.messages().isEmpty());
}

TEST_F(NavigatorClick, ARefusedPostWhileRestoringIsShownAndKeepsTheSavedPlace)
{
    openWith(5);
    makeNavigator();
    // From T1, moving by 3 saves T4.
    table->MoveBy(3);
    clickButton(nbsSaveBookmark);
    table->First();
    table->Edit();
    field("Autor")->setAsString(QString());
    // Restoring has to post the edit first; the empty Autor makes that post fail, so the table
    // stays in edit and the move is not made.
    clickButton(nbsRestoreBookmark);
    EXPECT_EQ(errors.messages(), QStringList{QStringLiteral("Field 'Autor' must have a value")});
    EXPECT_EQ(table->State(), dsEdit);
    field("Autor")->setAsString(QStringLiteral("A1"));
    // With Autor filled, the post goes through and the kept place T4 is still reached.
    clickButton(nbsRestoreBookmark);
    EXPECT_EQ(title(), QStringLiteral("T4"));
}

// ---- hints

TEST_F(NavigatorClick, HintsAreTheButtonsOwnOrTheSharedDefaultsWithThePageSize)
{
    openWith(1);
    makeNavigator();
    // With the default options the hints are the Portuguese texts, and the page hint shows the
    // page size of 10.
    EXPECT_EQ(button(nbsNext)->toolTip(), QStringLiteral("Próximo Registro"));
    EXPECT_EQ(button(nbsNextPage)->toolTip(), QStringLiteral("Avança 10 registros"));
    // With noUseInternationalText set, buttons without their own hint show the shared English
    // defaults.
    nav->setOptions(noConfirmDelete | noUseInternationalText);
    const std::pair<TwwNavButtonStyle, const char*> defaults[] = {
        {nbsFirst, "Move to first record"},
        {nbsPriorPage, "Move backward 10 records"},
        {nbsNextPage, "Move forward 10 records"},
        {nbsCancel, "Cancel changes made to current record"},
        {nbsRecordViewDialog, "View current record"},
    };
    for (const auto& [style, hint] : defaults)
        EXPECT_EQ(button(style)->toolTip(), QString::fromLatin1(hint)) << wwNavStyleName(style);
    // The hint shows the size without its sign: setting -25 gives "25 records".
    nav->setMoveBy(-25);
    EXPECT_EQ(button(nbsPriorPage)->toolTip(), QStringLiteral("Move backward 25 records"));
    nav->setOptions(noConfirmDelete);
    // The button's own hint replaces the default, and its %d takes the page size, 25.
    button(nbsNextPage)->setHint(QStringLiteral("Avança %d registros"));
    EXPECT_EQ(button(nbsNextPage)->toolTip(), QStringLiteral("Avança 25 registros"));
    button(nbsNextPage)->setShowHint(false);
    EXPECT_TRUE(button(nbsNextPage)->toolTip().isEmpty());
    // Turning the hint off empties the tooltip but keeps the text as the accessible name.
    EXPECT_EQ(button(nbsNextPage)->accessibleName(), QStringLiteral("Avança 25 registros"));
}

// ---- layout

TEST_F(NavigatorClick, ButtonsSitInIndexOrderAndTheNavigatorFitsThem)
{
    openWith(1);
    makeNavigator();
    // 18 buttons of 25 by 25 in one row give a 450 by 25 navigator.
    EXPECT_EQ(nav->size(), QSize(450, 25));
    for (int i = 0; i < nav->Buttons().Count(); ++i)
        EXPECT_EQ(nav->Buttons().Items(i)->geometry(), QRect(25 * i, 0, 25, 25)) << i;
    EXPECT_EQ(button(nbsEdit)->Index(), 7);
    EXPECT_EQ(button(nbsDelete)->Index(), 9);
    // Moving Delete to index 0 shifts the buttons before it up by one, so First becomes index 1.
    button(nbsDelete)->setIndex(0);
    EXPECT_EQ(button(nbsDelete)->pos(), QPoint(0, 0));
    EXPECT_EQ(button(nbsFirst)->Index(), 1);
    button(nbsRefresh)->setLineBreak(true);  // index 11 starts a second row
    // Eleven buttons on the first row make 11 x 25 = 275 pixels, and two rows make 50.
    EXPECT_EQ(nav->size(), QSize(275, 50));
    EXPECT_EQ(button(nbsRefresh)->pos(), QPoint(0, 25));
    button(nbsRefresh)->setLineBreak(false);
    nav->setLayout(nlVertical);
    EXPECT_EQ(nav->size(), QSize(25, 450));
}

TEST_F(NavigatorClick, TheDefaultSetComesInItsOwnOrderWithTheDefaultHints)
{
    openWith(1);
    // The navigator is built by hand so the default set can be made on a navigator named "Nav".
    nav = new TwwDBNavigator(&window);
    nav->setObjectName(QStringLiteral("Nav"));
    nav->setDataSource(source);
    TwwNavButtonStyles fourteen;
    // Every style from nbsFirst to nbsRestoreBookmark in enum order, fourteen in all.
    for (int style = nbsFirst; style <= nbsRestoreBookmark; ++style)
        fourteen.insert(TwwNavButtonStyle(style));
    // The buttons come out in the order of the list below, not in the order the set is iterated.
    nav->createDefaultButtons(fourteen);
    const std::pair<TwwNavButtonStyle, const char*> expected[] = {
        {nbsFirst, "Move to first record"},
        {nbsPriorPage, "Move backward 10 records"},
        {nbsPrior, "Move to prior record"},
        {nbsNext, "Move to next record"},
        {nbsNextPage, "Move forward 10 records"},
        {nbsLast, "Move to last record"},
        {nbsInsert, "Insert new record"},
        {nbsDelete, "Delete current record"},
        {nbsEdit, "Edit current record"},
        {nbsPost, "Post changes of current record"},
        {nbsCancel, "Cancel changes made to current record"},
        {nbsRefresh, "Refresh the contents of the dataset"},
        {nbsSaveBookmark, "Bookmark current record"},
        {nbsRestoreBookmark, "Go back to saved bookmark"},
    };
    ASSERT_EQ(nav->Buttons().Count(), int(std::size(expected)));
    for (int i = 0; i < nav->Buttons().Count(); ++i) {
        const TwwNavButton* b = nav->Buttons().Items(i);
        const auto& [style, hint] = expected[std::size_t(i)];
        EXPECT_EQ(b->Style(), style) << i;
        // Each button's name is the navigator's name followed by its style's name.
        EXPECT_EQ(b->objectName(), QStringLiteral("Nav") + QString::fromLatin1(wwNavStyleName(style)));
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(hint));
        EXPECT_EQ(b->geometry(), QRect(25 * i, 0, 25, 25)) << i;
    }
    // 14 x 25 = 350 wide.
    EXPECT_EQ(nav->size(), QSize(350, 25));
    // At the first record First is off, so states are computed as the buttons are made.
    EXPECT_FALSE(button(nbsFirst)->Enabled()) << "states computed from the table";
    EXPECT_TRUE(button(nbsInsert)->Enabled());
    // A second set replaces the first.
    nav->createDefaultButtons({nbsSearchDialog, nbsNext});
    ASSERT_EQ(nav->Buttons().Count(), 2);
    // Next comes before SearchDialog even though the set names them the other way round.
    EXPECT_EQ(nav->Buttons().Items(0)->Style(), nbsNext);
    EXPECT_EQ(nav->Buttons().Items(1)->Style(), nbsSearchDialog);
    EXPECT_EQ(nav->size(), QSize(50, 25));
}

TEST_F(NavigatorClick, WithAFixedSizeButtonsWrapAtTheEdgeOrShareTheArea)
{
    openWith(1);
    makeNavigator();
    nav->setAutosizeStyle(asNone);
    nav->resize(200, 75);
    // NextPage sits at index 4, at 4 x 25 = 100.
    EXPECT_EQ(button(nbsNextPage)->pos(), QPoint(100, 0));
    EXPECT_EQ(nav->Buttons().Items(8)->pos(), QPoint(0, 25));  // 8 x 25 = 200 fills the first row
    nav->setAutosizeStyle(asSizeNavButtons);
    nav->resize(180, 20);
    // Sharing the area, 180 across 18 buttons gives each one 10 by 20, so the last one, index 17,
    // starts at 170.
    EXPECT_EQ(nav->Buttons().Items(0)->geometry(), QRect(0, 0, 10, 20));
    EXPECT_EQ(nav->Buttons().Items(17)->geometry(), QRect(170, 0, 10, 20));
}

// ---- record dialogs

class NavigatorDialogs : public NavigatorClick {
protected:
    StandInDialog* dialogOf(TwwNavButtonStyle style) { return static_cast<StandInDialog*>(button(style)->Dialog()); }

    // The program has no record view dialog here.
    ScopedStandIns standIns{{nbsLocateDialog, nbsSearchDialog, nbsFilterDialog}, {nbsRecordViewDialog}};
};

TEST_F(NavigatorDialogs, TheFirstClickMakesTheDialogAndLaterClicksShowTheSameOne)
{
    openWith(3);
    makeNavigator();
    int created = 0;
    // Counts how many times a dialog is created, which must be once over two clicks.
    button(nbsLocateDialog)->OnAfterCreateDialog = [&](TwwNavButton*) { ++created; };
    clickButton(nbsLocateDialog);
    StandInDialog* dialog = dialogOf(nbsLocateDialog);
    ASSERT_NE(dialog, nullptr);
    clickButton(nbsLocateDialog);
    EXPECT_EQ(dialogOf(nbsLocateDialog), dialog);
    EXPECT_EQ(dialog->executions, 2);
    EXPECT_EQ(dialog->modalOver, nav->window()) << "shown over the navigator's window";
    EXPECT_EQ(created, 1);
    EXPECT_EQ(dialog->parent(), nav);
    EXPECT_EQ(dialog->dataSource, source);
    // A locate dialog is bound through the data source, not through a search table.
    EXPECT_EQ(dialog->searchTable, nullptr);
}

TEST_F(NavigatorDialogs, OwnersAndBindingsFollowTheStyle)
{
    openWith(3);
    makeNavigator();
    clickButton(nbsFilterDialog);
    clickButton(nbsSearchDialog);
    ASSERT_NE(dialogOf(nbsFilterDialog), nullptr);
    // A filter dialog is owned by the table, while a search dialog is owned by the navigator and
    // bound through searchTable instead of a data source.
    EXPECT_EQ(dialogOf(nbsFilterDialog)->parent(), table);
    EXPECT_EQ(dialogOf(nbsFilterDialog)->dataSource, source);
    ASSERT_NE(dialogOf(nbsSearchDialog), nullptr);
    EXPECT_EQ(dialogOf(nbsSearchDialog)->parent(), nav);
    EXPECT_EQ(dialogOf(nbsSearchDialog)->searchTable, table);
    EXPECT_EQ(dialogOf(nbsSearchDialog)->dataSource, nullptr);
    // Destroying the component clears the button's reference.
    delete dialogOf(nbsFilterDialog);
    EXPECT_EQ(button(nbsFilterDialog)->Dialog(), nullptr);
}

TEST_F(NavigatorDialogs, ADialogAlreadyOwnedForTheTableIsFoundNotMade)
{
    openWith(3);
    makeNavigator();
    // A dialog bound to no data source is not taken for the table.
    auto* unbound = new StandInDialog(nav);  // for no table: not taken
    auto* placed = new StandInDialog(nav);
    placed->setDataSource(source);
    clickButton(nbsLocateDialog);
    // The existing dialog bound to the navigator's source is used and shown, and no new one is
    // made.
    EXPECT_EQ(dialogOf(nbsLocateDialog), placed);
    EXPECT_EQ(placed->executions, 1);
    EXPECT_EQ(unbound->executions, 0);
}

TEST_F(NavigatorDialogs, ADialogWithoutATableTurnsItsButtonOffAndUnknownClassesDoNothing)
{
    openWith(3);
    makeNavigator();
    clickButton(nbsLocateDialog);
    dialogOf(nbsLocateDialog)->dataSource = nullptr;
    // The table's move makes the button states be worked out again, and the dialog now has no data
    // source, so Locate turns off.
    table->Next();
    EXPECT_FALSE(button(nbsLocateDialog)->Enabled());
    // No record view class is registered: the click shows nothing and fails
    // nothing.
    clickButton(nbsRecordViewDialog);
    // With no class for the record view style, the click makes no dialog and raises no error.
    EXPECT_EQ(button(nbsRecordViewDialog)->Dialog(), nullptr);
    EXPECT_TRUE(errors.messages().isEmpty());
}

}  // namespace
