#pragma once
// The passwords of protected tables given during a run of the program.
//
// The engine tries them on every protected table it opens, the one that
// fitted last first. They stay in memory only, each one copy (Secret), and
// are wiped when withdrawn and when the process ends.
#include "platform/storage/common/secret.h"

#include <functional>
#include <string_view>
#include <vector>

namespace storage {

class KeyRing {
public:
    // The engine's one key ring; wiped at exit.
    static KeyRing& instance();

    void add(std::string_view password);      // a password known already is not added twice
    void remove(std::string_view password);   // one not known is ignored
    void clear();
    bool empty() const { return m_passwords.empty(); }

    // Calls `fits` with each password until it returns true; false when none fits.
    bool tryEach(const std::function<bool(std::string_view)>& fits);

private:
    std::vector<Secret> m_passwords;  // the one that fitted last first
};

}  // namespace storage
