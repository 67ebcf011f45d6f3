/*
 * Gives a rich edit its context menu. The constructor makes every fixed item once and wires each
 * one to a command of the edit. Prepare must run before each showing: it sets which items are
 * visible, enabled and checked from the edit's popup options, read-only state, selection and
 * formats. It then rebuilds the items for a selected embedded object at the end of the menu. A
 * separator shows only when items on both of its sides can show, which it judges from the option
 * bits of the neighboring groups.
 */
#include "richtext/wwrichpopupmenu.h"

#include "dbcontrols/intl/wwintl.h"
#include "platform/ui/guard.h"
#include "richtext/wwcustomrichedit.h"

#include <QAction>

namespace {

// Sets the option bits numbered first through last inclusive; for example, range(5, 7) holds
// numbers 5, 6 and 7, and any() then asks whether one of them is on.
constexpr TwwRichEditPopupOptions range(int first, int last)
{
    unsigned bits = 0;
    for (int n = first; n <= last; ++n)
        bits |= popupOptionNumber(n);
    return TwwRichEditPopupOptions::fromInt(int(bits));
}

}  // namespace

// The menu is a child of the edit, so the edit outlives the menu and the lambdas below can hold a
// plain pointer to it.
TwwRichEditPopupMenu::TwwRichEditPopupMenu(TwwCustomRichEdit& edit) : QMenu(&edit), m_richEdit(edit)
{
    setObjectName(QStringLiteral("PopupMenu"));
    const TwwRichEditPopupMenuLabels& t = TwwIntl::instance().RichEdit.PopupMenuLabels;
    m_edit = addItem("Edit1", t.Edit);
    m_sepEdit = addSeparatorItem("N1");
    m_cut = addItem("Cut1", t.Cut);
    m_copy = addItem("Copy1", t.Copy);
    m_paste = addItem("Paste1", t.Paste);
    m_sepClipboard = addSeparatorItem("N2");
    m_bold = addItem("Bold1", t.Bold);
    m_italic = addItem("Italic1", t.Italic);
    m_underline = addItem("Underline1", t.Underline);
    m_sepEffects = addSeparatorItem("N3");
    m_font = addItem("Font1", t.Font);
    m_bullet = addItem("BulletStyle1", t.BulletStyle);
    m_paragraph = addItem("Paragraph1", t.Paragraph);
    m_tabs = addItem("Tabs1", t.Tabs);
    m_sepSearch = addSeparatorItem("N4");
    m_find = addItem("Find1", t.Find);
    m_replace = addItem("Replace1", t.Replace);
    m_sepObject = addSeparatorItem("N5");
    m_insertObject = addItem("InsertObject1", t.InsertObject);
    // These four can show a check, which Prepare sets from the selection's current state.
    for (QAction* a : {m_bold, m_italic, m_underline, m_bullet})
        a->setCheckable(true);

    TwwCustomRichEdit* e = &m_richEdit;
    connectGuarded(m_edit, &QAction::triggered, this, [e] { e->OpenEditor(); });
    connectGuarded(m_cut, &QAction::triggered, this, [e] { e->CutToClipboard(); });
    connectGuarded(m_copy, &QAction::triggered, this, [e] { e->CopyToClipboard(); });
    connectGuarded(m_paste, &QAction::triggered, this, [e] { e->PasteFromClipboard(); });
    // A checkable item has flipped its check when it triggers: the new check
    // is the opposite of the one shown, which is what the command applies.
    connectGuarded(m_bold, &QAction::triggered, this, [e](bool on) { e->ToggleCharEffect(ceBold, on); });
    connectGuarded(m_italic, &QAction::triggered, this, [e](bool on) { e->ToggleCharEffect(ceItalic, on); });
    connectGuarded(m_underline, &QAction::triggered, this, [e](bool on) { e->ToggleCharEffect(ceUnderline, on); });
    connectGuarded(m_font, &QAction::triggered, this, [e] { e->ShowFontDialog(); });
    connectGuarded(m_bullet, &QAction::triggered, this, [e](bool on) { e->SetBullets(on); });
    connectGuarded(m_paragraph, &QAction::triggered, this, [e] { e->ShowParagraphDialog(); });
    connectGuarded(m_tabs, &QAction::triggered, this, [e] { e->ShowTabDialog(); });
    connectGuarded(m_find, &QAction::triggered, this, [e] { e->ShowFindDialog(); });
    connectGuarded(m_replace, &QAction::triggered, this, [e] { e->ShowReplaceDialog(); });
    connectGuarded(m_insertObject, &QAction::triggered, this, [e] { e->InsertObjectDialog(); });
}

