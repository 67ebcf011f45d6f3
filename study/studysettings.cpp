/*
 * Writes the settings as name=value text and reads them back. Reading keeps each default where a
 * value is unknown, out of range or malformed, and ignores unknown names. A later valid item
 * overrides an earlier one with the same name.
 */
#include "study/studysettings.h"

#include "study/settingstext.h"

#include <algorithm>

QString StudySettings::toText() const
{
    // The threshold goes only when the learner changed it, so that what was
    // stored before it existed reads and writes the same.
    return QStringLiteral("estilo=%1;passos=%2;tamanho=%3;trecho=%4")
               .arg(style == Style::FirstLetters ? QStringLiteral("iniciais") : QStringLiteral("sublinhados"))
               .arg(steps)
               .arg(size)
               .arg(part) +
           (cardLines == kDefaultCardLines ? QString() : QStringLiteral(";linhas=%1").arg(cardLines));
}

StudySettings StudySettings::fromText(const QString& text)
{
    StudySettings settings;
    for (const auto& [name, value] : SettingsText::items(text)) {
        bool ok = false;
        if (name == u"estilo") {
            if (value == u"iniciais")
                settings.style = Style::FirstLetters;
            else if (value == u"sublinhados")
                settings.style = Style::Underscores;
        } else if (name == u"passos") {
            const int steps = value.toInt(&ok);
            // An out-of-range value is dropped, not clamped: passos=0 or passos=21 leaves the
            // default 5.
            if (ok && steps >= kMinSteps && steps <= kMaxSteps)
                settings.steps = steps;
        } else if (name == u"tamanho") {
            const int size = value.toInt(&ok);
            if (ok && size >= kMinSize && size <= kMaxSize)
                settings.size = size;
        } else if (name == u"linhas") {
            const int lines = value.toInt(&ok);
            if (ok && lines >= kMinCardLines && lines <= kMaxCardLines)
                settings.cardLines = lines;
        } else if (name == u"trecho") {
            // The part accepts only digits and '-', so "12-40" is kept and "12 a 40" is ignored.
            // An empty value passes and selects the whole text.
            const bool wellFormed = std::all_of(value.begin(), value.end(),
                                                [](QChar c) { return (c >= u'0' && c <= u'9') || c == u'-'; });
            if (wellFormed)
                settings.part = value;
        }
    }
    return settings;
}
