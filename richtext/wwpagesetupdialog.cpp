/*
 * Runs Qt's page setup dialog on the shared printer, loaded with the editor's print margins in
 * millimetres or inches. PlaceOnShow is an event filter that moves the dialog when it first
 * appears. Execute first writes the editor's margins into the printer's layout. On OK it reads the
 * chosen margins and paper size back into the editor. On Cancel it restores the printer's earlier
 * layout.
 */
#include "richtext/wwpagesetupdialog.h"

#include "richtext/currentprinter.h"
#include "richtext/wwcustomrichedit.h"

#include <QEvent>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QScreen>

#include <cmath>

namespace {

// Places the dialog when it shows.
class PlaceOnShow : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The filter only moves the dialog and always returns false, so the Show event still
        // reaches the dialog.
        if (event->type() == QEvent::Show) {
            auto* dialog = static_cast<QWidget*>(watched);
            if (const QScreen* screen = dialog->screen()) {
                const QRect s = screen->geometry();
                const QSize size = dialog->frameGeometry().size();
                dialog->move(s.left() + (s.width() - size.width()) / 2, s.top() + (s.height() - size.height()) / 3);
            }
        }
        return false;
    }
};

}  // namespace

bool TwwPageSetupDialog::Execute(QWidget* parent)
{
    QPrinter& printer = CurrentPrinter::printer();
    const bool metric = m_edit.MeasurementUnits() == TwwMeasurementUnits::muCentimeters;
    // A margin goes to the dialog as whole thousandths of the text's unit:
    // hundredths of a millimetre, or thousandths of an inch.
    const QPageLayout::Unit unit = metric ? QPageLayout::Millimeter : QPageLayout::Inch;
    // Worked example in centimetres: in(2.5) = trunc(2500) / 100 = 25 mm, and back(25.0) =
    // trunc(2500 + 1e-6) / 1000 = 2.5. The 1e-6 keeps a product such as 2499.9999 from truncating
    // down to 2.499.
    const double thousandthsPerDialogUnit = metric ? 100.0 : 1000.0;
    const auto in = [&](double margin) { return std::trunc(margin * 1000) / thousandthsPerDialogUnit; };
    const auto back = [&](double shown) { return std::trunc(shown * thousandthsPerDialogUnit + 1e-6) / 1000.0; };
    const TwwPrintMargins m = m_edit.PrintMargins();
    const QPageLayout before = printer.pageLayout();
    QPageLayout layout = before;
    layout.setUnits(unit);
    // With the minimum margins cleared, setMargins accepts margins smaller than the printer's own
    // minimum instead of refusing them.
    layout.setMinimumMargins(QMarginsF());
    layout.setMargins(QMarginsF(in(m.Left), in(m.Top), in(m.Right), in(m.Bottom)));
    printer.setPageLayout(layout);

    QPageSetupDialog dialog(&printer, parent);
    PlaceOnShow placer;
    dialog.installEventFilter(&placer);
    if (dialog.exec() != QDialog::Accepted) {
        // Cancel puts back the layout taken before the edit, undoing the margins written above.
        printer.setPageLayout(before);
        return false;
    }
    const QMarginsF chosen = printer.pageLayout().margins(unit);
    m_edit.setPrintMargins(TwwPrintMargins{back(chosen.top()), back(chosen.bottom()), back(chosen.left()),
                                           back(chosen.right())});
    // The paper is stored as Qt's Windows paper-size identifier for the chosen page size.
    m_edit.setPrintPageSize(printer.pageLayout().pageSize().windowsId());
    return true;
}
