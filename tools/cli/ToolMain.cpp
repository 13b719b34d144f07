#include "tools/cli/ToolMain.h"

#include <iostream>
#include <new>

namespace tools::cli {

int RunToolMain(std::string_view program, std::string_view usage, const std::function<int()>& run) {
    try {
        return run();
    } catch (const UsageError& error) {
        std::cerr << program << ": " << error.what() << '\n' << usage;
        return 2;
    } catch (const std::bad_alloc&) {
        std::cerr << program << ": not enough memory\n";
        return 1;
    } catch (const std::exception& error) {
        // Failure and whatever else the host layer throws: the operation failed.
        std::cerr << program << ": " << error.what() << '\n';
        return 1;
    }
}

}  // namespace tools::cli
