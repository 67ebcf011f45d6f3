#include "tests/layers/layercheck.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>
#include <utility>

namespace fs = std::filesystem;

namespace {

// The layers. Each folder names the folders it uses directly; what those use
// it may use too. A folder counts by the longest entry its path starts with,
// so dbcontrols/grid/ is its own layer and dbcontrols/ alone is the file that
// registers all the record dialogs. memorize/ and richtext/ stand side by
// side and use neither each other nor the generic data-aware controls;
// dbcontrols/intl/ holds the texts of every generic control, the rich
// edit's included, and so stands below richtext/.
const std::map<std::string, std::vector<std::string>>& layers()
{
    static const std::map<std::string, std::vector<std::string>> table = {
        // The platform stand-ins: they know nothing of the program.
        {"platform/core", {}},
        {"platform/ui", {"platform/core"}},
        // The rich edit control goes by the windowing system's rule of which
        // keys type text, as every edit of the program does.
        {"platform/richedit", {"platform/ui"}},
        {"platform/storage/common", {"platform/core"}},
        {"platform/storage/loader", {"platform/storage/common"}},
        // The SQLite engine knows a Paradox file where it expects a table by
        // the Paradox reader, which is no engine of its own.
        {"platform/storage/sqlite", {"platform/storage/common", "platform/storage/paradox"}},
        {"platform/storage/paradox", {"platform/storage/common"}},
        // The engine of libraries on a PostgreSQL server, on libpq.
        {"platform/storage/postgres", {"platform/storage/common"}},
        {"platform/storage", {"platform/storage/loader", "platform/storage/sqlite", "platform/storage/paradox",
                              "platform/storage/postgres"}},
        {"resources", {}},
        // The program sees storage through its interface (common/) only.
        {"dataset", {"platform/ui", "platform/storage/common"}},
        {"dbcontrols/intl", {}},
        {"memorize", {"platform/ui", "platform/richedit", "resources"}},
        {"richtext", {"dataset", "dbcontrols/intl", "platform/richedit", "resources"}},
        {"dbcontrols/common", {"dataset", "dbcontrols/intl", "platform/richedit", "resources"}},
        {"dbcontrols/grid", {"dbcontrols/common"}},
        {"dbcontrols/filter", {"dbcontrols/common"}},
        {"dbcontrols/locate", {"dbcontrols/common"}},
        {"dbcontrols/navigator", {"dbcontrols/common"}},
        {"dbcontrols/search", {"dbcontrols/grid", "dbcontrols/locate"}},
        {"dbcontrols/recordview", {"dbcontrols/navigator", "richtext"}},
        {"dbcontrols", {"dbcontrols/filter", "dbcontrols/locate", "dbcontrols/navigator", "dbcontrols/search",
                        "dbcontrols/recordview"}},
        // The study: its window and the person's practice record, which it
        // keeps through the storage interface, beside the drill it builds on.
        {"study", {"memorize", "platform/storage/common"}},
        // Review on schedule: the scheduler, the cards of a text, the log of
        // reviews and the day's list, its window and pictures; it starts the
        // study window on a card.
        {"review", {"study", "platform/storage/common"}},
        // The program reads a library left in the Paradox format straight
        // from its files, to bring it over.
        {"library", {"dbcontrols", "memorize", "richtext", "review", "study", "platform/storage/paradox"}},
        {"app", {"library"}},
        {"tools", {"library", "memorize", "review", "study"}},
        {"packaging", {}},
        // Beside the layers: what tests share, and what measures or fuzzes
        // any part of the program.
        {"tests/support", {"memorize", "platform/ui"}},
        {"tests/layers", {"tests/support"}},
        {"bench", {"library", "review", "study", "tests/support", "tests/platform/storage/paradox"}},
        {"fuzz", {"dbcontrols", "memorize", "platform/storage", "review", "study", "tests/support", "tests/dbcontrols/locate"}},
    };
    return table;
}

// Any test may build its fixture on the program's texts table, which uses no
// widget, so that the generic controls are tried on the rows they serve.
const std::set<std::string>& testFixtures()
{
    static const std::set<std::string> files = {"library/textstable.h", "library/textsinstaller.h"};
    return files;
}

// What the tests of a layer may use beyond it: the navigator's buttons are
// tried on a table that a filter dialog has narrowed.
const std::map<std::string, std::vector<std::string>>& testsAlsoUse()
{
    static const std::map<std::string, std::vector<std::string>> table = {
        {"dbcontrols/navigator", {"dbcontrols/filter"}},
    };
    return table;
}

bool startsWithFolder(const std::string& path, const std::string& folder)
{
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

// The layer a file belongs to: the longest table entry its path lies under,
// or "" when none.
std::string layerOf(const std::string& path)
{
    std::string best;
    for (const auto& [folder, uses] : layers())
        if (startsWithFolder(path, folder) && folder.size() > best.size())
            best = folder;
    return best;
}

const std::set<std::string>& allowed(const std::string& layer)
{
    static std::map<std::string, std::set<std::string>> closures;
    auto found = closures.find(layer);
    if (found != closures.end())
        return found->second;
    std::set<std::string> reach = {layer};
    std::vector<std::string> pending = {layer};
    while (!pending.empty()) {
        const std::string next = pending.back();
        pending.pop_back();
        const auto entry = layers().find(next);
        if (entry == layers().end())
            continue;
        for (const std::string& used : entry->second)
            if (reach.insert(used).second)
                pending.push_back(used);
    }
    return closures.emplace(layer, std::move(reach)).first->second;
}

// The unit a path counts in: its layer, or "tests/<layer>" for the tests of
// a layer, or "" when it lies in no folder of the table.
std::string unitOf(const std::string& path)
{
    const std::string layer = layerOf(path);
    if (!layer.empty() || !startsWithFolder(path, "tests"))
        return layer;
    const std::string tested = layerOf(path.substr(std::string("tests/").size()));
    return tested.empty() ? std::string() : "tests/" + tested;
}

// Whether `file` may include `included`: what its layer reaches; for the
// tests of a layer, what that layer reaches, the tests of those layers, the
// tests' shared support and the fixtures.
bool mayInclude(const std::string& file, const std::string& included, std::string& reason)
{
    const std::string from = unitOf(file);
    const std::string to = unitOf(included);
    if (from.empty()) {
        reason = "lies in no folder of the layers";
        return false;
    }
    if (to.empty()) {
        reason = "includes \"" + included + "\", which lies in no folder of the layers";
        return false;
    }
    if (allowed(from).count(to))
        return true;
    if (startsWithFolder(from, "tests") && !layers().count(from)) {
        const std::string tested = from.substr(std::string("tests/").size());
        const std::string testedOfTo = startsWithFolder(to, "tests") ? to.substr(std::string("tests/").size()) : "";
        if (testFixtures().count(included) || allowed("tests/support").count(to) || allowed(tested).count(to) ||
            (!layers().count(to) && allowed(tested).count(testedOfTo)))
            return true;
        const auto extra = testsAlsoUse().find(tested);
        if (extra != testsAlsoUse().end())
            for (const std::string& layer : extra->second)
                if (allowed(layer).count(to))
                    return true;
    }
    reason = from + "/ may not include \"" + included + "\" (" + to + "/ is above or beside it)";
    return false;
}

bool isSource(const fs::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".cpp" || ext == ".c" || ext == ".cc";
}

} // namespace

std::string LayerCheck::Violation::text() const
{
    return file + ":" + std::to_string(line) + ": " + reason;
}

LayerCheck::LayerCheck(std::string root) : m_root(std::move(root)) {}

std::vector<LayerCheck::Violation> LayerCheck::checkFile(const std::string& relativePath) const
{
    std::ifstream in(fs::path(m_root) / relativePath);
    if (!in)
        throw std::runtime_error("cannot read " + relativePath);
    // Only quoted includes with a folder: <…> are the system's and Qt's, and
    // a bare name is a generated window layout (ui_….h) or a file beside it.
    static const std::regex include(R"re(^\s*#\s*include\s*"([^"]+/[^"]+)")re");
    std::vector<Violation> found;
    std::string text;
    for (int line = 1; std::getline(in, text); ++line) {
        std::smatch match;
        if (!std::regex_search(text, match, include))
            continue;
        std::string reason;
        if (!mayInclude(relativePath, match[1], reason))
            found.push_back({relativePath, line, match[1], reason});
    }
    return found;
}

std::vector<LayerCheck::Violation> LayerCheck::run() const
{
    std::vector<std::string> files;
    const fs::path root(m_root);
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with(".") || name == "build")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && isSource(it->path()))
            files.push_back(fs::relative(it->path(), root).generic_string());
    }
    std::sort(files.begin(), files.end());
    std::vector<Violation> all;
    for (const std::string& file : files) {
        std::vector<Violation> found = checkFile(file);
        all.insert(all.end(), found.begin(), found.end());
    }
    return all;
}
