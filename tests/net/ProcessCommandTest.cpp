// The process command and the process classes it creates by name.
#include "engine/Process.h"
#include "net/NdiRegister.h"
#include "net/Sniff.h"
#include "tests/support/ScriptCase.h"

#include <gtest/gtest.h>

#include <memory>

namespace e2e {
namespace {

namespace gui = platform::gui;

// The lookup returns the address of the static class record, so pointers are compared. The whole
// name must match: "Sniff " with a trailing blank finds nothing.
TEST(ProcessClasses, AreFoundByNameWithoutRegardToCase) {
    EXPECT_EQ(gui::FindCreatableClass("sNIFF"), &net::Sniff::classSniff);
    EXPECT_EQ(gui::FindCreatableClass("ndiregister"), &net::NdiRegister::classNdiRegister);
    // Process has a record but cannot be created by name.
    EXPECT_EQ(gui::FindCreatableClass("Process"), nullptr);
    EXPECT_EQ(gui::FindCreatableClass("Sniff "), nullptr);
    // Being in the list shows that the null result for "Process" comes from its not being
    // creatable, not from a record that was never registered.
    bool listed = false;
    for (const gui::RuntimeClass* record : gui::RuntimeClasses())
        listed = listed || record == &engine::Process::classProcess;
    EXPECT_TRUE(listed);
}

// The kinship check follows the chain of bases from Sniff through Process to Object. Sniff and
// NdiRegister share a base, but neither derives from the other.
TEST(ProcessClasses, CreatedObjectsKnowTheirClassAndItsBases) {
    std::unique_ptr<gui::Object> object(net::Sniff::classSniff.CreateObject());
    // Stops the test here on null, since the next lines call through the pointer.
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRuntimeClass(), &net::Sniff::classSniff);
    EXPECT_TRUE(object->IsKindOf(engine::Process::classProcess));
    EXPECT_TRUE(object->IsKindOf(gui::Object::classObject));
    EXPECT_FALSE(net::Sniff::classSniff.IsDerivedFrom(net::NdiRegister::classNdiRegister));
}

class ProcessErrors : public testing::TestWithParam<ScriptCase> {};

TEST_P(ProcessErrors, EndTheRun) { ExpectScriptCase(GetParam()); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ProcessErrors,
    testing::Values(ScriptCase{"NameMustBeAString", Lines({"process Sniff", "exit"}), 1, FatalLine(1, "Syntax error")},
                    ScriptCase{"UnknownClass", Lines({"process 'Nobody'", "exit"}), 1,
                               FatalLine(1, "Dialog class not found")},
                    ScriptCase{"BaseClassIsNotCreatable", Lines({"process 'Process'", "exit"}), 1,
                               FatalLine(1, "Dialog class not found")},
                    ScriptCase{"SniffTakesNoArguments", Lines({"process 'Sniff' now", "exit"}), 1,
                               FatalLine(1, "Extra characters on line")},
                    ScriptCase{"NdiRegisterNeedsAKeyName", Lines({"process 'NdiRegister'", "exit"}), 1,
                               FatalLine(1, "Syntax error")},
                    ScriptCase{"NdiRegisterNeedsADefinedKey", Lines({"process 'NdiRegister' device", "exit"}), 1,
                               FatalLine(1, "Syntax error")},
                    ScriptCase{"LowerCaseNameFindsTheClass", Lines({"process \"sniff\"", "exit"}), 0, ""}),
    ScriptCaseName());

}  // namespace
}  // namespace e2e
