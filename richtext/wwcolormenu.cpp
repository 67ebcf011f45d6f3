/*
 * Builds a QMenu whose entries are QWidgetActions, each shown by an Entry widget that paints a
 * colour swatch and the caption. Each action holds its colour in its data, and an invalid QColor
 * marks Automatic; triggering it emits colorChosen with that colour, or with m_automatic and true
 * for Automatic. Entry reads the menu's font, palette and active action when it paints, so its
 * highlight follows whichever entry the mouse or keyboard made active.
 */
#include "richtext/wwcolormenu.h"

#include "dbcontrols/intl/wwintl.h"
#include "richtext/namedcolors.h"

#include <QMouseEvent>
#include <QPainter>
#include <QWidgetAction>

namespace {

constexpr int swatchLeft = 3;
constexpr int swatchRight = 43;

}  // namespace

// One entry, drawn as the menu's owner draws it.
class TwwColorMenu::Entry : public QWidget {
public:
    Entry(TwwColorMenu& menu, QWidgetAction& action) : QWidget(&menu), m_menu(menu), m_action(action)
    {
        setMouseTracking(true);
        setFocusPolicy(Qt::NoFocus);
        setAccessibleName(action.text());
    }

    QSize sizeHint() const override
    {
        const QFontMetrics fm(m_menu.font());
        return QSize(fm.horizontalAdvance(m_action.text()) + swatchRight + 2, fm.height() + 2);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setFont(m_menu.font());
        // The highlighted entry is the menu's active action, set by enterEvent below or by the
        // keyboard.
        const bool current = m_menu.activeAction() == &m_action;
        const QPalette& p = m_menu.palette();
        painter.fillRect(rect(), current ? p.color(QPalette::Highlight) : p.color(QPalette::Window));
        const QColor color = TwwColorMenu::colorOf(&m_action);
        const QRect swatch(swatchLeft, 2, swatchRight - swatchLeft, height() - 4);
        // Automatic's invalid colour is painted as m_automatic, the current automatic text colour.
        painter.fillRect(swatch, color.isValid() ? color : m_menu.m_automatic);
        painter.setPen(p.color(QPalette::Dark));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.setPen(current ? p.color(QPalette::HighlightedText) : p.color(QPalette::WindowText));
        painter.drawText(QRect(swatchRight + 3, 0, width() - swatchRight - 3, height()), Qt::AlignVCenter,
                         m_action.text());
    }
    void enterEvent(QEnterEvent*) override { m_menu.setActiveAction(&m_action); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A release with another button, or after dragging off the entry, chooses nothing.
        if (event->button() != Qt::LeftButton || !rect().contains(event->position().toPoint()))
            return;
        // The menu closes before the action triggers, so slots of colorChosen run with it already
        // closed.
        m_menu.close();
        m_action.trigger();
    }

private:
    TwwColorMenu& m_menu;
    QWidgetAction& m_action;
};

// m_automatic starts as the menu palette's text colour until setAutomaticColor replaces it.
TwwColorMenu::TwwColorMenu(QWidget* parent) : QMenu(parent), m_automatic(palette().color(QPalette::WindowText))
{
    setObjectName(QStringLiteral("PopupMenu1"));
    for (const NamedColor& c : namedColors)
        addEntry(QString::fromLatin1(c.name), QColor(c.rgb));
    // Automatic comes last, after the sixteen named colours, with an invalid colour.
    addEntry(TwwIntl::instance().RichEdit.FontDialog.Automatic, QColor());
    // The entries draw the keyboard's choice too.
    connect(this, &QMenu::hovered, this, [this] {
        // Every entry repaints, so the one that lost the highlight is redrawn as well as the one
        // that gained it.
        for (QAction* a : std::as_const(m_entries))
            static_cast<QWidgetAction*>(a)->defaultWidget()->update();
    });
}

QWidgetAction* TwwColorMenu::addEntry(const QString& caption, const QColor& color)
{
    auto* action = new QWidgetAction(this);
    action->setText(caption);
    action->setData(color);
    action->setDefaultWidget(new Entry(*this, *action));
    addAction(action);
    m_entries << action;
    connect(action, &QAction::triggered, this, [this, action] {
        const QColor chosen = colorOf(action);
        // Automatic reports m_automatic as its colour, so receivers always get a valid colour and
        // learn from the flag whether it was chosen.
        emit colorChosen(chosen.isValid() ? chosen : m_automatic, !chosen.isValid());
    });
    return action;
}

void TwwColorMenu::setAutomaticColor(const QColor& color) { m_automatic = color; }

QList<QAction*> TwwColorMenu::entries() const { return m_entries; }

QColor TwwColorMenu::colorOf(const QAction* entry) { return entry->data().value<QColor>(); }
