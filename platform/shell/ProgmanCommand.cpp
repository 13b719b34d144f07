/*
 * Splits a command string into bracketed commands with their names and arguments.
 * ParseProgmanCommands walks the text and hands each "[" to a CommandReader, then goes on from the
 * position where the reader stopped. Malformed commands and stray text become entries with an
 * error instead of ending the parse, so the commands after them can still be read. Entries keep
 * the order of the text.
 */
#include "platform/shell/ProgmanCommand.h"

#include <cctype>

namespace platform::shell {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

class CommandReader {
public:
    CommandReader(std::string_view text, std::size_t position) : text_(text), position_(position) {}

    // Reads one bracketed command starting at its "["; the position ends after its "]",
    // or after the next "]" (or at the end) when the command is malformed.
    ProgmanCommand Read() {
        // The caller must have placed the position on a "["; stepping over it here means that each
        // read moves forward, even when the body fails at once.
        const std::size_t start = position_++;
        ProgmanCommand command;
        command.error = ReadBody(command);
        if (!command.error.empty()) {
            command.arguments.clear();
            // The search starts where reading stopped, so a "]" that caused the error ends the
            // command itself. After an unclosed quote the position is already at the end, and the
            // rest of the text belongs to this command.
            const std::size_t close = text_.find(']', position_);
            position_ = close == std::string_view::npos ? text_.size() : close + 1;
        }
        command.text = std::string(text_.substr(start, position_ - start));
        return command;
    }

    std::size_t Position() const { return position_; }

private:
    std::string ReadBody(ProgmanCommand& command) {
        SkipBlanks();
        // The cast matters because isalnum is undefined for negative char values, which bytes
        // above 127 can be.
        while (position_ < text_.size() && std::isalnum(static_cast<unsigned char>(text_[position_])))
            command.name += text_[position_++];
        if (command.name.empty()) return "no command name";
        SkipBlanks();
        // The parentheses are optional: a name followed directly by "]" is a command without
        // arguments.
        if (Peek() == '(') {
            ++position_;
            if (std::string error = ReadArguments(command.arguments); !error.empty()) return error;
            SkipBlanks();
        }
        if (Peek() != ']') return "missing ']'";
        ++position_;
        return {};
    }

    // An argument runs to a "," or ")" outside quotes. One that is a single quoted
    // string loses its quotes; quotes elsewhere belong to the text, as in a command line
    // such as "C:\Program Files\MV\MV.EXE" /s.
    std::string ReadArguments(std::vector<std::string>& arguments) {
        SkipBlanks();
        // "()" gives no arguments, whereas "(,)" goes through the loop and gives two empty ones.
        if (Peek() == ')') {
            ++position_;
            return {};
        }
        for (;;) {
            const std::size_t start = position_;
            bool quoted = false;
            for (; position_ < text_.size(); ++position_) {
                const char c = text_[position_];
                if (c == '"')
                    quoted = !quoted;
                else if (!quoted && (c == ',' || c == ')' || c == '[' || c == ']'))
                    break;
            }
            if (quoted) return "missing closing quote";
            if (position_ == text_.size()) return "missing ')'";
            // Trimming comes first so that blanks around a quoted string do not hide its quotes;
            // blanks inside the quotes stay.
            arguments.push_back(Unquoted(Trimmed(text_.substr(start, position_ - start))));
            const char next = text_[position_];
            if (next != ',' && next != ')') return "expected ',' or ')'";
            ++position_;
            if (next == ')') return {};
        }
    }

    static std::string Unquoted(std::string text) {
        // The second quote must be the last character: "a b" loses its quotes, but "a" "b" keeps
        // all four. The size test keeps a lone quote from matching as both ends.
        if (text.size() >= 2 && text.front() == '"' && text.back() == '"' && text.find('"', 1) == text.size() - 1)
            return text.substr(1, text.size() - 2);
        return text;
    }

    static std::string Trimmed(std::string_view text) {
        while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
        while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
        return std::string(text);
    }

    // The end of the text reads as NUL, which matches none of the expected characters, so callers
    // need no bounds check of their own.
    char Peek() const { return position_ < text_.size() ? text_[position_] : '\0'; }

    void SkipBlanks() {
        while (position_ < text_.size() && IsBlank(text_[position_])) ++position_;
    }

    // A view of the caller's text, which must outlive the reader; the commands it returns hold
    // copies.
    std::string_view text_;
    std::size_t position_;
};

}  // namespace

std::vector<ProgmanCommand> ParseProgmanCommands(std::string_view text) {
    std::vector<ProgmanCommand> commands;
    std::size_t position = 0;
    for (;;) {
        while (position < text.size() && IsBlank(text[position])) ++position;
        if (position == text.size()) return commands;
        if (text[position] != '[') {
            // Stray text runs up to the next "[" or the end, with any blanks before that bracket:
            // "foo [A]" gives an error entry "foo " and then the command A.
            std::size_t next = text.find('[', position);
            if (next == std::string_view::npos) next = text.size();
            commands.push_back({std::string(text.substr(position, next - position)), {}, {}, "text outside brackets"});
            position = next;
            continue;
        }
        CommandReader reader(text, position);
        commands.push_back(reader.Read());
        position = reader.Position();
    }
}

}  // namespace platform::shell
