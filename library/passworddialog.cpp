/*
 * Dialog that passes passwords typed into one box to the storage engine. Add and Remove hand the
 * typed text to the engine and clear the box, Remove all drops every password the engine holds,
 * and OK adds any text still in the box before closing as accepted. Each copy of the password made
 * here is wiped after use, and the box is cleared after Add, Remove and OK and when the dialog is
 * destroyed. m_added records that a password was added, which keeps OK enabled on an empty box.
 */
#include "library/passworddialog.h"

#include "platform/storage/common/secret.h"
#include "platform/storage/common/storage.h"
#include "platform/ui/guard.h"
#include "platform/ui/modal.h"
#include "platform/ui/windowframe.h"
#include "ui_passworddialog.h"

#include <QByteArray>
#include <QLineEdit>
#include <QPushButton>

#include <string>

namespace {

// The password typed, as the engine takes it (UTF-8). The caller wipes it.
std::string typed(const QLineEdit* box)
{
    QByteArray bytes = box->text().toUtf8();
    // The UTF-8 bytes are copied into the returned string, then the QByteArray's buffer is wiped.
    std::string text(bytes.constData(), std::size_t(bytes.size()));
    storage::Secret::wipe(bytes.data(), std::size_t(bytes.size()));
    return text;
}

// Calls `give` with the typed password and wipes that copy afterwards.
template <class F>
void withTyped(const QLineEdit* box, F give)
{
    std::string password = typed(box);
    try {
        // The copy is wiped on both paths, so an engine exception from give still leaves no copy
        // behind.
        give(password);
    } catch (...) {
        storage::Secret::wipe(password.data(), password.size());
        throw;
    }
    storage::Secret::wipe(password.data(), password.size());
}

}  // namespace

TPasswordDialog::TPasswordDialog(QWidget* owner) : QDialog(owner), ui(std::make_unique<Ui::TPasswordDialog>())
{
    ui->setupUi(this);
    setFixedDialogFrame(this, QSize(273, 132));
    connectGuarded(ui->Password, &QLineEdit::textChanged, this, [this] { PasswordChange(); });
    connectGuarded(ui->AddButton, &QPushButton::clicked, this, [this] { AddButtonClick(); });
    connectGuarded(ui->RemoveButton, &QPushButton::clicked, this, [this] { RemoveButtonClick(); });
    connectGuarded(ui->RemoveAllButton, &QPushButton::clicked, this, [this] { RemoveAllButtonClick(); });
    connectGuarded(ui->OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connectGuarded(ui->CancelButton, &QPushButton::clicked, this, [this] { reject(); });
    // The box starts empty, so Add, Remove and OK start disabled.
    updateButtons();
    centreOnScreen(this);
    ui->Password->setFocus(Qt::OtherFocusReason);
}

TPasswordDialog::~TPasswordDialog() { clearPassword(); }

bool TPasswordDialog::Ask(QWidget* owner)
{
    // Returns true only when the dialog was accepted, which happens only through OK.
    return showModalAndRelease(new TPasswordDialog(owner)) == QDialog::Accepted;
}

QLineEdit* TPasswordDialog::Password() const { return ui->Password; }
QPushButton* TPasswordDialog::AddButton() const { return ui->AddButton; }
QPushButton* TPasswordDialog::RemoveButton() const { return ui->RemoveButton; }
QPushButton* TPasswordDialog::RemoveAllButton() const { return ui->RemoveAllButton; }
QPushButton* TPasswordDialog::OKButton() const { return ui->OKButton; }
QPushButton* TPasswordDialog::CancelButton() const { return ui->CancelButton; }

void TPasswordDialog::PasswordChange() { updateButtons(); }

void TPasswordDialog::updateButtons()
{
    const bool typedSome = !ui->Password->text().isEmpty();
    ui->AddButton->setEnabled(typedSome);
    ui->RemoveButton->setEnabled(typedSome);
    // After an Add, OK stays enabled on an empty box, because the engine already holds a password.
    ui->OKButton->setEnabled(typedSome || m_added);
}

void TPasswordDialog::AddButtonClick()
{
    withTyped(ui->Password, [](const std::string& p) { storage::Engine::instance().addPassword(p); });
    // Nothing here resets m_added; a later Remove or Remove all leaves it set.
    m_added = true;
    clearPassword();
}

void TPasswordDialog::RemoveButtonClick()
{
    withTyped(ui->Password, [](const std::string& p) { storage::Engine::instance().removePassword(p); });
    clearPassword();
}

void TPasswordDialog::RemoveAllButtonClick()
{
    // m_added is not touched here, so OK may stay enabled after this.
    storage::Engine::instance().removeAllPasswords();
    ui->Password->setFocus(Qt::OtherFocusReason);
}

void TPasswordDialog::OKButtonClick()
{
    // An empty box adds nothing; OK is only enabled on an empty box after an earlier Add.
    if (!ui->Password->text().isEmpty())
        withTyped(ui->Password, [](const std::string& p) { storage::Engine::instance().addPassword(p); });
    clearPassword();
    accept();
}

void TPasswordDialog::clearPassword()
{
    // QLineEdit keeps no history of a password box's text (no undo in
    // password mode); clearing it drops its only copy.
    ui->Password->clear();
    // Focus returns to the box, ready for the next password.
    ui->Password->setFocus(Qt::OtherFocusReason);
    updateButtons();
}
