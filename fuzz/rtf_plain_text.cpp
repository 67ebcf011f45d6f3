// Feeds arbitrary bytes to the plain-text reading of RTF, which must never
// fail. And whatever the document reader makes of the bytes, written out by
// the program's own writer (as every stored text is), reads as plain text
// exactly as the control gives the document's text. (A text holding C0
// control characters other than tab, on either side, is left out of the
// comparison: the writer leaves out a NUL the document holds, and the
// plain-text reading leaves out control bytes.)
#include "fuzz/guiapplication.h"
#include "platform/richedit/plaintext.h"
#include "platform/richedit/rtfplaintext.h"
#include "platform/richedit/rtfreader.h"
#include "platform/richedit/rtfreaderror.h"
#include "platform/richedit/rtfwriter.h"

#include <QTextDocument>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ensureGuiApplication("rtf_plain_text");

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)RtfPlainText::of(bytes);
    QTextDocument doc;
    try {
        RtfReader::readDocument(bytes, doc);
    } catch (const RtfReadError&) {
        return 0;
    }
    const QByteArray stored = RtfWriter::write(doc);
    const QString text = RtfPlainText::of(stored);
    const QString expected = PlainText::of(doc);
    for (const QString* side : {&text, &expected})
        for (const QChar c : *side)
            if (c.unicode() < 0x20 && c != u'\t' && c != u'\r' && c != u'\n')
                return 0;
    if (text != expected) {
        std::fprintf(stderr, "plain text differs:\n%s\n---\n%s\n---\n%s\n", stored.constData(),
                     text.toUtf8().constData(), expected.toUtf8().constData());
        std::abort();
    }
    return 0;
}
