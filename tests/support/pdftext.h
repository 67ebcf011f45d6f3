#pragma once
// The text of a PDF file as a reader copies it, by poppler's pdftotext, and
// the check that its lines come in a given order.
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

inline bool havePdfToText() { return !QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty(); }

// The lines of the file's text, each with its runs of spaces made one,
// empty lines and page breaks left out.
inline QStringList pdfLines(const QString& pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                          QStringLiteral("-")});
    p.waitForFinished(60000);
    QStringList lines;
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n')) {
        const QString simple = QString(line).remove(u'\f').simplified();
        if (!simple.isEmpty())
            lines << simple;
    }
    return lines;
}

// The first of `expected` (each simplified) that `lines` do not hold in that
// order, one a line; empty when they hold them all.
inline QString firstMissingInOrder(const QStringList& lines, const QStringList& expected)
{
    qsizetype at = 0;
    for (const QString& e : expected) {
        const QString want = e.simplified();
        if (want.isEmpty())
            continue;
        while (at < lines.size() && lines[at] != want)
            ++at;
        if (at == lines.size())
            return want;
        ++at;
    }
    return {};
}
