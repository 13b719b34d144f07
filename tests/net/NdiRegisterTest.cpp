// NdiRegister through the built setup-engine: the registry is set up and checked as REGEDIT4 text.
#include "tests/support/MachineRegistry.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

using platform::registry::testing::ExportFrom;
using platform::registry::testing::ImportInto;

// Instance 0000 has a value of its own and a subkey with a value, so a copy of it must carry both
// levels to match. The REGEDIT4 line is left to each test, which joins several such pieces under
// one header.
const std::string kDevice =
    "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000]\n\"DeviceDesc\"=\"Mavrex client\"\n"
    "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000\\Ndi]\n\"n\"=dword:00000001\n";

// The fixed "000" prefix gives a four-digit key name for instances 0 to 9 only.
std::string Bindings(int instance) {
    return "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\000" + std::to_string(instance) + "\\Bindings]\n";
}

class NdiRegisterRun : public testing::Test {
protected:
    void SetUp() override { run_.InitMachine(); }

    // Binds the script name "device" to the key above the instances, then hands that name to the
    // process. A failed expectation here does not stop the test, so the registry is still compared
    // afterwards.
    void Register() {
        run_.WriteScript(Lines({"regkey device hklm 'Enum\\Network\\MAVREX'", "process 'NdiRegister' device", "exit"}));
        const RunResult result = run_.Run();
        ExpectEndedNormally(result);
        EXPECT_EQ(result.stdErr, "");
        EXPECT_EQ(result.exitCode, 0);
    }
    // A key that does not exist comes back as the text "<error 2>", which the tests use to prove
    // that nothing was created.
    std::string Export(const std::string& key) { return ExportFrom(run_.MachineDir(), key); }

    EngineRun run_;
};

// Slots 0000 and 0001 are taken, so the driver becomes NetClient\0002. MSTCP instances 0 and 1
// each get a binding, and the missing instance 2 ends the walk, so instance 3 stays unbound
// although it exists.
TEST_F(NdiRegisterRun, TakesTheFirstFreeSlotAndBindsEachInstanceUpToAGap) {
    ImportInto(run_.MachineDir(),
               "REGEDIT4\n" + kDevice +
                   "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\NetClient\\0000]\n"
                   "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\NetClient\\0001]\n" +
                   Bindings(0) + Bindings(1) + Bindings(3));
    Register();
    // Instance 0001 was not imported: it appears as a full copy of 0000, Ndi subkey and Driver
    // value included. Both name the same slot. The backslash in Driver is doubled once for
    // REGEDIT4 and again for C++.
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX]\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000]\n\"DeviceDesc\"=\"Mavrex client\"\n"
              "\"Driver\"=\"NetClient\\\\0002\"\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000\\Ndi]\n\"n\"=dword:00000001\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001]\n\"DeviceDesc\"=\"Mavrex client\"\n"
              "\"Driver\"=\"NetClient\\\\0002\"\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001\\Ndi]\n\"n\"=dword:00000001\n\n");
    // Each binding is a value name with empty data, and MSTCP instance N points to MAVREX instance
    // N. The Bindings key of 0003 is still there but holds no value.
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP]\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000]\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0000\\Bindings]\n\"MAVREX\\\\0000\"=\"\"\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001]\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0001\\Bindings]\n\"MAVREX\\\\0001\"=\"\"\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0003]\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP\\0003\\Bindings]\n\n");
    // The slot is only named, never created.
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\NetClient\\0002"), "<error 2>");
}

// No NetClient key is imported at all, so the first free slot is 0000. The single MSTCP instance
// is served by the device's own instance 0000, and therefore no 0001 may appear.
TEST_F(NdiRegisterRun, OneInstanceGivesOneBindingAndNoCopies) {
    ImportInto(run_.MachineDir(), "REGEDIT4\n" + kDevice + Bindings(0));
    Register();
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001"), "<error 2>");
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000"),
              "REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000]\n\"DeviceDesc\"=\"Mavrex client\"\n"
              "\"Driver\"=\"NetClient\\\\0000\"\n\n"
              "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000\\Ndi]\n\"n\"=dword:00000001\n\n");
}

// The MSTCP key must not come into being as a side effect of looking for its instances.
TEST_F(NdiRegisterRun, WithoutTcpInstancesOnlyTheDriverIsNamed) {
    ImportInto(run_.MachineDir(), "REGEDIT4\n" + kDevice);
    Register();
    EXPECT_EQ(Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MSTCP"), "<error 2>");
    EXPECT_NE(Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000").find("\"Driver\"=\"NetClient\\\\0000\""),
              std::string::npos);
}

// The first run creates instance 0001. The second must refresh it from 0000 without clearing it
// first.
TEST_F(NdiRegisterRun, RunningAgainCopiesInstanceZeroOverTheOthersAgain) {
    ImportInto(run_.MachineDir(), "REGEDIT4\n" + kDevice + Bindings(0) + Bindings(1));
    Register();
    // Changes the source and adds a value to the copy that the source lacks, so overwriting and
    // keeping can be told apart.
    ImportInto(run_.MachineDir(),
               "REGEDIT4\n[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0000]\n\"DeviceDesc\"=\"new\"\n"
               "[HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001]\n\"Stale\"=\"kept\"\n");
    Register();
    const std::string copy = Export("HKEY_LOCAL_MACHINE\\Enum\\Network\\MAVREX\\0001");
    EXPECT_NE(copy.find("\"DeviceDesc\"=\"new\""), std::string::npos) << copy;
    // The slot is 0000 again, not 0001, because the first run only named it and so left it free.
    EXPECT_NE(copy.find("\"Driver\"=\"NetClient\\\\0000\""), std::string::npos) << copy;
    EXPECT_NE(copy.find("\"Stale\"=\"kept\""), std::string::npos) << copy;
}

}  // namespace
}  // namespace e2e
