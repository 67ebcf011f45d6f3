#pragma once
// The study window: a text of the library shown with its formatting, its
// words hidden a share at a time until every one is hidden, then typed from
// memory and checked against the text.
//
// Hiding goes by steps, from none to all of the words of the text (or of the
// stanza studied): each step hides the same share, chosen at random over the
// whole text, the words missed lately first. Hidden words show as
// underscores, one a letter, or as their first letter and underscores. A
// click on a hidden word (or Space or Enter with the caret on it) shows it
// for a moment, and it counts as missed.
//
// "Conferir" sets what was typed against the words studied and shows the
// map on the text: right, near, wrong (with what was typed), missing, and
// the words typed that the text does not have; and the score.
//
// When the window closes, the session goes into the practice record (which
// text and part, when, how long, the mode, the score, the words missed), the
// text's word memory takes what the session showed, and the window's
// settings are kept for the text's next study. A text not yet stored in the
// library (being typed in) can be studied; nothing of it is recorded.
//
// Opened with a SessionReview, a session with a score on a card of the
// review on schedule ends (at "Retornar", or when another part is chosen)
// with the learner's grade, asked in a box of its own (TAvaliacao) with the
// grade the score proposes as its default; the grade goes to the
// SessionReview. Without one, on a part that is no card, or without a
// score, nothing is asked.

#include "platform/ui/modal.h"
#include "study/hidingschedule.h"
#include "study/practicerecord.h"
#include "study/recallalignment.h"
#include "study/sessionreview.h"
#include "study/stanzas.h"
#include "study/studysettings.h"
#include "study/textwords.h"
#include "study/wordmemory.h"

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace Ui {
class TTelaEstudo;
}
class QTimer;

class TTelaEstudo : public QDialog {
    Q_OBJECT
public:
    struct Source {
        QByteArray content;  // the text: RTF, or plain text
        QString title;
        QString author;
        std::optional<std::int64_t> textId;  // its row in the library; none while not stored
        // The part to start on (WordMemory::partName, empty for the whole
        // text); none: the part of the text's last study.
        std::optional<QString> part;
    };

    // `record`: where the practice goes (none: nothing is recorded);
    // `review`: who takes the grade of a card's review (none: no grade).
    TTelaEstudo(QWidget* owner, Source source, std::unique_ptr<PracticeRecord> record,
                std::unique_ptr<SessionReview> review = nullptr);
    ~TTelaEstudo() override;
    // A new study window, kept in TelaEstudo, shown modally and released.
    static void Study(QWidget* owner, Source source, std::unique_ptr<PracticeRecord> record,
                      std::unique_ptr<SessionReview> review = nullptr);

    Ui::TTelaEstudo* controls() const { return ui.get(); }

    void BotaoAvancarClick();
    void BotaoVoltarClick();
    void BotaoConferirClick();
    void BotaoLimparClick();
    void BotaoRetornarClick();
    // The worksheet dialog, on the text as the window hides it.
    void BotaoFolhaClick();
    void EstiloClick();
    void PassosChange();
    void TamanhoChange();
    void TrechoChange();
    // A hidden word activated by a click or a key: shown for a moment.
    void Espiar(int word);

    // What the window shows now.
    int step() const { return m_step; }
    int steps() const { return m_settings.steps; }
    const std::vector<TextWord>& words() const { return m_words; }
    bool hidden(int word) const;
    std::pair<int, int> part() const { return {m_first, m_last}; }
    const std::optional<RecallAlignment>& map() const { return m_map; }
    // Whether the session in progress reviews a card, and its score so far:
    // the first check's, or the share of words not peeked at once every
    // word was hidden; none before either.
    bool reviewing() const { return m_reviewing; }
    std::optional<double> sessionScore() const;

    // How long a peeked word shows, in milliseconds.
    static constexpr int kPeekMs = 1500;

    // The time, in seconds since 1970; tests give their own clock.
    using Clock = std::function<std::int64_t()>;
    static void setClock(Clock clock);
    // The hiding's draws, by default from the clock.
    void setSeed(std::uint64_t seed);
    // The hiding the window uses for words first..last of the text: its
    // draws, its steps, the words missed lately first.
    HidingSchedule scheduleFor(int first, int last) const;

protected:
    void done(int result) override;

private:
    void loadPractice();
    void fillParts();
    void applySettings();
    void startPart(int first, int last);
    void makeSchedule();
    void showText();
    void showStep();
    void showProgress();
    void endPeek();
    void finishSession();
    std::vector<QStringView> wordsOf(int first, int last) const;
    QString partName() const;

    std::unique_ptr<Ui::TTelaEstudo> ui;
    Source m_source;
    std::unique_ptr<PracticeRecord> m_record;
    std::unique_ptr<SessionReview> m_review;
    bool m_reviewing = false;    // the part studied is a card

    std::vector<TextWord> m_words;
    std::vector<Stanza> m_stanzas;
    WordMemory m_memory;
    bool m_memoryDamaged = false;  // the stored memory could not be read: left as it is
    StudySettings m_settings;
    int m_first = 0;
    int m_last = -1;
    QString m_partLabel;  // the part as the window names it; empty for the whole text

    std::uint64_t m_seed = 0;
    std::optional<HidingSchedule> m_schedule;
    int m_step = 0;
    int m_peeked = -1;
    QTimer* m_peekTimer = nullptr;

    // What the map shows: the alignment of what was typed with the part's
    // words, and the typed text it points into.
    std::optional<RecallAlignment> m_map;
    QString m_typed;
    std::vector<TextWord> m_typedWords;

    // The session in progress.
    std::int64_t m_sessionStart = 0;
    int m_highestStep = 0;
    std::set<int> m_missed;                 // words peeked at
    std::optional<RecallAlignment> m_firstCheck;
    bool m_finished = false;
    bool m_recorded = false;         // a session of this window went into the record
    StudySettings m_loadedSettings;  // as the window opened
    bool m_filling = false;  // the controls are being set, not changed by the learner
};

// The study window being shown (set by the window that opens it).
extern WindowReference<TTelaEstudo> TelaEstudo;
