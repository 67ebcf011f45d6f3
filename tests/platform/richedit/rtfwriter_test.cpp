/*
 * Checks that the rich-text writer round-trips a document. A document is built through QTextCursor
 * with block, character, image and list formats, written, and read back with RtfReader into a
 * document whose default font differs. describe() flattens each side into one text line per block
 * and per fragment, so a failed comparison shows which property differs. Other tests check the raw
 * bytes (header, ASCII only, font table order, balanced braces), an empty document, writing a
 * character range, and an image held only as a resource.
 */
#include "rtfhelpers.h"

#include "platform/richedit/rtfwriter.h"

#include <QBuffer>
#include <QImage>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Everything the writer promises to keep, one line per fragment and block.
QStringList describe(const QTextDocument& doc)
{
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        const QTextBlockFormat f = b.blockFormat();
        // For a list item the first-line indent is read raw from ListFirstIndent, which is already
        // in twips (-360 below); other blocks convert textIndent. A proportional line height is
        // shown as its percentage and any other kind in twips.
        out << QStringLiteral("P align=%1 li=%2 ri=%3 fi=%4 sb=%5 sa=%6 lh=%7/%8 tabs=%9 list=%10 brk=%11")
                   .arg(int(alignOf(f)))
                   .arg(twips(f.leftMargin()))
                   .arg(twips(f.rightMargin()))
                   .arg(b.textList() ? f.intProperty(DocumentUnits::ListFirstIndent) : twips(f.textIndent()))
                   .arg(twips(f.topMargin()))
                   .arg(twips(f.bottomMargin()))
                   .arg(f.lineHeightType())
                   .arg(f.lineHeightType() == QTextBlockFormat::ProportionalHeight ? int(f.lineHeight())
                                                                                   : twips(f.lineHeight()))
                   .arg([&] {
                       QStringList t;
                       for (const auto& tab : f.tabPositions())
                           t << QString::number(twips(tab.position));
                       return t.join(',');
                   }())
                   .arg(b.textList() ? int(b.textList()->format().style()) : 0)
                   .arg(bool(f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fr = it.fragment();
            const QTextCharFormat c = fr.charFormat();
            const QFont font = c.font();
            // Unset colours print as "auto" or "none", so an explicit colour and no colour never
            // compare equal.
            QString line = QStringLiteral("  [%1] %2 %3pt b%4 i%5 u%6 s%7 fg=%8 bg=%9")
                               .arg(fr.text())
                               .arg(font.family())
                               .arg(font.pointSizeF())
                               .arg(font.bold())
                               .arg(font.italic())
                               .arg(font.underline())
                               .arg(font.strikeOut())
                               .arg(c.hasProperty(QTextFormat::ForegroundBrush) ? c.foreground().color().name() : "auto")
                               .arg(c.hasProperty(QTextFormat::BackgroundBrush) ? c.background().color().name() : "none");
            if (c.isImageFormat()) {
                const QTextImageFormat im = c.toImageFormat();
                // Picture and object bytes are hex-encoded so that binary data, including NUL and
                // 0xff, compares byte for byte.
                line += QStringLiteral(" img %1x%2 kind=%3 data=%4 obj=%5/%6")
                            .arg(twips(im.width()))
                            .arg(twips(im.height()))
                            .arg(im.stringProperty(DocumentUnits::PictureKind))
                            .arg(QString::fromLatin1(im.property(DocumentUnits::PictureData).toByteArray().toHex()))
                            .arg(im.stringProperty(DocumentUnits::ObjectClass))
                            .arg(QString::fromLatin1(im.property(DocumentUnits::ObjectData).toByteArray().toHex()));
            }
            out << line;
        }
    }
    return out;
}

