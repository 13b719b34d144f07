/*
 * Carries out the Win32-style registry calls on a store that belongs to the machine currently
 * open. A call that needs the store runs as one transaction through Call, which turns the
 * exceptions used inside it into result codes. Opened keys are known by handles in a process-wide
 * table, and the store checks again at each use that the key still exists. When another machine
 * becomes current, the next access to the store closes the old one and drops its handles.
 */
#include "platform/registry/Registry.h"

#include "platform/kernel/Machine.h"
#include "platform/registry/KeyName.h"
#include "platform/registry/RegistryAccess.h"

#include <cstring>
#include <map>
#include <memory>

namespace platform::registry {

using kernel::ERROR_ACCESS_DENIED;
using kernel::ERROR_FILE_NOT_FOUND;
using kernel::ERROR_INVALID_HANDLE;
using kernel::ERROR_INVALID_PARAMETER;
using kernel::ERROR_MORE_DATA;
using kernel::ERROR_NO_MORE_ITEMS;
using kernel::ERROR_SUCCESS;

namespace {

// Thrown inside a call to end it with a registry result; the transaction rolls back.
struct CallFailure {
    WinError error;
};

// The state shared by all calls. The handles hold ids of the store beside them, so both have to be
// dropped together.
struct RegistryState {
    // The machine directory that the store was opened for; CurrentStore compares it to notice a
    // change of machine.
    std::filesystem::path directory;
    std::unique_ptr<RegistryStore> store;
    std::map<HKEY, KeyId> handles;
    // Handles are never reused within a run, so a stale handle cannot reach another key.
    HKEY nextHandle = 0x1000;
};

RegistryState& State() {
    static RegistryState state;
    return state;
}

bool IsPredefined(HKEY key) {
    return key == HKEY_CLASSES_ROOT || key == HKEY_CURRENT_USER || key == HKEY_LOCAL_MACHINE;
}

// The key of a handle: predefined, or opened earlier and not deleted since.
KeyId Resolve(RegistryStore& store, HKEY key, bool create) {
    // Predefined keys are not in the handle table. The create flag matters for HKEY_CLASSES_ROOT
    // alone, as the other two have fixed ids.
    if (IsPredefined(key)) {
        if (const auto id = PredefinedKey(store, key, create)) return *id;
        throw CallFailure{ERROR_FILE_NOT_FOUND};
    }
    const auto found = State().handles.find(key);
    if (found == State().handles.end()) throw CallFailure{ERROR_INVALID_HANDLE};
    // Deleting a key leaves its handles in the table. They answer with this error until they are
    // closed.
    if (!store.KeyExists(found->second)) throw CallFailure{ERROR_KEY_DELETED};
    return found->second;
}

std::vector<std::string_view> Names(std::string_view path) {
    std::vector<std::string_view> names;
    // Success is zero, so the condition holds for errors alone. The names are views into path,
    // which must outlive them.
    if (const WinError error = SplitKeyPath(path, names)) throw CallFailure{error};
    return names;
}

// An empty list of names gives the starting key itself, which is how an empty subkey opens a key a
// second time.
KeyId Walk(RegistryStore& store, KeyId key, const std::vector<std::string_view>& names) {
    for (std::string_view name : names) {
        const auto child = store.FindChild(key, name);
        if (!child) throw CallFailure{ERROR_FILE_NOT_FOUND};
        key = *child;
    }
    return key;
}

HKEY NewHandle(KeyId key) {
    RegistryState& state = State();
    const HKEY handle = state.nextHandle;
    state.nextHandle += 4;
    state.handles[handle] = key;
    return handle;
}

// Runs one registry call as one transaction of the store.
template <typename Work>
[[nodiscard]] WinError Call(bool write, Work&& work) {
    try {
        // Fetched inside the try block, so that a missing machine reaches the caller as a result
        // code too.
        RegistryStore& store = CurrentStore();
        // The failure has to leave InTransaction as an exception to roll back; a work function
        // that just returned early would let its changes stand.
        store.InTransaction(write, [&] { work(store); });
        return ERROR_SUCCESS;
    } catch (const CallFailure& failure) {
        return failure.error;
    } catch (const StoreError& error) {
        return error.Error();
    }
}

// Copies a name with its NUL into a buffer of *length characters.
[[nodiscard]] WinError CopyName(const std::string& text, char* buffer, DWORD* length) {
    // The buffer must hold the NUL, but the length reported on success leaves it out: "Software"
    // needs 9 characters and reports 8. If the buffer is too small, *length keeps its value.
    if (text.size() + 1 > *length) return ERROR_MORE_DATA;
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    *length = static_cast<DWORD>(text.size());
    return ERROR_SUCCESS;
}

// Data into a buffer of *size bytes; without a buffer only the size is reported.
[[nodiscard]] WinError CopyData(const std::string& data, BYTE* buffer, DWORD* size) {
    if (buffer == nullptr) {
        if (size != nullptr) *size = static_cast<DWORD>(data.size());
        return ERROR_SUCCESS;
    }
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    // The capacity is saved before *size is overwritten with the size needed, which the caller
    // gets even when the buffer is too small and can use for a second call.
    const DWORD available = *size;
    *size = static_cast<DWORD>(data.size());
    if (available < data.size()) return ERROR_MORE_DATA;
    if (!data.empty()) std::memcpy(buffer, data.data(), data.size());
    return ERROR_SUCCESS;
}

}  // namespace

// Opens the store at first use and again after a change of machine. The reference holds until
// CloseRegistry runs or another machine becomes current, so it should not be kept between calls.
RegistryStore& CurrentStore() {
    if (!kernel::Machine::HasCurrent()) throw StoreError(ERROR_REGISTRY_IO_FAILED, "no machine is open");
    RegistryState& state = State();
    const std::filesystem::path& directory = kernel::Machine::Current().Directory();
    if (!state.store || state.directory != directory) {
        CloseRegistry();
        state.store = std::make_unique<RegistryStore>(directory / "registry.db");
        // Set after the store has been opened: if that throws, the state stays closed and the next
        // call tries again.
        state.directory = directory;
    }
    return *state.store;
}

std::optional<KeyId> PredefinedKey(RegistryStore& store, HKEY key, bool create) {
    if (key == HKEY_LOCAL_MACHINE) return kLocalMachineId;
    if (key == HKEY_CURRENT_USER) return kCurrentUserId;
    if (key != HKEY_CLASSES_ROOT) return std::nullopt;
    // HKEY_CLASSES_ROOT is the key Software\Classes below HKEY_LOCAL_MACHINE. With create set, the
    // missing parts are inserted, which needs a write transaction.
    KeyId id = kLocalMachineId;
    for (std::string_view name : {"Software", "Classes"}) {
        std::optional<KeyId> child = store.FindChild(id, name);
        if (!child && !create) return std::nullopt;
        id = child ? *child : store.InsertKey(id, name, "");
    }
    return id;
}

void CloseRegistry() {
    RegistryState& state = State();
    // nextHandle is left as it is, so a handle from before the close is unknown afterwards and
    // cannot match a newly opened key.
    state.handles.clear();
    state.store.reset();
    state.directory.clear();
}

WinError RegOpenKeyEx(HKEY key, std::string_view subKey, DWORD, REGSAM, HKEY* result) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    KeyId found = 0;
    const WinError error =
        Call(false, [&](RegistryStore& store) { found = Walk(store, Resolve(store, key, false), Names(subKey)); });
    // The handle is made after the transaction has succeeded, so a failed call leaves neither a
    // handle nor a changed result.
    if (error == ERROR_SUCCESS) *result = NewHandle(found);
    return error;
}

