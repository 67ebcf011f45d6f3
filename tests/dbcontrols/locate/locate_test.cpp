// LocateFieldValue and the locate dialog through their interfaces: matching
// by kind and case (the locale's upper-casing), memos searched on their plain
// words, the index's way when the table is ordered by the field, no wrap, the
// table back on its record when nothing matches, leaving edits first; the
// dialog's first showing, its field list, the messages, closing on a match and
// remembering its choices.
#include "dataset/memofield.h"
#include "dbcontrols/locate/locatefieldvalue.h"
#include "dbcontrols/locate/wwlocatedialog.h"
#include "dbcontrols/locate/wwlocatedlg.h"
#include "platform/ui/messagedlg.h"
#include "tests/dbcontrols/common/textsfixture.h"

#include "ui_wwlocatedlg.h"

#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

struct Text {
    const char* title;
    const char* author;
    const char* memo;
};

// Stored order; two authors differ only by case, accents to fold, memos rich
// and plain.
const Text texts[] = {
    {"Ode", "Bilac", "{\\rtf1 Ora (direis) ouvir estrelas\\par}"},
    {"\xC3\x81gua", "\xC3\x81lvares", "{\\rtf1\\ansi\\ansicpg1252 Se eu morresse amanh\\'e3\\par}"},
    {"Can\xC3\xA7\xC3\xA3o", "bilac", "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\f0 Minha terra tem palmeiras}"},
    {"Vazio", "Z\xC3\xA9", "{\\rtf1 bilac sem ponto}"},
};

class Locate : public TextsFixture {
protected:
    void SetUp() override
    {
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable(dir.path(), "Memorizar.DB", TextsTable::schema());
        {
            auto t = engine.openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadWrite);
            for (const Text& x : texts)
                t->insert(std::nullopt, {x.title, x.author, "Assunto", "Linha", x.memo});
        }
        table = TextsTable::make(&window, QStringLiteral("TabMemoria"), QString::fromStdString(dir.path()),
                                 QStringLiteral("Memorizar.DB"));
        source = new TwwDataSource(&window);
        source->setDataSet(table);
        table->Open();
        table->AfterScroll = [this](TwwTable*) { ++afterScrolls; };
    }
    bool locate(const char* field, const char* value, TwwLocateMatchType type, bool caseSensitive, bool fromFirst)
    {
        return LocateFieldValue(table, QString::fromLatin1(field), QString::fromUtf8(value), type, caseSensitive,
                                fromFirst);
    }
    std::string current() const { return title().toStdString(); }

    int afterScrolls = 0;
};

struct Case {
    const char* name;
    const char* field;
    const char* value;
    TwwLocateMatchType type;
    bool caseSensitive;
    const char* found;  // nullptr: nothing, and the table stays on "Ode"
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case cases[] = {
    {"BeginningInAnyCase", "Autor", "BIL", mtPartialMatchStart, false, "Ode"},
    {"BeginningHeedsCase", "Autor", "bil", mtPartialMatchStart, true, "Can\xC3\xA7\xC3\xA3o"},
    {"ExactFoldsAccentedLetters", "Titulo", "\xC3\xA1GUA", mtExactMatch, false, "\xC3\x81gua"},
    {"ExactIsTheWholeValue", "Titulo", "\xC3\x81gu", mtExactMatch, false, nullptr},
    {"EmptyExactMatchesOnlyEmpty", "Titulo", "", mtExactMatch, false, nullptr},
    {"EmptyBeginningNeverMatches", "Titulo", "", mtPartialMatchStart, false, nullptr},
    {"EmptyAnywhereNeverMatches", "Titulo", "", mtPartialMatchAny, false, nullptr},
    {"AnywhereInTheMiddle", "Autor", "LVA", mtPartialMatchAny, false, "\xC3\x81gua"},
    {"MemoWords", "Texto", "ESTRELAS", mtPartialMatchAny, false, "Ode"},
    {"MemoInItsCodePage", "Texto", "amanh\xC3\xA3", mtPartialMatchAny, false, "\xC3\x81gua"},
    {"MemoFormattingCodesAreNoWords", "Texto", "fonttbl", mtPartialMatchAny, false, nullptr},
    {"MemoFontNamesAreNoWords", "Texto", "Arial", mtPartialMatchAny, false, nullptr},
    {"MemoBeginningIsTheTextsBeginning", "Texto", "minha", mtPartialMatchStart, false, "Can\xC3\xA7\xC3\xA3o"},
};

class LocateCases : public Locate, public ::testing::WithParamInterface<Case> {};

}  // namespace

TEST_P(LocateCases, FromTheFirstRecord)
{
    const Case& c = GetParam();
    const bool found = locate(c.field, c.value, c.type, c.caseSensitive, true);
    EXPECT_EQ(found, c.found != nullptr);
    EXPECT_EQ(current(), c.found ? c.found : "Ode");
}

