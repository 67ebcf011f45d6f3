#include "platform/storage/sqlite/keyring.h"

#include <algorithm>

namespace storage {

KeyRing& KeyRing::instance()
{
    // Destroyed at exit, which wipes every password still held.
    static KeyRing ring;
    return ring;
}

void KeyRing::add(std::string_view password)
{
    if (std::find(m_passwords.begin(), m_passwords.end(), password) == m_passwords.end())
        m_passwords.emplace(m_passwords.begin(), password);
}

void KeyRing::remove(std::string_view password)
{
    // Erasing moves the Secrets' buffers, never their bytes; the one erased
    // is wiped by its destructor.
    m_passwords.erase(std::remove(m_passwords.begin(), m_passwords.end(), password), m_passwords.end());
}

void KeyRing::clear() { m_passwords.clear(); }

bool KeyRing::tryEach(const std::function<bool(std::string_view)>& fits)
{
    for (auto it = m_passwords.begin(); it != m_passwords.end(); ++it) {
        if (fits(it->view())) {
            std::rotate(m_passwords.begin(), it, it + 1);
            return true;
        }
    }
    return false;
}

}  // namespace storage
