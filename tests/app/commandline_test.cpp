// The program's command line as a shell user meets it: --help and --version
// answered on standard output with no display, and a start without a
// display refused in one line with status 1, not an abort.
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

struct ProgramRun {
    int status = -1;
    QString out;
    QString err;
};

// The program run with `environment` changed: a value sets, a null removes.
ProgramRun tessalind(const QStringList& args, const std::vector<std::pair<QString, QString>>& environment)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const auto& [name, value] : environment) {
        if (value.isNull())
            env.remove(name);
        else
            env.insert(name, value);
    }
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/tessalind"), args);
    if (!p.waitForFinished(30000)) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1,
            QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

// No display of any kind named, no platform chosen.
const std::vector<std::pair<QString, QString>> kNoDisplay = {
    {QStringLiteral("DISPLAY"), QString()},
    {QStringLiteral("WAYLAND_DISPLAY"), QString()},
    {QStringLiteral("QT_QPA_PLATFORM"), QString()},
};

TEST(CommandLine, HelpAndVersionAnswerOnStandardOutputWithoutADisplay)
{
    const struct {
        QStringList args;
        const char* firstLine;
    } cases[] = {
        {{"--version"}, "tessalind 1.3\n"},
        {{"--help"}, "Usage: tessalind [--help | --version]\n"},
        {{"-h"}, "Usage: tessalind [--help | --version]\n"},
        {{"--version", "--help"}, "Usage: tessalind [--help | --version]\n"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = tessalind(c.args, kNoDisplay);
        const std::string what = c.args.join(' ').toStdString();
        EXPECT_EQ(run.status, 0) << what;
        EXPECT_THAT(run.out.toStdString(), StartsWith(c.firstLine)) << what;
        EXPECT_EQ(run.err, QString()) << what;
    }
    const ProgramRun help = tessalind({QStringLiteral("--help")}, kNoDisplay);
    EXPECT_THAT(help.out.toStdString(), HasSubstr("--version  show the version and exit"));
}

TEST(CommandLine, WithoutADisplayItSaysSoInOneLineAndExitsWithStatusOne)
{
    const struct {
        const char* what;
        std::vector<std::pair<QString, QString>> environment;
        const char* says;
    } cases[] = {
        {"no display named", kNoDisplay, "tessalind: no display to open a window on"},
        // A display named that no server answers: the toolkit gives up.
        {"an X display nobody serves",
         {{QStringLiteral("DISPLAY"), QStringLiteral(":9876")},
          {QStringLiteral("WAYLAND_DISPLAY"), QString()},
          {QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb")}},
         "tessalind: cannot open a window on the display :9876"},
    };
    for (const auto& c : cases) {
        const ProgramRun run = tessalind({}, c.environment);
        EXPECT_EQ(run.status, 1) << c.what;
        EXPECT_EQ(run.out, QString()) << c.what;
        EXPECT_THAT(run.err.toStdString(), StartsWith(c.says)) << c.what;
        EXPECT_EQ(run.err.count(QLatin1Char('\n')), 1) << c.what << ": " << run.err.toStdString();
    }
}

}  // namespace
