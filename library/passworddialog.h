#pragma once
// The dialog a table opening shows when the engine refuses a protected table
// for want of a password. The passwords it gives stay known to the engine for
// the rest of the run, so a later opening does not ask again.
//
// Add gives the typed password to the engine and empties the box; Remove
// withdraws the typed one; Remove all withdraws every one. OK gives the typed
// password (when there is one) and answers yes, so the opening tries again;
// Cancel (Escape) answers no, and the opening fails with the engine's error.

#include <QDialog>

#include <memory>

namespace Ui {
class TPasswordDialog;
}
class QLineEdit;
class QPushButton;

class TPasswordDialog : public QDialog {
    Q_OBJECT
public:
    explicit TPasswordDialog(QWidget* owner = nullptr);
    ~TPasswordDialog() override;

    // Shows a new dialog modally and releases it: true when confirmed.
    static bool Ask(QWidget* owner = nullptr);

    QLineEdit* Password() const;
    QPushButton* AddButton() const;
    QPushButton* RemoveButton() const;
    QPushButton* RemoveAllButton() const;
    QPushButton* OKButton() const;
    QPushButton* CancelButton() const;

    void PasswordChange();
    void AddButtonClick();
    void RemoveButtonClick();
    void RemoveAllButtonClick();
    void OKButtonClick();

private:
    // Empties the box, wiping what the edit held, and puts the focus back.
    void clearPassword();
    void updateButtons();

    std::unique_ptr<Ui::TPasswordDialog> ui;
    bool m_added = false;  // a password was added in this dialog
};
