#pragma once
// The properties of one embedded object: its type, the name its file goes
// by and its size; captioned "<type> Properties". Nothing here converts the
// object to another kind.

#include "platform/richedit/richedit.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TwwObjectPropertiesDialog;
}

class TwwObjectPropertiesDialog : public QDialog {
    Q_OBJECT
public:
    TwwObjectPropertiesDialog(const RichEdit::Object& object, QWidget* parent = nullptr);
    ~TwwObjectPropertiesDialog() override;

    Ui::TwwObjectPropertiesDialog* controls() const { return ui.get(); }

private:
    std::unique_ptr<Ui::TwwObjectPropertiesDialog> ui;
};
