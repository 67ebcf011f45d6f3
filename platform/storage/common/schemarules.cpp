#include "platform/storage/common/schemarules.h"

#include "platform/storage/common/collation.h"
#include "platform/storage/common/picture.h"

#include <set>

namespace storage {

namespace {

std::string lower(std::string s)
{
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = char(c + 32);
    return s;
}

[[noreturn]] void invalidSchema(const std::string& what) { throw EngineError(code::InvalidSchema, what); }

}  // namespace

bool SchemaRules::sameName(const std::string& a, const std::string& b) { return lower(a) == lower(b); }

int SchemaRules::fieldIndex(const TableSchema& schema, const std::string& name)
{
    for (std::size_t i = 0; i < schema.fields.size(); ++i)
        if (sameName(schema.fields[i].name, name))
            return int(i);
    return -1;
}

const char* SchemaRules::typeWord(FieldType type)
{
    switch (type) {
    case FieldType::String: return "string";
    case FieldType::Memo: return "memo";
    case FieldType::Integer: return "integer";
    }
    return "?";
}

std::optional<FieldType> SchemaRules::typeOfWord(const std::string& word)
{
    for (FieldType type : {FieldType::String, FieldType::Memo, FieldType::Integer})
        if (word == typeWord(type))
            return type;
    return std::nullopt;
}

void SchemaRules::validate(const TableSchema& schema)
{
    if (schema.fields.empty())
        invalidSchema("A table needs at least one field");
    if (!schema.collation.empty())
        Collation::canonical(schema.collation);
    std::set<std::string> names;
    for (const FieldDef& f : schema.fields) {
        if (f.name.empty() || f.name.size() > 64)
            invalidSchema("A field name must have 1 to 64 characters");
        for (unsigned char c : f.name)
            if (c < 0x20 || c == 0x7F)
                invalidSchema("A field name cannot hold control characters");
        if (!names.insert(lower(f.name)).second)
            invalidSchema("Field '" + f.name + "' is defined twice");
        if (f.type == FieldType::String && (f.size < 1 || f.size > kMaxStringSize))
            invalidSchema("String field '" + f.name + "' must have a size from 1 to " + std::to_string(kMaxStringSize));
        if (f.type == FieldType::Memo && (f.size < 1 || f.size > kMaxMemoSize))
            invalidSchema("Memo field '" + f.name + "' must have a size from 1 to " + std::to_string(kMaxMemoSize));
    }
    std::set<std::string> indexNames;
    for (const IndexDef& index : schema.indexes) {
        if (index.name.empty() || !indexNames.insert(lower(index.name)).second)
            invalidSchema("Every index needs a name of its own");
        if (index.fields.empty())
            invalidSchema("Index '" + index.name + "' names no field");
        for (const std::string& f : index.fields)
            if (fieldIndex(schema, f) < 0)
                invalidSchema("Index '" + index.name + "' names an unknown field '" + f + "'");
    }
    for (const PictureDef& p : schema.pictures) {
        if (fieldIndex(schema, p.field) < 0)
            invalidSchema("A picture names an unknown field '" + p.field + "'");
        Picture{p.picture};
    }
}

}  // namespace storage
