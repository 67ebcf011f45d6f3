#pragma once
// What the study window tells its opener of a session that reviews a card
// (the whole text, or a stanza of a long text, scheduled for review): the
// learner's grade, which the window proposes from the session's score and
// the learner may change. The window knows nothing of the schedule; the
// opener that gives it one of these does.

#include "study/studysettings.h"
#include "study/wordmemory.h"

#include <QString>
#include <QStringView>

#include <cstdint>

class SessionReview {
public:
    enum class Grade { Again = 1, Hard, Good, Easy };
    // As the window shows it: "De novo", "Difícil", "Bom", "Fácil".
    static QString gradeName(Grade grade);
    // Below 80 % Again, below 95 % Hard, otherwise Good: Easy is the
    // learner's word only.
    static Grade proposed(double score);

    struct Graded {
        std::int64_t text = 0;   // the text's row id in the library
        QString part;            // WordMemory::partName; empty for the whole text
        QString partLabel;       // as the window named it ("Estrofe 2: Minha terra…")
        QString title;
        std::int64_t time = 0;   // when the session ended, seconds since 1970
        double score = 0;        // from 0 to 1
        Grade grade = Grade::Good;
    };

    virtual ~SessionReview() = default;
    // Whether a session on `part` of the text (its raw text, with its word
    // memory and settings as the window holds them) reviews a card.
    virtual bool reviews(QStringView text, const WordMemory& memory, const StudySettings& settings,
                         const QString& part) const = 0;
    // Text `id` is open for study, with its word memory and settings as the
    // window holds them: the opener may drop what it keeps of parts that are
    // no longer cards (a stanza edited away, a threshold raised).
    virtual void opened(std::int64_t id, QStringView text, const WordMemory& memory, const StudySettings& settings) = 0;
    // A graded session of a card ended. Raises Exception when it cannot be
    // recorded.
    virtual void graded(const Graded& session) = 0;
};
