/*
 * Checks how ParseHostOptions turns a list of arguments and the machine directory from the
 * environment into HostOptions, or refuses them with a HostOptionError. Most cases are rows of two
 * tables. A good row is compared as the text that Describe makes of all options, against the
 * defaults with one change applied, so a side effect on another field fails as well. A bad row
 * must throw a one-line message that names the problem. The other tests cover the defaults, the
 * arguments passed on to the script and the usage text.
 */
#include "platform/host/HostOptions.h"

#include <gtest/gtest.h>

#include <functional>

namespace platform::host {
namespace {

namespace fs = std::filesystem;

// Every field in one line, so that a failing case shows all that an option changed.
std::string Describe(const HostOptions& options) {
    // A field that is missing here escapes the comparison in OptionFormTest, so a new option needs
    // its line in this function.
    std::string text = "machine=" + options.machine.string() + " drives=";
    for (const auto& [letter, directory] : options.drives)
        text += std::string(1, letter) + ":" + directory.string() + ";";
    text += " ui=" + std::to_string(static_cast<int>(options.ui));
    text += " windows=" + options.windows;
    text += " exe-runner=" + options.exeRunner;
    text += " progman=" + std::to_string(options.progman);
    text += " answers=" + options.answers.string();
    text += " record=" + options.record.string();
    text += " help-viewer=" + options.helpViewer;
    text += " help=" + std::to_string(options.help);
    text += " version=" + std::to_string(options.version);
    text += " confine=" + std::to_string(static_cast<int>(options.confine)) + " allow-write=";
    // The brackets show where each entry ends: one argument "a b" gives [a b], two give [a][b],
    // and an empty one still shows as [].
    for (const fs::path& directory : options.allowWrite) text += "[" + directory.string() + "]";
    text += " script-arguments=";
    for (const std::string& argument : options.scriptArguments) text += "[" + argument + "]";
    return text;
}

TEST(HostOptionsTest, DefaultsWithoutArgumentsOrEnvironment) {
    const HostOptions options = ParseHostOptions({}, "");
    // Paths compare by their text, so "./machine" and "machine" would differ. Normalising accepts
    // either spelling of the default.
    EXPECT_EQ(options.machine.lexically_normal(), fs::path("machine"));
    ASSERT_EQ(options.drives.size(), 1u);
    EXPECT_EQ(options.drives.at('D').lexically_normal(), fs::path("."));
    EXPECT_EQ(options.ui, UiKind::Auto);
    EXPECT_EQ(options.windows, "95");
    EXPECT_EQ(options.exeRunner, "");
    EXPECT_TRUE(options.progman);
    EXPECT_EQ(options.answers, fs::path());
    EXPECT_EQ(options.record, fs::path());
    EXPECT_EQ(options.helpViewer, "");
    EXPECT_FALSE(options.help);
    EXPECT_FALSE(options.version);
    EXPECT_TRUE(options.scriptArguments.empty());
}

TEST(HostOptionsTest, MachineComesFromTheEnvironmentUnlessGiven) {
    // The environment's value is a plain parameter, so the test needs no change to the real
    // environment. It replaces the default, and --machine replaces it in turn.
    EXPECT_EQ(ParseHostOptions({}, "/srv/machines/one").machine, fs::path("/srv/machines/one"));
    EXPECT_EQ(ParseHostOptions({"--machine=/tmp/two"}, "/srv/machines/one").machine, fs::path("/tmp/two"));
}

// One row of the table: the arguments to parse and a function that applies the expected change to
// a set of defaults.
struct OptionCase {
    const char* name;
    std::vector<std::string> arguments;
    // What the arguments change in the defaults; nothing else may change.
    std::function<void(HostOptions&)> change;
};

// Names the row in failure messages instead of dumping its bytes.
void PrintTo(const OptionCase& row, std::ostream* out) { *out << row.name; }

class OptionFormTest : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionFormTest, ChangesOnlyItsOwnField) {
    // The expected options start from the parsed defaults, not from a copy written here, so a new
    // default needs a change in the defaults test alone.
    HostOptions expected = ParseHostOptions({}, "");
    GetParam().change(expected);
    EXPECT_EQ(Describe(ParseHostOptions(GetParam().arguments, "")), Describe(expected));
}

// The drive rows fix how a value is split: the first colon ends the letter, so F:/mnt/a:b is drive
// F with the directory /mnt/a:b, and a lower-case a is stored as A. --media is another way to set
// drive D. Directories are kept as written, without being made absolute.
INSTANTIATE_TEST_SUITE_P(
    Forms, OptionFormTest,
    ::testing::Values(
        OptionCase{"Machine", {"--machine=/tmp/m"}, [](HostOptions& o) { o.machine = "/tmp/m"; }},
        OptionCase{"Media", {"--media=/srv/cd"}, [](HostOptions& o) { o.drives['D'] = "/srv/cd"; }},
        OptionCase{"Drive", {"--drive=E:/data"}, [](HostOptions& o) { o.drives['E'] = "/data"; }},
        OptionCase{"DriveLowerCaseLetter", {"--drive=a:floppy"}, [](HostOptions& o) { o.drives['A'] = "floppy"; }},
        OptionCase{
            "DriveDirectoryWithColon", {"--drive=F:/mnt/a:b"}, [](HostOptions& o) { o.drives['F'] = "/mnt/a:b"; }},
        OptionCase{"DriveDIsTheMedia", {"--drive=D:/srv/cd"}, [](HostOptions& o) { o.drives['D'] = "/srv/cd"; }},
        OptionCase{"UiAuto", {"--ui=auto"}, [](HostOptions& o) { o.ui = UiKind::Auto; }},
        OptionCase{"UiGui", {"--ui=gui"}, [](HostOptions& o) { o.ui = UiKind::Gui; }},
        OptionCase{"UiHeadless", {"--ui=headless"}, [](HostOptions& o) { o.ui = UiKind::Headless; }},
        OptionCase{"Windows95", {"--windows=95"}, [](HostOptions& o) { o.windows = "95"; }},
        OptionCase{"WindowsNt4", {"--windows=nt4"}, [](HostOptions& o) { o.windows = "nt4"; }},
        OptionCase{"ExeRunner", {"--exe-runner=wine"}, [](HostOptions& o) { o.exeRunner = "wine"; }},
        // Only the first "=" ends the name: the runner's own words may hold more.
        OptionCase{"ExeRunnerWithEquals",
                   {"--exe-runner=env WINEDEBUG=-all wine"},
                   [](HostOptions& o) { o.exeRunner = "env WINEDEBUG=-all wine"; }},
        OptionCase{"NoProgman", {"--no-progman"}, [](HostOptions& o) { o.progman = false; }},
        OptionCase{"Answers", {"--answers=run.ini"}, [](HostOptions& o) { o.answers = "run.ini"; }},
        OptionCase{"Record", {"--record=/tmp/rec.ini"}, [](HostOptions& o) { o.record = "/tmp/rec.ini"; }},
        OptionCase{"HelpViewer", {"--help-viewer=xdg-open"}, [](HostOptions& o) { o.helpViewer = "xdg-open"; }},
        OptionCase{"Help", {"--help"}, [](HostOptions& o) { o.help = true; }},
        OptionCase{"Version", {"--version"}, [](HostOptions& o) { o.version = true; }},
        OptionCase{"NoConfine", {"--no-confine"}, [](HostOptions& o) { o.confine = ConfineMode::Off; }},
        OptionCase{
            "ConfineRequired", {"--confine=required"}, [](HostOptions& o) { o.confine = ConfineMode::Required; }},
        OptionCase{"AllowWriteAccumulates",
                   {"--allow-write=/srv/a", "--allow-write=b"},
                   [](HostOptions& o) {
                       // Each --allow-write adds an entry in the order given, unlike the options
                       // with a single value, where a later one replaces the earlier.
                       o.allowWrite = {"/srv/a", "b"};
                   }},
        OptionCase{"HelpAmongOthers",
                   {"--ui=gui", "--help", "x.dat"},
                   [](HostOptions& o) {
                       o.ui = UiKind::Gui;
                       o.help = true;
                       // --help is only recorded and does not stop the parsing: the option before
                       // it and the script argument after it both take effect.
                       o.scriptArguments = {"x.dat"};
                   }},
        OptionCase{"DrivesAccumulate",
                   {"--drive=A:/fa", "--media=/cd", "--drive=b:/fb", "--drive=Z:/z"},
                   [](HostOptions& o) {
                       // The whole map is replaced, so the default directory of D must be gone as
                       // well. The drive given as b appears under B.
                       o.drives = {{'A', "/fa"}, {'B', "/fb"}, {'D', "/cd"}, {'Z', "/z"}};
                   }},
        // A wrapper that passes its own defaults first lets the user's options override them.
        OptionCase{"LaterValueWins",
                   {"--machine=/one", "--ui=gui", "--machine=/two", "--ui=headless"},
                   [](HostOptions& o) {
                       o.machine = "/two";
                       o.ui = UiKind::Headless;
                   }}),
    [](const ::testing::TestParamInfo<OptionCase>& info) { return std::string(info.param.name); });

TEST(HostOptionsTest, ScriptArgumentsPassUnchangedAndInOrder) {
    // Only an argument that starts with two dashes belongs to the host. A single dash, a slash, an
    // empty argument or dashes further inside go to the script, and host options may stand
    // anywhere between them.
    const HostOptions options =
        ParseHostOptions({"first.dat", "--ui=headless", "/LANG:de", "-INSTDIR:A:\\disk1", "--machine=/m", "second.dat",
                          "/EMPTY:", "-machine=not-an-option", "-", "", "/X:--y", "third.dat"},
                         "");
    // Of the twelve arguments the two host options are taken out; the other ten keep their order,
    // the empty one included.
    const std::vector<std::string> expected = {
        "first.dat", "/LANG:de", "-INSTDIR:A:\\disk1", "second.dat", "/EMPTY:", "-machine=not-an-option", "-",
        "",          "/X:--y",   "third.dat"};
    EXPECT_EQ(options.scriptArguments, expected);
    EXPECT_EQ(options.ui, UiKind::Headless);
    EXPECT_EQ(options.machine, fs::path("/m"));
}

struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    // Texts the message must show, so that the user sees what to correct.
    std::vector<std::string> mentioned;
};

