#pragma once
// A formatted text of a given size of RTF, for the benchmarks that read,
// write or edit one.
#include "platform/richedit/rtfwriter.h"

#include <QFont>
#include <QTextCursor>
#include <QTextDocument>

#include <memory>

// A text like the program's: verses in paragraphs, a few runs of other
// formats in each, some accents, a line break now and then.
inline std::unique_ptr<QTextDocument> formattedDocument(qsizetype rtfBytes)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->setDefaultFont(QFont(QStringLiteral("Arial"), 12));
    QTextCursor c(doc.get());
    QTextCharFormat plain;
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic;
    italic.setFontItalic(true);
    italic.setForeground(QColor(0, 0, 128));
    QTextCharFormat big;
    big.setFontPointSize(16);
    big.setFontFamilies({QStringLiteral("Courier New")});
    const QString verse = QString::fromUtf16(u"Minha terra tem palmeiras onde canta o sabiá; as aves que aqui gorjeiam ");
    for (int i = 0; RtfWriter::write(*doc).size() < rtfBytes; ++i) {
        for (int j = 0; j < 50; ++j) {
            QTextBlockFormat block;
            block.setAlignment(j % 3 == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
            block.setLeftMargin((j % 4) * 24);
            block.setBottomMargin(4);
            c.insertBlock(block);
            c.insertText(verse, plain);
            c.insertText(QStringLiteral("não gorjeiam "), bold);
            c.insertText(QStringLiteral("como lá."), italic);
            c.insertText(QString(QChar::LineSeparator) + QStringLiteral("Segunda linha "), plain);
            c.insertText(QStringLiteral("maior"), big);
        }
    }
    return doc;
}
