#pragma once
// The rows a statement gave, as libpq holds them: every value in its text
// form (SQL NULL as nullopt), a bytea decoded to its bytes.
#include "platform/storage/common/storage.h"

#include <cstdint>
#include <string>

struct pg_result;

namespace storage {

class PgResult {
public:
    explicit PgResult(pg_result* result = nullptr) : m_result(result) {}
    ~PgResult();
    PgResult(PgResult&& other) noexcept : m_result(other.m_result) { other.m_result = nullptr; }
    PgResult& operator=(PgResult&& other) noexcept;
    PgResult(const PgResult&) = delete;
    PgResult& operator=(const PgResult&) = delete;

    int rows() const;
    bool isNull(int row, int column) const;
    std::string text(int row, int column) const;
    std::int64_t integer(int row, int column) const;
    bool boolean(int row, int column) const { return text(row, column) == "t"; }
    // A bytea column's bytes (libpq gives them in hex: "\x4142").
    std::string bytes(int row, int column) const;
    // The number of rows an INSERT, UPDATE or DELETE touched.
    std::int64_t affected() const;

private:
    pg_result* m_result;
};

}  // namespace storage
