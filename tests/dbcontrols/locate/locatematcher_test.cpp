// The locate's text test, which upper-cases one character at a time as the
// plain words of a rich text are read and stops at the first answer, against
// the plain rule it stands for: the locale's upper case of the whole text
// (QLocale::toUpper) compared with that of the whole value. In several
// locales, on letters whose upper case changes length, on Turkish i, on
// Greek and Lithuanian (whose upper case depends on the neighbours), and on
// rich texts whose words are cut by formatting, code pages, \u characters,
// paragraph ends and table cells.
#include "dbcontrols/locate/locatematcher.h"
#include "platform/richedit/rtfplaintext.h"
#include "tests/dbcontrols/locate/wholetextmatch.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// The default locale for one test.
class InLocale {
public:
    explicit InLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~InLocale() { QLocale::setDefault(m_saved); }
    InLocale(const InLocale&) = delete;
    InLocale& operator=(const InLocale&) = delete;

private:
    QLocale m_saved;
};

const TwwLocateMatchType kTypes[] = {mtExactMatch, mtPartialMatchStart, mtPartialMatchAny};

// Texts and values whose upper case is not one letter for one.
const char16_t* const kTexts[] = {
    u"\u00e1gua", u"\u00c1GUA", u"Stra\u00dfe", u"STRASSE", u"ma\u00dfa", u"\u00dfa", u"a\u00df",
    u"\ufb01m", u"FIM", u"\u0149", u"\u02bcN", u"\u0390", u"\u0399\u0308\u0301", u"\u01f0", u"J\u030c",
    u"\u017fol", u"SOL", u"\u00b5", u"\u039c", u"\u00ff", u"\u0178", u"istanbul", u"\u0130STANBUL",
    u"\u0131", u"I", u"i\u0307\u0300", u"\u03ac\u03b4\u03b9\u03ba\u03bf\u03c2", u"\u0386\u0394\u0399\u039a\u039f\u03a3",
    u"\U00010428x", u"\U00010400X", u"\xd801", u"a\xdc00", u"", u"aab", u"aaab", u"abab\u00df"};

const char16_t* const kValues[] = {u"\u00e1gua", u"\u00c1G", u"STRASSE", u"\u00df", u"SS", u"SA", u"AS",
                                    u"fi", u"\ufb01", u"\u02bcn", u"\u0399\u0308", u"j", u"S", u"\u00b5",
                                    u"\u0130", u"i", u"I", u"\u0131", u"\u03b4\u03b9", u"\u0394\u0399",
                                    u"\U00010428", u"\U00010400", u"\xd801", u"", u"AAB", u"ABS", u"x"};

}  // namespace

// Every pair of text and value, every kind of match, with and without case,
// in locales with and without special upper-casing: the same answer as the
// whole text's, both on the text as it is and read from rich text.
TEST(LocateMatcher, AnswersAsTheLocalesUpperCaseOfTheWholeText)
{
    const QLocale locales[] = {QLocale(QLocale::Portuguese, QLocale::Brazil), QLocale::c(),
                               QLocale(QLocale::Turkish, QLocale::Turkey), QLocale(QLocale::German, QLocale::Germany),
                               QLocale(QLocale::Greek, QLocale::Greece),
                               QLocale(QLocale::Lithuanian, QLocale::Lithuania)};
    for (const QLocale& locale : locales) {
        const InLocale in(locale);
        for (const char16_t* v : kValues)
            for (const TwwLocateMatchType type : kTypes)
                for (const bool caseSensitive : {false, true}) {
                    const QString value = QString::fromUtf16(v);
                    LocateMatcher matcher(value, type, caseSensitive);
                    for (const char16_t* t : kTexts) {
                        const QString text = QString::fromUtf16(t);
                        SCOPED_TRACE(QStringLiteral("%1: \"%2\" in \"%3\", type %4, case %5")
                                         .arg(locale.name(), value, text)
                                         .arg(int(type))
                                         .arg(caseSensitive)
                                         .toStdString());
                        const bool expected = matchesByWholeText(text, value, type, caseSensitive);
                        EXPECT_EQ(matcher.matches(text), expected);
                        // The same text as rich text, each character a \u.
                        QByteArray rtf = "{\\rtf1 ";
                        for (const QChar c : text)
                            rtf += "\\u" + QByteArray::number(qint16(c.unicode())) + "?";
                        rtf += "}";
                        ASSERT_EQ(RtfPlainText::of(rtf), text);
                        EXPECT_EQ(matcher.matchesRichText(rtf), expected);
                    }
                }
    }
}

