/*
 * Keeps review history in three tables of a PracticeRecord: a log with a row per review, a row per
 * card with its memory after its last review, and a single row of settings. Reading methods open
 * the tables without creating them and give empty results when they are missing; writing methods
 * create them. Recording a review goes through logReview, which schedules the card and appends a
 * log row, then storeCard, which updates or inserts the card's row by key. Queries walk an index
 * with readFrom, batch by batch, from a key while a test holds.
 */
#include "review/reviewrecord.h"

#include "platform/core/exception.h"
#include "platform/storage/common/storage.h"
#include "review/utctime.h"
#include "study/practicerecord.h"

#include <algorithm>
#include <map>

namespace {

using storage::FieldType;
using storage::Row;
using storage::TableSchema;
using storage::Value;

// Rows fetched by each call to after() in readFrom.
constexpr int kBatch = 512;
const char* const kByCard = "PorCartao";
const char* const kByText = "PorTexto";
const char* const kByDue = "PorVencimento";
const char* const kByTime = "PorMomento";

// Every review, in the order made; by card, by text and by time.
TableSchema reviewsSchema()
{
    // Field positions 0 to 5 here are the numbers passed to at[] for the reviews table; Nota holds
    // the score as text.
    return {{{"Cartao", FieldType::String, 64, true},
             {"Texto", FieldType::String, 20, true},
             {"Trecho", FieldType::String, 40, false},
             {"Momento", FieldType::String, 20, true},
             {"Avaliacao", FieldType::Integer, 0, true},
             {"Nota", FieldType::String, 8, false}},
            {{kByCard, {"Cartao"}, true, false}, {kByText, {"Texto"}, true, false}, {kByTime, {"Momento"}, true, false}},
            {},
            "pt_BR"};
}

// Each card's memory after its last review. Times are ISO 8601 in UTC, of
// one width, so that their order as text is their order in time; stability
// and difficulty as the shortest text that reads back to the same double.
TableSchema cardsSchema()
{
    // Field positions 0 to 13 here are the numbers that cardOf and valuesOf pass to at[].
    return {{{"Cartao", FieldType::String, 64, true},
             {"Texto", FieldType::String, 20, true},
             {"Trecho", FieldType::String, 40, false},
             {"Titulo", FieldType::String, 50, false},
             {"Rotulo", FieldType::String, 60, false},
             {"Estado", FieldType::Integer, 0, true},
             {"Estabilidade", FieldType::String, 24, true},
             {"Dificuldade", FieldType::String, 24, true},
             {"Vence", FieldType::String, 20, true},
             {"Ultima", FieldType::String, 20, false},
             {"Passo", FieldType::Integer, 0, false},
             {"Repeticoes", FieldType::Integer, 0, false},
             {"Lapsos", FieldType::Integer, 0, false},
             {"Nota", FieldType::String, 8, false}},
            {{kByCard, {"Cartao"}, true, true}, {kByText, {"Texto"}, true, false}, {kByDue, {"Vence"}, true, false}},
            {},
            "pt_BR"};
}

TableSchema scheduleSchema() { return {{{"Ajustes", FieldType::String, 120, false}}, {}, {}, "pt_BR"}; }

// A null value gives an empty QString, which is how a missing part reads.
QString stringOf(const Value& v) { return v ? QString::fromStdString(*v) : QString(); }

// A time that does not parse reads as 0.
std::int64_t secondsOf(const std::string& text) { return UtcTime::parse(text).value_or(0); }

// 17 significant digits are enough for any double to read back unchanged.
std::string number(double x) { return QString::number(x, 'g', 17).toStdString(); }

double numberOf(const Value& v)
{
    bool ok = false;
    const double x = v ? QString::fromStdString(*v).toDouble(&ok) : 0;
    return ok ? x : 0;
}

int integerOf(const Value& v) { return v ? QString::fromStdString(*v).toInt() : 0; }

// Absent, unreadable or outside 0 to 1 gives nullopt; "1.2" is refused.
std::optional<double> scoreOf(const Value& v)
{
    bool ok = false;
    const double score = v ? QString::fromStdString(*v).toDouble(&ok) : -1;
    return ok && score >= 0 && score <= 1 ? std::optional<double>(score) : std::nullopt;
}

// Clamped and written with three decimals: 1.3 becomes "1.000", 0.5 becomes "0.500".
std::string scoreText(double score) { return QString::number(std::clamp(score, 0.0, 1.0), 'f', 3).toStdString(); }

ReviewRecord::Card cardOf(const Row& row, const std::vector<std::size_t>& at)
{
    // Maps a schema position to the column the table actually has.
    const auto v = [&](int field) -> const Value& { return row.values[at[std::size_t(field)]]; };
    ReviewRecord::Card c;
    c.text = stringOf(v(1)).toLongLong();
    c.part = stringOf(v(2));
    c.title = stringOf(v(3));
    c.label = stringOf(v(4));
    // A stored state outside 0 to 3 is clamped into range.
    c.memory.state = CardState(std::clamp(integerOf(v(5)), 0, 3));
    c.memory.stability = numberOf(v(6));
    c.memory.difficulty = numberOf(v(7));
    c.memory.due = v(8) ? secondsOf(*v(8)) : 0;
    c.memory.lastReview = v(9) ? secondsOf(*v(9)) : 0;
    c.memory.learningStep = integerOf(v(10));
    c.memory.reps = integerOf(v(11));
    c.memory.lapses = integerOf(v(12));
    c.lastScore = scoreOf(v(13));
    return c;
}

// Title and label are cut to the 50 and 60 characters of their fields; empty texts and a
// lastReview of 0 are left null.
std::vector<Value> valuesOf(const ReviewRecord::Card& c, const storage::Table& table, const std::vector<std::size_t>& at)
{
    std::vector<Value> values(table.schema().fields.size());
    values[at[0]] = c.key().toStdString();
    values[at[1]] = std::to_string(c.text);
    if (!c.part.isEmpty())
        values[at[2]] = c.part.toStdString();
    if (!c.title.isEmpty())
        values[at[3]] = c.title.left(50).toStdString();
    if (!c.label.isEmpty())
        values[at[4]] = c.label.left(60).toStdString();
    values[at[5]] = std::to_string(int(c.memory.state));
    values[at[6]] = number(c.memory.stability);
    values[at[7]] = number(c.memory.difficulty);
    values[at[8]] = UtcTime::format(c.memory.due);
    if (c.memory.lastReview)
        values[at[9]] = UtcTime::format(c.memory.lastReview);
    values[at[10]] = std::to_string(c.memory.learningStep);
    values[at[11]] = std::to_string(c.memory.reps);
    values[at[12]] = std::to_string(c.memory.lapses);
    if (c.lastScore)
        values[at[13]] = scoreText(*c.lastScore);
    return values;
}

// The rows of `table` in the order of `index` from the first at or after
// `key` while `keep` says so.
template <typename Keep, typename Take>
void readFrom(storage::Table& table, const char* index, const std::string& key, Keep keep, Take take)
{
    // The walk stops at the first row keep refuses or when a batch comes back empty; since rows
    // come in index order, keep can test equality with the key to stop after the matching run.
    table.setOrder(index);
    std::optional<Row> row = table.seek(key, storage::Memos::Skip);
    if (!row || !keep(*row))
        return;
    take(*row);
    for (storage::RowId last = row->id;;) {
        const std::vector<Row> next = table.after(last, kBatch, storage::Memos::Skip);
        for (const Row& r : next) {
            if (!keep(r))
                return;
            take(r);
        }
        if (next.empty())
            return;
        last = next.back().id;
    }
}

}  // namespace

