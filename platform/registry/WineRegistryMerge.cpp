// Keys are matched by their names as the registry compares them (code page 1252, without
// regard to case). The registry's side is compared with the base in the registry's form,
// so that text it cannot hold exactly counts as unchanged and keeps Wine's exact form.
#include "platform/registry/WineRegistryMerge.h"

#include "platform/registry/Registry.h"
#include "platform/registry/WineRegistryText.h"

#include <algorithm>
#include <deque>
#include <map>
#include <set>

namespace platform::registry {

namespace {

constexpr std::uint64_t kFileTimeOf1970 = 116444736000000000ull;
constexpr std::uint64_t kFileTimePerSecond = 10000000ull;
constexpr std::u16string_view kLinkValueName = u"SymbolicLinkValue";
constexpr std::uint32_t kRegLink = 6;

std::string Identity(std::u16string_view name) { return RegistryIdentity(name); }

std::u16string ParentPath(std::u16string_view path) {
    const std::size_t end = path.rfind(u'\\');
    return end == std::u16string_view::npos ? std::u16string() : std::u16string(path.substr(0, end));
}

// One side's keys by identity, completed with the parents that its listed keys imply. A key
// listed once is pointed to where it lies; only implied parents and keys listed twice are
// made here, so that a large file is not held twice over.
struct Side {
    struct Entry {
        std::string identity;
        // A key of Wine's file whose path the registry cannot name: it stays as it is.
        const WineKey* passthrough = nullptr;
    };
    // The key where it lies, or the one made here for it.
    struct Held {
        const WineKey* listed = nullptr;
        WineKey* made = nullptr;
        const WineKey* Get() const { return made != nullptr ? made : listed; }
    };
    std::map<std::string, Held> keys;
    std::deque<WineKey> made;
    std::vector<Entry> order;

    const WineKey* Find(const std::string& identity) const {
        const auto found = keys.find(identity);
        return found == keys.end() ? nullptr : found->second.Get();
    }

    void Add(const WineKey& key, bool keepInexact) {
        if (!RegistryCanName(key.path)) {
            if (keepInexact) order.push_back({"", &key});
            return;
        }
        for (std::size_t end = key.path.find(u'\\'); end != std::u16string::npos; end = key.path.find(u'\\', end + 1)) {
            const std::u16string_view parentPath = std::u16string_view(key.path).substr(0, end);
            const std::string identity = Identity(parentPath);
            if (keys.contains(identity)) continue;
            WineKey& parent = made.emplace_back();
            parent.path = parentPath;
            keys.emplace(identity, Held{nullptr, &parent});
            order.push_back({identity, nullptr});
        }
        const std::string identity = Identity(key.path);
        const auto [found, inserted] = keys.try_emplace(identity, Held{&key, nullptr});
        if (inserted) {
            order.push_back({identity, nullptr});
            return;
        }
        // A key listed twice (or after a subkey implied it): its lines add to the key, as
        // Wine reads them.
        Held& held = found->second;
        if (held.made == nullptr) held.made = &made.emplace_back(*held.listed);
        WineKey& existing = *held.made;
        existing.modified = key.modified;
        if (key.time) existing.time = key.time;
        if (key.keyClass) existing.keyClass = key.keyClass;
        existing.link = existing.link || key.link;
        existing.otherOptions.insert(existing.otherOptions.end(), key.otherOptions.begin(), key.otherOptions.end());
        for (const WineValue& value : key.values) {
            const auto same = std::find_if(existing.values.begin(), existing.values.end(),
                                           [&](const WineValue& old) { return old.name == value.name; });
            if (same != existing.values.end())
                *same = value;
            else
                existing.values.push_back(value);
        }
    }
};

Side SideOf(const std::vector<WineKey>& keys, bool keepInexact) {
    Side side;
    for (const WineKey& key : keys) side.Add(key, keepInexact);
    return side;
}

using ValueIndex = std::map<std::string, const WineValue*>;

// The values the registry can name, by identity.
ValueIndex Index(const WineKey* key) {
    ValueIndex index;
    if (key == nullptr) return index;
    for (const WineValue& value : key->values)
        if (RegistryCanName(value.name)) index[Identity(value.name)] = &value;
    return index;
}

const WineValue* At(const ValueIndex& index, const std::string& identity) {
    const auto found = index.find(identity);
    return found == index.end() ? nullptr : found->second;
}

bool SameInRegistry(const WineValue* a, const WineValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return a->type == b->type && AnsiDataOfWine(a->type, a->data) == AnsiDataOfWine(b->type, b->data);
}

bool SameExactly(const WineValue* a, const WineValue* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return *a == *b;
}

std::string AnsiClass(const WineKey* key) {
    return key != nullptr && key->keyClass ? AnsiOfWine(*key->keyClass) : std::string();
}

// Whether the registry's key holds what the base held, compared in the registry's form.
bool UnchangedInRegistry(const WineKey& ours, const WineKey& base) {
    const ValueIndex now = Index(&ours);
    const ValueIndex then = Index(&base);
    if (now.size() != then.size() || AnsiClass(&ours) != AnsiClass(&base)) return false;
    return std::all_of(now.begin(), now.end(),
                       [&](const auto& entry) { return SameInRegistry(entry.second, At(then, entry.first)); });
}

bool UnchangedInFile(const WineKey& theirs, const WineKey& base) {
    auto sorted = [](std::vector<WineValue> values) {
        std::sort(values.begin(), values.end(), [](const WineValue& a, const WineValue& b) { return a.name < b.name; });
        return values;
    };
    return theirs.keyClass == base.keyClass && sorted(theirs.values) == sorted(base.values);
}

bool Present(const WineKey* base, const WineKey* ours, const WineKey* theirs) {
    if (base == nullptr) return ours != nullptr || theirs != nullptr;
    if (ours != nullptr && theirs != nullptr) return true;
    if (ours == nullptr && theirs == nullptr) return false;
    // Deleted on one side: gone, unless the other side changed it since.
    if (ours == nullptr) return !UnchangedInFile(*theirs, *base);
    return !UnchangedInRegistry(*ours, *base);
}

// Whether a key lies below one of the keys named (by identity): a key the registry cannot
// name goes with the deleted key it lies under.
bool BelowAny(std::u16string_view path, const std::set<std::string>& keys) {
    if (keys.empty()) return false;
    for (std::size_t end = path.find(u'\\'); end != std::u16string_view::npos; end = path.find(u'\\', end + 1)) {
        const std::u16string_view ancestor = path.substr(0, end);
        if (RegistryCanName(ancestor) && keys.contains(Identity(ancestor))) return true;
    }
    return false;
}

class Merger {
public:
    Merger(WinePrecedence precedence, std::uint64_t now) : precedence_(precedence), now_(now) {}