// Rich texts whose words are cut or coded in the ways a reading one piece at
// a time could get wrong: each case against the whole plain text's answer,
// and against what a person expects of it.
TEST(LocateMatcher, FindsThePlainWordsOfRichTextWhereverTheyAreCut)
{
    struct Case {
        const char* name;
        const char* rtf;
        const char16_t* value;
        TwwLocateMatchType type;
        bool expected;
    };
    const Case cases[] = {
        {"AcrossTextRuns", R"({\rtf1 Minha terra tem pal{\b mei}ras})", u"PALMEIRAS", mtPartialMatchAny, true},
        {"AcrossAControlWord", R"({\rtf1 pal\i mei\i0 ras})", u"palmeiras", mtPartialMatchAny, true},
        {"UnicodeWithItsFallbackLeftOut", R"({\rtf1\uc1 cora\u231?\u227?o})", u"\u00c7\u00c3O", mtPartialMatchAny,
         true},
        {"TheFallbackIsNoText", R"({\rtf1\uc1 cora\u231?\u227?o})", u"A?", mtPartialMatchAny, false},
        {"TwoByteFallback", R"({\rtf1\uc2 a\u8364??b})", u"A\u20acB", mtExactMatch, true},
        {"ACodePageByte", R"({\rtf1\ansi\ansicpg1252 amanh\'e3 cedo})", u"AMANH\u00c3 C", mtPartialMatchAny, true},
        {"AFontsCodePage", R"({\rtf1\ansi{\fonttbl{\f0 Arial;}{\f1\fcharset204 Cyr;}}\f0 x\f1 \'e4\'e0\f0 y})",
         u"X\u0414\u0410Y", mtPartialMatchAny, true},
        {"ADoubleByteCodePage", R"({\rtf1\ansi\ansicpg932 \'82\'a0\'82\'a2})", u"\u3042\u3044", mtExactMatch, true},
        {"AcrossAParagraphEnd", R"({\rtf1 um\par dois})", u"UM\r\nDOIS", mtPartialMatchAny, true},
        {"TheFinalParagraphEndIsNoText", R"({\rtf1 fim\par})", u"fim\r\n", mtPartialMatchAny, false},
        {"ExactWithoutTheFinalParagraphEnd", R"({\rtf1 fim\par})", u"FIM", mtExactMatch, true},
        {"ARowTakesBackItsLastTab", R"({\rtf1\trowd\cellx1\cellx2 a\cell b\cell\row})", u"B\t", mtPartialMatchAny,
         false},
        {"CellsEndWithTabs", R"({\rtf1\trowd\cellx1\cellx2 a\cell b\cell\row fim})", u"A\tB\r\nFIM", mtExactMatch,
         true},
        {"SharpSAsTwoLetters", R"({\rtf1\ansi Stra\'dfe})", u"STRASSE", mtExactMatch, true},
        {"AMatchInsideAnUpperCaseOfTwoLetters", R"({\rtf1\ansi \'dfa})", u"SA", mtPartialMatchAny, true},
        {"AMatchFromTheSecondLetterOfAnUpperCase", R"({\rtf1\mac \'dem})", u"IM", mtPartialMatchAny, true},
        {"AMatchBeginningAfterAFalseStart", R"({\rtf1 aa{\b a}b})", u"AAB", mtPartialMatchAny, true},
        {"FormattingCodesAreNoWords", R"({\rtf1{\fonttbl{\f0 Arial;}}\f0\fs24 texto})", u"FS24", mtPartialMatchAny,
         false},
        {"SkippedDestinationsAreNoWords", R"({\rtf1{\*\generator Gerador;}{\info{\title T\'edtulo}}texto})",
         u"GERADOR", mtPartialMatchAny, false},
        {"FieldInstructionsAreNoWords", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt liga}}})",
         u"HYPERLINK", mtPartialMatchAny, false},
        {"TheBeginningIsTheTextsBeginning", R"({\rtf1{\fonttbl{\f0 Arial;}}\f0 Minha terra})", u"minha",
         mtPartialMatchStart, true},
        {"NotTheBeginning", R"({\rtf1 Minha terra})", u"terra", mtPartialMatchStart, false},
        {"ExactIsTheWholeText", R"({\rtf1 Minha terra})", u"minha", mtExactMatch, false},
        {"AnEmptyTextIsExactlyEmpty", R"({\rtf1\par})", u"", mtExactMatch, true},
        {"NotRichTextIsItsBytes", "s\xC3\xB3 texto", u"S\u00d3", mtPartialMatchStart, true},
        {"ASurrogatePairByUnicode", R"({\rtf1 \u-10239?\u-9176?})", u"\U00010400", mtExactMatch, true},
    };
    const InLocale in(QLocale(QLocale::Portuguese, QLocale::Brazil));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray rtf(c.rtf);
        const QString value = QString::fromUtf16(c.value);
        LocateMatcher matcher(value, c.type, false);
        EXPECT_EQ(matchesByWholeText(RtfPlainText::of(rtf), value, c.type, false), c.expected);
        EXPECT_EQ(matcher.matchesRichText(rtf), c.expected);
        // The matcher is used again and again: a second reading is the same.
        EXPECT_EQ(matcher.matchesRichText(rtf), c.expected);
    }
}
