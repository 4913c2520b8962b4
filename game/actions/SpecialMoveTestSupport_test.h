#pragma once

// A small world for the special-move tests: characters in a pool of the
// test's own, of types in the real type table whose one definition holds the
// animations the test gives, a move table of its own and recording doubles
// for the services still asked through the table.

#include "game/app/GameRules.h"
#include "game/actions/SpecialMoves.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/controls/GamePads.h"
#include "game/pickups/StudValues.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace smtest {

// The generator's state whose next draws are 0 then 1: every chance passes
// and a pick of two falls on the second.
constexpr uint32_t kDrawZeroNext = 38907;

// The type table's size.
constexpr int32_t kTypes = 8;

// The pool the moves search; Make takes its characters in order.
constexpr int32_t kPoolSize = 64;

struct World {
    std::unique_ptr<CharacterInstance[]> pool = std::make_unique<CharacterInstance[]>(kPoolSize);
    int32_t made = 0;
    std::vector<std::unique_ptr<GamePadState>> pads;
};
inline World* gWorld = nullptr;

class SpecialMoveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedConfig_ = gGameConfig;
        gGameConfig.loseCoinsWhenDamaged = 0;
        gGameConfig.specialMovesForceStun = 0;
        savedActions_ = gSpecialMoveActions;
        savedTable_ = gSpecialMoves;
        // The hit actions a game start-up looked up would take the moves' own ids for stuns and hits.
        savedHits_ = gHitActions;
        gHitActions = HitActionIds{};
        savedFrame_ = Game_FrameTime;
        savedMasks_[0] = gPadMasks[2];
        savedMasks_[1] = gPadMasks[3];
        savedMasks_[2] = gPadMasks[4];
        gPadMasks[2] = 0x40;
        gPadMasks[3] = 0x80;
        gPadMasks[4] = 0x20;
        gSpecialMoveActions = SpecialMoveActionIds{};
        gSpecialMoveActions.frozen = 60;
        gWorld = &world_;
        Game_FrameTime = 1.0f / 64.0f;
        gSpecialMoves = SpecialMoveTable{};
        anims_ = std::make_unique<actiontest::TypeAnims>(0, kTypes);
        savedStuds_[0] = gPlayerStudRecords[0];
        savedStuds_[1] = gPlayerStudRecords[1];
        savedSeed_ = Game_GetRandomSeed();
        Game_SetRandomSeed(kDrawZeroNext);
        savedInstances_ = gCharacterInstances;
        savedCount_ = gCharacterCount;
        gCharacterInstances = world_.pool.get();
        gCharacterCount = kPoolSize;
    }
    void TearDown() override
    {
        gCharacterInstances = savedInstances_;
        gCharacterCount = savedCount_;
        Game_SetRandomSeed(savedSeed_);
        gPlayerStudRecords[0] = savedStuds_[0];
        gPlayerStudRecords[1] = savedStuds_[1];
        gGameConfig = savedConfig_;
        gSpecialMoveActions = savedActions_;
        gSpecialMoves = savedTable_;
        gHitActions = savedHits_;
        Game_FrameTime = savedFrame_;
        gPadMasks[2] = savedMasks_[0];
        gPadMasks[3] = savedMasks_[1];
        gPadMasks[4] = savedMasks_[2];
        gWorld = nullptr;
        types_.clear();
        anims_.reset();
    }

    // The action's animation, of the length in frames at 30 a second, for every type; it plays once.
    CharAnimEntry& Length(int32_t action, float frames)
    {
        CharAnimEntry& e = anims_->Add(action, frames / 30.0f, 30);
        e.cycle = 0;
        return e;
    }
    // The action's animation loops.
    void Loops(int32_t action)
    {
        const_cast<CharAnimEntry*>(CharDef_AnimEntry(&anims_->definition, action))->cycle = 1;
    }
    void NoAnim(int32_t action) { anims_->Remove(action); }
    // Killed by a hit: the pool character is dying.
    static bool Dead(const CharacterInstance* c) { return (c->stateFlags >> 24) != 0; }
    // The hit points a character lost to hits.
    static int32_t Lost(const CharacterInstance* c) { return int32_t(c->maxHitPoints) - c->hitPoints; }
    // The character's animation controller plays its move animation, at the frame.
    static void SetFrame(CharacterInstance* c, float frame)
    {
        constexpr uint8_t kBlending = 0x10; // the controller's blending bit
        CharAnimController& anim = c->animation;
        anim.state &= uint8_t(~kBlending);
        anim.current = c->specialMove.anim;
        anim.frame = frame;
    }
    // The character counts the studs of the player record (0 or 1); its losses come off them.
    const uint64_t& GiveStuds(CharacterInstance* c, int32_t record, uint64_t studs)
    {
        gPlayerStudRecords[record] = PlayerStudRecord{};
        gPlayerStudRecords[record].studs = studs;
        Pickups_AttachStudRecord(c, record);
        return gPlayerStudRecords[record].studs;
    }

    CharacterInstance* Make(int16_t typeId, bool player, float x = 0.0f, float z = 0.0f)
    {
        EXPECT_LT(world_.made, kPoolSize) << "the test pool is full";
        CharacterInstance* c = &world_.pool[world_.made];
        auto pad = std::make_unique<GamePadState>();
        c->typeId = typeId;
        c->record = Record(typeId);
        c->index = static_cast<uint8_t>(world_.made++);
        c->stateFlags = player ? 3u | kCharPlayerControlled : 3u;
        c->playerIndex = player ? 0 : -1;
        c->onGround = 1;
        c->position[0] = x;
        c->position[2] = z;
        c->typeBlock.action.id = -1;
        c->typeBlock.control = pad.get();
        c->scale = 1.0f;
        c->hitPoints = 4;
        c->maxHitPoints = 4;
        world_.pads.push_back(std::move(pad));
        return c;
    }
    // A move from character type 1 onto type 2 with actions 10 and 11.
    SpecialMove& AddMove()
    {
        moves_.emplace_back();
        SpecialMove& m = moves_.back();
        m.attackerAction = 10;
        m.victimAction = 11;
        m.attackers.Set(1, true);
        m.victims.Set(2, true);
        Length(10, 60.0f);
        Length(11, 60.0f);
        gSpecialMoves.records = moves_.data();
        gSpecialMoves.count = int32_t(moves_.size());
        return m;
    }

    // The type's record in the table (made on first use).
    CharRecord* Record(int16_t typeId)
    {
        if (typeId == 0)
            return &anims_->record;
        CharRecord*& r = types_[typeId];
        if (!r)
            r = &anims_->AlsoAs(typeId);
        return r;
    }

    World world_;
    std::unique_ptr<actiontest::TypeAnims> anims_;
    std::map<int16_t, CharRecord*> types_;
    std::vector<SpecialMove> moves_ = [] {
        std::vector<SpecialMove> v;
        v.reserve(16);
        return v;
    }();

private:
    GameConfigValues savedConfig_;
    SpecialMoveActionIds savedActions_;
    SpecialMoveTable savedTable_;
    HitActionIds savedHits_;
    float savedFrame_ = 0.0f;
    uint32_t savedMasks_[3] = {};
    uint32_t savedSeed_ = 0;
    PlayerStudRecord savedStuds_[2];
    CharacterInstance* savedInstances_ = nullptr;
    int32_t savedCount_ = 0;
};

} // namespace smtest
