#pragma once
// The oracle of the tests of ordered reads: ICU's own comparison of two
// texts in a locale's collation, asked directly, not through the engine's
// keys. Secondary strength for a case-insensitive index, tertiary otherwise.
#include <gtest/gtest.h>
#include <unicode/ucol.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class IcuOrder {
public:
    explicit IcuOrder(const std::string& locale, bool caseInsensitive = true)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_collator = ucol_open(locale == "root" ? "" : locale.c_str(), &status);
        if (U_FAILURE(status))
            throw std::runtime_error("no collator for " + locale);
        ucol_setStrength(m_collator, caseInsensitive ? UCOL_SECONDARY : UCOL_TERTIARY);
    }
    ~IcuOrder() { ucol_close(m_collator); }
    IcuOrder(const IcuOrder&) = delete;
    IcuOrder& operator=(const IcuOrder&) = delete;

    int compare(const std::string& a, const std::string& b) const
    {
        UErrorCode status = U_ZERO_ERROR;
        const UCollationResult r = ucol_strcollUTF8(m_collator, a.data(), std::int32_t(a.size()), b.data(),
                                                    std::int32_t(b.size()), &status);
        return r == UCOL_LESS ? -1 : r == UCOL_GREATER ? 1 : 0;
    }
    bool less(const std::string& a, const std::string& b) const { return compare(a, b) < 0; }

    // Rows (value, id) in index order: blank values first, then by the
    // collation, equal values in the order given (stored order).
    template <typename Id>
    std::vector<Id> sorted(std::vector<std::pair<std::optional<std::string>, Id>> rows) const
    {
        std::stable_sort(rows.begin(), rows.end(), [&](const auto& a, const auto& b) {
            if (!a.first || !b.first)
                return !a.first && b.first;
            return less(*a.first, *b.first);
        });
        std::vector<Id> out;
        for (const auto& row : rows)
            out.push_back(row.second);
        return out;
    }

private:
    UCollator* m_collator = nullptr;
};
