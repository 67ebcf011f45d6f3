#include "platform/storage/common/collation.h"

#include "platform/storage/common/storage.h"

#include <unicode/uchar.h>
#include <unicode/ucol.h>
#include <unicode/uloc.h>
#include <unicode/ustring.h>

#include <map>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace storage {

namespace {

[[noreturn]] void notALocale(const std::string& locale, const std::string& why)
{
    throw EngineError(code::InvalidSchema, "'" + locale + "' is not a locale ICU can order text by: " + why);
}

// Bytes 00 and 01 end a sort key and separate its levels; no weight uses them.
std::size_t primaryLength(const std::string& key)
{
    std::size_t n = 0;
    while (n < key.size() && static_cast<unsigned char>(key[n]) > 0x01)
        ++n;
    return n;
}

// The least bytes above every key that begins with `run`: its last byte
// that is not FF, one higher. No fixed tail of FF bytes would do, as U+FFFD
// and U+FFFF weigh FF FF and more. Nothing is above every key that begins
// with an empty run (or one of FF bytes alone).
std::optional<std::string> pastRun(std::string run)
{
    while (!run.empty() && static_cast<unsigned char>(run.back()) == 0xFF)
        run.pop_back();
    if (run.empty())
        return std::nullopt;
    run.back() = static_cast<char>(static_cast<unsigned char>(run.back()) + 1);
    return run;
}

bool startsAt(const std::u16string& text, std::size_t at)
{
    // A combining mark belongs to the letter before it: a prefix never ends
    // between them.
    if (at >= text.size())
        return true;
    UChar32 c = text[at];
    if (U16_IS_LEAD(text[at]) && at + 1 < text.size() && U16_IS_TRAIL(text[at + 1]))
        c = U16_GET_SUPPLEMENTARY(text[at], text[at + 1]);
    const std::int8_t type = u_charType(c);
    return type != U_NON_SPACING_MARK && type != U_ENCLOSING_MARK && type != U_COMBINING_SPACING_MARK &&
           !U16_IS_TRAIL(text[at]);
}

}  // namespace

std::string Collation::canonical(const std::string& locale)
{
    if (locale.empty())
        notALocale(locale, "the name is empty");
    for (const char c : locale)
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
              c == '@' || c == '=' || c == ';'))
            notALocale(locale, "the name has characters no locale name has");
    if (locale == kRoot)
        return kRoot;
    UErrorCode status = U_ZERO_ERROR;
    char buffer[ULOC_FULLNAME_CAPACITY] = {};
    // A language tag ("pt-BR") or an ICU locale name ("pt_BR").
    if (locale.find('-') != std::string::npos)
        uloc_forLanguageTag(locale.c_str(), buffer, sizeof buffer, nullptr, &status);
    else
        uloc_canonicalize(locale.c_str(), buffer, sizeof buffer, &status);
    if (U_FAILURE(status) || status == U_STRING_NOT_TERMINATED_WARNING)
        notALocale(locale, "ICU cannot read the name");
    const std::string name(buffer);
    char language[ULOC_LANG_CAPACITY] = {};
    uloc_getLanguage(name.c_str(), language, sizeof language, &status);
    if (U_FAILURE(status) || language[0] == '\0' || uloc_getISO3Language(name.c_str())[0] == '\0')
        notALocale(locale, "ICU knows no such language");
    return name;
}

namespace {

UCollator* openCollator(const std::string& locale, Collation::Strength strength)
{
    UErrorCode status = U_ZERO_ERROR;
    UCollator* collator = ucol_open(locale == Collation::kRoot ? "" : locale.c_str(), &status);
    if (U_SUCCESS(status)) {
        switch (strength) {
        case Collation::Strength::Primary: ucol_setStrength(collator, UCOL_PRIMARY); break;
        case Collation::Strength::PrimaryAndCase:
            ucol_setStrength(collator, UCOL_PRIMARY);
            ucol_setAttribute(collator, UCOL_CASE_LEVEL, UCOL_ON, &status);
            break;
        case Collation::Strength::Secondary: ucol_setStrength(collator, UCOL_SECONDARY); break;
        case Collation::Strength::Tertiary: ucol_setStrength(collator, UCOL_TERTIARY); break;
        }
    }
    if (U_FAILURE(status)) {
        ucol_close(collator);
        throw EngineError(code::InvalidSchema, "No collation for locale '" + locale + "': " + u_errorName(status));
    }
    return collator;
}

// Every opening of a table makes the collation of its keys: opening ICU's
// collator for a locale looks its data up through the locale's fallbacks,
// which costs more than the rest of an opening. The collators made are kept
// for the process, one per locale and strength, and shared: they are only
// ever read, which ICU allows from any thread. A process orders by a few
// locales at most. The cache is never destroyed, so that a collation still
// held while the process ends never reads a closed collator.
struct Made {
    std::string locale;
    const UCollator* collator = nullptr;
};

Made collatorFor(const std::string& name, Collation::Strength strength)
{
    static std::mutex mutex;
    static auto& made = *new std::map<std::pair<std::string, Collation::Strength>, Made>;
    const std::lock_guard<std::mutex> lock(mutex);
    const auto it = made.find({name, strength});
    if (it != made.end())
        return it->second;
    Made m;
    m.locale = Collation::canonical(name);
    m.collator = openCollator(m.locale, strength);
    made.emplace(std::make_pair(name, strength), m);
    return m;
}

}  // namespace