    WineKey Key(const WineKey* base, const WineKey* ours, const WineKey* theirs) const {
        const ValueIndex b = Index(base);
        const ValueIndex o = Index(ours);
        const ValueIndex t = Index(theirs);
        WineKey merged;
        std::set<std::string> seen;
        // Wine's order first, then what the registry adds.
        for (const WineKey* key : {theirs, ours}) {
            if (key == nullptr) continue;
            for (const WineValue& value : key->values) {
                // Values that the registry cannot name stay as Wine's file holds them.
                if (!RegistryCanName(value.name)) {
                    merged.values.push_back(value);
                    continue;
                }
                const std::string identity = Identity(value.name);
                if (!seen.insert(identity).second) continue;
                if (const WineValue* chosen = Choose(At(b, identity), At(o, identity), At(t, identity)))
                    merged.values.push_back(*chosen);
            }
        }
        merged.keyClass = Class(base, ours, theirs);

        if (theirs != nullptr && merged.values == theirs->values && merged.keyClass == theirs->keyClass) return *theirs;
        merged.path = theirs != nullptr ? theirs->path : ours->path;
        merged.time = now_;
        merged.modified = UnixSecondsOfFileTime(now_);
        if (theirs != nullptr) {
            merged.link = theirs->link;
            merged.otherOptions = theirs->otherOptions;
        } else {
            merged.link = std::any_of(merged.values.begin(), merged.values.end(), [](const WineValue& value) {
                return value.type == kRegLink && Identity(value.name) == Identity(kLinkValueName);
            });
        }
        return merged;
    }

private:
    const WineValue* Choose(const WineValue* base, const WineValue* ours, const WineValue* theirs) const {
        if (SameInRegistry(ours, base)) return theirs;
        if (SameExactly(theirs, base)) return ours;
        if (SameInRegistry(ours, theirs)) return theirs;
        return precedence_ == WinePrecedence::Registry ? ours : theirs;
    }

    std::optional<std::u16string> Class(const WineKey* base, const WineKey* ours, const WineKey* theirs) const {
        const std::optional<std::u16string> none;
        const auto& t = theirs != nullptr ? theirs->keyClass : none;
        std::optional<std::u16string> o;
        if (ours != nullptr && ours->keyClass && !ours->keyClass->empty()) o = ours->keyClass;
        if (AnsiClass(ours) == AnsiClass(base)) return t;
        if (theirs != nullptr && base != nullptr && t == base->keyClass) return o;
        return precedence_ == WinePrecedence::Registry || theirs == nullptr ? o : t;
    }

