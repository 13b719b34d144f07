/*
 * Wraps one registry key given by a root and a path, with a handle that may be open or closed.
 * Single operations go through WithHandle, which opens a closed key just for that call. Create
 * leaves the key open until Close, and CopyTree holds both of its keys open throughout. Copies of
 * an object take over its location and settings but not its handle, which is how the tree
 * functions make objects for subkeys.
 */
#include "config/RegistryKey.h"

#include <algorithm>
#include <vector>

namespace config {

namespace reg = platform::registry;
namespace kernel = platform::kernel;

namespace {

constexpr DWORD kKeyNameBuffer = 260;
constexpr char kKeyClass[] = "Mavrex";

}  // namespace

RegistryKey::RegistryKey(HKEY root, std::string_view path)
    : root_(root), access_(reg::KEY_ALL_ACCESS), options_(reg::REG_OPTION_NON_VOLATILE) {
    ChangePath(root, path);
}

// The handle is left out because both destructors would close it.
RegistryKey::RegistryKey(const RegistryKey& other)
    : root_(other.root_), path_(other.path_), access_(other.access_), options_(other.options_) {}

RegistryKey::~RegistryKey() { Close(); }

void RegistryKey::ChangePath(std::optional<HKEY> root, std::optional<std::string_view> subPath) {
    // An open handle belongs to the old location. It is closed before root_ changes because Close
    // compares the handle with root_.
    Close();
    if (root) root_ = *root;
    if (!subPath) return;
    // A leading backslash starts again from the root: with path "A", "B" gives "A\B" but "\B"
    // gives "B".
    if (!subPath->empty() && subPath->front() == '\\') {
        path_ = subPath->substr(1);
        return;
    }
    if (!path_.empty()) path_ += '\\';
    path_ += *subPath;
}

void RegistryKey::Assign(const RegistryKey& other) {
    Close();
    root_ = other.root_;
    path_ = other.path_;
    access_ = other.access_;
    options_ = other.options_;
}

// handle_ is overwritten without being closed, so the key must be closed when this is called. The
// same holds for Create.
WinError RegistryKey::Open() { return reg::RegOpenKeyEx(root_, path_, 0, access_, &handle_); }

WinError RegistryKey::Create() {
    return reg::RegCreateKeyEx(root_, path_, kKeyClass, options_, access_, &handle_, nullptr);
}

// The root is not closed, since opening an empty path can hand back the root handle itself.
// Calling this on a closed key does nothing, so callers need not test first.
void RegistryKey::Close() {
    // Close always succeeds: the handle is forgotten whatever the store says.
    if (handle_ != 0 && handle_ != root_) (void)reg::RegCloseKey(handle_);
    handle_ = 0;
}

// A key that was open stays open, which lets a run of calls share one handle. Otherwise the key is
// opened for this operation and closed after it, and the caller gets the operation's result, or
// the error of the opening.
template <typename Operation>
WinError RegistryKey::WithHandle(Operation operation) {
    if (IsOpen()) return operation(handle_);
    if (const WinError error = Open()) return error;
    const WinError result = operation(handle_);
    Close();
    return result;
}

WinError RegistryKey::QueryValue(std::string_view name, DWORD* type, BYTE* data, DWORD* size) {
    return WithHandle([&](HKEY key) { return reg::RegQueryValueEx(key, name, type, data, size); });
}

WinError RegistryKey::QueryString(std::string_view name, std::string& text) {
    DWORD type = 0;
    DWORD size = 0;
    if (const WinError error = QueryValue(name, &type, nullptr, &size)) return error;
    // The extra zero byte ends text that was stored without a NUL, and makes an empty value read
    // as "". The type is not checked here; callers that care must query it before.
    std::vector<BYTE> buffer(size + 1, 0);
    if (const WinError error = QueryValue(name, &type, buffer.data(), &size)) return error;
    // The text ends at its NUL, as a C string read from the buffer does.
    text.assign(reinterpret_cast<const char*>(buffer.data()));
    return kernel::ERROR_SUCCESS;
}

WinError RegistryKey::QueryNumber(std::string_view name, std::uint32_t& number) {
    BYTE bytes[4];
    // The buffer starts with the caller's number, so bytes that a shorter value does not fill keep
    // theirs: with 0 passed in, the single byte 05 reads as 5. On an error the number is left
    // unchanged.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(number >> (8 * i));
    DWORD size = sizeof bytes;
    DWORD type = 0;
    if (const WinError error = QueryValue(name, &type, bytes, &size)) return error;
    number = 0;
    for (int i = 3; i >= 0; --i) number = number << 8 | bytes[i];
    return kernel::ERROR_SUCCESS;
}

WinError RegistryKey::StoreValue(std::string_view name, DWORD type, const BYTE* data, DWORD size) {
    return WithHandle([&](HKEY key) { return reg::RegSetValueEx(key, name, type, data, size); });
}

WinError RegistryKey::StoreString(std::string_view name, std::string_view text) {
    std::string data(text);
    // The size counts the closing NUL: "abc" is stored as 4 bytes.
    return StoreValue(name, reg::REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                      static_cast<DWORD>(data.size() + 1));
}

WinError RegistryKey::StoreNumber(std::string_view name, std::uint32_t number) {
    BYTE bytes[4];
    // Low byte first, whatever the byte order of the machine: 258 becomes 02 01 00 00.
    for (int i = 0; i < 4; ++i) bytes[i] = static_cast<BYTE>(number >> (8 * i));
    return StoreValue(name, reg::REG_DWORD, bytes, sizeof bytes);
}

WinError RegistryKey::RemoveValue(std::string_view name) {
    return WithHandle([&](HKEY key) { return reg::RegDeleteValue(key, name); });
}

WinError RegistryKey::EnumKey(DWORD index, char* name, DWORD* length) {
    return WithHandle([&](HKEY key) { return reg::RegEnumKeyEx(key, index, name, length); });
}

WinError RegistryKey::EnumValue(DWORD index, char* name, DWORD* nameLength, DWORD* type, BYTE* data, DWORD* dataSize) {
    return WithHandle([&](HKEY key) { return reg::RegEnumValue(key, index, name, nameLength, type, data, dataSize); });
}

WinError RegistryKey::DeleteKeyTree(bool recursive) {
    // A key that has subkeys cannot be deleted, so they go first, depth first. Index 0 is asked
    // for each time because every deletion moves the remaining subkeys down.
    while (recursive) {
        char name[kKeyNameBuffer];
        DWORD length = kKeyNameBuffer;
        if (EnumKey(0, name, &length) != kernel::ERROR_SUCCESS) break;
        RegistryKey subkey(*this);
        subkey.ChangePath(std::nullopt, std::string_view(name, length));
        // Returning here also ends the loop: a subkey that stays would be found at index 0 again
        // and again.
        if (const WinError error = subkey.DeleteKeyTree(true)) return error;
    }
    return reg::RegDeleteKey(root_, path_);
}

namespace {

// Buffers for one enumeration step, grown when an entry does not fit: a copy must not
// lose subkeys or values because their names or data are longer than the first guess.
struct EnumBuffers {
    explicit EnumBuffers(DWORD size) : name(size), data(size) {}
    std::vector<char> name;
    std::vector<BYTE> data;
};

}  // namespace

// Copies the subkeys and then the values of source into this key, creating it if needed. Both keys
// should be closed on entry, since Open and Create overwrite their handles. They remain open
// during both loops, so the enumeration calls reuse the source's handle.
WinError RegistryKey::CopyTree(RegistryKey& source, DWORD bufferSize) {
    if (const WinError error = source.Open()) return error;
    if (const WinError error = Create()) {
        source.Close();
        return error;
    }
    EnumBuffers buffers(bufferSize);
    for (DWORD index = 0;; ++index) {
        // Goes in as the room in the buffer and comes back as the length of the name, so it must
        // be set again before each call.
        DWORD length = static_cast<DWORD>(buffers.name.size());
        WinError error = source.EnumKey(index, buffers.name.data(), &length);
        if (error == kernel::ERROR_MORE_DATA) {
            // The longest name allowed plus its NUL, so one retry is enough. The larger buffer is
            // kept for the following entries.
            buffers.name.resize(reg::kMaxKeyNameLength + 1);
            length = static_cast<DWORD>(buffers.name.size());
            error = source.EnumKey(index, buffers.name.data(), &length);
        }
        if (error == kernel::ERROR_NO_MORE_ITEMS) break;
        if (error != kernel::ERROR_SUCCESS) continue;
        const std::string_view name(buffers.name.data(), length);
        // Separate closed objects for the subkey leave the open handles of this level untouched.
        // The name is appended to both paths before the recursion, which has buffers of its own.
        RegistryKey target(*this);
        target.ChangePath(std::nullopt, name);
        RegistryKey from(source);
        from.ChangePath(std::nullopt, name);
        // The result is not examined: a subkey that fails does not stop its siblings from being
        // copied.
        target.CopyTree(from, 128);
    }
    for (DWORD index = 0;; ++index) {
        DWORD nameLength = static_cast<DWORD>(buffers.name.size());
        DWORD dataSize = static_cast<DWORD>(buffers.data.size());
        DWORD type = 0;
        WinError error =
            source.EnumValue(index, buffers.name.data(), &nameLength, &type, buffers.data.data(), &dataSize);
        if (error == kernel::ERROR_MORE_DATA) {
            // The error does not say whether the name or the data was too long. The name buffer
            // therefore grows to its limit first, so that the next call, made without a data
            // buffer, can report the data size. A value of 300 bytes met with 128 then gets a
            // buffer of 300.
            buffers.name.resize(std::max<std::size_t>(buffers.name.size(), reg::kMaxValueNameLength + 1));
            nameLength = static_cast<DWORD>(buffers.name.size());
            source.EnumValue(index, buffers.name.data(), &nameLength, &type, nullptr, &dataSize);
            buffers.data.resize(std::max<std::size_t>(buffers.data.size(), dataSize));
            // The sizing call has overwritten both lengths, so they are set to the full buffer
            // sizes before the entry is read again.
            nameLength = static_cast<DWORD>(buffers.name.size());
            dataSize = static_cast<DWORD>(buffers.data.size());
            error = source.EnumValue(index, buffers.name.data(), &nameLength, &type, buffers.data.data(), &dataSize);
        }
        if (error == kernel::ERROR_NO_MORE_ITEMS) break;
        if (error != kernel::ERROR_SUCCESS) continue;
        // A value that cannot be written is left out; the copy goes on with the next one.
        (void)reg::RegSetValueEx(handle_, std::string_view(buffers.name.data(), nameLength), type, buffers.data.data(),
                                 dataSize);
    }
    source.Close();
    Close();
    // Success means that both keys could be opened; entries that failed on the way are not
    // reported.
    return kernel::ERROR_SUCCESS;
}

}  // namespace config
