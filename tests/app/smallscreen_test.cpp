// The register window on a screen smaller than its designed size: it opens
// within the work area and scrolls, every control where the layout puts it
// and the tab order as it was.
#include "platform/ui/windowframe.h"
#include "tests/app/everywindow.h"

#include <QScrollArea>
#include <QScrollBar>

#include <gtest/gtest.h>

namespace {

QList<QWidget*> tabOrder(QWidget& window)
{
    QList<QWidget*> order;
    for (QWidget* w = window.nextInFocusChain(); w != &window; w = w->nextInFocusChain())
        if ((w->focusPolicy() & Qt::TabFocus) && w->isVisibleTo(&window))
            order << w;
    return order;
}

TEST(SmallScreen, TheRegisterWindowScrollsWithinTheWorkAreaKeepingItsLayout)
{
    EveryWindow library;
    TCadMemoria window(nullptr);
    // At 1280 x 1024 it opens at its designed size, unscrolled.
    EXPECT_EQ(window.size(), QSize(1002, 683));
    EXPECT_EQ(window.findChild<QScrollArea*>(QStringLiteral("FitWithinArea")), nullptr);
    struct Place {
        const char* name;
        QRect geometry;
    };
    const Place places[] = {{"Panel1", {4, 6, 997, 627}},       {"DBEdit1", {64, 8, 280, 21}},
                            {"wwDBGrid1", {13, 192, 332, 353}}, {"EditaTexto", {368, 13, 609, 595}},
                            {"BitBtn1", {886, 645, 108, 31}},   {"Panel3", {237, 644, 466, 33}}};
    const QList<QWidget*> order = tabOrder(window);

    // A 1024 x 600 screen with a panel of 30 pixels, and a window frame.
    fitWithinArea(&window, QRect(0, 30, 1024, 570), QMargins(4, 26, 4, 4));
    EXPECT_EQ(window.size(), QSize(1002, 540));
    for (const Place& p : places) {
        const QWidget* w = window.findChild<QWidget*>(QString::fromLatin1(p.name));
        ASSERT_NE(w, nullptr) << p.name;
        EXPECT_EQ(w->geometry(), p.geometry) << p.name;
    }
    EXPECT_EQ(tabOrder(window), order);

    window.show();
    QApplication::setActiveWindow(&window);
    auto* area = window.findChild<QScrollArea*>(QStringLiteral("FitWithinArea"));
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->verticalScrollBar()->value(), 0);
    // "Retornar " at the bottom comes into sight when it takes the focus.
    auto* ret = window.findChild<QWidget*>(QStringLiteral("BitBtn1"));
    ret->setFocus();
    QApplication::processEvents();
    EXPECT_GT(area->verticalScrollBar()->value(), 0);
    window.close();
}

}  // namespace
