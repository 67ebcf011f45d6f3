#pragma once
// The editor window's colour menu: the sixteen named colours and
// "Automatic", each entry drawn as a swatch of its colour and its name. An
// entry is as high as its name and two pixels, and as wide as its name and
// 45 pixels; the swatch runs from 3 to 43 pixels in, two pixels from the top
// and the bottom; the entry under the mouse or the keyboard is drawn in the
// selection's colours.

#include <QColor>
#include <QMenu>

class QWidgetAction;

class TwwColorMenu : public QMenu {
    Q_OBJECT
public:
    explicit TwwColorMenu(QWidget* parent = nullptr);

    // The colour "Automatic" shows (the text's own colour).
    void setAutomaticColor(const QColor& color);
    QList<QAction*> entries() const;
    // The entry's colour; invalid for "Automatic".
    static QColor colorOf(const QAction* entry);

signals:
    // An entry was chosen; `automatic` for "Automatic".
    void colorChosen(const QColor& color, bool automatic);

private:
    class Entry;
    QWidgetAction* addEntry(const QString& caption, const QColor& color);

    QList<QAction*> m_entries;
    QColor m_automatic;
};
