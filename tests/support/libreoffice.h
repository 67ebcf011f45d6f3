#pragma once
// LibreOffice run headless to convert a file, for the tests that check what
// it reads of what this program writes. Each object has a profile and a
// folder of its own.
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

class LibreOffice {
public:
    // The program; empty when it is not installed (the test then skips).
    static QString find() { return QStandardPaths::findExecutable(QStringLiteral("soffice")); }

    // Converts the file `input` with `filter` ("html", "fodt", "rtf:Rich Text
    // Format"); answers the bytes of the converted file, named as `input`
    // with `extension`.
    QByteArray convert(const QString& input, const QString& filter, const QString& extension)
    {
        const QString out = m_dir.filePath(extension);
        QProcess p;
        p.start(find(), {QStringLiteral("-env:UserInstallation=file://") + m_dir.filePath(QStringLiteral("profile")),
                         QStringLiteral("--headless"), QStringLiteral("--convert-to"), filter,
                         QStringLiteral("--outdir"), out, input});
        EXPECT_TRUE(p.waitForFinished(240000)) << "soffice did not finish";
        QFile f(out + QStringLiteral("/") + QFileInfo(input).completeBaseName() + QStringLiteral(".") + extension);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << p.readAllStandardError().constData();
        return f.readAll();
    }
    // The same for bytes, written first to a file named `name`.
    QByteArray convertBytes(const QByteArray& bytes, const QString& name, const QString& filter,
                            const QString& extension)
    {
        const QString input = m_dir.filePath(name);
        QFile in(input);
        EXPECT_TRUE(in.open(QIODevice::WriteOnly));
        in.write(bytes);
        in.close();
        return convert(input, filter, extension);
    }

private:
    QTemporaryDir m_dir;
};
