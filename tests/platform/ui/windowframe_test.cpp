// The frame the program's windows share: centred on the screen, the fixed
// dialog frame, and the keys of a dialog without a cancel button.
#include "platform/ui/windowframe.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTest>

#include <gtest/gtest.h>

namespace {

TEST(WindowFrame, CentresTheWindowOnTheWorkArea)
{
    QDialog dialog;
    dialog.resize(300, 200);
    centreOnScreen(&dialog);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Equal margins either side, to the pixel that an odd difference leaves.
    EXPECT_LE(std::abs(dialog.x() * 2 + 300 - (2 * area.x() + area.width())), 2);
    EXPECT_LE(std::abs(dialog.y() * 2 + 200 - (2 * area.y() + area.height())), 2);
}

TEST(WindowFrame, AFixedDialogHasATitleAndACloseBoxAndKeepsItsSize)
{
    QDialog dialog;
    setFixedDialogFrame(&dialog, QSize(483, 344));
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
    EXPECT_TRUE(flags.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(dialog.size(), QSize(483, 344));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
}

// A fixed dialog of the register window's size, its controls placed by hand:
// an edit at the top, a panel with a box inside, a hidden button and a
// button at the bottom right; the tab order is not the order they were made.
class FitWithinAreaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setFixedDialogFrame(&dialog, QSize(1002, 683));
        edit = new QLineEdit(&dialog);
        edit->setGeometry(10, 10, 200, 21);
        panel = new QWidget(&dialog);
        panel->setGeometry(300, 200, 300, 100);
        inPanel = new QLineEdit(panel);
        inPanel->setGeometry(5, 5, 100, 21);
        hidden = new QPushButton(QStringLiteral("Hidden"), &dialog);
        hidden->setGeometry(500, 20, 80, 25);
        hidden->hide();
        bottom = new QPushButton(QStringLiteral("Bottom"), &dialog);
        bottom->setGeometry(886, 645, 108, 31);
        QWidget::setTabOrder(bottom, edit);
        QWidget::setTabOrder(edit, inPanel);
    }
    // The focusable controls in tab order, from `first` round to it.
    QList<QWidget*> tabOrder(QWidget* first) const
    {
        QList<QWidget*> order{first};
        for (QWidget* w = first->nextInFocusChain(); w != first; w = w->nextInFocusChain())
            if (w->focusPolicy() & Qt::TabFocus)
                order << w;
        return order;
    }

    QDialog dialog;
    QLineEdit* edit = nullptr;
    QWidget* panel = nullptr;
    QLineEdit* inPanel = nullptr;
    QPushButton* hidden = nullptr;
    QPushButton* bottom = nullptr;
};

TEST_F(FitWithinAreaTest, AWindowThatFitsIsLeftAsItIs)
{
    const QList<QWidget*> order = tabOrder(bottom);
    fitWithinArea(&dialog, QRect(0, 0, 1280, 1024), QMargins(4, 26, 4, 4));
    // The same on an area exactly as large as the window with its frame.
    fitWithinArea(&dialog, QRect(0, 0, 1010, 713), QMargins(4, 26, 4, 4));
    EXPECT_EQ(dialog.size(), QSize(1002, 683));
    EXPECT_EQ(edit->parentWidget(), &dialog);
    EXPECT_EQ(bottom->parentWidget(), &dialog);
    EXPECT_EQ(dialog.findChild<QScrollArea*>(), nullptr);
    EXPECT_EQ(tabOrder(bottom), order);
}

