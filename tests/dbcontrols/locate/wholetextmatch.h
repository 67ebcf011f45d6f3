#pragma once
// What the locate's text test stands for, done the plain way: the locale's
// upper case of the whole text (QLocale::toUpper) compared with that of the
// whole value. The streaming matcher must always answer the same.

#include "dbcontrols/locate/locatefieldvalue.h"

#include <QLocale>
#include <QString>

inline bool matchesByWholeText(const QString& text, const QString& value, TwwLocateMatchType type,
                               bool caseSensitive)
{
    const QLocale locale;
    const QString t = caseSensitive ? text : locale.toUpper(text);
    const QString v = caseSensitive ? value : locale.toUpper(value);
    switch (type) {
    case mtExactMatch: return t == v;
    case mtPartialMatchStart: return !v.isEmpty() && t.startsWith(v);
    case mtPartialMatchAny: return !v.isEmpty() && t.contains(v);
    }
    return false;
}
