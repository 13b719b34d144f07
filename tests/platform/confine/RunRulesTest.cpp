// The rules a run of setup-engine and a verb of setup-machine get from their settings.
#include "platform/confine/RunRules.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

namespace fs = std::filesystem;
using platform::confine::Confinement;
using platform::confine::Grant;
using platform::confine::Rule;

// Checks the rules that settings and host surroundings are turned into, without applying them to a
// process, so no kernel support is needed. Each test builds a confinement from made-up paths and
// then asks for single rules, for ports and abstract sockets, or for the answer Writable gives for
// a path. The two lookup helpers differ in strictness: one wants path and grant to match, the
// other finds a path under whichever grant it has.
bool Has(const Confinement& confinement, const fs::path& path, Grant grant) {
    const auto& rules = confinement.Rules();
    return std::find(rules.begin(), rules.end(), Rule{path, grant}) != rules.end();
}

// Used for absence: a Has that fails for one grant would still let the path slip in under another.
bool Mentions(const Confinement& confinement, const fs::path& path) {
    const auto& rules = confinement.Rules();
    return std::any_of(rules.begin(), rules.end(), [&](const Rule& rule) { return rule.path == path; });
}

// The display is on a network host on purpose, so that a port rule is due: display 2 gives port
// 6002. The uid shows up again in the name of Wine's server directory, /tmp/.wine-1000.
platform::confine::HostSurroundings Host() {
    platform::confine::HostSurroundings host;
    host.home = "/home/u";
    host.xauthority = "/home/u/.Xauthority";
    host.display = "displayhost:2";
    host.runtimeDirectory = "/run/user/1000";
    host.terminals = {"/dev/pts/7"};
    host.uid = 1000;
    return host;
}

TEST(DisplayPort, OnlyANetworkDisplayHasAPort) {
    const std::vector<std::pair<std::string, std::uint16_t>> cases = {{":0", 0},
                                                                      {":1.0", 0},
                                                                      {"unix:0", 0},
                                                                      {"", 0},
                                                                      {"host:1", 6001},
                                                                      {"localhost:10.0", 6010},
                                                                      {"10.0.0.2:0", 6000},
                                                                      {"host:x", 0},
                                                                      {"host:", 0},
                                                                      {"host:99999", 0},
                                                                      {"/tmp/launch-x/org.xquartz:0", 0}};
    for (const auto& [display, port] : cases) EXPECT_EQ(platform::confine::DisplayPort(display), port) << display;
}

TEST(RunConfinement, WritesGoOnlyWhereTheRunNeedsThem) {
    platform::confine::RunSettings settings;
    settings.machine = "/srv/m";
    settings.temporary = "/srv/tmp/view-1";
    settings.readable = {"/srv/media", "/srv/disk1.img"};
    settings.outputFiles = {"/srv/out/answers.ini"};
    settings.allowWrite = {"/srv/shared"};
    const Confinement confinement = platform::confine::RunConfinement(settings, Host());
    EXPECT_TRUE(Has(confinement, "/srv/m", Grant::Write));
    EXPECT_TRUE(Has(confinement, "/srv/tmp/view-1", Grant::Write));
    EXPECT_TRUE(Has(confinement, "/srv/shared", Grant::Write));
    // For an output file the rule is on its directory, since the file may not exist yet when the
    // rules are applied.
    EXPECT_TRUE(Has(confinement, "/srv/out", Grant::Files));
    EXPECT_TRUE(Has(confinement, "/srv/media", Grant::Read));
    EXPECT_TRUE(Has(confinement, "/srv/disk1.img", Grant::Read));
    EXPECT_TRUE(Has(confinement, "/usr", Grant::Read));
    EXPECT_TRUE(Has(confinement, "/dev/null", Grant::Device));
    EXPECT_TRUE(Has(confinement, "/dev/pts/7", Grant::Device));
    EXPECT_TRUE(Has(confinement, "/home/u/.Xauthority", Grant::Read));
    EXPECT_TRUE(Has(confinement, "/run/user/1000", Grant::Read));
    // The home directory itself and /tmp are nothing the run may touch; nor is Wine's
    // server directory when no Wine runs.
    EXPECT_FALSE(Mentions(confinement, "/home/u"));
    EXPECT_FALSE(Mentions(confinement, "/tmp"));
    EXPECT_FALSE(Mentions(confinement, "/tmp/.wine-1000"));
    EXPECT_EQ(confinement.Ports(), std::vector<std::uint16_t>{6002});
    // The settings ask for no window, so the display alone does not open abstract sockets.
    EXPECT_FALSE(confinement.AbstractSockets());
}

