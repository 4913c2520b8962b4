/*
 * Builds the small worlds that the stunt and beam tests run in. The fixtures save the globals they
 * replace in member initialisers, point them at their own members in the constructor, and put them
 * back in the destructor. The beam fixture adds a puller, two other characters, an area and an
 * extra on top of the shared state.
 */
#pragma once

// The stunt motion state: a character with an entry and the game's frame time,
// kept and restored around each test.

#include "game/actions/StuntMotion.h"
#include "game/characters/StuntTilt.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/TractorBeam.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/CharAction.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// Writes a 4 by 4 identity: elements 0, 5, 10 and 15 form the diagonal.
void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The characters, pads and tables the stunt and beam tests share.
struct StuntMotionState {
    GameActionsInUse inUse;
    // Member initialisers run before the constructor body, so this and the saved list hold the
    // values from before the test.
    float savedFrameTime = Game_FrameTime;
    CharListEntry* savedList = gCharList;
    int32_t savedCount = gCharListCount;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();
    StuntMotionState()
    {
        // A tenth of a second a frame keeps the sums simple: a rate of 32768 a second moves 3276.8
        // in one call.
        Game_FrameTime = 0.1f;
        entry.params = &params;
        // The list is this one member, so the count must be 1, and the global must not outlive the
        // fixture.
        gCharList = &entry;
        gCharListCount = 1;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        Identity(c->model);
    }
    virtual ~StuntMotionState()
    {
        Game_FrameTime = savedFrameTime;
        gCharList = savedList;
        gCharListCount = savedCount;
    }
    // A failed ASSERT here returns from this helper only; the calling test carries on.
    void Text(const std::string& text)
    {
        ASSERT_GE(CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr),
                  0);
    }
    // Compares with the identity that the constructor put in the model, allowing 1e-6 on each
    // element.
    bool Untouched(const float* m)
    {
        float id[16];
        Identity(id);
        for (int32_t i = 0; i < 16; ++i)
            if (std::fabs(m[i] - id[i]) > 1e-6f)
                return false;
        return true;
    }
};

// The state is a separate base rather than a gtest fixture, so that the beam tests can combine it
// with a different fixture.
struct StuntMotionTest : ::testing::Test, StuntMotionState {};







// The tractor beam.

// The beam's sounds play on the real sound thing.
struct TractorBeamTest : actiontest::ActionNeighboursTest, StuntMotionState {
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedInstanceCount = gCharacterCount;
    ExtrasState savedExtras = gExtras;
    CharacterInstance* savedSlot = PlayerSlots[0];
    CharListEntry entries[2];
    CharacterParams typeParams[2];
    // Slot 0 is the puller, and slots 1 and 2 stand on opposite sides of it along z.
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(3);
    ExtraDefinition beam{"CHEAT_TRACTORBEAM", nullptr, 0};
    ExtraRecord extra;
    AreaRecord area;
    WorldInfo world;
    WorldInfo* savedWorld = gCurrentWorld;
    TractorBeamTest()
    {
        // The current area lets vehicles use the beam.
        area.flags = kAreaVehicle;
        world.area = &area;
        gCurrentWorld = &world;
        extra.definition = &beam;
        extra.on = 1;
        gExtras.list = &extra;
        gExtras.count = 1;
        entries[0].kindFlags = 1u << 13; // the puller: a vehicle type
        entries[1].kindFlags = 1u << 2;  // pullable
        entries[0].params = &typeParams[0];
        entries[1].params = &typeParams[1];
        gCharacterInstances = pool.get();
        // Must match the length of the pool, as the game's character array now points at it.
        gCharacterCount = 3;
        for (int32_t i = 0; i < 3; ++i) {
            CharacterInstance& k = pool[i];
            k.stateFlags = kCharStateMask;
            k.entry = &entries[i == 0 ? 0 : 1];
            k.scaledRadius = 0.5f;
            k.playerIndex = -1;
            // Starting from -1 lets a test tell a character that was never pulled from one put
            // into action 63.
            k.typeBlock.action.id = -1;
        }
        pool[0].stateFlags |= kCharPlayerControlled;
        pool[0].playerIndex = 0;
        PlayerSlots[0] = &pool[0];
        pool[1].centre[2] = 4.0f; // range 5
        pool[2].centre[2] = -4.0f;
    }
    // Runs before the base destructors, so the globals set here are restored first and the frame
    // time and character list after them.
    ~TractorBeamTest() override
    {
        gCurrentWorld = savedWorld;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedInstanceCount;
        gExtras = savedExtras;
        PlayerSlots[0] = savedSlot;
    }
};

} // namespace
