#include "rtfhelpers.h"

#include "platform/richedit/rtfbackground.h"

#include <gtest/gtest.h>

namespace {

bool anyBackground(const QTextDocument& doc)
{
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        for (auto it = b.begin(); !it.atEnd(); ++it)
            if (it.fragment().charFormat().hasProperty(QTextFormat::BackgroundBrush))
                return true;
    return false;
}

TEST(RtfBackground, RemovingTheWordsKeepsTheTextWhateverSurroundsThem)
{
    const QByteArray head = R"({\rtf1{\colortbl;\red1\green2\blue3;})";
    struct Case {
        const char* body;
        const char16_t* text;
    };
    const Case cases[] = {
        {R"(\b\chcbpat1 two})", u"two"},
        {R"(\i\highlight1 2nd})", u"2nd"},
        {R"(\ul\cb1 -1})", u"-1"},
        {R"(\strike\chcbpat1  lead})", u" lead"},
        {R"(\b\chcbpat1-5})", u"-5"},
        {R"(\b\chcbpat1\i x})", u"x"},
        {R"(\b\highlight1{x}})", u"x"},
        {R"(\b \highlight1 y})", u"y"},
        {R"(\'e9\chcbpat1 x})", u"\u00E9x"},
        {R"(\b\chcbpat1)" "\r\n" R"(z})", u"z"},
        // Literal text that names the words, and an escaped backslash before a real one.
        {R"(see \\highlight1 and \\chcbpat2 here})", u"see \\highlight1 and \\chcbpat2 here"},
        {R"(\\\chcbpat1 x})", u"\\x"},
        // Binary data is no RTF, whatever its bytes.
        {R"(a\bin13 \chcbpat1 xyz b})", u"a b"},
    };
    for (const Case& c : cases) {
        const QByteArray rtf = head + c.body;
        const QByteArray without = RtfBackground::removed(rtf);
        const auto doc = readRtf(without);
        EXPECT_EQ(textOf(*doc), QString::fromUtf16(c.text)) << c.body << " became " << without.constData();
        EXPECT_EQ(textOf(*readRtf(rtf)), QString::fromUtf16(c.text)) << c.body;
        EXPECT_FALSE(anyBackground(*doc)) << without.constData();
        EXPECT_EQ(RtfBackground::removed(without), without) << "nothing more to remove";
    }
}

}  // namespace