INSTANTIATE_TEST_SUITE_P(Table, LocateCases, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Locate, NextGoesOnWithoutWrappingAndAFailureGoesBack)
{
    table->Last();
    afterScrolls = 0;
    // From the last record nothing follows, although the first one matches.
    EXPECT_FALSE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Vazio");
    EXPECT_EQ(afterScrolls, 1);  // the way back is a move

    EXPECT_TRUE(locate("Autor", "bil", mtPartialMatchStart, false, true));
    EXPECT_EQ(current(), "Ode");
    EXPECT_EQ(afterScrolls, 2);  // First moved; the match itself fires none
    EXPECT_TRUE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(afterScrolls, 2);
    EXPECT_FALSE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
}

TEST_F(Locate, TheIndexFindsTheRecordWhenTheTableIsOrderedByTheField)
{
    table->setIndexName(QStringLiteral("Autor"));  // Álvares, Bilac, bilac, Zé: a dictionary's order
    EXPECT_TRUE(locate("Autor", "bil", mtPartialMatchStart, false, true));
    EXPECT_EQ(current(), "Ode");
    EXPECT_TRUE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
    // The next record is past every key that begins with it: the search stops there.
    EXPECT_FALSE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
    // Every key that begins with the value sorts before the current record's: it fails at once.
    table->Last();
    EXPECT_FALSE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Vazio");
    // They all sort after it: Next finds the first of them.
    table->First();
    EXPECT_TRUE(locate("Autor", "bil", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "Ode");
    // Accents count, case does not.
    EXPECT_FALSE(locate("Autor", "alv", mtPartialMatchStart, false, true));
    EXPECT_EQ(current(), "Ode");
    EXPECT_TRUE(locate("Autor", "\xC3\x81LV", mtPartialMatchStart, false, true));
    EXPECT_EQ(current(), "\xC3\x81gua");
    EXPECT_TRUE(locate("Autor", "z\xC3\xA9", mtExactMatch, false, true));
    EXPECT_EQ(current(), "Vazio");
    EXPECT_FALSE(locate("Autor", "z", mtExactMatch, false, true));
    EXPECT_EQ(current(), "Vazio");
    // A case-sensitive search does not use the case-insensitive index.
    EXPECT_TRUE(locate("Autor", "bil", mtPartialMatchStart, true, true));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
}

// The keys that begin with a value need not stand together in the index:
// "agua", "Água viva", "aguardente", "Águas" for "águ". Next goes from one
// to the next over the others, and stops past the last.
TEST_F(Locate, NextFindsTheFollowingKeyThatBeginsWithTheValueOverThoseThatDoNot)
{
    for (const char* author : {"Águas", "agua", "aguardente", "Água viva"}) {
        table->Append();
        table->FieldByName(QStringLiteral("Titulo"))->setAsString(QString::fromUtf8(author).toUpper());
        table->FieldByName(QStringLiteral("Autor"))->setAsString(QString::fromUtf8(author));
        table->FieldByName(QStringLiteral("Assunto"))->setAsString(QStringLiteral("S"));
        table->FieldByName(QStringLiteral("PrimeiraLinha"))->setAsString(QStringLiteral("L"));
        table->FieldByName(QStringLiteral("Texto"))->setAsString(QStringLiteral("{\\rtf1 x}"));
        table->Post();
    }
    table->setIndexName(QStringLiteral("Autor"));
    EXPECT_TRUE(locate("Autor", "\xC3\xA1gu", mtPartialMatchStart, false, true));
    EXPECT_EQ(current(), "\xC3\x81GUA VIVA");
    EXPECT_TRUE(locate("Autor", "\xC3\xA1gu", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "\xC3\x81GUAS");
    EXPECT_FALSE(locate("Autor", "\xC3\xA1gu", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "\xC3\x81GUAS");
    // From a key inside the run that does not begin with it, Next goes on.
    EXPECT_TRUE(locate("Autor", "aguardente", mtExactMatch, false, true));
    EXPECT_TRUE(locate("Autor", "\xC3\xA1gu", mtPartialMatchStart, false, false));
    EXPECT_EQ(current(), "\xC3\x81GUAS");
}

TEST_F(Locate, EditsAreLeftFirstAndAnUnknownFieldIsReported)
{
    table->Edit();
    table->FieldByName(QStringLiteral("Titulo"))->setAsString(QString());
    EXPECT_THROW(locate("Autor", "Z", mtPartialMatchStart, false, true), Exception);
    EXPECT_EQ(table->State(), dsEdit);
    table->Cancel();

    MessageDlgScript script;
    EXPECT_FALSE(locate("Nenhum", "x", mtExactMatch, false, true));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("Field Nenhum not found."));
    EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtWarning);
}

// ---- the dialog

namespace {

class LocateDialog : public Locate {
protected:
    // Runs `steps` on the form once it is shown; the dialog's result.
    bool run(const std::function<void(TwwLocateDlg*, Ui::TwwLocateDlg*)>& steps)
    {
        QTimer::singleShot(0, [&] {
            TwwLocateDlg* form = dialog.form();
            ASSERT_NE(form, nullptr);
            steps(form, form->controls());
            if (dialog.form() && dialog.form()->isVisible())
                dialog.form()->reject();
        });
        return dialog.Execute(&window);
    }

    TwwLocateDialog dialog{&window};
};

}  // namespace

TEST_F(LocateDialog, FirstShowingListsTheFieldsByLabelWithNothingChosen)
{
    dialog.setDataSource(source);
    MessageDlgScript script;
    const bool ok = run([&](TwwLocateDlg* form, Ui::TwwLocateDlg* ui) {
        EXPECT_EQ(form->windowTitle(), QStringLiteral("Locate Field Value"));
        QStringList labels;
        for (int i = 0; i < ui->FieldNameComboBox->count(); ++i)
            labels << ui->FieldNameComboBox->itemText(i);
        EXPECT_EQ(labels, (QStringList{"Assunto", "Autor", "PrimeiraLinha", "Texto", "Titulo"}));
        EXPECT_EQ(ui->FieldNameComboBox->currentIndex(), -1);
        EXPECT_TRUE(ui->SearchValue->text().isEmpty());
        EXPECT_TRUE(ui->PartialMatchStartBtn->isChecked());
        EXPECT_FALSE(ui->CaseSensitiveCheckBox->isChecked());
        EXPECT_TRUE(ui->NextButton->isDefault());
        EXPECT_EQ(form->CloseButton()->text(), QStringLiteral("Cancel"));
        EXPECT_EQ(form->CloseButton()->geometry(), QRect(132, 209, 72, 27));
        EXPECT_EQ(form->focusWidget(), ui->SearchValue);
        for (QWidget* w : form->findChildren<QWidget*>()) {  // the form's controls, not Qt's inner parts
            if (w->focusPolicy() != Qt::NoFocus && !w->objectName().isEmpty() && !w->objectName().startsWith("qt_")) {
                EXPECT_FALSE(w->accessibleName().isEmpty()) << w->objectName().toStdString();
            }
        }
        ui->FirstButton->click();  // no field chosen
        EXPECT_TRUE(form->isVisible());
    });
    EXPECT_FALSE(ok);
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("No matches found"));
    EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtInformation);
}

