// An archive in an opened file of the host layer.
#include "install/bunch/ArchiveFile.h"

namespace install::bunch {

Result<std::size_t> KernelArchiveFile::Read(void* buffer, std::size_t size) { return file_.Read(buffer, size); }

Result<std::size_t> KernelArchiveFile::Write(const void* buffer, std::size_t size) { return file_.Write(buffer, size); }

Result<std::uint64_t> KernelArchiveFile::Seek(std::int64_t offset, SeekOrigin origin) {
    return file_.Seek(offset, origin);
}

Result<std::uint64_t> KernelArchiveFile::Size() { return file_.Size(); }

}  // namespace install::bunch
