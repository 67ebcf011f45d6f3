// The frame the program's windows share: centred on the screen, the fixed
// dialog frame, and the keys of a dialog without a cancel button.
#include "platform/ui/windowframe.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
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
