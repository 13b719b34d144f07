/*
 * Checks how the idle handler divides its turns between a running process, the script and an exit
 * request, and which exit code a whole run gives back. The OnIdle tests load a script and call the
 * handler by hand, so the effect of a single call shows in the probe log. The RunProgram tests
 * write the script and leave loading and looping to Run.
 */
#include "engine/SetupApp.h"

#include "engine/Process.h"
#include "engine/ScriptRunFixture.h"
#include "platform/gui/MessageQueue.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

using platform::gui::MessageQueue;
using testing::FatalLine;

// Waits (0) for its first slices, then finishes: deletes itself and asks for more (1).
class SlicedProcess : public Process {
public:
    SlicedProcess(int slices, int& stepsTaken) : slices_(slices), stepsTaken_(stepsTaken) {}

    int Step() override {
        ++stepsTaken_;
        if (--slices_ > 0) return 0;
        // The members are gone after this, so the count has to be raised first. With 3 slices the
        // calls return 0, 0, then 1.
        delete this;
        return 1;
    }

private:
    int slices_;
    // Refers to the test's own counter, which can still be read after the object has deleted
    // itself.
    int& stepsTaken_;
};

class IdleLoopTest : public testing::ScriptRunFixture {
protected:
    // The whole program over D:\setup.dat: start-up, the message loop, shut-down.
    int RunProgram(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        WriteFile(Media() / "setup.dat", text);
        return App().Run();
    }
};

TEST_F(IdleLoopTest, TheFirstIdleCallAfterAMessageDoesNoWork) {
    LoadScript({"probe a", "probe b"});
    EXPECT_TRUE(App().OnIdle(0));
    EXPECT_TRUE(ProbeLog().empty());
    EXPECT_TRUE(App().OnIdle(1));
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"W(a) E"});
}

TEST_F(IdleLoopTest, ACurrentProcessHoldsTheScriptUntilItFinishes) {
    LoadScript({"probe a"});
    int steps = 0;
    App().currentProcess = new SlicedProcess(3, steps);
    EXPECT_FALSE(App().OnIdle(1));
    EXPECT_FALSE(App().OnIdle(1));
    EXPECT_TRUE(ProbeLog().empty());
    // The third slice ends the process and returns true, yet the script line waits for the
    // following call.
    EXPECT_TRUE(App().OnIdle(1));
    EXPECT_EQ(steps, 3);
    EXPECT_EQ(App().currentProcess, nullptr);
    EXPECT_TRUE(ProbeLog().empty());
    EXPECT_TRUE(App().OnIdle(1));
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"W(a) E"});
}

TEST_F(IdleLoopTest, ARequestedExitPostsQuitOneBeforeAnyWork) {
    LoadScript({"probe a"});
    int steps = 0;
    SlicedProcess* process = new SlicedProcess(1, steps);
    App().currentProcess = process;
    App().RequestExit();
    EXPECT_FALSE(App().OnIdle(1));
    EXPECT_EQ(steps, 0);
    EXPECT_TRUE(ProbeLog().empty());
    ASSERT_TRUE(MessageQueue::Current().QuitPosted());
    EXPECT_EQ(MessageQueue::Current().TakeQuit(), 1);
    // It was never stepped and so never deleted itself. Deleting it also clears the application's
    // pointer, as the next check shows.
    delete process;
    EXPECT_EQ(App().currentProcess, nullptr);
}

TEST_F(IdleLoopTest, ExitEndsTheRunWithZero) {
    EXPECT_EQ(RunProgram({"probe a", "exit", "probe never"}), 0);
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"W(a) E"});
    EXPECT_EQ(Reports(), "");
}

TEST_F(IdleLoopTest, AnErrorLetsItsCommandFinishThenEndsTheRunWithOne) {
    EXPECT_EQ(RunProgram({"probe a", "set V 50%", "probe never", "exit"}), 1);
    // The reporting command ran to its end.
    EXPECT_NE(Variables().GetVar("V"), "");
    EXPECT_EQ(ProbeLog(), std::vector<std::string>{"W(a) E"});
    EXPECT_EQ(Reports(), FatalLine(2, "Unmatched '%' variable delimiters"));
}

TEST_F(IdleLoopTest, AnErrorInTheStepThatExitsStillEndsWithOne) {
    // One step both reports an error and exits; the error's 1 wins over the plain exit's 0.
    EXPECT_EQ(RunProgram({"exit 100%"}), 1);
    EXPECT_EQ(Reports(), FatalLine(1, "Unmatched '%' variable delimiters"));
}

TEST_F(IdleLoopTest, RunningOffTheEndEndsWithOne) {
    EXPECT_EQ(RunProgram({"probe a", "; no exit"}), 1);
    EXPECT_EQ(Reports(), FatalLine(2, "Unexpected end of file on script"));
}

}  // namespace
}  // namespace engine
