/*
 * Draws a calendar of kWeeks columns by seven rows that ends on today, filling the squares whose
 * dates are in the stored set and naming the months and some of the days, with a key and a count
 * underneath. setDays and setToday replace the state, refresh the accessible name, description and
 * tooltip through describe, and ask for a repaint. firstDay gives the count and the painting the
 * same span, so the number shown matches the squares filled. paintEvent reads only m_days and
 * m_today.
 */
#include "review/practisecalendar.h"

#include <QPainter>

namespace {

// Each column and row steps kCell + kGap = 16 pixels from the margins below, so all positions in
// paintEvent are multiples of 16 from kLeft and kTop.
constexpr int kCell = 13;
constexpr int kGap = 3;
constexpr int kLeft = 36;  // the names of the days
constexpr int kTop = 18;   // the names of the months
constexpr int kBottom = 44;  // the key and the count

const QColor kPractised(33, 110, 57);
const QColor kNotPractised(225, 228, 232);
const QColor kToday(20, 20, 20);

// Indexed by QDate::month() - 1, so January is element 0.
const char* const kMonths[] = {"jan", "fev", "mar", "abr", "mai", "jun", "jul", "ago", "set", "out", "nov", "dez"};

}  // namespace

// Starts on the system date, so the widget can paint before setToday is called.
PractiseCalendar::PractiseCalendar(QWidget* parent) : QWidget(parent), m_today(QDate::currentDate())
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    describe();
}

void PractiseCalendar::setDays(const std::vector<QDate>& days)
{
    // The set drops repeats and keeps the days in order, which daysShown relies on for
    // lower_bound.
    m_days.clear();
    for (const QDate& d : days)
        if (d.isValid())
            m_days.insert(d);
    describe();
    update();
}

void PractiseCalendar::setToday(QDate today)
{
    // An invalid date keeps the previous today, but the description is still rebuilt and a repaint
    // asked for.
    if (today.isValid())
        m_today = today;
    describe();
    update();
}

QDate PractiseCalendar::firstDay() const
{
    // Qt numbers the days Monday 1 to Sunday 7; a week here starts on Sunday.
    const QDate sunday = m_today.addDays(-(m_today.dayOfWeek() % 7));
    // Stepping back 25 more weeks makes today's week the last of the 26 columns.
    return sunday.addDays(-7 * (kWeeks - 1));
}

int PractiseCalendar::daysShown() const
{
    const QDate first = firstDay();
    int count = 0;
    // Stops at today, so days stored after today are never counted although they are kept.
    for (auto it = m_days.lower_bound(first); it != m_days.end() && *it <= m_today; ++it)
        ++count;
    return count;
}

QSize PractiseCalendar::sizeHint() const
{
    // With kWeeks 26 this is 36 + 26 × 16 + 8 = 460 by 18 + 7 × 16 + 44 = 174 pixels.
    return {kLeft + kWeeks * (kCell + kGap) + 8, kTop + 7 * (kCell + kGap) + kBottom};
}

void PractiseCalendar::describe()
{
    const int shown = daysShown();
    setAccessibleName(QStringLiteral("Calendário dos dias praticados"));
    setAccessibleDescription(shown == 0 ? QStringLiteral("Nenhum dia praticado nas últimas %1 semanas.").arg(kWeeks)
                             : shown == 1 ? QStringLiteral("1 dia praticado nas últimas %1 semanas.").arg(kWeeks)
                                          : QStringLiteral("%1 dias praticados nas últimas %2 semanas.").arg(shown).arg(kWeeks));
    // paintEvent reads this description back to draw the count line.
    setToolTip(accessibleDescription());
}

void PractiseCalendar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().windowText().color());
    const QDate first = firstDay();
    const QFontMetrics metrics(font());

    const char* const dayNames[] = {"dom", "seg", "ter", "qua", "qui", "sex", "sáb"};
    // Rows 1, 3 and 5 are Monday, Wednesday and Friday; the label box is 8 pixels taller than a
    // square and centred on it.
    for (int row : {1, 3, 5})
        painter.drawText(QRect(0, kTop + row * (kCell + kGap) - 4, kLeft - 4, kCell + 8), Qt::AlignRight | Qt::AlignVCenter,
                         QString::fromUtf8(dayNames[row]));

    // Starting at -100 lets the first month label always pass the spacing test, since x is at
    // least 36.
    int firstMonthLabel = -1;
    int lastMonthLabel = -100;
    for (int week = 0; week < kWeeks; ++week) {
        const int x = kLeft + week * (kCell + kGap);
        for (int row = 0; row < 7; ++row) {
            const QDate day = first.addDays(7 * week + row);
            // Only the last column can hold days after today; its remaining rows are left undrawn.
            if (day > m_today)
                break;
            // A month is named above the week of its first day.
            if (day.day() == 1 && x - lastMonthLabel > 3 * (kCell + kGap)) {
                painter.setPen(palette().windowText().color());
                painter.drawText(QPoint(x, kTop - 5), QString::fromLatin1(kMonths[day.month() - 1]));
                lastMonthLabel = x;
                if (firstMonthLabel < 0)
                    firstMonthLabel = x;
            }
            const QRect cell(x, kTop + row * (kCell + kGap), kCell, kCell);
            painter.setPen(Qt::NoPen);
            painter.setBrush(m_days.count(day) ? kPractised : kNotPractised);
            painter.drawRoundedRect(cell, 2, 2);
            if (day == m_today) {
                painter.setBrush(Qt::NoBrush);
                painter.setPen(QPen(kToday, 1.5));
                // The outline is drawn one pixel outside the filled square.
                painter.drawRoundedRect(QRectF(cell).adjusted(-1, -1, 1, 1), 2, 2);
            }
        }
    }
    // The first month, when its first day lies before the calendar.
    if (firstMonthLabel < 0 || firstMonthLabel > kLeft + 3 * (kCell + kGap)) {
        painter.setPen(palette().windowText().color());
        painter.drawText(QPoint(kLeft, kTop - 5), QString::fromLatin1(kMonths[first.month() - 1]));
    }

    // The key and the count.
    const int y = kTop + 7 * (kCell + kGap) + 6;
    int x = kLeft;
    // Each call draws a swatch and its text and advances x past both, so the key entries sit side
    // by side.
    const auto key = [&](const QColor& colour, const QString& text) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawRoundedRect(QRect(x, y, kCell, kCell), 2, 2);
        x += kCell + 4;
        painter.setPen(palette().windowText().color());
        painter.drawText(QRect(x, y, metrics.horizontalAdvance(text) + 2, kCell), Qt::AlignVCenter, text);
        x += metrics.horizontalAdvance(text) + 12;
    };
    key(kPractised, QStringLiteral("praticado"));
    key(kNotPractised, QStringLiteral("sem prática"));
    painter.drawText(QRect(kLeft, y + kCell + 4, width() - kLeft, metrics.height()), Qt::AlignVCenter,
                     accessibleDescription());
}
