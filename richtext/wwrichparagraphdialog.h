#pragma once
// The paragraph dialog: alignment, indents and spacing of the selected
// paragraphs, shown and typed in the rich edit's unit.
//
// The fields show the paragraph as the user thinks of it: the left indent
// of the later lines (start indent + offset) and the first line's indent
// relative to them (-offset). On OK every field must hold a length within
// ±31,680 twips (22 inches), or nothing at all; the first that does not
// takes the focus and the dialog stays open. A field left empty passes that
// test and is refused by the conversion afterwards (values()).

#include "platform/richedit/paraformat.h"
#include "richtext/measurementunits.h"
#include "richtext/wwrichedittypes.h"

#include <QDialog>

#include <memory>

namespace Ui {
class TwwRichParagraphDialog;
}

class TwwRichParagraphDialog : public QDialog {
    Q_OBJECT
public:
    TwwRichParagraphDialog(TwwMeasurementUnits units, TwwRichEditOptions options, QWidget* parent = nullptr);
    ~TwwRichParagraphDialog() override;

    // The line-spacing entries, in the order of the paragraph's rules.
    enum Spacing { Single, OneAndHalf, Double, AtLeast, Exactly, Multiple };

    // Fills the fields from a paragraph's format.
    void setParagraph(const ParaFormat& paragraph);

    // What the fields ask for, in twips, as SetParagraphFormat takes it.
    // Raises the conversion error for a field that holds no number.
    struct Values {
        QString alignment;
        int spacingIndex = 0;
        int lineSpacing = 0;
        int spaceBefore = 0;
        int spaceAfter = 0;
        int startIndent = 0;
        int rightIndent = 0;
        int offset = 0;
    };
    Values values() const;

    Ui::TwwRichParagraphDialog* controls() const { return ui.get(); }

    void LineSpacingComboBoxChange();
    void WithinParagraphEditChange();
    void OKBtnClick();

private:
    QString measure(int twips, int grid = 0) const;
    int twips(const QString& text) const;

    std::unique_ptr<Ui::TwwRichParagraphDialog> ui;
    TwwMeasurementUnits m_units;
};
