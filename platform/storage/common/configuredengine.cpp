/*
 * Implements the engine's alias operations over the configuration file. Reads ask
 * EngineConfig::current() at every call. Each change copies the configuration, edits the copy and
 * saves the whole file again.
 */
#include "platform/storage/common/configuredengine.h"

#include "platform/storage/common/engineconfig.h"

namespace storage {

std::map<std::string, std::string> ConfiguredEngine::aliases() const
{
    // Holding the shared pointer keeps that configuration alive while its aliases are copied out.
    const std::shared_ptr<const EngineConfig> config = EngineConfig::current();
    return {config->aliases().begin(), config->aliases().end()};
}

bool ConfiguredEngine::usingDefaultConfiguration() const { return EngineConfig::current()->isDefault(); }

void ConfiguredEngine::setAlias(const std::string& name, const std::string& place)
{
    // setAlias() throws on an invalid name or place before save(), so a refused alias leaves the
    // file as it was.
    EngineConfig config = EngineConfig::load();
    config.setAlias(name, place);
    config.save();
}

void ConfiguredEngine::removeAlias(const std::string& name)
{
    EngineConfig config = EngineConfig::load();
    // An unknown name throws AliasNotFound here, and nothing is saved.
    config.removeAlias(name);
    config.save();
}

std::string ConfiguredEngine::aliasPlace(const std::string& name)
{
    const auto place = EngineConfig::current()->alias(name);
    if (!place)
        throw EngineError(code::AliasNotFound, "Unknown database alias", {"Alias: " + name});
    return *place;
}

}  // namespace storage
