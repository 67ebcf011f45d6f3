#pragma once
// The days a person practised, on a calendar of the last weeks: a column a
// week (Sunday first, as Brazilian calendars go), a square a day, filled on
// the days practised, the months named above, today outlined.

#include <QDate>
#include <QWidget>

#include <set>
#include <vector>

class PractiseCalendar : public QWidget {
    Q_OBJECT
public:
    static constexpr int kWeeks = 26;

    explicit PractiseCalendar(QWidget* parent = nullptr);

    // Days in any order, repeats allowed; days outside the calendar count
    // for nothing shown.
    void setDays(const std::vector<QDate>& days);
    void setToday(QDate today);
    QDate today() const { return m_today; }
    // The first day the calendar shows (a Sunday) and how many of the days
    // given it shows.
    QDate firstDay() const;
    int daysShown() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void describe();

    std::set<QDate> m_days;
    QDate m_today;
};
