/*
 * Keeps one program-wide list of class records, filled by ClassRegistration constructors and
 * searched by name, while ancestry is answered by following base links.
 */
#include "platform/gui/RuntimeClass.h"

#include "platform/kernel/CharCase.h"

#include <vector>

namespace platform::gui {

namespace {

// Built on first use, so that registrations in any file's static initialisation find it.
std::vector<const RuntimeClass*>& Records() {
    static std::vector<const RuntimeClass*> records;
    return records;
}

}  // namespace

const RuntimeClass Object::classObject = {"Object", sizeof(Object), nullptr, nullptr};

bool RuntimeClass::IsDerivedFrom(const RuntimeClass& base) const {
    for (const RuntimeClass* record = this; record != nullptr; record = record->baseClass) {
        // Records are compared by address, and the walk starts at the record itself, so a class
        // counts as derived from itself.
        if (record == &base) return true;
    }
    return false;
}

// Only the address is stored, so the record must outlive the list's use.
ClassRegistration::ClassRegistration(const RuntimeClass& record) { Records().push_back(&record); }

std::span<const RuntimeClass* const> RuntimeClasses() { return Records(); }

const RuntimeClass* FindCreatableClass(std::string_view name) {
    for (const RuntimeClass* record : Records()) {
        if (record->IsCreatable() && kernel::EqualsIgnoreCase(record->className, name)) return record;
    }
    return nullptr;
}

}  // namespace platform::gui
