/*
 * Turns one text's practice sessions into the Portuguese sentence the study windows show, with the
 * last score as a Brazilian-formatted percentage.
 */
#include "study/practicesummary.h"

#include <QDateTime>
#include <QLocale>

QString PracticeSummary::percent(double share)
{
    static const QLocale brazil(QLocale::Portuguese, QLocale::Brazil);
    // Scaled and rounded to one decimal with a comma: 0.625 gives "62,5 %".
    return brazil.toString(share * 100, 'f', 1) + QStringLiteral("\u00a0%");
}

QString PracticeSummary::of(const std::vector<PracticeRecord::Session>& sessions)
{
    if (sessions.empty())
        return QString();
    // Date and score come from the back element, so sessions must be in recorded order.
    const PracticeRecord::Session& last = sessions.back();
    QString said = QStringLiteral("Estudado %1 %2; o último estudo em %3")
                       .arg(sessions.size())
                       .arg(sessions.size() == 1 ? QStringLiteral("vez") : QStringLiteral("vezes"))
                       .arg(QDateTime::fromSecsSinceEpoch(last.start).toLocalTime().toString(QStringLiteral("dd/MM/yyyy")));
    if (last.score)
        said += QStringLiteral(", nota ") + percent(*last.score);
    return said + u'.';
}
