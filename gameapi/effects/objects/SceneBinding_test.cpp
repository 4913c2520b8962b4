// Binding a loaded scene to the first registry entry of its name.
#include "gameapi/effects/objects/SceneBinding.h"

#include "ry2api/rycore/rylang.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Lists three entries on a fresh global list, two of them with names that differ only in case, so
// that list order, case and masks can each decide the match. The old list and language return in
// TearDown.
class SceneBindingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gSceneBindings;
        savedLanguage_ = RyLangGetCurrent();
        gSceneBindings = SceneBindingList{};
        Make(entries_[0], "Bridge", 0x1, 0x1);
        Make(entries_[1], "bridge", 0x4, 0x8);
        Make(entries_[2], "Tower", ~0u, ~0u);
        // Linked only after the Make calls, because Make resets the whole entry, its next pointer
        // included.
        entries_[0].next = &entries_[1];
        entries_[1].next = &entries_[2];
        gSceneBindings.first = &entries_[0];
    }
    void TearDown() override
    {
        gSceneBindings = saved_;
        RyLangSetCurrent(savedLanguage_);
    }
    static void Make(SceneBindingEntry& e, const char* name, uint32_t filterMask, uint32_t languageMask)
    {
        e = SceneBindingEntry{};
        // The entry was zeroed and the copy stops one byte short, so the name stays terminated.
        std::strncpy(e.name, name, sizeof e.name - 1);
        e.masks[0] = filterMask;
        e.masks[1] = languageMask;
    }
    void Clear()
    {
        for (SceneBindingEntry& e : entries_)
            e.scene = nullptr;
    }
    SceneBindingEntry entries_[3];
    SceneBindingList saved_;
    int32_t savedLanguage_ = 0;
    RyGScene* scene_ = reinterpret_cast<RyGScene*>(&entries_); // only stored, never read
};

TEST_F(SceneBindingTest, TheFirstEntryOfTheNameTakesTheSceneUnlessFilteredOut)
{
    SceneBinding_SetByName(0, "BRIDGE", scene_);
    EXPECT_EQ(entries_[0].scene, scene_); // case ignored: the first of two
    EXPECT_EQ(entries_[1].scene, nullptr);

    Clear();
    gSceneBindings.exactNames = 1;
    SceneBinding_SetByName(0, "bridge", scene_);
    EXPECT_EQ(entries_[0].scene, nullptr);
    EXPECT_EQ(entries_[1].scene, scene_);

    // Filtered: the first entry misses filter index 2 and language 3.
    Clear();
    gSceneBindings.exactNames = 0;
    gSceneBindings.filtered = 1;
    gSceneBindings.filterIndex = 34; // bit numbers wrap at 32
    // Index 34 wraps to bit 2, and the second entry's masks 0x4 and 0x8 hold bits 2 and 3. The
    // first entry has bit 0 only, so the search passes over it although its name matches.
    RyLangSetCurrent(3);
    SceneBinding_SetByName(0, "Bridge", scene_);
    EXPECT_EQ(entries_[0].scene, nullptr);
    EXPECT_EQ(entries_[1].scene, scene_);

    Clear();
    RyLangSetCurrent(1);
    // Filtering is still on here. This call and the three after it must all leave the entries
    // alone, so one loop checks them together.
    SceneBinding_SetByName(0, "Bridge", scene_); // language bit 1 is in neither
    SceneBinding_SetByName(0, nullptr, scene_);
    SceneBinding_SetByName(0, "Tower", nullptr);
    SceneBinding_SetByName(0, "Nowhere", scene_);
    for (const SceneBindingEntry& e : entries_)
        EXPECT_EQ(e.scene, nullptr);
}

} // namespace
