#pragma once
// The order of a table's text keys: the Unicode Collation Algorithm with the
// tailoring of a locale, as ICU gives it. Never a table of our own.
//
// Strengths, as an index or a search compares:
//   Primary          letters only: "a", "A", "á" and "Á" are equal
//   PrimaryAndCase   letters and their case, accents aside: "a" = "á" < "A"
//   Secondary        letters and accents, case aside: "água" = "Água" != "agua"
//   Tertiary         letters, accents and case
//
// Sort keys are ICU's binary keys, terminator included: two texts compare as
// their keys compare byte by byte, so SQLite orders and seeks them as BLOBs
// without knowing the collation. A key depends on the collator's version
// (ICU's data and algorithm); version() names it, so that keys written by
// another version can be told apart and made again.
//
// A prefix is a prefix at the strength: "águ" begins "Água viva" at the
// secondary strength and not "aguardente". The texts that begin with a
// prefix all lie in one run of the order at the primary level (their keys
// begin with the prefix's primary weights: primaryRange()), which is what an
// index range narrows a search to; inside it they need not be next to each
// other at a higher strength ("agua", "água", "aguardente", "águas").
//
// Texts are UTF-8; bytes that are not UTF-8 compare as U+FFFD.
#include <optional>
#include <string>
#include <string_view>
#include <utility>

struct UCollator;

namespace storage {

class Collation {
public:
    enum class Strength { Primary, PrimaryAndCase, Secondary, Tertiary };

    // The locale's collator; InvalidSchema for a name that is not a locale
    // (see canonical()). Cheap after the first of a locale and strength,
    // whose collator the process keeps.
    Collation(const std::string& locale, Strength strength);

    // The locale's name in ICU's canonical form ("pt_BR", "sv", "el");
    // InvalidSchema for an empty name, one ICU cannot parse or one whose
    // language it does not know.
    static std::string canonical(const std::string& locale);
    // What a table records when its schema names no locale: the root
    // order, the Unicode default with no language's tailoring.
    static constexpr const char* kRoot = "root";

    const std::string& locale() const { return m_locale; }
    Strength strength() const { return m_strength; }
    // The collator's version, "a.b.c.d": keys made under another one may
    // sort differently.
    std::string version() const;

    std::string sortKey(std::string_view text) const;
    int compare(std::string_view a, std::string_view b) const;
    bool equal(std::string_view a, std::string_view b) const { return compare(a, b) == 0; }
    // Whether `text` begins with `prefix` at this strength; every text
    // begins with the empty one.
    bool startsWith(std::string_view text, std::string_view prefix) const;
    // Where `text` stands against the run of texts that begin with `prefix`
    // at the primary level: before it (< 0), inside it (0) or after it (> 0).
    int comparePrimaryRun(std::string_view text, std::string_view prefix) const;
    // The keys of every text that begins with `prefix` (at any strength):
    // at or after first, and before second unless it is nullopt (a prefix
    // without primary weights, which every text begins with).
    std::pair<std::string, std::optional<std::string>> primaryRange(std::string_view prefix) const;

private:
    std::u16string utf16(std::string_view text) const;
    std::string sortKey(const std::u16string& text) const;

    std::string m_locale;
    Strength m_strength;
    const UCollator* m_collator = nullptr;  // shared, never changed
};

}  // namespace storage
