/*
 * Fills the index list and maps a chosen entry back to an index name, both through the table
 * remembered by fill, so indexOfEntry answers only after fill and gives an empty name while there
 * is no table. Down opens the list, Enter is swallowed on press, and the release of Enter or
 * Escape emits returnFocus.
 */
#include "dbcontrols/search/wwkeycombo.h"

#include "dataset/field.h"
#include "dataset/wwtable.h"
#include "platform/ui/guard.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace {

// fill and indexOfEntry both compare entries through this label, so the two stay in step only
// while both use it.
QString entryOf(const TField* field) { return field->DisplayLabel().replace(QLatin1Char('~'), QLatin1Char(' ')); }

}  // namespace

TwwKeyCombo::TwwKeyCombo(QWidget* parent) : QComboBox(parent) {}

void TwwKeyCombo::fill(TwwTable* table, const std::function<bool(const TField*)>& listed)
{
    m_table = table;
    // Blocks this box's signals until fill returns, so clearing, adding and selecting reach no
    // listener.
    const QSignalBlocker quiet(this);
    clear();
    if (!table)
        return;
    QString active;
    for (const storage::IndexDef& index : table->IndexDefs()) {
        const TField* field = index.fields.empty() ? nullptr : table->FindField(QString::fromStdString(index.fields[0]));
        if (!field || !listed(field))
            continue;
        const QString entry = entryOf(field);
        // Two indexes that start with the same field, such as one on Name alone and one on Name
        // and City, give a single entry; indexOfEntry chooses between them later.
        if (findText(entry, Qt::MatchExactly) < 0)
            addItem(entry);
        // An empty IndexName matches no index, so with the table in stored order nothing is marked
        // active.
        if (QString::fromStdString(index.name).compare(table->IndexName(), Qt::CaseInsensitive) == 0 &&
            !table->IndexName().isEmpty())
            active = entry;
    }
    setCurrentIndex(findText(active, Qt::MatchExactly));
}

QString TwwKeyCombo::indexOfEntry(const QString& entry) const
{
    if (!m_table)
        return {};
    QString best;
    int bestRank = 0;
    for (const storage::IndexDef& index : m_table->IndexDefs()) {
        const TField* field = index.fields.empty() ? nullptr : m_table->FindField(QString::fromStdString(index.fields[0]));
        if (!field || entryOf(field) != entry)
            continue;
        // For indexes starting with Name: Name and City ranks 1, a case-sensitive Name ranks 2, a
        // case-insensitive Name ranks 3 and wins; the strict comparison keeps the earliest index
        // among equal ranks.
        const int rank = index.caseInsensitive ? 3 : index.fields.size() == 1 ? 2 : 1;
        if (rank > bestRank) {
            best = QString::fromStdString(index.name);
            bestRank = rank;
        }
    }
    return best;
}

bool TwwKeyCombo::isDroppedDown() const { return view() && view()->isVisible(); }

void TwwKeyCombo::keyPressEvent(QKeyEvent* event)
{
    // Alt+Down is left to QComboBox.
    if (event->key() == Qt::Key_Down && !event->modifiers().testFlag(Qt::AltModifier)) {
        showPopup();
        event->accept();
        return;
    }
    // Enter belongs to the list: it closes nothing behind it.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        return;
    }
    QComboBox::keyPressEvent(event);
}

void TwwKeyCombo::keyReleaseEvent(QKeyEvent* event)
{
    // The base class handles the key first; returnFocus is emitted after it.
    QComboBox::keyReleaseEvent(event);
    const int key = event->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)
        guarded([&] { emit returnFocus(); });
}
