#pragma once
// What makes a table's schema sound, whichever engine keeps the table: one
// rule for every driver, so that a schema one of them takes the others take
// too. Names of fields and indexes compare without regard to ASCII case.
#include "platform/storage/common/storage.h"

#include <string>

namespace storage {

class SchemaRules {
public:
    // The largest string field, in characters, and memo part kept in the row.
    static constexpr int kMaxStringSize = 255;
    static constexpr int kMaxMemoSize = 240;

    // Refuses (InvalidSchema, without context lines) a schema without
    // fields, a field name empty, longer than 64 bytes, with control
    // characters or given twice, a size out of range, an index without a
    // name of its own or naming an unknown field, an unknown collation, and
    // a picture of an unknown field or in a malformed picture.
    static void validate(const TableSchema& schema);

    static bool sameName(const std::string& a, const std::string& b);
    // The field's index in the schema; -1 when it has none of that name.
    static int fieldIndex(const TableSchema& schema, const std::string& name);
    // A field type as a table records it: "string", "memo", "integer";
    // and back (nullopt for a word that is none of them).
    static const char* typeWord(FieldType type);
    static std::optional<FieldType> typeOfWord(const std::string& word);
};

}  // namespace storage
