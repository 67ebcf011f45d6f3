#pragma once
// The filter dialog's summary: one row per criterion, with the field, the
// kind of search and the value, and an OK button.

#include "dbcontrols/filter/wwfiltertypes.h"

#include <QDialog>

class QPushButton;
class QTableWidget;

class TwwFilterDialogView : public QDialog {
    Q_OBJECT
public:
    TwwFilterDialogView(const TwwFieldInfoList& criteria, QWidget* parent = nullptr);

    QTableWidget* grid() const { return m_grid; }
    QPushButton* okButton() const { return m_ok; }

    // The three cells of a criterion's row.
    static QStringList rowOf(const TwwFieldInfo& info, const TwwFilterFieldOperators& operators);

private:
    QTableWidget* m_grid;
    QPushButton* m_ok;
};
