#pragma once
// The end of a card's review in the study window: the learner's own grade,
// "De novo", "Difícil", "Bom" or "Fácil". The grade the session's score
// proposes is the default button, so Enter takes it; closing the box takes
// it too, since a review that happened is never lost for want of a click.

#include "study/sessionreview.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TAvaliacao;
}
class QPushButton;

class TAvaliacao : public QDialog {
    Q_OBJECT
public:
    // `what`: the text or stanza reviewed, as the study window names it.
    TAvaliacao(QWidget* owner, const QString& what, double score);
    ~TAvaliacao() override;

    Ui::TAvaliacao* controls() const { return ui.get(); }
    SessionReview::Grade grade() const { return m_grade; }
    QPushButton* button(SessionReview::Grade grade) const;

    // Asks, modally, and gives the grade.
    static SessionReview::Grade Ask(QWidget* owner, const QString& what, double score);

private:
    std::unique_ptr<Ui::TAvaliacao> ui;
    SessionReview::Grade m_grade;
};
