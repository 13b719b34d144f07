// An ordered list of text lines with positions that stay valid while other lines change,
// read from and written to text files of the machine.
#pragma once

#include <list>
#include <string>

namespace engine {

class TextFile {
public:
    using Position = std::list<std::string>::iterator;

    virtual ~TextFile() = default;

    // Reads the file in text mode, cutting lines longer than 511 characters into pieces.
    // False when the file cannot be opened (the list is then empty).
    bool Read(const std::string& path);
    // Writes every line in text mode (CR LF on disk). False on the first failed write.
    bool Write(const std::string& path) const;

    Position Append(std::string line) { return lines_.insert(lines_.end(), std::move(line)); }
    Position InsertAfter(Position position, std::string line) {
        return lines_.insert(std::next(position), std::move(line));
    }
    Position Remove(Position position) { return lines_.erase(position); }
    void Replace(Position position, std::string line) { *position = std::move(line); }
    void Clear() { lines_.clear(); }

    Position Head() { return lines_.begin(); }
    // The position after the last line: "none".
    Position None() { return lines_.end(); }
    bool Empty() const { return lines_.empty(); }
    std::size_t Count() const { return lines_.size(); }

protected:
    std::list<std::string> lines_;
};

}  // namespace engine