ReviewRecord::ReviewRecord(PracticeRecord& practice) : m_practice(practice) {}

ReviewRecord::~ReviewRecord() = default;

// Text 42 with part "b" gives "42:b"; with no part, "42".
QString ReviewRecord::cardKey(std::int64_t text, const QString& part)
{
    return part.isEmpty() ? QString::number(text) : QString::number(text) + u':' + part;
}

bool ReviewRecord::open(bool create)
{
    if (m_reviews && m_cards && m_schedule)
        return true;
    m_reviews = m_practice.openPart("reviews", reviewsSchema(), create);
    m_cards = m_practice.openPart("cards", cardsSchema(), create);
    m_schedule = m_practice.openPart("schedule", scheduleSchema(), create);
    return m_reviews && m_cards && m_schedule;
}

ReviewSettings ReviewRecord::settings()
{
    if (!open(false))
        return {};
    // Settings are the first row of the schedule table; with none, the defaults.
    const std::optional<Row> row = m_schedule->first();
    return row ? ReviewSettings::fromText(stringOf(row->values[0])) : ReviewSettings();
}

FsrsScheduler ReviewRecord::scheduler()
{
    SchedulerParameters parameters;
    parameters.desiredRetention = settings().retention;
    return FsrsScheduler(parameters);
}

