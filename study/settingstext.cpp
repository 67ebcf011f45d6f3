/*
 * Splits "name=value;…" text into trimmed pairs and drops items that have no '=' or start with
 * one.
 */
#include "study/settingstext.h"

#include <QStringList>

std::vector<std::pair<QString, QString>> SettingsText::items(const QString& text)
{
    std::vector<std::pair<QString, QString>> out;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals <= 0)
            continue;
        // Only the first '=' splits the item, so "a=b=c" gives the name a and the value b=c.
        out.emplace_back(item.left(equals).trimmed(), item.mid(equals + 1).trimmed());
    }
    return out;
}
