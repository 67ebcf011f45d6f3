// Tables in the Paradox format, as the old program kept its library: look
// at one, list its rows, and bring its texts over into a table of ours.
#include "tools/tessalind-admin/command.h"

#include "library/paradoximport.h"
#include "platform/core/exception.h"
#include "platform/storage/paradox/paradoxtable.h"
#include "platform/storage/common/storage.h"

#include <iostream>
#include <unistd.h>

using storage::paradox::ParadoxField;
using storage::paradox::ParadoxTable;
using storage::paradox::ParadoxValue;

namespace {

// The reading of a protected table's rows needs the scrambling of its
// blocks undone, which this version cannot do; with or without a password
// the answer is the same, so none is asked for.
void refuseProtected(const ParadoxTable& table, bool withoutPassword)
{
    // Unprotected tables pass silently. A protected one throws before any row is read, so the
    // callers change nothing.
    if (!table.isProtected())
        return;
    throw Exception(table.path() + " is protected by a Paradox password, which this version cannot read yet" +
                    (withoutPassword ? " (not even with --without-password)" : "") +
                    "; nothing was read or changed");
}

const AdminCommand paradoxInfo{
    "paradox info", "FILE [--without-password]",
    "a Paradox table's version, code page, protection, fields (name, type, size) and row count",
    [](std::vector<std::string> args) {
        // The flag is removed only so that `expectArgs` does not reject it as an unknown option.
        // It has no effect here.
        takeFlag(args, "--without-password");  // the header is never scrambled
        expectArgs(args, 1, paradoxInfo);
        const ParadoxTable table = ParadoxTable::open(args[0]);
        std::cout << "File: " << table.path() << '\n'
                  << "Version: " << table.version() << '\n'
                  << "Code page: " << table.codePage() << '\n'
                  << "Protection: "
                  << (table.isProtected() ? "a Paradox password (this version cannot read its rows yet)" : "none")
                  << '\n'
                  << "Memo file: " << table.memoPath().value_or("none") << '\n'
                  << "Block size: " << table.blockSize() << '\n'
                  << "Key fields: " << table.keyFields() << '\n'
                  << "Rows: " << table.headerRowCount() << '\n'
                  << "Fields:\n";
        for (const ParadoxField& field : table.fields())
            std::cout << "  " << field.name << '\t' << ParadoxField::typeName(field.type) << '\t'
                      << field.declaredSize() << '\n';
        return 0;
    },
    false};

const AdminCommand paradoxRows{
    "paradox rows", "FILE [--without-password]",
    "every row of a Paradox table: a line of field names, then a line per row (tab-separated)",
    [](std::vector<std::string> args) {
        // The flag is kept only to word the refusal of a protected table.
        const bool withoutPassword = takeFlag(args, "--without-password");
        expectArgs(args, 1, paradoxRows);
        const ParadoxTable table = ParadoxTable::open(args[0]);
        refuseProtected(table, withoutPassword);
        const std::vector<ParadoxField>& fields = table.fields();
        for (std::size_t f = 0; f < fields.size(); ++f)
            std::cout << (f ? "\t" : "") << oneLine(fields[f].name);
        std::cout << '\n';
        // This counts values, not rows: a row with two unreadable fields adds 2.
        int unread = 0;
        table.readRows([&](std::int64_t number, const std::vector<ParadoxValue>& values) {
            for (std::size_t f = 0; f < values.size(); ++f) {
                const ParadoxValue& v = values[f];
                std::cout << (f ? "\t" : "");
                // An unreadable value leaves its column empty on standard output, keeping the
                // columns aligned, and is named on standard error with its row and field.
                if (!v.error.empty()) {
                    ++unread;
                    std::cerr << "row " << number << ", field " << fields[f].name << ": " << v.error << '\n';
                } else if (!v.null && ParadoxField::isBlob(fields[f].type) && !ParadoxField::isMemo(fields[f].type)) {
                    std::cout << v.length;
                } else if (!v.null && fields[f].type == storage::paradox::ParadoxFieldType::Bytes) {
                    std::cout << v.bytes.size();
                } else {
                    std::cout << oneLine(v.text);
                }
            }
            std::cout << '\n';
            return true;
        });
        // The error comes after the listing, so the readable rows are already on standard output
        // when the exit status becomes 1.
        if (unread)
            throw Exception(std::to_string(unread) + (unread == 1 ? " value" : " values") + " of " + table.path() +
                            " could not be read; the rest is listed");
        return 0;
    },
    false};

const AdminCommand tableImportParadox{
    "table import-paradox", "FILE ALIAS TABLE [--dry-run] [--without-password]",
    "append the texts of a Paradox table (the old Memorizar.DB) to a texts table, created when missing",
    [](std::vector<std::string> args) {
        const bool dryRun = takeFlag(args, "--dry-run");
        const bool withoutPassword = takeFlag(args, "--without-password");
        expectArgs(args, 3, tableImportParadox);
        // The Paradox file is opened for this check before the import runs, so a protected file
        // fails before any texts table is created or written.
        refuseProtected(ParadoxTable::open(args[0]), withoutPassword);
        // Progress goes to standard error and only to a terminal. A redirected standard error gets
        // none.
        const bool terminal = ::isatty(STDERR_FILENO);
        bool progressShown = false;
        const auto progress = [&](std::int64_t read, std::int64_t total) {
            // A line of its own on a terminal, for a table that takes a while.
            if (!terminal || total < 1000)
                return;
            // The "\r" rewrites the same line for each update, and a table under 1000 rows shows
            // nothing.
            std::cerr << "\r" << read << " of " << total << " rows read" << std::flush;
            progressShown = true;
        };
        const ParadoxImport::Result result = ParadoxImport::run(
            args[0], QString::fromStdString(args[1]), QString::fromStdString(args[2]), dryRun, progress);
        // The closing line break lets the following output start on a fresh line after the
        // overwritten progress line.
        if (progressShown)
            std::cerr << '\n';
        for (const ParadoxImport::Refused& r : result.refused)
            std::cout << "row " << r.row << " (" << r.title.toStdString() << ") refused: " << r.reason.toStdString()
                      << '\n';
        // Example: a dry run reading 10 rows with 2 refused prints "dry run, nothing changed: rows
        // read: 10, would be imported: 8, refused: 2", if `imported` counts the rows not refused.
        std::cout << (dryRun ? "dry run, nothing changed: " : "") << "rows read: " << result.read
                  << ", " << (dryRun ? "would be imported: " : "imported: ") << result.imported
                  << ", refused: " << result.refused.size() << '\n';
        return 0;
    }};

}  // namespace
