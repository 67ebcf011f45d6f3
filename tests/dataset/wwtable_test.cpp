// The record cursor's behaviour beyond the order of its notifications:
// leaving edits, the checks of a post with their messages and the control
// they send the focus to, the errors of its operations, read-only tables,
// filters, row counts and numbers, and what happens when other programs
// change the table underneath.
#include "tests/dataset/cursorfixture.h"
#include "tests/dataset/faultytable.h"
#include "tests/support/asuser.h"

#include "dataset/fielddatalink.h"

#include <array>
#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// Runs the step and turns its outcome into a string. The text of a thrown Exception is returned;
// any other exception type passes straight through to the test. Comparing strings, instead of
// using EXPECT_THROW, lets a test check the exact wording in a single expectation.
std::string messageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.message();
    }
    // This marker stands for success. FailedMoves relies on it: a run that returns this string
    // tells the loop that the operation finally completed.
    return "<no error>";
}

// Stands for the controls of a window: one link per field, recording which
// field's control was asked to take the focus.
class FocusRecorder {
public:
    // Builds one field link per field of the memo table, all bound to the same data source. Each
    // link's focus request appends that field's name to focused, so a test can see which single
    // control a refused post asked to focus. The lambdas hold this, so the recorder has to stay
    // where it was built.
    explicit FocusRecorder(TwwDataSource* source)
    {
        for (const char* name : {"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"}) {
            auto link = std::make_unique<TFieldDataLink>();
            link->setFieldName(QString::fromLatin1(name));
            link->setDataSource(source);
            // The name is a string literal, so the captured pointer stays valid for the life of
            // the link.
            link->OnFocusRequest = [this, name] { focused.push_back(name); };
            m_links.push_back(std::move(link));
        }
    }
    // The names are kept in request order. After a failed post the post checks expect exactly one
    // entry here; after a successful one they expect none.
    std::vector<std::string> focused;

private:
    // The recorder owns the links, so they keep listening exactly as long as the recorder lives.
    std::vector<std::unique_ptr<TFieldDataLink>> m_links;
};

}  // namespace

// ---- leaving edits

TEST(LeaveEdits, AChangedRowIsStoredBeforeTheMove)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B", "C"});
    // Editing B and then calling Next exercises the implicit post that a move performs while the
    // cursor is in dsEdit.
    t->Next();
    t->Edit();
    t->FieldByName(QStringLiteral("Titulo"))->setAsString(QStringLiteral("B2"));
    // The changed row is stored first, and only then does the cursor step on to C.
    t->Next();
    EXPECT_EQ(CursorFixture::title(t), "C");
    // storedTitles reads the table through a separate opening, so it shows only what actually
    // reached the engine.
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "B2", "C"));
}

TEST(LeaveEdits, ANewRowIsStoredBeforeTheRowThatWasCurrent)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B", "C"});
    t->Next();
    // Insert places the new row in front of B, the current row. Last then posts it there, which
    // gives the order A, N, B, C.
    t->Insert();
    CursorFixture::fill(t, "N");
    t->Last();
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "N", "B", "C"));
    // Append adds its row after the last one. The First that follows posts it, so Z lands at the
    // end.
    t->Append();
    CursorFixture::fill(t, "Z");
    t->First();
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "N", "B", "C", "Z"));
}

TEST(LeaveEdits, AnUntouchedNewRowIsDroppedSilently)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B"});
    // No field of the inserted row is set, so the Next that follows cancels it instead of posting
    // it.
    t->Insert();
    t->Next();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "B"));
}

TEST(LeaveEdits, AFailingPostStopsTheMoveAndKeepsTheTypedValues)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B"});
    t->Edit();
    // Clearing the required title guarantees that the post performed by the next move will fail.
    t->FieldByName(QStringLiteral("Titulo"))->Clear();
    t->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("Novo"));
    // Emptying the recorder here means the expectation below sees only the events of the failing
    // Next.
    f.recorder().take();
    // The failure stops the move itself. The cursor stays on A, and the typed Autor value stays in
    // the fields.
    EXPECT_EQ(messageOf([&] { t->Next(); }), "Field 'Titulo' must have a value");
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Autor"))->AsString(), QStringLiteral("Novo"));
    // Only BeforePost is recorded: neither a scroll nor an AfterPost follows the refused post.
    EXPECT_THAT(f.recorder().take(), ElementsAre("BeforePost"));  // no scroll
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "B"));
    // The user mends the title; the next move stores the row and goes on.
    t->FieldByName(QStringLiteral("Titulo"))->setAsString(QStringLiteral("A2"));
    // With the title mended, the same kind of move now stores the row and reaches B.
    t->Next();
    EXPECT_EQ(CursorFixture::title(t), "B");
    EXPECT_THAT(f.storedTitles(), ElementsAre("A2", "B"));
}

// ---- the checks of a post

namespace {

// A single insert attempt together with what it should produce.
struct PostCheckCase {
    const char* name;
    // Values of Titulo, Autor, Assunto, PrimeiraLinha, Texto; nullptr: blank.
    std::array<const char*, 5> values;
    // When this is nullptr, focused is ignored and the post must succeed.
    const char* message;  // nullptr: the post succeeds
    // Names the one field whose control should receive the focus request.
    const char* focused;
};

// Makes gtest print a case by its name in failure output.
void PrintTo(const PostCheckCase& c, std::ostream* os) { *os << c.name; }

// Autor carries a picture stored in the table file: a capital, then letters.
const PostCheckCase postCheckCases[] = {
    {"AllBlankNamesTheTitle", {nullptr, nullptr, nullptr, nullptr, nullptr}, "Field 'Titulo' must have a value",
     "Titulo"},
    {"OnlyTheTitle", {"T", nullptr, nullptr, nullptr, nullptr}, "Field 'Autor' must have a value", "Autor"},
    {"NoSubject", {"T", "Ana", nullptr, "l", "x"}, "Field 'Assunto' must have a value", "Assunto"},
    {"NoFirstLine", {"T", "Ana", "s", nullptr, "x"}, "Field 'PrimeiraLinha' must have a value", "PrimeiraLinha"},
    {"NoText", {"T", "Ana", "s", "l", nullptr}, "Field 'Texto' must have a value", "Texto"},
    // The picture check runs before the required fields are looked at.
    {"PictureBeforeRequired", {nullptr, "Ana1", nullptr, nullptr, nullptr}, "Invalid characters. Field : Autor",
     "Autor"},
    {"PictureMismatch", {"T", "Ana Maria", "s", "l", "x"}, "Invalid characters. Field : Autor", "Autor"},
    {"PictureIgnoresCase", {"T", "ana", "s", "l", "x"}, nullptr, nullptr},
    {"AllGood", {"T", "Ana", "s", "l", "x"}, nullptr, nullptr},
};

class PostChecks : public ::testing::TestWithParam<PostCheckCase> {};

}  // namespace

// Sets up a one-row table carrying the stored Autor picture, inserts a row filled from the case,
// and posts it. A failure must report exactly one message and ask exactly one control for focus,
// and it must leave the row unstored and still editable.
TEST_P(PostChecks, StopAtTheFirstFailureWithItsMessageAndFocus)
{
    const PostCheckCase& c = GetParam();
    CursorFixture f;
    f.createTable({"A"});
    // The picture is written into the table file before the cursor is made, so opening reads it
    // from the file.
    storage::Engine::instance().setPicture(f.alias(), "Memorizar.DB", "Autor", "&*?");
    TwwTable* t = f.makeTable();
    // Without this switch, pictures are not checked at all; PostPictures below shows this.
    t->setValidateWithMask(true);
    // The links are attached before Open, so they are already listening when the post runs.
    FocusRecorder focus(f.source());
    t->Open();
    t->Insert();
    // Fields() is in schema order, so index i lines up with the case's values. A nullptr leaves
    // the blank that Insert started with.
    for (std::size_t i = 0; i < 5; ++i)
        if (c.values[i])
            t->Fields()[i]->setAsString(QString::fromUtf8(c.values[i]));
    if (!c.message) {
        t->Post();
        EXPECT_EQ(t->State(), dsBrowse);
        // The new row is inserted in front of A, the current row at the time of Insert, so T comes
        // first.
        EXPECT_THAT(f.storedTitles(), ElementsAre("T", "A"));
        EXPECT_TRUE(focus.focused.empty());
        return;
    }
    EXPECT_EQ(messageOf([&] { t->Post(); }), c.message);
    EXPECT_THAT(focus.focused, ElementsAre(c.focused));
    EXPECT_EQ(t->State(), dsInsert);
    for (std::size_t i = 0; i < 5; ++i)
        EXPECT_EQ(t->Fields()[i]->AsString(), QString::fromUtf8(c.values[i] ? c.values[i] : ""));
    EXPECT_THAT(f.storedTitles(), ElementsAre("A"));
}

