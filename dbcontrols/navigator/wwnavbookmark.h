#pragma once
// One saved place of the navigator: a table and a bookmark it gave. The entry
// owns the bookmark and gives it back to its table when it goes. It also
// holds the one registration for its table's destruction notice, which goes
// with the entry, so saving again and again registers nothing more.

#include "dataset/bookmark.h"

#include <QMetaObject>
#include <QPointer>

#include <functional>

class TwwTable;

class TwwNavBookmark {
public:
    // `onTableDestroyed` runs when the table is destroyed while the entry
    // exists; Table() is then already nullptr.
    TwwNavBookmark(TwwTable* table, TBookmark bookmark, std::function<void()> onTableDestroyed);
    ~TwwNavBookmark();
    TwwNavBookmark(const TwwNavBookmark&) = delete;
    TwwNavBookmark& operator=(const TwwNavBookmark&) = delete;

    TwwTable* Table() const { return m_table; }
    const TBookmark& Bookmark() const { return m_bookmark; }
    // Frees the bookmark held and keeps the new one.
    void replace(TBookmark bookmark);
    // The bookmark is present and its row still exists.
    bool valid() const;

private:
    void release();

    QPointer<TwwTable> m_table;
    TBookmark m_bookmark;
    QMetaObject::Connection m_destroyed;
};
