#pragma once
// The plain text of an RTF document without building a document: the same
// characters the rich edit control gives for it after reading it (paragraph
// ends and line breaks as CR LF, a tab as a tab, a table cell ending with a
// tab and a row with a paragraph end, list markers, pictures, objects, field
// instructions and every destination that is not text left out, no final
// paragraph end), read in one pass over the bytes, for searching many stored
// texts quickly.
//
// Text in every code page the document or its fonts name, \u characters with
// their fallbacks skipped, \bin data skipped. Bytes that do not begin as RTF
// are returned as they are, decoded as UTF-8 (a plain-text fallback, as the
// control reads them). Never fails; time and memory are proportional to the
// input whatever its nesting.

#include <QByteArray>
#include <QString>

class RtfPlainText {
public:
    static QString of(const QByteArray& bytes);
};
