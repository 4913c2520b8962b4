/*
 * Checks the callback look-up and the blaster draw without a renderer. The fixture swaps the draw
 * pointer for a recorder that notes which special was drawn and at which x, and puts the globals
 * back afterwards. The draw test builds a three-name table and a matching world by hand, then
 * varies the record's ids.
 */
#include "game/cutscenes/CutsceneSpecialCallbacks.h"

#include "game/cutscenes/CutsceneSteps.h"
#include "game/levels/GameWorld.h"
#include "game/levels/SpecialNames.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct Drawn {
    const RySpecial* special;
    // Element 12 of the matrix passed to the draw, its x translation.
    float x;
};
std::vector<Drawn> gDrawn;

class CutsceneSpecialCallbacksTest : public ::testing::Test {
protected:
    // These initialisers run when the fixture is constructed, before SetUp replaces the draw
    // pointer, so they hold the values from before the test.
    const CutsceneSpecialCallbackEntry* savedTable_ = gCutsceneSpecialCallbacks;
    CutsceneExtraRecord* savedAttachment_ = gCutsceneExtraAttachment;
    void (*savedDraw_)(const RyHSpecial*, const float*) = gCutsceneSpecialDraw;
    WorldInfo* savedWorld_ = gCurrentWorld;

    void SetUp() override
    {
        gDrawn.clear();
        // The lambda captures nothing, which lets it convert to the plain function pointer; that
        // is why the records go to a global vector.
        gCutsceneSpecialDraw = [](const RyHSpecial* s, const float* m) { gDrawn.push_back({s->special, m[12]}); };
    }
    void TearDown() override
    {
        gCutsceneSpecialCallbacks = savedTable_;
        gCutsceneExtraAttachment = savedAttachment_;
        gCutsceneSpecialDraw = savedDraw_;
        gCurrentWorld = savedWorld_;
        SpecialNames_Reset();
    }
};

TEST_F(CutsceneSpecialCallbacksTest, TheStartUpHandsTheFrameworkTheBlasterEntry)
{
    // With no table at all the look-up must give null instead of walking one.
    gCutsceneSpecialCallbacks = nullptr;
    EXPECT_EQ(Cutscene_FindSpecialCallback("blaster"), nullptr);
    Cutscene_RegisterHandlers();
    EXPECT_EQ(Cutscene_FindSpecialCallback("blaster"), &Cutscene_BlasterCallback);
    EXPECT_EQ(Cutscene_FindSpecialCallback("BLASTER"), &Cutscene_BlasterCallback);
    EXPECT_EQ(Cutscene_FindSpecialCallback("blast"), nullptr);
    EXPECT_EQ(Cutscene_FindSpecialCallback(nullptr), nullptr);
}

TEST_F(CutsceneSpecialCallbacksTest, TheBlasterDrawsTheAttachmentsObjectsAtItsMatrix)
{
    alignas(16) static uint8_t buffer[4096];
    uint8_t* cursor = buffer;
    // The 0xFF entry ends the list, so the count is 3 and the valid ids are 0 to 2, one for each
    // handle below.
    static const SpecialNameEntry kNames[] = {{0, 0, "a"}, {0, 0, "b"}, {0, 0, "c"}, {0xFF, 0, nullptr}};
    SpecialNames_Init(kNames, &cursor, buffer + sizeof buffer, 8, 256);
    ASSERT_EQ(SpecialNames_Count(), 3);
    RySpecial objects[3] = {};
    SpecialHandle handles[3];
    for (int32_t i = 0; i < 3; ++i)
        handles[i].special.special = &objects[i];
    WorldInfo world;
    world.specialHandles = handles;
    gCurrentWorld = &world;

    RySpecial blaster = {};
    blaster.matrix.m[0][0] = blaster.matrix.m[1][1] = blaster.matrix.m[2][2] = blaster.matrix.m[3][3] = 1.0f;
    // Row 3, column 0 is element 12 of the flat matrix, so the special stands at x 2.
    blaster.matrix.m[3][0] = 2.0f;
    RyHSpecial handle{nullptr, &blaster};
    CutsceneExtraRecord record;
    gCutsceneExtraAttachment = &record;

    // The game's record holds -1: nothing is drawn.
    Cutscene_BlasterCallback(&handle, 0.0f, nullptr);
    EXPECT_TRUE(gDrawn.empty());

    // The draws follow the record's slots, not the id order: object 2 comes first, then object 0.
    record.objectIds[0] = 2;
    record.objectIds[1] = 0;
    record.objectIds[2] = 1; // only the first two are worn
    float shift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 3, 0, 0, 1};
    Cutscene_BlasterCallback(&handle, 5.0f, shift);
    ASSERT_EQ(gDrawn.size(), 2u);
    EXPECT_EQ(gDrawn[0].special, &objects[2]);
    EXPECT_EQ(gDrawn[1].special, &objects[0]);
    EXPECT_FLOAT_EQ(gDrawn[0].x, 5.0f); // the special's x then the caller's shift

    // Ids past the table and an unresolved handle draw nothing.
    gDrawn.clear();
    // Id 7 is past the three names, and slot 1 still holds id 0, whose handle is emptied next, so
    // neither slot can draw.
    record.objectIds[0] = 7;
    handles[0].special.special = nullptr;
    Cutscene_BlasterCallback(&handle, 0.0f, nullptr);
    EXPECT_TRUE(gDrawn.empty());
    gCutsceneExtraAttachment = nullptr;
    Cutscene_BlasterCallback(&handle, 0.0f, nullptr);
    EXPECT_TRUE(gDrawn.empty());
}

} // namespace