void ReviewRecord::saveSettings(const ReviewSettings& settings)
{
    open(true);
    // Read before writing, so the retention change can be detected.
    const ReviewSettings before = this->settings();
    const std::vector<Value> values{settings.toText().toStdString()};
    m_cards->beginWrites();
    try {
        if (before.retention != settings.retention) {
            SchedulerParameters parameters;
            parameters.desiredRetention = settings.retention;
            const FsrsScheduler scheduler(parameters);
            const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
            // dueBy(nullopt) loads every card into a vector first, so changing due times, which
            // the kByDue index orders, does not disturb the walk.
            for (Card& c : dueBy(std::nullopt)) {
                // Only a card on a schedule of days moves: a short learning
                // step is a step, not a retention.
                if (c.memory.state != CardState::Review)
                    continue;
                // Only the due time is recomputed from the card's memory under the new retention;
                // stability and difficulty stay.
                c.memory.due = scheduler.dueAtRetention(c.memory, settings.retention);
                m_cards->setOrder(kByCard);
                const std::optional<Row> row = m_cards->seek(c.key().toStdString(), storage::Memos::Skip);
                // seek gives the first row at or after the key, so the key is compared to be sure
                // it is this card's row.
                if (row && stringOf(row->values[at[0]]) == c.key())
                    m_cards->update(row->id, valuesOf(c, *m_cards, at));
            }
        }
        const std::optional<Row> row = m_schedule->first();
        if (row)
            m_schedule->update(row->id, values);
        else
            m_schedule->insert(std::nullopt, values);
        m_cards->commitWrites();
    } catch (...) {
        m_cards->rollbackWrites();
        throw;
    }
}

std::optional<ReviewRecord::Card> ReviewRecord::card(std::int64_t text, const QString& part)
{
    if (!open(false))
        return std::nullopt;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
    const std::string key = cardKey(text, part).toStdString();
    m_cards->setOrder(kByCard);
    const std::optional<Row> row = m_cards->seek(key, storage::Memos::Skip);
    if (!row || row->values[at[0]] != key)
        return std::nullopt;
    return cardOf(*row, at);
}

ReviewRecord::Card ReviewRecord::review(const SessionReview::Graded& session)
{
    open(true);
    return reviewWith(scheduler(), session);
}

void ReviewRecord::reviewAll(const std::vector<SessionReview::Graded>& sessions)
{
    open(true);
    // One scheduler serves the whole batch, so settings are read once.
    const FsrsScheduler fsrs = scheduler();
    // Each card is read once and written once, after its last review of
    // the batch; the log takes every review.
    std::map<QString, Card> touched;
    m_reviews->beginWrites();
    try {
        m_cards->beginWrites();
        try {
            for (const SessionReview::Graded& session : sessions) {
                const QString key = cardKey(session.text, session.part);
                auto at = touched.find(key);
                // The first time a card appears in the batch it is read from the table, or started
                // as a new card with an empty memory.
                if (at == touched.end())
                    at = touched
                             .emplace(key, card(session.text, session.part)
                                               .value_or(Card{session.text, session.part, {}, {}, CardMemory{}, {}}))
                             .first;
                // Later reviews of the same card build on the memory left by earlier ones in the
                // batch.
                at->second = logReview(fsrs, at->second, session);
            }
            for (const auto& [key, c] : touched)
                storeCard(c);
            // Cards commit before the log; a throw while writing cards rolls back both the cards
            // and the log.
            m_cards->commitWrites();
        } catch (...) {
            m_cards->rollbackWrites();
            throw;
        }
    } catch (...) {
        m_reviews->rollbackWrites();
        throw;
    }
    m_reviews->commitWrites();
}

ReviewRecord::Card ReviewRecord::reviewWith(const FsrsScheduler& fsrs, const SessionReview::Graded& session)
{
    // A card with no row starts from a default CardMemory.
    Card c = logReview(fsrs, card(session.text, session.part).value_or(Card{session.text, session.part, {}, {}, CardMemory{}, {}}),
                       session);
    storeCard(c);
    return c;
}

ReviewRecord::Card ReviewRecord::logReview(const FsrsScheduler& fsrs, Card c, const SessionReview::Graded& session)
{
    // A review dated before the card's last one (a clock set back) counts
    // as made at that last one rather than being lost.
    const std::int64_t when = std::max(session.time, c.memory.lastReview);
    // Title, label and score come from the session each time, so the card row carries those of its
    // latest review.
    c.memory = fsrs.review(c.memory, when, Grade(int(session.grade)));
    c.title = session.title;
    c.label = session.partLabel;
    c.lastScore = session.score;

    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_reviews, reviewsSchema());
    std::vector<Value> log(m_reviews->schema().fields.size());
    log[at[0]] = c.key().toStdString();
    log[at[1]] = std::to_string(c.text);
    if (!c.part.isEmpty())
        log[at[2]] = c.part.toStdString();
    // The log holds the adjusted time, so one card's logged times never go backward.
    log[at[3]] = UtcTime::format(when);
    log[at[4]] = std::to_string(int(session.grade));
    log[at[5]] = scoreText(session.score);
    m_reviews->insert(std::nullopt, log);
    return c;
}

