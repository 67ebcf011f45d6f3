/*
 * Opens the texts table for the administrator's commands and moves it to a numbered row. The
 * constructor makes the table object as a child of `owner`, gives it a callback that asks for a
 * protected table's password once, and opens it. `rowNumber` checks a command's word. `goToRow`
 * puts the cursor on that row.
 */
#include "tools/tessalind-admin/opentexts.h"

#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "platform/core/exception.h"
#include "tools/tessalind-admin/passwordprompt.h"

#include <charconv>

OpenTexts::OpenTexts(const std::string& alias, const std::string& table)
    : cursor(TextsTable::make(&owner, QStringLiteral("TabMemoria"), QString::fromStdString(alias),
                              QString::fromStdString(table)))
{
    cursor->OnPassword = askPasswordOnce(table);
    cursor->Open();
}

std::int64_t OpenTexts::rowNumber(const std::string& word)
{
    std::int64_t n = 0;
    // The whole word must parse as a number of at least 1. "", "12a" and "0" fail, and "-3" parses
    // but fails the n < 1 test.
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), n);
    if (ec != std::errc() || end != word.data() + word.size() || n < 1)
        throw Exception("'" + word + "' is not a row number (1 is the first row)");
    return n;
}

void OpenTexts::goToRow(std::int64_t number)
{
    cursor->setRecNo(number);
    // The cursor is checked after the move rather than the number against RecordCount beforehand.
    // A row that does not exist leaves RecNo at another value, and that difference is the failure.
    if (cursor->RecNo() != number) {
        const std::int64_t count = cursor->RecordCount();
        throw Exception("there is no row " + std::to_string(number) + ": the table has " + std::to_string(count) +
                        (count == 1 ? " row" : " rows"));
    }
}
