// Inside a confined run, what the confinement refuses reaches the engine as the error a
// Windows program sees (5, access denied), and is logged once per path.
#include "platform/confine/DeniedAccessLog.h"
#include "platform/confine/RunRules.h"
#include "platform/kernel/File.h"
#include "platform/kernel/FileSystem.h"
#include "tests/platform/confine/ConfineChild.h"
#include "tests/support/MachineFixture.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

namespace fs = std::filesystem;
namespace kernel = platform::kernel;
using platform::confine::Confinement;

// Tries writes under a confinement that lets a run write its machine and only read drive D:, then
// checks the error codes, the log and the host's files. The confined steps run in a child, because
// a process cannot lift a Landlock ruleset once it is applied. The child hands back its findings
// as text, empty when all went well, and the unconfined parent then looks at the directories
// itself.
class DeniedAccess : public kernel::test::MachineFixture {};

TEST_F(DeniedAccess, IsErrorFiveAndOneLinePerPath) {
    if (!confine_test::LandlockOffered()) GTEST_SKIP() << "the kernel offers no Landlock: nothing to confine";
    platform::confine::RunSettings settings;
    settings.machine = temporary_ / "machine";
    settings.readable = {D()};
    const Confinement confinement = platform::confine::RunConfinement(settings, {});
    const std::string report = confine_test::InChild([&] {
        if (confinement.Apply() != Confinement::Outcome::Confined) return std::string("not confined\n");
        std::ostringstream log;
        // The stream lives in the child's memory, so the child has to compare it before it
        // returns.
        platform::confine::DeniedAccessLog::Install(confinement, "setup-engine", log);
        std::string found;
        // Two rounds make four refusals on two paths; the log must still hold two lines.
        for (int attempt = 0; attempt < 2; ++attempt) {
            if (const auto error = kernel::CreateDirectory("D:\\MADE"); error != kernel::ERROR_ACCESS_DENIED)
                found += "mkdir on D: gave " + std::to_string(error) + "\n";
            const auto file = kernel::File::Create("D:\\NEW.TXT", kernel::GENERIC_WRITE, kernel::CREATE_ALWAYS);
            if (file.Error() != kernel::ERROR_ACCESS_DENIED)
                found += "a new file on D: gave " + std::to_string(file.Error()) + "\n";
        }
        if (kernel::CreateDirectory("C:\\MADE") != kernel::ERROR_SUCCESS) found += "mkdir on C: failed\n";
        // The log names the host's path, not the Windows path the caller gave.
        const std::string expected = "setup-engine: access denied by the confinement: " + D("MADE").string() +
                                     "\nsetup-engine: access denied by the confinement: " + D("NEW.TXT").string() +
                                     "\n";
        if (log.str() != expected) found += "the log holds:\n" + log.str();
        return found;
    });
    EXPECT_EQ(report, "");
    EXPECT_FALSE(fs::exists(D("MADE")));
    EXPECT_TRUE(fs::is_directory(C("MADE")));
}

}  // namespace
