// The filter dialog as a person uses it: the field list, the criteria pane,
// OK and Cancel, the summary, criteria kept between showings and dropped
// with the table, and the navigator's buttons under a filter.
#include "dbcontrols/filter/wwfilterdialogview.h"
#include "dbcontrols/filter/wwfilterdlg.h"
#include "platform/ui/messagedlg.h"
#include "tests/dbcontrols/filter/filterfixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

class FilterDialogTest : public FilterFixture {
protected:
    void SetUp() override
    {
        // Only the first two authors hold Bilac or Dias, and only the first begins with Olavo; the
        // tests' expected titles rest on this.
        openTexts({{"Via Láctea", "Olavo Bilac", "Soneto", "Ora (direis)", "{\\rtf1 estrelas}"},
                   {"Canção do Exílio", "Gonçalves Dias", "Poema", "Minha terra", "{\\rtf1 palmeiras}"},
                   {"Lembrança de Morrer", "Álvares de Azevedo", "Poema", "Quando em meu peito", "{\\rtf1 m}"},
                   {"Ismália", "Alphonsus de Guimaraens", "Poema", "Quando Ismália", "{\\rtf1 lua}"}});
    }

    // Shows the dialog; `act` works on the form while it is open, then the
    // form ends as the person ends it (act must close it).
    bool run(const std::function<void(TwwFilterDlg*)>& act)
    {
        // Set anew on each run; act is taken by reference, which holds because run does not return
        // until Execute does.
        filter->OnInitDialog = [&](TwwFilterDlg* form) {
            // The zero-delay timer runs act after OnInitDialog returns and the form is set up;
            // tying it to the form drops the call if the form is destroyed first.
            QTimer::singleShot(0, form, [form, &act] {
                act(form);
                // A form act left open ends as a Cancel, so Execute then gives false.
                if (form->isVisible())
                    form->reject();
            });
        };
        // The tests expect true after OK, and false after Cancel, Escape or an Execute on a closed
        // table.
        return filter->Execute(&window);
    }
    // Focusing and selecting everything first makes the keys replace the box's text: typing "Gon"
    // over a stored "Olavo" leaves "Gon", not "OlavoGon".
    static void type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    // The labels in the order the list shows them now, so the result follows the chosen tab and
    // the sort button.
    static QStringList listed(const TwwFilterDlg* form)
    {
        QStringList labels;
        for (int i = 0; i < form->fieldList()->count(); ++i)
            labels << form->fieldList()->item(i)->text();
        return labels;
    }

    // The titles in table order, which is what an unfiltered walk sees.
    const QStringList all{"Via Láctea", "Canção do Exílio", "Lembrança de Morrer", "Ismália"};
};

TEST_F(FilterDialogTest, FirstShowingListsEveryFieldAndWaitsForAnEdit)
{
    run([&](TwwFilterDlg* form) {
        // A first showing lists the fields in the table's own order, on the all-fields tab.
        EXPECT_EQ(listed(form), (QStringList{"Titulo", "Autor", "Assunto", "PrimeiraLinha", "Texto"}));
        EXPECT_EQ(form->fieldTabs()->currentIndex(), 0);
        EXPECT_EQ(form->selectedLabel(), "Titulo");
        EXPECT_EQ(form->criteriaHeading()->text(), "Titulo");
        EXPECT_TRUE(form->logicalButton()->isChecked());
        EXPECT_TRUE(form->startButton()->isChecked());
        EXPECT_FALSE(form->caseSensitiveBox()->isChecked());
        EXPECT_FALSE(form->nonMatchingBox()->isVisible());
        EXPECT_EQ(form->pages()->currentIndex(), 0);
        // OK, New Search and the clear button wait for a value to be typed.
        EXPECT_FALSE(form->okButton()->isEnabled());
        EXPECT_FALSE(form->newSearchButton()->isEnabled());
        EXPECT_FALSE(form->clearValueButton()->isEnabled());
        EXPECT_EQ(form->focusWidget(), form->valueEdit());
        EXPECT_TRUE(form->windowTitle().trimmed().isEmpty());

        type(form->valueEdit(), "x");
        EXPECT_TRUE(form->okButton()->isEnabled());
        EXPECT_TRUE(form->clearValueButton()->isEnabled());
        EXPECT_TRUE(form->newSearchButton()->isEnabled());
        // Clearing the value turns its clear button off again.
        QTest::mouseClick(form->clearValueButton(), Qt::LeftButton);
        EXPECT_TRUE(form->valueEdit()->text().isEmpty());
        EXPECT_FALSE(form->clearValueButton()->isEnabled());

        // Sorting the list keeps the selected field as it was.
        form->alphabeticButton()->click();
        EXPECT_EQ(listed(form), (QStringList{"Assunto", "Autor", "PrimeiraLinha", "Texto", "Titulo"}));
        EXPECT_EQ(form->selectedLabel(), "Titulo");
    });
}

