#pragma once
// The record view window, built at run time from its dialog's settings: a
// navigator bar, the record area (a scroll box holding a label and an editor
// per field) and the OK and Cancel bar. The window sees every key before the
// focused control (Ctrl+Enter is OK; Escape goes to the editor first and,
// when it held no typing, cancels). Every close asks the close query: a
// cancelling close with changes asks whether to save them; closing stores or
// drops the table's pending change, and a failure to store keeps the window
// open.

#include <QDialog>

#include <vector>

class Panel;
class QLabel;
class QPushButton;
class QScrollArea;
class TField;
class TwwDBNavigator;
class TwwRecordViewDialog;
class TwwTable;

class TwwRecordViewForm : public QDialog {
    Q_OBJECT
public:
    enum class CloseReason { Other, OK, Cancel };

    TwwRecordViewForm(TwwRecordViewDialog& dialog, QWidget* parent = nullptr);

    TwwDBNavigator* navigator() const { return m_navigator; }
    const std::vector<QWidget*>& editors() const { return m_editors; }
    const std::vector<QLabel*>& labels() const { return m_labels; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }
    QScrollArea* scrollBox() const { return m_scroll; }
    CloseReason closeReason() const { return m_reason; }

    // Opens the memo dialog on the field of `editor` (F2).
    void openMemoDialog(QWidget* editor);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void build();
    void layoutRows();
    void placeButtons();
    bool handleKey(QWidget* target, QKeyEvent* key);
    bool editorModified(const QWidget* editor) const;
    bool anyEditorModified() const;
    TField* fieldOf(const QWidget* editor) const;
    void finishInput();

    TwwRecordViewDialog& m_dialog;
    TwwTable* m_table;
    CloseReason m_reason = CloseReason::Other;
    QWidget* m_navBar = nullptr;
    TwwDBNavigator* m_navigator = nullptr;
    Panel* m_recordPanel = nullptr;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_rows = nullptr;
    Panel* m_userPanel = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
    std::vector<QLabel*> m_labels;
    std::vector<QWidget*> m_editors;
    bool m_closing = false;
};
