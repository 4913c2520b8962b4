#include "gameapi/gui/GUIMenu.h"

#include <gtest/gtest.h>

namespace {

constexpr int32_t kUp = 11, kDown = 12, kLeft = 13, kRight = 14;

TEST(GUIMenuEntryData, IntegerValueStepsClampsAndWraps)
{
    struct Case {
        const char* what;
        int32_t start;
        uint32_t flags;
        int32_t code;
        int32_t end;
        bool changed;
    };
    const Case cases[] = {
        {"raise past max wraps", 9, GUIMenuEntryData::kWrap, kRight, 0, true},
        {"raise past max stops", 9, 0, kRight, 9, false},
        {"lower past min wraps", 0, GUIMenuEntryData::kWrap, kLeft, 9, true},
        {"lower past min stops", 0, 0, kLeft, 0, false},
        {"up without up/down flag", 4, 0, kUp, 4, false},
        {"other code", 4, 0, 5, 4, false},
    };
    for (const Case& c : cases) {
        GUIMenuEntry entry;
        entry.entryFlags |= GUIMenuEntryFlags::kLeftRightDataChange;
        int32_t value = c.start;
        entry.binding = new GUIMenuEntryData;
        entry.binding->value = &value;
        entry.binding->max = 9.0f;
        entry.binding->flags = c.flags;
        EXPECT_EQ(entry.ChangeData(c.code), c.changed) << c.what;
        EXPECT_EQ(value, c.end) << c.what;
    }
}

TEST(GUIMenuEntryData, FloatValueUpDownAndCopies)
{
    GUIMenuEntry entry;
    EXPECT_FALSE(entry.ChangeData(kUp)); // no binding
    entry.entryFlags |= GUIMenuEntryFlags::kUpDownDataChange;
    float value = 0.5f;
    entry.binding = new GUIMenuEntryData;
    entry.binding->kind = GUIMenuEntryData::kFloat;
    entry.binding->value = &value;
    entry.binding->min = 0.0f;
    entry.binding->max = 1.0f;
    entry.binding->step = 0.25f;
    EXPECT_TRUE(entry.ChangeData(kUp));
    EXPECT_FLOAT_EQ(value, 0.75f);
    EXPECT_FALSE(entry.ChangeData(kLeft));
    EXPECT_TRUE(entry.ChangeData(kDown));
    EXPECT_TRUE(entry.ChangeData(kDown));
    EXPECT_TRUE(entry.ChangeData(kDown));
    EXPECT_FALSE(entry.ChangeData(kDown));
    EXPECT_FLOAT_EQ(value, 0.0f);

    // A copy has a binding of its own over the same value; each deletes its own.
    GUIMenuEntry copy(entry);
    ASSERT_NE(copy.binding, nullptr);
    EXPECT_NE(copy.binding, entry.binding);
    EXPECT_TRUE(copy.ChangeData(kUp));
    EXPECT_FLOAT_EQ(value, 0.25f);

    entry.binding->kind = 7; // an unknown kind is left alone
    EXPECT_FALSE(entry.ChangeData(kUp));
    EXPECT_FLOAT_EQ(value, 0.25f);
}

} // namespace
