/*
 * A dialog that edits rich text copied from a source editor, with menus, a tool bar, a format bar,
 * a ruler and a status bar. The constructor wires the widgets and bindHandlers connects every
 * button and menu item. On the first show, FormShow copies the text in and applies options,
 * captions and hints. It then lays the bars out, and FormResize stacks them whenever the client
 * area resizes. RichEdit1SelectionChange brings every toggle and command state up to date from the
 * control's signals. While the window is shown, an application-wide filter previews its keys.
 * m_stateAtPress, captured on press, is what each toggle handler inverts. accept runs OnSaveText,
 * and reject asks about unsaved changes.
 */
#include "resources/resources.h"
#include "richtext/wwricheditform.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/core/exception.h"
#include "platform/ui/guard.h"
#include "platform/ui/keyboardlocks.h"
#include "platform/ui/messagedlg.h"
#include "richtext/currentprinter.h"
#include "richtext/wwcolormenu.h"
#include "richtext/wwcustomrichedit.h"
#include "richtext/wwpagesetupdialog.h"
#include "richtext/wwrulerpanel.h"
#include "ui_wwricheditform.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPrintDialog>
#include <QPrinter>
#include <QSaveFile>
#include <QStatusTipEvent>

#include <algorithm>

namespace {

// The length limit a loaded file lifts the text to.
constexpr int loadedTextLimit = 2147483632;

// The file dialogs' filter, "description|pattern|description|pattern", as
// Qt's list of filters.
QStringList fileFilters()
{
    // Parts are taken in pairs, and a trailing description without a pattern is dropped. Example:
    // "Rich Text|*.rtf|Text|*.txt" gives "Rich Text (*.rtf)" and "Text (*.txt)". A description
    // that already has a "(" is used as it stands.
    const QStringList parts = TwwIntl::instance().RichEdit.FileFilter.split(QLatin1Char('|'));
    QStringList filters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2)
        filters << (parts[i].contains(QLatin1Char('(')) ? parts[i] : parts[i] + QStringLiteral(" (") + parts[i + 1] + QLatin1Char(')'));
    return filters;
}

// The tooltip part of a hint is the text before the first "|", or the whole hint when there is no
// bar. Example: "Bold|Makes the selection bold" gives "Bold".
QString shortHint(const QString& hint) { return hint.section(QLatin1Char('|'), 0, 0).trimmed(); }

QString longHint(const QString& hint)
{
    // The status-bar part of a hint is the text after the first "|", or the whole hint when there
    // is none. With the example above this gives "Makes the selection bold".
    const qsizetype bar = hint.indexOf(QLatin1Char('|'));
    return (bar < 0 ? hint : hint.mid(bar + 1)).trimmed();
}

// The hint lives in the dynamic property "hint"; an object without it yields an empty string.
QString hintOf(const QObject* o) { return o->property("hint").toString(); }

}  // namespace

TwwRichEditForm::TwwRichEditForm(TwwCustomRichEdit* source, QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TwwRichEditForm>()), m_source(source)
{
    initTessResources();
    ui->setupUi(this);
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    layout()->setMenuBar(ui->MainMenu1);
    RichEdit1 = ui->RichEdit1;
    Ruler = ui->Ruler;
    Ruler->setEdit(RichEdit1);
    PopupMenu1 = new TwwColorMenu(this);
    // A private copy of the options: applyOptions narrows it later without touching the source's.
    m_options = source ? source->EditorOptions() : TwwRichEditOptions();

    // The menus' separators, named as the window's other items are.
    const auto nameSeparators = [](QMenu* menu, std::initializer_list<const char*> names) {
        // Names are given to separators in menu order. Separators beyond the list stay unnamed,
        // and applyOptions later finds the named ones by these names.
        auto name = names.begin();
        for (QAction* a : menu->actions())
            if (a->isSeparator() && name != names.end())
                a->setObjectName(QString::fromLatin1(*name++));
    };
    nameSeparators(ui->File1, {"FileSep1", "FileSep2"});
    nameSeparators(ui->Edit1, {"EditSep1", "EditSep2"});
    nameSeparators(ui->View1, {"OptionsSep"});

    // Menu items that do what a button does say what it says.
    const std::pair<QAction*, QWidget*> shared[] = {
        {ui->Load1, ui->LoadButton1}, {ui->SaveAs1, ui->SaveAsButton}, {ui->Print1, ui->PrintButton},
        {ui->Undo1, ui->UndoButton},  {ui->Cut1, ui->CutButton},       {ui->Copy1, ui->CopyButton},
        {ui->Paste1, ui->PasteButton}, {ui->Find1, ui->FindButton},    {ui->BulletStyle1, ui->BulletButton}};
    // The menu items take their button's hint so that applyHints gives both the same status-bar
    // text.
    for (const auto& [item, button] : shared)
        item->setProperty("hint", hintOf(button));

    // Controls without a caption are named by their hint's first part.
    for (QWidget* w : ui->ClientArea->findChildren<QWidget*>())
        if (!hintOf(w).isEmpty())
            w->setAccessibleName(shortHint(hintOf(w)));
    ui->Toolbar->setAccessibleName(QStringLiteral("Toolbar"));
    ui->FormatBar->setAccessibleName(QStringLiteral("Format Bar"));
    ui->StatusBar->setAccessibleName(QStringLiteral("Status Bar"));
    // The client area's resizes drive FormResize, and showing the font list resets the name's
    // colour; both are handled in eventFilter.
    ui->ClientArea->installEventFilter(this);
    ui->FontNameCombo->view()->installEventFilter(this);
    // Connections are made after the widgets and m_options are set up, since the handlers read
    // them.
    bindHandlers();
}