INSTANTIATE_TEST_SUITE_P(Table, PostChecks, ::testing::ValuesIn(postCheckCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A stored picture is checked only while validation with masks is on. The program's own list of
// masks then replaces the stored picture for that field.
TEST(PostPictures, TheProgramsMasksOverrideTheStoredOnesAndCanBeSwitchedOff)
{
    CursorFixture f;
    f.createTable({"A"});
    storage::Engine::instance().setPicture(f.alias(), "Memorizar.DB", "Autor", "###");
    TwwTable* t = f.makeTable();
    t->setValidateWithMask(false);
    t->Open();
    t->Edit();
    t->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("Ana"));
    // Ana is stored even though it does not fit the stored picture, because checking is switched
    // off.
    t->Post();  // no masks checked

    t->setValidateWithMask(true);
    t->Edit();
    t->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("Bia"));
    // A failed post leaves the edit open, so the Post two lines below retries the same Bia.
    EXPECT_EQ(messageOf([&] { t->Post(); }), "Invalid characters. Field : Autor");
    // The entry takes the form field name, tab, picture. The lowercase field name still applies to
    // Autor, and its picture accepts Bia.
    t->setPictureMasks({QStringLiteral("autor\t&??")});
    t->Post();
    EXPECT_EQ(t->State(), dsBrowse);
}

// The engine refuses to store an invalid picture, so a bad mask here comes
// from the program's own list (or a damaged file): it must not pass as checked.
TEST(PostPictures, AnInvalidPictureFailsThePostWithItsOwnError)
{
    CursorFixture f;
    f.createTable({"A"});
    TwwTable* t = f.makeTable();
    t->setValidateWithMask(true);
    // The mask is set before Open, and Assunto is given a value, so a picture check actually runs
    // on that field.
    t->setPictureMasks({QStringLiteral("Assunto\t{a,b")});
    t->Open();
    t->Edit();
    t->FieldByName(QStringLiteral("Assunto"))->setAsString(QStringLiteral("a"));
    EXPECT_THAT(messageOf([&] { t->Post(); }), HasSubstr("Invalid picture '{a,b'"));
    // An unusable picture refuses the post and leaves the edit open, just as a picture mismatch
    // does.
    EXPECT_EQ(t->State(), dsEdit);
}

TEST(PostRefusals, TheEnginesRefusalFailsThePostAndKeepsTheEdit)
{
    CursorFixture f;
    // The cursor opens on A, so the edit below locks and changes A.
    TwwTable* t = f.openOn({"A", "B"});
    t->Edit();
    t->FieldByName(QStringLiteral("Autor"))->setAsString(QStringLiteral("Outro"));
    // Another program deletes the row meanwhile.
    auto other = f.rawTable();
    // first() on the separate opening is A, the very row being edited.
    other->remove(other->first()->id);
    // The engine's refusal surfaces from Post as an Exception whose text mentions the deletion.
    const std::string message = messageOf([&] { t->Post(); });
    EXPECT_THAT(message, HasSubstr("deleted"));
    EXPECT_EQ(t->State(), dsEdit);
    EXPECT_EQ(t->FieldByName(QStringLiteral("Autor"))->AsString(), QStringLiteral("Outro"));
    // Cancelling drops the typed values and rereads the table, so the cursor lands on B, the row
    // that remains.
    t->Cancel();
    EXPECT_EQ(CursorFixture::title(t), "B");
}

TEST(PostRefusals, AnOverlongValueIsRefusedAndNothingChanges)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    t->Edit();
    // 41 characters is one more than the 40 that Autor holds.
    const QString tooLong(41, QLatin1Char('x'));
    // The length check happens in setAsString itself, before any post, and it leaves the old value
    // in place.
    EXPECT_EQ(messageOf([&] { t->FieldByName(QStringLiteral("Autor"))->setAsString(tooLong); }),
              "TabMemoria: Value for field 'Autor' is 41 characters long; the field holds at most 40");
    EXPECT_EQ(t->FieldByName(QStringLiteral("Autor"))->AsString(), QStringLiteral("Autor A"));
    // Characters, not bytes, are counted: 40 accented letters fit.
    t->FieldByName(QStringLiteral("Autor"))->setAsString(QString(40, QChar(0x00E3)));
    // The 40 accented letters are more than 40 bytes in UTF-8, yet the post accepts them.
    t->Post();
    EXPECT_EQ(t->FieldByName(QStringLiteral("Autor"))->AsString(), QString(40, QChar(0x00E3)));
}

// The table file's sizes are its own: a file whose title holds fewer
// characters than the program's field refuses the longer title at the store.
TEST(PostRefusals, AFieldSmallerInTheFileThanInTheProgramIsCheckedByTheEngine)
{
    CursorFixture f;
    storage::TableSchema s = CursorFixture::textSchema();
    // The title column in the file holds 10 characters, far fewer than the program's own title
    // field.
    s.fields[0].size = 10;
    f.createTable({"A"}, s);
    TwwTable* t = f.makeTable();
    t->Open();
    t->Edit();
    // Twenty characters pass the program's field check, so setAsString succeeds and the refusal
    // can only come from the engine at Post.
    t->FieldByName(QStringLiteral("Titulo"))->setAsString(QString(20, QLatin1Char('t')));
    EXPECT_THAT(messageOf([&] { t->Post(); }), ::testing::StartsWith("Value too long for field 'Titulo'"));
    EXPECT_EQ(t->State(), dsEdit);
    // Nothing reaches the file, and the edit stays open so the title can be shortened.
    EXPECT_THAT(f.storedTitles(), ElementsAre("A"));
}

// ---- the failure table

