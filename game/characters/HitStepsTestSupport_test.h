#pragma once

// Characters in the hit, stun and death actions on a type with real animation
// entries, in a plain world or a bonus area, their drops flying out as real
// stud and heart parts.

#include "game/app/GameRules.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace hitsteps_test {

class HitStepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedWorld_ = gCurrentWorld;
        savedFrame_ = Game_FrameTime;
        savedConfig_ = gGameConfig;
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            savedSlots_[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        Game_FrameTime = 1.0f / 64.0f;
        gGameConfig.heartsCollect = 1;
        gCurrentWorld = &plainWorld_;
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        Game_FrameTime = savedFrame_;
        gGameConfig = savedConfig_;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
    }
    // A wounded player in the game: a dying computer character's heart roll always drops one.
    void WoundedPlayer()
    {
        wounded_.stateFlags = 3u;
        wounded_.maxHitPoints = 4;
        wounded_.hitPoints = 0;
        PlayerSlots[1] = &wounded_;
    }
    // The characters made that died.
    int32_t Kills() const
    {
        int32_t n = 0;
        for (const auto& c : owned_)
            n += (c->stateFlags >> 24) != 0;
        return n;
    }
    // The current world is in a bonus area (the type-value drop mode) until the test ends.
    AreaRecord& EnterBonusArea()
    {
        bonusArea_.flags = kAreaBonus;
        bonusWorld_.area = &bonusArea_;
        bonusWorld_.specialHandles = plainWorld_.specialHandles; // the same level's things
        gCurrentWorld = &bonusWorld_;
        return bonusArea_;
    }
    CharacterInstance* Make(bool player)
    {
        owned_.push_back(std::make_unique<CharacterInstance>());
        CharacterInstance* c = owned_.back().get();
        c->typeBlock.action.id = -1;
        c->playerIndex = player ? 0 : -1;
        if (player)
            c->stateFlags |= kCharPlayerControlled;
        c->onGround = 1;
        c->scaledRadius = 0.5f;
        c->record = &model.record;
        c->typeId = model.record.id;
        return c;
    }
    // The type's loaded animation, of whole frames at 32 a second.
    void Anim(int32_t anim, float seconds, bool loops = false) { model.Add(anim, seconds, 32).cycle = loops ? 1 : 0; }
    // Into the action, its animation running on the model.
    void Enter(CharacterInstance* c, int16_t action, int16_t anim, float timer)
    {
        Character_SetAction(&c->typeBlock.action, action);
        c->typeBlock.action.animation = anim;
        c->typeBlock.action.timer = timer;
        c->animation.current = anim;
    }
    actiontest::TypeAnims model;
    WorldInfo plainWorld_;
    WorldInfo bonusWorld_;
    // Drops fly out as real stud and heart parts, their models loaded into the level's things.
    pickup_test::StudsInFlight drops_{plainWorld_};
    std::vector<std::unique_ptr<CharacterInstance>> owned_;

private:
    float savedFrame_ = 0.0f;
    WorldInfo* savedWorld_ = nullptr;
    GameConfigValues savedConfig_;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    CharacterInstance wounded_;
    AreaRecord bonusArea_;
};

} // namespace hitsteps_test