// The application-wide filter is normally removed in hideEvent; this covers a window destroyed
// while still shown.
TwwRichEditForm::~TwwRichEditForm()
{
    if (m_keysWatched)
        qApp->removeEventFilter(this);
}

void TwwRichEditForm::bindHandlers()
{
    // Example: the Bold button is up when the mouse goes down, so m_stateAtPress is false and
    // BoldButtonClick asks for bold on. The button's own checked flip during the click is not what
    // decides it.
    const auto onClick = [this](QToolButton* b, void (TwwRichEditForm::*handler)()) {
        // The down state when the mouse went down is what the toggles act on.
        connect(b, &QToolButton::pressed, this, [this, b] { m_stateAtPress = b->isChecked(); });
        // After a checkable button's handler runs, a refresh resets the button from the text. This
        // matters when the command changed nothing in the text.
        connectGuarded(b, &QToolButton::clicked, this, [this, b, handler] {
            (this->*handler)();
            // A click flips a toggle by itself; when the command changed
            // nothing (the paragraph was already left-aligned), no change
            // comes from the text to put the button back as the text is.
            if (b->isCheckable())
                RichEdit1SelectionChange();
        });
    };
    onClick(ui->BoldButton, &TwwRichEditForm::BoldButtonClick);
    onClick(ui->ItalicButton, &TwwRichEditForm::ItalicButtonClick);
    onClick(ui->UnderlineButton, &TwwRichEditForm::UnderlineButtonClick);
    onClick(ui->LeftButton, &TwwRichEditForm::LeftButtonClick);
    onClick(ui->CenterButton, &TwwRichEditForm::CenterButtonClick);
    onClick(ui->RightButton, &TwwRichEditForm::RightButtonClick);
    onClick(ui->JustifyButton, &TwwRichEditForm::JustifyButtonClick);
    onClick(ui->BulletButton, &TwwRichEditForm::BulletButtonClick);
    onClick(ui->HighlightButton, &TwwRichEditForm::HighlightButtonClick);
    onClick(ui->ColorButton, &TwwRichEditForm::ColorButtonClick);
    onClick(ui->NewButton, &TwwRichEditForm::NewButtonClick);

    // A command with both a menu item and a tool button is one action, the
    // menu item's: the button triggers it and follows whether it is
    // enabled, so that the refresh enables each command once. The button
    // is not given the action as its default action, which would put the
    // item's caption and tooltip on a button that has a picture and its own
    // hint instead. The bullet button stays apart from BulletStyle1: beside
    // highlighted text the button shows up while the item stays checked.
    const std::pair<QAction*, QToolButton*> commands[] = {
        {ui->Load1, ui->LoadButton1}, {ui->SaveAs1, ui->SaveAsButton}, {ui->Print1, ui->PrintButton},
        {ui->Find1, ui->FindButton},  {ui->Cut1, ui->CutButton},       {ui->Copy1, ui->CopyButton},
        {ui->Paste1, ui->PasteButton}, {ui->Undo1, ui->UndoButton},    {ui->Redo1, ui->RedoButton}};
    for (const auto& [action, button] : commands) {
        // One trigger per button click means the command's handler is connected only once, to the
        // action.
        connect(button, &QToolButton::clicked, action, &QAction::trigger);
        // The button starts from the action's current enabled state and then follows each change
        // of it.
        button->setEnabled(action->isEnabled());
        connect(action, &QAction::enabledChanged, button, &QWidget::setEnabled);
    }

    const auto onItem = [this](QAction* a, void (TwwRichEditForm::*handler)()) {
        connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    onItem(ui->Load1, &TwwRichEditForm::Load1Click);
    onItem(ui->SaveAs1, &TwwRichEditForm::SaveAs1Click);
    onItem(ui->SaveExit1, &TwwRichEditForm::SaveExit1Click);
    onItem(ui->Print1, &TwwRichEditForm::Print1Click);
    onItem(ui->PageSetup1, &TwwRichEditForm::PageSetup1Click);
    onItem(ui->Exit1, &TwwRichEditForm::Exit1Click);
    onItem(ui->Undo1, &TwwRichEditForm::Undo1Click);
    onItem(ui->Redo1, &TwwRichEditForm::Redo1Click);
    onItem(ui->Find1, &TwwRichEditForm::Find1Click);
    onItem(ui->FindNext1, &TwwRichEditForm::FindNext1Click);
    onItem(ui->Replace1, &TwwRichEditForm::Replace1Click);
    onItem(ui->Toolbar1, &TwwRichEditForm::Toolbar1Click);
    onItem(ui->FormatBar1, &TwwRichEditForm::FormatBar1Click);
    onItem(ui->StatusBar1, &TwwRichEditForm::StatusBar1Click);
    onItem(ui->Ruler1, &TwwRichEditForm::Ruler1Click);
    onItem(ui->InsertObject1, &TwwRichEditForm::InsertObject1Click);
    onItem(ui->Font1, &TwwRichEditForm::Font1Click);
    onItem(ui->BulletStyle1, &TwwRichEditForm::BulletStyle1Click);
    onItem(ui->Paragraph1, &TwwRichEditForm::Paragraph1Click);
    onItem(ui->Tabs1, &TwwRichEditForm::Tabs1Click);
    TwwCustomRichEdit* e = RichEdit1;
    // Cut, Copy and Paste have no handler method: their actions call the control directly, and
    // their buttons reach them through the trigger connection above.
    connectGuarded(ui->Cut1, &QAction::triggered, this, [e] { e->CutToClipboard(); });
    connectGuarded(ui->Copy1, &QAction::triggered, this, [e] { e->CopyToClipboard(); });
    connectGuarded(ui->Paste1, &QAction::triggered, this, [e] { e->PasteFromClipboard(); });
    // Clear removes the selection only when the text can be edited.
    connectGuarded(ui->Clear1, &QAction::triggered, this, [e] {
        if (!e->ReadOnly())
            e->clearSelection();
    });
    connectGuarded(ui->SelectAll1, &QAction::triggered, this, [e] { e->selectAll(); });
    // Opening the Edit menu refreshes the enabled states so its items are current when the menu
    // appears.
    connectGuarded(ui->Edit1, &QMenu::aboutToShow, this, [this] { RichEdit1SelectionChange(); });

    connectGuarded(ui->FontNameCombo, &QComboBox::activated, this, [this] { FontNameComboClick(); });
    connectGuarded(ui->FontSizeCombo, &QComboBox::activated, this, [this] { FontSizeComboClick(); });
    // "Automatic" applies the control's FontColor rather than a chosen colour.
    connectGuarded(PopupMenu1, &TwwColorMenu::colorChosen, this, [this](const QColor& color, bool automatic) {
        RichEdit1->SetSelectionColor(automatic ? RichEdit1->FontColor() : color);
    });
    // The bars follow the control, not the commands: a move of the cursor
    // or of the selection, a change of the format typing would give, and
    // any change of the text or of its formats (an undo and a redo among
    // them) bring them up to date, whoever made the change.
    const auto refresh = [this] { RichEdit1SelectionChange(); };
    connectGuarded(RichEdit1, &RichEdit::selectionChange, this, refresh);
    connectGuarded(RichEdit1, &RichEdit::formatChange, this, refresh);
    connectGuarded(RichEdit1, &RichEdit::contentChanged, this, refresh);
}

bool TwwRichEditForm::editable() const { return !RichEdit1->ReadOnly(); }

// ---- showing

void TwwRichEditForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The flag keeps the application filter from being installed twice when show events repeat.
    if (!m_keysWatched) {
        qApp->installEventFilter(this);
        m_keysWatched = true;
    }
    // FormShow runs once, on the first show only; later shows keep the state the window already
    // has.
    if (!m_shown) {
        m_shown = true;
        guarded([this] { FormShow(); });
    }
}

