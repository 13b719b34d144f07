// The errno mapping, as a table.
#include "platform/kernel/WinError.h"

#include <gtest/gtest.h>

#include <cerrno>

namespace platform::kernel {
namespace {

TEST(WinErrorTest, MapsHostErrors) {
    // Several host errors may share one code, as EACCES and EPERM do, so the mapping cannot be
    // reversed. ENOENT gives the file error, ENOTDIR the path error.
    const struct {
        int error;
        WinError expected;
    } cases[] = {
        {0, ERROR_SUCCESS},
        {ENOENT, ERROR_FILE_NOT_FOUND},
        {ENOTDIR, ERROR_PATH_NOT_FOUND},
        {EACCES, ERROR_ACCESS_DENIED},
        {EPERM, ERROR_ACCESS_DENIED},
        {EROFS, ERROR_WRITE_PROTECT},
        {EEXIST, ERROR_ALREADY_EXISTS},
        {ENOSPC, ERROR_DISK_FULL},
        {EDQUOT, ERROR_DISK_FULL},
        {EBUSY, ERROR_SHARING_VIOLATION},
        {ETXTBSY, ERROR_SHARING_VIOLATION},
        {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
        {EXDEV, ERROR_NOT_SAME_DEVICE},
        {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
        {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
        {EINVAL, ERROR_INVALID_PARAMETER},
        {ENOMEDIUM, ERROR_NOT_READY},
    };
    // The message prints the errno value, which identifies the failing row.
    for (const auto& c : cases) EXPECT_EQ(WinErrorFromErrno(c.error), c.expected) << "errno " << c.error;
}

TEST(WinErrorTest, ResultCarriesValueOrError) {
    Result<int> value(7);
    EXPECT_TRUE(value.Ok());
    EXPECT_EQ(*value, 7);
    // An error needs this named function because Result<int> built from a plain number, like the 7
    // above, holds it as its value. A failure then tests false and keeps its code.
    auto failure = Result<int>::Failure(ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(failure);
    EXPECT_EQ(failure.Error(), ERROR_FILE_NOT_FOUND);
}

}  // namespace
}  // namespace platform::kernel