// A 3 by 2 blue PNG; it is used both as the displayed resource and as the stored original bytes.
QByteArray pngBytes()
{
    QImage image(3, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A document with every format the writer knows, built through the
// document's own interface as the control's commands build it.
void buildRichDocument(QTextDocument& doc)
{
    // Arial 12 becomes font f0 in the font table and \fs24 (half-points) in the output.
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QTextCursor c(&doc);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    // Lengths are given as twips over 15, and twips() must give the odd counts 365, 241 and 61
    // back exactly; width 5 reading back as 75 twips elsewhere shows the same factor of 15.
    centred.setLeftMargin(720 / 15.0);
    centred.setRightMargin(365 / 15.0);
    centred.setTextIndent(-241 / 15.0);
    centred.setTopMargin(120 / 15.0);
    centred.setBottomMargin(61 / 15.0);
    centred.setLineHeight(150, QTextBlockFormat::ProportionalHeight);
    centred.setTabPositions({QTextOption::Tab(720 / 15.0, QTextOption::LeftTab),
                             QTextOption::Tab(1447 / 15.0, QTextOption::LeftTab)});
    c.setBlockFormat(centred);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Bold "), bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setFontFamilies({QStringLiteral("Courier New")});
    c.insertText(QStringLiteral("italic\t"), italic);
    QTextCharFormat mixed;
    mixed.setFontUnderline(true);
    mixed.setFontStrikeOut(true);
    mixed.setFontPointSize(17.5);
    mixed.setForeground(QColor(200, 10, 20));
    mixed.setBackground(QColor(250, 250, 0));
    // The text covers cp1252 letters, the euro sign (cp1252 byte 0x80), Cyrillic, a character
    // beyond 16 bits, RTF's brace and backslash, a no-break space, a soft hyphen and a
    // non-breaking hyphen. For U+1F600 the surrogates D83D and DE00 read as signed 16-bit values
    // give -10179 and -8704.
    c.insertText(QString::fromUtf16(u"ação € \u0416 \U0001F600 {\\} \u00A0\u00AD\u2011"), mixed);
    // A line separator breaks the line inside the paragraph, unlike insertBlock.
    c.insertText(QString(QChar::LineSeparator) + QStringLiteral("next line"), QTextCharFormat());
    // The five bytes code page 1252 leaves undefined stand for the C1 codes.
    c.insertText(QString::fromUtf16(u" \u0081\u008D\u008F\u0090\u009D"), QTextCharFormat());

    QTextBlockFormat right;
    right.setAlignment(Qt::AlignRight);
    right.setLineHeight(300 / 15.0, QTextBlockFormat::FixedHeight);
    right.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    // Page break before, fixed 20-unit line height and right alignment must all survive on an
    // otherwise empty paragraph.
    c.insertBlock(right);
    QTextCharFormat sized;
    sized.setFontPointSize(20);
    c.setBlockCharFormat(sized);  // an empty paragraph keeps its font size

    QTextBlockFormat justified;
    justified.setAlignment(Qt::AlignJustify);
    justified.setLineHeight(280 / 15.0, QTextBlockFormat::MinimumHeight);
    // An explicit empty char format keeps the 20 pt size from carrying into this paragraph.
    c.insertBlock(justified, QTextCharFormat());
    c.insertText(QStringLiteral("picture "));
    QTextImageFormat pic;
    pic.setName(QStringLiteral("p1"));
    // The resource lets the image render under its name, while PictureData keeps the exact encoded
    // bytes that describe() compares.
    doc.addResource(QTextDocument::ImageResource, QUrl("p1"), QImage::fromData(pngBytes()));
    pic.setWidth(600 / 15.0);
    pic.setHeight(450 / 15.0);
    pic.setProperty(DocumentUnits::PictureData, pngBytes());
    pic.setProperty(DocumentUnits::PictureKind, QStringLiteral("png"));
    pic.setProperty(DocumentUnits::PicturePixelWidth, 3);
    pic.setProperty(DocumentUnits::PicturePixelHeight, 2);
    c.insertImage(pic);
    // The object copies the picture's size and data and adds a class and payload; the explicit
    // length 12 keeps the NUL and 0xff bytes in the payload.
    QTextImageFormat obj = pic;
    obj.setName(QStringLiteral("o1"));
    obj.setProperty(DocumentUnits::ObjectClass, QStringLiteral("Package"));
    obj.setProperty(DocumentUnits::ObjectData, QByteArray("file bytes\0\xff", 12));
    c.insertImage(obj);

    // A bulleted list and then a numbered list, each with two items, so that list style and the
    // switch between lists are both checked.
    for (QTextListFormat::Style style : {QTextListFormat::ListDisc, QTextListFormat::ListDecimal}) {
        QTextBlockFormat item;
        item.setLeftMargin(360 / 15.0);
        item.setProperty(DocumentUnits::ListFirstIndent, -360);
        c.insertBlock(item);
        QTextListFormat lf;
        lf.setStyle(style);
        lf.setIndent(0);
        c.createList(lf);
        c.insertText(QStringLiteral("item one"));
        c.insertBlock();
        c.insertText(QStringLiteral("item two"));
    }
    // A plain final paragraph ends the second list, so the last block is not a list item.
    c.insertBlock(QTextBlockFormat());
    c.insertText(QStringLiteral("end"));
}

TEST(RtfWriter, ReadingWhatItWroteGivesTheSameTextAndFormatsAndWritingAgainTheSameBytes)
{
    QTextDocument original;
    buildRichDocument(original);
    const QByteArray first = RtfWriter::write(original);
    QTextDocument again;
    // A different default font makes any font or size the reader takes from the control rather
    // than from the RTF show up as a mismatch.
    again.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 9));  // another control's default
    RtfReader::readDocument(first, again);
    EXPECT_EQ(textOf(again), textOf(original));
    const QStringList want = describe(original);
    const QStringList got = describe(again);
    EXPECT_EQ(got.join('\n').toStdString(), want.join('\n').toStdString());
    // The default font is written into the output, so it must match before the bytes can be
    // identical.
    again.setDefaultFont(original.defaultFont());
    EXPECT_EQ(RtfWriter::write(again), first);
}

