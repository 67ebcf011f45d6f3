// Feeds arbitrary bytes to the RTF reader. Whatever it reads must write out
// and read back to the same bytes: a second write equals the first. Taking
// the background's words out of what it wrote changes no text. Read into
// the middle of a document, the text after the selection stays in a
// paragraph of the format the selection's last paragraph had.
#include "fuzz/guiapplication.h"
#include "platform/richedit/plaintext.h"
#include "platform/richedit/rtfbackground.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfreaderror.h"
#include "platform/richedit/rtfwriter.h"

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>

#include <cstdint>
#include <cstdlib>
#include <cstdio>

namespace {

[[noreturn]] void fail(const char* what, const QByteArray& a, const QByteArray& b)
{
    std::fprintf(stderr, "%s:\n%s\n---\n%s\n", what, a.constData(), b.constData());
    std::abort();
}

void readIntoTheMiddle(const QByteArray& bytes)
{
    QTextDocument doc;
    QTextCursor c(&doc);
    c.insertText(QStringLiteral("head"));
    QTextListFormat bullets;
    bullets.setStyle(QTextListFormat::ListDisc);
    c.createList(bullets);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.insertBlock(centred);
    c.insertText(QStringLiteral("tail"));
    c.setPosition(2);
    c.setPosition(7, QTextCursor::KeepAnchor);  // "ad", the paragraph end, "ta"
    RtfReader::readInto(bytes, c);
    const QTextBlock last = doc.lastBlock();
    if (!PlainText::of(doc).endsWith(QStringLiteral("il")) || !(last.blockFormat().alignment() & Qt::AlignHCenter) ||
        last.textList())
        fail("reading into a selection changed the format of what follows it", bytes, PlainText::of(doc).toUtf8());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureGuiApplication("rtf_reader");

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)RtfBackground::removed(bytes);  // any bytes at all, cut anywhere
    QTextDocument doc;
    try {
        RtfReader::readDocument(bytes, doc);
    } catch (const RtfReadError&) {
        return 0;
    }
    const QByteArray first = RtfWriter::write(doc);
    QTextDocument again;
    RtfReader::readDocument(first, again);
    const QByteArray second = RtfWriter::write(again);
    if (second != first)
        fail("write-read-write changed the bytes", first, second);

    QTextDocument bare;
    RtfReader::readDocument(RtfBackground::removed(first), bare);
    if (PlainText::of(bare) != PlainText::of(again))
        fail("removing the background changed the text", first, RtfBackground::removed(first));

    readIntoTheMiddle(bytes);
    return 0;
}
