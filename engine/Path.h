// Windows paths kept in one normal form, with the operations the engine needs on them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace engine {

// Results of PathStatus.
enum PathStatusCode : int {
    PATH_IS_FILE = 0,
    PATH_IS_DIRECTORY = 1,
    PATH_LAST_MISSING = 2,
    PATH_DIRECTORY_MISSING = 3,
    PATH_FILE_IN_MIDDLE = 4,
};

class Path {
public:
    Path() = default;
    explicit Path(std::string_view text) { Assign(text); }

    // Sets the text: "/" becomes "\" and doubled separators are merged, but for a leading "\\".
    void Assign(std::string_view text);
    // Adds "\" (unless the path is empty) and the text.
    void AppendComponent(std::string_view text);
    // Cuts up to n components from the end; removed receives the last one cut.
    void StripComponents(int n, std::string* removed = nullptr);
    // The component starting at position; position moves past its "\" or becomes -1.
    std::string NextComponent(int& position) const;
    bool IsAbsolute();
    bool EndsWithSeparator() const;
    // Makes a relative path absolute against base ("D:file" becomes "D:\file").
    void Qualify(std::string_view base);
    // Qualify against the current directory of the path's drive, or of the given drive
    // (1 = A:, 0 = the current drive).
    void MakeAbsolute(int drive);
    // The parts named by a selector such as "d:\p\n.e".
    std::string SelectParts(std::string_view selector) const;
    // What exists along the path (PathStatusCode).
    int PathStatus();
    // Creates the missing directories; 0, 5 for a file in the way, or the system's error.
    std::uint32_t MakeDirectories(bool includeLast);
    // Removes the directory with everything below it, as far as it can.
    void DeleteTree();
    std::uint32_t SetAttributes(std::uint32_t attributes);
    std::uint32_t RemoveFile();

    const std::string& Text() const { return text_; }
    bool Empty() const { return text_.empty(); }

private:
    void Normalize();
    std::string text_;
};

}  // namespace engine