TEST_F(FilterDialogTest, BilacOrDiasThenANewSearch)
{
    const bool ok = run([&](TwwFilterDlg* form) {
        form->selectField("Autor");
        // With anywhere matching, "Bilac or Dias" keeps the first two rows only.
        type(form->valueEdit(), "Bilac or Dias");
        form->anywhereButton()->click();
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(ok);
    // After OK the cursor is on the first row the filter keeps.
    EXPECT_EQ(table->FieldByName("Titulo")->AsString(), "Via Láctea");
    EXPECT_EQ(visibleTitles(), (QStringList{"Via Láctea", "Canção do Exílio"}));

    run([&](TwwFilterDlg* form) {
        // A second showing opens on the searched tab (index 1), which lists only the fields with
        // criteria, with their values and match type as they were left.
        EXPECT_EQ(form->fieldTabs()->currentIndex(), 1);
        EXPECT_EQ(listed(form), QStringList{"Autor"});
        EXPECT_EQ(form->valueEdit()->text(), "Bilac or Dias");
        EXPECT_TRUE(form->anywhereButton()->isChecked());
        EXPECT_TRUE(form->newSearchButton()->isEnabled());
        // New Search drops all criteria and goes back to the first tab with the defaults.
        QTest::mouseClick(form->newSearchButton(), Qt::LeftButton);
        EXPECT_EQ(form->fieldTabs()->currentIndex(), 0);
        EXPECT_TRUE(form->valueEdit()->text().isEmpty());
        EXPECT_TRUE(form->startButton()->isChecked());
        EXPECT_FALSE(form->newSearchButton()->isEnabled());
        // OK with no criteria empties FieldInfo, and every row shows again.
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(filter->FieldInfo().empty());
    EXPECT_EQ(visibleTitles(), all);
}

TEST_F(FilterDialogTest, CancelAndEscapeLeaveTheFilterAsItWas)
{
    // The stored filter keeps only Via Láctea; each pass must leave it so.
    filter->setFieldInfo({criterion("Autor", fdMatchStart, "Olavo")});
    // The first pass closes with Cancel, the second with Escape in the value box.
    for (bool escape : {false, true}) {
        const bool ok = run([&](TwwFilterDlg* form) {
            type(form->valueEdit(), "Gon");
            if (escape)
                QTest::keyClick(form->valueEdit(), Qt::Key_Escape);
            else
                QTest::mouseClick(form->cancelButton(), Qt::LeftButton);
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(visibleTitles(), QStringList{"Via Láctea"});
        EXPECT_EQ(filter->FieldInfo().front().FilterValue, "Olavo");
    }
}

TEST_F(FilterDialogTest, CriteriaAreStoredWhenTheSelectionLeavesTheField)
{
    run([&](TwwFilterDlg* form) {
        form->selectField("Assunto");
        type(form->valueEdit(), "poema");
        form->exactButton()->click();
        // Down moves the list's selection from the value box.
        QTest::keyClick(form->valueEdit(), Qt::Key_Down);
        // Down from Assunto goes to the next field in the list, PrimeiraLinha.
        EXPECT_EQ(form->selectedLabel(), "PrimeiraLinha");
        // A field with no criteria shows an empty value and matching at the start.
        EXPECT_TRUE(form->valueEdit()->text().isEmpty());
        EXPECT_TRUE(form->startButton()->isChecked());
        // A range on the next field.
        form->pages()->setCurrentIndex(1);
        type(form->startEdit(), "M");
        type(form->endEdit(), "Q");
        EXPECT_TRUE(form->clearStartButton()->isEnabled());
        // Going back shows Assunto's stored value, its exact matching and the value page.
        form->selectField("Assunto");
        EXPECT_EQ(form->valueEdit()->text(), "poema");
        EXPECT_TRUE(form->exactButton()->isChecked());
        EXPECT_EQ(form->pages()->currentIndex(), 0);
        form->fieldTabs()->setCurrentIndex(1);
        // The searched tab now lists both fields, in table order.
        EXPECT_EQ(listed(form), (QStringList{"Assunto", "PrimeiraLinha"}));
        // Delete in the searched list removes the field's criteria.
        form->selectField("PrimeiraLinha");
        // A field with a range opens on the range page.
        EXPECT_EQ(form->pages()->currentIndex(), 1);
        EXPECT_EQ(form->startEdit()->text(), "M");
        QTest::keyClick(form->fieldList(), Qt::Key_Delete);
        EXPECT_EQ(listed(form), QStringList{"Assunto"});
        QTest::mouseClick(form->okButton(), Qt::LeftButton);
    });
    // Only Assunto's exact, case-blind "poema" is left, which keeps the three rows whose subject
    // is Poema and drops the Soneto.
    ASSERT_EQ(filter->FieldInfo().size(), 1u);
    EXPECT_EQ(filter->FieldInfo().front().MatchType, fdMatchExact);
    EXPECT_EQ(visibleTitles(), (QStringList{"Canção do Exílio", "Lembrança de Morrer", "Ismália"}));
}

TEST_F(FilterDialogTest, NoCriteriaMeansNoSearchedTabAndNoSummary)
{
    // The script takes the message requests, so nothing waits on a person.
    MessageDlgScript script;
    run([&](TwwFilterDlg* form) {
        // With no criteria the searched tab will not open: the index stays 0 and the message is
        // shown, and the summary button shows it again, which makes two requests.
        form->fieldTabs()->setCurrentIndex(1);
        EXPECT_EQ(form->fieldTabs()->currentIndex(), 0);
        QTest::mouseClick(form->summaryButton(), Qt::LeftButton);
    });
    ASSERT_EQ(script.requests().size(), 2u);
    for (const MessageRequest& request : script.requests()) {
        EXPECT_EQ(request.text, "You have not selected any search criteria");
        EXPECT_EQ(request.type, MsgDlgType::mtInformation);
    }
}

// rowOf gives the label, the match type's text and the value. A range writes only the ends it has,
// ">=A, <=C", "<=C" or ">=A", and NonMatching puts NOT before the value, with brackets when the
// value holds an operator word.
TEST_F(FilterDialogTest, SummaryRows)
{
    TwwFieldInfo inverted = criterion("Autor", fdMatchAny, "Bilac");
    inverted.NonMatching = true;
    TwwFieldInfo invertedList = criterion("Autor", fdMatchAny, "Bilac or Dias");
    invertedList.NonMatching = true;
    struct Case {
        TwwFieldInfo info;
        QStringList row;
    } cases[] = {
        {criterion("Titulo", fdMatchExact, "Ismália"), {"Titulo", "Exact Match", "Ismália"}},
        {criterion("Autor", fdMatchStart, "Bil"), {"Autor", "Partial Match at Beginning", "Bil"}},
        {criterion("Autor", fdMatchAny, "a or b"), {"Autor", "Partial Match Anywhere", "a or b"}},
        {range("Autor", "A", "C"), {"Autor", "By Range", ">=A, <=C"}},
        {range("Autor", "", "C"), {"Autor", "By Range", "<=C"}},
        {range("Autor", "A", ""), {"Autor", "By Range", ">=A"}},
        {inverted, {"Autor", "Partial Match Anywhere", "NOT Bilac"}},
        {invertedList, {"Autor", "Partial Match Anywhere", "NOT (Bilac or Dias)"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TwwFilterDialogView::rowOf(c.info, TwwFilterFieldOperators()), c.row);

    // The view is built from the Exact case and the A-to-C range, so row 1 is the range.
    TwwFilterDialogView view({cases[0].info, cases[3].info});
    EXPECT_EQ(view.windowTitle(), "Show Search Summary");
    ASSERT_EQ(view.grid()->rowCount(), 2);
    EXPECT_EQ(view.grid()->horizontalHeaderItem(1)->text(), "Search Type");
    EXPECT_EQ(view.grid()->item(1, 2)->text(), ">=A, <=C");
}

TEST_F(FilterDialogTest, ClosingTheTableDropsTheCriteria)
{
    filter->setFieldInfo({criterion("Autor", fdMatchStart, "Olavo")});
    // Closing the table empties the criteria, so the table opens again unfiltered.
    table->Close();
    EXPECT_TRUE(filter->FieldInfo().empty());
    table->Open();
    EXPECT_EQ(visibleTitles(), all);

    MessageDlgScript script;
    table->Close();
    // On a closed table Execute gives false and shows its message, without a form.
    EXPECT_FALSE(filter->Execute(&window));
    ASSERT_EQ(script.requests().size(), 1u);
    EXPECT_EQ(script.requests().front().text,
              "Dataset must be active to perform local filtering (FilterMethod=fdByFilter).");
}

TEST_F(FilterDialogTest, EditsOfAFilteredTableKeepTheFilterTrue)
{
    // The filter keeps Via Láctea and Canção do Exílio, with the cursor on Via Láctea.
    filter->setFieldInfo({criterion("Autor", fdMatchAny, "Bilac or Dias")});
    // A text changed so that it no longer matches goes from view at the
    // next move; one changed to match comes in.
    table->Edit();
    // Via Láctea no longer matches, so the walk skips it and only Canção do Exílio is left.
    table->FieldByName("Autor")->setAsString("Anônimo");
    table->Post();
    EXPECT_EQ(visibleTitles(), QStringList{"Canção do Exílio"});
    // The filter is cleared so that Last reaches Ismália, the last row of the table.
    filter->setFieldInfo({});
    table->Last();
    table->Edit();
    table->FieldByName("Autor")->setAsString("Antônio Dias");
    table->Post();
    // Canção do Exílio and Ismália's new author both hold Dias, so these two rows stay.
    filter->setFieldInfo({criterion("Autor", fdMatchAny, "Dias")});
    EXPECT_EQ(visibleTitles(), (QStringList{"Canção do Exílio", "Ismália"}));
    // The count and the record numbers are those of the kept rows: the last of the two is number
    // 2.
    EXPECT_EQ(table->RecordCount(), 2);
    table->Last();
    EXPECT_EQ(table->RecNo(), 2);
    table->setRecNo(1);
    EXPECT_EQ(title(), "Canção do Exílio");
    // Another program's change shows at the next move.
    {
        std::unique_ptr<storage::Table> other =
            storage::Engine::instance().openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadWrite);
        // The second handle writes the new row; it closes when the block ends.
        other->insert(std::nullopt, {"Novo", "Dias Gomes", "Peça", "Primeira", "{\\rtf1 x}"});
    }
    // Dias Gomes holds Dias, so the new row is kept at the end of the walk.
    EXPECT_EQ(visibleTitles(), (QStringList{"Canção do Exílio", "Ismália", "Novo"}));
}

}  // namespace
