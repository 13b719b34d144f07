/*
 * Compares the registry changes a run recorded with the registry as it is now, and plays the
 * records backwards to undo them. CheckRegistry folds the records, oldest first, into one before
 * and left state for each value and one entry for each key the run made, then looks these up in
 * the store and reports differences. Its result goes to UndoRegistry together with the same
 * records, so that values changed since are passed over. The check only reads the store; the undo
 * writes to it and opens no transaction itself. Both reach keys through KeyOf, since records carry
 * full paths and not key ids.
 */
#include "platform/journal/RegistryUndo.h"

#include "platform/journal/ChangeReport.h"
#include "platform/registry/KeyName.h"

#include <map>
#include <optional>

namespace platform::journal {

namespace {

using ValueId = std::pair<std::string, std::string>;

// Any other root gives 0, which KeyOf takes as no key.
registry::KeyId RootKey(std::string_view name) {
    if (registry::FoldName(name) == registry::FoldName("HKEY_LOCAL_MACHINE")) return registry::kLocalMachineId;
    if (registry::FoldName(name) == registry::FoldName("HKEY_CURRENT_USER")) return registry::kCurrentUserId;
    return 0;
}

// The key of a full path; missing keys are made when `create` is set (the last with the
// class given), else none.
std::optional<registry::KeyId> KeyOf(registry::RegistryStore& store, const std::string& path, bool create,
                                     const std::string& keyClass = "") {
    std::vector<std::string_view> names;
    // A path that does not split, or has no parts, gives none even when `create` is set; so does
    // an unknown root below.
    if (registry::SplitKeyPath(path, names) != 0 || names.empty()) return std::nullopt;
    registry::KeyId key = RootKey(names[0]);
    if (key == 0) return std::nullopt;
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (const auto child = store.FindChild(key, names[i])) {
            key = *child;
        } else if (create) {
            // Keys on the way get an empty class. With only HKEY_LOCAL_MACHINE\A present, the path
            // HKEY_LOCAL_MACHINE\A\B\C makes B without a class and C with `keyClass`. A key that
            // exists already keeps the class it has.
            key = store.InsertKey(key, names[i], i + 1 == names.size() ? keyClass : std::string());
        } else {
            return std::nullopt;
        }
    }
    return key;
}

// Both parts are folded, so records whose spellings fold alike count as one value.
ValueId IdOf(const std::string& key, const std::string& name) {
    return {registry::FoldName(key), registry::FoldName(name)};
}

std::string ValueText(const std::optional<RegistryValueData>& value) {
    return value ? RegistryDataText(*value) : "nothing";
}

std::string ValueName(const std::string& key, const std::string& name) {
    return key + " " + (name.empty() ? std::string("@") : "\"" + name + "\"");
}

// One value the run changed: as it was before the run and as the run left it.
struct TouchedValue {
    std::string key;
    std::string name;
    std::optional<RegistryValueData> before;
    std::optional<RegistryValueData> left;
};

// A key the run made: the values and subkeys it wrote there.
struct MadeKey {
    std::string path;
    // Cleared when the run itself deletes the key later, which makes the check skip it.
    bool left = true;
    // Folded names the run set or deleted here, and below them the folded last names of the
    // subkeys it made.
    std::set<std::string> values;
    std::set<std::string> children;
};

// A missing key and a missing value both give none, so a value whose key is gone compares equal to
// one the run deleted.
std::optional<RegistryValueData> ValueNow(registry::RegistryStore& store, const std::string& key,
                                          const std::string& name) {
    const auto id = KeyOf(store, key, false);
    if (!id) return std::nullopt;
    const auto value = store.FindValue(*id, name);
    if (!value) return std::nullopt;
    return RegistryValueData{value->type, value->data};
}

std::string ParentOf(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

std::string LastName(const std::string& path) {
    const std::size_t slash = path.rfind('\\');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

RegistryCheck CheckRegistry(registry::RegistryStore& store, const std::vector<RegistryRecord>& records,
                            const std::string& runName, std::ostream& messages) {
    std::map<ValueId, TouchedValue> values;
    std::vector<ValueId> order;
    std::map<std::string, MadeKey> made;
    for (const RegistryRecord& record : records) {
        const std::string folded = registry::FoldName(record.key);
        if (record.operation == RegistryOperation::KeyCreated) {
            // Assigning replaces an earlier entry, so a key made, deleted and made again starts
            // afresh. The parent notes the new subkey only if the run made the parent too.
            made[folded] = MadeKey{record.key, true, {}, {}};
            if (const auto parent = made.find(registry::FoldName(ParentOf(record.key))); parent != made.end())
                parent->second.children.insert(registry::FoldName(LastName(record.key)));
            continue;
        }
        if (record.operation == RegistryOperation::KeyDeleted) {
            if (const auto key = made.find(folded); key != made.end()) key->second.left = false;
            continue;
        }
        const ValueId id = IdOf(record.key, record.name);
        // Only the first record of a value sets `before`, while each later one overwrites `left`.
        // A value holding "a" that is set to "b" and then deleted ends with "a" before and nothing
        // left.
        auto [found, added] = values.try_emplace(id);
        if (added) {
            order.push_back(id);
            found->second = {record.key, record.name, std::nullopt, std::nullopt};
            if (record.oldPresent) found->second.before = RegistryValueData{record.oldType, record.oldData};
        }
        found->second.left = record.operation == RegistryOperation::ValueSet
                                 ? std::optional(RegistryValueData{record.newType, record.newData})
                                 : std::nullopt;
        // The name stays noted even when the value was deleted: the loop over `order` judges it,
        // and the loop over made keys must not report it twice.
        if (const auto key = made.find(folded); key != made.end()) key->second.values.insert(id.second);
    }

    RegistryCheck check;
    for (const ValueId& id : order) {
        const TouchedValue& value = values[id];
        const auto now = ValueNow(store, value.key, value.name);
        // A value back as it was before the run needs nothing more.
        if (now == value.left || now == value.before) continue;
        messages << ValueName(value.key, value.name) << " was changed after " << runName << ": the run left "
                 << ValueText(value.left) << ", now there is " << ValueText(now) << "\n";
        check.changedValues.insert(id);
        ++check.changed;
    }
    for (const auto& [folded, key] : made) {
        // Keys the run deleted again, and keys no longer in the store, have nothing to look
        // through.
        const auto id = key.left ? KeyOf(store, key.path, false) : std::nullopt;
        if (!id) continue;
        for (const registry::ValueEntry& value : store.Values(*id)) {
            if (key.values.contains(registry::FoldName(value.name))) continue;
            messages << ValueName(key.path, value.name) << " was changed after " << runName
                     << ": the run left nothing, now there is "
                     << RegistryDataText(RegistryValueData{value.type, value.data}) << "\n";
            // Added values and subkeys are counted but not put in `changedValues`: no record of
            // the run touches them, and their presence is what keeps UndoRegistry from deleting
            // the key.
            ++check.changed;
        }
        for (const registry::KeyEntry& child : store.Children(*id)) {
            if (key.children.contains(registry::FoldName(child.name))) continue;
            messages << key.path << "\\" << child.name << " was changed after " << runName
                     << ": the run left nothing, now there is a key\n";
            ++check.changed;
        }
    }
    return check;
}

void UndoRegistry(registry::RegistryStore& store, const std::vector<RegistryRecord>& records,
                  const RegistryCheck& check) {
    // Going backwards makes the oldest record the last word. For nothing to "a", then "a" to "b",
    // the second record puts "a" back and the first deletes the value. A key made before its
    // values is likewise reached after they are gone.
    for (auto record = records.rbegin(); record != records.rend(); ++record) {
        switch (record->operation) {
        case RegistryOperation::KeyCreated:
            if (const auto key = KeyOf(store, record->key, false);
                key && store.Values(*key).empty() && !store.HasChildren(*key))
                store.DeleteKey(*key);
            break;
        // The record of a deleted key holds the key's class in `oldData`.
        case RegistryOperation::KeyDeleted: KeyOf(store, record->key, true, record->oldData); break;
        case RegistryOperation::ValueSet:
        case RegistryOperation::ValueDeleted:
            if (check.changedValues.contains(IdOf(record->key, record->name))) break;
            if (record->oldPresent) {
                // The key is made again if it is missing, as the old value needs a place to go.
                if (const auto key = KeyOf(store, record->key, true))
                    store.SetValue(*key, record->name, static_cast<std::uint32_t>(record->oldType), record->oldData);
            } else if (const auto key = KeyOf(store, record->key, false)) {
                // The value did not exist before the run; if its key is gone as well, nothing is
                // left to do.
                store.DeleteValue(*key, record->name);
            }
            break;
        }
    }
}

}  // namespace platform::journal
