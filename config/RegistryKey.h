// One registry key named by a root and a path, opened only for the length of each call.
#pragma once

#include "platform/registry/Registry.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace config {

using platform::registry::BYTE;
using platform::registry::DWORD;
using platform::registry::HKEY;
using platform::registry::WinError;

class RegistryKey {
public:
    RegistryKey(HKEY root, std::string_view path);
    // Takes root, path, access and options, never the open handle.
    RegistryKey(const RegistryKey& other);
    RegistryKey& operator=(const RegistryKey&) = delete;
    virtual ~RegistryKey();

    // A given root replaces the root; a subpath beginning with "\" replaces the path,
    // any other is appended.
    void ChangePath(std::optional<HKEY> root, std::optional<std::string_view> subPath);
    void Assign(const RegistryKey& other);

    WinError Open();
    WinError Create();
    void Close();
    bool IsOpen() const { return handle_ != 0; }

    WinError QueryValue(std::string_view name, DWORD* type, BYTE* data, DWORD* size);
    WinError QueryString(std::string_view name, std::string& text);
    // Reads at most 4 bytes over the number, so a shorter value replaces only its low bytes.
    WinError QueryNumber(std::string_view name, std::uint32_t& number);
    WinError StoreValue(std::string_view name, DWORD type, const BYTE* data, DWORD size);
    WinError StoreString(std::string_view name, std::string_view text);
    WinError StoreNumber(std::string_view name, std::uint32_t number);
    WinError RemoveValue(std::string_view name);
    WinError EnumKey(DWORD index, char* name, DWORD* length);
    WinError EnumValue(DWORD index, char* name, DWORD* nameLength, DWORD* type, BYTE* data, DWORD* dataSize);

    // Deletes the key, with its subkeys first when recursive (needed where the system
    // refuses to delete a key that has subkeys).
    WinError DeleteKeyTree(bool recursive);
    // Copies the source key's subkeys and values into this key, which is created.
    WinError CopyTree(RegistryKey& source, DWORD bufferSize);

    HKEY Root() const { return root_; }
    const std::string& Path() const { return path_; }

private:
    // Runs a value operation on the open handle, or opens the key around it.
    template <typename Operation>
    WinError WithHandle(Operation operation);

    HKEY root_;
    HKEY handle_ = 0;
    std::string path_;
    std::uint32_t access_;
    DWORD options_;
};

}  // namespace config
