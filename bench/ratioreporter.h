#pragma once
// The console report of Google Benchmark, keeping each run's time (and its
// bytes-per-second counter, when it sets one) so that a program can print
// the ratios it is after once every benchmark has run.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Wall time suits what waits on the disk; processor time is steadier on
    // a loaded machine for what only computes.
    enum class Clock { Real, Cpu };
    explicit RatioReporter(Clock clock) : m_clock(clock) {}

    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred)
                continue;
            m_real[run.benchmark_name()] = run.GetAdjustedRealTime();
            m_cpu[run.benchmark_name()] = run.GetAdjustedCPUTime();
            if (run.counters.count("bytes_per_second"))
                m_bytesPerSecond[run.benchmark_name()] = run.counters.at("bytes_per_second");
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The time of `over` divided by that of `under`; -1 when either did not run.
    double ratio(const std::string& over, const std::string& under) const
    {
        return ratio(over, m_clock, under, m_clock);
    }
    // The same with a clock for each side, for a benchmark that times itself
    // (its manual time is reported as its real time) against one timed by
    // the library.
    double ratio(const std::string& over, Clock overClock, const std::string& under, Clock underClock) const
    {
        const double a = seconds(over, overClock), b = seconds(under, underClock);
        if (a < 0 || b <= 0)
            return -1.0;
        return a / b;
    }
    // For benchmarks registered with a size as their argument: one line per
    // name, its time at size `large` over its time at size `small` (names
    // that did not run at both are left out).
    void printSizeRatios(const std::vector<std::string>& names, long large, long small) const
    {
        for (const std::string& name : names) {
            const double r = ratio(name + "/" + std::to_string(large), name + "/" + std::to_string(small));
            if (r >= 0)
                std::printf("  %-22s %6.2f\n", name.c_str(), r);
        }
    }

    // The time of a run in the unit it reports, by the reporter's clock; -1
    // when it did not run.
    double time(const std::string& name) const { return seconds(name, m_clock); }

    // The bytes-per-second counter of a run; -1 when it has none.
    double bytesPerSecond(const std::string& name) const
    {
        const auto it = m_bytesPerSecond.find(name);
        return it == m_bytesPerSecond.end() ? -1.0 : it->second;
    }

private:
    double seconds(const std::string& name, Clock clock) const
    {
        const std::map<std::string, double>& times = clock == Clock::Real ? m_real : m_cpu;
        const auto it = times.find(name);
        return it == times.end() ? -1.0 : it->second;
    }

    Clock m_clock;
    std::map<std::string, double> m_real;
    std::map<std::string, double> m_cpu;
    std::map<std::string, double> m_bytesPerSecond;
};
