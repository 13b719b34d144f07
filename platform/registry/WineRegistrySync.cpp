// The exchange reads everything first, so a damaged file changes nothing; then it changes
// the registry in one transaction and commits it before Wine's files are replaced, so an
// interrupted exchange leaves changes that the next one still finds on one side.
#include "platform/registry/WineRegistrySync.h"

#include "platform/kernel/FileReplacement.h"
#include "platform/kernel/Machine.h"
#include "platform/kernel/QuotedPath.h"
#include "platform/registry/IniFileMapping.h"
#include "platform/registry/KeyName.h"
#include "platform/registry/RegistryAccess.h"
#include "platform/registry/WineRegistryText.h"

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <system_error>

namespace platform::registry {

namespace fs = std::filesystem;

namespace {

struct RootFile {
    KeyId root;
    const char* name;
    const char* relativeTo;
};

// The roots as Wine 8 names them in its files.
constexpr RootFile kRootFiles[] = {
    {kLocalMachineId, "system.reg", "REGISTRY\\\\Machine"},
    {kCurrentUserId, "user.reg", "REGISTRY\\\\User\\\\S-1-5-21-0-0-0-1000"},
};
constexpr const char* kDefaultUserFile = "userdef.reg";
constexpr const char* kDefaultUserRelativeTo = "REGISTRY\\\\User\\\\.Default";
constexpr const char* kStateDirectory = ".wine-sync";

constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ull;

// Wine takes a registry file without "#arch" for a 32-bit prefix; a new one gets the kind
// that WINEARCH asks for, as Wine makes new prefixes, 64-bit unless it says win32.
std::string NewPrefixArch() {
    const char* arch = std::getenv("WINEARCH");
    return arch != nullptr && std::string_view(arch) == "win32" ? "win32" : "win64";
}

std::uint64_t NowFileTime() {
    const auto since1970 = std::chrono::system_clock::now().time_since_epoch();
    return kFileTimeOf1970 +
           static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::microseconds>(since1970).count()) * 10;
}

std::optional<WineRegistryFile> ReadWineFile(const fs::path& file) {
    std::error_code error;
    if (!fs::exists(file, error)) return std::nullopt;
    const std::uintmax_t size = fs::file_size(file, error);
    if (error) throw WineSyncError("cannot read " + kernel::QuotedPath(file) + ": " + error.message());
    if (size > kMaxWineFileSize) throw WineSyncError(kernel::QuotedPath(file) + " is larger than 256 MiB");
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw WineSyncError("cannot read " + kernel::QuotedPath(file));
    try {
        return ParseWineRegistry(text.str());
    } catch (const WineRegistryError& bad) {
        throw WineSyncError(kernel::QuotedPath(file) + ": line " + std::to_string(bad.Line()) + ": " + bad.Reason());
    }
}

// Whole or not at all; a file whose text would not change is not touched.
bool WriteWineFile(const fs::path& file, const std::string& text) {
    std::error_code error;
    if (fs::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream old;
        old << in.rdbuf();
        if (in && old.str() == text) return false;
    }
    if (const kernel::WinError failure = kernel::FileReplacement::ReplaceHost(file, text))
        throw WineSyncError("cannot write " + kernel::QuotedPath(file) + " (error " + std::to_string(failure) + ")");
    return true;
}

// The keys under a root in Wine's form, parents before children, and their row ids.
class RegistryTree {
public:
    RegistryTree(RegistryStore& store, KeyId root) : store_(store), root_(root) { Walk(root, u""); }

    const std::vector<WineKey>& Keys() const { return keys_; }

    // Makes the registry hold the merged keys: the keys it has beyond them are deleted,
    // the values of each key made equal. Returns how many keys and values changed.
    std::size_t Apply(const std::vector<WineKey>& merged) {
        std::size_t changes = 0;
        std::set<std::string> kept;
        for (const WineKey& key : merged) kept.insert(RegistryIdentity(key.path));
        for (const WineKey& key : keys_) {
            const KeyId id = ids_.at(RegistryIdentity(key.path));
            if (kept.contains(RegistryIdentity(key.path)) || !store_.KeyExists(id)) continue;
            store_.DeleteKey(id);
            ++changes;
        }
        for (const WineKey& key : merged) changes += ApplyKey(key);
        return changes;
    }

private:
    void Walk(KeyId parent, const std::u16string& parentPath) {
        for (const KeyEntry& child : store_.Children(parent)) {
            WineKey key;
            key.path = parentPath.empty() ? WineOfAnsi(child.name) : parentPath + u'\\' + WineOfAnsi(child.name);
            if (!child.keyClass.empty()) key.keyClass = WineOfAnsi(child.keyClass);
            for (const ValueEntry& value : store_.Values(child.id))
                key.values.push_back({WineOfAnsi(value.name), value.type, WineDataOfAnsi(value.type, value.data)});
            ids_[RegistryIdentity(key.path)] = child.id;
            const std::u16string path = key.path;
            keys_.push_back(std::move(key));
            Walk(child.id, path);
        }
    }

