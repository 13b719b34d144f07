/*
 * Reads numbers from the installation profile and builds destination directories from DST, looking
 * both up afresh on each call.
 */
#include "install/InstallInfo.h"

#include "config/ProfileTable.h"
#include "engine/Path.h"
#include "engine/VariableTable.h"
#include "resources/ResourceIds.h"

namespace install {

std::int64_t InstallInfoNumber(const std::string& section, const std::string& key) {
    config::Profile* instInfo = config::Profiles().Find("instinfoini");
    // The caller cannot tell a missing profile from a stored 0.
    return instInfo != nullptr ? instInfo->GetNumber(section, key, 0, 0) : 0;
}

std::string DestinationBelowDst(const std::string& text) {
    engine::Path path(text);
    if (path.IsAbsolute()) return path.Text();
    engine::Path below(engine::Variables().GetVarById(resources::IDS_DST_NAME));
    below.AppendComponent(path.Text());
    return below.Text();
}

}  // namespace install
