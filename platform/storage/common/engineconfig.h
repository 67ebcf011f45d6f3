#pragma once
// The engine's configuration: the aliases (name -> place: a directory, or a
// server's connection URI, as ServerAddress tells them apart) and the
// directory of the engine library, kept in an INI file:
//
//   [Aliases]
//   Tessalind=/home/ana/.local/share/tessalind
//   Turma=postgresql://escola.example/poemas?sslmode=verify-full
//   [Engine]
//   DLLPATH=/opt/tessalind/lib
//
// The file is $TESSALIND_ENGINE_CONFIG when set, else
// $XDG_CONFIG_HOME/tessalind/engine.ini (~/.config when unset). With no file,
// the built-in default holds the alias "Tessalind" over
// $XDG_DATA_HOME/tessalind (~/.local/share when unset). Alias names compare
// without regard to ASCII case; a name is UTF-8 text of at most 255 bytes. A
// byte-order mark at the start of the file is skipped. Only a regular file
// of at most kMaxFileBytes is read: a directory, a device or a pipe is
// refused before anything is read from it. Saving writes a temporary file
// beside the configuration (beside the file a symbolic link leads to, which
// stays a link), with the file's permissions, flushes it and renames it
// over, then flushes the directory: a reader never sees half a file, and a
// crash leaves the old file or the new.
//
// Both the program (for DLLPATH, before the library is loaded) and the engine
// library read it through this class; the engine asks for it at every call,
// and current() parses the file again only when it has changed.

#include <cstddef>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace storage {

class EngineConfig {
public:
    // Orders alias names without regard to ASCII case, as they compare.
    struct NameLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Aliases = std::map<std::string, std::string, NameLess>;

    // The largest configuration file read (some megabytes hold a million aliases).
    static constexpr std::size_t kMaxFileBytes = std::size_t(64) << 20;
    static constexpr std::size_t kMaxNameBytes = 255;

    static std::string configPath();
    static std::string defaultDataDirectory();

    // The configuration at configPath(), or the default when there is no file.
    // A file that cannot be read or parsed raises EngineError. The file is
    // read and parsed again only when the path, the file or its size or
    // times of change differ from the last call's; otherwise the same
    // object is given back.
    static std::shared_ptr<const EngineConfig> current();
    // A copy of current(), to change and save.
    static EngineConfig load();
    // Parses INI text, in time linear in its length; `origin` names the file
    // in error messages.
    static EngineConfig parse(const std::string& text, const std::string& origin);

    bool isDefault() const { return m_default; }
    const Aliases& aliases() const { return m_aliases; }
    std::optional<std::string> alias(const std::string& name) const;
    const std::optional<std::string>& dllPath() const { return m_dllPath; }

    // Validate and change; save() writes the result to configPath().
    void setAlias(const std::string& name, const std::string& directory);
    void removeAlias(const std::string& name);  // AliasNotFound when absent
    void save() const;
    std::string serialize() const;

private:
    bool m_default = true;
    Aliases m_aliases;
    std::optional<std::string> m_dllPath;
};

}  // namespace storage
