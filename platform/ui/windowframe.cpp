#include "platform/ui/windowframe.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>

#include <algorithm>

namespace {

// Sees the keys that reach the dialog itself: those its controls left alone.
class DialogKeys : public QObject {
public:
    explicit DialogKeys(QDialog* dialog) : QObject(dialog), m_dialog(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_dialog || event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        const Qt::KeyboardModifiers modifiers = key->modifiers() & ~Qt::KeypadModifier;
        if (key->key() == Qt::Key_Escape && modifiers == Qt::NoModifier)
            return true;
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier) {
            auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
            if (button && button->window() == m_dialog && button->isEnabled() && button->isVisible()) {
                button->click();
                return true;
            }
        }
        return false;
    }

private:
    QDialog* m_dialog;
};

}  // namespace

namespace {

// The frame the window manager puts around a window: the owner's, which is
// known once the owner shows, else an estimate from the style.
QMargins frameMargins(const QWidget* window)
{
    if (const QWidget* owner = window->parentWidget() ? window->parentWidget()->window() : nullptr;
        owner && owner->isVisible()) {
        const QRect frame = owner->frameGeometry();
        const QRect client = owner->geometry();
        const QMargins margins(client.left() - frame.left(), client.top() - frame.top(),
                               frame.right() - client.right(), frame.bottom() - client.bottom());
        if (!margins.isNull())
            return margins;
    }
    const int border = window->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, window) + 2;
    const int title = window->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, window);
    return QMargins(border, title + border, border, border);
}

bool isFixedSize(const QWidget* window) { return window->minimumSize() == window->maximumSize(); }

// The direct child widgets of `window`, the focus chain of the whole window
// kept: moving a widget to another parent would otherwise move it (and all
// inside it) to the end of that chain.
void moveChildrenInto(QWidget* window, QWidget* content)
{
    QList<QWidget*> chain;
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        chain << w;
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        if (child == content || child->isWindow())
            continue;
        const QRect place = child->geometry();
        const bool hidden = child->isHidden() && child->testAttribute(Qt::WA_WState_ExplicitShowHide);
        child->setParent(content);
        child->setGeometry(place);
        child->setHidden(hidden);
    }
    for (qsizetype i = 1; i < chain.size(); ++i)
        QWidget::setTabOrder(chain[i - 1], chain[i]);
}

}  // namespace

void fitWithinArea(QWidget* window, const QRect& area, const QMargins& frame)
{
    const QSize room = area.size().shrunkBy(frame).expandedTo(QSize(1, 1));
    if (window->width() <= room.width() && window->height() <= room.height())
        return;
    const QSize fitted = window->size().boundedTo(room);
    if (!isFixedSize(window)) {
        window->resize(fitted.expandedTo(window->minimumSize()));
        return;
    }
    // A layout places its controls itself, and would lose them to the
    // scrolled content; only windows of fixed places scroll.
    if (window->layout())
        return;
    // The controls stand where they were designed to, in a content widget
    // of the designed size that the window scrolls.
    auto* scroller = window->findChild<QScrollArea*>(QStringLiteral("FitWithinArea"), Qt::FindDirectChildrenOnly);
    if (!scroller) {
        auto* content = new QWidget(window);
        content->setObjectName(QStringLiteral("FitWithinAreaContent"));
        content->resize(window->size());
        moveChildrenInto(window, content);
        scroller = new QScrollArea(window);
        scroller->setObjectName(QStringLiteral("FitWithinArea"));
        scroller->setFrameShape(QFrame::NoFrame);
        scroller->setFocusPolicy(Qt::NoFocus);
        scroller->setWidget(content);
        // A control the focus goes to by any road (a key, a click, the
        // program) comes into sight.
        QObject::connect(qApp, &QApplication::focusChanged, scroller, [scroller, content](QWidget*, QWidget* now) {
            if (now && content->isAncestorOf(now))
                scroller->ensureWidgetVisible(now, 8, 8);
        });
    }
    window->setFixedSize(fitted);
    scroller->setGeometry(QRect(QPoint(0, 0), fitted));
}

void centreOnScreen(QWidget* window)
{
    const QWidget* owner = window->parentWidget();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    const QRect area = screen->availableGeometry();
    const QMargins frame = frameMargins(window);
    fitWithinArea(window, area, frame);
    QPoint at = area.center() - window->rect().center();
    const QSize outer = window->size().grownBy(frame);
    at.setX(std::max(area.left(), std::min(at.x(), area.right() + 1 - outer.width())));
    at.setY(std::max(area.top(), std::min(at.y(), area.bottom() + 1 - outer.height())));
    window->move(at);
}

void setFixedDialogFrame(QDialog* dialog, QSize clientSize)
{
    dialog->setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                           Qt::MSWindowsFixedSizeDialogHint);
    dialog->setFixedSize(clientSize);
}

void setDialogKeys(QDialog* dialog)
{
    dialog->installEventFilter(new DialogKeys(dialog));
}
