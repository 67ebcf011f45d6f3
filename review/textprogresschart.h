#pragma once
// A text's progress in one picture: the scores of its studies over time and
// the predicted chance of recalling it, on one time axis and one scale from
// 0 to 100 %. Without either, it says there is nothing to draw yet.

#include "review/progresspoints.h"

#include <QWidget>

#include <vector>

class QChart;
class QChartView;
class QLabel;
class QStackedLayout;

class TextProgressChart : public QWidget {
    Q_OBJECT
public:
    explicit TextProgressChart(QWidget* parent = nullptr);
    ~TextProgressChart() override;

    // Points in any order. Raises Exception for a value outside 0..1 (or not
    // a number), keeping what it showed.
    void setScores(const std::vector<ScorePoint>& scores);
    void setRecallCurve(const std::vector<RecallPoint>& curve);

    // The picture as it shows, as PNG or SVG by the suffix of `path`.
    void saveAs(const QString& path);

    QSize sizeHint() const override;

private:
    void redraw();

    std::vector<ScorePoint> m_scores;
    std::vector<RecallPoint> m_recall;
    QStackedLayout* m_stack = nullptr;
    QLabel* m_empty = nullptr;
    QChartView* m_view = nullptr;
};
