/*
 * Turns the path macros set at compile time into strings; nothing here checks that a path exists
 * or touches the disk.
 */
#include "tests/support/ProgramPaths.h"

namespace test_support {

std::string EnginePath() { return SETUP_ENGINE_PATH; }
std::string SetupMachinePath() { return SETUP_MACHINE_PATH; }
std::string DemoMediaPath() { return DEMO_MEDIA_PATH; }
std::string MapHolderPath() { return MAP_HOLDER_PATH; }
std::string ScreenshotsPath() { return SCREENSHOTS_PATH; }
std::string SourceDir() { return SETUP_SOURCE_DIR; }
std::string BuildDir() { return SETUP_BUILD_DIR; }

}  // namespace test_support
