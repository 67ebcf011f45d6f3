// The engine's configuration file: any bytes either parse or raise the
// engine's error, and what parses is written back and read again unchanged.
// Any bytes taken as a server's address show without a password or key
// passphrase, and showing them again changes nothing.
#include "platform/storage/common/engineconfig.h"
#include "platform/storage/common/serveraddress.h"
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (const std::string& place : {text, "postgresql://" + text}) {
        const std::string shown = storage::ServerAddress::shown(place);
        if (storage::ServerAddress::hasSecret(shown) || storage::ServerAddress::hasKeyPassphrase(shown) ||
            storage::ServerAddress::shown(shown) != shown)
            std::abort();
    }
    storage::EngineConfig config;
    try {
        config = storage::EngineConfig::parse(text, "fuzz.ini");
    } catch (const storage::EngineError& e) {
        if (e.code() != storage::code::InvalidConfiguration || e.text().empty())
            std::abort();
        return 0;
    }
    const storage::EngineConfig again = storage::EngineConfig::parse(config.serialize(), "again.ini");
    if (again.aliases() != config.aliases() || again.dllPath() != config.dllPath())
        std::abort();
    return 0;
}
