#pragma once
// Follows the writes other programs commit to an open table that tells them
// (storage::Table::watchChanges, a table on a server): the table's
// descriptor is watched on the event loop, and a moment after a write was
// told the cursor is asked to follow it. Writes told meanwhile are taken
// together: a burst of them (another program importing thousands of texts)
// costs a follow every kDelay, not one per row.
//
// The cursor may refuse to follow now (while a row is being edited or
// inserted, nothing may move under the person typing): the change then
// waits, and is offered again every kDelay until it is taken.

#include "platform/storage/common/storage.h"

#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>

class QSocketNotifier;

class TChangeWatch : public QObject {
public:
    // Runs on the event loop; false when the change cannot be taken now.
    using Follow = std::function<bool()>;
    static constexpr int kDelay = 150;  // ms from the first write told to the follow

    // A watch over `table`, which must outlive it; nullptr when the table
    // tells no changes. Call it before the cursor first reads the table, so
    // that no write between that read and the watch goes unseen.
    static std::unique_ptr<TChangeWatch> over(storage::Table& table, Follow follow);
    ~TChangeWatch() override;

private:
    TChangeWatch(storage::Table& table, int descriptor, Follow follow);
    void noticed();
    void due();
    void arm();

    storage::Table& m_table;
    Follow m_follow;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_timer;
    bool m_pending = false;
};