Collation::Collation(const std::string& locale, Strength strength) : m_strength(strength)
{
    const Made made = collatorFor(locale, strength);
    m_locale = made.locale;
    m_collator = made.collator;
}

std::string Collation::version() const
{
    UVersionInfo info;
    ucol_getVersion(m_collator, info);
    char text[U_MAX_VERSION_STRING_LENGTH] = {};
    u_versionToString(info, text);
    return text;
}

std::u16string Collation::utf16(std::string_view text) const
{
    std::u16string out(text.size(), u'\0');  // never more UTF-16 units than UTF-8 bytes
    std::int32_t length = 0;
    UErrorCode status = U_ZERO_ERROR;
    u_strFromUTF8WithSub(reinterpret_cast<UChar*>(out.data()), std::int32_t(out.size()), &length, text.data(),
                         std::int32_t(text.size()), 0xFFFD, nullptr, &status);
    if (U_FAILURE(status))
        return std::u16string();
    out.resize(std::size_t(length));
    return out;
}

std::string Collation::sortKey(const std::u16string& text) const
{
    const auto* chars = reinterpret_cast<const UChar*>(text.data());
    std::vector<std::uint8_t> key(text.size() * 4 + 32);
    std::int32_t size = ucol_getSortKey(m_collator, chars, std::int32_t(text.size()), key.data(), std::int32_t(key.size()));
    if (size > std::int32_t(key.size())) {
        key.resize(std::size_t(size));
        size = ucol_getSortKey(m_collator, chars, std::int32_t(text.size()), key.data(), std::int32_t(key.size()));
    }
    return std::string(reinterpret_cast<const char*>(key.data()), std::size_t(size));
}

std::string Collation::sortKey(std::string_view text) const { return sortKey(utf16(text)); }

int Collation::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result =
        ucol_strcollUTF8(m_collator, a.data(), std::int32_t(a.size()), b.data(), std::int32_t(b.size()), &status);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

int Collation::comparePrimaryRun(std::string_view text, std::string_view prefix) const
{
    std::string run = sortKey(prefix);
    run.resize(primaryLength(run));
    std::string key = sortKey(text);
    key.resize(primaryLength(key));
    if (key.compare(0, run.size(), run) == 0)
        return 0;
    return key < run ? -1 : 1;
}

std::pair<std::string, std::optional<std::string>> Collation::primaryRange(std::string_view prefix) const
{
    std::string run = sortKey(prefix);
    run.resize(primaryLength(run));
    return {run, pastRun(run)};
}

bool Collation::startsWith(std::string_view text, std::string_view prefix) const
{
    if (prefix.empty())
        return true;
    const std::u16string p = utf16(prefix);
    const std::u16string t = utf16(text);
    std::string run = sortKey(p);
    run.resize(primaryLength(run));
    {
        std::string key = sortKey(t);
        if (key.compare(0, run.size(), run) != 0)
            return false;
    }
    // Some leading part of the text, ending where a character ends, must
    // equal the prefix; only the parts whose primary weights are exactly the
    // prefix's can.
    const auto* tc = reinterpret_cast<const UChar*>(t.data());
    const auto* pc = reinterpret_cast<const UChar*>(p.data());
    for (std::size_t k = 1; k <= t.size(); ++k) {
        if (!startsAt(t, k))
            continue;
        std::string part = sortKey(std::u16string(t, 0, k));
        const std::size_t weights = primaryLength(part);
        if (weights > run.size())
            break;
        if (weights == run.size() &&
            ucol_strcoll(m_collator, tc, std::int32_t(k), pc, std::int32_t(p.size())) == UCOL_EQUAL)
            return true;
    }
    return false;
}

}  // namespace storage
