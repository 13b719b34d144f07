// The copy run's progress as one line on standard error, for a run without a window whose
// standard error is a terminal; nothing otherwise.
#pragma once

#include <cstdint>
#include <string>

namespace install {

class ConsoleProgress {
public:
    // withPercent: the run knows its total, so the line shows a percentage.
    explicit ConsoleProgress(bool withPercent);

    void ShowFile(const std::string& destination);
    void ShowPercent(std::int32_t percent);
    // Ends the line, so that what follows starts on a line of its own.
    void End();

private:
    void Redraw();

    bool active_;
    bool withPercent_;
    bool drawn_ = false;
    std::int32_t percent_ = 0;
    std::string destination_;
};

}  // namespace install
