#include "platform/ui/desktopapplications.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QSet>
#include <QStandardPaths>
#include <QTextStream>

namespace {

// The programs a file of records names for each kind, read from the
// sections that add programs ([MIME Cache], [Default Applications],
// [Added Associations]).
void readRecords(const QString& path, const QSet<QString>& kinds, QStringList& programs)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QTextStream in(&file);
    bool adding = false;
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            adding = line == QLatin1String("[MIME Cache]") || line == QLatin1String("[Default Applications]") ||
                     line == QLatin1String("[Added Associations]");
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (!adding || equals <= 0 || !kinds.contains(line.left(equals).trimmed()))
            continue;
        for (const QString& id : line.mid(equals + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            programs << id.trimmed();
    }
}

// Whether the desktop entry `id` is installed: "kde-foo.desktop" may also
// stand for kde/foo.desktop.
bool installed(const QString& id, const QStringList& folders)
{
    for (const QString& folder : folders) {
        const QDir dir(folder);
        if (QFileInfo::exists(dir.filePath(id)))
            return true;
        QString nested = id;
        for (qsizetype dash = nested.indexOf(QLatin1Char('-')); dash > 0; dash = nested.indexOf(QLatin1Char('-'), dash + 1)) {
            nested[dash] = QLatin1Char('/');
            if (QFileInfo::exists(dir.filePath(nested)))
                return true;
        }
    }
    return false;
}

}  // namespace

bool DesktopApplications::canOpen(const QString& mimeType)
{
    const QMimeType type = QMimeDatabase().mimeTypeForName(mimeType);
    QSet<QString> kinds{mimeType};
    if (type.isValid()) {
        kinds.insert(type.name());
        for (const QString& k : type.aliases())
            kinds.insert(k);
    }
    const QStringList applications = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    QStringList programs;
    for (const QString& folder : applications) {
        readRecords(QDir(folder).filePath(QStringLiteral("mimeinfo.cache")), kinds, programs);
        readRecords(QDir(folder).filePath(QStringLiteral("mimeapps.list")), kinds, programs);
    }
    for (const QString& folder : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        readRecords(QDir(folder).filePath(QStringLiteral("mimeapps.list")), kinds, programs);
    for (const QString& id : programs)
        if (installed(id, applications))
            return true;
    return false;
}
