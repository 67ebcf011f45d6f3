/*
 * Reads values out of a libpq result that a PgResult owns alone: the destructor and move
 * assignment free it with PQclear, and a moved-from object holds null. rows() and affected()
 * answer 0 on a null result, while the cell readers expect a result and a row and column in range.
 */
#include "platform/storage/postgres/pgresult.h"

#include "platform/core/hexdigit.h"

#include <cstdlib>
#include <libpq-fe.h>

namespace storage {

PgResult::~PgResult()
{
    if (m_result)
        PQclear(m_result);
}

PgResult& PgResult::operator=(PgResult&& other) noexcept
{
    if (this != &other) {
        // Frees the result held before taking over the other's, so nothing leaks; the self check
        // keeps a self-move from freeing the result it would keep.
        if (m_result)
            PQclear(m_result);
        m_result = other.m_result;
        other.m_result = nullptr;
    }
    return *this;
}

int PgResult::rows() const { return m_result ? PQntuples(m_result) : 0; }

bool PgResult::isNull(int row, int column) const { return PQgetisnull(m_result, row, column) != 0; }

std::string PgResult::text(int row, int column) const
{
    return std::string(PQgetvalue(m_result, row, column), std::size_t(PQgetlength(m_result, row, column)));
}

std::int64_t PgResult::integer(int row, int column) const
{
    // strtoll stops at the first character that is not a digit and gives 0 for an empty text,
    // which is what libpq gives for a NULL cell.
    return std::strtoll(PQgetvalue(m_result, row, column), nullptr, 10);
}

std::string PgResult::bytes(int row, int column) const
{
    // The server's bytea_output is "hex" (set for every connection), which
    // begins with "\x" and gives two digits a byte.
    const char* p = PQgetvalue(m_result, row, column);
    const std::size_t length = std::size_t(PQgetlength(m_result, row, column));
    std::string out;
    if (length < 2)
        return out;
    out.reserve((length - 2) / 2);
    // For "\x4142" (length 6) the loop reads i = 2 and i = 4 and gives "AB"; a text shorter than
    // two characters gives an empty string, and an odd last digit is dropped by the i + 1 < length
    // test.
    for (std::size_t i = 2; i + 1 < length; i += 2)
        out += char(hexDigit(p[i]) * 16 + hexDigit(p[i + 1]));
    return out;
}

std::int64_t PgResult::affected() const
{
    const char* n = m_result ? PQcmdTuples(m_result) : "";
    return *n ? std::strtoll(n, nullptr, 10) : 0;
}

}  // namespace storage
