#pragma once
// The search box of the search dialog: as the user types, its data source's
// table moves to the first record whose search field begins with the text.
//
// The search waits for a pause in the typing: a key that changes what is
// sought (a letter, a digit, punctuation, Space, Backspace, Delete, a key of
// the numeric pad), released while the text differs from the text last
// searched for, starts the wait again. The wait is half the base interval on
// an open table of the local engine (every table of this program), the whole
// interval otherwise. Other keys (arrows, Home, End) search nothing.
//
// With an active index the search follows the index: an empty text goes to
// the first record; otherwise the index finds the first key that begins with
// the text (by the index's case rule), and when none does the table stays.
// Without an index (or with a case rule forced on the box) the search field,
// or else the table's first field, is searched from the first record for a
// value beginning with the text, ignoring case (LocateFieldValue, through the
// table's own locate, which an index on the field serves even while the table
// is in stored order); a record already holding the text, or nothing found,
// leaves the table where it is.

#include "dbcontrols/common/wwrepeattimer.h"

#include <QLineEdit>
#include <QPointer>

#include <memory>

class TwwDataSource;
class TwwTable;

enum TwwSearchCaseSensitivity { wwcsAutoDetect, wwcsCaseSensitive, wwcsCaseInsensitive };

class TwwIncrementalSearch : public QLineEdit {
    Q_OBJECT
public:
    explicit TwwIncrementalSearch(QWidget* parent = nullptr);
    ~TwwIncrementalSearch() override;

    TwwDataSource* DataSource() const;
    void setDataSource(TwwDataSource* source);
    // The field searched without an index, and whose place among the index
    // fields says which key is sought with one; empty: the first.
    QString SearchField() const { return m_searchField; }
    void setSearchField(const QString& name) { m_searchField = name; }

    // The wait's base interval in milliseconds; SearchDelay, when above 0,
    // takes its place.
    static constexpr int BaseInterval = 200;
    int SearchDelay = 0;
    TwwSearchCaseSensitivity CaseSensitivity = wwcsAutoDetect;
    // With an index: find the first key beginning with the text (true), or
    // go to the nearest key at or after it (false).
    bool UseLocateMethodForSearch = true;

    // The milliseconds a key waits before searching; 0 while none waits.
    int pendingInterval() const { return m_pending; }
    // Runs a search still waiting on the timer at once.
    void flushPendingSearch();
    // Searches for the box's text now and remembers it as searched.
    void DoSearch();
    // Empties the box and forgets what was searched and what waited.
    void clearSearch();

protected:
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // The table searched; raises when the box has none.
    TwwTable* searchTable() const;
    void timerFired();

    QPointer<TwwDataSource> m_dataSource;
    QString m_searchField;
    QString m_searched;  // the text last searched for
    int m_pending = 0;
    std::unique_ptr<TwwRepeatTimer> m_timer;
};
