// The engine's configuration with 20,000 and with 200,000 aliases: parsing
// the file, which costs in proportion to its length (the ratio large /
// small should stay near 10, and below 15), and asking for the current
// configuration when the file has not changed, as every engine call does,
// which costs a look at the file's state and no parse (a thousandth of a
// parse of the small file at most).
#include "bench/ratioreporter.h"
#include "platform/storage/common/engineconfig.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

constexpr long kSmall = 20000;
constexpr long kLarge = 200000;

std::string configText(long aliases)
{
    std::string text = "; Aliases of the Tessalind storage engine: NAME=DIRECTORY\n[Aliases]\n";
    for (long i = 0; i < aliases; ++i)
        text += "Biblioteca" + std::to_string(i) + "=/srv/textos/biblioteca/" + std::to_string(i) + "\n";
    return text + "\n[Engine]\nDLLPATH=/opt/tessalind/lib\n";
}

void parse(benchmark::State& state)
{
    const std::string text = configText(state.range(0));
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::EngineConfig::parse(text, "engine.ini"));
}

// The small file, written long enough ago for its state to be trusted.
class ConfigFile {
public:
    ConfigFile()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tessalind-bench-XXXXXX").string();
        if (!::mkdtemp(pattern.data()))
            std::abort();
        m_dir = pattern;
        const std::string path = m_dir + "/engine.ini";
        std::ofstream(path) << configText(kSmall);
        ::setenv("TESSALIND_ENGINE_CONFIG", path.c_str(), 1);
    }
    ~ConfigFile()
    {
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }

private:
    std::string m_dir;
};

void current(benchmark::State& state)
{
    static ConfigFile file;
    // Its times of change must lie a little in the past.
    const std::time_t until = std::time(nullptr) + 3;
    while (std::time(nullptr) < until)
        benchmark::DoNotOptimize(storage::EngineConfig::current());
    for (auto _ : state)
        benchmark::DoNotOptimize(storage::EngineConfig::current());
}

}  // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RegisterBenchmark("parse", parse)->Arg(kSmall)->Arg(kLarge)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("current", current)->Unit(benchmark::kMicrosecond);
    // One unit for all, as the reporter divides the times as reported.
    RatioReporter reporter(RatioReporter::Clock::Cpu);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nratios:\n");
    std::printf("  parse, 200,000 / 20,000 aliases         %8.2f  (goal: below 15)\n",
                reporter.ratio("parse/" + std::to_string(kLarge), "parse/" + std::to_string(kSmall)));
    std::printf("  unchanged file / parse of 20,000        %8.6f  (goal: below 0.001)\n",
                reporter.ratio("current", "parse/" + std::to_string(kSmall)));
    benchmark::Shutdown();
    return 0;
}