// Both conditions are needed: a window is asked for and the host has a display. The second half
// keeps the window and clears the display, which must turn the answer back to false.
TEST(RunConfinement, AWindowOnADisplayReachesAbstractSockets) {
    platform::confine::RunSettings settings;
    settings.machine = "/srv/m";
    settings.window = true;
    EXPECT_TRUE(platform::confine::RunConfinement(settings, Host()).AbstractSockets());
    platform::confine::HostSurroundings noDisplay = Host();
    noDisplay.display.clear();
    EXPECT_FALSE(platform::confine::RunConfinement(settings, noDisplay).AbstractSockets());
}

TEST(RunConfinement, WineGetsItsServerDirectory) {
    platform::confine::RunSettings settings;
    settings.machine = "/srv/m";
    settings.wine = true;
    EXPECT_TRUE(Has(platform::confine::RunConfinement(settings, Host()), "/tmp/.wine-1000", Grant::Write));
}

// Writable has to answer as the grants do. A Write grant covers the whole tree below its path, a
// Files grant only the entries directly in its directory: /srv/out/other.ini is writable,
// /srv/out/sub/answers.ini is not. Paths are compared by whole components, so /srv/m does not
// cover /srv/m2/x although the text begins alike.
TEST(RunConfinement, WritableFollowsTheRules) {
    platform::confine::RunSettings settings;
    settings.machine = "/srv/m";
    settings.outputFiles = {"/srv/out/answers.ini"};
    settings.readable = {"/srv/media"};
    const Confinement confinement = platform::confine::RunConfinement(settings, Host());
    const std::vector<std::pair<fs::path, bool>> cases = {{"/srv/m", true},
                                                          {"/srv/m/drive_c/a/b.txt", true},
                                                          {"/srv/out/answers.ini", true},
                                                          {"/srv/out/other.ini", true},
                                                          {"/srv/out/sub/answers.ini", false},
                                                          {"/srv/media/x", false},
                                                          {"/srv/m2/x", false},
                                                          {"/srv/x", false},
                                                          {"/tmp/x", false},
                                                          {"/home/u/x", false},
                                                          {"/usr/bin/x", false}};
    for (const auto& [path, writable] : cases) EXPECT_EQ(confinement.Writable(path), writable) << path;
}

TEST(MachineToolConfinement, WritesTheMachineAndItsOutputOnly) {
    // The lists are the files the verb reads and then those it writes; the output again becomes a
    // Files rule on its directory.
    const Confinement confinement =
        platform::confine::MachineToolConfinement("/srv/m", {"/srv/in.reg"}, {"/srv/out/export.reg"}, Host());
    EXPECT_TRUE(Has(confinement, "/srv/m", Grant::Write));
    EXPECT_TRUE(Has(confinement, "/srv/in.reg", Grant::Read));
    EXPECT_TRUE(Has(confinement, "/srv/out", Grant::Files));
    // Host() names a network display, yet this confinement opens no port for it.
    EXPECT_TRUE(confinement.Ports().empty());
    EXPECT_FALSE(confinement.Writable("/srv/in.reg"));
    EXPECT_FALSE(confinement.Writable("/tmp/x"));
}

}  // namespace
