/*
 * Keeps one practice record per library, in a directory of its own, as two tables named after the
 * library's table with ".sessions" and ".texts". Writers call open(true), which on first use makes
 * both tables, gives them the library table's protection and opens them. Readers call open(false)
 * and return nothing while either table is missing. Every access finds its columns by field name
 * through columnsOf, so field order in an existing table does not matter. Each value is stored as
 * text and parsed back on reading.
 */
#include "study/practicerecord.h"

#include "platform/core/exception.h"
#include "platform/storage/common/engineconfig.h"
#include "platform/storage/common/storage.h"
#include "study/wordmemoryformat.h"

#include <QDateTime>

#include <algorithm>
#include <cctype>
#include <filesystem>

namespace {

using storage::Engine;
using storage::EngineError;
using storage::FieldDef;
using storage::FieldType;
using storage::Row;
using storage::TableSchema;
using storage::Value;

// How many rows each after() call fetches while reading sessions.
constexpr int kBatch = 256;
const char* const kTextIndex = "PorTexto";

// The fields of the two tables, in order. A text is named by the decimal
// row id of its row in the library, indexed so that a text's rows are found
// without reading the others.
TableSchema sessionsSchema()
{
    return {{{"Texto", FieldType::String, 20, true},
             {"Trecho", FieldType::String, 40, false},
             {"Titulo", FieldType::String, 50, false},
             {"Inicio", FieldType::String, 20, true},
             {"Segundos", FieldType::Integer, 0, false},
             {"Modo", FieldType::String, 10, true},
             {"Passos", FieldType::Integer, 0, false},
             {"Nota", FieldType::String, 8, false},
             {"Palavras", FieldType::Integer, 0, false},
             {"Perdidas", FieldType::Memo, 240, false}},
            {{kTextIndex, {"Texto"}, true, false}},
            {},
            "pt_BR"};
}

TableSchema textsSchema()
{
    return {{{"Texto", FieldType::String, 20, true},
             {"Titulo", FieldType::String, 50, false},
             {"Autor", FieldType::String, 40, false},
             {"Ajustes", FieldType::String, 120, false},
             {"Memoria", FieldType::Memo, 240, false},
             {"Alterado", FieldType::String, 20, false}},
            {{kTextIndex, {"Texto"}, true, true}},
            {},
            "pt_BR"};
}

// A null value gives 0, and so does text that is not a number, because toInt returns 0 on failure.
int integerOf(const Value& v)
{
    return v ? QString::fromStdString(*v).toInt() : 0;
}

QString stringOf(const Value& v) { return v ? QString::fromStdString(*v) : QString(); }

// Times as the record stores them, ISO 8601 in UTC (2026-01-01T10:00:00Z),
// and back (0 for what is not one).
std::string storedTime(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate).toStdString();
}

// "2026-01-01T10:00:00Z" gives its seconds, and "abc" or an empty text gives 0.
std::int64_t storedSeconds(const std::string& text)
{
    const QDateTime t = QDateTime::fromString(QString::fromStdString(text), Qt::ISODate);
    return t.isValid() ? t.toSecsSinceEpoch() : 0;
}

