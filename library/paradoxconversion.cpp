#include "library/paradoxconversion.h"

#include "library/paradoximport.h"
#include "platform/core/exception.h"
#include "platform/storage/paradox/paradoxtable.h"
#include "platform/storage/common/storage.h"
#include "platform/ui/messagedlg.h"

#include <QCoreApplication>

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <strings.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The file named `name` in `directory`, in any case of letters: tables
// copied from another system keep the case they had there.
std::optional<fs::path> findFile(const fs::path& directory, const std::string& name)
{
    std::error_code ec;
    if (fs::is_regular_file(directory / name, ec))
        return directory / name;
    for (const auto& entry : fs::directory_iterator(directory, ec))
        if (::strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0 && entry.is_regular_file(ec))
            return entry.path();
    return std::nullopt;
}

bool isParadox(const fs::path& file)
{
    unsigned char header[0x58] = {};
    std::ifstream in(file, std::ios::binary);
    in.read(reinterpret_cast<char*>(header), sizeof header);
    return storage::paradox::ParadoxTable::recognise(header, std::size_t(in.gcount()));
}

// The Paradox table's family: its data, memo, index and validity files,
// each the table's name with an extension of its own (.DB, .MB, .PX, .VAL,
// .X02, .Y02...). Not the engine's side files, whose names go on past it.
std::vector<fs::path> familyOf(const fs::path& table)
{
    const std::string stem = table.stem().string();
    std::vector<fs::path> family;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(table.parent_path(), ec)) {
        const fs::path& p = entry.path();
        const std::string extension = p.extension().string();
        if (!entry.is_regular_file(ec) || ::strcasecmp(p.stem().c_str(), stem.c_str()) != 0 ||
            extension.size() < 2 || extension.size() > 4)
            continue;
        bool plain = true;
        for (std::size_t i = 1; i < extension.size(); ++i)
            plain = plain && std::isalnum(static_cast<unsigned char>(extension[i]));
        if (plain)
            family.push_back(p);
    }
    return family;
}

// Keeps `file` under `target` as it is: a second name for the same bytes,
// or a copy where the file system has no second names.
void keep(const fs::path& file, const fs::path& target)
{
    if (::link(file.c_str(), target.c_str()) == 0)
        return;
    std::error_code ec;
    fs::copy_file(file, target, fs::copy_options::none, ec);
    if (ec)
        throw Exception("cannot keep " + file.string() + " in " + target.parent_path().string() + ": " +
                        ec.message());
}

QString pt(const char* text) { return QString::fromUtf8(text); }

constexpr const char* kBuilding = ".paradox-";

// The tables a conversion builds as "<table>.paradox-<its process number>",
// of processes that are gone: pid > 0 for such a table.
std::vector<std::string> abandonedBuilds(const fs::path& directory, const std::string& table)
{
    std::vector<std::string> names;
    const std::string prefix = table + kBuilding;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(directory, ec)) {
        const std::string name = entry.path().filename().string();
        if (name.compare(0, prefix.size(), prefix) != 0)
            continue;
        const std::string digits = name.substr(prefix.size());
        if (digits.empty() || digits.find_first_not_of("0123456789") != std::string::npos)
            continue;  // a side file of such a table
        const long pid = std::strtol(digits.c_str(), nullptr, 10);
        if (pid > 0 && pid != ::getpid() && ::kill(pid_t(pid), 0) != 0 && errno == ESRCH)
            names.push_back(name);
    }
    return names;
}

// A conversion whose process died after the originals had gone into their
// folder and before the new table took its name: the new table was whole
// by then, so it takes its name now. True when it did.
bool finishInterrupted(storage::Engine& engine, const std::string& database, const fs::path& directory,
                       const std::string& table)
{
    if (!findFile(directory / ParadoxConversion::kOriginalsFolder, table))
        return false;
    for (const std::string& name : abandonedBuilds(directory, table)) {
        try {
            engine.renameTable(database, name, table);
            return true;
        } catch (const storage::EngineError&) {
            // Another program finished it first, or it is open: try no more.
            return false;
        }
    }
    return false;
}

}  // namespace

