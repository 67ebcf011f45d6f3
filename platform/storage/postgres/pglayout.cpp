/*
 * Lays out a table of the engine's schema on a PostgreSQL server and reads that description back.
 * create first makes, once per server, the schema kSchema with its catalogue tables and a trigger
 * function that keeps each table's row count and version and notifies kChannel. It then makes the
 * locale's collations, the table with its indexes and triggers, and the catalogue rows that
 * describe the table. read rebuilds a TableSchema from those catalogue rows in their recorded
 * order. Names are spliced into statement text through quoted and literal, while values go as
 * parameters.
 */
#include "platform/storage/postgres/pglayout.h"

#include "platform/storage/common/collation.h"
#include "platform/storage/common/schemarules.h"
#include "platform/storage/postgres/pgconnection.h"
#include "platform/storage/postgres/pgorderblocks.h"
#include "platform/storage/postgres/pgresult.h"

#include <unicode/uloc.h>

namespace storage {

namespace {

// String becomes varchar of the field's size (a size of 20 gives "varchar(20)"), Memo becomes
// bytea, and Integer becomes bigint; any other type falls through to text.
std::string sqlType(const FieldDef& f)
{
    switch (f.type) {
    case FieldType::String: return "varchar(" + std::to_string(f.size) + ")";
    case FieldType::Memo: return "bytea";
    case FieldType::Integer: return "bigint";
    }
    return "text";
}

// An empty collation and the root one both give Collation::kRoot; any other is put in canonical
// form, so that one locale spelled two ways names the same collations.
std::string localeOf(const TableSchema& schema)
{
    return schema.collation.empty() || schema.collation == Collation::kRoot ? Collation::kRoot
                                                                             : Collation::canonical(schema.collation);
}

// The names of an index's fields as a table records them: a line each.
std::string joined(const std::vector<std::string>& names)
{
    std::string out;
    for (const std::string& n : names)
        out += (out.empty() ? "" : "\n") + n;
    return out;
}

// Undoes joined and keeps empty pieces: "a\nb" gives {"a","b"}, "" gives {""}, and a trailing
// break gives a last empty name. The loop runs while at <= size so that the piece after the final
// break is taken.
std::vector<std::string> split(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

}  // namespace

// Doubles each double quote and wraps the whole name in double quotes, so any name stays one
// identifier: ab"c becomes "ab""c".
std::string PgLayout::quoted(const std::string& name)
{
    std::string out = "\"";
    for (char c : name)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

// Does the same with single quotes to make a string literal: it's becomes 'it''s'.
std::string PgLayout::literal(const std::string& text)
{
    std::string out = "'";
    for (char c : text)
        out += c == '\'' ? std::string("''") : std::string(1, c);
    return out + "'";
}

// kSchema is spliced in as it stands; only the table's own name is quoted.
std::string PgLayout::qualified(const std::string& table) { return std::string(kSchema) + "." + quoted(table); }

namespace {

// Each locale gets two names, one per case rule: the locale "fr" gives tess_fr_ci and tess_fr_cs.
std::string bareCollation(const std::string& locale, bool caseInsensitive)
{
    return "tess_" + locale + (caseInsensitive ? "_ci" : "_cs");
}

}  // namespace

std::string PgLayout::collationName(const std::string& locale, bool caseInsensitive)
{
    return std::string(kSchema) + "." + quoted(bareCollation(locale, caseInsensitive));
}

// The bare name, without the schema and without quotes, unlike collationName.
std::string PgLayout::keyCollation(const TableSchema& schema, const IndexDef& index)
{
    return bareCollation(localeOf(schema), index.caseInsensitive);
}

// Builds the ICU tag for a locale, with "und" standing for the root. An unknown locale raises
// InvalidSchema. A case-insensitive collation adds strength level 2: "und" becomes
// "und-u-ks-level2", and a tag that already has a -u- extension only gains "-ks-level2".
std::string PgLayout::icuLocale(const std::string& locale, bool caseInsensitive)
{
    std::string tag = "und";
    if (locale != Collation::kRoot) {
        char buffer[ULOC_FULLNAME_CAPACITY] = {};
        UErrorCode status = U_ZERO_ERROR;
        uloc_toLanguageTag(locale.c_str(), buffer, sizeof buffer, true, &status);
        if (U_FAILURE(status))
            throw EngineError(code::InvalidSchema, "Unknown collation '" + locale + "'");
        tag = buffer;
    }
    if (!caseInsensitive)
        return tag;
    // The strength goes into the tag's own extension when it has one.
    return tag + (tag.find("-u-") == std::string::npos ? "-u-ks-level2" : "-ks-level2");
}

// The server shortens longer identifiers to 63 bytes by default.
void PgLayout::validateName(const std::string& table)
{
    if (table.size() > 63)
        throw EngineError(code::InvalidSchema, "A table on a server has a name of at most 63 bytes");
}

// Splits the pair into two 32-bit keys. Only the row's low 32 bits are kept, so row 2^32+5 gives
// 5. A table number of 0xFFFFFFFF becomes -1.
PgLayout::LockKey PgLayout::lockKey(std::uint32_t table, std::int64_t row)
{
    return {std::int32_t(table), std::int32_t(std::uint32_t(row))};
}

// Only an index of exactly one field that names a String field gets an ordering index on the
// server. A composite index, an index on a non-String field, or an index naming an unknown field
// returns false, and create skips it.
bool PgLayout::orders(const TableSchema& schema, const IndexDef& index)
{
    if (index.fields.size() != 1)
        return false;
    const int field = SchemaRules::fieldIndex(schema, index.fields.front());
    return field >= 0 && schema.fields[std::size_t(field)].type == FieldType::String;
}

// Expects an index for which orders holds, so that its field is found. coalesce makes a NULL sort
// together with the empty strings.
std::string PgLayout::keyExpression(const TableSchema& schema, const IndexDef& index)
{
    const int field = SchemaRules::fieldIndex(schema, index.fields.front());
    return "(coalesce(" + quoted(schema.fields[std::size_t(field)].name) + ", '') COLLATE " +
           collationName(localeOf(schema), index.caseInsensitive) + ")";
}

// A transaction-level advisory lock on a fixed key: it is held until the caller's transaction
// ends.
void PgLayout::lockSchemaObjects(PgConnection& db)
{
    db.exec("SELECT pg_advisory_xact_lock(hashtext('tessalind schema'))");
}

// The order of the steps matters. The catalogue and the collations must exist before the columns
// and indexes that use them. The IF NOT EXISTS forms let each later table reuse what the first one
// made.
void PgLayout::create(PgConnection& db, const std::string& table, const TableSchema& schema)
{
    const std::string s = kSchema;
    db.exec("CREATE SCHEMA IF NOT EXISTS " + s);
    db.exec("CREATE TABLE IF NOT EXISTS " + s +
            ".tess_tables(name text PRIMARY KEY, locale text NOT NULL,"
            " rows bigint NOT NULL DEFAULT 0, version bigint NOT NULL DEFAULT 0)");
    const std::string owner = "table_name text NOT NULL REFERENCES " + s +
                              ".tess_tables(name) ON DELETE CASCADE ON UPDATE CASCADE";
    db.exec("CREATE TABLE IF NOT EXISTS " + s + ".tess_fields(" + owner +
            ", position int NOT NULL, name text NOT NULL, type text NOT NULL, size int NOT NULL,"
            " required boolean NOT NULL, PRIMARY KEY (table_name, position))");
    db.exec("CREATE TABLE IF NOT EXISTS " + s + ".tess_indexes(" + owner +
            ", position int NOT NULL, name text NOT NULL, fields text NOT NULL, case_insensitive boolean NOT NULL,"
            " is_unique boolean NOT NULL, PRIMARY KEY (table_name, position))");
    db.exec("CREATE TABLE IF NOT EXISTS " + s + ".tess_pictures(" + owner +
            ", field text NOT NULL, picture text NOT NULL, PRIMARY KEY (table_name, field))");
    // Whoever may write a table keeps its count and version through this
    // function, which runs with its maker's rights: writers need no right
    // on the schema's own tables.
    db.exec("CREATE OR REPLACE FUNCTION " + s +
            ".tess_written() RETURNS trigger LANGUAGE plpgsql SECURITY DEFINER SET search_path = pg_catalog AS $$\n"
            "BEGIN\n"
            "  IF TG_OP = 'INSERT' THEN\n"
            "    UPDATE " + s + ".tess_tables SET rows = rows + 1, version = version + 1 WHERE name = TG_TABLE_NAME;\n"
            "  ELSIF TG_OP = 'DELETE' THEN\n"
            "    UPDATE " + s + ".tess_tables SET rows = rows - 1, version = version + 1 WHERE name = TG_TABLE_NAME;\n"
            "  ELSIF TG_OP = 'TRUNCATE' THEN\n"
            "    UPDATE " + s + ".tess_tables SET rows = 0, version = version + 1 WHERE name = TG_TABLE_NAME;\n"
            "  ELSE\n"
            "    UPDATE " + s + ".tess_tables SET version = version + 1 WHERE name = TG_TABLE_NAME;\n"
            "  END IF;\n"
            "  PERFORM pg_notify(" + literal(kChannel) + ", TG_TABLE_NAME);\n"
            "  RETURN NULL;\n"
            "END $$");
    db.exec("GRANT USAGE ON SCHEMA " + s + " TO PUBLIC");
    db.exec("GRANT SELECT ON " + s + ".tess_tables, " + s + ".tess_fields, " + s + ".tess_indexes, " + s +
            ".tess_pictures TO PUBLIC");

    const std::string locale = localeOf(schema);
    // Both collations are made for the locale whatever the indexes need. They are
    // nondeterministic, so the _ci one counts texts that differ only in case as equal.
    for (bool ci : {true, false}) {
        db.exec("CREATE COLLATION IF NOT EXISTS " + collationName(locale, ci) + " (provider = icu, locale = " +
                literal(icuLocale(locale, ci)) + ", deterministic = false)");
    }

    // tess_id is given by the server; tess_pos holds the row's place, and the index on (tess_pos,
    // tess_id) uses tess_id to break ties.
    std::string columns = "tess_id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY, tess_pos numeric NOT NULL";
    for (const FieldDef& f : schema.fields) {
        columns += ", " + quoted(f.name) + " " + sqlType(f);
        if (f.required) {
            columns += " NOT NULL";
            // NOT NULL alone would accept an empty text or a memo of zero bytes, so a required
            // field refuses those too.
            if (f.type == FieldType::String)
                columns += " CHECK (" + quoted(f.name) + " <> '')";
            else if (f.type == FieldType::Memo)
                columns += " CHECK (octet_length(" + quoted(f.name) + ") > 0)";
        }
    }
    const std::string t = qualified(table);
    db.exec("CREATE TABLE " + t + "(" + columns + ")");
    db.exec("CREATE INDEX ON " + t + " (tess_pos, tess_id)");
    for (const IndexDef& index : schema.indexes) {
        if (!orders(schema, index))
            continue;
        const std::string key = keyExpression(schema, index);
        db.exec("CREATE INDEX ON " + t + " (" + key + ", tess_pos, tess_id)");
        // The unique index is on the plain field under its collation, with no coalesce and no
        // position. Two values equal under a case-insensitive collation therefore clash, while
        // NULLs never do.
        if (index.unique) {
            const int field = SchemaRules::fieldIndex(schema, index.fields.front());
            db.exec("CREATE UNIQUE INDEX ON " + t + " ((" + quoted(schema.fields[std::size_t(field)].name) +
                    " COLLATE " + collationName(locale, index.caseInsensitive) + "))");
        }
    }
    // A TRUNCATE fires only statement triggers, hence the second trigger.
    db.exec("CREATE TRIGGER tess_written AFTER INSERT OR UPDATE OR DELETE ON " + t +
            " FOR EACH ROW EXECUTE FUNCTION " + s + ".tess_written()");
    db.exec("CREATE TRIGGER tess_emptied AFTER TRUNCATE ON " + t + " FOR EACH STATEMENT EXECUTE FUNCTION " + s +
            ".tess_written()");

    // The tess_tables row must come first, since every other catalogue row refers to it by name.
    db.exec("INSERT INTO " + s + ".tess_tables(name, locale) VALUES ($1, $2)", {table, locale});
    for (std::size_t i = 0; i < schema.fields.size(); ++i) {
        const FieldDef& f = schema.fields[i];
        // Positions count from 1 in schema order, and read orders its rows by them.
        db.exec("INSERT INTO " + s + ".tess_fields VALUES ($1, $2, $3, $4, $5, $6)",
                {table, std::int64_t(i + 1), f.name, SchemaRules::typeWord(f.type), std::int64_t(f.size),
                 f.required ? "true" : "false"});
    }
    for (std::size_t i = 0; i < schema.indexes.size(); ++i) {
        const IndexDef& index = schema.indexes[i];
        db.exec("INSERT INTO " + s + ".tess_indexes VALUES ($1, $2, $3, $4, $5, $6)",
                {table, std::int64_t(i + 1), index.name, joined(index.fields), index.caseInsensitive ? "true" : "false",
                 index.unique ? "true" : "false"});
    }
    for (const PictureDef& p : schema.pictures)
        db.exec("INSERT INTO " + s + ".tess_pictures VALUES ($1, $2, $3)", {table, p.field, p.picture});
    PgOrderBlocks::create(db, table, schema);
}

// Returns nullopt when the catalogue table was never made (to_regclass gives NULL) or when no
// catalogue row names the table.
std::optional<TableSchema> PgLayout::read(PgConnection& db, const std::string& table)
{
    const std::string s = kSchema;
    // The server gives a boolean as the text "t" or "f".
    if (db.exec("SELECT to_regclass($1) IS NOT NULL", {s + ".tess_tables"}).text(0, 0) != "t")
        return std::nullopt;
    const PgResult found = db.exec("SELECT locale FROM " + s + ".tess_tables WHERE name = $1", {table});
    if (found.rows() == 0)
        return std::nullopt;
    TableSchema schema;
    schema.collation = found.text(0, 0);
    const PgResult fields = db.exec(
        "SELECT name, type, size, required FROM " + s + ".tess_fields WHERE table_name = $1 ORDER BY position",
        {table});
    for (int r = 0; r < fields.rows(); ++r) {
        // A type word this code does not know raises BadFile, naming the field and the word.
        const auto type = SchemaRules::typeOfWord(fields.text(r, 1));
        if (!type)
            db.raise(code::BadFile, "The table's description on the server is damaged",
                     {"Detail: field '" + fields.text(r, 0) + "' of type '" + fields.text(r, 1) + "'"});
        schema.fields.push_back({fields.text(r, 0), *type, int(fields.integer(r, 2)), fields.boolean(r, 3)});
    }
    const PgResult indexes = db.exec("SELECT name, fields, case_insensitive, is_unique FROM " + s +
                                         ".tess_indexes WHERE table_name = $1 ORDER BY position",
                                     {table});
    for (int r = 0; r < indexes.rows(); ++r)
        schema.indexes.push_back({indexes.text(r, 0), split(indexes.text(r, 1)), indexes.boolean(r, 2),
                                  indexes.boolean(r, 3)});
    // Pictures follow their fields' positions. The join matches field names regardless of case. A
    // picture whose field has no row still comes, with a NULL position, and an ascending order
    // puts it last.
    const PgResult pictures =
        db.exec("SELECT p.field, p.picture FROM " + s + ".tess_pictures p LEFT JOIN " + s +
                    ".tess_fields f ON f.table_name = p.table_name AND lower(f.name) = lower(p.field)"
                    " WHERE p.table_name = $1 ORDER BY f.position",
                {table});
    for (int r = 0; r < pictures.rows(); ++r)
        schema.pictures.push_back({pictures.text(r, 0), pictures.text(r, 1)});
    return schema;
}

}  // namespace storage
