/*
 * Gives "Unknown Disk" both when the profile is not found and when [disks] lacks the source.
 */
#include "install/CopyEntry.h"

#include "config/ProfileTable.h"

namespace install {

std::string CopyEntry::DiskName() const {
    config::Profile* instInfo = config::Profiles().Find("instinfoini");
    return instInfo != nullptr ? instInfo->GetString("disks", source, "Unknown Disk") : "Unknown Disk";
}

}  // namespace install
