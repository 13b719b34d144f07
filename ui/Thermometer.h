// The progress bar of window class "THERMO": a raised block for the part done, a sunken
// trough for the rest, and the percentage in the middle.
#pragma once

#include "platform/gui/Window.h"

#include <cstdint>

namespace ui {

class Thermometer : public platform::gui::Window {
public:
    static const platform::gui::RuntimeClass classThermometer;
    const platform::gui::RuntimeClass* GetRuntimeClass() const override { return &classThermometer; }

    // The value that fills the bar; no repaint.
    void SetRange(std::uint32_t maximum) { maximum_ = maximum; }
    // The value shown; repaints the whole control without erasing.
    void SetPos(std::uint32_t value);
    void ShowPercent(bool show);

    std::uint32_t Maximum() const { return maximum_; }
    std::uint32_t Current() const { return current_; }

    void OnPaint(platform::gui::Painter& painter) override;
    // The object goes with its window.
    void PostNcDestroy() override { delete this; }

private:
    std::uint32_t maximum_ = 65535;
    std::uint32_t current_ = 0;
    bool showPercent_ = true;
};

}  // namespace ui
