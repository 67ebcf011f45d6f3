#pragma once
// The administrator tool run as a user runs it: a process of its own, from
// the directory the build puts every program in, and what it said.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>

#include <string>

struct ToolRun {
    int status = -1;  // -1: it did not end, or ended by a signal
    std::string out;
    std::string err;
};

// `input` goes to its standard input, which is then closed.
inline ToolRun runAdmin(const QStringList& args,
                        const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                        const std::string& input = std::string())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessalind-admin"), args);
    if (!input.empty())
        p.write(input.data(), qint64(input.size()));
    p.closeWriteChannel();
    if (!p.waitForFinished(60000))
        return {};
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput().toStdString(),
            p.readAllStandardError().toStdString()};
}