void ReviewRecord::storeCard(const Card& c)
{
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
    const std::string key = c.key().toStdString();
    m_cards->setOrder(kByCard);
    const std::optional<Row> row = m_cards->seek(key, storage::Memos::Skip);
    // Updates the row when the key matches exactly, otherwise inserts one.
    if (row && row->values[at[0]] == key)
        m_cards->update(row->id, valuesOf(c, *m_cards, at));
    else
        m_cards->insert(std::nullopt, valuesOf(c, *m_cards, at));
}

std::vector<ReviewRecord::Card> ReviewRecord::cardsOf(std::int64_t text)
{
    std::vector<Card> out;
    if (!open(false))
        return out;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
    // Rows are taken while Texto equals this text exactly, so text 42 never takes the cards of
    // text 420.
    const std::string key = std::to_string(text);
    readFrom(
        *m_cards, kByText, key, [&](const Row& r) { return r.values[at[1]] == key; },
        [&](const Row& r) { out.push_back(cardOf(r, at)); });
    return out;
}

void ReviewRecord::keepOnly(std::int64_t text, const QStringList& parts)
{
    if (!open(false))
        return;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
    const std::string key = std::to_string(text);
    std::vector<storage::RowId> gone;
    readFrom(
        *m_cards, kByText, key, [&](const Row& r) { return r.values[at[1]] == key; },
        [&](const Row& r) {
            // A card with no part reads as an empty string, so it is kept only when parts contains
            // an empty string.
            if (!parts.contains(stringOf(r.values[at[2]])))
                gone.push_back(r.id);
        });
    // Rows are removed after the walk, so the walk's index is not changed under it.
    for (storage::RowId id : gone)
        m_cards->remove(id);
}

std::vector<ReviewRecord::Review> ReviewRecord::reviewsOf(std::int64_t text)
{
    std::vector<Review> out;
    if (!open(false))
        return out;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_reviews, reviewsSchema());
    const std::string key = std::to_string(text);
    readFrom(
        *m_reviews, kByText, key, [&](const Row& r) { return r.values[at[1]] == key; },
        [&](const Row& r) {
            Review review;
            review.text = text;
            review.part = stringOf(r.values[at[2]]);
            review.time = r.values[at[3]] ? secondsOf(*r.values[at[3]]) : 0;
            // A grade outside 1 to 4 is clamped; a missing or invalid score reads as 0.
            review.grade = Grade(std::clamp(integerOf(r.values[at[4]]), 1, 4));
            review.score = scoreOf(r.values[at[5]]).value_or(0);
            out.push_back(std::move(review));
        });
    // Equal keys keep stored order, which is the order made.
    return out;
}

std::vector<ReviewRecord::Card> ReviewRecord::dueBy(std::optional<std::int64_t> until)
{
    std::vector<Card> out;
    if (!open(false))
        return out;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
    // Due times are fixed-width UTC text, so comparing text compares times; with no `until`, every
    // card is read in due order.
    const std::string last = until ? UtcTime::format(*until) : std::string();
    readFrom(
        *m_cards, kByDue, std::string(),
        [&](const Row& r) { return !until || (r.values[at[8]] && *r.values[at[8]] <= last); },
        [&](const Row& r) { out.push_back(cardOf(r, at)); });
    return out;
}

std::int64_t ReviewRecord::dueBefore(std::int64_t time)
{
    if (!open(false))
        return 0;
    m_cards->setOrder(kByDue);
    // Counts the cards whose due text sorts before `time`: the position of the first row at or
    // after it, less one, or all rows when none is.
    const std::optional<Row> first = m_cards->seek(UtcTime::format(time), storage::Memos::Skip);
    return first ? m_cards->rowNumber(first->id) - 1 : m_cards->rowCount();
}

std::vector<ReviewRecord::Card> ReviewRecord::dueFrom(std::int64_t from, std::size_t count)
{
    std::vector<Card> out;
    if (count == 0 || !open(false))
        return out;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_cards, cardsSchema());
    // Up to `count` cards due at or after `from`, earliest due first.
    readFrom(
        *m_cards, kByDue, UtcTime::format(from), [&](const Row&) { return out.size() < count; },
        [&](const Row& r) { out.push_back(cardOf(r, at)); });
    return out;
}

std::set<QString> ReviewRecord::reviewedSince(std::int64_t since)
{
    std::set<QString> out;
    if (!open(false))
        return out;
    const std::vector<std::size_t> at = PracticeRecord::columnsOf(*m_reviews, reviewsSchema());
    // Every review at or after `since`; the set keeps a card reviewed more than once only once.
    readFrom(
        *m_reviews, kByTime, UtcTime::format(since), [](const Row&) { return true; },
        [&](const Row& r) { out.insert(stringOf(r.values[at[0]])); });
    return out;
}
