// Run-time class records: creation by name without regard to case, the walk of all
// records, and the class and bases an object knows.
#include "platform/gui/RuntimeClass.h"

#include <gtest/gtest.h>

#include <memory>

namespace platform::gui::test {
namespace {

// A base that has a record but cannot be created by name, and two classes below it.
class Vehicle : public Object {
public:
    static const RuntimeClass classVehicle;
    const RuntimeClass* GetRuntimeClass() const override { return &classVehicle; }
};

class Bicycle : public Vehicle {
public:
    static const RuntimeClass classBicycle;
    const RuntimeClass* GetRuntimeClass() const override { return &classBicycle; }
};

class Tricycle : public Vehicle {
public:
    static const RuntimeClass classTricycle;
    const RuntimeClass* GetRuntimeClass() const override { return &classTricycle; }
};

const RuntimeClass Vehicle::classVehicle = {"Vehicle", sizeof(Vehicle), &Object::classObject, nullptr};
const RuntimeClass Bicycle::classBicycle = {"Bicycle", sizeof(Bicycle), &Vehicle::classVehicle, &CreateByName<Bicycle>};
const RuntimeClass Tricycle::classTricycle = {"Tricycle", sizeof(Tricycle), &Vehicle::classVehicle,
                                              &CreateByName<Tricycle>};
const ClassRegistration vehicleRegistration(Vehicle::classVehicle);
const ClassRegistration bicycleRegistration(Bicycle::classBicycle);
const ClassRegistration tricycleRegistration(Tricycle::classTricycle);

TEST(RuntimeClassTest, FindsCreatableClassesByNameWithoutRegardToCase) {
    EXPECT_EQ(FindCreatableClass("bICYCLE"), &Bicycle::classBicycle);
    EXPECT_EQ(FindCreatableClass("tricycle"), &Tricycle::classTricycle);
    // Vehicle has a record but cannot be created by name.
    EXPECT_EQ(FindCreatableClass("Vehicle"), nullptr);
    EXPECT_EQ(FindCreatableClass("Bicycle "), nullptr);
    EXPECT_EQ(FindCreatableClass("Bicycl\xC9"), nullptr);
    bool listed = false;
    for (const RuntimeClass* record : RuntimeClasses()) listed = listed || record == &Vehicle::classVehicle;
    EXPECT_TRUE(listed);
}

TEST(RuntimeClassTest, CreatedObjectsKnowTheirClassAndItsBases) {
    std::unique_ptr<Object> object(Bicycle::classBicycle.CreateObject());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->GetRuntimeClass(), &Bicycle::classBicycle);
    EXPECT_TRUE(object->IsKindOf(Vehicle::classVehicle));
    EXPECT_TRUE(object->IsKindOf(Object::classObject));
    EXPECT_FALSE(object->IsKindOf(Tricycle::classTricycle));
    EXPECT_FALSE(Bicycle::classBicycle.IsDerivedFrom(Tricycle::classTricycle));
    EXPECT_EQ(Vehicle::classVehicle.CreateObject(), nullptr);
}

}  // namespace
}  // namespace platform::gui::test