void TwwRichEditForm::hideEvent(QHideEvent* event)
{
    if (m_keysWatched) {
        qApp->removeEventFilter(this);
        m_keysWatched = false;
    }
    QDialog::hideEvent(event);
}

void TwwRichEditForm::FormShow()
{
    // Content is copied only when the source is a different control from this window's own editor.
    if (m_source && m_source != RichEdit1)
        RichEdit1->CopyContentFrom(*m_source);
    RichEdit1->setGutterWidth(6);
    fillFontNames();
    UpdateLockPanels();
    RichEdit1SelectionChange();
    // The copy made above is not a change of the user's, so the text starts unmodified.
    RichEdit1->setModified(false);
    applyOptions();
    applyCaptions();
    applyHints();
    const int dpi = logicalDpiX();
    // Sizes are designed at 96 dpi. For example, at 144 dpi a 600x400 window becomes 900x600.
    if (dpi != 96)
        resize(width() * dpi / 96, height() * dpi / 96);
    FormResize();
    RichEdit1->setFocus(Qt::OtherFocusReason);
}

void TwwRichEditForm::fillFontNames()
{
    // Sorting comes before removing duplicates; removeDuplicates matches exact strings and keeps
    // the first of each.
    QStringList families = QFontDatabase::families();
    families.sort(Qt::CaseInsensitive);
    families.removeDuplicates();
    ui->FontNameCombo->clear();
    ui->FontNameCombo->addItems(families);
}

void TwwRichEditForm::applyOptions()
{
    TwwRichEditOptions o = m_options;
    const bool readOnly = !editable();
    // A read-only text loses every file, bar and spelling option, whatever the caller asked for.
    if (readOnly)
        o &= ~TwwRichEditOptions(reoShowLoad | reoShowSaveAs | reoShowSaveExit | reoShowFormatBar | reoShowToolBar |
                                 reoShowStatusBar | reoShowRuler | reoShowSpellCheck);
    // No spelling checker here.
    o &= ~TwwRichEditOptions(reoShowSpellCheck);
    // The narrowed options are stored back, because layOutToolbar, applyHints and the status-tip
    // handling read m_options afterwards.
    m_options = o;

    const auto separator = [this](const char* name) { return findChild<QAction*>(QString::fromLatin1(name)); };
    ui->Load1->setVisible(o & reoShowLoad);
    ui->SaveAs1->setVisible(o & reoShowSaveAs);
    ui->SaveExit1->setVisible(o & reoShowSaveExit);
    separator("FileSep1")->setVisible((o & reoShowLoad) || (o & reoShowSaveExit));
    ui->Print1->setVisible(o & reoShowPrint);
    ui->PageSetup1->setVisible(o & reoShowPageSetup);
    separator("FileSep2")->setVisible((o & reoShowPrint) || (o & reoShowPageSetup));
    ui->Options1->setVisible(false);
    separator("OptionsSep")->setVisible(false);
    // Insert Object appears only when the option asks for it, the control allows OLE and the text
    // is editable. The Insert menu shows or hides with it.
    const bool objects = (o & reoShowInsertObject) && !(RichEdit1->OleOptions() & reoDisableOLE) && !readOnly;
    ui->DateandTime1->setVisible(false);
    ui->InsertObject1->setVisible(objects);
    ui->Insert1->menuAction()->setVisible(objects);
    ui->Spelling1->setVisible(false);
    ui->Tools1->menuAction()->setVisible(false);
    ui->Help1->menuAction()->setVisible(false);
    ui->Format1->menuAction()->setVisible(!readOnly);
    ui->View1->menuAction()->setVisible(!readOnly);

    ui->NewButton->setVisible(!readOnly);
    ui->LoadButton1->setVisible(false);
    ui->SaveAsButton->setVisible(false);
    ui->PrintButton->setVisible(o & reoShowPrint);
    ui->SpellButton->setVisible(false);
    ui->JustifyButton->setVisible((o & reoShowJustifyButton) && !readOnly);

    if (!(o & reoFlatButtons)) {
        // Raised buttons sit lower in taller bars, without separators.
        for (QToolButton* b : ui->Toolbar->findChildren<QToolButton*>()) {
            b->setAutoRaise(false);
            b->move(b->x(), b->y() + 2);
        }
        for (QToolButton* b : ui->FormatBar->findChildren<QToolButton*>()) {
            b->setAutoRaise(false);
            b->move(b->x(), b->y() + 1);
        }
        ui->Toolbar->resize(ui->Toolbar->width(), ui->Toolbar->height() + 4);
        ui->FormatBar->resize(ui->FormatBar->width(), ui->FormatBar->height() + 2);
        for (QFrame* sep : {ui->ToolbarSep1, ui->ToolbarSep2, ui->ToolbarSep3, ui->FormatBarSep1, ui->FormatBarSep2})
            sep->hide();
    }
    // Layout comes after every visibility change above, since it skips hidden items.
    layOutToolbar();
    layOutFormatBar();
    showBar(ui->StatusBar, nullptr, o & reoShowStatusBar);
    showBar(ui->FormatBar, ui->FormatBarBevel, o & reoShowFormatBar);
    showBar(ui->Toolbar, ui->ToolBarBevel, o & reoShowToolBar);
    showBar(Ruler, ui->RulerBevel, o & reoShowRuler);
    // The View items are checked from the bars' real visibility rather than from the options.
    ui->Toolbar1->setChecked(ui->Toolbar->isVisibleTo(this));
    ui->FormatBar1->setChecked(ui->FormatBar->isVisibleTo(this));
    ui->StatusBar1->setChecked(ui->StatusBar->isVisibleTo(this));
    ui->Ruler1->setChecked(Ruler->isVisibleTo(this));
}

