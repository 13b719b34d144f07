// The command-line rules of the system and its C runtime.
#include "platform/kernel/CommandLine.h"

#include <algorithm>

namespace platform::kernel {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

}  // namespace

// Each turn of the outer loop skips blanks and collects one argument. A pair of quotes with
// nothing inside still starts one, so it gives an empty string, and a quote left open runs to the
// end of the line.
std::vector<std::string> CommandLineToArgv(std::string_view commandLine) {
    std::vector<std::string> arguments;
    std::size_t position = 0;
    for (;;) {
        while (position < commandLine.size() && IsBlank(commandLine[position])) ++position;
        if (position == commandLine.size()) return arguments;
        std::string argument;
        bool quoted = false;
        while (position < commandLine.size() && (quoted || !IsBlank(commandLine[position]))) {
            std::size_t backslashes = 0;
            while (position < commandLine.size() && commandLine[position] == '\\') {
                ++backslashes;
                ++position;
            }
            if (position < commandLine.size() && commandLine[position] == '"') {
                // Half the backslashes stay and an odd one makes the quote literal: three before a
                // quote give one backslash and a quote, two give one backslash and open or close
                // the quoted part.
                argument.append(backslashes / 2, '\\');
                if (backslashes % 2 == 1) {
                    argument += '"';
                } else if (quoted && position + 1 < commandLine.size() && commandLine[position + 1] == '"') {
                    // The runtime of the time: "" inside quotes is a quote and ends them.
                    argument += '"';
                    ++position;
                    quoted = false;
                } else {
                    quoted = !quoted;
                }
                ++position;
            } else {
                argument.append(backslashes, '\\');
                if (backslashes == 0) argument += commandLine[position++];
            }
        }
        arguments.push_back(std::move(argument));
    }
}

std::vector<ProgramCandidate> ProgramCandidates(std::string_view line) {
    std::size_t start = 0;
    while (start < line.size() && IsBlank(line[start])) ++start;
    if (start == line.size()) return {};
    if (line[start] == '"') {
        const std::size_t close = line.find('"', start + 1);
        const std::size_t end = close == std::string_view::npos ? line.size() : close;
        // restStart lies just behind the closing quote; without one, end is already the size, and
        // end + 1 is held back to it.
        return {{std::string(line.substr(start + 1, end - start - 1)), std::min(end + 1, line.size())}};
    }
    std::vector<ProgramCandidate> candidates;
    // A candidate ends at the first blank after a word, so further blanks add none. C:\Program
    // Files\a.exe gives C:\Program with restStart 10, then the whole line with restStart 22.
    for (std::size_t position = start + 1; position <= line.size(); ++position) {
        if ((position == line.size() || IsBlank(line[position])) && !IsBlank(line[position - 1]))
            candidates.push_back({std::string(line.substr(start, position - start)), position});
    }
    return candidates;
}

std::vector<std::string> SplitAtBlanks(std::string_view command) {
    std::vector<std::string> words;
    std::size_t position = 0;
    while (position < command.size()) {
        while (position < command.size() && IsBlank(command[position])) ++position;
        std::size_t end = position;
        while (end < command.size() && !IsBlank(command[end])) ++end;
        // Trailing blanks leave end equal to position, which is no word.
        if (end > position) words.emplace_back(command.substr(position, end - position));
        position = end;
    }
    return words;
}

}  // namespace platform::kernel
