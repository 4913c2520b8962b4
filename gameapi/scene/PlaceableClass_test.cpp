// The "Placeable" editor class: its properties over a real placeable, and
// the stub objects its factory makes.
#include "gameapi/scene/PlaceableClass.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/scene/Placeable.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Builds a small registry with the built-in types before defining the class, whose properties name
// types such as "Int" and "VuMtx".
class PlaceableClassTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(EdClassRegistry_Init(&registry_, 4, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry_);
        Placeable_DefineClass(&registry_);
        record_ = EdClassRegistry_FindClass(&registry_, "Placeable");
        ASSERT_NE(record_, nullptr);
    }
    void TearDown() override
    {
        // The properties are deleted first, while the registry that the record came from still
        // exists.
        ed::test::DeleteProperties(record_);
        EdClassRegistry_Free(&registry_);
    }
    EdRef* Property(const char* name)
    {
        EdRef* ref = ed::test::FindProperty(record_, name);
        EXPECT_NE(ref, nullptr) << name;
        return ref;
    }

    EdClassRegistry registry_{};
    EdClassRecord* record_ = nullptr;
};

TEST_F(PlaceableClassTest, PropertiesInOrderWithTheirFlags)
{
    EXPECT_EQ(ed::test::PropertyNames(record_),
              (std::vector<std::string>{"Attributes", "Name", "LEDFile", "Platform", "Mtx"}));
    EXPECT_EQ(Property("LEDFile")->flags & 0x11000100u, 0x11000100u);
    EXPECT_FALSE(Property("LEDFile")->IsSaved());
    EXPECT_EQ(record_->helper, nullptr);
    ASSERT_NE(record_->factory, nullptr);
    // The second word of the context is the scene slot, so the stub made from it must report 7.
    const EdCreationContext context{1, 7, 0};
    // The factory returns the address of the Placeable part as a void pointer, so it is cast back
    // to exactly that type. The virtual destructor then lets the pointer delete the stub.
    std::unique_ptr<Placeable> stub(static_cast<Placeable*>(record_->factory->CreateObject(
        const_cast<EdCreationContext*>(&context))));
    ASSERT_NE(stub, nullptr);
    EXPECT_EQ(stub->GetSceneIndex(), 7);
}

TEST_F(PlaceableClassTest, NameAndMatrixGoThroughThePlaceable)
{
    PlaceableStub object(3);
    void* raw = static_cast<Placeable*>(&object);
    ASSERT_EQ(Property("Name")->SetValue(raw, ED_TYPE_STRING, "Door_01", 253), 1);
    EXPECT_STREQ(object.GetName(), "Door_01");
    // Four bytes hold three characters and the terminator, so "Door_01" is cut to "Doo".
    char name[4] = {};
    Property("Name")->GetValue(raw, ED_TYPE_STRING, name, sizeof name);
    EXPECT_STREQ(name, "Doo");
    Property("Name")->SetValue(raw, ED_TYPE_STRING, "", 253);
    // The stored name is really gone; "No_Name" is only what GetName answers for a null name.
    EXPECT_EQ(object.name, nullptr);
    EXPECT_STREQ(object.GetName(), "No_Name");

    // The rows have length 2, which is accepted: only rows without length are replaced, so scale
    // survives the round trip byte for byte.
    float m[16] = {2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 5, 6, 7, 1};
    Property("Mtx")->SetValue(raw, ED_TYPE_MTX, m, 64);
    float back[16] = {};
    Property("Mtx")->GetValue(raw, ED_TYPE_MTX, back, 64);
    EXPECT_EQ(std::memcmp(back, m, sizeof m), 0);
    // A rotation row without length gives the identity.
    const float flat[16] = {1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 5, 6, 7, 1};
    // The second row is all zero. Element 5 becoming 1 shows the identity, and element 12 dropping
    // from 5 to 0 shows that the position was replaced too.
    Property("Mtx")->SetValue(raw, ED_TYPE_MTX, flat, 64);
    object.GetMatrix(back);
    EXPECT_EQ(back[5], 1.0f);
    EXPECT_EQ(back[12], 0.0f);

    uint8_t slot = 0;
    // The slot given to the constructor is read straight from its byte member.
    Property("LEDFile")->GetValue(raw, ED_TYPE_CHAR, &slot, 1);
    EXPECT_EQ(slot, 3);
    const uint32_t attributes = 0x10000000;
    Property("Attributes")->SetValue(raw, ED_TYPE_INT, &attributes, 4);
    EXPECT_EQ(object.spareWord, attributes);
}

} // namespace
