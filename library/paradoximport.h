#pragma once
// Brings the texts of a table in the Paradox format (the old program's
// Memorizar.DB with its memo file) into a texts table of this program.
//
// The Paradox table must have the texts' five fields (matched by name,
// without regard to case): four alpha fields and a memo. Its rows are
// appended in their stored order through a texts table object, the same
// record cursor the register window uses, so every check a text meets
// there holds here. The whole import is one transaction: it lands whole or
// not at all. A row the cursor refuses (a field without a value, a stored
// picture it does not match, a memo that could not be read) is reported
// with its number and reason, nothing of it is stored, and the rest goes
// on. A memo holding RTF is stored as it is; a plain memo as its text.
#include <QString>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class ParadoxImport {
public:
    struct Refused {
        std::int64_t row = 0;  // from 1, in the Paradox table's order
        QString title;
        QString reason;
    };
    struct Result {
        std::int64_t read = 0;
        std::int64_t imported = 0;  // stored, or would be on a dry run
        std::vector<Refused> refused;
    };
    // Called every few rows with the rows read so far and those the table's
    // header counts.
    using Progress = std::function<void(std::int64_t read, std::int64_t total)>;

    // Appends the texts of `paradoxFile` to databaseName/tableName, creating
    // that table when it is missing. On a dry run everything is done and
    // checked as it would be, then taken back: nothing of the library
    // changes, and a missing table is made apart, in a scratch directory.
    // Raises Exception (EngineError for the engine's) when the table cannot
    // be read at all (damaged, protected by a Paradox password, without
    // the texts' fields) or the target cannot be written; then nothing of
    // the import is stored.
    static Result run(const std::string& paradoxFile, const QString& databaseName, const QString& tableName,
                      bool dryRun = false, const Progress& progress = {});

    // The texts' fields, in the order of the texts table.
    static const std::vector<QString>& fieldNames();
};
