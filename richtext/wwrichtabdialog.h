#pragma once
// The tab dialog: the tab stops of the selected paragraphs, as a list of
// positions in the rich edit's unit, kept in ascending order without
// duplicates ("2.5 cm" and "2,5 cm" typed under a comma separator are one).
//
// "Set" (or Enter in the position field) adds the typed position when it
// lies between 0 and 22 inches; Enter in the empty field closes the dialog
// with OK, so the OK button is not the default while the field has the
// focus. OK takes a pending position first when it can and drops it when it
// cannot.

#include "richtext/measurementunits.h"
#include "richtext/wwrichedittypes.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace Ui {
class TwwRichTabDialog;
}

class TwwRichTabDialog : public QDialog {
    Q_OBJECT
public:
    TwwRichTabDialog(TwwMeasurementUnits units, TwwRichEditOptions options, QWidget* parent = nullptr);
    ~TwwRichTabDialog() override;

    // Fills the list with a paragraph's tab stops, in twips.
    void setTabs(const std::vector<int>& tabs);
    // The list's positions in twips, in list order.
    std::vector<int> tabs() const;
    QStringList entries() const;

    Ui::TwwRichTabDialog* controls() const { return ui.get(); }

    void Button1Click();  // Set
    void Button2Click();  // Clear
    void Button4Click();  // Clear All
    void OKButtonClick();
    void Edit1ReturnPressed();

private:
    // Adds the typed position; false when it is out of range (the field
    // keeps its text). Raises the conversion error when it holds no number.
    bool setPosition();

    std::unique_ptr<Ui::TwwRichTabDialog> ui;
    TwwMeasurementUnits m_units;
    QMetaObject::Connection m_focusWatch;
};
