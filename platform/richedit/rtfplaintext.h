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
//
// The text can also be handed out piece by piece as it is read, to a sink
// that may stop the reading once it has what it wants (a search that found
// its word): nothing of the whole text is then built.

#include <QByteArray>
#include <QString>

#include <array>

class RtfPlainText {
public:
    // Receives the text in order. The pieces together are exactly the text
    // of(): bytes() of a single-byte code page, each standing for
    // codePage[byte] (the table of CodePage::singleByteTable(); never a
    // control byte), and units() already decoded, as they come.
    class Sink {
    public:
        virtual ~Sink() = default;
        virtual void bytes(const std::array<char16_t, 256>& codePage, const char* data, qsizetype size) = 0;
        virtual void units(const char16_t* data, qsizetype size) = 0;
        // Whether the sink wants no more: the reading stops soon after, and
        // the sink ignores what still comes meanwhile.
        bool stopped() const { return m_stopped; }

    protected:
        void stop() { m_stopped = true; }
        void restart() { m_stopped = false; }

    private:
        bool m_stopped = false;
    };

    static QString of(const QByteArray& bytes);
    static void read(const QByteArray& bytes, Sink& sink);
};
