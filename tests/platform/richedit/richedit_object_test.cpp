#include "platform/richedit/richedit.h"
#include "platform/richedit/richeditdocument.h"

#include "platform/richedit/documentunits.h"
#include "tests/support/qtprinters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QImage>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTextDocument>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

TEST(RichEditObjects, AnEmbeddedFileTravelsInTheRtfAndASaveOfItUpdatesTheObject)
{
    RichEdit edit;
    edit.setText(QStringLiteral("before after"));
    edit.setSelection(7, 0);
    QImage picture(8, 6, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    edit.insertObject(QStringLiteral("Package"), QStringLiteral("/somewhere/notes.txt"), "first", picture);
    EXPECT_EQ(edit.text(), QStringLiteral("before after")) << "an object is no text";
    ASSERT_TRUE(edit.selectedObject().has_value()) << "the new object is selected";
    EXPECT_EQ(edit.objectVerbs(), QStringList{QStringLiteral("&Open")});

    RichEdit copy;
    copy.streamIn(edit.streamOut(RichEdit::Stream::Rtf), RichEdit::Stream::Rtf);
    copy.setSelection(7, 1);
    const std::optional<RichEdit::Object> read = copy.selectedObject();
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->className, QStringLiteral("Package"));
    EXPECT_EQ(read->data, QByteArray("first"));
    EXPECT_EQ(read->fileName, QStringLiteral("notes.txt"));

    QString opened;
    copy.setObjectOpener([&](const QString& path) {
        opened = path;
        return true;
    });
    QSignalSpy changed(&copy, &RichEdit::objectChanged);
    copy.doObjectVerb(0);
    ASSERT_FALSE(opened.isEmpty());
    EXPECT_TRUE(opened.endsWith(QStringLiteral("/notes.txt")));
    QFile file(opened);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("first"));
    file.close();

    copy.setModified(false);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write("saved by its program");
    file.close();
    ASSERT_TRUE(changed.wait(5000));
    EXPECT_TRUE(copy.isModified());
    copy.setSelection(7, 1);
    EXPECT_EQ(copy.selectedObject()->data, QByteArray("saved by its program"));
    RichEdit third;
    third.streamIn(copy.streamOut(RichEdit::Stream::Rtf), RichEdit::Stream::Rtf);
    third.setSelection(7, 1);
    EXPECT_EQ(third.selectedObject()->data, QByteArray("saved by its program"));
}

TEST(RichEditObjects, AnObjectsNameNeverLeadsItsFileOutOfThePrivateFolder)
{
    // The document names the object's file; only the name's last part is
    // used, and the file is made new inside the control's own folder.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    const QString absolute = outside.filePath(QStringLiteral("victim.txt"));
    struct Case {
        QString objname;
        QString fileName;  // the name the file opens under
    };
    const Case cases[] = {
        {absolute, QStringLiteral("victim.txt")},
        {QStringLiteral("../../escaped.txt"), QStringLiteral("escaped.txt")},
        {QStringLiteral("..\\..\\windows.txt"), QStringLiteral("windows.txt")},
        {QStringLiteral("sub/dir/"), QStringLiteral("object.bin")},
        {QStringLiteral(".."), QStringLiteral("object.bin")},
        {QStringLiteral("."), QStringLiteral("object.bin")},
        {QString(), QStringLiteral("object.bin")},
    };
    // Each opening has a folder of its own inside the control's private
    // folder, which nobody else may enter.
    const auto others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                        QFile::WriteOther | QFile::ExeOther;
    for (const Case& c : cases) {
        const QByteArray rtf = "{\\rtf1 {\\object\\objemb{\\*\\objclass Package}{\\*\\objname " +
                               c.objname.toUtf8().replace("\\", "\\\\") + "}{\\*\\objdata 6f776e}}}";
        RichEdit edit;
        edit.streamIn(rtf, RichEdit::Stream::Rtf);
        edit.setSelection(0, 1);
        ASSERT_TRUE(edit.selectedObject().has_value()) << c.objname.toStdString();
        QStringList opened;
        edit.setObjectOpener([&](const QString& p) {
            opened << p;
            return true;
        });
        edit.doObjectVerb(0);
        edit.doObjectVerb(0);  // opened twice, the object gets a new file again
        ASSERT_EQ(opened.size(), 2);
        EXPECT_NE(opened[0], opened[1]) << c.objname.toStdString();
        for (const QString& path : opened) {
            const QFileInfo file(path);
            EXPECT_EQ(file.fileName(), c.fileName) << c.objname.toStdString();
            QFile bytes(path);
            ASSERT_TRUE(bytes.open(QIODevice::ReadOnly)) << path.toStdString();
            EXPECT_EQ(bytes.readAll(), QByteArray("own"));
            const QFileInfo privateFolder(file.absolutePath() + QStringLiteral("/.."));
            EXPECT_TRUE(file.canonicalFilePath().startsWith(privateFolder.canonicalFilePath() + QLatin1Char('/')))
                << path.toStdString();
            EXPECT_FALSE(file.isSymLink()) << path.toStdString();
            EXPECT_EQ(privateFolder.permissions() & others, QFile::Permissions()) << path.toStdString();
        }
    }
    EXPECT_FALSE(QFileInfo::exists(absolute));
    EXPECT_EQ(QDir(outside.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
}

TEST(RichEditObjects, VerbsNeedASelectedObject)
{
    RichEdit edit;
    edit.setText(QStringLiteral("text"));
    edit.setSelection(0, 1);
    EXPECT_FALSE(edit.selectedObject().has_value());
    EXPECT_TRUE(edit.objectVerbs().isEmpty());
    EXPECT_THROW(edit.doObjectVerb(0), Exception);
    edit.insertObject(QString(), QStringLiteral("a.bin"), "x", QImage());
    RichEdit copy;
    copy.streamIn(edit.streamOut(RichEdit::Stream::Rtf), RichEdit::Stream::Rtf);
    copy.setSelection(0, 1);  // the object took the place of the selected "t"
    ASSERT_TRUE(copy.selectedObject().has_value());
    EXPECT_EQ(copy.selectedObject()->className, QStringLiteral("Package")) << "an object without class is a package";
    QTextCursor at(&richEditDocument(copy));
    at.setPosition(1);
    const QTextImageFormat shown = at.charFormat().toImageFormat();
    EXPECT_GT(shown.width(), 0) << "an object without a picture shows as an icon";
    EXPECT_FALSE(richEditDocument(copy).resource(QTextDocument::ImageResource, QUrl(shown.name())).isNull());
    EXPECT_THROW(edit.doObjectVerb(1), Exception) << "Invalid Verb";
    edit.setObjectOpener([](const QString&) { return false; });
    EXPECT_THROW(edit.doObjectVerb(0), Exception) << "no program for the file";
}

}  // namespace
