// `tessalind-admin rtf text` turns a formatted text of 1 MiB of RTF into its
// plain words in one pass over the bytes, building no document. Measured as
// the whole process a person runs, against Debian's `unrtf --text` on the
// same file in the same run (a timing baseline only): the goal is less than
// half of its time. Processor time of each process, steadier than wall time
// on a loaded machine.
#include "bench/commandtime.h"
#include "bench/formatteddocument.h"
#include "bench/ratioreporter.h"
#include "platform/richedit/rtfwriter.h"

#include <QGuiApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

std::string g_file;

void runCommand(benchmark::State& state, const std::vector<std::string>& words)
{
    for (auto _ : state) {
        const std::optional<double> seconds = commandCpuSeconds(words);
        if (!seconds) {
            state.SkipWithError((words.front() + " could not be run").c_str());
            break;
        }
        state.SetIterationTime(*seconds);
    }
}

void adminRtfText(benchmark::State& state) { runCommand(state, {TESS_ADMIN, "rtf", "text", g_file}); }
void unrtfText(benchmark::State& state) { runCommand(state, {"unrtf", "--text", g_file}); }

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    int qtArgc = 1;
    QGuiApplication app(qtArgc, argv);
    benchmark::Initialize(&argc, argv);
    QTemporaryDir dir;
    g_file = dir.filePath(QStringLiteral("text.rtf")).toStdString();
    const QByteArray rtf = RtfWriter::write(*formattedDocument(1024 * 1024));
    std::ofstream(g_file, std::ios::binary).write(rtf.constData(), std::streamsize(rtf.size()));
    std::printf("document: %lld bytes of RTF\n", static_cast<long long>(rtf.size()));

    benchmark::RegisterBenchmark("adminRtfText", adminRtfText)->UseManualTime()->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark("unrtfText", unrtfText)->UseManualTime()->Unit(benchmark::kMillisecond);
    RatioReporter reporter(RatioReporter::Clock::Real);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double ratio = reporter.ratio("adminRtfText/manual_time", "unrtfText/manual_time");
    if (ratio >= 0)
        std::printf("\nratio, rtf text / unrtf --text: %6.2f  (goal: below 0.5)\n", ratio);
    else
        std::printf("\nratio, rtf text / unrtf --text: not measured (is unrtf installed?)\n");
    benchmark::Shutdown();
    return 0;
}
