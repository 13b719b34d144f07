// The log of refused accesses: one line per path, and none inside the places the run may write.
#include "platform/confine/DeniedAccessLog.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

TEST(DeniedAccessLog, OneLinePerPathOutsideTheRun) {
    platform::confine::Confinement confinement;
    confinement.Allow("/srv/m", platform::confine::Grant::Write);
    std::ostringstream out;
    platform::confine::DeniedAccessLog log(confinement, "setup-engine", out);
    log.Refused("/srv/media/a.txt");
    log.Refused("/srv/media/a.txt");
    log.Refused("/srv/m/drive_c/readonly.txt");
    log.Refused("/srv/media/b.txt");
    log.Refused("/srv/media/a.txt");
    EXPECT_EQ(out.str(),
              "setup-engine: access denied by the confinement: /srv/media/a.txt\n"
              "setup-engine: access denied by the confinement: /srv/media/b.txt\n");
}

}  // namespace
