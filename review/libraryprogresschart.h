#pragma once
// The library's progress in one picture: the days practised, on a calendar
// of the last weeks, and how many cards fall due in each of the coming
// weeks, as bars (those already late count in the first week). Without any
// due, it says so in place of the bars.

#include "review/progresspoints.h"

#include <QDate>
#include <QWidget>

#include <vector>

class PractiseCalendar;
class QChartView;
class QLabel;
class QStackedWidget;

class LibraryProgressChart : public QWidget {
    Q_OBJECT
public:
    explicit LibraryProgressChart(QWidget* parent = nullptr);
    ~LibraryProgressChart() override;

    void setPractisedDays(const std::vector<QDate>& days);
    // Raises Exception for a negative count or a day that is no date,
    // keeping what it showed.
    void setDueCounts(const std::vector<DueCount>& counts);
    // The day the pictures count from; today's date unless set.
    void setToday(QDate today);

    // The picture as it shows, as PNG or SVG by the suffix of `path`.
    void saveAs(const QString& path);

    // The counts of the bars, a week each from today.
    const std::vector<int>& weeklyDue() const { return m_weekly; }

    QSize sizeHint() const override;

private:
    void redrawDue();

    QDate m_today;
    std::vector<DueCount> m_due;
    std::vector<int> m_weekly;
    PractiseCalendar* m_calendar = nullptr;
    QStackedWidget* m_dueStack = nullptr;
    QLabel* m_noDue = nullptr;
    QChartView* m_dueView = nullptr;
};
