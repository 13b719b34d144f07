// The views' directories: a killed run's view is removed by the next run and a living run's
// is not; removing a view never follows a link nor enters another mount, so that a view can
// never take the machine with it.
#include "platform/dryrun/ViewDirectory.h"
#include "tests/support/HostFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace platform::dryrun::test {
namespace {

namespace fs = std::filesystem;

TEST(ViewDirectory, NextRunRemovesTheViewsOfEndedRunsOnly) {
    const test_support::TemporaryDirectory base("dryrun-views");
    const ViewDirectory living(base.Path());
    const fs::path ended = base.Path() / ".setup-dry-run-ended1";
    test_support::WriteHostFile(ended / "upper" / "drive_c" / "a.txt", "a");
    const fs::path other = base.Path() / "someone-elses";
    fs::create_directory(other);
    {
        const ViewDirectory next(base.Path());
        EXPECT_TRUE(fs::exists(next.Path()));
        EXPECT_FALSE(fs::exists(ended)) << "the ended run's view is still there";
        EXPECT_TRUE(fs::exists(living.Path())) << "the living run's view was removed";
        EXPECT_TRUE(fs::exists(other));
    }
    EXPECT_TRUE(fs::exists(living.Path()));
    EXPECT_EQ(std::distance(fs::directory_iterator(base.Path()), fs::directory_iterator()), 2);
}

TEST(ViewDirectory, RemovingFollowsNoLinkAndOpensClosedDirectories) {
    const test_support::TemporaryDirectory root("dryrun-remove");
    const fs::path outside = root.Path() / "machine" / "keep.txt";
    test_support::WriteHostFile(outside, "keep");
    const fs::path view = root.Path() / "view";
    test_support::WriteHostFile(view / "work" / "work" / "x", "x");
    fs::permissions(view / "work" / "work", fs::perms::none);
    fs::create_directory_symlink(root.Path() / "machine", view / "lower");
    RemoveTree(view);
    EXPECT_FALSE(fs::exists(view));
    EXPECT_EQ(test_support::ReadHostFile(outside), "keep");
}

// A mount left below a view (a binding of the machine) is never entered: not even a
// binding of the same file system, which has the same device.
TEST(ViewDirectory, RemovingNeverEntersAnotherMount) {
    const test_support::TemporaryDirectory root("dryrun-mount");
    const fs::path machine = root.Path() / "machine";
    test_support::WriteHostFile(machine / "keep.txt", "keep");
    const fs::path view = root.Path() / "view";
    fs::create_directories(view / "lower");
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(machine.c_str(), (view / "lower").c_str(), nullptr, MS_BIND, nullptr) != 0)
        GTEST_SKIP() << "no mount namespace for this test (it needs root)";
    RemoveTree(view);
    EXPECT_EQ(test_support::ReadHostFile(view / "lower" / "keep.txt"), "keep");
    ::umount2((view / "lower").c_str(), MNT_DETACH);
    EXPECT_EQ(test_support::ReadHostFile(machine / "keep.txt"), "keep");
}

}  // namespace
}  // namespace platform::dryrun::test
