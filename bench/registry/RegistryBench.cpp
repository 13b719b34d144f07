// 10,000 registry values written as regsetvalue writes them (open, set, close: each call its
// own transaction), and the same set written through one open key, then read back.
#include "config/RegistryKey.h"
#include "platform/kernel/Machine.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
namespace reg = platform::registry;

constexpr int kValues = 10000;

// A fresh machine per run, so every run starts from an empty store.
class BenchMachine {
public:
    BenchMachine() {
        std::string pattern = (fs::temp_directory_path() / "registry-bench-XXXXXX").string();
        root_ = ::mkdtemp(pattern.data());
        platform::kernel::MachineOptions options;
        options.directory = root_ / "machine";
        platform::kernel::Machine::Open(options);
    }
    ~BenchMachine() {
        reg::CloseRegistry();
        fs::remove_all(root_);
    }

private:
    fs::path root_;
};

std::string ValueName(int i) { return "Value" + std::to_string(i); }

void ScriptStyleWrites(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        BenchMachine machine;
        config::RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\Bench");
        key.Create();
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
        BenchMachine machine;
        config::RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\Bench");
        key.Create();
        state.ResumeTiming();
        for (int i = 0; i < kValues; ++i) {
            if (key.StoreNumber(ValueName(i), static_cast<std::uint32_t>(i)) != 0) state.SkipWithError("write failed");
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

void ReadsOfTenThousandValues(benchmark::State& state) {
    BenchMachine machine;
    config::RegistryKey key(reg::HKEY_LOCAL_MACHINE, "Software\\Bench");
    key.Create();
    for (int i = 0; i < kValues; ++i) key.StoreNumber(ValueName(i), static_cast<std::uint32_t>(i));
    key.Close();
    for (auto _ : state) {
        for (int i = 0; i < kValues; ++i) {
            std::uint32_t number = 0;
            if (key.QueryNumber(ValueName(i), number) != 0) state.SkipWithError("read failed");
            benchmark::DoNotOptimize(number);
        }
    }
    state.SetItemsProcessed(state.iterations() * kValues);
}

BENCHMARK(ScriptStyleWrites)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WritesThroughOneOpenKey)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(ReadsOfTenThousandValues)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
