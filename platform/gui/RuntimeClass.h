// Run-time class records: each names a class, links its base and may create an object of it
// by name; the records of the whole program can be walked.
#pragma once

#include <cstddef>
#include <span>
#include <string_view>

namespace platform::gui {

class Object;

struct RuntimeClass {
    const char* className;
    std::size_t objectSize;
    const RuntimeClass* baseClass;
    // None for classes that cannot be created by name.
    Object* (*createObject)();

    bool IsDerivedFrom(const RuntimeClass& base) const;
    bool IsCreatable() const { return createObject != nullptr; }
    // A new object of the class, or none when it cannot be created by name.
    Object* CreateObject() const { return IsCreatable() ? createObject() : nullptr; }
};

// The root of the classes that have records.
class Object {
public:
    static const RuntimeClass classObject;

    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    virtual const RuntimeClass* GetRuntimeClass() const { return &classObject; }
    bool IsKindOf(const RuntimeClass& base) const { return GetRuntimeClass()->IsDerivedFrom(base); }
};

// The creation function of a record: Object* (*)() for a class with a default constructor.
template <typename T>
Object* CreateByName() {
    return new T;
}

// Enters a record into the program's list; a class's source file holds one of these
// beside its record, so the list is complete once the program has started.
class ClassRegistration {
public:
    explicit ClassRegistration(const RuntimeClass& record);
};

// Every registered record, in the order of registration.
std::span<const RuntimeClass* const> RuntimeClasses();

// The record of a class that can be created by name, the name compared without regard
// to case; none when there is no such class.
const RuntimeClass* FindCreatableClass(std::string_view name);

}  // namespace platform::gui
