#pragma once
// The search dialog's form: a search box over a grid of the table, the index
// list below it, OK and Cancel. Its layout comes from wwlookupdlg.ui; the
// places and sizes are worked out when it shows, from the columns and the
// screen:
//
//   the grid is as wide as its columns need (its natural width: the
//   vertical scroll bar, 4 pixels of frame, every column with the indicator
//   and one line each), within the width limit and no narrower than the two
//   buttons with 18 pixels (or, without buttons, the "Search By" label),
//   and as high as the height limit; the search box above it and the index
//   list below it are as wide; the window fits round them, centred across
//   the screen, its top halfway down what the work area leaves beside the
//   grid's height and 200 pixels.
//
// The form sees the keys first: Enter closes with OK from anywhere but the
// index list, and Up, Down, Page Up and Page Down go to the grid. A double
// click on a cell (not a memo's) closes with OK too. The form does not close
// while the index list is dropped down; closing runs a search still waiting
// for its timer first.

#include <QDialog>
#include <QPointer>
#include <QStringList>

#include <memory>

class TwwCustomLookupDialog;
class TwwDataSource;
class TwwTable;
namespace Ui {
class TwwLookupDlg;
}

class TwwLookupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TwwLookupDlg(QWidget* parent = nullptr);
    ~TwwLookupDlg() override;

    Ui::TwwLookupDlg* controls() const { return ui.get(); }
    TwwDataSource* DataSource() const { return m_dataSource; }

    // The dialog component whose settings and events the form follows, the
    // table it shows and its column list; before showing.
    void setup(TwwCustomLookupDialog* settings, TwwTable* table, const QStringList& columns);
    // Lets go of the table before the form goes, giving back the row window
    // the table had.
    void detach();

    // The grid's natural width as last laid out, in pixels.
    int naturalGridWidth() const { return m_naturalWidth; }
    // The dialog frame the button places are measured against: 3 pixels a
    // side at 96 pixels per inch, whatever frame the window manager draws.
    static constexpr int DialogFrame = 3;

    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void applyTexts();
    // Puts the index fields first and makes the first of them the one the
    // search box searches.
    void applyOrder();
    // Sizes and places the controls and the window; `place` puts the window
    // where it first shows.
    void layoutControls(bool place);
    void indexChosen(const QString& entry);

    std::unique_ptr<Ui::TwwLookupDlg> ui;
    TwwCustomLookupDialog* m_settings = nullptr;
    QPointer<TwwTable> m_table;
    TwwDataSource* m_dataSource = nullptr;
    QStringList m_columns;
    int m_bufferCount = 0;  // the table's row window before the form's grid
    int m_naturalWidth = 0;
    bool m_prepared = false;
};
