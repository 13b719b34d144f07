/*
 * Merges the keys of a parsed .reg file into the current store within one write transaction, so
 * that an error thrown on the way ends the import as a whole. Missing keys are created from the
 * root down, and nothing is deleted.
 */
#include "platform/registry/RegFile.h"

#include "platform/registry/RegistryAccess.h"

namespace platform::registry {

namespace {

constexpr std::size_t kProgressInterval = 1000;

}  // namespace

RegFileCounts ImportRegFile(const std::vector<RegFileKey>& keys, const RegFileProgress& progress) {
    RegistryStore& store = CurrentStore();
    return store.InTransaction(true, [&] {
        RegFileCounts counts;
        for (const RegFileKey& key : keys) {
            // With create set, PredefinedKey yields an id for each root that the parser can
            // deliver, so the dereference holds.
            KeyId id = *PredefinedKey(store, key.root, true);
            // The parser limits the names alone; here the depth of the root is added, as
            // HKEY_CLASSES_ROOT itself lies below another root.
            if (store.Depth(id) + key.names.size() > kMaxKeyDepth)
                throw StoreError(kernel::ERROR_INVALID_PARAMETER, "key nested too deeply");
            for (const std::string& name : key.names) {
                const std::optional<KeyId> child = store.FindChild(id, name);
                id = child ? *child : store.InsertKey(id, name, "");
            }
            for (const RegFileValue& value : key.values) store.SetValue(id, value.name, value.type, value.data);
            ++counts.keys;
            counts.values += key.values.size();
            if (progress && counts.keys % kProgressInterval == 0) progress(counts.keys, keys.size());
        }
        return counts;
    });
}

}  // namespace platform::registry
