#pragma once
// What every engine library does alike with the aliases: they are the
// configuration file's (EngineConfig), read again at every call, so that an
// alias set by the administrator while a program runs is seen at its next
// opening.
#include "platform/storage/common/storage.h"

namespace storage {

class ConfiguredEngine : public Engine {
public:
    std::map<std::string, std::string> aliases() const override;
    bool usingDefaultConfiguration() const override;
    void setAlias(const std::string& name, const std::string& place) override;
    void removeAlias(const std::string& name) override;

protected:
    // The place an alias leads to; AliasNotFound when there is none.
    static std::string aliasPlace(const std::string& name);
};

}  // namespace storage
