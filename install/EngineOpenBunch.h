// The engine's OpenBunch: a bunch archive at a Windows path of the machine, for the copy run.
#pragma once

#include "install/bunch/BunchRec.h"
#include "platform/kernel/WinError.h"

#include <memory>
#include <string>

namespace install {

// The archive at a Windows path of the machine, read with the cluster size of its drive,
// read errors fatal, failures logged. error, when given, receives the Windows error of a
// failed open (the value GetLastError would give).
std::unique_ptr<bunch::BunchRec> OpenBunch(const std::string& windowsPath, platform::kernel::WinError* error = nullptr);

}  // namespace install
