#pragma once
// The locate dialog's form: a value box, the search type (case and match
// kind), the field list, First, Next and a closing button made with the form
// (72 by 27 pixels at 96 pixels per inch, right-aligned under the field
// list). Its layout comes from wwlocatedlg.ui; TwwLocateDialog fills it,
// shows it and runs the searches its First and Next buttons ask for.

#include <QDialog>

#include <functional>
#include <memory>

class QPushButton;
namespace Ui {
class TwwLocateDlg;
}

class TwwLocateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TwwLocateDlg(QWidget* parent = nullptr);
    ~TwwLocateDlg() override;

    Ui::TwwLocateDlg* controls() const { return ui.get(); }
    QPushButton* CloseButton() const { return m_closeButton; }

    // The captions and hints of the shared texts object.
    void applyTexts();
    // The case box below the three match buttons instead of above them.
    void placeCaseSensitiveBelow();
    // Whether a field picked in the list keeps the typed value.
    void setPreserveSearchText(bool preserve) { m_preserveSearchText = preserve; }
    // Which of First and Next answers Enter (Next unless told).
    void setDefaultToFirst(bool first);

    // Raised with the field list's text when a field is picked.
    std::function<void(const QString& label)> OnSelectField;
    // Raised by First (true) and Next (false).
    std::function<void(bool fromFirst)> OnSearch;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fieldPicked();

    std::unique_ptr<Ui::TwwLocateDlg> ui;
    QPushButton* m_closeButton = nullptr;
    bool m_preserveSearchText = false;
    bool m_defaultFirst = false;
};
