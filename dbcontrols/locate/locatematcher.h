#pragma once
// Whether a field's text matches the value a locate looks for: equal to it,
// beginning with it or holding it anywhere. Without regard to case both sides
// are upper-cased by the locale's rules, so "ÁGUA" matches "água" and "ß"
// matches "SS"; an empty value matches only an empty text, and only exactly.
//
// Rich text is tested on its plain words as they are read, never building
// the whole text: each character is upper-cased on its own as it comes (by
// the locale, remembered per character), which is the locale's upper case
// of the whole text in every language but Greek and Lithuanian, where a
// letter's upper case depends on its neighbours; there the text is gathered
// and upper-cased whole. The reading stops as soon as the answer is known:
// at the first match anywhere, at the first difference from the value.

#include "dbcontrols/locate/locatefieldvalue.h"
#include "platform/richedit/rtfplaintext.h"

#include <QByteArray>
#include <QLocale>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class LocateMatcher final : private RtfPlainText::Sink {
public:
    LocateMatcher(const QString& value, TwwLocateMatchType type, bool caseSensitive);

    // `text` as the comparison sees it: upper-cased unless case-sensitive.
    QString normal(const QString& text) const;
    // The value as the comparison sees it.
    const QString& sought() const { return m_sought; }

    bool matches(const QString& text);
    // The plain words of an RTF text (bytes that are not RTF: as UTF-8).
    bool matchesRichText(const QByteArray& bytes);

private:
    // The upper case of one character: one unit, or several (kept in
    // m_expansions), packed as size << 24 | unit or offset.
    using Fold = std::uint32_t;
    // What each byte of a single-byte code page upper-cases to, and whether
    // that holds the value's first unit (where a match may begin); and
    // those bytes themselves when they are few, as they are for most values
    // (the letter in both cases), or beginCount -1.
    struct ByteFolds {
        const std::array<char16_t, 256>* codePage = nullptr;
        std::array<Fold, 256> folds{};
        std::array<bool, 256> mayBegin{};
        std::array<unsigned char, 4> beginBytes{};
        int beginCount = 0;
    };

    void bytes(const std::array<char16_t, 256>& codePage, const char* data, qsizetype size) override;
    void units(const char16_t* data, qsizetype size) override;

    void reset();
    bool finish();
    void takePendingHigh();
    Fold foldOf(char16_t unit);
    Fold packed(const QString& upper);
    const ByteFolds& byteFolds(const std::array<char16_t, 256>& codePage);
    static const unsigned char* nextBegin(const ByteFolds& f, const unsigned char* p, const unsigned char* end);
    void step(Fold fold);
    void step(char16_t unit);
    bool wholeMatches(const QString& normalText) const;

    QLocale m_locale;
    TwwLocateMatchType m_type;
    bool m_caseSensitive;
    bool m_whole;  // upper-case the gathered text at once
    QString m_sought;
    std::vector<int> m_fallback;  // per matched length, the longest border to fall back to

    int m_matched = 0;
    bool m_found = false;
    bool m_differs = false;
    char16_t m_pendingHigh = 0;  // a high surrogate waiting for its low one
    QString m_gathered;

    std::vector<Fold> m_unitFolds;  // per UTF-16 unit, filled as met
    std::vector<char16_t> m_expansions;
    std::vector<std::unique_ptr<ByteFolds>> m_byteFolds;
    const ByteFolds* m_lastByteFolds = nullptr;
};
