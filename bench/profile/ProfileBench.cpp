// 2,000 INI writes as a script makes them (each one replaces the whole file), followed by
// the sync that ends a run, so the figure includes what it costs to make them durable.
#include "bench/machine/BenchMachine.h"
#include "platform/kernel/WriteSync.h"
#include "platform/profile/ProfileFunctions.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace kernel = platform::kernel;

constexpr int kWrites = 2000;

// Keys spread over a few sections of one file, as an installation writes its settings.
void ProfileWrites(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const bench::BenchMachine machine("profile-bench");
        state.ResumeTiming();
        for (int i = 0; i < kWrites; ++i) {
            const std::string section = "Section" + std::to_string(i % 20);
            const std::string key = "Key" + std::to_string(i);
            if (!platform::profile::WritePrivateProfileStringA(section.c_str(), key.c_str(), "C:\\MAVREX\\BIN",
                                                               "C:\\WINDOWS\\MAVREX.INI"))
                state.SkipWithError("write failed");
        }
        if (kernel::SyncWrites() != kernel::ERROR_SUCCESS) state.SkipWithError("sync failed");
    }
    state.SetItemsProcessed(state.iterations() * kWrites);
}

}  // namespace

BENCHMARK(ProfileWrites)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
