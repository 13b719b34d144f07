// 10,000 registry values written as regsetvalue writes them (open, set, close: each call its
// own transaction), and the same set written through one open key, then read back.
#include "bench/machine/BenchMachine.h"
#include "config/RegistryKey.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

namespace reg = platform::registry;

constexpr int kValues = 10000;

// The store is closed before the machine goes.
class RegistryMachine : public bench::BenchMachine {
public:
    RegistryMachine() : bench::BenchMachine("registry-bench") {}
    // A derived destructor runs before its base's, so the registry is closed while the directory
    // still exists.
    ~RegistryMachine() { reg::CloseRegistry(); }
};

std::string ValueName(int i) { return "Value" + std::to_string(i); }

void ScriptStyleWrites(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const RegistryMachine machine;
        // Declared after the machine, so the key is destroyed first; the other benchmarks keep the
        // same order.
        config::RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\Bench");
        key.Create();
        // Closed before the timing starts, so that the loop does not profit from a key left open
        // by the set-up.
        key.Close();
        state.ResumeTiming();
        for (int i = 0; i < kValues; ++i) {
            if (key.StoreString(ValueName(i), "C:\\MAVREX\\BIN") != 0) state.SkipWithError("write failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void WritesThroughOneOpenKey(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        const RegistryMachine machine;
        config::RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\Bench");
        // Left open on purpose: the loop then measures the writes without an open and close around
        // each.
        key.Create();
        state.ResumeTiming();
        for (int i = 0; i < kValues; ++i) {
            if (key.StoreNumber(ValueName(i), static_cast<std::uint32_t>(i)) != 0) state.SkipWithError("write failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void ReadsOfTenThousandValues(benchmark::State& state) {
    // One machine serves all iterations, since reading leaves the store as it was; the write
    // benchmarks need a fresh one each time.
    const RegistryMachine machine;
    config::RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\Bench");
    key.Create();
    for (int i = 0; i < kValues; ++i) key.StoreNumber(ValueName(i), static_cast<std::uint32_t>(i));
    key.Close();
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) {
            std::uint32_t number = 0;
            if (key.QueryNumber(ValueName(i), number) != 0) state.SkipWithError("read failed");
            // Keeps the compiler from treating the value read as unused.
            benchmark::DoNotOptimize(number);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

// Each iteration of the write benchmarks builds a whole machine, so their number is fixed at 3;
// for the reads the library chooses it.
BENCHMARK(ScriptStyleWrites)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WritesThroughOneOpenKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadsOfTenThousandValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
