// setup-machine's confinement is the second wall behind undo's check: given a record that
// names a file on a drive outside the machine (here the media, D:), the undo's own access by
// handle would remove it; under the confinement of the verb the kernel refuses.
#include "platform/confine/RunRules.h"
#include "platform/journal/EntryAccess.h"
#include "tests/platform/confine/ConfineChild.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;
namespace journal = platform::journal;
using platform::confine::Confinement;

class UndoConfinement : public platform::kernel::test::MachineFixture {};

TEST_F(UndoConfinement, TheKernelKeepsUndoInsideItsMachine) {
    if (!confine_test::LandlockOffered()) GTEST_SKIP() << "the kernel offers no Landlock: nothing to confine";
    WriteHostFile(D("victim.txt"), "precious");
    WriteHostFile(C("made.txt"), "made by the run");
    const fs::path machine = temporary_ / "machine";
    // Without the confinement the undo's access reaches the drive: the check alone stands.
    const std::string unconfined = confine_test::InChild([&] {
        journal::EntryAccess access(machine);
        return access.RemoveFile(*journal::ParsePlace("D:/victim.txt")) ? std::string() : "not removed\n";
    });
    EXPECT_EQ(unconfined, "");
    EXPECT_FALSE(fs::exists(D("victim.txt")));

    WriteHostFile(D("victim.txt"), "precious");
    const Confinement confinement = platform::confine::MachineToolConfinement(machine, {}, {}, {});
    const std::string report = confine_test::InChild([&] {
        if (confinement.Apply() != Confinement::Outcome::Confined) return std::string("not confined\n");
        journal::EntryAccess access(machine);
        std::string found;
        if (access.RemoveFile(*journal::ParsePlace("D:/victim.txt"))) found += "the file on D: was removed\n";
        if (!access.RemoveFile(*journal::ParsePlace("C:/made.txt"))) found += "the file on C: stayed\n";
        return found;
    });
    EXPECT_EQ(report, "");
    EXPECT_EQ(ReadHostFile(D("victim.txt")), "precious");
    EXPECT_FALSE(fs::exists(C("made.txt")));
}

}  // namespace
