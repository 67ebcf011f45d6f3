/*
 * Draws a text's study scores and predicted recall as two line series over one date axis, with a
 * stacked layout switching between an explanatory label and the chart view. setScores and
 * setRecallCurve check their values, store sorted copies and call redraw. redraw builds a whole
 * new QChart each time, swaps it into the view and writes an accessible description of the first
 * and last points. The constructor calls redraw once, so the label shows until data arrives.
 */
#include "review/textprogresschart.h"

#include "platform/core/exception.h"
#include "review/chartpicture.h"

#include <QChart>
#include <QChartView>
#include <QDateTime>
#include <QDateTimeAxis>
#include <QLabel>
#include <QLineSeries>
#include <QStackedLayout>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Notas e recordação prevista");

void checkShare(double value, const char* what)
{
    // isfinite also rejects NaN, which both comparisons alone would let through.
    if (!std::isfinite(value) || value < 0 || value > 1)
        throw Exception(std::string(what) + " must be between 0 and 1, not " + std::to_string(value));
}

// Times are held as seconds since 1970, but the chart's date axis works in milliseconds.
qint64 msecs(std::int64_t seconds) { return seconds * 1000; }

QString day(std::int64_t seconds)
{
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString percent(double share) { return QString::number(std::lround(share * 100)) + QStringLiteral(" %"); }

}  // namespace

TextProgressChart::TextProgressChart(QWidget* parent) : QWidget(parent)
{
    m_stack = new QStackedLayout(this);
    m_empty = new QLabel(QStringLiteral("Ainda não há notas nem recordação prevista deste texto."), this);
    m_empty->setAlignment(Qt::AlignCenter);
    m_empty->setWordWrap(true);
    m_view = new QChartView(this);
    m_view->setRenderHint(QPainter::Antialiasing);
    m_stack->addWidget(m_empty);
    m_stack->addWidget(m_view);
    setAccessibleName(kTitle);
    m_view->setAccessibleName(kTitle);
    redraw();
}

TextProgressChart::~TextProgressChart() = default;

QSize TextProgressChart::sizeHint() const { return {560, 340}; }

void TextProgressChart::setScores(const std::vector<ScorePoint>& scores)
{
    // Every value is checked before anything is stored, so a throw leaves the previous points and
    // picture unchanged.
    for (const ScorePoint& p : scores)
        checkShare(p.score, "a score");
    m_scores = scores;
    // The stable sort keeps points with equal times in their given order; redraw and the
    // description take front and back as the earliest and latest.
    std::stable_sort(m_scores.begin(), m_scores.end(), [](const ScorePoint& a, const ScorePoint& b) { return a.time < b.time; });
    redraw();
}

void TextProgressChart::setRecallCurve(const std::vector<RecallPoint>& curve)
{
    for (const RecallPoint& p : curve)
        checkShare(p.recall, "a predicted recall");
    m_recall = curve;
    std::stable_sort(m_recall.begin(), m_recall.end(), [](const RecallPoint& a, const RecallPoint& b) { return a.time < b.time; });
    redraw();
}

void TextProgressChart::saveAs(const QString& path) { ChartPicture::save(*this, path, kTitle); }

void TextProgressChart::redraw()
{
    // With no points of either kind, the label is shown and also used as the accessible text, and
    // the last chart stays hidden in the view.
    if (m_scores.empty() && m_recall.empty()) {
        m_stack->setCurrentWidget(m_empty);
        setAccessibleDescription(m_empty->text());
        m_empty->setAccessibleName(m_empty->text());
        return;
    }
    auto* chart = new QChart;
    chart->setTitle(kTitle);
    chart->legend()->setAlignment(Qt::AlignBottom);

    // Seeded from a real point so that min and max start inside the data; only one of the vectors
    // can be empty here.
    std::int64_t first = m_scores.empty() ? m_recall.front().time : m_scores.front().time;
    std::int64_t last = first;
    auto* scores = new QLineSeries;
    scores->setName(QStringLiteral("Nota"));
    scores->setPointsVisible(true);
    scores->setPen(QPen(QColor(0, 100, 180), 2));
    for (const ScorePoint& p : m_scores) {
        scores->append(double(msecs(p.time)), p.score * 100);
        first = std::min(first, p.time);
        last = std::max(last, p.time);
    }
    auto* recall = new QLineSeries;
    recall->setName(QStringLiteral("Recordação prevista"));
    recall->setPen(QPen(QColor(200, 90, 0), 2, Qt::DashLine));
    for (const RecallPoint& p : m_recall) {
        recall->append(double(msecs(p.time)), p.recall * 100);
        first = std::min(first, p.time);
        last = std::max(last, p.time);
    }
    // A short span (one study alone) is drawn over five whole days around
    // it, so that its ticks fall at midnight and name different days.
    constexpr std::int64_t kDay = 86400;
    constexpr int kShortDays = 5;
    // Example: one study at noon on the 10th gives a span of 0 and the 10th as the middle; first
    // becomes midnight of the 8th (5 / 2 is 2 days back) and last midnight of the 13th.
    if (last - first < kShortDays * kDay) {
        const QDate middle = QDateTime::fromSecsSinceEpoch(first + (last - first) / 2).date();
        first = QDateTime(middle.addDays(-kShortDays / 2), QTime(0, 0)).toSecsSinceEpoch();
        last = first + kShortDays * kDay;
    }
    auto* time = new QDateTimeAxis;
    // Spans over 400 days label ticks with month and year, shorter ones with day and month.
    time->setFormat(last - first > 400 * 86400 ? QStringLiteral("MM/yyyy") : QStringLiteral("dd/MM"));
    time->setTitleText(QStringLiteral("Data"));
    time->setRange(QDateTime::fromMSecsSinceEpoch(msecs(first)), QDateTime::fromMSecsSinceEpoch(msecs(last)));
    time->setTickCount(6);
    auto* share = new QValueAxis;
    share->setRange(0, 100);
    // Six ticks on 0 to 100 put a label every 20 %.
    share->setTickCount(6);
    share->setLabelFormat(QStringLiteral("%d %%"));
    chart->addAxis(time, Qt::AlignBottom);
    chart->addAxis(share, Qt::AlignLeft);
    // A series without points is deleted instead of added, so the legend names only lines that are
    // drawn; added series belong to the chart.
    for (QLineSeries* series : {scores, recall}) {
        if (series->count() == 0) {
            delete series;
            continue;
        }
        chart->addSeries(series);
        series->attachAxis(time);
        series->attachAxis(share);
    }
    // Replacing the chart does not delete the old one, so it is deleted here, after the view holds
    // the new one.
    QChart* old = m_view->chart();
    m_view->setChart(chart);
    delete old;
    m_stack->setCurrentWidget(m_view);

    QString description;
    // Scores contribute their count, date range and latest score; recall contributes its first and
    // last values, joined by a space when both exist.
    if (!m_scores.empty())
        description = QStringLiteral("%1 estudos com nota, de %2 a %3; a última, %4 em %5.")
                          .arg(m_scores.size())
                          .arg(day(m_scores.front().time), day(m_scores.back().time), percent(m_scores.back().score),
                               day(m_scores.back().time));
    if (!m_recall.empty())
        description += (description.isEmpty() ? QString() : QStringLiteral(" ")) +
                       QStringLiteral("Recordação prevista: %1 em %2, %3 em %4.")
                           .arg(percent(m_recall.front().recall), day(m_recall.front().time),
                                percent(m_recall.back().recall), day(m_recall.back().time));
    setAccessibleDescription(description);
    m_view->setAccessibleDescription(description);
}