TEST_F(FitWithinAreaTest, AFixedWindowLargerThanTheAreaScrollsItsControlsAtTheirPlaces)
{
    const QList<QWidget*> order = tabOrder(bottom);
    // 1024 x 600 less a panel of 30 and the frame.
    fitWithinArea(&dialog, QRect(0, 0, 1024, 570), QMargins(4, 26, 4, 4));
    EXPECT_EQ(dialog.size(), QSize(1002, 540));
    EXPECT_EQ(dialog.minimumSize(), dialog.maximumSize());
    auto* area = dialog.findChild<QScrollArea*>();
    ASSERT_NE(area, nullptr);
    EXPECT_EQ(area->geometry(), QRect(0, 0, 1002, 540));
    QWidget* content = area->widget();
    EXPECT_EQ(content->size(), QSize(1002, 683));
    for (QWidget* w : std::initializer_list<QWidget*>{edit, panel, hidden, bottom})
        EXPECT_EQ(w->parentWidget(), content) << w->metaObject()->className();
    EXPECT_EQ(edit->geometry(), QRect(10, 10, 200, 21));
    EXPECT_EQ(bottom->geometry(), QRect(886, 645, 108, 31));
    EXPECT_EQ(inPanel->parentWidget(), panel);
    EXPECT_EQ(tabOrder(bottom), order);
    // A second fitting, on a still smaller area, keeps the one scrolled area.
    fitWithinArea(&dialog, QRect(0, 0, 800, 500), QMargins(4, 26, 4, 4));
    EXPECT_EQ(dialog.size(), QSize(792, 470));
    EXPECT_EQ(dialog.findChildren<QScrollArea*>().size(), 1);

    dialog.show();
    QApplication::setActiveWindow(&dialog);
    EXPECT_TRUE(edit->isVisible());
    EXPECT_FALSE(hidden->isVisible());
    // The focus brings what it goes to into sight, whatever moved it.
    bottom->setFocus();
    QApplication::processEvents();
    const QRect seen(content->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    EXPECT_TRUE(seen.contains(bottom->geometry())) << "seen " << seen.x() << "," << seen.y();
    QTest::keyClick(bottom, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QApplication::processEvents();
    const QRect seenAgain(content->mapFrom(area->viewport(), QPoint(0, 0)), area->viewport()->size());
    EXPECT_TRUE(seenAgain.contains(edit->geometry()));
}

TEST_F(FitWithinAreaTest, AWindowThatResizesTakesTheRoomThereIsWithoutScrolling)
{
    QWidget window;
    window.setMinimumSize(400, 300);
    window.resize(1500, 1100);
    fitWithinArea(&window, QRect(0, 0, 1024, 600), QMargins(4, 26, 4, 4));
    EXPECT_EQ(window.size(), QSize(1016, 570));
    EXPECT_EQ(window.findChild<QScrollArea*>(), nullptr);
    // Never below its minimum size.
    fitWithinArea(&window, QRect(0, 0, 300, 200), QMargins(4, 26, 4, 4));
    EXPECT_EQ(window.size(), QSize(400, 300));
}

TEST(WindowFrame, AWindowLargerThanTheScreenOpensWithItsTitleBarOnTheScreen)
{
    QWidget window;
    window.resize(5000, 4000);
    centreOnScreen(&window);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_LE(window.width(), area.width());
    EXPECT_LE(window.height(), area.height());
    EXPECT_GE(window.x(), area.left());
    EXPECT_GE(window.y(), area.top());
}

// A dialog with an edit and two buttons, neither of them a default button.
class DialogKeysTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        edit = new QLineEdit(&dialog);
        first = new QPushButton(QStringLiteral("First"), &dialog);
        second = new QPushButton(QStringLiteral("Second"), &dialog);
        for (QPushButton* b : {first, second}) {
            b->setAutoDefault(false);
            QObject::connect(b, &QPushButton::clicked, [this, b] { clicked << b->text(); });
        }
        setDialogKeys(&dialog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
    }
    QDialog dialog;
    QLineEdit* edit = nullptr;
    QPushButton* first = nullptr;
    QPushButton* second = nullptr;
    QStringList clicked;
};

TEST_F(DialogKeysTest, EscapeClosesNothing)
{
    for (QWidget* w : std::initializer_list<QWidget*>{edit, first, &dialog}) {
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_TRUE(dialog.isVisible()) << w->metaObject()->className();
    }
    EXPECT_TRUE(clicked.isEmpty());
}

TEST_F(DialogKeysTest, EnterPressesTheFocusedButtonOnly)
{
    second->setFocus();
    QTest::keyClick(second, Qt::Key_Return);
    QTest::keyClick(second, Qt::Key_Enter, Qt::KeypadModifier);
    EXPECT_EQ(clicked, (QStringList{"Second", "Second"}));
    // From the edit, Enter presses nothing: no button is the default.
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(clicked.size(), 2);
    // Nor does Enter with Ctrl held.
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(clicked.size(), 2);
    EXPECT_TRUE(dialog.isVisible());
}

}  // namespace
