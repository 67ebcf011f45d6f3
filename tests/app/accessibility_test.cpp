// What a screen reader meets in the program's windows, read through the
// toolkit's accessibility interfaces (what the desktop's accessibility bus
// carries): every control a person reaches has a name a person would say,
// and the pictures and frames that only decorate are not there.
#include "tests/app/everywindow.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/qtprinters.h"

#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

namespace {

TEST(Accessibility, EveryWindowNamesEveryControlAndHidesItsDecorations)
{
    EveryWindow windows;
    const QStringList visited = windows.visit([](const QString& name, QWidget& window) {
        EXPECT_EQ(unnamedControls(window), QStringList()) << name.toStdString();
    });
    EXPECT_EQ(visited, EveryWindow::names());
}

// All the interfaces under `iface`, depth first.
void walk(QAccessibleInterface* iface, const std::function<void(QAccessibleInterface*)>& each)
{
    for (int i = 0; i < iface->childCount(); ++i) {
        if (QAccessibleInterface* child = iface->child(i)) {
            each(child);
            walk(child, each);
        }
    }
}

TEST(Accessibility, TheMainWindowsNoticeIsNamedByWhatItSaysAndItsTilesAreNotThere)
{
    TMenuPrincipal window;
    window.show();
    auto* notice = window.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"));
    ASSERT_NE(notice, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(notice);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->text(QAccessible::Name), notice->toPlainText().simplified());
    EXPECT_TRUE(iface->text(QAccessible::Name).startsWith(QStringLiteral("O método utilizado neste programa")));
    EXPECT_EQ(iface->text(QAccessible::Description),
              QStringLiteral("Acesse a Home-Page do Quorvane para maiores Informações"));

    // The nine tiles are widgets of the window, where the layout puts them,
    // but a reader walking the window meets only the product picture.
    QStringList pictures;
    walk(QAccessible::queryAccessibleInterface(&window), [&](QAccessibleInterface* c) {
        if (c->role() == QAccessible::Graphic)
            pictures << c->object()->objectName();
    });
    EXPECT_EQ(pictures, QStringList{QStringLiteral("Image1")});
    for (const char* tile : {"Image2", "Image3", "Image4", "Image5", "Image6", "Image7", "Image8", "Image9", "Image10"})
        EXPECT_NE(window.findChild<QWidget*>(QString::fromLatin1(tile)), nullptr) << tile;
}

TEST(Accessibility, TheSizeBoxIsNamedByItsHintAndItsValueIsTheSize)
{
    auto* data = new QMimeData;
    data->setText(QStringLiteral("Ora (direis) ouvir estrelas"));
    QApplication::clipboard()->setMimeData(data);
    TTelaMemoria window(nullptr);
    window.show();
    auto* box = window.findChild<QComboBox*>(QStringLiteral("ComboBox1"));
    ASSERT_NE(box, nullptr);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::ComboBox);
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Altera o tamanho do fonte"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("12"));
    EXPECT_TRUE(iface->state().editable);

    // Its edit, where the size is typed, says the same.
    QAccessibleInterface* edit = QAccessible::queryAccessibleInterface(box->lineEdit());
    EXPECT_EQ(edit->text(QAccessible::Name), QStringLiteral("Altera o tamanho do fonte"));
    EXPECT_GE(iface->indexOfChild(edit), 0);
    EXPECT_EQ(edit->parent()->object(), box);

    // The value follows what is typed.
    box->lineEdit()->setText(QStringLiteral("14"));
    EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("14"));
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("Altera o tamanho do fonte"));
}

}  // namespace
