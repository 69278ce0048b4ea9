#pragma once

// What the benchmark programs share: a reporter that keeps one time per benchmark for the
// figures printed after Google Benchmark's table, and the run with its default repetitions.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace bench
{
/** Keeps each benchmark's fastest repetition (on a shared machine the others measure the
    neighbours too) and its slowest, for figures where the worst case is what matters. */
class Releve : public benchmark::ConsoleReporter
{
public:
    void ReportRuns (const std::vector<Run>& runs) override
    {
        for (const auto& r : runs)
            if (r.run_type == Run::RT_Iteration)
            {
                const double t = r.GetAdjustedRealTime(), cpu = r.GetAdjustedCPUTime();
                const auto [mesure, nouvelle] = mesures.try_emplace (r.run_name.str(), Extremes { t, t, cpu });
                if (! nouvelle)
                    mesure->second = { std::min (mesure->second.min, t), std::max (mesure->second.max, t),
                                       std::min (mesure->second.cpu, cpu) };
            }
        ConsoleReporter::ReportRuns (runs);
    }

    /** The fastest time per iteration of a benchmark by its full run name, 0 when it did not run. */
    double temps (const std::string& nom) const { return lire (nom).min; }
    /** The slowest. */
    double pire (const std::string& nom) const { return lire (nom).max; }
    /** The least CPU time of the measuring thread per iteration: what the work cost, whatever
        else the machine ran meanwhile. */
    double tempsCpu (const std::string& nom) const { return lire (nom).cpu; }

    /** a / b of the fastest times, 0 when either did not run. */
    double rapport (const std::string& a, const std::string& b) const
    {
        return temps (a) > 0.0 && temps (b) > 0.0 ? temps (a) / temps (b) : 0.0;
    }

private:
    struct Extremes { double min = 0.0, max = 0.0, cpu = 0.0; };
    Extremes lire (const std::string& nom) const
    {
        const auto t = mesures.find (nom);
        return t != mesures.end() ? t->second : Extremes {};
    }

    std::map<std::string, Extremes> mesures;
};

/** Runs the registered benchmarks into `releve`, three repetitions unless the command line says. */
inline void executer (int argc, char** argv, Releve& releve)
{
    std::vector<char*> arguments (argv, argv + argc);
    std::string repetitions = "--benchmark_repetitions=3";
    if (std::none_of (argv, argv + argc, [] (const char* a) { return std::string (a).rfind ("--benchmark_repetitions", 0) == 0; }))
        arguments.push_back (repetitions.data());
    int nombre = (int) arguments.size();
    benchmark::Initialize (&nombre, arguments.data());
    benchmark::RunSpecifiedBenchmarks (&releve);
}
} // namespace bench
