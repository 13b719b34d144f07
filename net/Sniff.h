// The process that publishes the machine's TCP/IP settings and the product's own as variables.
#pragma once

#include "engine/Process.h"

namespace net {

class Sniff : public engine::Process {
public:
    static const platform::gui::RuntimeClass classSniff;

    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classSniff; }
    // Does the whole work, then deletes itself and returns 1.
    int Step() override;
};

}  // namespace net
