#include "platform/storage/common/secret.h"

#include <cstring>
#include <string.h>

namespace storage {

Secret::Secret(std::string_view text) : m_bytes(new char[text.size() + 1]), m_size(text.size())
{
    std::memcpy(m_bytes.get(), text.data(), text.size());
    m_bytes[text.size()] = '\0';
}

Secret::~Secret() { release(); }

Secret::Secret(Secret&& other) noexcept : m_bytes(std::move(other.m_bytes)), m_size(other.m_size)
{
    other.m_size = 0;
}

Secret& Secret::operator=(Secret&& other) noexcept
{
    if (this != &other) {
        release();
        m_bytes = std::move(other.m_bytes);
        m_size = other.m_size;
        other.m_size = 0;
    }
    return *this;
}

void Secret::release()
{
    if (m_bytes)
        wipe(m_bytes.get(), m_size + 1);
    m_bytes.reset();
    m_size = 0;
}

void Secret::wipe(void* bytes, std::size_t size) { ::explicit_bzero(bytes, size); }

}  // namespace storage