    WinePrecedence precedence_;
    std::uint64_t now_;
};

}  // namespace

bool SameForRegistry(const WineRegistryFile& a, const WineRegistryFile& b) {
    const Side first = SideOf(a.keys, false);
    const Side second = SideOf(b.keys, false);
    if (first.keys.size() != second.keys.size()) return false;
    return std::all_of(first.keys.begin(), first.keys.end(), [&](const auto& entry) {
        const WineKey* other = second.Find(entry.first);
        return other != nullptr && UnchangedInRegistry(*entry.second.Get(), *other) &&
               UnchangedInRegistry(*other, *entry.second.Get());
    });
}

std::uint64_t UnixSecondsOfFileTime(std::uint64_t fileTime) {
    return fileTime < kFileTimeOf1970 ? 0 : (fileTime - kFileTimeOf1970) / kFileTimePerSecond;
}

WineMergeResult MergeWineRegistry(const WineRegistryFile* theirs, const WineRegistryFile* base,
                                  const std::vector<WineKey>& ours, WinePrecedence precedence, std::uint64_t now) {
    static const std::vector<WineKey> kNoKeys;
    const Side t = SideOf(theirs != nullptr ? theirs->keys : kNoKeys, true);
    const Side b = SideOf(base != nullptr ? base->keys : kNoKeys, false);
    const Side o = SideOf(ours, false);
    const Merger merger(precedence, now);

    std::vector<Side::Entry> order = t.order;
    for (const Side::Entry& entry : o.order)
        if (t.Find(entry.identity) == nullptr) order.push_back(entry);

    std::map<std::string, WineKey> present;
    std::set<std::string> parents;
    std::set<std::string> deleted;
    for (const Side::Entry& entry : order) {
        if (entry.passthrough != nullptr) {
            parents.insert(Identity(ParentPath(entry.passthrough->path)));
            continue;
        }
        const WineKey* baseKey = b.Find(entry.identity);
        const WineKey* oursKey = o.Find(entry.identity);
        const WineKey* theirsKey = t.Find(entry.identity);
        if (!Present(baseKey, oursKey, theirsKey)) {
            if (baseKey != nullptr) deleted.insert(entry.identity);
            continue;
        }
        WineKey key = merger.Key(baseKey, oursKey, theirsKey);
        parents.insert(Identity(ParentPath(key.path)));
        present.emplace(entry.identity, std::move(key));
    }
    // A key kept under a parent that the other side deleted keeps its parent.
    std::vector<std::u16string> kept;
    for (const auto& [identity, key] : present) kept.push_back(key.path);
    for (const std::u16string& path : kept) {
        for (std::size_t end = path.find(u'\\'); end != std::u16string::npos; end = path.find(u'\\', end + 1)) {
            WineKey parent;
            parent.path = path.substr(0, end);
            parent.time = now;
            parent.modified = UnixSecondsOfFileTime(now);
            present.try_emplace(Identity(parent.path), std::move(parent));
        }
    }

    WineMergeResult result;
    if (theirs != nullptr) {
        result.file.relativeTo = theirs->relativeTo;
        result.file.arch = theirs->arch;
        result.file.otherOptions = theirs->otherOptions;
    }
    for (const Side::Entry& entry : order) {
        if (entry.passthrough != nullptr) {
            if (!BelowAny(entry.passthrough->path, deleted)) result.file.keys.push_back(*entry.passthrough);
            continue;
        }
        const auto found = present.find(entry.identity);
        if (found == present.end()) continue;
        const WineKey& key = found->second;
        // Wine saves a key that only holds other keys through its subkeys alone.
        if (key.values.empty() && !key.keyClass && !key.link && key.otherOptions.empty() &&
            parents.contains(entry.identity))
            continue;
        result.file.keys.push_back(key);
    }
    // The last use of the merged keys: they move, so a large registry is not held once more.
    for (const Side::Entry& entry : order) {
        const auto found = entry.passthrough == nullptr ? present.find(entry.identity) : present.end();
        if (found != present.end()) result.registry.push_back(std::move(found->second));
    }
    std::stable_sort(result.registry.begin(), result.registry.end(), [](const WineKey& a, const WineKey& c) {
        return std::count(a.path.begin(), a.path.end(), u'\\') < std::count(c.path.begin(), c.path.end(), u'\\');
    });
    return result;
}

}  // namespace platform::registry