WinError RegCreateKeyEx(HKEY key, std::string_view subKey, std::string_view keyClass, DWORD, REGSAM, HKEY* result,
                        DWORD* disposition) {
    if (result == nullptr) return ERROR_INVALID_PARAMETER;
    KeyId found = 0;
    bool created = false;
    const WinError error = Call(true, [&](RegistryStore& store) {
        const std::vector<std::string_view> names = Names(subKey);
        found = Resolve(store, key, true);
        // Checked before the first insert, against the full depth below the root and not just the
        // length of the path.
        if (store.Depth(found) + names.size() > kMaxKeyDepth) throw CallFailure{ERROR_INVALID_PARAMETER};
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (const auto child = store.FindChild(found, names[i])) {
                found = *child;
                continue;
            }
            const bool last = i + 1 == names.size();
            // The class goes to the last key of the path; keys created on the way there get an
            // empty one.
            found = store.InsertKey(found, names[i], last ? keyClass : std::string_view());
            // True just when the last key is new. With A present, "A\B\C" inserts B and then C,
            // and C sets it. An empty path skips the loop and reports an existing key.
            created = last;
        }
    });
    if (error != ERROR_SUCCESS) return error;
    *result = NewHandle(found);
    if (disposition != nullptr) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

WinError RegCloseKey(HKEY key) {
    if (IsPredefined(key)) return ERROR_SUCCESS;
    // Touches the table and not the store, so the handle of a deleted key can still be closed.
    return State().handles.erase(key) > 0 ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

WinError RegQueryValueEx(HKEY key, std::string_view valueName, DWORD* type, BYTE* data, DWORD* size) {
    return Call(false, [&](RegistryStore& store) {
        const auto value = store.FindValue(Resolve(store, key, false), valueName);
        if (!value) throw CallFailure{ERROR_FILE_NOT_FOUND};
        // Set before the data is copied, so the caller learns the type even when the buffer turns
        // out too small.
        if (type != nullptr) *type = value->type;
        if (const WinError error = CopyData(value->data, data, size)) throw CallFailure{error};
    });
}

WinError RegSetValueEx(HKEY key, std::string_view valueName, DWORD type, const BYTE* data, DWORD size) {
    // Line breaks in names are refused because a .reg file could not hold them. Null data is
    // accepted with size 0 and stores an empty value.
    if ((data == nullptr && size > 0) || valueName.size() > kMaxValueNameLength || size > kMaxValueDataSize ||
        valueName.find_first_of("\r\n") != std::string_view::npos)
        return ERROR_INVALID_PARAMETER;
    const std::string_view bytes(reinterpret_cast<const char*>(data), data == nullptr ? 0 : size);
    return Call(true, [&](RegistryStore& store) { store.SetValue(Resolve(store, key, true), valueName, type, bytes); });
}

WinError RegDeleteValue(HKEY key, std::string_view valueName) {
    return Call(true, [&](RegistryStore& store) {
        if (!store.DeleteValue(Resolve(store, key, false), valueName)) throw CallFailure{ERROR_FILE_NOT_FOUND};
    });
}

WinError RegDeleteKey(HKEY key, std::string_view subKey) {
    // Guarded by HasCurrent because this runs outside Call; without a machine, Call then reports
    // the error.
    const bool refuseSubkeys =
        kernel::Machine::HasCurrent() && kernel::Machine::Current().Windows() == kernel::WindowsFlavor::NT4;
    return Call(true, [&](RegistryStore& store) {
        const std::vector<std::string_view> names = Names(subKey);
        // Needed besides the check of the ids below, because HKEY_CLASSES_ROOT resolves to an
        // ordinary key without a fixed id.
        if (names.empty() && IsPredefined(key)) throw CallFailure{ERROR_ACCESS_DENIED};
        const KeyId target = Walk(store, Resolve(store, key, false), names);
        // Catches a root reached through an ordinary handle, such as one opened from
        // HKEY_LOCAL_MACHINE with an empty subkey.
        if (target == kLocalMachineId || target == kCurrentUserId) throw CallFailure{ERROR_ACCESS_DENIED};
        if (refuseSubkeys && store.HasChildren(target)) throw CallFailure{ERROR_ACCESS_DENIED};
        store.DeleteKey(target);
    });
}

WinError RegEnumKeyEx(HKEY key, DWORD index, char* name, DWORD* nameLength, char* keyClass, DWORD* classLength) {
    if (name == nullptr || nameLength == nullptr || (keyClass != nullptr && classLength == nullptr))
        return ERROR_INVALID_PARAMETER;
    return Call(false, [&](RegistryStore& store) {
        const auto entry = store.ChildAt(Resolve(store, key, false), index);
        if (!entry) throw CallFailure{ERROR_NO_MORE_ITEMS};
        if (keyClass != nullptr) {
            // The class is copied before the name, so it may already be filled in when the name
            // does not fit. Without a class buffer, just its length is reported.
            if (const WinError error = CopyName(entry->keyClass, keyClass, classLength)) throw CallFailure{error};
        } else if (classLength != nullptr) {
            *classLength = static_cast<DWORD>(entry->keyClass.size());
        }
        if (const WinError error = CopyName(entry->name, name, nameLength)) throw CallFailure{error};
    });
}

WinError RegEnumValue(HKEY key, DWORD index, char* name, DWORD* nameLength, DWORD* type, BYTE* data, DWORD* dataSize) {
    if (name == nullptr || nameLength == nullptr) return ERROR_INVALID_PARAMETER;
    return Call(false, [&](RegistryStore& store) {
        const auto value = store.ValueAt(Resolve(store, key, false), index);
        if (!value) throw CallFailure{ERROR_NO_MORE_ITEMS};
        // A name that does not fit ends the call before type and data are written. Data that does
        // not fit still leaves name, type and the needed size set.
        if (const WinError error = CopyName(value->name, name, nameLength)) throw CallFailure{error};
        if (type != nullptr) *type = value->type;
        if (const WinError error = CopyData(value->data, data, dataSize)) throw CallFailure{error};
    });
}

}  // namespace platform::registry
