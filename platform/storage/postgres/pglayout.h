#pragma once
// How a table of the engine lies on a PostgreSQL server.
//
// Every table is a table of the schema "tessalind", under its own name
// (tessalind."Memorizar.DB"), with
//   tess_id   bigint identity: the row id, never given again;
//   tess_pos  numeric: the row's place in stored order; an appended row
//             takes the next whole number after the last, a row inserted
//             before another the midpoint between it and the row before
//             (numeric halves exactly, so there is always room);
// and a column a field, named as the field: a string is varchar of its
// size in characters, a memo bytea (its bytes as they are), an integer
// bigint. A required field is NOT NULL (and a string or memo not empty):
// the server itself refuses a row without it. A blank value is NULL.
//
// An index of one string field orders by the field in the table's
// collation: an ICU collation of the server, at the secondary strength
// (case aside) or the tertiary, not deterministic, so that equal keys keep
// their stored order. Its server index is on (key, tess_pos, tess_id), the
// key being the value with NULL as '' (rows without a key come first), so
// that a move, a row number and a seek are keyset queries on it. A unique
// index has a unique server index on the key beside it. Stored order has
// its index on (tess_pos, tess_id).
//
// What the server's catalog does not say (field types and sizes as the
// program knows them, index names and case rules, pictures, the collation's
// locale) is kept in the schema's tables tess_tables, tess_fields,
// tess_indexes and tess_pictures; tess_tables also holds each table's row
// count and a version that every write moves (a trigger keeps both, and
// tells listeners on the channel "tessalind"). Row numbers are kept in
// blocks beside the table (PgOrderBlocks).
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <optional>
#include <string>

namespace storage {

class PgConnection;

class PgLayout {
public:
    static constexpr const char* kSchema = "tessalind";
    // The channel on which every write to a table is told, with the
    // table's name.
    static constexpr const char* kChannel = "tessalind";

    // A name as an SQL identifier, quoted: "Memorizar.DB".
    static std::string quoted(const std::string& name);
    // A text as an SQL literal: 'it''s'.
    static std::string literal(const std::string& text);
    // The table's name inside the schema: tessalind."Memorizar.DB".
    static std::string qualified(const std::string& table);
    // The collation of keys for a locale ("pt_BR") and case rule, qualified.
    static std::string collationName(const std::string& locale, bool caseInsensitive);
    // The collation of an index's keys, unqualified: tess_pt_BR_ci.
    static std::string keyCollation(const TableSchema& schema, const IndexDef& index);
    // The ICU locale a collation is made of: "pt-BR-u-ks-level2".
    static std::string icuLocale(const std::string& locale, bool caseInsensitive);

    // Refuses (InvalidSchema, no context) what the server cannot hold as
    // given, beyond SchemaRules: a table name longer than 63 bytes.
    static void validateName(const std::string& table);
    // Makes the schema's own tables and trigger function when missing, the
    // table, its indexes and its description, in the caller's transaction.
    static void create(PgConnection& db, const std::string& table, const TableSchema& schema);
    // For the length of the caller's transaction: the lock every program
    // takes before it makes the schema's own objects (its tables,
    // functions, a table's blocks), so that two at once do not collide.
    static void lockSchemaObjects(PgConnection& db);
    // The table's schema; nullopt when the server has no such table.
    static std::optional<TableSchema> read(PgConnection& db, const std::string& table);

    // The expression an index orders by, as its server index has it.
    static std::string keyExpression(const TableSchema& schema, const IndexDef& index);
    // The keys of an advisory lock on a row of the table with object id
    // `table`, for the functions' form of two int4 keys: the table's id and
    // the row's, each the 32 bits of the number as an int4 holds them. So
    // every row from 1 to kLastLockable has a lock of its own; a row id
    // beyond cannot be locked (lockable), and nothing is stored under it.
    // Row 0 is no row: an opening holds that key shared while it is open,
    // so that dropping or renaming the table, which needs it alone, waits
    // for none and finds it busy.
    struct LockKey {
        std::int32_t table;
        std::int32_t row;
    };
    static LockKey lockKey(std::uint32_t table, std::int64_t row);
    static constexpr std::int64_t kOpenMark = 0;
    // Taken for a transaction by every write that places a row, so that
    // two programs never give two rows one place.
    static constexpr std::int64_t kPlacing = 0xFFFFFFFF;
    static constexpr std::int64_t kLastLockable = kPlacing - 1;
    static bool lockable(std::int64_t row) { return row > kOpenMark && row <= kLastLockable; }

    // Whether an index can order the table: one string field.
    static bool orders(const TableSchema& schema, const IndexDef& index);
};

}  // namespace storage
