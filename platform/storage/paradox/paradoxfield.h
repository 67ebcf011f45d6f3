#pragma once
// A field of a Paradox table as its header describes it: a name, a type
// code and the bytes the field takes in a row.
//
// Types, by their codes in the header, with the bytes a row gives them:
//   0x01 A  alpha       1..255, text in the table's code page, NUL-padded
//   0x02 D  date        4, days from 1 January of year 1 (day 1)
//   0x03 S  short       2, signed
//   0x04 I  long        4, signed
//   0x05 $  money       8, IEEE double
//   0x06 N  number      8, IEEE double
//   0x09 L  logical     1, 0x80 false, 0x81 true
//   0x0C M  memo        11..250: a leader, then a pointer into the memo file
//   0x0D B  binary      10..250: as a memo
//   0x0E F  formatted memo, 0x0F O  OLE, 0x10 G  graphic: as a memo
//   0x14 T  time        4, milliseconds from midnight
//   0x15 @  timestamp   8, IEEE double: the day (as D) times 86,400,000 plus
//                       the milliseconds from midnight
//   0x16 +  autoincrement 4, as I
//   0x17 #  BCD         17: a sign and scale byte, then 32 decimal digits;
//                       the header gives the digits after the point (0..32)
//   0x18 Y  bytes       1..255, raw
// Numbers are stored big-endian with the sign bit flipped, so that their
// bytes sort as their values do: a positive integer or double has its top
// bit set, a negative double has every bit inverted. A field whose bytes
// are all zero has no value.
#include <cstdint>
#include <string>

namespace storage::paradox {

enum class ParadoxFieldType : std::uint8_t {
    Alpha = 0x01,
    Date = 0x02,
    Short = 0x03,
    Long = 0x04,
    Money = 0x05,
    Number = 0x06,
    Logical = 0x09,
    Memo = 0x0C,
    Binary = 0x0D,
    FormattedMemo = 0x0E,
    Ole = 0x0F,
    Graphic = 0x10,
    Time = 0x14,
    Timestamp = 0x15,
    AutoIncrement = 0x16,
    Bcd = 0x17,
    Bytes = 0x18,
};

struct ParadoxField {
    std::string name;  // UTF-8
    ParadoxFieldType type = ParadoxFieldType::Alpha;
    int size = 0;      // bytes in the row
    int decimals = 0;  // BCD: digits after the point

    // Whether `code` is a type this reader knows.
    static bool knownType(std::uint8_t code);
    // The type's name: "alpha", "memo", "autoincrement"...
    static const char* typeName(ParadoxFieldType type);
    // Whether the size byte of the header suits the type (a BCD's decimals).
    static bool sizeFits(ParadoxFieldType type, int size);
    // The bytes a field of the type takes in a row, from the header's size.
    static int rowBytes(ParadoxFieldType type, int size) { return type == ParadoxFieldType::Bcd ? 17 : size; }
    // Memo, binary, formatted memo, OLE and graphic: kept in the memo file.
    static bool isBlob(ParadoxFieldType type);
    // Memo and formatted memo: text.
    static bool isMemo(ParadoxFieldType type);

    // The size a person gave the field: a blob's leader, a BCD's decimals;
    // other types their bytes.
    int declaredSize() const
    {
        return isBlob(type) ? size - kBlobPointerSize : type == ParadoxFieldType::Bcd ? decimals : size;
    }

    // The pointer into the memo file at the end of a blob field.
    static constexpr int kBlobPointerSize = 10;
};

}  // namespace storage::paradox