// A name for a library as a directory of the record: the characters a file
// name keeps everywhere as they are, the others as %XX of their bytes.
std::string directoryName(const std::string& library)
{
    std::string out;
    for (const unsigned char c : library) {
        // A dot is kept only after another character. ".." therefore becomes "%2E.", which is
        // never a special directory name.
        if (std::isalnum(c) || c == '-' || c == '_' || (c == '.' && !out.empty())) {
            out += char(c);
        } else {
            static const char hex[] = "0123456789ABCDEF";
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The library as the engine names it: an alias by its spelling in the
// engine's configuration (aliases ignore letter case), a directory as given.
std::string libraryName(const std::string& databaseName)
{
    // A name holding '/' or ':' is taken as a directory and kept as it is.
    if (databaseName.find_first_of("/:") != std::string::npos)
        return databaseName;
    const auto same = [&](const std::string& alias) {
        return alias.size() == databaseName.size() &&
               std::equal(alias.begin(), alias.end(), databaseName.begin(), [](unsigned char a, unsigned char b) {
                   return std::tolower(a) == std::tolower(b);
               });
    };
    // The first alias that matches regardless of case gives its own spelling, so "lib" and "LIB"
    // share one directory. An unknown name stays as given.
    for (const auto& [alias, directory] : Engine::instance().aliases())
        if (same(alias))
            return alias;
    return databaseName;
}

}  // namespace

// A record this program did not make is refused by name.
std::vector<std::size_t> PracticeRecord::columnsOf(const storage::Table& table, const TableSchema& wanted)
{
    std::vector<std::size_t> columns;
    const std::vector<FieldDef>& fields = table.schema().fields;
    for (const FieldDef& w : wanted.fields) {
        const auto it = std::find_if(fields.begin(), fields.end(), [&](const FieldDef& f) { return f.name == w.name; });
        if (it == fields.end() || it->type != w.type) {
            std::string place;
            for (const std::string& line : table.place())
                place += (place.empty() ? "" : ", ") + line;
            throw Exception("the practice record " + table.name() + " (" + place +
                            ") is not one this program made: it has no field " + w.name + " of the right type");
        }
        columns.push_back(std::size_t(it - fields.begin()));
    }
    return columns;
}

// These words are what the Modo field stores, and sessions() maps them back, so they must stay in
// step.
QString PracticeRecord::modeName(Mode mode)
{
    switch (mode) {
    case Mode::Underscores: return QStringLiteral("ocultar");
    case Mode::FirstLetters: return QStringLiteral("iniciais");
    case Mode::Recall: return QStringLiteral("recordar");
    }
    return {};
}

PracticeRecord::PracticeRecord(std::string databaseName, std::string tableName, std::string directory)
    : m_databaseName(std::move(databaseName)), m_tableName(std::move(tableName))
{
    // The record lives at the given directory plus the escaped library name.
    m_directory = (std::filesystem::path(directory) / directoryName(libraryName(m_databaseName))).string();
}

PracticeRecord::~PracticeRecord() = default;

std::string PracticeRecord::defaultDirectory()
{
    return storage::EngineConfig::defaultDataDirectory() + "/practice";
}

std::string PracticeRecord::sessionsTable() const { return m_tableName + ".sessions"; }

std::string PracticeRecord::textsTable() const { return m_tableName + ".texts"; }

// The open is retried for as long as it fails for rights and onPassword is set and returns true.
// Any other error, or a refusal, is rethrown.
std::unique_ptr<storage::Table> PracticeRecord::openTable(const std::string& name)
{
    for (;;) {
        try {
            return Engine::instance().openTable(m_directory, name, storage::OpenMode::ReadWrite);
        } catch (const EngineError& e) {
            if (e.code() != storage::code::InsufficientRights || !onPassword || !onPassword())
                throw;
        }
    }
}

// A protected library makes the record protected like it. A plain library with a protected record
// unprotects the record, with the same password retry as openTable. When both match, nothing is
// done.
void PracticeRecord::matchProtection(const std::string& name)
{
    Engine& engine = Engine::instance();
    const bool library = engine.tableProtected(m_databaseName, m_tableName);
    const bool record = engine.tableProtected(m_directory, name);
    if (library && !record) {
        engine.protectTableLike(m_directory, name, m_databaseName, m_tableName);
        return;
    }
    if (library || !record)
        return;
    for (;;) {
        try {
            engine.unprotectTable(m_directory, name);
            return;
        } catch (const EngineError& e) {
            if (e.code() != storage::code::InsufficientRights || !onPassword || !onPassword())
                throw;
        }
    }
}

void PracticeRecord::makeTable(const std::string& name, const TableSchema& schema)
{
    Engine& engine = Engine::instance();
    // The person's own: nobody else need read what they practise.
    std::error_code ec;
    // Errors from making the directory or setting its permissions are kept in ec and not raised.
    // Replacing the permissions with owner_all leaves group and others with none.
    std::filesystem::create_directories(m_directory, ec);
    std::filesystem::permissions(m_directory, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                                 ec);
    // An existing table is kept as it is, but its protection is matched on every call.
    if (!engine.tableExists(m_directory, name))
        engine.createTable(m_directory, name, schema);
    // A table made plain is never written before it is protected.
    matchProtection(name);
}

// Without create, a missing table gives null. The call to columnsOf is made only for its check,
// which throws on a foreign table.
std::unique_ptr<storage::Table> PracticeRecord::openPart(const std::string& suffix, const TableSchema& schema,
                                                         bool create)
{
    const std::string name = m_tableName + "." + suffix;
    if (create)
        makeTable(name, schema);
    else if (!Engine::instance().tableExists(m_directory, name))
        return nullptr;
    std::unique_ptr<storage::Table> table = openTable(name);
    columnsOf(*table, schema);
    return table;
}

bool PracticeRecord::open(bool create)
{
    Engine& engine = Engine::instance();
    const std::string names[] = {sessionsTable(), textsTable()};
    const TableSchema schemas[] = {sessionsSchema(), textsSchema()};
    // Any open tables are dropped before making, and m_checked limits the making and protection
    // matching to the first open(true) of this object.
    if (create && !m_checked) {
        m_sessions.reset();
        m_texts.reset();
        for (int t = 0; t < 2; ++t)
            makeTable(names[t], schemas[t]);
        m_checked = true;
    }
    // Both tables must exist before either is opened. Otherwise nothing is opened and false is
    // returned.
    if (!m_sessions || !m_texts) {
        for (const std::string& name : names)
            if (!engine.tableExists(m_directory, name))
                return false;
        m_sessions = openTable(names[0]);
        m_texts = openTable(names[1]);
        columnsOf(*m_sessions, schemas[0]);
        columnsOf(*m_texts, schemas[1]);
    }
    return true;
}

void PracticeRecord::addSession(const Session& session)
{
    open(true);
    const std::vector<std::size_t> at = columnsOf(*m_sessions, sessionsSchema());
    // The row is sized to the table's own fields, so any extra field stays null.
    std::vector<Value> values(m_sessions->schema().fields.size());
    values[at[0]] = std::to_string(session.text);
    // An empty part or title is stored as null, and the title is cut to 50 characters to fit its
    // field.
    values[at[1]] = session.part.isEmpty() ? Value() : Value(session.part.toStdString());
    values[at[2]] = session.title.isEmpty() ? Value() : Value(session.title.left(50).toStdString());
    values[at[3]] = storedTime(session.start);
    values[at[4]] = std::to_string(session.seconds);
    values[at[5]] = modeName(session.mode).toStdString();
    values[at[6]] = std::to_string(session.steps);
    // A score is clamped to 0..1 and written with three decimals, so 0.8567 is stored as "0.857".
    // Without a score the field stays null.
    if (session.score)
        values[at[7]] = QString::number(std::clamp(*session.score, 0.0, 1.0), 'f', 3).toStdString();
    values[at[8]] = std::to_string(session.words);
    values[at[9]] = session.missed.join(u'\n').toStdString();
    m_sessions->insert(std::nullopt, values);
}

// With a text id, rows are read through the text index, starting where the id's key is found.
// Without one, every row is read in the table's own order. Both read in batches of kBatch until
// after() returns nothing.
std::vector<PracticeRecord::Session> PracticeRecord::sessions(std::optional<std::int64_t> text)
{
    std::vector<Session> out;
    if (!open(false))
        return out;
    const std::vector<std::size_t> at = columnsOf(*m_sessions, sessionsSchema());
    const auto take = [&](const Row& row) {
        const auto v = [&](int field) -> const Value& { return row.values[at[std::size_t(field)]]; };
        Session s;
        s.text = v(0) ? QString::fromStdString(*v(0)).toLongLong() : 0;
        s.part = stringOf(v(1));
        s.title = stringOf(v(2));
        s.start = v(3) ? storedSeconds(*v(3)) : 0;
        s.seconds = integerOf(v(4));
        const QString mode = stringOf(v(5));
        // Any stored mode other than "recordar" or "iniciais", including null, reads as
        // Underscores.
        s.mode = mode == u"recordar" ? Mode::Recall : mode == u"iniciais" ? Mode::FirstLetters : Mode::Underscores;
        s.steps = integerOf(v(6));
        // A score that does not parse or lies outside 0..1 is left absent.
        if (v(7)) {
            bool ok = false;
            const double score = QString::fromStdString(*v(7)).toDouble(&ok);
            if (ok && score >= 0 && score <= 1)
                s.score = score;
        }
        s.words = integerOf(v(8));
        const QString missed = stringOf(v(9));
        // An empty text gives an empty list, since splitting it would give one empty word.
        if (!missed.isEmpty())
            s.missed = missed.split(u'\n');
        out.push_back(std::move(s));
    };
    std::optional<Row> row;
    if (text) {
        const std::string key = std::to_string(*text);
        m_sessions->setOrder(kTextIndex);
        row = m_sessions->seek(key);
        // seek may land on the next key when the id has no rows. The key check returns empty then.
        if (!row || row->values[at[0]] != key)
            return out;
        take(*row);
        for (storage::RowId last = row->id;;) {
            const std::vector<Row> next = m_sessions->after(last, kBatch, storage::Memos::Load);
            for (const Row& r : next) {
                // Index order keeps a text's rows together, so the first different key ends the
                // reading.
                if (r.values[at[0]] != key)
                    return out;
                take(r);
            }
            if (next.empty())
                return out;
            last = next.back().id;
        }
    }
    m_sessions->setOrder("");
    row = m_sessions->first();
    if (!row)
        return out;
    take(*row);
    for (storage::RowId last = row->id;;) {
        const std::vector<Row> next = m_sessions->after(last, kBatch, storage::Memos::Load);
        if (next.empty())
            return out;
        for (const Row& r : next)
            take(r);
        last = next.back().id;
    }
}

std::optional<PracticeRecord::Text> PracticeRecord::text(std::int64_t id)
{
    if (!open(false))
        return std::nullopt;
    const std::vector<std::size_t> at = columnsOf(*m_texts, textsSchema());
    const std::string key = std::to_string(id);
    m_texts->setOrder(kTextIndex);
    const std::optional<Row> row = m_texts->seek(key);
    // The key is compared because seek can stop at a different text.
    if (!row || row->values[at[0]] != key)
        return std::nullopt;
    Text t;
    t.title = stringOf(row->values[at[1]]);
    t.author = stringOf(row->values[at[2]]);
    t.settings = StudySettings::fromText(stringOf(row->values[at[3]]));
    // A null memory field leaves Text's memory as it was default-made.
    if (row->values[at[4]])
        t.memory = WordMemoryFormat::read(*row->values[at[4]]);
    return t;
}

// Title, author and settings are cut to their field sizes, and Alterado is stamped with the
// current time. A row already found by the index is updated, and any other id is inserted as a new
// row.
void PracticeRecord::saveText(std::int64_t id, const Text& text)
{
    open(true);
    const std::vector<std::size_t> at = columnsOf(*m_texts, textsSchema());
    const std::string key = std::to_string(id);
    std::vector<Value> values(m_texts->schema().fields.size());
    values[at[0]] = key;
    values[at[1]] = text.title.left(50).toStdString();
    values[at[2]] = text.author.left(40).toStdString();
    values[at[3]] = text.settings.toText().left(120).toStdString();
    values[at[4]] = WordMemoryFormat::write(text.memory);
    values[at[5]] = storedTime(QDateTime::currentSecsSinceEpoch());
    m_texts->setOrder(kTextIndex);
    const std::optional<Row> row = m_texts->seek(key);
    if (row && row->values[at[0]] == key)
        m_texts->update(row->id, values);
    else
        m_texts->insert(std::nullopt, values);
}
