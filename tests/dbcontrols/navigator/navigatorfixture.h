/*
 * Builds the register window's navigator over the texts table that TextsFixture provides. It also
 * gives the tests ways to find a button by style, to gather the enabled buttons as a set of style
 * numbers, and to click a button with a real mouse press and release. makeNavigator binds the
 * navigator to the fixture's source, so tests call it once the table is set up; until then nav is
 * null, and button, enabledStyles and clickButton all reach the buttons through nav. Because
 * enabledStyles and styles both return std::set<int>, a test compares enabled buttons without
 * regard to the order they were added in.
 */
#pragma once
// The register window's navigator over a texts table: eighteen buttons in
// their order with their Portuguese hints, repeating after 500 ms, then every
// 100 ms.
#include "dataset/wwtable.h"
#include "dbcontrols/navigator/wwdbnavigator.h"
#include "dbcontrols/navigator/wwnavbutton.h"
#include "tests/dbcontrols/common/textsfixture.h"

#include <QTest>

#include <set>
#include <utility>

class NavigatorFixture : public TextsFixture {
protected:
    void makeNavigator()
    {
        // Parented to window, so Qt deletes the navigator with the window.
        nav = new TwwDBNavigator(&window);
        nav->setObjectName(QStringLiteral("wwDBNavigator1"));
        nav->setRepeatInterval({500, 100});
        // Buttons are added in the listed order, each named wwDBNavigator1 followed by its row's
        // name. Hints are read as UTF-8 because several hold accented letters.
        for (const auto& [style, name, hint] : registerButtons())
            nav->addButton(style, QStringLiteral("wwDBNavigator1") + QString::fromLatin1(name),
                           QString::fromUtf8(hint));
        nav->setDataSource(source);
        window.show();  // a hidden widget hears of its resizing only when shown
    }
    // One row of the register's button list: the style, the suffix for the object name, and the
    // tooltip text.
    struct ButtonRow {
        TwwNavButtonStyle style;
        const char* name;
        const char* hint;
    };
    static std::vector<ButtonRow> registerButtons()
    {
        return {{nbsFirst, "First", "Move para 1º Registro"},
                {nbsPriorPage, "PriorPage", "Retorna 10 registros"},
                {nbsPrior, "Prior", "Registro anterior"},
                {nbsNext, "Next", "Próximo Registro"},
                {nbsNextPage, "NextPage", "Avança 10 registros"},
                {nbsLast, "Last", "Move para último Registro"},
                {nbsInsert, "Insert", "Insere um novo registro"},
                {nbsEdit, "Edit", "Altera o registro corrente"},
                {nbsPost, "Post", "Grava registro"},
                {nbsDelete, "Delete", "Deleta o registro corrente"},
                {nbsCancel, "Cancel", "Cancela a modificação feita"},
                {nbsRefresh, "Refresh", "Atualiza apresentação dos registros"},
                {nbsSaveBookmark, "SaveBookmark", "Salva em memória registro corrente"},
                {nbsRestoreBookmark, "RestoreBookmark", "Retorna a posição do registro salvo"},
                {nbsFilterDialog, "FilterDialog", "Filtra o Arquivo"},
                {nbsRecordViewDialog, "RecordViewDialog", "Visualiza o registro corrente"},
                {nbsLocateDialog, "LocateDialog", "Localiza o registro específico"},
                {nbsSearchDialog, "SearchDialog", "Procura no arquivo"}};
    }
    // Looks up the button by its style among those added to nav.
    TwwNavButton* button(TwwNavButtonStyle style) const { return nav->Buttons().find(style); }
    // Holds one entry per enabled button, keyed by its style number.
    std::set<int> enabledStyles() const
    {
        std::set<int> out;
        for (TwwNavButton* b : nav->Buttons())
            if (b->Enabled())
                out.insert(int(b->Style()));
        return out;
    }
    // Puts the expected styles into the same set form as enabledStyles; a repeated style counts
    // once.
    static std::set<int> styles(std::initializer_list<TwwNavButtonStyle> list)
    {
        std::set<int> out;
        for (TwwNavButtonStyle s : list)
            out.insert(int(s));
        return out;
    }
    // A press and release over the button, as the user clicks it.
    void clickButton(TwwNavButtonStyle style) { QTest::mouseClick(button(style), Qt::LeftButton); }

    TwwDBNavigator* nav = nullptr;
};