// The tool bar's buttons left to right without the hidden ones, and no
// separator at either end or beside another.
void TwwRichEditForm::layOutToolbar()
{
    QList<QWidget*> items;
    for (QObject* o : ui->Toolbar->children())
        if (auto* w = qobject_cast<QWidget*>(o))
            items << w;
    int x = 2;
    QWidget* lastShown = nullptr;
    for (QWidget* w : items) {
        const bool separator = qobject_cast<QFrame*>(w) != nullptr;
        if (separator) {
            // A separator is kept only with flat buttons and only right after a shown
            // non-separator. Two separators in a row or a leading separator therefore stay hidden.
            const bool wanted = (m_options & reoFlatButtons) && lastShown && !qobject_cast<QFrame*>(lastShown);
            w->setVisible(wanted);
        }
        // Hidden items take no room: each shown item starts where the previous shown one ended,
        // from x = 2.
        if (!w->isVisibleTo(ui->Toolbar))
            continue;
        w->move(x, w->y());
        x += w->width();
        lastShown = w;
    }
    // A separator left as the last shown item is hidden so the bar does not end with one.
    if (lastShown && qobject_cast<QFrame*>(lastShown))
        lastShown->hide();
}

void TwwRichEditForm::layOutFormatBar()
{
    if (ui->JustifyButton->isVisibleTo(ui->FormatBar))
        return;
    // Without the justify button the bullets close up on the alignment.
    const int dpi = logicalDpiX();
    // At 96 dpi the separator goes to x = 485, the bullet button to 490 and the highlight button
    // to 514. At 120 dpi these become 606, 611 and 641.
    ui->FormatBarSep2->move(485 * dpi / 96, ui->FormatBarSep2->y());
    ui->BulletButton->move(ui->FormatBarSep2->x() + 5, ui->BulletButton->y());
    ui->HighlightButton->move(ui->BulletButton->x() + 24 * dpi / 96, ui->HighlightButton->y());
}

void TwwRichEditForm::applyCaptions()
{
    const TwwRichEditMenuLabels& t = TwwIntl::instance().RichEdit.MenuLabels;
    // With keepWhenEmpty, an empty translation leaves the caption from the form as it is. Redo,
    // Ruler and Insert use this; every other item takes the translation even when empty.
    const auto set = [](auto* item, const QString& label, bool keepWhenEmpty = false) {
        if (!(keepWhenEmpty && label.isEmpty())) {
            // Menus carry their caption as a title and actions as text, so the lambda picks the
            // setter by the item's type.
            if constexpr (std::is_same_v<std::remove_pointer_t<decltype(item)>, QMenu>)
                item->setTitle(label);
            else
                item->setText(label);
        }
    };
    set(ui->File1, t.File);
    set(ui->Load1, t.Load);
    set(ui->SaveAs1, t.SaveAs);
    set(ui->SaveExit1, t.SaveExit);
    set(ui->Print1, t.Print);
    set(ui->PageSetup1, t.PageSetup);
    set(ui->Exit1, t.Exit);
    set(ui->Edit1, t.Edit);
    set(ui->Undo1, t.Undo);
    set(ui->Redo1, t.Redo, true);
    set(ui->Cut1, t.Cut);
    set(ui->Copy1, t.Copy);
    set(ui->Paste1, t.Paste);
    set(ui->Clear1, t.Clear);
    set(ui->SelectAll1, t.SelectAll);
    set(ui->Find1, t.Find);
    set(ui->FindNext1, t.FindNext);
    set(ui->Replace1, t.Replace);
    set(ui->View1, t.View);
    set(ui->Toolbar1, t.Toolbar);
    set(ui->FormatBar1, t.FormatBar);
    set(ui->StatusBar1, t.StatusBar);
    set(ui->Ruler1, t.Ruler, true);
    set(ui->Options1, t.Options);
    set(ui->Insert1, t.Insert, true);
    set(ui->DateandTime1, t.DateAndTime);
    set(ui->InsertObject1, t.InsertObject);
    set(ui->Format1, t.Format);
    set(ui->Font1, t.Font);
    set(ui->BulletStyle1, t.BulletStyle);
    set(ui->Paragraph1, t.Paragraph);
    set(ui->Tabs1, t.Tabs);
    set(ui->Help1, t.Help);
    set(ui->Tools1, t.Tools);
    set(ui->Spelling1, t.Spelling);
}

