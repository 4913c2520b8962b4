// The effect and particle holder classes: where they register, their
// properties in order and which of them are runtime-only.
#include "gameapi/editor/HolderClasses.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

TEST(HolderClasses, BothRegisterAsPlaceablesWithRuntimeOnlyState)
{
    EdClassRegistry registry{};
    ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
    EdClassRegistry_AddBuiltinTypes(&registry);
    // Placeable goes first because the holder classes look it up while they are being defined;
    // otherwise "Placeable" would be absent from both property lists.
    Placeable_DefineClass(&registry);
    ParticlesHolder_DefineClass(&registry);
    PartsHolder_DefineClass(&registry);
    struct Case {
        const char* name;
        EdClassInterface* helper;
        int32_t manager;
        std::vector<std::string> properties;
    };
    // The cases follow the order of the define calls above, since the placeable number checked
    // below counts up in registration order: ParticlesHolder 0, PartsHolder 1.
    const Case cases[] = {
        {"ParticlesHolder", ParticlesHelper_Get(), kManagerParticles,
         {"Placeable", "Type", "Particles Per Second", "StateAtInit", "State", "Fixed Effect(Damage)"}},
        {"PartsHolder", PartsHelper_Get(), kManagerParts,
         {"Placeable", "Type", "Parts Per Second", "StateAtInit", "State", "Scale"}},
    };
    int32_t number = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EdClassRecord* record = EdClassRegistry_FindClass(&registry, c.name);
        ASSERT_NE(record, nullptr);
        EXPECT_STREQ(record->menuPath, "Level Editor.Placeable");
        EXPECT_EQ(record->helper, c.helper);
        EXPECT_EQ(c.helper->classRecord, record);
        EXPECT_EQ(c.helper->managedSlot, c.manager);
        // Masking with both bits checks that each is set and ignores other class flags. One is
        // passed to AddClass, the other is added at the end of the definition.
        EXPECT_EQ(record->classFlags & (0x8000000u | ED_CLASS_MANAGED), 0x8000000u | ED_CLASS_MANAGED);
        EXPECT_EQ(c.helper->placeableNumber, number++);
        EXPECT_EQ(ed::test::PropertyNames(record), c.properties);
        // State exists only at run time, while StateAtInit must remain saved.
        EXPECT_NE(ed::test::FindProperty(record, "State")->flags & ED_REF_NOT_SAVED, 0u);
        EXPECT_EQ(ed::test::FindProperty(record, "StateAtInit")->flags & ED_REF_NOT_SAVED, 0u);
        EXPECT_EQ(ed::test::FindProperty(record, "Type")->size, 32);
        ed::test::DeleteProperties(record);
        // The helper is a static that outlives this local registry, so its record pointer is
        // cleared before the registry is freed.
        c.helper->classRecord = nullptr;
    }
    ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, "Placeable"));
    EdClassRegistry_Free(&registry);
}

} // namespace
