#include "net/NdiRegister.h"

#include "config/RegistryKey.h"
#include "config/RegistryKeyTable.h"
#include "resources/ResourceIds.h"

#include <cstdio>
#include <optional>

namespace net {

using config::RegistryKey;
namespace reg = platform::registry;

const platform::gui::RuntimeClass NdiRegister::classNdiRegister = {
    "NdiRegister", sizeof(NdiRegister), &engine::Process::classProcess, &platform::gui::CreateByName<NdiRegister>};

namespace {

const platform::gui::ClassRegistration registration(NdiRegister::classNdiRegister);

constexpr char kClassPath[] = "\\System\\CurrentControlSet\\Services\\Class";
constexpr char kTcpInstancesPath[] = "\\Enum\\Network\\MSTCP";
constexpr int kMaxInstances = 10000;

// "%04d" of the number, the form of instance and slot names.
std::string FourDigits(int number) {
    char text[16];
    std::snprintf(text, sizeof text, "%04d", number);
    return text;
}

RegistryKey Below(const RegistryKey& key, const std::string& subPath) {
    RegistryKey below(key);
    below.ChangePath(std::nullopt, subPath);
    return below;
}

// The first NetClient\nnnn under the class key that does not exist, or none.
std::optional<std::string> FreeDriverSlot() {
    const RegistryKey classKey(reg::HKEY_LOCAL_MACHINE, kClassPath);
    for (int n = 0; n < kMaxInstances; ++n) {
        const std::string slot = "NetClient\\" + FourDigits(n);
        RegistryKey candidate = Below(classKey, slot);
        if (candidate.Open() != 0) return slot;
        candidate.Close();
    }
    return std::nullopt;
}

}  // namespace

engine::CommandResult NdiRegister::Start(engine::TokenPos position) {
    if (!position->IsWord()) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    deviceKey_ = config::RegistryKeys().Find(position->text);
    if (deviceKey_ == nullptr) return engine::CommandResult::Code(resources::IDS_SYNTAX_ERROR);
    return engine::CommandResult::Next(position + 1);
}

int NdiRegister::Step() {
    // Every registry failure is silent: the rest of the registration goes on.
    if (const std::optional<std::string> slot = FreeDriverSlot()) {
        RegistryKey source = Below(*deviceKey_, "0000");
        source.StoreString("Driver", *slot);
        const RegistryKey tcpInstances(reg::HKEY_LOCAL_MACHINE, kTcpInstancesPath);
        for (int i = 0; i < kMaxInstances; ++i) {
            RegistryKey bindings = Below(tcpInstances, FourDigits(i) + "\\Bindings");
            if (bindings.Open() != 0) break;
            bindings.StoreString("MAVREX\\" + FourDigits(i), "");
            if (i > 0) {
                RegistryKey target = Below(*deviceKey_, FourDigits(i));
                target.CopyTree(source, 128);
            }
            bindings.Close();
        }
    }
    // The process's one step is done; it releases itself, which clears currentProcess.
    delete this;
    return 1;
}

}  // namespace net
