/*
 * Answers questions about the Paradox field type codes found in a table header: which codes are
 * known, what each type is called, whether a header size suits a type, and which types are kept in
 * the memo file.
 */
#include "platform/storage/paradox/paradoxfield.h"

namespace storage::paradox {

bool ParadoxField::knownType(std::uint8_t code)
{
    switch (code) {
    // These seventeen codes are exactly the members of ParadoxFieldType, so a code that passes can
    // be cast to it.
    case 0x01: case 0x02: case 0x03: case 0x04: case 0x05: case 0x06: case 0x09:
    case 0x0C: case 0x0D: case 0x0E: case 0x0F: case 0x10:
    case 0x14: case 0x15: case 0x16: case 0x17: case 0x18:
        return true;
    default:
        return false;
    }
}

const char* ParadoxField::typeName(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Alpha: return "alpha";
    case ParadoxFieldType::Date: return "date";
    case ParadoxFieldType::Short: return "short";
    case ParadoxFieldType::Long: return "long integer";
    case ParadoxFieldType::Money: return "money";
    case ParadoxFieldType::Number: return "number";
    case ParadoxFieldType::Logical: return "logical";
    case ParadoxFieldType::Memo: return "memo";
    case ParadoxFieldType::Binary: return "binary";
    case ParadoxFieldType::FormattedMemo: return "formatted memo";
    case ParadoxFieldType::Ole: return "OLE";
    case ParadoxFieldType::Graphic: return "graphic";
    case ParadoxFieldType::Time: return "time";
    case ParadoxFieldType::Timestamp: return "timestamp";
    case ParadoxFieldType::AutoIncrement: return "autoincrement";
    case ParadoxFieldType::Bcd: return "BCD";
    case ParadoxFieldType::Bytes: return "bytes";
    }
    // Reached only for a value outside the enumeration, such as an unchecked code cast to it.
    return "unknown";
}

bool ParadoxField::isBlob(ParadoxFieldType type)
{
    switch (type) {
    case ParadoxFieldType::Memo:
    case ParadoxFieldType::Binary:
    case ParadoxFieldType::FormattedMemo:
    case ParadoxFieldType::Ole:
    case ParadoxFieldType::Graphic:
        return true;
    default:
        return false;
    }
}

bool ParadoxField::isMemo(ParadoxFieldType type)
{
    return type == ParadoxFieldType::Memo || type == ParadoxFieldType::FormattedMemo;
}

bool ParadoxField::sizeFits(ParadoxFieldType type, int size)
{
    switch (type) {
    case ParadoxFieldType::Alpha:
    case ParadoxFieldType::Bytes: return size >= 1 && size <= 255;
    case ParadoxFieldType::Short: return size == 2;
    case ParadoxFieldType::Logical: return size == 1;
    case ParadoxFieldType::Date:
    case ParadoxFieldType::Long:
    case ParadoxFieldType::Time:
    case ParadoxFieldType::AutoIncrement: return size == 4;
    case ParadoxFieldType::Money:
    case ParadoxFieldType::Number:
    case ParadoxFieldType::Timestamp: return size == 8;
    // For BCD the header's size byte counts decimals, not bytes; the row always takes 17.
    case ParadoxFieldType::Bcd: return size >= 0 && size <= 32;
    case ParadoxFieldType::Memo:
    // A memo needs at least one leader byte beyond the 10-byte pointer, so 11..250; binary, OLE
    // and graphic accept a bare pointer of 10.
    case ParadoxFieldType::FormattedMemo: return size > kBlobPointerSize && size <= 250;
    case ParadoxFieldType::Binary:
    case ParadoxFieldType::Ole:
    case ParadoxFieldType::Graphic: return size >= kBlobPointerSize && size <= 250;
    }
    // Reached only for a value outside the enumeration.
    return false;
}

}  // namespace storage::paradox