namespace {

// One operation that must fail, together with the start of its message.
struct FailureCase {
    const char* name;
    std::function<void(CursorFixture&)> run;
    // This is compared as a prefix. Messages ending at "Alias: " continue with the fixture's own
    // alias and file, which differ from run to run.
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// Returns the memo schema with the named field removed. A name that matches no field leaves the
// schema whole.
storage::TableSchema withoutField(const char* name)
{
    storage::TableSchema s = CursorFixture::textSchema();
    std::erase_if(s.fields, [name](const storage::FieldDef& d) { return d.name == name; });
    return s;
}

const FailureCase failureCases[] = {
    {"AliasNotDefined",
     [](CursorFixture& f) {
         TwwTable* t = f.makeTable();
         // The alias is changed after the table is made, so Open looks up a database name that was
         // never defined.
         t->setDatabaseName(QStringLiteral("Ninguem"));
         t->Open();
     },
     "Unknown database alias\nAlias: Ninguem"},
    {"TableFileMissing", [](CursorFixture& f) { f.makeTable("Outra.DB")->Open(); }, "Table does not exist\nAlias: "},
    {"FieldMissing",
     [](CursorFixture& f) {
         // The file lacks a field that the program's field list expects, so Open fails while
         // binding the fields.
         f.createTable({"A"}, withoutField("PrimeiraLinha"));
         f.makeTable()->Open();
     },
     "TabMemoria: Field 'PrimeiraLinha' not found"},
    {"FieldOfAnotherType",
     [](CursorFixture& f) {
         storage::TableSchema s = CursorFixture::textSchema();
         // Texto is the fifth field. Storing it as a 10-character string makes Open report the
         // type it expected next to the type it found.
         s.fields[4].type = storage::FieldType::String;
         s.fields[4].size = 10;
         f.createTable({}, s);
         f.makeTable()->Open();
     },
     "TabMemoria: Type mismatch for field 'Texto', expecting: Memo actual: String"},
    {"DeleteOnEmptyTable", [](CursorFixture& f) { f.openOn({})->Delete(); },
     "TabMemoria: Cannot perform this operation on an empty dataset"},
    {"PostInBrowse", [](CursorFixture& f) { f.openOn({"A"})->Post(); },
     "TabMemoria: Dataset not in edit or insert mode"},
    {"SetFieldInBrowse",
     [](CursorFixture& f) { f.openOn({"A"})->FieldByName(QStringLiteral("Titulo"))->setAsString("x"); },
     "TabMemoria: Dataset not in edit or insert mode"},
    {"MoveWhileClosed", [](CursorFixture& f) { f.makeTable()->Next(); },
     "TabMemoria: Cannot perform this operation on a closed dataset"},
    {"UnknownFieldName", [](CursorFixture& f) { f.openOn({"A"})->FieldByName(QStringLiteral("Ano")); },
     "TabMemoria: Field 'Ano' not found"},
    {"BookmarkOfADeletedRow",
     [](CursorFixture& f) {
         TwwTable* t = f.openOn({"A", "B"});
         // The bookmark names A, the current row. The Delete that follows removes that very row.
         const TBookmark b = t->GetBookmark();
         t->Delete();
         t->GotoBookmark(b);
     },
     "The row has been deleted\nAlias: "},
};

class Failures : public ::testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(Failures, GiveTheirMessage)
{
    CursorFixture f;
    // Each case runs against a fresh fixture, so no case sees a table that another case created.
    EXPECT_THAT(messageOf([&] { GetParam().run(f); }), ::testing::StartsWith(GetParam().message));
}

INSTANTIATE_TEST_SUITE_P(Table, Failures, ::testing::ValuesIn(failureCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A failed Open leaves nothing half bound. The same cursor object can be pointed at another file
// and opened.
TEST(Failures, AFailedOpeningLeavesTheTableClosedAndReusable)
{
    CursorFixture f;
    f.createTable({"A"}, withoutField("Autor"));
    TwwTable* t = f.makeTable();
    // The file lacks Autor, so Open throws.
    EXPECT_THROW(t->Open(), Exception);
    EXPECT_FALSE(t->Active());
    // FieldNo 0 shows the title field is not bound to any column after the failed opening.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Titulo"))->FieldNo(), 0);
    t->setTableName(QStringLiteral("Outra.DB"));
    // The third argument picks the file name. Creating it after setTableName shows that the name
    // is read at Open.
    f.createTable({"Z"}, CursorFixture::textSchema(), "Outra.DB");
    t->Open();
    EXPECT_EQ(CursorFixture::title(t), "Z");
}

// ---- read-only tables

namespace {

// Each operation that changes the table, on a read-only table of rows A
// and B; what went wrong, empty when nothing did.
std::string readOnlyProblems(TwwTable* t)
{
    // Each change must fail with exactly this text. Any other message, including the no-error
    // marker, is reported as a problem.
    const std::string readOnly = "TabMemoria: Cannot modify a read-only dataset";
    std::string problems;
    // CanModify has to report the refusal before any change is tried.
    if (t->CanModify())
        problems += "CanModify is true; ";
    // These are the four entry points that would change the table.
    const std::pair<const char*, std::function<void()>> changes[] = {
        {"Insert", [&] { t->Insert(); }},
        {"Append", [&] { t->Append(); }},
        {"Edit", [&] { t->Edit(); }},
        {"Delete", [&] { t->Delete(); }},
    };
    // Every change is tried even after one of them misbehaves, so the single returned string lists
    // every problem together.
    for (const auto& [name, change] : changes)
        if (const std::string message = messageOf(change); message != readOnly)
            problems += std::string(name) + ": " + message + "; ";
    // A refused change must not leave the cursor half way into an edit or insert state.
    if (t->State() != dsBrowse)
        problems += "not in browse state; ";
    // Browsing still works.
    t->Last();
    // Moving still has to work, so the last row, B, must be reachable.
    if (CursorFixture::title(t) != "B")
        problems += "Last does not reach B; ";
    // The result is empty only when every check passed, so each test needs just one equality.
    return problems;
}

}  // namespace

TEST(ReadOnly, ATableOpenedReadOnlyRefusesChanges)
{
    CursorFixture f;
    f.createTable({"A", "B"});
    TwwTable* t = f.makeTable();
    t->setReadOnly(true);
    t->Open();
    EXPECT_EQ(readOnlyProblems(t), "");
}

TEST(ReadOnly, AFileThatCanOnlyBeReadOpensReadOnly)
{
    CursorFixture f;
    f.createTable({"A", "B"});
    // The directory stays readable and enterable by others while the file itself becomes read-only
    // for everyone. Opening then has to fall back to read-only on its own instead of failing.
    ASSERT_EQ(::chmod(f.dir().path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(f.dir().file("Memorizar.DB").c_str(), 0444), 0);
    // The open happens as a user without write rights, so the file's permission bits actually take
    // effect.
    EXPECT_EQ(asUserWithoutWriteRights([&] {
                  TwwTable* t = f.makeTable();
                  t->Open();
                  return readOnlyProblems(t);
              }),
              "");
}

// ---- filters, counts and numbers

TEST(Filters, HideRowsFromEveryMoveAndFromTheCount)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B", "C", "D", "E"});
    // Hides B and D; the filter reads the row it is asked about through the fields.
    t->setOnFilterRecord([](TwwTable* table, bool& accept) {
        const std::string title = CursorFixture::title(table);
        accept = title != "B" && title != "D";
    });
    // Installing the filter callback alone changes nothing. Rows are hidden only once filtering is
    // switched on.
    EXPECT_EQ(t->RecordCount(), 5);  // not yet filtered
    // Switching the filter on moves the cursor to the first row it accepts, here A.
    t->setFiltered(true);
    EXPECT_EQ(CursorFixture::title(t), "A");
    // While the filter is on, the cursor reports that it is not sequenced.
    EXPECT_FALSE(t->IsSequenced());
    EXPECT_EQ(t->RecordCount(), 3);
    std::vector<std::string> seen;
    for (t->First(); !t->Eof(); t->Next())
        seen.push_back(CursorFixture::title(t));
    EXPECT_THAT(seen, ElementsAre("A", "C", "E"));
    // The loop left the cursor on E with Eof set. Going back five rows finds only C and A, so the
    // move stops on A after -2 and sets Bof.
    EXPECT_EQ(t->MoveBy(-5), -2);
    EXPECT_TRUE(t->Bof());
    // D exists in the table but is hidden, so Locate does not find it.
    EXPECT_FALSE(t->Locate(QStringLiteral("Titulo"), {QStringLiteral("D")}));
    EXPECT_TRUE(t->Locate(QStringLiteral("Titulo"), {QStringLiteral("E")}));
    // Row numbers count only the visible rows: A is 1, C is 2 and E is 3.
    t->setRecNo(2);
    EXPECT_EQ(CursorFixture::title(t), "C");
    EXPECT_EQ(t->RecNo(), 2);
    // Deleting C makes the next visible row current, skipping D.
    t->Delete();
    EXPECT_EQ(CursorFixture::title(t), "E");
    // Turning the filter off counts every remaining row: A, B, D and E.
    t->setFiltered(false);
    EXPECT_TRUE(t->IsSequenced());
    EXPECT_EQ(t->RecordCount(), 4);
}

TEST(Filters, AFilterOnTheMemoSeesTheMemo)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B", "C"});
    // The callback reads Texto, the memo field, of the row being asked about. Of the three rows,
    // only B's Texto contains a capital B.
    t->setOnFilterRecord([](TwwTable* table, bool& accept) {
        accept = table->FieldByName(QStringLiteral("Texto"))->AsString().contains(QLatin1Char('B'));
    });
    t->setFiltered(true);
    EXPECT_EQ(CursorFixture::title(t), "B");
    EXPECT_EQ(t->RecordCount(), 1);
}

// The same rows hidden three ways: by a record filter alone, by a filter
// condition alone (whose kept rows count and number themselves), and by a
// condition with a record filter on top. The cursor must show the same rows,
// in the same order and with the same numbers, whichever way chose them.
namespace {

// The three ways the same rows are hidden in the test below.
enum class HideBy { RecordFilter, Condition, ConditionAndRecordFilter };

// Hides A, C, D and H out of eight titles, which leaves B, E, F and G showing.
bool hiddenTitle(const std::string& title) { return title == "A" || title == "C" || title == "D" || title == "H"; }

class HiddenRows : public ::testing::TestWithParam<HideBy> {
protected:
    // Installs the record filter, the filter condition, or both, depending on way. Both are set
    // before Open, so the opening already applies them.
    static void hide(TwwTable* t, HideBy way)
    {
        if (way != HideBy::Condition)
            t->setOnFilterRecord([way](TwwTable* table, bool& accept) {
                // On top of a condition the record filter passes what is
                // left, so that both must agree for a row to show.
                accept = way == HideBy::ConditionAndRecordFilter || !hiddenTitle(CursorFixture::title(table));
            });
        // The condition receives the raw stored values, with Titulo at index 0. A null title is
        // treated as empty and therefore stays visible.
        if (way != HideBy::RecordFilter)
            t->setFilterCondition(
                [](const std::vector<storage::Value>& values) { return !hiddenTitle(values[0].value_or("")); });
    }
};

}  // namespace

// With eight rows, four of them hidden, and a window of three, every way of hiding must give the
// same rows, numbers, end moves, window and deletion behaviour.
TEST_P(HiddenRows, ShowTheSameRowsWhicheverWayChoseThem)
{
    CursorFixture f;
    f.createTable({"A", "B", "C", "D", "E", "F", "G", "H"});
    TwwTable* t = f.makeTable();
    // A window smaller than the four visible rows makes the window scroll during the moves below.
    t->setBufferCount(3);
    hide(t, GetParam());
    t->setFiltered(true);
    t->Open();

    // RecordCount already leaves out the hidden rows.
    EXPECT_EQ(t->RecordCount(), 4);
    std::vector<std::string> forward;
    std::vector<std::int64_t> numbers;
    for (; !t->Eof(); t->Next()) {
        forward.push_back(CursorFixture::title(t));
        numbers.push_back(t->RecNo());
    }
    EXPECT_THAT(forward, ElementsAre("B", "E", "F", "G"));
    // Row numbers run over the visible rows only, so B is 1 even though A comes before it in the
    // table.
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3, 4));
    std::vector<std::string> backward;
    for (t->Last(); !t->Bof(); t->Prior())
        backward.push_back(CursorFixture::title(t));
    EXPECT_THAT(backward, ElementsAre("G", "F", "E", "B"));

