/*
 * Asks for the learner's grade after a review. The box shows the score as a percentage and the
 * grade SessionReview::proposed gives for it, with one button per grade. m_grade starts as that
 * proposal, and a click overwrites it and accepts. Ask returns m_grade whatever exec returns, so
 * closing the box keeps the proposal.
 */
#include "study/avaliacao.h"

#include "platform/ui/guard.h"
#include "platform/ui/windowframe.h"
#include "study/practicesummary.h"
#include "ui_avaliacao.h"

TAvaliacao::TAvaliacao(QWidget* owner, const QString& what, double score)
    : QDialog(owner), ui(std::make_unique<Ui::TAvaliacao>()), m_grade(SessionReview::proposed(score))
{
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(420, 128));
    setAccessibleName(windowTitle());
    const QString question =
        QStringLiteral("Nota: %1. Como foi a revisão de %2?").arg(PracticeSummary::percent(score), what);
    ui->Pergunta->setText(question);
    ui->Pergunta->setAccessibleName(question);
    const QString proposal = QStringLiteral("Proposta pela nota: %1.").arg(SessionReview::gradeName(m_grade));
    ui->Proposta->setText(proposal);
    ui->Proposta->setAccessibleName(proposal);

    // Each lambda captures its own grade, so a click stores that grade before accepting.
    for (SessionReview::Grade g : {SessionReview::Grade::Again, SessionReview::Grade::Hard, SessionReview::Grade::Good,
                                   SessionReview::Grade::Easy}) {
        QPushButton* b = button(g);
        connectGuarded(b, &QPushButton::clicked, this, [this, g] {
            m_grade = g;
            accept();
        });
    }
    // The proposed grade's button is the default and takes the focus, so Enter chooses it.
    QPushButton* proposed = button(m_grade);
    proposed->setDefault(true);
    proposed->setFocus(Qt::OtherFocusReason);
    centreOnScreen(this);
}

TAvaliacao::~TAvaliacao() = default;

QPushButton* TAvaliacao::button(SessionReview::Grade grade) const
{
    switch (grade) {
    case SessionReview::Grade::Again: return ui->BotaoDeNovo;
    case SessionReview::Grade::Hard: return ui->BotaoDificil;
    case SessionReview::Grade::Good: return ui->BotaoBom;
    case SessionReview::Grade::Easy: return ui->BotaoFacil;
    }
    // A value outside the four grades falls back to the Bom button.
    return ui->BotaoBom;
}

// exec's result is ignored because m_grade already holds either the click or the proposal.
SessionReview::Grade TAvaliacao::Ask(QWidget* owner, const QString& what, double score)
{
    TAvaliacao box(owner, what, score);
    box.exec();
    return box.grade();
}
