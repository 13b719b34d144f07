#include "install/EngineOpenBunch.h"

#include "engine/Diagnostics.h"
#include "engine/DiskQueries.h"
#include "install/bunch/ArchiveFile.h"
#include "platform/kernel/File.h"

namespace install {

namespace kernel = platform::kernel;

std::unique_ptr<bunch::BunchRec> OpenBunch(const std::string& windowsPath, kernel::WinError* error) {
    auto fail = [error](kernel::WinError e) -> std::unique_ptr<bunch::BunchRec> {
        if (error != nullptr) *error = e;
        return nullptr;
    };
    auto file = kernel::File::Create(windowsPath, kernel::GENERIC_READ, kernel::OPEN_EXISTING);
    if (!file) {
        engine::LogPrint("OpenBunch(%s) file open failed\n", {windowsPath});
        return fail(file.Error());
    }
    if (auto size = file->Size(); !size) {
        engine::LogPrint("OpenBunch(%s) fstat failed\n", {windowsPath});
        return fail(size.Error());
    }
    // The drive's bytes per cluster; 4096 when the disk cannot be queried.
    int clusterSize = engine::ClusterSize(windowsPath);
    if (clusterSize <= 0) clusterSize = bunch::DefaultClusterSize;
    auto record = bunch::OpenBunch(std::make_unique<bunch::KernelArchiveFile>(std::move(*file)), clusterSize);
    if (!record) {
        engine::LogPrint("OpenBunch(%s) alloc BunchRec failed\n", {windowsPath});
        return fail(kernel::ERROR_NOT_ENOUGH_MEMORY);
    }
    // A read error stays in the record: the copy run reports it and ends, since a
    // half-read archive must not install half its files.
    return record;
}

}  // namespace install
