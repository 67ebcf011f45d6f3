#pragma once
// The window the main window's "Estudar" opens: the library's texts in a
// grid, by title, to pick one to study; the text studied last comes
// selected, and under the grid what the person's practice says of the text
// selected. "Estudar", Enter or a double click studies it; "Retornar"
// closes. It owns a texts table of its own, open while it exists.

#include "platform/ui/modal.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TEscolheTexto;
}
class PracticeRecord;
class TField;
class TwwDataSource;
class TwwTable;

class TEscolheTexto : public QDialog {
    Q_OBJECT
public:
    explicit TEscolheTexto(QWidget* owner);
    ~TEscolheTexto() override;

    Ui::TEscolheTexto* controls() const { return ui.get(); }

    TwwTable* TabMemoria = nullptr;
    TwwDataSource* wwDataSource1 = nullptr;

    void BitBtn1Click();
    void BitBtn2Click();
    void TabMemoriaAfterScroll();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Ui::TEscolheTexto> ui;
    std::unique_ptr<PracticeRecord> m_record;
};

// The window of the choice in progress (set by the main window).
extern WindowReference<TEscolheTexto> EscolheTexto;
