#pragma once
// A worksheet: a text (or a stanza of it) printed for practice away from the
// screen, with its title, author and the date, its words hidden as the study
// hides them at a step (an underscore a letter) or every word as its first
// letter and underscores. The text keeps its lines and the blank lines
// between its stanzas; its formatting is left aside, as a pen fills in the
// blanks.
//
// The hiding is the study's own: the caller gives the schedule the study
// window uses for the part (same words, same draws, same words-missed-first
// order), so the sheet at step K hides the words the window hides at step K.

#include "study/hidingschedule.h"
#include "study/stanzas.h"
#include "study/textwords.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <memory>
#include <utility>
#include <vector>

class QPagedPaintDevice;
class QTextDocument;

class Worksheet {
public:
    // `text`: a document's raw text (paragraph end U+2029, line break U+2028)
    // or plain text (CR LF, LF or CR).
    Worksheet(QString text, QString title, QString author, QDate date);

    const QString& text() const { return m_text; }
    const std::vector<TextWord>& words() const { return m_words; }
    const std::vector<Stanza>& stanzas() const { return m_stanzas; }

    // The words printed, first..last, with the lines they stand on; `name`
    // says which part it is on the sheet ("Estrofe 2"). By default the whole
    // text. Raises Exception for words the text does not have.
    void setPart(int first, int last, const QString& name = {});
    // Stanza `index` (from 0) alone, named "Estrofe index+1".
    void setStanza(int index);
    // The part's first and last words.
    std::pair<int, int> part() const { return {m_first, m_last}; }

    // The words `schedule` hides at `step`, as underscores (with their first
    // letters, as the study shows them in that style, when `firstLetters`).
    // The schedule is over the part's words (word 0 is the part's first).
    // Raises Exception when it is not, or for a step outside 0..steps.
    void hideAtStep(const HidingSchedule& schedule, int step, bool firstLetters = false);
    // Every word of the part as its first letter and underscores.
    void showFirstLetters();

    // The sheet's lines of text, hidden words as they print, a blank line
    // where the text has one.
    QStringList lines() const;
    // What the sheet says under the title: the date, the form and the part.
    QString caption() const;

    // Lays the sheet out on `device`'s pages (a printer, a PDF writer).
    void print(QPagedPaintDevice& device) const;
    // Writes the sheet as a PDF file, A4, replacing it whole or not at all;
    // raises Exception naming the file when it cannot be written.
    void saveAsPdf(const QString& path) const;

private:
    std::unique_ptr<QTextDocument> document() const;

    QString m_text;
    QString m_title;
    QString m_author;
    QDate m_date;
    std::vector<TextWord> m_words;
    std::vector<Stanza> m_stanzas;
    int m_first = 0;
    int m_last = -1;
    QString m_partName;
    std::vector<char> m_hidden;  // by word of the text
    bool m_firstLetters = false;
    QString m_form;
};
