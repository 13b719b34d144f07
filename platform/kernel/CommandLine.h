// Windows command lines: the arguments as the C runtime of the time cut them, and the
// names the program at the start of a line may have.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace platform::kernel {

// The arguments of a command line as the C runtime of the time cut it: blanks separate;
// quotes group; 2n backslashes before a quote give n and the quote groups, 2n+1 give n
// and a literal quote; other backslashes are literal; "" inside quotes gives a quote
// and ends the quoted part.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine);

// A name the program of a command line may have, and where the arguments after it begin.
struct ProgramCandidate {
    std::string name;
    std::size_t restStart = 0;
};

// The names the program may have, in the order the system tries them: a quoted name
// alone; an unquoted one up to each blank in turn, so that "C:\Program Files\a.exe"
// works without quotes. None for a blank line.
std::vector<ProgramCandidate> ProgramCandidates(std::string_view line);

// The words of a command separated by blanks, without quoting (the form of --exe-runner).
std::vector<std::string> SplitAtBlanks(std::string_view command);

}  // namespace platform::kernel
