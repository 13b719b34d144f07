/*
 * Joins the subsystems' command slices into one vector, engine first and UI last, and hands it out
 * as a span.
 */
#include "app/CommandTable.h"

#include "config/ConfigCommands.h"
#include "engine/EngineCommands.h"
#include "install/InstallCommands.h"
#include "net/NetCommands.h"
#include "ui/UiCommands.h"

#include <vector>

namespace app {

std::span<const engine::CommandEntry> CommandTable() {
    // Built on the first call only; being static, it keeps the returned spans valid afterwards.
    static const std::vector<engine::CommandEntry> table = [] {
        std::vector<engine::CommandEntry> all;
        for (auto slice : {engine::EngineCommands(), config::ConfigCommands(), install::InstallCommands(),
                           net::NetCommands(), ui::UiCommands()})
            all.insert(all.end(), slice.begin(), slice.end());
        return all;
    }();
    return table;
}

}  // namespace app
