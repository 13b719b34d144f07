// A confined process still finds a file that a process outside its confinement holds open.
#include "platform/confine/OutsideHelper.h"
#include "platform/confine/RunRules.h"
#include "platform/kernel/FileUse.h"
#include "tests/platform/confine/ConfineChild.h"
#include "tests/support/HostFile.h"
#include "tests/support/TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::confine::Confinement;

class OutsideHelperTest : public testing::Test {
protected:
    void SetUp() override {
        if (!confine_test::LandlockOffered()) GTEST_SKIP() << "the kernel offers no Landlock: nothing to confine";
        test_support::WriteHostFile(directory_.Path() / "held.dll", "held");
        test_support::WriteHostFile(directory_.Path() / "free.dll", "free");
        held_ = ::open((directory_.Path() / "held.dll").c_str(), O_RDONLY | O_CLOEXEC);
        confinement_.Allow(directory_.Path(), platform::confine::Grant::Write);
        confinement_.Allow("/proc", platform::confine::Grant::Read);
    }
    void TearDown() override {
        if (held_ >= 0) ::close(held_);
    }

    enum class Way { Helper, Lease, Neither };

    // In a confined child: "held" or "free" for each file, as the kernel's check finds it.
    std::string InUseWhenConfined(Way way) {
        return confine_test::InChild([&] {
            // Only the test process holds the file: the child lets go of its inherited copy.
            ::close(held_);
            if (way == Way::Helper) platform::confine::OutsideHelper::Start();
            if (confinement_.Apply() != Confinement::Outcome::Confined) return std::string("not confined");
            if (way == Way::Neither) platform::kernel::SetHoldersHidden(false);
            std::string found;
            const int directory = ::open(directory_.Path().c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            for (const char* name : {"held.dll", "free.dll"}) {
                struct stat status {};
                ::fstatat(directory, name, &status, AT_SYMLINK_NOFOLLOW);
                found += platform::kernel::HostFileInUse(directory, name, status) ? "held " : "free ";
            }
            return found;
        });
    }

    test_support::TemporaryDirectory directory_{"helper-test"};
    Confinement confinement_;
    int held_ = -1;
};

TEST_F(OutsideHelperTest, FindsTheHolderOutsideTheConfinement) {
    ASSERT_GE(held_, 0);
    EXPECT_EQ(InUseWhenConfined(Way::Helper), "held free ");
}

// Without the helper (a run that is no dry run) the refused lease tells of the holder the
// confined scan cannot see.
TEST_F(OutsideHelperTest, TheRefusedLeaseTellsOfTheHolderOutside) {
    ASSERT_GE(held_, 0);
    EXPECT_EQ(InUseWhenConfined(Way::Lease), "held free ");
}

// Why either is needed: the confined process's own scan cannot see the test process.
TEST_F(OutsideHelperTest, TheScanAloneMissesTheHolderOutside) {
    ASSERT_GE(held_, 0);
    EXPECT_EQ(InUseWhenConfined(Way::Neither), "free free ");
}

}  // namespace
