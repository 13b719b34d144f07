// Sniff through the built setup-engine on registries set up as REGEDIT4 text.
#include "tests/support/MachineRegistry.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

namespace e2e {
namespace {

// The bracket is left open on purpose: each case appends an instance such as "\0000]" to complete
// the key line.
const std::string kNetTrans = "[HKEY_LOCAL_MACHINE\\System\\CurrentControlSet\\Services\\Class\\NetTrans";
const std::string kProduct = "[HKEY_LOCAL_MACHINE\\Software\\Tavrin\\Mavrex\\MVXIP]\n";
// One message shows all the variables at once, so a single string comparison covers them. A
// variable with no value leaves nothing between its tag and the next bar.
const std::string kShowAll =
    "message 'T=%TCPKEY%|L=%LOCALIP%|M=%NETMASK%|G=%IPGATEWAY%|B=%IPBROADCAST%|S=%MAPSVRIP%|N=%NEWMAPREQUEST%|"
    "R=%GRPMAPREQUEST%'";

struct SniffCase {
    std::string name;
    std::string registry;  // lines after REGEDIT4
    std::string shown;     // the variables as kShowAll shows them
};

class SniffCases : public testing::TestWithParam<SniffCase> {};

// Every case gets a fresh machine and one engine run, and the registry must be in place before the
// script starts.
TEST_P(SniffCases, PublishTheSettings) {
    EngineRun run;
    run.InitMachine();
    platform::registry::testing::ImportInto(run.MachineDir(), "REGEDIT4\n" + GetParam().registry);
    // The two presets separate "left alone" from "set to empty": without a TCP instance both still
    // read "before", while the mask and gateway come out empty.
    run.WriteScript(Lines({"set TCPKEY 'before'", "set LOCALIP 'before'", "process 'Sniff'", kShowAll, "exit"}));
    const RunResult result = run.Run();
    ExpectEndedNormally(result);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.stdErr, "SETUP: " + GetParam().shown + "\n");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SniffCases,
    testing::Values(
        SniffCase{"FirstConfiguredAddressWins",
                  kNetTrans + "\\0000]\n\"IPAddress\"=\"0.0.0.0\"\n" + kNetTrans +
                      "\\0001]\n\"IPAddress\"=\"192.168.1.5\"\n\"IPMask\"=\"255.255.255.0\"\n"
                      "\"DefaultGateway\"=\"192.168.1.1\"\n" +
                      kNetTrans + "\\0002]\n\"IPAddress\"=\"10.0.0.9\"\n",
                  "T=\\System\\CurrentControlSet\\Services\\Class\\NetTrans\\0001|L=192.168.1.5|M=255.255.255.0|"
                  "G=192.168.1.1|B=192.168.1.255|S=192.168.1.255|N=1|R=1"},
        SniffCase{"NoTcpInstance", kNetTrans + "\\0000]\n\"Other\"=\"x\"\n",
                  "T=before|L=before|M=|G=|B=255.255.255.255|S=255.255.255.255|N=1|R=1"},
        SniffCase{"AllAddressesFromTheNetworkTakeTheLast",
                  kNetTrans + "\\0000]\n\"IPAddress\"=\"0.0.0.0\"\n\"IPMask\"=\"255.0.0.0\"\n" + kNetTrans +
                      "\\0003]\n\"IPAddress\"=\"0.0.0.0\"\n",
                  "T=\\System\\CurrentControlSet\\Services\\Class\\NetTrans\\0003|L=0.0.0.0|M=|G=|"
                  "B=255.255.255.255|S=255.255.255.255|N=1|R=1"},
        SniffCase{"TwoAddressesReadAsZeros",
                  kNetTrans + "\\0000]\n\"IPAddress\"=\"10.0.0.1,10.0.0.2\"\n\"IPMask\"=\"255.255.0.0\"\n",
                  "T=\\System\\CurrentControlSet\\Services\\Class\\NetTrans\\0000|L=10.0.0.1,10.0.0.2|"
                  "M=255.255.0.0|G=|B=0.0.255.255|S=0.0.255.255|N=1|R=1"},
        SniffCase{"ProductSettings",
                  kProduct + "\"MapServerAddress\"=dword:0501a8c0\n\"NewMapRequest\"=dword:00000000\n",
                  "T=before|L=before|M=|G=|B=255.255.255.255|S=192.168.1.5|N=0|R=0"},
        SniffCase{"GroupRequestsOfTheirOwn",
                  kProduct + "\"NewMapRequest\"=dword:00000003\n\"GroupMapRequest\"=dword:00000002\n",
                  "T=before|L=before|M=|G=|B=255.255.255.255|S=255.255.255.255|N=3|R=2"}),
    [](const testing::TestParamInfo<SniffCase>& info) { return info.param.name; });

}  // namespace
}  // namespace e2e
