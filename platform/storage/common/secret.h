#pragma once
// A password held in memory: one copy, in a buffer of its own that never
// moves, wiped when the Secret goes. Never printed, logged or put in an error.
#include <cstddef>
#include <memory>
#include <string_view>

namespace storage {

class Secret {
public:
    explicit Secret(std::string_view text);
    ~Secret();
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;

    std::string_view view() const { return {m_bytes.get(), m_size}; }
    bool operator==(std::string_view text) const { return view() == text; }

    // Overwrites bytes in a way the compiler may not leave out.
    static void wipe(void* bytes, std::size_t size);

private:
    void release();

    std::unique_ptr<char[]> m_bytes;
    std::size_t m_size = 0;
};

}  // namespace storage