void TwwRichEditForm::applyHints()
{
    const bool hints = m_options & reoShowHints;
    for (QWidget* w : ui->ClientArea->findChildren<QWidget*>()) {
        const QString hint = hintOf(w);
        if (hint.isEmpty())
            continue;
        // With hints off, tips are cleared rather than left over from an earlier setting.
        w->setToolTip(hints ? shortHint(hint) : QString());
        w->setStatusTip(hints ? longHint(hint) : QString());
    }
    // Actions get only a status tip from the long part of their hint; items without a hint get an
    // empty tip.
    for (QAction* a : findChildren<QAction*>()) {
        const QString hint = hintOf(a);
        a->setStatusTip(hints && !hint.isEmpty() ? longHint(hint) : QString());
    }
}

// ---- layout

void TwwRichEditForm::showBar(QWidget* bar, QWidget* line, bool on)
{
    bar->setVisible(on);
    if (line)
        line->setVisible(on);
}

void TwwRichEditForm::FormResize()
{
    // Bars are stacked top-down, each 2 pixels below its bevel line. Example: tool and format bars
    // 28 high and a ruler 26 high put the bars at y = 2, 32 and 62, and the editor starts at 88.
    try {
        const int w = ui->ClientArea->width();
        const int h = ui->ClientArea->height();
        int y = 0;
        // The tool bar stays above the format bar, each under its line.
        for (auto [bar, line] : {std::pair<QWidget*, QWidget*>{ui->Toolbar, ui->ToolBarBevel},
                                 std::pair<QWidget*, QWidget*>{ui->FormatBar, ui->FormatBarBevel}}) {
            if (!bar->isVisibleTo(this))
                continue;
            line->setGeometry(0, y, w, 2);
            bar->setGeometry(0, y + 2, w, bar->height());
            y += bar->height() + 2;
        }
        if (Ruler->isVisibleTo(this)) {
            ui->RulerBevel->setGeometry(0, y, w, 2);
            Ruler->setGeometry(0, y + 2, w, Ruler->height());
            y += Ruler->height() + 2;
        }
        const int statusHeight = ui->StatusBar->isVisibleTo(this) ? ui->StatusBar->height() : 0;
        // The editor takes the height left after the status bar, clamped at zero when the window
        // is too small.
        RichEdit1->setGeometry(0, y, w, std::max(0, h - y - statusHeight));
        const int dpi = logicalDpiX();
        // At 96 dpi the three lock panels take 32 + 32 + 18 = 82 pixels at the right, and panel 0
        // gets the rest of the width.
        const int panel0 = std::max(0, w - 82 * dpi / 96);
        ui->StatusBar->setGeometry(0, RichEdit1->geometry().bottom() + 1, RichEdit1->width(), ui->StatusBar->height());
        ui->StatusPanel0->setGeometry(0, 0, panel0, ui->StatusBar->height());
        int x = panel0;
        for (QLabel* panel : {ui->StatusPanel1, ui->StatusPanel2, ui->StatusPanel3}) {
            const int pw = (panel == ui->StatusPanel3 ? 18 : 32) * dpi / 96;
            panel->setGeometry(x, 0, pw, ui->StatusBar->height());
            x += pw;
        }
        // Ruler markers are recomputed because the editor's width may have changed.
        Ruler->UpdateMarkers();
    } catch (const std::exception&) {
        messageDlg(TwwIntl::instance().RichEdit.ErrorInResize, MsgDlgType::mtError, mbOK);
    }
}

// ---- state

void TwwRichEditForm::UpdateLockPanels()
{
    // This is called at show and on every key release, so the Caps Lock and Num Lock panels follow
    // the keyboard.
    const KeyboardLocks locks = KeyboardLocks::current();
    const TwwRichEditIntl& t = TwwIntl::instance().RichEdit;
    ui->StatusPanel1->setText(locks.capsLock ? t.CapsLock : QString());
    ui->StatusPanel2->setText(locks.numLock ? t.NumLock : QString());
}

void TwwRichEditForm::setGroupDown(QToolButton* button, bool down)
{
    // The bullet and highlight buttons: at most one of them down.
    button->setChecked(down);
    // Putting one of the two buttons down releases the other; putting one up leaves the other
    // alone.
    if (down)
        (button == ui->BulletButton ? ui->HighlightButton : ui->BulletButton)->setChecked(false);
}

void TwwRichEditForm::markFontName()
{
    // A face not in the list (matched without regard to case) is shown in red; a listed face uses
    // the window's text colour.
    const bool listed = ui->FontNameCombo->findText(ui->FontNameCombo->currentText(), Qt::MatchFixedString) >= 0;
    QPalette p = ui->FontNameCombo->palette();
    p.setColor(QPalette::Text, listed ? palette().color(QPalette::WindowText) : QColor(Qt::red));
    ui->FontNameCombo->setPalette(p);
}

