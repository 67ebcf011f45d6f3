#pragma once
// The filter dialog's form: the field list (all fields, or the searched ones;
// alphabetic or in table order), the criteria of the selected field (a value
// with its match type and case, or a range), and the buttons. It edits a copy
// of the criteria and gives it back through criteria(); changed() says
// whether they differ from what it was given.
//
// A field's criteria are stored when the selection leaves it, when the tab of
// the list changes, for the summary and on OK; an empty value (or two empty
// range ends) removes them.

#include "dbcontrols/filter/wwfiltertypes.h"

#include <QDialog>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTabBar;
class QTabWidget;
class TwwFilterDialog;

class TwwFilterDlg : public QDialog {
    Q_OBJECT
public:
    TwwFilterDlg(const TwwFilterDialog& dialog, TwwFieldInfoList criteria, std::vector<TwwDBFieldInfo> fields,
                 QWidget* parent = nullptr);

    const TwwFieldInfoList& criteria() const { return m_criteria; }
    bool changed() const { return m_changed; }
    // The label of the field selected in the list.
    QString selectedLabel() const;

    // Controls, for tests and the accessibility tree.
    QListWidget* fieldList() const { return m_list; }
    QTabBar* fieldTabs() const { return m_listTabs; }
    QRadioButton* alphabeticButton() const { return m_alphabetic; }
    QRadioButton* logicalButton() const { return m_logical; }
    QLabel* criteriaHeading() const { return m_heading; }
    QTabWidget* pages() const { return m_pages; }
    QLineEdit* valueEdit() const { return m_value; }
    QPushButton* clearValueButton() const { return m_clearValue; }
    QRadioButton* exactButton() const { return m_exact; }
    QRadioButton* startButton() const { return m_start; }
    QRadioButton* anywhereButton() const { return m_anywhere; }
    QCheckBox* caseSensitiveBox() const { return m_caseSensitive; }
    QCheckBox* nonMatchingBox() const { return m_nonMatching; }
    QLineEdit* startEdit() const { return m_min; }
    QLineEdit* endEdit() const { return m_max; }
    QPushButton* clearStartButton() const { return m_clearMin; }
    QPushButton* clearEndButton() const { return m_clearMax; }
    QPushButton* summaryButton() const { return m_summary; }
    QPushButton* newSearchButton() const { return m_newSearch; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Selects a field by its label in the list, as a click would.
    void selectField(const QString& label);
    // "View Su&mmary", "&New Search" and OK as their buttons do them.
    void ViewSummary();
    void NewSearch();

    // Stores the selected field's criteria; false keeps the field (a value
    // that does not parse for its kind; text fields always store).
    bool storeCriteria();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void done(int result) override;

private:
    void build();
    void applyTexts();
    void fillList();
    void loadField(const QString& label);
    void listSelectionChanged();
    void tabChanged(int index);
    void fieldOrderChanged();
    void edited();
    void updateButtons();
    void moveSelection(int by);
    void removeSelectedCriteria();
    int findCriteria(const QString& label) const;
    const TwwDBFieldInfo* fieldByLabel(const QString& label) const;
    TwwFilterMatchType selectedMatchType() const;
    void setMatchType(TwwFilterMatchType type);

    const TwwFilterDialog& m_dialog;
    TwwFieldInfoList m_criteria;
    std::vector<TwwDBFieldInfo> m_fields;
    bool m_changed = false;
    bool m_activated = false;
    bool m_filling = false;
    QString m_current;  // label of the field loaded into the criteria pane
    int m_tab = 0;

    QLabel* m_fieldsHeading;
    QListWidget* m_list;
    QTabBar* m_listTabs;
    QGroupBox* m_orderGroup;
    QRadioButton* m_alphabetic;
    QRadioButton* m_logical;
    QLabel* m_heading;
    QTabWidget* m_pages;
    QLabel* m_valueLabel;
    QLineEdit* m_value;
    QPushButton* m_clearValue;
    QGroupBox* m_typeGroup;
    QRadioButton* m_exact;
    QRadioButton* m_start;
    QRadioButton* m_anywhere;
    QGroupBox* m_caseBox;
    QCheckBox* m_caseSensitive;
    QCheckBox* m_nonMatching;
    QLabel* m_minLabel;
    QLineEdit* m_min;
    QPushButton* m_clearMin;
    QLabel* m_maxLabel;
    QLineEdit* m_max;
    QPushButton* m_clearMax;
    QPushButton* m_summary;
    QPushButton* m_newSearch;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};
