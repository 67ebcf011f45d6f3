#pragma once
// The editor window: the full-size editor for one formatted text, with a
// menu bar, a tool bar, a format bar, a ruler, the text control RichEdit1
// and a status bar. A rich edit's OpenEditor makes it, configures RichEdit1
// from itself, shows it modally and takes the text back when it closes with
// OK ("Save and Exit", or "Yes" to the question on leaving a changed text),
// while it is still open (OnSaveText).
//
// What shows follows the EditorOptions of the rich edit that opened it (the
// source) at every opening; nothing is kept between openings. The window
// sees keys before its controls: Escape closes (or undoes, without
// reoCloseOnEscape), Ctrl+B, Ctrl+U and Ctrl+I toggle the effects, and
// Ctrl+Z undoes one step when Z is released. The bars, menu items and ruler
// follow the text control's notifications of a moved cursor or selection,
// a changed format and a changed text, and every opening of the Edit menu
// (RichEdit1SelectionChange). A command with both a menu item and a tool
// button is the menu item's action, which the button triggers and follows.
//
// Its layout, captions and hints are the .ui's; a hint is "short | long":
// the short part is the tooltip, the long one shows in the status bar.

#include "richtext/wwrichedittypes.h"

#include <QDialog>
#include <QPointer>

#include <functional>

#include <memory>

namespace Ui {
class TwwRichEditForm;
}
class QAction;
class QToolButton;
class TwwColorMenu;
class TwwCustomRichEdit;
class TwwRulerPanel;

class TwwRichEditForm : public QDialog {
    Q_OBJECT
public:
    // `source` is the rich edit whose text the window edits.
    explicit TwwRichEditForm(TwwCustomRichEdit* source, QWidget* parent = nullptr);
    ~TwwRichEditForm() override;

    Ui::TwwRichEditForm* controls() const { return ui.get(); }
    TwwCustomRichEdit* Source() const { return m_source; }
    // The options in force: the source's, less what a read-only text or
    // this program's controls cannot offer.
    TwwRichEditOptions Options() const { return m_options; }

    TwwCustomRichEdit* RichEdit1 = nullptr;
    TwwRulerPanel* Ruler = nullptr;
    TwwColorMenu* PopupMenu1 = nullptr;

    // The designed client size at 96 pixels per inch.
    static constexpr int designedWidth = 602;
    static constexpr int designedHeight = 429;

    void FormShow();
    void FormResize();
    void RichEdit1SelectionChange();
    void UpdateLockPanels();

    void BoldButtonClick();
    void ItalicButtonClick();
    void UnderlineButtonClick();
    void LeftButtonClick();
    void CenterButtonClick();
    void RightButtonClick();
    void JustifyButtonClick();
    void BulletButtonClick();
    void HighlightButtonClick();
    void ColorButtonClick();
    void FontNameComboClick();
    void FontSizeComboClick();
    void NewButtonClick();

    void Load1Click();
    void SaveAs1Click();
    void SaveExit1Click();
    void Print1Click();
    void PageSetup1Click();
    void Exit1Click();
    void Undo1Click();
    void Redo1Click();
    void Find1Click();
    void FindNext1Click();
    void Replace1Click();
    void Toolbar1Click();
    void FormatBar1Click();
    void StatusBar1Click();
    void Ruler1Click();
    void InsertObject1Click();
    void Font1Click();
    void BulletStyle1Click();
    void Paragraph1Click();
    void Tabs1Click();

    // Runs as the window is about to close with OK: puts the text where it
    // belongs. When it raises (the row is held by another program), the
    // error shows and the window stays open with its text, so that the user
    // can try again or save the text to a file.
    std::function<void()> OnSaveText;
    void accept() override;
    // The question on leaving: false keeps the window open.
    void reject() override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void bindHandlers();
    void applyOptions();
    void applyCaptions();
    void applyHints();
    void layOutToolbar();
    void layOutFormatBar();
    void showBar(QWidget* bar, QWidget* line, bool on);
    bool keyPreview(QKeyEvent* key);
    bool editable() const;
    void setAlignment(int alignment);
    void setGroupDown(QToolButton* button, bool down);
    void fillFontNames();
    void markFontName();

    std::unique_ptr<Ui::TwwRichEditForm> ui;
    QPointer<TwwCustomRichEdit> m_source;
    TwwRichEditOptions m_options;
    bool m_shown = false;
    bool m_stateAtPress = false;  // the pressed button's down state before the press
    bool m_keysWatched = false;
};