void TwwRichEditForm::RichEdit1SelectionChange()
{
    const CharFormat chars = RichEdit1->selectionCharFormat();
    const ParaFormat para = RichEdit1->paragraphFormat();
    // A toggle is down only when the format is the same over the whole selection (its mask bit is
    // set) and the effect is on.
    ui->BoldButton->setChecked((chars.mask & CharFormat::Bold) && chars.bold);
    ui->ItalicButton->setChecked((chars.mask & CharFormat::Italic) && chars.italic);
    ui->UnderlineButton->setChecked((chars.mask & CharFormat::Underline) && chars.underline);

    ui->FontNameCombo->setEditText(chars.face);
    markFontName();
    // Twips are divided by 20 with integer division: 240 twips show as "12", and 230 twips as
    // "11".
    const QString size = QString::number(chars.sizeTwips / 20);
    const int sizeIndex = ui->FontSizeCombo->findText(size);
    // The list item is selected when the size is listed, and the edit text is set in any case so
    // unlisted sizes still show.
    if (sizeIndex >= 0)
        ui->FontSizeCombo->setCurrentIndex(sizeIndex);
    ui->FontSizeCombo->setEditText(size);

    const bool bullets = para.numbering != ParaFormat::Number::None;
    setGroupDown(ui->BulletButton, bullets);
    ui->BulletStyle1->setChecked(bullets);
    // The highlight button is down only when the background is set uniformly and equals the
    // control's highlight colour.
    const bool highlighted = !chars.noBackColor && chars.backColor == RichEdit1->HighlightColor() &&
                             (chars.mask & CharFormat::BackColor);
    if (highlighted)
        setGroupDown(ui->HighlightButton, true);
    else
        ui->HighlightButton->setChecked(false);
    ui->LeftButton->setChecked(para.alignment == ParaFormat::Align::Left);
    ui->CenterButton->setChecked(para.alignment == ParaFormat::Align::Center);
    ui->RightButton->setChecked(para.alignment == ParaFormat::Align::Right);
    ui->JustifyButton->setChecked(para.alignment == ParaFormat::Align::Justify);

    const bool readOnly = RichEdit1->ReadOnly();
    // These enabled states drive the buttons as well, through the connections made in
    // bindHandlers.
    const bool selected = RichEdit1->selLength() > 0;
    const bool hasText = RichEdit1->textLength() > 0;
    const bool paste = RichEdit1->PasteAllowed() && !readOnly;
    // The buttons of these commands follow their menu items.
    ui->Paste1->setEnabled(paste);
    ui->Undo1->setEnabled(RichEdit1->canUndo());
    ui->Redo1->setEnabled(RichEdit1->canRedo());
    ui->Cut1->setEnabled(selected && !readOnly);
    ui->Clear1->setEnabled(selected && !readOnly);
    ui->Copy1->setEnabled(selected);
    ui->SelectAll1->setEnabled(hasText);
    ui->Find1->setEnabled(hasText);
    ui->FindNext1->setEnabled(!RichEdit1->LastSearchText().isEmpty());
    ui->Replace1->setEnabled(hasText && !readOnly);
    Ruler->UpdateMarkers();
}

// ---- keys and hints