    std::size_t ApplyKey(const WineKey& key) {
        std::size_t changes = 0;
        const std::string identity = RegistryIdentity(key.path);
        KeyId id = 0;
        if (const auto found = ids_.find(identity); found != ids_.end()) {
            id = found->second;
        } else {
            const std::size_t slash = key.path.rfind(u'\\');
            const KeyId parent =
                slash == std::u16string::npos ? root_ : ids_.at(RegistryIdentity(key.path.substr(0, slash)));
            const std::u16string name = slash == std::u16string::npos ? key.path : key.path.substr(slash + 1);
            id = store_.InsertKey(parent, AnsiOfWine(name), key.keyClass ? AnsiOfWine(*key.keyClass) : "");
            ids_[identity] = id;
            ++changes;
        }
        std::map<std::string, ValueEntry> wanted;
        for (const WineValue& value : key.values) {
            if (!RegistryCanName(value.name)) continue;
            const std::string name = AnsiOfWine(value.name);
            wanted[FoldName(name)] = {0, name, value.type, AnsiDataOfWine(value.type, value.data)};
        }
        std::map<std::string, ValueEntry> held;
        for (ValueEntry& value : store_.Values(id)) held[FoldName(value.name)] = std::move(value);
        for (const auto& [folded, value] : held) {
            if (wanted.contains(folded)) continue;
            store_.DeleteValue(id, value.name);
            ++changes;
        }
        for (const WineValue& value : key.values) {
            if (!RegistryCanName(value.name)) continue;
            const ValueEntry& want = wanted.at(RegistryIdentity(value.name));
            const auto old = held.find(RegistryIdentity(value.name));
            if (old != held.end() && old->second.type == want.type && old->second.data == want.data) continue;
            store_.SetValue(id, want.name, want.type, want.data);
            held[RegistryIdentity(value.name)] = want;
            ++changes;
        }
        return changes;
    }

    RegistryStore& store_;
    KeyId root_;
    std::vector<WineKey> keys_;
    std::map<std::string, KeyId> ids_;
};

struct RootExchange {
    fs::path file;
    fs::path state;
    std::optional<WineRegistryFile> theirs;
    std::optional<WineRegistryFile> base;
    WineRegistryFile merged;
};

}  // namespace

bool HasWineRegistry(const fs::path& machine) {
    std::error_code error;
    return fs::is_regular_file(machine / kRootFiles[0].name, error);
}

namespace {

// writeWineFiles false: the registry takes Wine's files, which stay as they are.
WineExchange Exchange(WinePrecedence precedence, bool writeWineFiles) {
    const fs::path machine = kernel::Machine::Current().Directory();
    std::vector<RootExchange> exchanges;
    for (const RootFile& root : kRootFiles) {
        RootExchange exchange;
        exchange.file = machine / root.name;
        exchange.state = machine / kStateDirectory / root.name;
        exchange.theirs = ReadWineFile(exchange.file);
        // Without Wine's file there is nothing of Wine's to compare: a removed file must
        // not read as Wine having deleted every key.
        if (exchange.theirs) exchange.base = ReadWineFile(exchange.state);
        exchanges.push_back(std::move(exchange));
    }
    // The mapped sections of the INI files are the registry's as well before the merge.
    if (writeWineFiles) IniSectionsToRegistry();

    WineExchange counts;
    const std::uint64_t now = NowFileTime();
    RegistryStore& store = CurrentStore();
    store.InTransaction(true, [&] {
        for (std::size_t i = 0; i < exchanges.size(); ++i) {
            RootExchange& exchange = exchanges[i];
            RegistryTree tree(store, kRootFiles[i].root);
            WineMergeResult result =
                MergeWineRegistry(exchange.theirs ? &*exchange.theirs : nullptr,
                                  exchange.base ? &*exchange.base : nullptr, tree.Keys(), precedence, now);
            if (!exchange.theirs) {
                result.file.relativeTo = kRootFiles[i].relativeTo;
                result.file.arch = NewPrefixArch();
            }
            counts.registryChanges += tree.Apply(result.registry);
            exchange.merged = std::move(result.file);
        }
    });

    std::error_code error;
    fs::create_directories(machine / kStateDirectory, error);
    if (error)
        throw WineSyncError("cannot create " + kernel::QuotedPath(machine / kStateDirectory) + ": " + error.message());
    if (!writeWineFiles) {
        // The state is what Wine's files hold, so that what the registry has beyond them
        // goes to them at the next exchange.
        for (const RootExchange& exchange : exchanges)
            if (exchange.theirs) WriteWineFile(exchange.state, WriteWineRegistry(*exchange.theirs));
        return counts;
    }
    for (RootExchange& exchange : exchanges) {
        counts.keysInFiles += exchange.merged.keys.size();
        // Nothing of the registry's to carry: Wine's file stays byte for byte as Wine wrote
        // it, even where this writer would list a key or a value differently.
        if (exchange.theirs && SameForRegistry(*exchange.theirs, exchange.merged)) {
            exchange.merged = *exchange.theirs;
            continue;
        }
        if (WriteWineFile(exchange.file, WriteWineRegistry(exchange.merged))) ++counts.filesWritten;
    }
    const fs::path defaultUser = machine / kDefaultUserFile;
    if (!fs::exists(defaultUser, error)) {
        WineRegistryFile file = exchanges[1].merged;
        file.relativeTo = kDefaultUserRelativeTo;
        if (WriteWineFile(defaultUser, WriteWineRegistry(file))) ++counts.filesWritten;
    }
    // The state is written last: until it is, the next exchange compares with the older one
    // and finds the same changes again.
    for (const RootExchange& exchange : exchanges) WriteWineFile(exchange.state, WriteWineRegistry(exchange.merged));
    // What Wine's side changed in mapped keys reaches the INI files the scripts read.
    RegistryToIniSections();
    return counts;
}

}  // namespace

WineExchange ExchangeWineRegistry(WinePrecedence precedence) { return Exchange(precedence, true); }

bool ImportWineRegistryOnFirstUse() {
    const fs::path machine = kernel::Machine::Current().Directory();
    std::error_code error;
    if (fs::exists(machine / "registry.db", error) || !HasWineRegistry(machine)) return false;
    Exchange(WinePrecedence::WineFiles, false);
    return true;
}

}  // namespace platform::registry
