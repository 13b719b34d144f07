/*
 * Joins the handlers of the installation commands with the names scripts call them by, in one
 * constant table.
 */
#include "install/InstallCommands.h"

#include "install/CopyListCommands.h"
#include "install/FileCommands.h"
#include "install/QuickCopy.h"
#include "install/SourceDiskCommands.h"
#include "install/UnbunchCommand.h"
#include "install/VersionedInstall.h"

namespace install {

namespace {

constexpr engine::CommandEntry kInstallCommands[] = {
    {"check", CheckCommand},       {"copy", CopyCommand},
    {"copyfile", CopyFileCommand}, {"copylist", CopyListCommand},
    {"delfile", DelFileCommand},   {"deltree", DelTreeCommand},
    {"docopies", DoCopiesCommand}, {"getvolname", GetVolNameCommand},
    {"lzcopy", LzCopyCommand},     {"mkdir", MkdirCommand},
    {"rename", RenameCommand},     {"unbunch", UnbunchCommand},
    {"vercopy", VerCopyCommand},
};

}  // namespace

// The span only refers to the table, which has static storage, so it stays valid for the whole run
// of the program.
std::span<const engine::CommandEntry> InstallCommands() { return kInstallCommands; }

}  // namespace install
