#pragma once
// The texts table as the administrator's commands open it: the table object,
// named as the program names it so that its errors read the same, opened on
// its first row, asking for the password of a protected table once.
#include <QObject>

#include <cstdint>
#include <string>

class TwwTable;

class OpenTexts {
public:
    OpenTexts(const std::string& alias, const std::string& table);

    // A row number as the commands take it: a decimal number from 1.
    static std::int64_t rowNumber(const std::string& word);
    // Goes to row `number`, or fails naming how many rows there are.
    void goToRow(std::int64_t number);

    QObject owner;
    TwwTable* cursor;
};
