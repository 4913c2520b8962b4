/*
 * Checks that the use-object query needs a known action id, a matching action and a matching
 * object, and that it accepts null.
 */
#include "game/characters/CharacterQueries.h"

#include "game/actions/FixedActionIds.h"
#include "game/characters/CharacterInstance.h"

#include <gtest/gtest.h>

namespace {

TEST(CharacterQueries, UsingAnObjectNeedsTheKnownActionAndTheSameObject)
{
    // The id is a global shared with other tests, so it is put back at the end.
    const int16_t saved = gFixedActions.useObject;
    CharacterInstance c;
    c.typeBlock.action.id = 7;
    c.typeBlock.action.usedObject = 3;
    EXPECT_EQ(Character_IsUsingObject(&c, 3), 0); // the action is not known
    gFixedActions.useObject = 7;
    EXPECT_EQ(Character_IsUsingObject(&c, 3), 1);
    EXPECT_EQ(Character_IsUsingObject(&c, 4), 0);
    EXPECT_EQ(Character_IsUsingObject(nullptr, 3), 0);
    c.typeBlock.action.usedObject = 0x10003; // only the low 16 bits name the object
    EXPECT_EQ(Character_IsUsingObject(&c, 3), 1);
    // The object still matches here, so the action alone decides.
    c.typeBlock.action.id = 8;
    EXPECT_EQ(Character_IsUsingObject(&c, 3), 0);
    gFixedActions.useObject = saved;
}

} // namespace