    // Moves past either end stop at the last shown row on the way.
    t->First();
    // From B, only E, F and G follow, so a move of 10 covers 3 steps, stops on G and sets Eof.
    EXPECT_EQ(t->MoveBy(10), 3);
    EXPECT_EQ(CursorFixture::title(t), "G");
    EXPECT_TRUE(t->Eof());
    // From G, two steps back pass F and reach E.
    EXPECT_EQ(t->MoveBy(-2), -2);
    EXPECT_EQ(CursorFixture::title(t), "E");

    t->setRecNo(3);
    EXPECT_EQ(CursorFixture::title(t), "F");
    // There are only four visible rows, so asking for number 5 leaves the cursor where it was.
    t->setRecNo(5);  // past the last: the cursor stays
    EXPECT_EQ(CursorFixture::title(t), "F");
    std::string window;
    for (const storage::Row& row : t->BufferRows())
        window += row.values[0].value_or("_");
    EXPECT_EQ(window, "EFG");

    // A row going makes the next shown one current, and the numbers close up.
    t->setRecNo(2);
    t->Delete();
    EXPECT_EQ(CursorFixture::title(t), "F");
    EXPECT_EQ(t->RecNo(), 2);
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_TRUE(t->Locate(QStringLiteral("Titulo"), {QStringLiteral("G")}));
    // H exists but is hidden, so Locate cannot reach it.
    EXPECT_FALSE(t->Locate(QStringLiteral("Titulo"), {QStringLiteral("H")}));

    t->setFiltered(false);
    // Switching filtering off shows the seven rows left after E was deleted.
    EXPECT_EQ(t->RecordCount(), 7);
}

INSTANTIATE_TEST_SUITE_P(Table, HiddenRows,
                         ::testing::Values(HideBy::RecordFilter, HideBy::Condition, HideBy::ConditionAndRecordFilter),
                         [](const auto& info) {
                             switch (info.param) {
                             case HideBy::RecordFilter: return std::string("RecordFilter");
                             case HideBy::Condition: return std::string("Condition");
                             case HideBy::ConditionAndRecordFilter: return std::string("ConditionAndRecordFilter");
                             }
                             // This line is reached only for a value outside the three
                             // enumerators, and the name is then empty.
                             return std::string();
                         });

TEST(RowNumbers, CountAndNumberFollowTheTableOrder)
{
    CursorFixture f;
    f.createTable({"A", "B", "C"});
    TwwTable* t = f.makeTable();
    // While the table is closed, both the count and the row number are -1.
    EXPECT_EQ(t->RecordCount(), -1);
    EXPECT_EQ(t->RecNo(), -1);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 3);
    std::vector<std::int64_t> numbers;
    // The loop ends with the cursor on C, the last row, and Eof set.
    for (; !t->Eof(); t->Next())
        numbers.push_back(t->RecNo());
    EXPECT_THAT(numbers, ElementsAre(1, 2, 3));
    t->Insert();
    // A row that has not been stored yet has no number.
    EXPECT_EQ(t->RecNo(), -1);
    CursorFixture::fill(t, "N");
    t->Post();
    // Inserting on C puts the new row before it, making the new row third of four.
    EXPECT_EQ(t->RecNo(), 3);  // inserted before C
    EXPECT_EQ(t->RecordCount(), 4);
}

// A record kept elsewhere names a row by its engine id, which stays with
// the row whatever comes before it; going back to it is a move.
TEST(RowIds, TheCurrentRowsIdLeadsBackToItAfterOtherRowsCome)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B", "C"});
    t->Next();
    // The id is taken from B, the second row.
    const std::optional<storage::RowId> b = t->CurrentRowId();
    ASSERT_TRUE(b);
    t->First();
    // First followed by Insert puts N at the front, which pushes B from number 2 to number 3.
    t->Insert();
    // The engine assigns an id only when the row is stored.
    EXPECT_EQ(t->CurrentRowId(), std::nullopt) << "a new row has no id until stored";
    CursorFixture::fill(t, "N");
    t->Post();
    t->Last();
    // GotoRowId moves the cursor from the last row back to B, wherever B now stands.
    EXPECT_TRUE(t->GotoRowId(*b));
    EXPECT_EQ(CursorFixture::title(t), "B");
    EXPECT_EQ(t->RecNo(), 3);
    t->Delete();
    // Once B is deleted, its id leads nowhere, and GotoRowId returns false.
    EXPECT_FALSE(t->GotoRowId(*b));
    t->Close();
    // A closed cursor has no current row, so it has no id either.
    EXPECT_EQ(t->CurrentRowId(), std::nullopt);
}

// ---- other programs and odd moments

TEST(Concurrency, EditReadsTheRowAgainAfterLockingIt)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    auto other = f.rawTable();
    std::vector<storage::Value> values = CursorFixture::textRow("A");
    values[1] = "Mudado";
    // A second opening changes Autor of A behind the cursor's back.
    other->update(other->first()->id, values);
    // Until the cursor takes the lock, it keeps showing the value it read earlier.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Autor"))->AsString(), QStringLiteral("Autor A"));
    t->Edit();
    // Edit locks the row and then reads it again, so the change made by the other opening shows
    // up.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Autor"))->AsString(), QStringLiteral("Mudado"));
    // The rereading announces itself as a field change, recorded between the state change and
    // AfterEdit.
    EXPECT_THAT(f.recorder().take(), ElementsAre("BeforeEdit", "state edit", "field *", "AfterEdit"));
}

