#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

/** Initialises Google Benchmark with the repetitions interleaved and a short minimum time placed
    before the caller's own flags (which therefore win), so that a burst of load on the machine
    hits every compared benchmark alike. False after reporting a flag it does not know. */
inline bool initialiseInterleaved (int argc, char** argv)
{
    static std::string interleave = "--benchmark_enable_random_interleaving=true";
    static std::string minTime = "--benchmark_min_time=0.2";
    static std::vector<char*> args;

    args.assign (argv, argv + argc);
    args.insert (args.begin() + 1, { interleave.data(), minTime.data() });
    auto count = (int) args.size();
    benchmark::Initialize (&count, args.data());
    return ! benchmark::ReportUnrecognizedArguments (count, args.data());
}