TEST_F(LocateDialog, AMatchClosesItAndTheNextShowingRemembersTheChoices)
{
    dialog.setDataSource(source);
    MessageDlgScript quiet;
    EXPECT_TRUE(run([&](TwwLocateDlg*, Ui::TwwLocateDlg* ui) {
        ui->FieldNameComboBox->setCurrentIndex(ui->FieldNameComboBox->findText(QStringLiteral("Titulo")));
        ui->SearchValue->setText(QStringLiteral("x"));
        // Picking a field empties the value.
        ui->FieldNameComboBox->setCurrentIndex(ui->FieldNameComboBox->findText(QStringLiteral("Texto")));
        EXPECT_TRUE(ui->SearchValue->text().isEmpty());
        ui->SearchValue->setText(QStringLiteral("palmeiras"));
        ui->PartialMatchAnyBtn->setChecked(true);
        QTest::keyClick(ui->SearchValue, Qt::Key_Return);  // Next, the default button
    }));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
    EXPECT_EQ(dialog.SearchField, QStringLiteral("Texto"));
    EXPECT_EQ(dialog.MatchType, mtPartialMatchAny);
    EXPECT_TRUE(quiet.requests().empty());

    MessageDlgScript script;
    EXPECT_FALSE(run([&](TwwLocateDlg* form, Ui::TwwLocateDlg* ui) {
        EXPECT_EQ(ui->FieldNameComboBox->currentText(), QStringLiteral("Texto"));
        EXPECT_EQ(ui->SearchValue->text(), QStringLiteral("palmeiras"));
        EXPECT_TRUE(ui->PartialMatchAnyBtn->isChecked());
        ui->NextButton->click();  // nothing after it
        EXPECT_TRUE(form->isVisible());
    }));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("No more matches found"));
    EXPECT_EQ(current(), "Can\xC3\xA7\xC3\xA3o");
}

TEST_F(LocateDialog, AClosedTableShowsNoForm)
{
    dialog.setDataSource(source);
    table->Close();
    MessageDlgScript script;
    EXPECT_FALSE(dialog.Execute(&window));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests()[0].text, QStringLiteral("DataSource does not reference an active DataSet"));
    EXPECT_EQ(script.requests()[0].type, MsgDlgType::mtError);
}
