#pragma once
// The editor's page setup: the platform's page setup dialog on the
// program's printer, with the text's print margins in its unit (centimetres
// as hundredths of millimetres, inches as thousandths). It opens at the
// screen's horizontal centre, a third of the way down. On OK the margins,
// the paper (as the platform's paper-size code) and the orientation are
// taken; the printer keeps its new paper and orientation for the rest of
// the run. Cancel changes nothing.

class QWidget;
class TwwCustomRichEdit;

class TwwPageSetupDialog {
public:
    explicit TwwPageSetupDialog(TwwCustomRichEdit& edit) : m_edit(edit) {}

    bool Execute(QWidget* parent);

private:
    TwwCustomRichEdit& m_edit;
};
