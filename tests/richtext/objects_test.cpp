// Embedded objects: the insert-object dialog, the object's properties, its
// verbs in the context menu and on a double click, and a save in the
// object's own program coming back into the text.
#include "platform/core/exception.h"
#include "platform/ui/desktopapplications.h"
#include "platform/ui/messagedlg.h"
#include "richtext/wwcustomrichedit.h"
#include "richtext/wwinsertobjectdialog.h"
#include "richtext/wwobjectpropertiesdialog.h"
#include "richtext/wwrichpopupmenu.h"
#include "tests/support/accessiblenames.h"
#include "tests/support/errorrecorder.h"
#include "tests/support/modalscript.h"
#include "tests/support/qtprinters.h"
#include "ui_wwinsertobjectdialog.h"
#include "ui_wwobjectpropertiesdialog.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A desktop of its own: programs for the given kinds, nothing else.
class FakeDesktop {
public:
    explicit FakeDesktop(const QStringList& kinds)
        : m_home(qgetenv("XDG_DATA_HOME")), m_dirs(qgetenv("XDG_DATA_DIRS")), m_config(qgetenv("XDG_CONFIG_HOME"))
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("share/applications"));
        QFile cache(m_dir.filePath(QStringLiteral("share/applications/mimeinfo.cache")));
        cache.open(QIODevice::WriteOnly);
        cache.write("[MIME Cache]\n");
        for (const QString& kind : kinds)
            cache.write((kind + QStringLiteral("=editor.desktop;\n")).toUtf8());
        QFile entry(m_dir.filePath(QStringLiteral("share/applications/editor.desktop")));
        entry.open(QIODevice::WriteOnly);
        entry.write("[Desktop Entry]\nType=Application\nName=Editor\nExec=true %f\n");
        qputenv("XDG_DATA_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        qputenv("XDG_DATA_DIRS", m_dir.filePath(QStringLiteral("share")).toUtf8());
        qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("config")).toUtf8());
    }
    ~FakeDesktop()
    {
        qputenv("XDG_DATA_HOME", m_home);
        qputenv("XDG_DATA_DIRS", m_dirs);
        qputenv("XDG_CONFIG_HOME", m_config);
    }

private:
    QTemporaryDir m_dir;
    QByteArray m_home, m_dirs, m_config;
};

class ObjectsTest : public ::testing::Test {
protected:
    ObjectsTest()
    {
        edit.setText(QStringLiteral("before after"));
        edit.setSelection(7, 0);
        edit.setObjectOpener([this](const QString& path) {
            opened << path;
            return true;
        });
        edit.OnDblClick = [this](TwwCustomRichEdit*) { ++doubleClicks; };
        edit.resize(400, 300);
        edit.show();
    }
    // Inserts through the dialog, choosing as `choose` does.
    bool insert(std::function<void(TwwInsertObjectDialog&, Ui::TwwInsertObjectDialog&)> choose)
    {
        whenModal<TwwInsertObjectDialog>([choose](TwwInsertObjectDialog& d) { choose(d, *d.controls()); });
        return edit.InsertObjectDialog();
    }
    static QStringList listed(Ui::TwwInsertObjectDialog& ui)
    {
        QStringList names;
        for (int i = 0; i < ui.ObjectTypeList->count(); ++i)
            names << ui.ObjectTypeList->item(i)->text();
        return names;
    }

    ErrorRecorder errors;
    TwwCustomRichEdit edit;
    QStringList opened;
    int doubleClicks = 0;
};

