#pragma once
// The index list of the search dialog: a drop-down list of a table's indexes,
// each shown as the display label of its first field ("~" read as a space),
// from which the user picks the table's order.
//
// Down (without Alt) drops the list down; Enter is the list's own, and on its
// release, as on Escape's, the list hands the focus back (returnFocus).

#include <QComboBox>
#include <QPointer>

#include <functional>

class TField;
class TwwTable;

class TwwKeyCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TwwKeyCombo(QWidget* parent = nullptr);

    // Lists the indexes of `table` whose first field is one of its fields and
    // `listed` accepts, each label once, and selects the active index's.
    void fill(TwwTable* table, const std::function<bool(const TField*)>& listed);
    // The name of the index an entry stands for: among the indexes whose
    // first field has that label, one that ignores case, else one of that
    // field alone, else any; empty when none has.
    QString indexOfEntry(const QString& entry) const;

    bool isDroppedDown() const;

signals:
    void returnFocus();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    QPointer<TwwTable> m_table;
};