TEST(Concurrency, EditOrBookmarkOfARowDeletedMeanwhileFailsWithTheEnginesError)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B"});
    // The bookmark names A, the current row, which the other opening removes on the next lines.
    const TBookmark a = t->GetBookmark();
    auto other = f.rawTable();
    other->remove(other->first()->id);
    // The message names the alias and the full path of the file, one item per line.
    const std::string deleted =
        "The row has been deleted\nAlias: " + f.alias() + "\nFile: " + f.dir().file("Memorizar.DB");
    EXPECT_EQ(messageOf([&] { t->Edit(); }), deleted);
    // The refused Edit leaves the cursor in browse state.
    EXPECT_EQ(t->State(), dsBrowse);
    t->Last();
    EXPECT_EQ(messageOf([&] { t->GotoBookmark(a); }), deleted);
    // A failed jump to a bookmark leaves the cursor on B, where it stood before.
    EXPECT_EQ(CursorFixture::title(t), "B");
    // Refresh rereads the table, and the current row B still exists, so the cursor stays on it.
    t->Refresh();
    EXPECT_EQ(CursorFixture::title(t), "B");
}

TEST(Concurrency, RefreshSetsTheEndFlagsFromTheRowsThereNow)
{
    CursorFixture f;
    TwwTable* t = f.openOn({});
    // On an empty table, both end flags are set at once.
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->Eof());
    auto other = f.rawTable();
    other->insert(std::nullopt, CursorFixture::textRow("A"));
    other->insert(std::nullopt, CursorFixture::textRow("B"));
    // The rows added by the other opening become visible after Refresh, which places the cursor on
    // the first of them, A.
    t->Refresh();
    EXPECT_EQ(CursorFixture::title(t), "A");
    EXPECT_TRUE(t->Bof());
    EXPECT_FALSE(t->Eof());
    EXPECT_EQ(t->MoveBy(1), 1);
    EXPECT_EQ(CursorFixture::title(t), "B");
    // At the end, a row another program appends is reached after a Refresh.
    EXPECT_EQ(t->MoveBy(1), 0);
    EXPECT_TRUE(t->Eof());
    other->insert(std::nullopt, CursorFixture::textRow("C"));
    // Refresh clears Eof because a row now follows B.
    t->Refresh();
    EXPECT_FALSE(t->Bof());
    EXPECT_FALSE(t->Eof());
    t->Next();
    EXPECT_EQ(CursorFixture::title(t), "C");
    // And every row gone leaves both flags set.
    for (std::optional<storage::Row> r = other->first(); r; r = other->first())
        other->remove(r->id);
    t->Refresh();
    EXPECT_TRUE(t->Bof());
    EXPECT_TRUE(t->Eof());
    EXPECT_TRUE(t->IsEmpty());
}

// ---- a read failing half way

TEST(FailedReads, APostStoresTheRowOnceAndEndsInBrowseOnItWhenTheRowsAfterCannotBeRead)
{
    // Runs once for an inserted row and once for an edited row. After the store succeeds, a later
    // read fails, and the post must then be over instead of left half done.
    for (const bool inserting : {true, false}) {
        CursorFixture f;
        f.createTable({"A", "B"});
        // The template argument selects the cursor type that can be told to make its reads fail.
        auto* t = f.makeTable<TableWithFaults>();
        t->Open();
        t->Next();
        if (inserting) {
            t->Insert();
            CursorFixture::fill(t, "N");
        } else {
            t->Edit();
            t->FieldByName(QStringLiteral("Titulo"))->setAsString(QStringLiteral("N"));
        }
        f.recorder().take();
        // The fault is armed so that the write still lands and a read after it fails.
        t->faults()->failAfterNextWrite();
        EXPECT_EQ(messageOf([&] { t->Post(); }), FaultyTable::kMessage) << inserting;
        // The state has already returned to browse and the window has been redrawn before the
        // failure; no AfterPost follows.
        EXPECT_THAT(f.recorder().take(), ElementsAre("BeforePost", "state browse", "data")) << inserting;
        EXPECT_EQ(t->State(), dsBrowse);
        EXPECT_EQ(CursorFixture::title(t), "N");
        // The window's active slot already shows N, in step with the fields.
        EXPECT_EQ(t->BufferRows()[std::size_t(t->ActiveRecord())].values[0], "N");
        t->faults()->stop();
        // A second Post is refused because the cursor is in browse, so the same row cannot be
        // stored twice.
        EXPECT_EQ(messageOf([&] { t->Post(); }), "TabMemoria: Dataset not in edit or insert mode");
        t->Refresh();
        const std::vector<std::string> stored =
            inserting ? std::vector<std::string>{"A", "N", "B"} : std::vector<std::string>{"A", "N"};
        EXPECT_EQ(f.storedTitles(), stored) << inserting;
        // The row is not left locked either.
        t->Edit();
        t->Cancel();
    }
}

TEST(FailedReads, ADeleteEndsInBrowseWhenTheRowsAfterCannotBeRead)
{
    CursorFixture f;
    f.createTable({"A", "B"});
    auto* t = f.makeTable<TableWithFaults>();
    t->Open();
    // The delete is issued while A is being edited, so it also has to end that edit.
    t->Edit();
    t->faults()->failAfterNextWrite();
    // The row is removed before the failing read, as the stored titles below show.
    EXPECT_EQ(messageOf([&] { t->Delete(); }), FaultyTable::kMessage);
    EXPECT_EQ(t->State(), dsBrowse);
    t->faults()->stop();
    t->Refresh();
    // After the deletion, Refresh finds B as the only remaining row.
    EXPECT_EQ(CursorFixture::title(t), "B");
    EXPECT_THAT(f.storedTitles(), ElementsAre("B"));
}