QAction* TwwRichEditPopupMenu::addItem(const char* name, const QString& caption)
{
    QAction* a = addAction(caption);
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

QAction* TwwRichEditPopupMenu::addSeparatorItem(const char* name)
{
    QAction* a = addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
}

void TwwRichEditPopupMenu::Prepare()
{
    // The spelling item belongs to another kind of control: the option is
    // dropped from the configured set for good.
    m_richEdit.setPopupOptions(m_richEdit.PopupOptions() & ~TwwRichEditPopupOptions(rpoPopupMSWordSpellCheck));
    const bool readOnly = m_richEdit.ReadOnly();
    TwwRichEditPopupOptions o = m_richEdit.PopupOptions();
    // A read-only text keeps only the Edit, Cut, Copy, Paste and Find options.
    if (readOnly)
        o &= rpoPopupEdit | rpoPopupCut | rpoPopupCopy | rpoPopupPaste | rpoPopupFind;
    const auto any = [&o](TwwRichEditPopupOptions set) { return bool(o & set); };
    const TwwRichEditPopupMenuLabels& t = TwwIntl::instance().RichEdit.PopupMenuLabels;

    m_edit->setVisible(o & rpoPopupEdit);
    // The same item opens the editor, captioned View for a read-only text.
    m_edit->setText(readOnly ? t.View : t.Edit);
    const bool insertObjectShown = (o & rpoPopupInsertObject) && !(m_richEdit.OleOptions() & reoDisableOLE);
    // Shows only when the Edit item does and at least one other option remains in o.
    m_sepEdit->setVisible((o & rpoPopupEdit) && (o & ~TwwRichEditPopupOptions(rpoPopupEdit)));

    const bool hasSelection = m_richEdit.selLength() > 0;
    m_cut->setVisible(o & rpoPopupCut);
    // Cut needs a selection and a writable text, Copy only a selection, and Paste the edit's
    // PasteAllowed plus a writable text.
    m_cut->setEnabled(hasSelection && !readOnly);
    m_copy->setVisible(o & rpoPopupCopy);
    m_copy->setEnabled(hasSelection);
    m_paste->setVisible(o & rpoPopupPaste);
    m_paste->setEnabled(m_richEdit.PasteAllowed() && !readOnly);
    m_sepClipboard->setVisible(any(range(2, 4)) && any(range(5, 15)));

    const CharFormat chars = m_richEdit.selectionCharFormat();
    m_bold->setVisible(o & rpoPopupBold);
    // The mask tells whether the effect is uniform over the selection: a mixed selection shows
    // unchecked, so choosing the item turns the effect on for all of it.
    m_bold->setChecked((chars.mask & CharFormat::Bold) && chars.bold);
    m_italic->setVisible(o & rpoPopupItalic);
    m_italic->setChecked((chars.mask & CharFormat::Italic) && chars.italic);
    m_underline->setVisible(o & rpoPopupUnderline);
    m_underline->setChecked((chars.mask & CharFormat::Underline) && chars.underline);
    m_sepEffects->setVisible(any(range(5, 7)) && any(range(8, 15)));

    m_font->setVisible(o & rpoPopupFont);
    m_bullet->setVisible(o & rpoPopupBullet);
    // Checked whenever the paragraph has any numbering, not only bullets.
    m_bullet->setChecked(m_richEdit.paragraphFormat().numbering != ParaFormat::Number::None);
    m_paragraph->setVisible(o & rpoPopupParagraph);
    m_tabs->setVisible(o & rpoPopupTabs);
    m_sepSearch->setVisible(any(range(8, 11)) && (any(range(12, 13)) || insertObjectShown));

    m_find->setVisible(o & rpoPopupFind);
    m_replace->setVisible(o & rpoPopupReplace);
    m_sepObject->setVisible(insertObjectShown && any(range(12, 13)));
    m_insertObject->setVisible(insertObjectShown);

    // Runs last so that the object items always follow Insert Object at the bottom.
    prepareObjectItems(readOnly);
}

// The object's items are made anew at each opening: its type names the
// submenu, its verbs fill it.
void TwwRichEditPopupMenu::prepareObjectItems(bool readOnly)
{
    // On the first opening these are null and delete does nothing; deleting an action also removes
    // it from the menu. Resetting to null keeps an early return below from leaving stale pointers
    // for the next call.
    for (QAction* a : {m_sepObjectItems, m_objectProperties})
        delete a;
    m_sepObjectItems = m_objectProperties = nullptr;
    delete m_objectMenu;
    m_objectMenu = nullptr;
    // Object items appear only with reoAdjustPopupMenu and when the selection is an object.
    if (!(m_richEdit.OleOptions() & reoAdjustPopupMenu))
        return;
    const std::optional<RichEdit::Object> object = m_richEdit.selectedObject();
    if (!object)
        return;
    const TwwRichEditPopupMenuLabels& t = TwwIntl::instance().RichEdit.PopupMenuLabels;
    m_sepObjectItems = addSeparatorItem("ObjectSep");
    m_objectProperties = addItem("ObjectProperties1", t.ObjectProperties);
    TwwCustomRichEdit* e = &m_richEdit;
    connectGuarded(m_objectProperties, &QAction::triggered, this, [e] { e->ObjectPropertiesDialog(); });
    QString typeName = object->className;
    // Doubling & makes a type name's ampersand show as itself instead of marking a shortcut
    // letter.
    typeName.replace(QLatin1Char('&'), QLatin1String("&&"));
    m_objectMenu = addMenu(typeName + t.ObjectMenuSuffix);
    m_objectMenu->setObjectName(QStringLiteral("ObjectMenu"));
    // A read-only text disables the verbs but leaves the Properties item enabled.
    m_objectMenu->setEnabled(!readOnly);
    const QStringList verbs = m_richEdit.ObjectVerbs();
    for (int i = 0; i < verbs.size(); ++i) {
        QAction* verb = m_objectMenu->addAction(verbs[i]);
        connectGuarded(verb, &QAction::triggered, this, [e, i] { e->DoObjectVerb(i); });
        // The first verb becomes the default action, which the menu shows emphasized.
        if (i == 0)
            m_objectMenu->setDefaultAction(verb);
    }
}