TEST_F(ObjectsTest, OnlyKindsThatAProgramOpensAreOffered)
{
    {
        FakeDesktop desktop({QStringLiteral("text/plain"), QStringLiteral("image/png")});
        EXPECT_TRUE(DesktopApplications::canOpen(QStringLiteral("text/plain")));
        EXPECT_FALSE(DesktopApplications::canOpen(QStringLiteral("image/svg+xml"))) << "a text editor is no drawing program";
        QStringList offered;
        EXPECT_FALSE(insert([&](TwwInsertObjectDialog& d, Ui::TwwInsertObjectDialog& ui) {
            offered = listed(ui);
            EXPECT_TRUE(ui.CreateNewButton->isChecked());
            EXPECT_TRUE(ui.ObjectTypeList->isVisible());
            EXPECT_FALSE(ui.FileEdit->isVisible());
            EXPECT_EQ(unnamedControls(d), QStringList());
            // Every choice's caption fits beside its box.
            for (const QAbstractButton* b : d.findChildren<QAbstractButton*>()) {
                if (b->inherits("QRadioButton") || b->inherits("QCheckBox")) {
                    EXPECT_LE(b->sizeHint().width(), b->width()) << b->objectName().toStdString();
                }
            }
            ui.CreateFromFileButton->click();
            EXPECT_EQ(unnamedControls(d), QStringList());
            d.reject();
        }));
        EXPECT_EQ(offered, (QStringList{"Text Document", "Picture"}));
    }
    {
        FakeDesktop desktop({QStringLiteral("image/svg+xml"), QStringLiteral("application/rtf"),
                             QStringLiteral("application/vnd.oasis.opendocument.text-flat-xml")});
        QStringList offered;
        insert([&](TwwInsertObjectDialog& d, Ui::TwwInsertObjectDialog& ui) {
            offered = listed(ui);
            d.reject();
        });
        EXPECT_EQ(offered, (QStringList{"Drawing", "Rich Text Document", "OpenDocument Text"}));
    }
    {
        // Nothing to make a new object with: OK says so and waits.
        FakeDesktop desktop({});
        MessageDlgScript script;
        insert([&](TwwInsertObjectDialog& d, Ui::TwwInsertObjectDialog& ui) {
            EXPECT_EQ(ui.ObjectTypeList->count(), 0);
            d.OKButtonClick();
            EXPECT_TRUE(d.isVisible());
            d.reject();
        });
        ASSERT_EQ(script.requests().size(), 1u);
        EXPECT_EQ(script.requests()[0].text, QStringLiteral("No program on this desktop can open a new object."));
    }
    EXPECT_EQ(edit.text(), QStringLiteral("before after"));
}

TEST_F(ObjectsTest, ANewObjectOpensInItsProgramAndItsSavedFileComesBack)
{
    FakeDesktop desktop({QStringLiteral("text/plain")});
    EXPECT_TRUE(insert([](TwwInsertObjectDialog&, Ui::TwwInsertObjectDialog& ui) {
        ui.ObjectTypeList->setCurrentRow(0);
        ui.OKButton->click();
    }));
    const std::optional<RichEdit::Object> object = edit.selectedObject();
    ASSERT_TRUE(object);
    EXPECT_EQ(object->position, 7);
    EXPECT_EQ(object->className, QStringLiteral("Text Document"));
    EXPECT_EQ(object->fileName, QStringLiteral("Text Document.txt"));
    EXPECT_TRUE(object->data.isEmpty());
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].endsWith(QStringLiteral("/Text Document.txt")));

    // The program saves: the object in the text takes the file's bytes.
    edit.setModified(false);
    {
        QFile file(opened[0]);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("written in the editor\n");
    }
    EXPECT_TRUE(QTest::qWaitFor([this] {
        edit.setSelection(7, 1);
        const auto o = edit.selectedObject();
        return o && o->data == "written in the editor\n";
    }));
    EXPECT_TRUE(edit.isModified());
    EXPECT_TRUE(errors.messages().isEmpty()) << errors.messages().join('\n').toStdString();
}

TEST_F(ObjectsTest, AnObjectFromAFileShowsItsContentOrAnIcon)
{
    QTemporaryDir dir;
    const QString png = dir.filePath(QStringLiteral("square.png"));
    QImage image(100, 50, QImage::Format_RGB32);
    image.fill(Qt::blue);
    ASSERT_TRUE(image.save(png));
    for (const bool icon : {false, true}) {
        edit.setText(QStringLiteral("x"));
        edit.setSelection(1, 0);
        EXPECT_TRUE(insert([&](TwwInsertObjectDialog&, Ui::TwwInsertObjectDialog& ui) {
            ui.CreateFromFileButton->click();
            EXPECT_TRUE(ui.FileEdit->isVisible());
            ui.FileEdit->setText(png);
            ui.DisplayAsIconCheck->setChecked(icon);
            ui.OKButton->click();
        }));
        const auto object = edit.selectedObject();
        ASSERT_TRUE(object);
        EXPECT_EQ(object->fileName, QStringLiteral("square.png"));
        EXPECT_EQ(object->className, QStringLiteral("PNG image"));
        QFile file(png);
        file.open(QIODevice::ReadOnly);
        EXPECT_EQ(object->data, file.readAll());
        const QByteArray rtf = edit.streamOut(RichEdit::Stream::Rtf);
        EXPECT_EQ(rtf.contains("\\picw100\\pich50"), !icon) << rtf.left(300).toStdString();
        EXPECT_TRUE(opened.isEmpty()) << "an object from a file is not opened";
    }
    // A file that is not there: the dialog says so and stays.
    MessageDlgScript script;
    insert([&](TwwInsertObjectDialog& d, Ui::TwwInsertObjectDialog& ui) {
        ui.CreateFromFileButton->click();
        ui.FileEdit->setText(dir.filePath(QStringLiteral("missing.png")));
        ui.OKButton->click();
        EXPECT_TRUE(d.isVisible());
        d.reject();
    });
    EXPECT_EQ(script.requests().size(), 1u);
}