void PrintTo(const BadCase& row, std::ostream* out) { *out << row.name; }

class BadOptionTest : public ::testing::TestWithParam<BadCase> {};

TEST_P(BadOptionTest, ThrowsOneLineNamingTheProblem) {
    try {
        // The result is not used: the call has to throw. Reaching the next line means that the bad
        // input was accepted, and an exception of another type is not caught here and fails the
        // test too.
        ParseHostOptions(GetParam().arguments, "/env/machine");
        ADD_FAILURE() << "accepted";
    } catch (const HostOptionError& error) {
        const std::string message = error.what();
        EXPECT_FALSE(message.empty());
        // A line break in the message would split what is meant to be a single line of error
        // output.
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        for (const std::string& text : GetParam().mentioned)
            EXPECT_NE(message.find(text), std::string::npos) << message;
    }
}

// An option that takes a value is refused both without "=" and with nothing after it, as in --ui
// and --ui=. A plain switch such as --version is refused when it has a value. Drive C cannot be
// given, and the message shows its letter in upper case even for c:/data. The bare double dash is
// looked for with its quotes, since two dashes alone would match any option name.
INSTANTIATE_TEST_SUITE_P(
    Inputs, BadOptionTest,
    ::testing::Values(
        BadCase{"UnknownOption", {"--bogus-option"}, {"--bogus-option"}},
        BadCase{"UnknownAfterGoodOnes", {"--ui=headless", "a.dat", "--frobnicate=1"}, {"--frobnicate=1"}},
        BadCase{"BareDoubleDash", {"--"}, {"\"--\""}}, BadCase{"UiBogus", {"--ui=bogus"}, {"--ui", "bogus"}},
        BadCase{"UiWithoutValue", {"--ui"}, {"--ui"}}, BadCase{"UiEmptyValue", {"--ui="}, {"--ui"}},
        BadCase{"WindowsUnknown", {"--windows=98"}, {"--windows", "98"}},
        BadCase{"DriveWithoutColon", {"--drive=E/data"}, {"--drive", "E/data"}},
        BadCase{"DriveWithoutLetter", {"--drive=/data"}, {"--drive", "/data"}},
        BadCase{"DriveLetterNotALetter", {"--drive=1:/data"}, {"--drive", "1:/data"}},
        BadCase{"DriveWithoutDirectory", {"--drive=E:"}, {"--drive", "E:"}},
        BadCase{"DriveWithoutValue", {"--drive"}, {"--drive"}}, BadCase{"DriveC", {"--drive=C:/data"}, {"C:"}},
        BadCase{"DriveLowerCaseC", {"--drive=c:/data"}, {"C:"}}, BadCase{"MachineEmpty", {"--machine="}, {"--machine"}},
        BadCase{"MediaWithoutValue", {"--media"}, {"--media"}},
        BadCase{"ExeRunnerEmpty", {"--exe-runner="}, {"--exe-runner"}},
        BadCase{"AnswersEmpty", {"--answers="}, {"--answers"}}, BadCase{"RecordEmpty", {"--record"}, {"--record"}},
        BadCase{"HelpViewerEmpty", {"--help-viewer="}, {"--help-viewer"}},
        BadCase{"NoProgmanWithValue", {"--no-progman=yes"}, {"--no-progman"}},
        BadCase{"VersionWithValue", {"--version=2"}, {"--version"}},
        BadCase{"NoConfineWithValue", {"--no-confine=yes"}, {"--no-confine"}},
        BadCase{"ConfineOtherThanRequired", {"--confine=auto"}, {"--confine", "auto"}},
        BadCase{"ConfineWithoutValue", {"--confine"}, {"--confine"}},
        BadCase{"AllowWriteEmpty", {"--allow-write="}, {"--allow-write"}}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(HostOptionsTest, UsageNamesEveryOption) {
    const std::string usage = HostUsage();
    // The list is kept by hand, so a new option is checked only after it is added here. A trailing
    // "=" requires the usage text to show that the option takes a value.
    for (const char* option : {"--machine=", "--media=", "--drive=", "--ui=", "--windows=", "--exe-runner=",
                               "--no-progman", "--answers=", "--record=", "--help-viewer=", "--no-confine",
                               "--confine=required", "--allow-write=", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
    // The usage text must also name the environment variable, the other way to set the machine
    // directory.
    EXPECT_NE(usage.find("$SETUP_MACHINE"), std::string::npos);
}

}  // namespace
}  // namespace platform::host
