#pragma once
// The memo dialog: a field's stored content as plain text. View-only (as a
// read-only grid opens it on a memo cell) it has an OK button, and OK, Esc,
// F2 and Ctrl+Enter close it; nothing is written back. Editable, OK starts
// disabled until the text changes, a Cancel button stands beside it, F2 and
// Ctrl+Enter close with OK, Esc with Cancel, and closing a changed text
// other than by OK asks first; the caller stores text() after OK.

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TwwMemoDialog : public QDialog {
    Q_OBJECT
public:
    // `caption` is the field's label; a tilde in it shows as a space.
    TwwMemoDialog(const QString& caption, const QString& text, const QFont& font, QWidget* parent = nullptr);

    QPlainTextEdit* memo() const { return m_memo; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    void setEditable(bool editable);
    bool editable() const { return m_editable; }
    QString text() const;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeControls();

    QPlainTextEdit* m_memo;
    QPushButton* m_ok;
    QPushButton* m_cancel;
    bool m_editable = false;
    bool m_changed = false;
};
