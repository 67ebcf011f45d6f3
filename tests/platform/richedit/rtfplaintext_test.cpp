// The plain text of RTF read without a document, against the control's own
// reading (the document reader, then the document's plain text) as the
// oracle: hand-made cases of every construct that gives or hides text, and
// the interop fixtures. (The fuzzing corpus replays it for safety.)
#include "platform/richedit/plaintext.h"
#include "platform/richedit/rtfplaintext.h"
#include "platform/richedit/rtfreader.h"

#include <QDir>
#include <QFile>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace {

QString throughDocument(const QByteArray& bytes)
{
    QTextDocument doc;
    RtfReader::readDocument(bytes, doc);
    return PlainText::of(doc);
}

struct Case {
    const char* name;
    const char* rtf;
    const char16_t* text;
};

const Case cases[] = {
    {"Paragraphs", R"({\rtf1\ansi Primeira\par Segunda\line terceira\par})", u"Primeira\r\nSegunda\r\nterceira"},
    {"CodePages", R"({\rtf1\ansi\ansicpg1252{\fonttbl{\f0 Arial;}{\f1\fcharset204 Cyr;}}\f0 \'c1gua \f1 \'c4\f0 \'e3o})",
     u"\u00c1gua \u0414\u00e3o"},
    {"UnicodeWithFallbacks", R"({\rtf1\ansi\uc2 a\u8364??b\uc1\u-3971?c})", u"a\u20acb\uf07dc"},
    {"SkippedDestinations",
     R"({\rtf1{\fonttbl{\f0 Times;}}{\colortbl;\red1\green2\blue3;}{\stylesheet{\s1 Heading;}}{\info{\title T}}{\*\generator Gen;}texto})",
     u"texto"},
    {"FieldsKeepTheirResult", R"({\rtf1{\field{\*\fldinst HYPERLINK "x"}{\fldrslt liga\'e7\'e3o}}})", u"liga\u00e7\u00e3o"},
    {"PicturesAndBinaryLeaveNothing", R"({\rtf1 a{\pict\pngblip 89504e47}b{\*\objdata 0102}c\bin3 {}de})", u"abce"},
    {"ListMarkersAreFormatting", R"({\rtf1{\listtext 1.\tab}Item\par{\pntext\bullet\tab}Outro})", u"Item\r\nOutro"},
    {"Symbols", R"({\rtf1 a\~b\_c\-d\{\}\\\tab e\emdash\bullet})", u"a\u00a0b\u2011c\u00add{}\\\te\u2014\u2022"},
    {"TablesEndCellsWithTabs", R"({\rtf1\trowd\cellx100\cellx200 um\cell dois\cell\row fim})", u"um\tdois\r\nfim"},
    {"UnknownOptionalDestinations", R"({\rtf1 a{\*\qualquer coisa}b})", u"ab"},
    {"DoubleByteCellsInARow", R"({\rtf1\ansi\ansicpg932\trowd\cellx1\cellx2 \'82\'a0\cell \'82\'a2\cell\row})",
     u"\u3042\t\u3044"},
    {"TheObjectCharacterIsNoText", R"({\rtf1\ansi\ansicpg65001 a\u-4?b\'ef\'bf\'bcc})", u"abc"},
    {"OnlyTheLastParagraphEndIsLeftOut", R"({\rtf1 pal{\b mei}ras\par\par})", u"palmeiras\r\n"},
};

}  // namespace

TEST(RtfPlainText, EachConstructGivesTheControlsText)
{
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray bytes(c.rtf);
        EXPECT_EQ(RtfPlainText::of(bytes), QString::fromUtf16(c.text));
        EXPECT_EQ(RtfPlainText::of(bytes), throughDocument(bytes));
    }
    // Not RTF: the bytes as text.
    EXPECT_EQ(RtfPlainText::of("s\xC3\xB3 texto"), QString::fromUtf8("s\xC3\xB3 texto"));
}

TEST(RtfPlainText, TheFixturesReadAsTheControlReadsThem)
{
    QStringList files;
    for (const QString& name : QDir(QStringLiteral(TESS_SOURCE_DIR "/tests/platform/richedit/fixtures"))
                                   .entryList({QStringLiteral("*.rtf")}))
        files << QStringLiteral(TESS_SOURCE_DIR "/tests/platform/richedit/fixtures/") + name;
    ASSERT_EQ(files.size(), 3);
    for (const QString& path : files) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        const QByteArray bytes = file.readAll();
        if (!RtfReader::looksLikeRtf(bytes))
            continue;
        const QString expected = throughDocument(bytes);
        EXPECT_EQ(RtfPlainText::of(bytes), expected) << path.toStdString();
    }
}
