/*
 * Fills the library progress widget: a calendar of practised days, and bars counting the cards due
 * in each week from today. setDueCounts and setToday keep their input, then call redrawDue.
 * redrawDue buckets the counts into m_weekly, builds a new chart from them and replaces the old
 * one. When every bucket is zero, the stack shows the message label instead of the chart. m_today
 * is shared by the calendar and the week buckets, so both always count from the same day.
 */
#include "review/libraryprogresschart.h"

#include "platform/core/exception.h"
#include "review/chartpicture.h"
#include "review/practisecalendar.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>

#include <algorithm>

namespace {

const QString kTitle = QStringLiteral("Progresso da biblioteca");
// Bounds on the number of bars. Counts that fall past the last bar are left out of the chart.
constexpr int kMinWeeks = 4;
constexpr int kMaxWeeks = 12;

QLabel* heading(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

}  // namespace

// m_today is set before the calendar is built, so both start from the same date. With no counts
// yet, the closing redrawDue shows the message.
LibraryProgressChart::LibraryProgressChart(QWidget* parent) : QWidget(parent), m_today(QDate::currentDate())
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading(QStringLiteral("Dias praticados"), this));
    m_calendar = new PractiseCalendar(this);
    m_calendar->setToday(m_today);
    layout->addWidget(m_calendar);
    layout->addWidget(heading(QStringLiteral("Revisões previstas por semana"), this));
    m_dueStack = new QStackedWidget(this);
    m_noDue = new QLabel(QStringLiteral("Ainda não há revisões previstas para as próximas semanas."), m_dueStack);
    m_noDue->setAlignment(Qt::AlignCenter);
    m_noDue->setWordWrap(true);
    m_noDue->setAccessibleName(m_noDue->text());
    m_dueView = new QChartView(m_dueStack);
    m_dueView->setRenderHint(QPainter::Antialiasing);
    m_dueView->setAccessibleName(QStringLiteral("Gráfico das revisões previstas por semana"));
    m_dueStack->addWidget(m_noDue);
    m_dueStack->addWidget(m_dueView);
    layout->addWidget(m_dueStack, 1);
    setAccessibleName(kTitle);
    redrawDue();
}

LibraryProgressChart::~LibraryProgressChart() = default;

QSize LibraryProgressChart::sizeHint() const { return {560, 480}; }

void LibraryProgressChart::setPractisedDays(const std::vector<QDate>& days) { m_calendar->setDays(days); }

void LibraryProgressChart::setDueCounts(const std::vector<DueCount>& counts)
{
    // Every count is checked before any is kept. A failing call therefore leaves m_due and the
    // bars as they were.
    for (const DueCount& c : counts) {
        if (!c.day.isValid())
            throw Exception("a count of cards due needs a valid day");
        if (c.count < 0)
            throw Exception("a count of cards due cannot be negative, not " + std::to_string(c.count));
    }
    m_due = counts;
    redrawDue();
}

void LibraryProgressChart::setToday(QDate today)
{
    // An invalid date is ignored silently, leaving the current day in place.
    if (!today.isValid())
        return;
    m_today = today;
    m_calendar->setToday(today);
    redrawDue();
}

void LibraryProgressChart::saveAs(const QString& path) { ChartPicture::save(*this, path, kTitle); }

void LibraryProgressChart::redrawDue()
{
    // A bar a week from today, as many as reach the last day due, within
    // bounds; what is late already is due now.
    qint64 lastWeek = 0;
    // Integer division truncates toward zero. A count due 30 days ahead gives 30 / 7 = 4, so there
    // are 5 weeks. One due 3 days ago gives 0.
    for (const DueCount& c : m_due)
        if (c.count > 0)
            lastWeek = std::max(lastWeek, m_today.daysTo(c.day) / 7);
    const int weeks = int(std::clamp<qint64>(lastWeek + 1, kMinWeeks, kMaxWeeks));
    m_weekly.assign(std::size_t(weeks), 0);
    // A late day maps to week 0. A day beyond the last bar is dropped, for example day 90 when
    // there are 12 weeks.
    for (const DueCount& c : m_due) {
        const qint64 week = std::max<qint64>(0, m_today.daysTo(c.day) / 7);
        if (week < weeks)
            m_weekly[std::size_t(week)] += c.count;
    }
    // m_weekly holds at least kMinWeeks entries, so max_element never returns the end.
    const int most = *std::max_element(m_weekly.begin(), m_weekly.end());
    if (most == 0) {
        // Emptied so that weeklyDue reports no bars while the message shows.
        m_weekly.clear();
        m_dueStack->setCurrentWidget(m_noDue);
        return;
    }

    // After append, addSeries and addAxis, the set, series and axes belong to the chart. setChart
    // then gives the chart to the view.
    auto* set = new QBarSet(QStringLiteral("A revisar"));
    set->setColor(QColor(0, 100, 180));
    QStringList categories;
    QStringList spoken;
    for (int w = 0; w < weeks; ++w) {
        *set << m_weekly[std::size_t(w)];
        const QString label = m_today.addDays(7 * w).toString(QStringLiteral("dd/MM"));
        categories << label;
        spoken << QStringLiteral("semana de %1: %2").arg(label).arg(m_weekly[std::size_t(w)]);
    }
    auto* series = new QBarSeries;
    series->append(set);
    auto* chart = new QChart;
    chart->addSeries(series);
    // Each bar says its count; set once the series is in its chart, which
    // otherwise draws no labels.
    series->setLabelsPosition(QAbstractBarSeries::LabelsInsideEnd);
    series->setLabelsVisible(true);
    set->setLabelColor(Qt::white);
    chart->legend()->hide();
    auto* weeksAxis = new QBarCategoryAxis;
    weeksAxis->append(categories);
    weeksAxis->setTitleText(QStringLiteral("Semana a partir de"));
    auto* countAxis = new QValueAxis;
    // Whole numbers on the scale, with room above the highest bar for its label.
    const int step = std::max(1, (most + 4) / 5);
    // If most is 23, step is 5 and top is 25. If most is 20, step is 4 and top is 24, leaving a
    // step of room.
    const int top = (most / step + 1) * step;
    countAxis->setRange(0, top);
    countAxis->setTickType(QValueAxis::TicksDynamic);
    countAxis->setTickAnchor(0);
    countAxis->setTickInterval(step);
    countAxis->setLabelFormat(QStringLiteral("%d"));
    countAxis->setTitleText(QStringLiteral("Cartões"));
    chart->addAxis(weeksAxis, Qt::AlignBottom);
    chart->addAxis(countAxis, Qt::AlignLeft);
    series->attachAxis(weeksAxis);
    series->attachAxis(countAxis);
    // setChart gives up ownership of the previous chart without deleting it, so it is deleted here
    // once replaced.
    QChart* old = m_dueView->chart();
    m_dueView->setChart(chart);
    delete old;
    m_dueView->setAccessibleDescription(QStringLiteral("Revisões previstas: ") + spoken.join(QStringLiteral("; ")) +
                                        QStringLiteral("."));
    m_dueStack->setCurrentWidget(m_dueView);
}
