/*
 * Each test builds Memorizar.DB afresh in the fixture's temporary directory from the rows it
 * passes, opens it as a TwwTable with a data source, and puts a TwwFilterDialog over it. criterion
 * and range make the TwwFieldInfo entries the tests hand to setFieldInfo, and visibleTitles reads
 * what the filtered table now shows. visibleTitles moves the cursor, so the current record after
 * it is always the first one kept.
 */
#pragma once
// A texts table of chosen rows, the filter dialog over it, and the titles a
// walk from the first row to the last sees.
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "dbcontrols/filter/wwfilterdialog.h"
#include "tests/dbcontrols/common/textsfixture.h"

#include <QStringList>

#include <array>
#include <string>
#include <vector>

class FilterFixture : public TextsFixture {
protected:
    // Titulo, Autor, Assunto, PrimeiraLinha, Texto.
    using Text = std::array<std::string, 5>;

    void openTexts(const std::vector<Text>& texts)
    {
        storage::Engine& engine = storage::Engine::instance();
        engine.createTable(dir.path(), "Memorizar.DB", TextsTable::schema());
        {
            std::unique_ptr<storage::Table> t =
                engine.openTable(dir.path(), "Memorizar.DB", storage::OpenMode::ReadWrite);
            for (const Text& text : texts) {
                std::vector<storage::Value> values;
                for (const std::string& value : text)
                    values.push_back(value.empty() ? storage::Value() : storage::Value(value));
                t->insert(std::nullopt, values);
            }
        }
        table = TextsTable::make(&window, QStringLiteral("TabMemoria"), QString::fromStdString(dir.path()),
                                 QStringLiteral("Memorizar.DB"));
        source = new TwwDataSource(&window);
        source->setDataSet(table);
        table->Open();
        // The dialog is made only after the table is open, over the same table and data source.
        filter = new TwwFilterDialog(table);
        filter->setDataSource(source);
    }

    // The titles from the first visible row to the last; the cursor ends on
    // the first again.
    QStringList visibleTitles()
    {
        QStringList titles;
        table->First();
        // On a filter that keeps no row, Eof holds at once and the list is empty.
        while (!table->Eof()) {
            titles << title();
            table->Next();
        }
        table->First();
        return titles;
    }

    static TwwFieldInfo criterion(const QString& field, TwwFilterMatchType type, const QString& value,
                                  bool caseSensitive = false)
    {
        TwwFieldInfo info;
        info.FieldName = field;
        // The label is the field name, so summaries and lists show the name as it stands.
        info.DisplayLabel = field;
        info.MatchType = type;
        info.FilterValue = value;
        info.CaseSensitive = caseSensitive;
        return info;
    }
    static TwwFieldInfo range(const QString& field, const QString& from, const QString& to, bool caseSensitive = false)
    {
        // A range keeps its ends in MinValue and MaxValue and leaves FilterValue empty; an empty
        // end leaves that side open, so ("", "C") means up to C.
        TwwFieldInfo info = criterion(field, fdMatchRange, QString());
        info.MinValue = from;
        info.MaxValue = to;
        info.CaseSensitive = caseSensitive;
        return info;
    }

    TwwFilterDialog* filter = nullptr;
};
