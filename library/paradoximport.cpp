/*
 * Imports the rows of a Paradox texts table into a texts table of this program inside one write
 * transaction. columnsOf maps each of the five field names to its Paradox column and checks the
 * column's type. run opens the source and checks that it can be read, makes the target when it is
 * missing, then appends the source rows one by one through a TwwTable and records each refused row
 * in the Result. At the end the transaction is committed, or rolled back on a dry run or when an
 * error escapes a row. A dry run on a missing table uses a ScratchDirectory, whose directory and
 * contents are deleted when run returns.
 */
#include "library/paradoximport.h"

#include "dataset/field.h"
#include "dataset/memofield.h"
#include "dataset/wwtable.h"
#include "library/textstable.h"
#include "platform/core/exception.h"
#include "platform/richedit/rtfreader.h"
#include "platform/storage/paradox/paradoxtable.h"
#include "platform/storage/common/storage.h"

#include <QObject>

#include <filesystem>
#include <optional>

using storage::paradox::ParadoxField;
using storage::paradox::ParadoxFieldType;
using storage::paradox::ParadoxTable;
using storage::paradox::ParadoxValue;

namespace {

// How often the progress is told.
constexpr std::int64_t kProgressEvery = 100;

// The column of each of the texts' fields in the Paradox table, checked.
std::vector<std::size_t> columnsOf(const ParadoxTable& table)
{
    // columns[i] belongs to fieldNames()[i], so run can take columns[0] as Titulo and columns[4]
    // as Texto.
    std::vector<std::size_t> columns;
    for (const QString& name : ParadoxImport::fieldNames()) {
        std::optional<std::size_t> found;
        // When several fields match the name without regard to case, the last of them is used.
        for (std::size_t i = 0; i < table.fields().size(); ++i)
            if (QString::fromStdString(table.fields()[i].name).compare(name, Qt::CaseInsensitive) == 0)
                found = i;
        if (!found)
            throw Exception("the Paradox table " + table.path() + " has no field '" + name.toStdString() +
                            "'; a table of texts has the fields Titulo, Autor, Assunto, PrimeiraLinha and Texto");
        const ParadoxField& field = table.fields()[*found];
        // Only Texto has to be a memo; the other four have to be Alpha fields.
        const bool memo = name == QLatin1String("Texto");
        if (memo ? !ParadoxField::isMemo(field.type) : field.type != ParadoxFieldType::Alpha)
            throw Exception("the field '" + field.name + "' of the Paradox table " + table.path() + " is a " +
                            ParadoxField::typeName(field.type) + " field, where a table of texts has " +
                            (memo ? "a memo" : "an alpha field"));
        columns.push_back(*found);
    }
    return columns;
}

// A scratch directory, removed with what is in it.
class ScratchDirectory {
public:
    ScratchDirectory()
    {
        // mkdtemp replaces the trailing XXXXXX in place, which is why the pattern is written
        // through data().
        std::string pattern = (std::filesystem::temp_directory_path() / "tessalind-import-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            throw Exception("cannot make a scratch directory for the dry run");
        m_path = pattern;
    }
    ~ScratchDirectory()
    {
        std::error_code ec;
        // The error_code overload keeps the destructor from throwing.
        std::filesystem::remove_all(m_path, ec);
    }
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

}  // namespace

const std::vector<QString>& ParadoxImport::fieldNames()
{
    static const std::vector<QString> names{QStringLiteral("Titulo"), QStringLiteral("Autor"),
                                            QStringLiteral("Assunto"), QStringLiteral("PrimeiraLinha"),
                                            QStringLiteral("Texto")};
    return names;
}

ParadoxImport::Result ParadoxImport::run(const std::string& paradoxFile, const QString& databaseName,
                                         const QString& tableName, bool dryRun, const Progress& progress)
{
    const ParadoxTable source = ParadoxTable::open(paradoxFile);
    const std::vector<std::size_t> columns = columnsOf(source);
    // A table that cannot be read (a protected one) is refused before
    // anything is made.
    source.readRows([](std::int64_t, const std::vector<ParadoxValue>&) { return false; });

    storage::Engine& engine = storage::Engine::instance();
    std::optional<ScratchDirectory> scratch;
    QString database = databaseName;
    // An existing table is written to even on a dry run; the rollback at the end takes its new
    // rows back.
    if (!engine.tableExists(databaseName.toStdString(), tableName.toStdString())) {
        if (dryRun) {
            scratch.emplace();
            // The scratch directory's path itself serves as the database name.
            database = QString::fromStdString(scratch->path());
        }
        engine.createTable(database.toStdString(), tableName.toStdString(), TextsTable::schema());
    }

    // owner is declared after scratch, so the table object it owns is destroyed before the scratch
    // directory is removed.
    QObject owner;
    TwwTable* texts = TextsTable::make(&owner, QStringLiteral("TabMemoria"), database, tableName);
    texts->Open();
    std::vector<TField*> fields;
    for (const QString& name : fieldNames())
        fields.push_back(texts->FieldByName(name));
    // Texto comes last in fieldNames, so the last entry is the memo field.
    auto* memo = qobject_cast<TMemoField*>(fields.back());

    Result result;
    texts->BeginWrites();
    try {
        source.readRows([&](std::int64_t number, const std::vector<ParadoxValue>& values) {
            ++result.read;
            // The title is taken before any check, so a refused row can still be reported by its
            // title.
            const QString title = QString::fromStdString(values[columns[0]].text);
            const ParadoxValue& text = values[columns[4]];
            // A row whose memo could not be read counts as read but is never appended.
            if (!text.error.empty()) {
                result.refused.push_back({number, title, QStringLiteral("its Texto could not be read: %1")
                                                             .arg(QString::fromStdString(text.error))});
            } else {
                texts->Append();
                // The condition f + 1 < size covers the four alpha fields and leaves out Texto,
                // which is set below.
                for (std::size_t f = 0; f + 1 < fields.size(); ++f)
                    fields[f]->setAsString(QString::fromStdString(values[columns[f]].text));
                const QByteArray stored = QByteArray::fromStdString(text.bytes);
                memo->setAsBytes(RtfReader::looksLikeRtf(stored) ? stored : QByteArray::fromStdString(text.text));
                try {
                    texts->Post();
                    ++result.imported;
                } catch (const storage::EngineError& e) {
                    // Only a refusal of this row's values; anything else
                    // (a disk that failed, a table kept busy) ends the import.
                    if (e.code() != storage::code::ValueTooLong && e.code() != storage::code::InvalidValue &&
                        e.code() != storage::code::KeyViolation)
                        throw;
                    // Cancelling drops the pending row so that the next Append starts clean; the
                    // transaction and the loop go on.
                    texts->Cancel();
                    result.refused.push_back({number, title, QString::fromStdString(e.text())});
                } catch (const Exception& e) {
                    texts->Cancel();
                    result.refused.push_back({number, title, QString::fromStdString(e.message())});
                }
            }
            // Rows are counted as read, refused ones included. With 250 rows, progress is called
            // at 100 and 200 here, then with 250 after the loop.
            if (progress && result.read % kProgressEvery == 0)
                progress(result.read, source.headerRowCount());
            return true;
        });
        if (dryRun)
            texts->RollbackWrites();
        else
            texts->CommitWrites();
    } catch (...) {
        // An error thrown in the middle of a row can leave that row pending; it is cancelled
        // before the rollback.
        if (texts->State() == dsInsert || texts->State() == dsEdit)
            texts->Cancel();
        try {
            texts->RollbackWrites();
        } catch (const Exception&) {
            // The failure that brought us here is the one to report.
        }
        throw;
    }
    if (progress)
        progress(result.read, source.headerRowCount());
    return result;
}
