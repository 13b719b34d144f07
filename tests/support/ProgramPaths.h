// Where the programs of the build and the source tree are, for tests that run them. The paths
// are compiled into ProgramPaths.cpp alone, so that every test has the same compile flags and
// shares one precompiled header.
#pragma once

#include <string>

namespace test_support {

std::string EnginePath();        // setup-engine
std::string SetupMachinePath();  // setup-machine
std::string DemoMediaPath();     // demo-media
std::string MapHolderPath();     // the kernel tests' program that keeps a file mapped
std::string ScreenshotsPath();   // screenshots; empty in a build without Qt
std::string SourceDir();         // the root of the source tree
std::string BuildDir();          // the root of the build tree

}  // namespace test_support
