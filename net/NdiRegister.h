// The process that registers the product's network client with the network configuration.
#pragma once

#include "engine/Process.h"

namespace config {
class RegistryKey;
}

namespace net {

class NdiRegister : public engine::Process {
public:
    static const platform::gui::RuntimeClass classNdiRegister;

    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classNdiRegister; }
    // Takes the name of a key defined with regkey: the client's device key.
    engine::CommandResult Start(engine::TokenPos position) override;
    // Does the whole registration, then deletes itself and returns 1.
    int Step() override;

private:
    // Held by the table of named keys, not by the process.
    config::RegistryKey* deviceKey_ = nullptr;
};

}  // namespace net
