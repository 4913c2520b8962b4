#pragma once

// A player character of one plain type on the real type table, its pad and
// the game's jump sounds, for the jump starts, the animation step and the
// controller.

#include "game/actions/Jumping.h"
#include "game/characters/JumpControl.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoTechno.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/app/GameSteps.h"
#include "game/builder/BuilderModes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/Terrain.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/chartypes/CharKeywordsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace jumping_test {

class JumpingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedTuning = gJumpTuning;
        savedAnims = gJumpAnims;
        savedFrame = Game_FrameTime;
        savedList = gCharList;
        savedListCount = gCharListCount;
        savedBuilderPlay = gBuilderIsPlayActive;
        savedTerrain = gTerrain[kTrampolineRow];
        Game_FrameTime = 1.0f / 60.0f;
        gJumpTuning = JumpTuning{};
        gJumpAnims = JumpAnimIds{};
        gBuilderIsPlayActive = [] { return int32_t{0}; };
        params.airGravity = -10.0f;
        params.jumpSpeed = 5.0f;
        params.jump2Speed = 6.0f;
        params.jump2Height = 1.0f;
        entry.bottom = 0.0f; // the body bottom at the position
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        gTerrain[kTrampolineRow].flags = kSurfaceTrampoline;
        c = std::make_unique<CharacterInstance>();
        c->entry = &entry;
        model.Give(c.get());
        c->stateFlags = kCharPlayerControlled;
        c->scale = 1.0f;
        c->defaultActions[10] = 2; // the jump animation
        c->defaultActions[11] = 3; // the landing animation
        c->typeBlock.control = &pad;
        c->onGround = 1;
        Character_SetAction(&c->typeBlock.action, -1);
    }
    void TearDown() override
    {
        gJumpTuning = savedTuning;
        gJumpAnims = savedAnims;
        Game_FrameTime = savedFrame;
        gCharList = savedList;
        gCharListCount = savedListCount;
        gBuilderIsPlayActive = savedBuilderPlay;
        gTerrain[kTrampolineRow] = savedTerrain;
    }

    // The model's animation of that length (whole frames at 60 a second).
    void Length(int32_t anim, float seconds) { model.Add(anim, seconds, 60); }
    // The model has these animations too (of no length unless given one).
    void Has(std::initializer_list<int32_t> anims)
    {
        for (int32_t a : anims)
            if (!CharDef_HasAnim(&model.record, a))
                model.Add(a, 0.0f, 60);
    }
    void BuilderPlay(bool on)
    {
        gBuilderIsPlayActive = on ? +[] { return int32_t{1}; } : +[] { return int32_t{0}; };
    }
    // The body touches a trampoline surface, or nothing.
    void OnTrampoline(bool on)
    {
        c->contactsFlag = on ? 1 : 0;
        c->storedContact.surface = kTrampolineRow;
    }
    // How many voices play the game sound.
    int32_t Heard(int32_t id) const
    {
        const std::vector<int32_t> playing = sounds.Playing();
        return int32_t(std::count(playing.begin(), playing.end(), id));
    }

    static constexpr int32_t kTrampolineRow = 30;
    static constexpr int32_t kJumpSound = 0; // a plain type's jump sound
    GameActionsInUse actions;
    CharacterParams params;
    CharListEntry entry;
    actiontest::TypeAnims model{0, 1};
    game::test::GameSounds sounds{kJumpSound, 101, 156, 157};
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c;
    JumpTuning savedTuning;
    JumpAnimIds savedAnims;
    float savedFrame = 0.0f;
    CharListEntry* savedList = nullptr;
    int32_t savedListCount = 0;
    int32_t (*savedBuilderPlay)() = nullptr;
    TerrainEntry savedTerrain{};

    CharActionBlock& A() { return c->typeBlock.action; }
    bool InJump() const { return c->typeBlock.action.id == gFixedActions.jump; }
    // One controller frame with the jump button pressed, held or neither.
    void Frame(uint32_t options, bool press, bool hold, bool attack = false)
    {
        Character_UpdateJumpControl(c.get(), press ? 0x40u : 0u, (press || hold) ? 0x40u : 0u, options,
                                    attack ? 0x80u : 0u, attack ? 0x80u : 0u, -1);
    }
    // Frames in the air (off the ground), falling or rising as given.
    void AirFrames(int n, uint32_t options, float vy = 1.0f)
    {
        for (int i = 0; i < n; ++i) {
            c->onGround = 0;
            c->velocity[1] = vy;
            Frame(options, false, false);
        }
    }
};

} // namespace jumping_test
