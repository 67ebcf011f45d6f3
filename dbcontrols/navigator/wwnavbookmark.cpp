/*
 * Holds one table bookmark and frees it through its table when it is replaced or the entry goes.
 * It can also tie a callback to the table's destroyed signal.
 */
#include "dbcontrols/navigator/wwnavbookmark.h"

#include "dataset/wwtable.h"

TwwNavBookmark::TwwNavBookmark(TwwTable* table, TBookmark bookmark, std::function<void()> onTableDestroyed)
    : m_table(table), m_bookmark(bookmark)
{
    // Without a callback nothing is connected, and m_destroyed stays an empty connection.
    if (onTableDestroyed)
        m_destroyed = QObject::connect(table, &QObject::destroyed, [run = std::move(onTableDestroyed)] { run(); });
}

TwwNavBookmark::~TwwNavBookmark()
{
    // Disconnecting first keeps the callback from running for an entry that is going away.
    QObject::disconnect(m_destroyed);
    release();
}

void TwwNavBookmark::release()
{
    // A destroyed table leaves the QPointer null, so nothing is freed through it.
    if (m_table)
        m_table->FreeBookmark(m_bookmark);
    m_bookmark = TBookmark();
}

void TwwNavBookmark::replace(TBookmark bookmark)
{
    release();
    m_bookmark = bookmark;
}

bool TwwNavBookmark::valid() const { return m_table && !m_bookmark.isEmpty() && m_table->BookmarkValid(m_bookmark); }