TEST(RtfWriter, TheOutputIsPortableRtf)
{
    QTextDocument doc;
    buildRichDocument(doc);
    const QByteArray rtf = RtfWriter::write(doc);
    EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252"));
    EXPECT_TRUE(rtf.endsWith("}\r\n"));
    // Every byte must be below 0x80; non-ASCII text has to be escaped.
    for (char ch : rtf)
        ASSERT_TRUE(static_cast<unsigned char>(ch) < 0x80) << "non-ASCII text is escaped";
    EXPECT_TRUE(rtf.contains("a\\'e7\\'e3o \\'80 \\u1046?")) << rtf.constData();
    EXPECT_TRUE(rtf.contains("\\u-10179?\\u-8704?")) << "characters beyond 16 bits go as surrogate pairs";
    // U+0081, U+008D, U+008F, U+0090 and U+009D are written as the cp1252 bytes that code page
    // leaves undefined.
    EXPECT_TRUE(rtf.contains("\\'81\\'8d\\'8f\\'90\\'9d")) << "the C1 codes go back as the bytes they came from";
    EXPECT_TRUE(rtf.contains("{\\fonttbl{\\f0\\fnil\\fcharset0 Arial;}{\\f1\\fnil\\fcharset0 Courier New;}}"))
        << "the default font first, then fonts in order of use";
    int depth = 0;
    // Depth must never go below zero and must end at zero. The text's '{' and '}' each count once
    // even when escaped, so they cancel.
    for (char ch : rtf) {
        depth += ch == '{' ? 1 : ch == '}' ? -1 : 0;
        ASSERT_GE(depth, 0);
    }
    EXPECT_EQ(depth, 0) << "escaped braces leave the groups balanced";
}

TEST(RtfWriter, AnEmptyDocumentIsStillACompleteDocument)
{
    QTextDocument doc;
    doc.setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    const QByteArray rtf = RtfWriter::write(doc);
    EXPECT_TRUE(RtfReader::looksLikeRtf(rtf));
    // 12 pt is written as \fs24 because RTF sizes are in half-points.
    EXPECT_TRUE(rtf.contains("\\fs24"));
    const auto back = readRtf(rtf);
    EXPECT_EQ(back->blockCount(), 1);
    EXPECT_TRUE(textOf(*back).isEmpty());
    // Reading and rewriting the empty document gives the same bytes.
    EXPECT_EQ(RtfWriter::write(*back), rtf);
}

TEST(RtfWriter, ARangeWritesOnlyItsCharacters)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("first para"));
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("second"), bold);
    c.insertBlock();
    c.insertText(QStringLiteral("third"));

    struct Case {
        int start, end;
        const char* text;
    };
    // Positions: "first para" is 0 to 9, a break at 10, "second" at 11 to 16, a break at 17, then
    // "third". So 6..14 spans "para", a break and "sec"; 3..3 is empty; 11..18 ends just past the
    // break after "second" but expects no trailing line break; 1000 runs past the end and gives
    // the whole text.
    for (const Case& k : {Case{6, 14, "para\r\nsec"}, Case{0, 5, "first"}, Case{3, 3, ""},
                          Case{11, 18, "second"}, Case{0, 1000, "first para\r\nsecond\r\nthird"}}) {
        const auto back = readRtf(RtfWriter::writeRange(doc, k.start, k.end));
        EXPECT_EQ(textOf(*back), QString::fromUtf8(k.text)) << k.start << ".." << k.end;
    }
    const auto back = readRtf(RtfWriter::writeRange(doc, 6, 14));
    // The range stops inside the centred paragraph, yet that partial last paragraph keeps its
    // alignment.
    EXPECT_EQ(alignOf(back->lastBlock().blockFormat()), Qt::AlignHCenter)
        << "the open last paragraph keeps its format";
    // Position 6 of the read-back text falls within "sec", which was bold in the source.
    EXPECT_EQ(charAt(*back, 6).fontWeight(), QFont::Bold);
}

TEST(RtfWriter, ProgramPicturesAreStoredAsPng)
{
    QTextDocument doc;
    // The image exists only as a program resource, with no PictureData, so the writer has to
    // encode it itself; the read-back kind must be png.
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    doc.addResource(QTextDocument::ImageResource, QUrl("mem:1"), image);
    QTextCursor c(&doc);
    QTextImageFormat f;
    f.setName(QStringLiteral("mem:1"));
    f.setWidth(5);
    f.setHeight(4);
    c.insertImage(f);
    const auto back = readRtf(RtfWriter::write(doc));
    const QTextImageFormat p = charAt(*back, 0).toImageFormat();
    ASSERT_TRUE(p.isValid());
    EXPECT_EQ(p.stringProperty(DocumentUnits::PictureKind), QStringLiteral("png"));
    const QImage read = back->resource(QTextDocument::ImageResource, QUrl(p.name())).value<QImage>();
    EXPECT_EQ(read.size(), QSize(5, 4));
    // A width of 5 is expected back as 75 twips.
    EXPECT_EQ(twips(p.width()), 75);
}

}  // namespace