bool ParadoxConversion::convertIfParadox(const QString& databaseName, const QString& tableName)
{
    storage::Engine& engine = storage::Engine::instance();
    const std::string database = databaseName.toStdString();
    const std::string table = tableName.toStdString();
    fs::path directory;
    try {
        directory = engine.resolveDatabase(database);
    } catch (const storage::EngineError&) {
        return false;  // the opening tells of an unknown alias
    }
    const std::optional<fs::path> found = findFile(directory, table);
    if (!found) {
        finishInterrupted(engine, database, directory, table);
        return false;
    }
    if (!isParadox(*found))
        return false;
    // What conversions of processes that died half way left is dropped.
    for (const std::string& name : abandonedBuilds(directory, table)) {
        try {
            engine.dropTable(database, name);
        } catch (const storage::EngineError&) {
        }
    }

    // The new table is made whole under a name of its own first; nothing of
    // the person's files is touched until it is.
    const std::string building = table + kBuilding + std::to_string(::getpid());
    if (engine.tableExists(database, building))
        engine.dropTable(database, building);
    const auto dropBuilding = [&] {
        try {
            engine.dropTable(database, building);
        } catch (const storage::EngineError&) {
            // The failure that brought us here is the one to report.
        }
    };
    ParadoxImport::Result result;
    try {
        result = ParadoxImport::run(found->string(), databaseName, QString::fromStdString(building));
    } catch (...) {
        dropBuilding();
        throw;
    }

    // The originals go into the folder beside it under a second name, then
    // leave the directory, the data file last; the new table takes its place.
    const fs::path originals = directory / kOriginalsFolder;
    const std::vector<fs::path> family = familyOf(*found);
    std::vector<fs::path> kept;
    std::vector<fs::path> removed;
    try {
        std::error_code ec;
        fs::create_directory(originals, ec);
        if (ec)
            throw Exception("cannot make the folder " + originals.string() + ": " + ec.message());
        for (const fs::path& file : family) {
            const fs::path target = originals / file.filename();
            if (fs::exists(target, ec))
                throw Exception("the folder " + originals.string() + " already holds a file " +
                                file.filename().string() + "; the library was left in the Paradox format");
            keep(file, target);
            kept.push_back(target);
        }
        for (const fs::path& file : family)
            if (file != *found && fs::remove(file, ec))
                removed.push_back(file);
        if (!fs::remove(*found, ec))
            throw Exception("cannot move " + found->string() + " into " + originals.string() + ": " + ec.message());
        removed.push_back(*found);
        engine.renameTable(database, building, table);
    } catch (...) {
        // Everything back as it was: the originals in their place, the
        // folder without the second names, no new table.
        for (const fs::path& file : removed)
            keep(originals / file.filename(), file);
        std::error_code ec;
        for (const fs::path& target : kept)
            fs::remove(target, ec);
        fs::remove(originals, ec);  // only when it is empty
        dropBuilding();
        throw;
    }

    QString message = pt("A biblioteca de textos \"%1\" estava no formato Paradox e foi convertida para o formato "
                         "deste programa: %2 de %3 textos foram trazidos.\n\nOs arquivos originais foram guardados, "
                         "sem alteração, na pasta \"%4\":\n%5")
                          .arg(QString::fromStdString(found->filename().string()))
                          .arg(result.imported)
                          .arg(result.read)
                          .arg(QString::fromLatin1(kOriginalsFolder), QString::fromStdString(originals.string()));
    if (!result.refused.empty()) {
        message += pt("\n\nNão puderam ser trazidos:");
        for (const ParadoxImport::Refused& r : result.refused)
            message += pt("\nlinha %1 (%2): %3").arg(r.row).arg(r.title, r.reason);
    }
    messageDlg(message, MsgDlgType::mtInformation, mbOK);
    return true;
}
