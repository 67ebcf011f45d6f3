#pragma once
// The day's review ("Revisão do dia"): the cards due today, oldest due first
// and within the learner's daily limit, with their title, stanza, since when
// they are due, last score and predicted recall. "Estudar", Enter or a
// double click opens the study window on the card's text or stanza; its
// grade updates the card, and the list follows. Below the list, the
// learner's settings: the recall aimed at, the daily limit, and from how
// many lines the text of the card chosen is reviewed by stanzas too.
//
// Beside the list, two pictures: the progress of the chosen card's text (its
// scores over time and the predicted recall of the card) and the library's
// (the days practised, and the cards due in the coming weeks as the plan
// spreads them), each saved as PNG or SVG by "Salvar imagem…".
//
// It knows the library only through what its opener gives: the practice
// record of the library, and a text by its row id.

#include "platform/ui/modal.h"
#include "review/dayreview.h"
#include "study/telaestudo.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Ui {
class TRevisaoDia;
}
class PracticeRecord;
class ReviewRecord;

class TRevisaoDia : public QDialog {
    Q_OBJECT
public:
    // A practice record of the library, made anew at each call.
    using Records = std::function<std::unique_ptr<PracticeRecord>()>;
    // The text of a row id of the library; none when it is no longer there.
    using Texts = std::function<std::optional<TTelaEstudo::Source>(std::int64_t)>;

    TRevisaoDia(QWidget* owner, Records records, Texts texts);
    ~TRevisaoDia() override;
    // A new window, kept in RevisaoDia, shown modally and released.
    static void Review(QWidget* owner, Records records, Texts texts);

    Ui::TRevisaoDia* controls() const { return ui.get(); }
    const DayReview& day() const { return m_day; }

    void BotaoEstudarClick();
    void BotaoRetornarClick();
    void RetencaoChange();
    void LimiteChange();
    void LinhasChange();
    void ListaChange();
    void BotaoImagemClick();
    void PaginasChange();
    // Saves the picture of the page shown, PNG or SVG by the suffix of
    // `path`; raises Exception on the list's page or when it cannot.
    void saveChart(const QString& path);
    // Reads the day's list again.
    void refresh();

    // The time, in seconds since 1970; tests give their own clock.
    using Clock = std::function<std::int64_t()>;
    static void setClock(Clock clock);
    static std::int64_t now();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void saveSettings();
    void showTextChart();
    void showLibraryChart();

    std::unique_ptr<Ui::TRevisaoDia> ui;
    Records m_records;
    Texts m_texts;
    std::unique_ptr<PracticeRecord> m_practice;
    std::unique_ptr<ReviewRecord> m_record;
    DayReview m_day;
    bool m_filling = false;  // the controls are being set, not changed by the learner
};

// The day's review being shown (set by the window that opens it).
extern WindowReference<TRevisaoDia> RevisaoDia;
