// The plan as JSON: Windows texts read as code page 1252, host paths kept byte for byte.
#include "platform/journal/ChangeReport.h"

#include <gtest/gtest.h>

#include <sstream>

namespace platform::journal {
namespace {

// Writes one hand-built run and plan through WritePlanJson and searches the JSON for exact
// fragments, so the output may gain fields without breaking the test.
TEST(ChangeReport, JsonReadsWindowsTextsAsCodePage1252AndKeepsHostBytes) {
    RunRecord run;
    run.id = 3;
    run.script = "D:\\\x80.dat";
    run.arguments = {"/N:caf\xe9"};
    ChangePlan plan;
    plan.paths.push_back({PathKind::File, PathAction::Created, "C:\\\x80\x9f.txt", "/m\xff/drive_c/\xe2\x82\xac.txt"});
    // The explicit length 2 keeps the terminating zero byte in the data; the text expected for it
    // is a quoted euro sign without that zero.
    plan.registryValues.push_back(
        {"HKEY_LOCAL_MACHINE\\Software\\\x84", "\x85", std::nullopt, RegistryValueData{1, std::string("\x80\0", 2)}});
    std::ostringstream out;
    WritePlanJson(out, run, plan);
    const std::string json = out.str();
    for (const std::string& expected :
         {std::string("\"script\": \"D:\\\\\xe2\x82\xac.dat\""), std::string("\"arguments\": [\"/N:caf\xc3\xa9\"]"),
          std::string("\"windows\": \"C:\\\\\xe2\x82\xac\xc5\xb8.txt\""),
          std::string("\"host\": \"/m\\udcff/drive_c/\xe2\x82\xac.txt\""),
          std::string("\"key\": \"HKEY_LOCAL_MACHINE\\\\Software\\\\\xe2\x80\x9e\", \"name\": \"\xe2\x80\xa6\""),
          std::string("\"text\": \"\\\"\xe2\x82\xac\\\"\"")}) {
        EXPECT_NE(json.find(expected), std::string::npos) << expected << "\nin\n" << json;
    }
    // Byte 80 read as Latin-1 would give this control character.
    EXPECT_EQ(json.find("\\u0080"), std::string::npos) << json;
}

}  // namespace
}  // namespace platform::journal
