/*
 * Writes the review settings as short text and reads them back, taking each known item only when
 * its value parses and lies within its bounds, so an unknown, missing or bad item leaves that
 * setting at its default.
 */
#include "review/reviewsettings.h"

#include "study/settingstext.h"

#include <cmath>

QString ReviewSettings::toText() const
{
    // Retention always with two decimals, so 0.9 with a limit of 20 becomes
    // "retencao=0.90;limite=20".
    return QStringLiteral("retencao=%1;limite=%2").arg(retention, 0, 'f', 2).arg(dailyLimit);
}

ReviewSettings ReviewSettings::fromText(const QString& text)
{
    ReviewSettings settings;
    for (const auto& [name, value] : SettingsText::items(text)) {
        bool ok = false;
        if (name == u"retencao") {
            // In hundredths, as the window offers it.
            const double retention = std::round(value.toDouble(&ok) * 100) / 100;
            // The small tolerance keeps a rounded bound such as 0.70 or 0.97 from being rejected
            // by floating-point error.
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
