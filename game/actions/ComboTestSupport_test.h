#pragma once

// The combo fixture: a player with a pad and combo animations of a second,
// and a rig that records the pad's rumbles.

#include "game/actions/Combo.h"
#include "game/characters/AttackTargets.h"
#include "game/characters/CharacterPool.h"

#include "game/actions/Bolts.h"
#include "game/characters/CharacterInstance.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlot.h"
#include "game/items/ItemTypes.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSoundsScope_test.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <vector>

namespace {

// The combo animations last a second at 30 frames a second: their exit is frame 31.
constexpr float kAnimLength = 1.0f;
constexpr float kExitFrame = 31.0f;

// What the pad was asked to rumble.
struct Rig {
    std::vector<float> rumbles;
};
Rig* gRig = nullptr;

class ComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gBoltWorldServices;
        savedFrame_ = Game_FrameTime;
        savedCharacters_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gRig = &rig;
        gBoltWorldServices = BoltWorldServices{};
        // The characters made here are the level's pool.
        gCharacterInstances = characters_.get();
        gCharacterCount = 0;
        Game_FrameTime = 1.0f / 60.0f;
        savedRumble_ = gPadRumble;
        gPadRumble = [](RyPadRecord*, float, int32_t, int32_t, float strength) { gRig->rumbles.push_back(strength); };
        c = Make(0.0f, 0.0f);
        c->playerIndex = 0;
        c->stateFlags |= kCharPlayerControlled;
        c->typeBlock.action.id = -1;
        pad.engineRecord = &padRecord;
        c->typeBlock.control = &pad;
        c->record = &model.record; // the type's loaded animations, for the game's own questions
        c->entry = &entry;
        entry.params = &params;
    }
    void TearDown() override
    {
        gBoltWorldServices = savedWorld_;
        gCharacterInstances = savedCharacters_;
        gCharacterCount = savedCount_;
        gPadRumble = savedRumble_;
        Game_FrameTime = savedFrame_;
        gRig = nullptr;
    }
    CharacterInstance* Make(float x, float z)
    {
        EXPECT_LT(gCharacterCount, kPool);
        CharacterInstance* ch = &characters_[gCharacterCount++];
        ch->position[0] = x;
        ch->position[2] = z;
        ch->playerIndex = -1;
        ch->stateFlags |= kCharStateMask; // both presence bits: in play
        return ch;
    }
    // The type's whole set of combo animations from its base.
    void AllAnims(int16_t base)
    {
        for (int16_t i = 0; i <= 6; ++i)
            model.Add(base + i, kAnimLength);
    }
    // The controller stands at the frame that leaves this long to the exit.
    void TimeToExit(float seconds) { c->animation.frame = kExitFrame - seconds * 30.0f; }
    // One frame of the combo with the hit animation playing on the controller.
    void Frame(int32_t pressed = 0, int32_t jump = 0)
    {
        c->animation.current = c->typeBlock.action.animation;
        c->animation.state = 0;
        CharAction_ComboUpdate(c, pressed, 0, jump, 0);
    }
    // Plays the current hit to its end: the combo is then between hits.
    void FinishHit()
    {
        c->animation.events = 1; // the controller reached the exit
        Frame();
        c->animation.events = 0;
    }

    Rig rig;
    CharacterInstance* c = nullptr;
    static constexpr int32_t kPool = 16;
    std::unique_ptr<CharacterInstance[]> characters_{new CharacterInstance[kPool]};
    CharacterInstance* savedCharacters_ = nullptr;
    int32_t savedCount_ = 0;
    actiontest::TypeAnims model;
    CharListEntry entry{};
    CharacterParams params;
    GamePadState pad;
    RyPadRecord padRecord{};
    // The combo's timing sounds on the real sound thing.
    game::test::GameSounds sounds{92};

private:
    PadRumbleEntry savedRumble_ = nullptr;
    BoltWorldServices savedWorld_;
    float savedFrame_ = 0.0f;
};

} // namespace
