#pragma once
// A literal hiding of a text's words, as the study shows them, for checking
// what a worksheet prints.
#include <QRegularExpression>
#include <QStringList>

#include <functional>

// The literal hiding: each line with the words in `hidden` (their indices in
// the whole text, counted line by line) as the study shows them.
inline QStringList hiddenLines(const QStringList& lines, const std::function<bool(int word)>& hidden, bool firstLetters,
                        int firstWord = 0)
{
    QStringList out;
    int word = firstWord;
    static const QRegularExpression letters(QStringLiteral("[\\p{L}\\p{N}]+"));
    for (const QString& line : lines) {
        QString shown;
        qsizetype at = 0;
        for (auto it = letters.globalMatch(line); it.hasNext();) {
            const QRegularExpressionMatch m = it.next();
            shown += line.mid(at, m.capturedStart() - at);
            const QString w = m.captured();
            shown += !hidden(word) ? w : firstLetters ? w.left(1) + QString(w.size() - 1, u'_') : QString(w.size(), u'_');
            at = m.capturedEnd();
            ++word;
        }
        out << shown + line.mid(at);
    }
    return out;
}