bool TwwRichEditForm::event(QEvent* event)
{
    // Status tips are always consumed here and appear in panel 0 only while hints are on.
    if (event->type() == QEvent::StatusTip) {
        if (m_options & reoShowHints)
            ui->StatusPanel0->setText(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    return QDialog::event(event);
}

bool TwwRichEditForm::eventFilter(QObject* watched, QEvent* event)
{
    // Resizes and the font list's show are handled and passed on (false), so the watched widgets
    // still get them.
    if (watched == ui->ClientArea && event->type() == QEvent::Resize) {
        FormResize();
        return false;
    }
    if (watched == ui->FontNameCombo->view() && event->type() == QEvent::Show) {
        // Opening the list shows the name in the list's colour.
        QPalette p = ui->FontNameCombo->palette();
        p.setColor(QPalette::Text, palette().color(QPalette::WindowText));
        ui->FontNameCombo->setPalette(p);
        return false;
    }
    const QEvent::Type type = event->type();
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease && type != QEvent::ShortcutOverride)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    // The filter is application-wide, so keys are taken only for widgets inside this window while
    // it is active.
    if (!widget || widget->window() != this || !isActiveWindow())
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    bool handled = false;
    guarded([&] { handled = keyPreview(key); });
    return handled;
}

// The keys the window sees before its controls; true when one is consumed.
bool TwwRichEditForm::keyPreview(QKeyEvent* key)
{
    // The keypad flag is ignored, and ctrl means Control alone: Ctrl+Shift+Z is not one of these
    // keys.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    const bool ctrl = mods == Qt::ControlModifier;
    if (key->type() == QEvent::KeyRelease) {
        UpdateLockPanels();
        // The undo of Ctrl+Z comes when Z is let go: one step per press.
        if (ctrl && key->key() == Qt::Key_Z && !key->isAutoRepeat()) {
            Undo1Click();
            return true;
        }
        return false;
    }
    // Bold, underline and italic keys are taken only when the text is editable; Ctrl+Z and a bare
    // Escape are always taken.
    const bool ours = (ctrl && (key->key() == Qt::Key_Z || ((key->key() == Qt::Key_B || key->key() == Qt::Key_U ||
                                                             key->key() == Qt::Key_I) &&
                                                            editable()))) ||
                      (mods == Qt::NoModifier && key->key() == Qt::Key_Escape);
    if (key->type() == QEvent::ShortcutOverride) {
        // Keep these keys from any shortcut: they come here as presses.
        if (ours)
            key->accept();
        return ours;
    }
    if (!ours)
        return false;
    switch (key->key()) {
    case Qt::Key_Escape:
        // Escape closes the window when the text is read-only or the option asks for it; otherwise
        // it undoes.
        if (!editable() || (m_options & reoCloseOnEscape))
            Exit1Click();
        else
            Undo1Click();
        break;
    case Qt::Key_Z:
        // Pressing only brings the Edit items up to date.
        RichEdit1SelectionChange();
        break;
    case Qt::Key_B: {
        const CharFormat f = RichEdit1->selectionCharFormat();
        // The key sets m_stateAtPress from the text's format, so the shared handler flips the
        // effect as the button would.
        m_stateAtPress = (f.mask & CharFormat::Bold) && f.bold;
        BoldButtonClick();
        break;
    }
    case Qt::Key_U: {
        const CharFormat f = RichEdit1->selectionCharFormat();
        m_stateAtPress = (f.mask & CharFormat::Underline) && f.underline;
        UnderlineButtonClick();
        break;
    }
    case Qt::Key_I: {
        const CharFormat f = RichEdit1->selectionCharFormat();
        m_stateAtPress = (f.mask & CharFormat::Italic) && f.italic;
        ItalicButtonClick();
        break;
    }
    default: break;
    }
    key->accept();
    return true;
}

// ---- format bar

void TwwRichEditForm::BoldButtonClick()
{
    // The effect is set to the opposite of what the button showed at press: up turns bold on, down
    // turns it off.
    RichEdit1->ToggleCharEffect(ceBold, !m_stateAtPress);
}

void TwwRichEditForm::ItalicButtonClick()
{
    RichEdit1->ToggleCharEffect(ceItalic, !m_stateAtPress);
}

void TwwRichEditForm::UnderlineButtonClick()
{
    RichEdit1->ToggleCharEffect(ceUnderline, !m_stateAtPress);
}

void TwwRichEditForm::setAlignment(int alignment)
{
    ParaFormat p;
    // Only the alignment bit is in the mask, so the paragraphs' other settings are untouched.
    p.mask = ParaFormat::Alignment;
    p.alignment = ParaFormat::Align(alignment);
    RichEdit1->setParagraphFormat(p);
}

void TwwRichEditForm::LeftButtonClick() { setAlignment(int(ParaFormat::Align::Left)); }

void TwwRichEditForm::CenterButtonClick() { setAlignment(int(ParaFormat::Align::Center)); }

void TwwRichEditForm::RightButtonClick() { setAlignment(int(ParaFormat::Align::Right)); }

void TwwRichEditForm::JustifyButtonClick()
{
    TwwCustomRichEdit::ParagraphSettings justify;
    justify.mask = ParaFormat::Alignment;
    justify.alignment = TwwIntl::instance().RichEdit.AlignJustify;
    RichEdit1->SetParagraphFormat(justify);
}

void TwwRichEditForm::BulletButtonClick()
{
    RichEdit1->SetBullets(!m_stateAtPress);
}

void TwwRichEditForm::HighlightButtonClick()
{
    // The highlight button reads its checked state after the click has flipped it, not
    // m_stateAtPress. Turning it on releases the bullet button.
    const bool on = ui->HighlightButton->isChecked();
    RichEdit1->SetHighlight(on);
    setGroupDown(ui->HighlightButton, on);
}

void TwwRichEditForm::ColorButtonClick()
{
    // The menu's automatic colour is the current font colour, which colorChosen applies when
    // "automatic" is picked.
    PopupMenu1->setAutomaticColor(RichEdit1->FontColor());
    // The menu opens just below the button, one pixel left of its edge.
    PopupMenu1->popup(ui->ColorButton->mapToGlobal(QPoint(-1, ui->ColorButton->height())));
}

void TwwRichEditForm::FontNameComboClick()
{
    RichEdit1->SetSelectionFace(ui->FontNameCombo->currentText());
    RichEdit1->setFocus(Qt::OtherFocusReason);
    // A choice the text did not take changes nothing in it: the box goes
    // back to what the text has.
    RichEdit1SelectionChange();
}

void TwwRichEditForm::FontSizeComboClick()
{
    const QString text = ui->FontSizeCombo->currentText();
    // An empty entry is ignored. " 14 " is trimmed to 14, but "12.5" or "abc" throws.
    if (text.isEmpty())
        return;
    bool ok = false;
    const int points = text.trimmed().toInt(&ok);
    if (!ok)
        throw Exception(QStringLiteral("'%1' is not a valid integer value").arg(text).toStdString());
    RichEdit1->SetSelectionSize(points);
    RichEdit1->setFocus(Qt::OtherFocusReason);
    // A choice the text did not take changes nothing in it: the box goes
    // back to what the text has.
    RichEdit1SelectionChange();
}

void TwwRichEditForm::NewButtonClick()
{
    // Only OK clears; the emptied text is marked modified so Save and Exit keeps the change.
    if (messageDlg(TwwIntl::instance().RichEdit.ClearEntireText, MsgDlgType::mtConfirmation, mbOK | mbCancel) !=
        mrOk)
        return;
    RichEdit1->clear();
    RichEdit1->setModified(true);
}

// ---- file

void TwwRichEditForm::Load1Click()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters(fileFilters());
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString path = dialog.selectedFiles().constFirst();
    QFile file(path);
    // Open and read failures are checked apart, each with its own message carrying Qt's error
    // string.
    if (!file.open(QIODevice::ReadOnly))
        throw Exception(QStringLiteral("Cannot open file \"%1\". %2").arg(path, file.errorString()).toStdString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw Exception(QStringLiteral("Cannot read file \"%1\". %2").arg(path, file.errorString()).toStdString());
    RichEdit1->ReadContent(bytes);
    // After a load, the length limit is raised to loadedTextLimit.
    RichEdit1->setMaxLength(loadedTextLimit);
    // The loaded text replaces what the window had: a change "Save and
    // Exit" must keep.
    RichEdit1->setModified(true);
    RichEdit1->setFocus(Qt::OtherFocusReason);
}

void TwwRichEditForm::SaveAs1Click()
{
    const QStringList filters = fileFilters();
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setNameFilters(filters);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    // Plain text is chosen only when the second filter was picked.
    const bool plain = filters.size() > 1 && dialog.selectedNameFilter() == filters[1];
    QString path = dialog.selectedFiles().constFirst();
    // A name given without an extension takes the chosen kind's: "rtf"
    // unless plain text was chosen.
    if (QFileInfo(path).suffix().isEmpty())
        path += plain ? QStringLiteral(".txt") : QStringLiteral(".rtf");
    // Qt's own overwrite prompt is turned off so this translated one, with "%s" replaced by the
    // path, asks instead. Only Yes goes on to write.
    if (QFileInfo::exists(path)) {
        QString question = TwwIntl::instance().RichEdit.OverwriteFile;
        question.replace(QStringLiteral("%s"), path);
        if (messageDlg(question, MsgDlgType::mtConfirmation, mbYes | mbNo | mbCancel) != mrYes)
            return;
    }
    const QByteArray bytes = RichEdit1->streamOut(plain ? RichEdit::Stream::PlainText : RichEdit::Stream::Rtf);
    // Written beside and moved over the old file, which survives a failure.
    QSaveFile file(path);
    // A failed open, a short write or a failed commit throws with the file's error string.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw Exception(QStringLiteral("Cannot write file \"%1\". %2").arg(path, file.errorString()).toStdString());
}

// Save and Exit goes through accept, which runs OnSaveText before closing.
void TwwRichEditForm::SaveExit1Click() { accept(); }

void TwwRichEditForm::Print1Click()
{
    // The job name comes from the source editor, or is empty without one.
    const QString jobName = m_source ? m_source->PrintJobName() : QString();
    CurrentPrinter::offerPdfWhereNoPrinter(jobName);
    QPrinter& printer = CurrentPrinter::printer();
    printer.setCollateCopies(true);
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The text is printed only after the print dialog is accepted, using the printer as the dialog
    // left it.
    RichEdit1->PrintText(jobName);
}

void TwwRichEditForm::PageSetup1Click()
{
    TwwPageSetupDialog dialog(*RichEdit1);
    // The dialog's result is not used here; the page setup itself has already updated the editor's
    // margins and paper.
    dialog.Execute(this);
}

// Closing a QDialog goes through reject, so Exit asks about unsaved changes as Escape does.
void TwwRichEditForm::Exit1Click() { close(); }

void TwwRichEditForm::accept()
{
    if (OnSaveText) {
        bool saved = false;
        guarded([&] {
            OnSaveText();
            saved = true;
        });
        // When OnSaveText does not finish, the flag stays false and the window stays open.
        if (!saved)
            return;
    }
    QDialog::accept();
}

void TwwRichEditForm::reject()
{
    // With this option, closing saves without asking.
    if (m_options & reoNoConfirmation) {
        accept();
        return;
    }
    // The question is asked only for a modified, editable text. Yes saves through accept, which
    // may still keep the window open; No closes without saving; Cancel or the close button keeps
    // it open.
    if (RichEdit1->isModified() && editable()) {
        switch (messageDlg(TwwIntl::instance().RichEdit.ChangesMade, MsgDlgType::mtConfirmation,
                           mbYes | mbNo | mbCancel)) {
        case mrYes: accept(); return;
        case mrNo: break;
        default: return;  // the window stays open
        }
    }
    QDialog::reject();
}

// ---- edit

void TwwRichEditForm::Undo1Click()
{
    RichEdit1->undo();
}

void TwwRichEditForm::Redo1Click()
{
    RichEdit1->redo();
}

void TwwRichEditForm::Find1Click() { RichEdit1->ShowFindDialog(); }

void TwwRichEditForm::FindNext1Click() { RichEdit1->FindNext(); }

void TwwRichEditForm::Replace1Click() { RichEdit1->ShowReplaceDialog(); }

// ---- view

void TwwRichEditForm::Toolbar1Click()
{
    // Each View toggle flips the bar's visibility, checks its item from the result, and re-stacks
    // the layout.
    showBar(ui->Toolbar, ui->ToolBarBevel, !ui->Toolbar->isVisibleTo(this));
    ui->Toolbar1->setChecked(ui->Toolbar->isVisibleTo(this));
    FormResize();
}

void TwwRichEditForm::FormatBar1Click()
{
    showBar(ui->FormatBar, ui->FormatBarBevel, !ui->FormatBar->isVisibleTo(this));
    ui->FormatBar1->setChecked(ui->FormatBar->isVisibleTo(this));
    FormResize();
}

void TwwRichEditForm::StatusBar1Click()
{
    showBar(ui->StatusBar, nullptr, !ui->StatusBar->isVisibleTo(this));
    ui->StatusBar1->setChecked(ui->StatusBar->isVisibleTo(this));
    FormResize();
}

void TwwRichEditForm::Ruler1Click()
{
    showBar(Ruler, ui->RulerBevel, !Ruler->isVisibleTo(this));
    ui->Ruler1->setChecked(Ruler->isVisibleTo(this));
    FormResize();
}

// ---- insert and format

void TwwRichEditForm::InsertObject1Click() { RichEdit1->InsertObjectDialog(); }

void TwwRichEditForm::Font1Click()
{
    RichEdit1->ShowFontDialog();
}

void TwwRichEditForm::BulletStyle1Click()
{
    // m_stateAtPress is set from the paragraph, so the menu item flips bullets as the button
    // would.
    m_stateAtPress = RichEdit1->paragraphFormat().numbering != ParaFormat::Number::None;
    BulletButtonClick();
}

void TwwRichEditForm::Paragraph1Click()
{
    // Ruler markers are refreshed only when the paragraph dialog reports a change.
    if (RichEdit1->ShowParagraphDialog())
        Ruler->UpdateMarkers();
}

void TwwRichEditForm::Tabs1Click() { RichEdit1->ShowTabDialog(); }
