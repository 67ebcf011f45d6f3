#include "review/reviewsettings.h"

#include <QStringList>

#include <cmath>

QString ReviewSettings::toText() const
{
    return QStringLiteral("retencao=%1;limite=%2").arg(retention, 0, 'f', 2).arg(dailyLimit);
}

ReviewSettings ReviewSettings::fromText(const QString& text)
{
    ReviewSettings settings;
    for (const QString& item : text.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype equals = item.indexOf(u'=');
        if (equals <= 0)
            continue;
        const QString name = item.left(equals).trimmed();
        const QString value = item.mid(equals + 1).trimmed();
        bool ok = false;
        if (name == u"retencao") {
            // In hundredths, as the window offers it.
            const double retention = std::round(value.toDouble(&ok) * 100) / 100;
            if (ok && retention >= kMinRetention - 1e-9 && retention <= kMaxRetention + 1e-9)
                settings.retention = retention;
        } else if (name == u"limite") {
            const int limit = value.toInt(&ok);
            if (ok && limit >= kMinDailyLimit && limit <= kMaxDailyLimit)
                settings.dailyLimit = limit;
        }
    }
    return settings;
}
