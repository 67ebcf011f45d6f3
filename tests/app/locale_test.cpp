// The program in the user's language: the toolkit's own dialogs and
// standard buttons follow the locale (Debian's Qt translations), while every
// text of the program's windows, Portuguese or English, stays as written.
#include "platform/ui/application.h"
#include "tests/app/everywindow.h"
#include "tests/support/qtprinters.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFileDialog>
#include <QFontDialog>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTabBar>

#include <gtest/gtest.h>

namespace {

const QLocale kBrazil(QLocale::Portuguese, QLocale::Brazil);

// Puts the translations the application started with back in place.
class LocaleTest : public ::testing::Test {
protected:
    void TearDown() override { Application::loadToolkitTranslations(QLocale::system()); }
};

QString standardButton(QMessageBox::StandardButton which)
{
    QMessageBox box;
    box.setStandardButtons(which);
    return box.button(which)->text();
}

QStringList buttonTexts(const QWidget& dialog)
{
    QStringList texts;
    for (const QAbstractButton* b : dialog.findChildren<QAbstractButton*>())
        if (!b->text().isEmpty())
            texts << b->text();
    return texts;
}

TEST_F(LocaleTest, TheToolkitsDialogsAndStandardButtonsSpeakTheLocalesLanguage)
{
    ASSERT_TRUE(Application::loadToolkitTranslations(kBrazil)) << "Debian's qt6-translations-l10n is not installed";
    EXPECT_EQ(standardButton(QMessageBox::Yes), QStringLiteral("&Sim"));
    EXPECT_EQ(standardButton(QMessageBox::No), QStringLiteral("&Não"));
    EXPECT_EQ(standardButton(QMessageBox::Cancel), QStringLiteral("Cancelar"));
    EXPECT_EQ(standardButton(QMessageBox::Ok), QStringLiteral("OK"));

    // The editor's open, save and print dialogs.
    QFileDialog open;
    open.setOption(QFileDialog::DontUseNativeDialog);
    EXPECT_TRUE(buttonTexts(open).contains(QStringLiteral("&Abrir"))) << buttonTexts(open).join('|').toStdString();
    EXPECT_TRUE(buttonTexts(open).contains(QStringLiteral("Cancelar")));
    QPrinter printer;
    QPrintDialog print(&printer);
    EXPECT_EQ(print.windowTitle(), QStringLiteral("Imprimir"));
    // The font chooser of the editor's font dialog.
    QFontDialog font;
    font.setOption(QFontDialog::DontUseNativeDialog);
    QStringList labels;
    for (const QLabel* l : font.findChildren<QLabel*>())
        labels << l->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("&Fonte"))) << labels.join('|').toStdString();

    // A language the toolkit has no translation for stays English.
    EXPECT_FALSE(Application::loadToolkitTranslations(QLocale::c()));
    EXPECT_EQ(standardButton(QMessageBox::Yes), QStringLiteral("&Yes"));
    EXPECT_EQ(standardButton(QMessageBox::Cancel), QStringLiteral("Cancel"));
}

// Started in Brazilian Portuguese (the suite runs this program again with
// LC_ALL=pt_BR.UTF-8), the application object loaded the translations.
TEST_F(LocaleTest, AtStartTheUsersLocaleChoosesTheToolkitsLanguage)
{
    if (QLocale::system().language() != QLocale::Portuguese)
        GTEST_SKIP() << "run in " << QLocale::system().name().toStdString();
    EXPECT_EQ(standardButton(QMessageBox::Yes), QStringLiteral("&Sim"));
}

// The toolkit's own pieces speak the user's language: the font chooser of
// the font dialog, and the scroll arrows of a tab bar.
bool toolkitsOwn(const QWidget* w, const QWidget& window)
{
    if (qobject_cast<const QTabBar*>(w->parentWidget()))
        return true;
    for (; w && w != &window; w = w->parentWidget())
        if (qobject_cast<const QFontDialog*>(w) || qobject_cast<const QFileDialog*>(w))
            return true;
    return false;
}

// Every text of a window a person reads or hears: captions, hints, status
// texts, names and descriptions, list entries, tab and menu titles.
QStringList textsOf(QWidget& window)
{
    QStringList texts;
    const char* const properties[] = {"windowTitle", "text",      "title",           "toolTip",
                                      "statusTip",   "whatsThis", "accessibleName", "accessibleDescription",
                                      "placeholderText"};
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets.prepend(&window);
    for (QWidget* w : widgets) {
        if (toolkitsOwn(w, window))
            continue;
        const QString who = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName();
        for (const char* property : properties) {
            const QVariant value = w->property(property);
            if (value.typeId() == QMetaType::QString && !value.toString().isEmpty())
                texts << who + QLatin1Char('.') + QLatin1String(property) + QLatin1Char('=') + value.toString();
        }
        if (auto* box = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < box->count(); ++i)
                texts << who + QStringLiteral(".item=") + box->itemText(i);
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                texts << who + QStringLiteral(".tab=") + tabs->tabText(i);
    }
    for (QAction* a : window.findChildren<QAction*>()) {
        if (a->isSeparator())
            continue;
        texts << a->objectName() + QStringLiteral(".action=") + a->text() + QLatin1Char('|') + a->toolTip() +
                     QLatin1Char('|') + a->statusTip();
    }
    return texts;
}

TEST_F(LocaleTest, EveryTextOfTheProgramsWindowsIsTheSameInEveryLanguage)
{
    QMap<QString, QStringList> english;
    QMap<QString, QStringList> portuguese;
    Application::loadToolkitTranslations(QLocale::c());
    {
        EveryWindow windows;
        windows.visit([&](const QString& name, QWidget& window) { english[name] = textsOf(window); });
    }
    ASSERT_TRUE(Application::loadToolkitTranslations(kBrazil));
    {
        EveryWindow windows;
        windows.visit([&](const QString& name, QWidget& window) { portuguese[name] = textsOf(window); });
    }
    EXPECT_EQ(english.keys(), portuguese.keys());
    for (const QString& name : english.keys()) {
        EXPECT_FALSE(english[name].isEmpty()) << name.toStdString();
        EXPECT_EQ(portuguese[name], english[name]) << name.toStdString();
    }
    // A text the layout quotes, read in Portuguese.
    EXPECT_TRUE(portuguese[QStringLiteral("CadMemoria")].contains(
        QStringLiteral("CadMemoria.windowTitle=Acesso ao Textos para Memorização")));
    EXPECT_TRUE(portuguese[QStringLiteral("Filter")].contains(QStringLiteral("CancelBtn.text=Cancel")))
        << portuguese[QStringLiteral("Filter")].join('\n').toStdString();
}

}  // namespace