namespace {

// Where a cursor stands, as everything that shows it sees it.
struct Place {
    // The position, as the data-aware controls see it.
    std::string title;
    TDataSetState state;
    bool bof, eof;
    // The window's titles separated by spaces, with an underscore for a blank row.
    std::string window;
    // The index of the current row within the window.
    int active;
    // The defaulted comparison checks every member, so any difference in title, state, flags,
    // window or active slot fails the expectation.
    bool operator==(const Place&) const = default;
};

// Prints a whole position when two of them differ.
void PrintTo(const Place& p, std::ostream* os)
{
    *os << p.title << " state " << p.state << " bof " << p.bof << " eof " << p.eof << " [" << p.window << "] "
        << p.active;
}

// Captures the cursor's position in one value, so two positions can be compared with a single
// expectation.
Place placeOf(TwwTable* t)
{
    std::string window;
    for (const storage::Row& row : t->BufferRows())
        window += (window.empty() ? "" : " ") + row.values[0].value_or("_");
    return {CursorFixture::title(t), t->State(), t->Bof(), t->Eof(), window, t->ActiveRecord()};
}

// One operation that may fail half way through.
struct MoveCase {
    const char* name;
    // Runs before the snapshot, setting up the position or the edit that the operation starts
    // from.
    std::function<void(TableWithFaults*)> prepare;
    // The operation itself, which is run with the fault armed.
    std::function<void(TableWithFaults*)> run;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

// A move of 3 from the first row lands on row 4.
const auto onFourth = [](TwwTable* t) { t->MoveBy(3); };
// Carries the bookmark from the GotoBookmark case's prepare to its run. It is taken again for each
// fresh table.
TBookmark eighth;

// Each case starts from row 4 of ten rows with a window of four, or from an edit or append on that
// row. Each case's run then moves to another row or ends the edit without storing anything.
const MoveCase moveCases[] = {
    {"First", onFourth, [](TwwTable* t) { t->First(); }},
    {"Last", onFourth, [](TwwTable* t) { t->Last(); }},
    {"MoveForward", onFourth, [](TwwTable* t) { t->MoveBy(3); }},
    {"MoveBack", onFourth, [](TwwTable* t) { t->MoveBy(-2); }},
    {"Insert", onFourth, [](TwwTable* t) { t->Insert(); }},
    {"Append", onFourth, [](TwwTable* t) { t->Append(); }},
    {"GotoBookmark",
     [](TwwTable* t) {
         // A move of 7 from the first row reaches row 8, the target of the jump.
         t->MoveBy(7);
         eighth = t->GetBookmark();
         t->First();
         // Returning to row 4 makes this case start from the same place as the others.
         onFourth(t);
     },
     [](TwwTable* t) { t->GotoBookmark(eighth); }},
    {"RowNumber", onFourth, [](TwwTable* t) { t->setRecNo(8); }},
    {"Locate", onFourth, [](TwwTable* t) { t->Locate(QStringLiteral("Titulo"), {QStringLiteral("9")}); }},
    {"Refresh", onFourth, [](TwwTable* t) { t->Refresh(); }},
    {"CancelEdit",
     [](TwwTable* t) {
         onFourth(t);
         t->Edit();
         // A changed field makes Cancel have something to undo.
         t->FieldByName(QStringLiteral("Titulo"))->setAsString(QStringLiteral("E"));
     },
     [](TwwTable* t) { t->Cancel(); }},
    {"CancelAppend",
     [](TwwTable* t) {
         onFourth(t);
         t->Append();
         // The appended row is filled, so Cancel has to drop a complete new row.
         CursorFixture::fill(t, "N");
     },
     [](TwwTable* t) { t->Cancel(); }},
};

class FailedMoves : public ::testing::TestWithParam<MoveCase> {};

}  // namespace

// Whichever of its reads fails, an operation that stores nothing leaves the
// cursor where it stood: the same row, state, flags and window.
TEST_P(FailedMoves, LeaveTheCursorWhereItWas)
{
    // Lets the operation perform zero reads, then one, then two, and so on before the fault fires.
    // The loop stops at the first run that completes. In every shorter run, the failure must leave
    // the position exactly as the snapshot recorded it.
    const MoveCase& c = GetParam();
    bool completed = false;
    for (int reads = 0; !completed; ++reads) {
        // The limit of 40 ends the test if the operation never gets through.
        ASSERT_LT(reads, 40) << "still failing";
        // Each round uses a fresh fixture and table, so an earlier failure cannot affect the next
        // one.
        CursorFixture f;
        std::vector<std::string> titles;
        for (int i = 1; i <= 10; ++i)
            titles.push_back(std::to_string(i));
        f.createTable(titles);
        auto* t = f.makeTable<TableWithFaults>();
        t->setBufferCount(4);
        t->Open();
        c.prepare(t);
        const Place before = placeOf(t);
        // With reads at 0, the very first read fails; with reads at 1, the second read fails, and
        // so on.
        t->faults()->failAfter(reads);
        const std::string message = messageOf([&] { c.run(t); });
        // The fault is stopped before the snapshot is taken, so that reading the position cannot
        // fail as well.
        t->faults()->stop();
        completed = message == "<no error>";
        if (!completed) {
            EXPECT_EQ(message, FaultyTable::kMessage) << "after " << reads << " reads";
            EXPECT_EQ(placeOf(t), before) << "after " << reads << " reads";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FailedMoves, ::testing::ValuesIn(moveCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The new-record handler runs inside Insert. When it throws, the insert is abandoned and the
// cursor goes back to the row it left.
TEST(Lifecycle, AnErrorInTheNewRecordHandlerPutsTheCursorBack)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A", "B"});
    t->Next();
    // The handler is installed after the move to B, so the move does not run it.
    t->OnNewRecord = [](TwwTable*) { throw Exception("no"); };
    EXPECT_EQ(messageOf([&] { t->Insert(); }), "no");
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(CursorFixture::title(t), "B");
    // B keeps its number 2, which shows no blank row was left in front of it.
    EXPECT_EQ(t->RecNo(), 2);
}

// Destroying the table object is not a Close: the appended row is dropped and neither close
// handler runs.
TEST(Lifecycle, DestroyingTheTableDropsAPendingChangeWithoutCloseEvents)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    std::vector<std::string> events;
    t->BeforeClose = [&](TwwTable*) { events.push_back("BeforeClose"); };
    t->AfterClose = [&](TwwTable*) { events.push_back("AfterClose"); };
    t->Append();
    CursorFixture::fill(t, "N");
    // The fixture destroys the cursor while the appended row N is still unposted.
    f.destroyTable();
    EXPECT_TRUE(events.empty());
    EXPECT_THAT(f.storedTitles(), ElementsAre("A"));
}

// ---- the window of rows a grid shows

namespace {

// A sequence of steps, with the window and active slot it should leave.
struct WindowCase {
    const char* name;
    std::function<void(TwwTable*)> steps;
    // Titles are separated by spaces, in the order the window holds them.
    const char* rows;  // the window's titles, "_" for the blank new row
    // The expected index of the current row within the window.
    int active;
};

void PrintTo(const WindowCase& c, std::ostream* os) { *os << c.name; }

// There are ten rows and the window holds four. For example, a move of 5 from row 1 reaches row 6
// and shows it in the last slot, giving "3 4 5 6" with active slot 3. setRecNo(6) instead shows
// row 6 in slot 1.
const WindowCase windowCases[] = {
    {"AtOpen", [](TwwTable*) {}, "1 2 3 4", 0},
    {"Next", [](TwwTable* t) { t->Next(); }, "1 2 3 4", 1},
    {"NextPastTheWindow", [](TwwTable* t) { t->MoveBy(5); }, "3 4 5 6", 3},
    {"Last", [](TwwTable* t) { t->Last(); }, "7 8 9 10", 3},
    {"LastThenPrior", [](TwwTable* t) { t->Last(); t->Prior(); }, "7 8 9 10", 2},
    {"RowNumberCentres", [](TwwTable* t) { t->setRecNo(6); }, "5 6 7 8", 1},
    {"RowNumberNearTheEnd", [](TwwTable* t) { t->setRecNo(10); }, "7 8 9 10", 3},
    {"InsertStandsBeforeTheCurrentRow", [](TwwTable* t) { t->Next(); t->Insert(); }, "1 _ 2 3", 1},
    {"InsertOnTheFirstRow", [](TwwTable* t) { t->Insert(); }, "_ 1 2 3", 0},
    {"AppendStandsAfterTheLastRow", [](TwwTable* t) { t->Append(); }, "8 9 10 _", 3},
    {"CancelledInsertLeavesNoGap", [](TwwTable* t) { t->Next(); t->Insert(); t->Cancel(); }, "1 2 3 4", 1},
    {"PostedInsertShowsTheNewRow",
     [](TwwTable* t) {
         t->Next();
         t->Insert();
         CursorFixture::fill(t, "N");
         // The post keeps N in the place Insert gave it, before 2.
         t->Post();
     },
     "1 N 2 3", 1},
    {"DeleteShowsTheNextRow", [](TwwTable* t) { t->Next(); t->Delete(); }, "1 3 4 5", 1},
    {"DeleteTheLastRow", [](TwwTable* t) { t->Last(); t->Delete(); }, "6 7 8 9", 3},
    {"EditShowsTypedValues",
     [](TwwTable* t) {
         t->Edit();
         // The typed title appears in the window before any post.
         t->FieldByName(QStringLiteral("Titulo"))->setAsString(QStringLiteral("E"));
     },
     "E 2 3 4", 0},
};

class RowWindow : public ::testing::TestWithParam<WindowCase> {};

}  // namespace

// After the steps, the window must hold the expected titles, and its active slot must show the
// same row that the fields read.
TEST_P(RowWindow, FollowsTheCursor)
{
    CursorFixture f;
    std::vector<std::string> titles;
    for (int i = 1; i <= 10; ++i)
        titles.push_back(std::to_string(i));
    f.createTable(titles);
    TwwTable* t = f.makeTable();
    // A window of four over ten rows forces it to scroll in several cases.
    t->setBufferCount(4);
    t->Open();
    GetParam().steps(t);
    std::string rows;
    for (const storage::Row& row : t->BufferRows())
        rows += (rows.empty() ? "" : " ") + row.values[0].value_or("_");
    EXPECT_EQ(rows, GetParam().rows);
    EXPECT_EQ(t->ActiveRecord(), GetParam().active);
    // This assertion stops the test before the buffer is indexed with an out-of-range slot.
    ASSERT_LT(std::size_t(t->ActiveRecord()), t->BufferRows().size());
    const std::string current = CursorFixture::title(t);
    // A blank new row has an empty title, which is written as an underscore to match the window
    // string.
    EXPECT_EQ(t->BufferRows()[std::size_t(t->ActiveRecord())].values[0].value_or("_"), current.empty() ? "_" : current);
}

INSTANTIATE_TEST_SUITE_P(Table, RowWindow, ::testing::ValuesIn(windowCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Locate

namespace {

// One Locate call made from row B.
struct LocateCase {
    const char* name;
    // Several field names are separated by semicolons, and values holds one value per field.
    const char* fields;
    QStringList values;
    TLocateOptions options;
    // If nothing is found, the cursor has to stay on B.
    const char* found;  // the title found, nullptr: not found and the cursor stays on B
};

void PrintTo(const LocateCase& c, std::ostream* os) { *os << c.name; }

// Locate searches from the start of the table rather than from the cursor: Assunto matches every
// row, and A is returned although the cursor is on B. A partial key matches only at the start of a
// field's value.
const LocateCase locateCases[] = {
    {"Exact", "Autor", {"Autor C"}, {}, "C"},
    {"ExactHeedsCase", "Autor", {"autor c"}, {}, nullptr},
    {"CaseInsensitive", "Autor", {"AUTOR C"}, loCaseInsensitive, "C"},
    {"AccentsFoldToo", "Titulo", {"\u00c7\u00c3O"}, loCaseInsensitive, "\u00e7\u00e3o"},
    {"PartialKey", "PrimeiraLinha", {"Linha de \u00e7"}, loPartialKey, "\u00e7\u00e3o"},
    {"PartialIsAPrefixNotAPart", "PrimeiraLinha", {"de C"}, loPartialKey, nullptr},
    {"PartialAndCaseInsensitive", "Titulo", {"\u00c7"}, loPartialKey | loCaseInsensitive, "\u00e7\u00e3o"},
    {"TwoFields", "Titulo;Autor", {"A", "Autor A"}, {}, "A"},
    {"TwoFieldsOneDiffers", "Titulo;Autor", {"A", "Autor C"}, {}, nullptr},
    {"TheFirstMatchInTableOrder", "Assunto", {"Assunto"}, {}, "A"},
};

class Locating : public ::testing::TestWithParam<LocateCase> {};

}  // namespace

TEST_P(Locating, FindsTheFirstMatchingRowOrStays)
{
    const LocateCase& c = GetParam();
    CursorFixture f;
    // The fourth title is an accented word stored as UTF-8, used by the case-folding and
    // partial-key cases.
    TwwTable* t = f.openOn({"A", "B", "C", "\xC3\xA7\xC3\xA3o"});
    t->Next();
    // Locate returns true exactly when a row was found.
    EXPECT_EQ(t->Locate(QString::fromLatin1(c.fields), c.values, c.options), c.found != nullptr);
    EXPECT_EQ(CursorFixture::title(t), c.found ? QString::fromUtf8(c.found).toStdString() : "B");
}

INSTANTIATE_TEST_SUITE_P(Table, Locating, ::testing::ValuesIn(locateCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Locating, AValueForEachFieldIsNeeded)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    // Two field names with only one value are refused with a message naming the fields.
    EXPECT_EQ(messageOf([&] { t->Locate(QStringLiteral("Titulo;Autor"), {QStringLiteral("A")}); }),
              "TabMemoria: Locate needs one value for each of the fields 'Titulo;Autor'");
    // An unknown field in a Locate gives the same message as FieldByName.
    EXPECT_EQ(messageOf([&] { t->Locate(QStringLiteral("Ano"), {QStringLiteral("1")}); }),
              "TabMemoria: Field 'Ano' not found");
}

// ---- the field list's layout

namespace {

// Lists each field as name@Index in the order of the field list, so the order and the indexes are
// checked together.
std::vector<std::string> fieldOrder(const TwwTable* t)
{
    std::vector<std::string> names;
    for (const TField* field : t->Fields())
        names.push_back(field->FieldName().toStdString() + "@" + std::to_string(field->Index()));
    return names;
}

}  // namespace

TEST(FieldLayout, MovingAFieldClosesUpTheOthersAndTellsTheControlsOnce)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    TField* texto = t->FieldByName(QStringLiteral("Texto"));
    // Moving Texto to the front shifts every other field up by one.
    texto->setIndex(0);
    EXPECT_THAT(fieldOrder(t), ElementsAre("Texto@0", "Titulo@1", "Autor@2", "Assunto@3", "PrimeiraLinha@4"));
    // The whole move produces a single layout event, not one event per shifted field.
    EXPECT_THAT(f.recorder().take(), ElementsAre("layout"));

    // An index past the end puts the field last.
    texto->setIndex(99);  // beyond the end: the last place
    EXPECT_THAT(fieldOrder(t), ElementsAre("Titulo@0", "Autor@1", "Assunto@2", "PrimeiraLinha@3", "Texto@4"));
    // A negative index puts the field first.
    t->FieldByName(QStringLiteral("Autor"))->setIndex(-3);
    EXPECT_EQ(t->Fields().front()->FieldName(), QStringLiteral("Autor"));
    f.recorder().take();

    // Nothing changed, nothing heard.
    texto->setIndex(4);
    texto->setVisible(true);
    texto->setDisplayWidth(texto->DisplayWidth());
    // No label has been set, so clearing it is no change either.
    texto->setDisplayLabel(QString());
    EXPECT_TRUE(f.recorder().take().empty());

    // The fields still read their own columns after the move.
    EXPECT_EQ(CursorFixture::title(t), "A");
    // After the moves, the front field is Autor, and it still reads Autor's column.
    EXPECT_EQ(t->Fields().front()->AsString(), QStringLiteral("Autor A"));
}

TEST(FieldLayout, LabelsWidthsAndVisibilityAreHeardAndBatchedChangesOnlyOnceAtTheEnd)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    TField* autor = t->FieldByName(QStringLiteral("Autor"));
    EXPECT_EQ(autor->DisplayLabel(), QStringLiteral("Autor"));  // the name while none is set
    autor->setDisplayLabel(QStringLiteral("Quem escreveu"));
    EXPECT_EQ(autor->DisplayLabel(), QStringLiteral("Quem escreveu"));
    autor->setDisplayWidth(12);
    autor->setVisible(false);
    // Each of the three changes produces its own layout event.
    EXPECT_THAT(f.recorder().take(), ElementsAre("layout", "layout", "layout"));

    // Changes made inside the batch produce no event while it runs, and then one event when it
    // ends.
    t->changeFieldLayout([&] {
        for (TField* field : t->Fields())
            field->setVisible(false);
        autor->setIndex(3);
        EXPECT_TRUE(f.recorder().events.empty());
    });
    // Hiding five fields and moving one yields a single event.
    EXPECT_THAT(f.recorder().take(), ElementsAre("layout"));

    // A change that fails half way still tells of what it did.
    EXPECT_THROW(t->changeFieldLayout([&] {
        autor->setVisible(true);
        throw Exception("stop");
    }),
                 Exception);
    EXPECT_THAT(f.recorder().take(), ElementsAre("layout"));
    EXPECT_TRUE(autor->Visible());

    // The layout outlives a closing of the table: it belongs to the fields.
    t->Close();
    t->Open();
    EXPECT_EQ(autor->Index(), 3);
    EXPECT_EQ(autor->DisplayWidth(), 12);
}

// ---- index order

namespace {

// Adds one index per field for Titulo, Autor and Assunto, each index named after its field.
storage::TableSchema indexedSchema()
{
    storage::TableSchema schema = CursorFixture::textSchema();
    for (const char* name : {"Titulo", "Autor", "Assunto"})
        schema.indexes.push_back({name, {name}, true, false});
    return schema;
}

// Walks the table from the first row to the end and leaves the cursor at the end.
std::vector<std::string> titlesInOrder(TwwTable* t)
{
    std::vector<std::string> out;
    t->First();
    while (!t->Eof()) {
        out.push_back(CursorFixture::title(t));
        t->Next();
    }
    return out;
}

}  // namespace

TEST(IndexOrder, TheActiveIndexOrdersEveryMoveTheWindowAndRowNumbers)
{
    CursorFixture f;
    f.createTable({}, indexedSchema());
    {
        auto raw = f.rawTable();
        // The raw inserts fix the stored order as c, A, b, B, and the tests below compare against
        // that order.
        for (const char* t : {"c", "A", "b", "B"})
            raw->insert(std::nullopt, {t, std::string("Autor ") + t, "S", "L", "{\\rtf1 x}"});
    }
    TwwTable* t = f.makeTable();
    // The index name is only recorded while the table is closed; Open orders the rows by it.
    t->setIndexName(QStringLiteral("Titulo"));  // set while closed: applies at opening
    t->setBufferCount(3);
    t->Open();
    // The index ignores case, so b and B tie and keep the order in which they were stored.
    EXPECT_THAT(titlesInOrder(t), ElementsAre("A", "b", "B", "c"));  // ties in stored order
    t->First();
    t->Next();
    EXPECT_EQ(CursorFixture::title(t), "b");
    EXPECT_EQ(t->RecNo(), 2);
    // Number 4 in index order is c.
    t->setRecNo(4);
    EXPECT_EQ(CursorFixture::title(t), "c");
    f.recorder().take();

    // Back to stored order: the row stays current, the window is read again,
    // and no after-scroll fires.
    t->setIndexName(QString());
    EXPECT_EQ(CursorFixture::title(t), "c");
    EXPECT_EQ(t->RecNo(), 1);
    // Only a redraw of the data is recorded; no scroll event fires.
    EXPECT_THAT(f.recorder().take(), ElementsAre("data"));
    EXPECT_THAT(titlesInOrder(t), ElementsAre("c", "A", "b", "B"));

    // A changed key moves its row to its place after the post.
    t->setIndexName(QStringLiteral("titulo"));
    // First in index order is A. Renaming A to d moves it to the end of the order.
    t->First();
    t->Edit();
    t->FieldByName(QStringLiteral("Titulo"))->setAsString(QStringLiteral("d"));
    t->Post();
    EXPECT_EQ(CursorFixture::title(t), "d");
    // After the post, the cursor follows the row to its new place, number 4 of 4.
    EXPECT_EQ(t->RecNo(), 4);
    std::vector<std::string> window;
    for (const storage::Row& row : t->BufferRows())
        window.push_back(row.values[0].value_or("_"));
    // With a window of three, the window ends on d, the current row.
    EXPECT_THAT(window, ElementsAre("B", "c", "d"));

    // An unknown index fails and the order stays.
    EXPECT_THAT(messageOf([&] { t->setIndexName(QStringLiteral("Nenhum")); }), HasSubstr("Index 'Nenhum' not found"));
    // After the failed switch, the index chosen before is still active.
    EXPECT_EQ(t->IndexName(), QStringLiteral("titulo"));
    ASSERT_EQ(t->IndexFields().size(), 1u);
    EXPECT_EQ(t->IndexFields().front()->FieldName(), QStringLiteral("Titulo"));
    EXPECT_TRUE(t->IndexCaseInsensitive());
    EXPECT_EQ(t->IndexDefs().size(), 3u);
}

TEST(IndexOrder, FindNearestAndFindKeyUseTheIndexWithinTheFilter)
{
    CursorFixture f;
    f.createTable({}, indexedSchema());
    {
        auto raw = f.rawTable();
        for (const char* a : {"\xC3\x81gua", "Bilac", "bilac", "Camões"})
            raw->insert(std::nullopt, {std::string("T ") + a, a, "S", "L", "{\\rtf1 x}"});
    }
    TwwTable* t = f.makeTable();
    t->Open();
    // FindNearest needs an active index and fails without one.
    EXPECT_THAT(messageOf([&] { t->FindNearest(QStringLiteral("b")); }), "TabMemoria: No index is active");
    t->setIndexName(QStringLiteral("Autor"));
    f.recorder().take();

    // Case is ignored, so BI reaches the first of the two Bilac rows in stored order.
    EXPECT_TRUE(t->FindNearest(QStringLiteral("BI")));
    EXPECT_EQ(CursorFixture::title(t), "T Bilac");
    // A successful seek is a move, so the usual scroll events surround the redraw.
    EXPECT_THAT(f.recorder().take(), ElementsAre("BeforeScroll", "data", "AfterScroll"));
    EXPECT_TRUE(t->FindNearest(QString::fromUtf8("\xEF\xBF\xBD")));  // past every key: the last row
    EXPECT_EQ(CursorFixture::title(t), "T Cam\xC3\xB5" "es");
    EXPECT_TRUE(t->Eof());
    // In dictionary order the accented letter stands with its plain one.
    EXPECT_TRUE(t->FindNearest(QStringLiteral("ag")));
    EXPECT_EQ(CursorFixture::title(t), "T \xC3\x81gua");

    t->Last();
    // FindKey matches the whole key with case ignored, here an accented key written in lowercase.
    EXPECT_TRUE(t->FindKey(QString::fromUtf8("\xC3\xA1GUA")));
    EXPECT_EQ(CursorFixture::title(t), "T \xC3\x81gua");
    t->Last();
    EXPECT_FALSE(t->FindKey(QStringLiteral("agua")));  // accents count in a case-insensitive index
    EXPECT_FALSE(t->FindKey(QStringLiteral("Bil")));   // a prefix is no key
    EXPECT_EQ(CursorFixture::title(t), "T Cam\xC3\xB5" "es");
    // FindPrefix matches the start of the key; the accent has to match as well.
    EXPECT_TRUE(t->FindPrefix(QString::fromUtf8("\xC3\xA1g")));
    EXPECT_EQ(CursorFixture::title(t), "T \xC3\x81gua");
    // When the prefix does not match, the cursor stays on the row it was on.
    EXPECT_FALSE(t->FindPrefix(QStringLiteral("ag")));
    EXPECT_EQ(CursorFixture::title(t), "T \xC3\x81gua");

    // A filter hides rows from the seek as from every move.
    t->setOnFilterRecord([](TwwTable* d, bool& accept) {
        accept = d->FieldByName(QStringLiteral("Autor"))->AsString() != QStringLiteral("Bilac");
    });
    t->setFiltered(true);
    // The seek skips the hidden row and stops on the lowercase bilac.
    EXPECT_TRUE(t->FindNearest(QStringLiteral("b")));
    EXPECT_EQ(CursorFixture::title(t), "T bilac");
}

TEST(GroupedWrites, PostsLandTogetherAndARefusedOneLeavesNothing)
{
    CursorFixture f;
    TwwTable* t = f.openOn({"A"});
    // Appends a row with every field set to title. An empty title leaves the required fields
    // blank, so that post fails.
    const auto append = [t](const QString& title) {
        t->Append();
        for (const char* name : {"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"})
            t->FieldByName(QString::fromLatin1(name))->setAsString(title);
    };
    // The posts that follow are held back until CommitWrites, so other openings do not see them
    // yet.
    t->BeginWrites();
    append(QStringLiteral("B"));
    t->Post();
    append(QString());
    EXPECT_THROW(t->Post(), Exception);
    // Cancel drops the refused row; the grouped writes go on with the next append.
    t->Cancel();
    append(QStringLiteral("C"));
    t->Post();
    EXPECT_THAT(f.storedTitles(), ElementsAre("A")) << "another opening sees nothing yet";
    // The commit makes B and C visible to other openings at once; the refused row is not among
    // them.
    t->CommitWrites();
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "B", "C"));

    t->BeginWrites();
    append(QStringLiteral("D"));
    t->Post();
    append(QStringLiteral("E"));
    // Rolling back discards D and also the pending append of E. The cursor then returns to browse
    // on A.
    t->RollbackWrites();
    EXPECT_EQ(t->State(), dsBrowse);
    EXPECT_EQ(CursorFixture::title(t), "A");
    // The count shows only the three rows that were committed.
    EXPECT_EQ(t->RecordCount(), 3);
    EXPECT_THAT(f.storedTitles(), ElementsAre("A", "B", "C"));
}
