#pragma once
// The record of a person's practice with the texts of one library table:
// every study session, and for each text its word memory and the settings
// of its last session.
//
// It lives with the person, not with the library (which may be read-only,
// or shared): tables of the storage engine in the person's data directory,
// $XDG_DATA_HOME/tessalind/practice/<library>/, named after the library's
// table (Memorizar.DB.sessions and Memorizar.DB.texts). The record of a
// protected library is protected with the library's own password, which
// never leaves the engine (Engine::protectTableLike): nothing of its texts,
// titles or words is ever written there in clear. A record made while the
// library was plain is protected when the library is found protected, and
// written plain again when the library is found plain.
//
// Texts are named by the engine's row id of their row in the library, which
// stays with the text through edits; parts of a text by WordMemory's part
// names, which stay with its words.

#include "study/studysettings.h"
#include "study/wordmemory.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace storage {
class Table;
struct TableSchema;
}

class PracticeRecord {
public:
    enum class Mode { Underscores, FirstLetters, Recall };
    // The mode's name as stored and listed: "ocultar", "iniciais", "recordar".
    static QString modeName(Mode mode);

    struct Session {
        std::int64_t text = 0;        // the text's row id in the library
        QString part;                 // empty: the whole text
        QString title;                // the text's title at the time
        std::int64_t start = 0;       // seconds since 1970, UTC
        int seconds = 0;              // how long it lasted
        Mode mode = Mode::Underscores;
        int steps = 0;                // the steps of the hiding
        std::optional<double> score;  // from 0 to 1; none without a check or a whole hiding
        int words = 0;                // the words studied
        QStringList missed;           // the words missed, in the text's order
        bool operator==(const Session&) const = default;
    };

    struct Text {
        QString title;
        QString author;
        WordMemory memory;
        StudySettings settings;
    };

    // The record of library table databaseName/tableName (an alias, or a
    // directory), in `directory` (by default the person's). Nothing is
    // opened or made until it is first used.
    PracticeRecord(std::string databaseName, std::string tableName, std::string directory = defaultDirectory());
    ~PracticeRecord();
    PracticeRecord(const PracticeRecord&) = delete;
    PracticeRecord& operator=(const PracticeRecord&) = delete;

    static std::string defaultDirectory();

    // Asked when the record is protected by a password the run does not
    // know (the library's old password, after the library was unprotected
    // or given a new one): true when passwords were given and the opening
    // should try again.
    std::function<bool()> onPassword;

    void addSession(const Session& session);
    // The sessions in the order they were recorded: all of them, or those of
    // one text. Empty when nothing was recorded yet.
    std::vector<Session> sessions(std::optional<std::int64_t> text = std::nullopt);

    // A text's memory and settings; nullopt for a text never studied.
    // Raises Exception when its stored memory is damaged.
    std::optional<Text> text(std::int64_t id);
    void saveText(std::int64_t id, const Text& text);

    // The engine's database and table names of the record's two tables.
    const std::string& databaseDirectory() const { return m_directory; }
    std::string sessionsTable() const;
    std::string textsTable() const;

    // A further table of the record, <table>.<suffix> beside the two above,
    // made with `schema` when missing (with `create`) and protected as the
    // library is, as they are: what the review on schedule keeps of the
    // practice goes with it, as safe. nullptr when it does not exist and
    // `create` is false. Raises Exception for a table of that name this
    // program did not make.
    std::unique_ptr<storage::Table> openPart(const std::string& suffix, const storage::TableSchema& schema,
                                             bool create);
    // Where each field of `wanted` stands in `table`, read from disk;
    // raises Exception naming a field it lacks.
    static std::vector<std::size_t> columnsOf(const storage::Table& table, const storage::TableSchema& wanted);

private:
    // Opens the tables; with `create`, makes them when missing (and sets
    // their protection as the library's). False when they do not exist.
    bool open(bool create);
    std::unique_ptr<storage::Table> openTable(const std::string& name);
    // Makes the table when missing and sets its protection as the library's.
    void makeTable(const std::string& name, const storage::TableSchema& schema);
    void matchProtection(const std::string& name);

    std::string m_databaseName;
    std::string m_tableName;
    std::string m_directory;
    std::unique_ptr<storage::Table> m_sessions;
    std::unique_ptr<storage::Table> m_texts;
    bool m_checked = false;  // made, and protected as the library, in this run
};
