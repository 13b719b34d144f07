// A fresh machine in a temporary directory for one benchmark run, removed afterwards, so
// every run starts from the same state.
#pragma once

#include <filesystem>
#include <string>

namespace bench {

class BenchMachine {
public:
    // name: the start of the temporary directory's name, for a person looking at /tmp.
    explicit BenchMachine(const std::string& name);
    ~BenchMachine();
    BenchMachine(const BenchMachine&) = delete;
    BenchMachine& operator=(const BenchMachine&) = delete;

private:
    std::filesystem::path root_;
};

}  // namespace bench
