#pragma once
// The default context menu of a rich edit. It is built once, with the
// control; every time it opens, Prepare() sets which items show, which are
// enabled and which are checked, from the control's PopupOptions and its
// selection. A read-only control narrows the options to Edit, Cut, Copy,
// Paste and Find for that preparation only. With reoAdjustPopupMenu, an
// embedded object at the selection adds its own items at the end: its
// properties and a submenu of its verbs.

#include "richtext/wwrichedittypes.h"

#include <QMenu>

class QAction;
class TwwCustomRichEdit;

class TwwRichEditPopupMenu : public QMenu {
    Q_OBJECT
public:
    explicit TwwRichEditPopupMenu(TwwCustomRichEdit& edit);

    void Prepare();

    QAction* editItem() const { return m_edit; }
    QAction* cutItem() const { return m_cut; }
    QAction* copyItem() const { return m_copy; }
    QAction* pasteItem() const { return m_paste; }
    QAction* boldItem() const { return m_bold; }
    QAction* italicItem() const { return m_italic; }
    QAction* underlineItem() const { return m_underline; }
    QAction* fontItem() const { return m_font; }
    QAction* bulletItem() const { return m_bullet; }
    QAction* paragraphItem() const { return m_paragraph; }
    QAction* tabsItem() const { return m_tabs; }
    QAction* findItem() const { return m_find; }
    QAction* replaceItem() const { return m_replace; }
    QAction* insertObjectItem() const { return m_insertObject; }
    // The object's items, while an object is at the selection.
    QAction* objectPropertiesItem() const { return m_objectProperties; }
    QMenu* objectMenu() const { return m_objectMenu; }

private:
    QAction* addItem(const char* name, const QString& caption);
    QAction* addSeparatorItem(const char* name);
    void prepareObjectItems(bool readOnly);

    TwwCustomRichEdit& m_richEdit;
    QAction* m_edit;
    QAction* m_sepEdit;
    QAction* m_cut;
    QAction* m_copy;
    QAction* m_paste;
    QAction* m_sepClipboard;
    QAction* m_bold;
    QAction* m_italic;
    QAction* m_underline;
    QAction* m_sepEffects;
    QAction* m_font;
    QAction* m_bullet;
    QAction* m_paragraph;
    QAction* m_tabs;
    QAction* m_sepSearch;
    QAction* m_find;
    QAction* m_replace;
    QAction* m_sepObject;
    QAction* m_insertObject;
    QAction* m_sepObjectItems = nullptr;
    QAction* m_objectProperties = nullptr;
    QMenu* m_objectMenu = nullptr;
};