TEST_F(ObjectsTest, TheContextMenuOffersTheObjectsPropertiesAndVerbs)
{
    edit.setSelection(7, 0);
    edit.insertObject(QStringLiteral("Text Document"), QStringLiteral("notes.txt"), "abc", QImage());
    edit.PreparePopupMenu();
    TwwRichEditPopupMenu& menu = *edit.PopupMenu();
    ASSERT_NE(menu.objectPropertiesItem(), nullptr);
    EXPECT_EQ(menu.objectPropertiesItem()->text(), QStringLiteral("Object P&roperties"));
    ASSERT_NE(menu.objectMenu(), nullptr);
    EXPECT_EQ(menu.objectMenu()->title(), QStringLiteral("Text Document &Object"));
    EXPECT_TRUE(menu.objectMenu()->isEnabled());
    ASSERT_EQ(menu.objectMenu()->actions().size(), 1);
    EXPECT_EQ(menu.objectMenu()->defaultAction(), menu.objectMenu()->actions()[0]);
    EXPECT_EQ(menu.actions().last(), menu.objectMenu()->menuAction());

    // Properties, captioned with the object's type.
    QString caption, size;
    whenModal<TwwObjectPropertiesDialog>([&](TwwObjectPropertiesDialog& d) {
        caption = d.windowTitle();
        size = d.controls()->SizeValue->text();
        EXPECT_EQ(d.controls()->NameValue->text(), QStringLiteral("notes.txt"));
        EXPECT_EQ(unnamedControls(d), QStringList());
        d.controls()->OKButton->click();
    });
    menu.objectPropertiesItem()->trigger();
    EXPECT_EQ(caption, QStringLiteral("Text Document Properties"));
    EXPECT_EQ(size, QStringLiteral("3 bytes"));

    // The verb opens the object; one beyond the list is refused.
    menu.objectMenu()->actions()[0]->trigger();
    EXPECT_EQ(opened.size(), 1);
    try {
        edit.DoObjectVerb(1);
        ADD_FAILURE() << "a verb beyond the list";
    } catch (const Exception& e) {
        EXPECT_EQ(e.message(), "Invalid Verb");
    }

    // Without an object at the selection, no object items.
    edit.setSelection(0, 3);
    edit.PreparePopupMenu();
    EXPECT_EQ(menu.objectMenu(), nullptr);
    EXPECT_FALSE(edit.ObjectPropertiesDialog());
    // Read-only: the verbs are disabled; objects off: no insert item.
    edit.setSelection(7, 1);
    edit.setReadOnly(true);
    edit.PreparePopupMenu();
    EXPECT_FALSE(menu.objectMenu()->isEnabled());
    edit.setReadOnly(false);
    edit.setOleOptions(reoAdjustPopupMenu | reoDisableOLE);
    edit.PreparePopupMenu();
    EXPECT_FALSE(menu.insertObjectItem()->isVisible());
    EXPECT_FALSE(edit.InsertObjectDialog());
    edit.setOleOptions(TwwRichEditOleOptions());
    edit.PreparePopupMenu();
    EXPECT_EQ(menu.objectMenu(), nullptr) << "without reoAdjustPopupMenu the menu has no object items";
}

TEST_F(ObjectsTest, ADoubleClickOnAnObjectOpensItInsteadOfTheEditor)
{
    edit.setText(QStringLiteral("word and more"));
    edit.setSelection(9, 0);
    edit.insertObject(QStringLiteral("Text Document"), QStringLiteral("notes.txt"), "abc", QImage());
    edit.setSelection(0, 0);
    const QRect object = edit.positionRect(9);
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, QPoint(object.left() + 8, object.center().y()));
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(doubleClicks, 0);
    QTest::mouseDClick(edit.viewport(), Qt::LeftButton, {}, edit.positionRect(1).center());
    EXPECT_EQ(doubleClicks, 1);
    EXPECT_EQ(opened.size(), 1);
}

}  // namespace
