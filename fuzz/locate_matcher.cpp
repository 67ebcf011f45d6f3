// Feeds arbitrary bytes, read as a stored text, to the locate's test of a
// memo, which reads the plain words piece by piece and upper-cases them one
// character at a time: it must answer exactly as upper-casing the whole
// plain text by the locale and comparing does.
//
// The first byte chooses the kind of match, the case rule and the locale;
// the second and third the value: a piece of the text's own plain words
// (so that matches are found), changed to lower case by the fourth byte's
// low bit. The rest is the text.
#include "dbcontrols/locate/locatematcher.h"
#include "platform/richedit/rtfplaintext.h"
#include "tests/dbcontrols/locate/wholetextmatch.h"

#include <QLocale>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 4)
        return 0;
    static const QLocale locales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil),
                                      QLocale(QLocale::Turkish, QLocale::Turkey),
                                      QLocale(QLocale::Greek, QLocale::Greece), QLocale::c()};
    const auto type = TwwLocateMatchType(data[0] % 3);
    const bool caseSensitive = (data[0] & 4) != 0;
    QLocale::setDefault(locales[(data[0] >> 3) % 4]);

    const QByteArray bytes(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
    const QString text = RtfPlainText::of(bytes);
    QString value = text.mid(text.isEmpty() ? 0 : data[1] % text.size(), data[2] % 12);
    if (data[3] & 1)
        value = value.toLower();

    LocateMatcher matcher(value, type, caseSensitive);
    const bool expected = matchesByWholeText(text, value, type, caseSensitive);
    if (matcher.matchesRichText(bytes) != expected || matcher.matches(text) != expected) {
        std::fprintf(stderr, "type %d, case %d, locale %s, value \"%s\", text \"%s\": expected %d\n", int(type),
                     int(caseSensitive), qPrintable(QLocale().name()), qPrintable(value), qPrintable(text),
                     int(expected));
        std::abort();
    }
    return 0;
}
