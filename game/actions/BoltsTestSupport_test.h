#pragma once

// Bolts in a real level: the game's bolt types on a real physics scene, its
// own bolt sounds, a real hit-debris particle type and the characters of a
// character level.

#include "game/actions/Bolts.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharAction.h"

#include "game/characters/CharacterServices.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/EffectSlotScope_test.h"
#include "game/levels/GameWorld.h"
#include "game/levels/Terrain.h"
#include "game/combat/Blasts.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/app/DovanConfig.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameRandom.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/actions/Freezing.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "game/spells/SpellChoice.h"
#include "game/actions/TargetRecord.h"
#include "game/spells/TargetRules.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/VfxThing.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/keyword-files/EffectScriptTestSupport_test.h"
#include "gameapi/kine/CollisionQueries.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/RyCameraTestSupport_test.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/rycore/ryrandom.h"

#include "game/sound/GameSoundsScope_test.h"

#include <gtest/gtest.h>

#include <optional>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace bolts_test {

// The index of the terrain table's surface of that name, -1 for none.
inline int32_t TerrainIndex(const char* name)
{
    for (int32_t i = 0; i < kTerrainCount; ++i)
        if (std::strcmp(gTerrain[i].name, name) == 0)
            return i;
    ADD_FAILURE() << "no surface " << name;
    return -1;
}

RySpecial* const kModel = reinterpret_cast<RySpecial*>(uintptr_t(0x40));

struct Recorded {
    std::vector<int32_t> sounds;
    int32_t ends = 0; // the types' end callbacks
    int32_t lookAheadHits = 0;
};
inline Recorded* gRec = nullptr;
constexpr uint8_t kHitPoints = 20;
inline int32_t Lost(const CharacterInstance* c) { return kHitPoints - c->hitPoints; }

class BoltsTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gBoltTypeTable);
        Keep(gBoltWorldServices);
        Keep(gBoltHooks);
        Keep(gBolts);
        Keep(gBoltCursor);
        Keep(gBoltNextMute);
        Keep(gBoltNextSpeed);
        Keep(gBoltNextDuration);
        Keep(gCurrentWorld);
        Keep(gGameSfx);
        Keep(gCharacterSight); // a player's shots note attack events naming this test's characters
        // The types' hit debris is a real particle type: its emitters show the impacts.
        debris_.emplace(kDebrisSlot);
        ASSERT_TRUE(debris_->ok());
        debrisType_ = gEffectSlots[kDebrisSlot].index;
        gCurrentWorld = nullptr;
        // The game's own bolt sounds and two more, each a resident sample of its own.
        sounds_.emplace(std::initializer_list<int32_t>{kSampleBoltHit, kSampleBoltRicochet, kSampleBoltDeflect, 44, 77});
        ASSERT_TRUE(sounds_->ok());
        gRec = &rec;
        pool_.assign(kBoltSlots, Bolt{});
        gBolts = pool_.data();
        gBoltCursor = 0;
        gBoltHooks = BoltHooks{};
        types_.assign(4, BoltType{});
        for (int32_t i = 0; i < 4; ++i) {
            snprintf(types_[i].name, sizeof types_[i].name, "t%d", i);
            types_[i].model.special = kModel;
            types_[i].speed = 10.0f;
            types_[i].duration = 1.0f;
            types_[i].hitDebris[0] = int16_t(debrisType_);
        }
        table_ = BoltTypeTable{types_.data(), nullptr, 4};
        gBoltTypeTable = &table_;
        Game_FrameTime = 1.0f / 60.0f;
        MakeScene();
        previousWorld_ = Collision_GetWorld();
        Collision_SetWorld(scene);
    }
    void TearDown() override
    {
        Collision_SetWorld(previousWorld_);
        gRec = nullptr;
        sounds_.reset();
        debris_.reset();
        CharacterLevelTest::TearDown();
    }

    // The game sounds played so far, in the order they started.
    std::vector<int32_t>& Heard()
    {
        for (const std::string& name : sounds_->TakeStarted())
            if (name.rfind("sfx", 0) == 0 && name != "sfxnone")
                rec.sounds.push_back(std::stoi(name.substr(3)));
        return rec.sounds;
    }
    // The sample the game sound id plays.
    static int16_t Sample(int32_t id) { return gGameSfx.samples[id]; }

    // Walls stand centred on the bolts' flight height: the engine's swept-sphere
    // cast misses a box it passes off its centre height.
    RigidBody* Box(float x, float y, float z, float hx, float hy, float hz)
    {
        RigidBody* b = kinetest::MakeBoxBody(KineVec(hx, hy, hz, 0), KineIdentityAt(x, y, z), 0.0f);
        b->layer = 5; // the level-geometry layers a bolt's cast keeps (its mask drops 0-4 and 8-15)
        scene->AddEntity(b);
        owned.push_back(b);
        return b;
    }
    void RemoveBox(RigidBody* b)
    {
        scene->RemoveEntity(b);
        owned.erase(std::find(owned.begin(), owned.end(), b));
        delete b;
    }

    CharacterInstance* Character(float x, float y, float z, int8_t player = -1)
    {
        CharacterInstance* c = Take();
        c->stateFlags |= kCharStateMask;
        c->framesAlive = 1; // set up in the world
        c->playerIndex = player;
        c->position[0] = x, c->position[1] = y, c->position[2] = z;
        std::memcpy(c->centre, c->position, sizeof c->centre);
        c->halfWidth = 0.3f;
        c->halfHeight = 0.5f;
        c->scaledRadius = 0.3f;
        c->hitPoints = static_cast<int8_t>(kHitPoints);
        c->maxHitPoints = kHitPoints;
        for (int i = 0; i < 3; ++i) {
            c->boxMin[i] = c->position[i] - (i == 1 ? 0.5f : 0.3f);
            c->boxMax[i] = c->position[i] + (i == 1 ? 0.5f : 0.3f);
        }
        return c;
    }

    // Along +Z, or turned by yaw.
    Bolt* Fire(int32_t type, float x = 0.0f, float y = 1.0f, float z = 0.0f, CharacterInstance* owner = nullptr)
    {
        float m[16];
        Bolt_PitchYawMatrix(m, 0, 0);
        const float at[3] = {x, y, z};
        return Bolt_Fire(owner, at, m, type, 0, 0);
    }

    void Frames(int32_t n)
    {
        for (int32_t i = 0; i < n; ++i)
            Bolts_Update(nullptr);
    }

    // A pool of four still live parts; each part's end reason goes to killedParts_.
    void StartPartPool()
    {
        Keep(effectParts);
        Keep(partModule);
        effectParts = EffectPartPool{};
        partMemory_.assign(sizeof(EffectPart) * 4 + 16, 0);
        uint8_t* bump = partMemory_.data();
        Parts_Init(4, &bump, partMemory_.data() + partMemory_.size(), 0);
        killedParts_.clear();
    }
    EffectPart* MakePart(float x, float z, uint32_t flags)
    {
        const float at[3] = {x, 1.0f, z}, still[3] = {};
        PartDesc d;
        d.position = at;
        d.velocity = still;
        d.radius = 0.3f;
        d.gravity = 0.0f;
        d.flags = flags;
        d.callbacks.onEnd = [](EffectPart*, int32_t reason) { killedParts_.push_back(reason); };
        return Part_Create(&d, 0);
    }

    // The impacts shown so far: each type's hit debris starts an emitter at every impact.
    int32_t Impacts() const { return int32_t(debris_->Started().size()); }
    // The debris type's particles in play: the z of each one's birth point.
    std::vector<float> DebrisZ() const
    {
        std::vector<float> out;
        const ParticleType* t = Particles_TypeAt(debrisType_);
        for (int32_t i = 0; t && i < particleModule.emitterCount; ++i)
            if (ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == debrisType_)
                for (int32_t slot = 0; slot < e->capacity; ++slot)
                    out.push_back(ParticleEmitter_Slot(e, t, slot)->position[2]);
        return out;
    }
    // The debris particles born since the last call, by birth point.
    std::vector<float> NewDebris()
    {
        std::vector<float> now = DebrisZ(), fresh;
        std::sort(now.begin(), now.end());
        std::set_difference(now.begin(), now.end(), debrisSeen_.begin(), debrisSeen_.end(), std::back_inserter(fresh));
        debrisSeen_ = now;
        return fresh;
    }
    std::vector<float> debrisSeen_;

    static constexpr int32_t kDebrisSlot = 1;
    Recorded rec;
    std::optional<game::test::GameSounds> sounds_;
    std::optional<game::test::EffectSlotScope> debris_;
    int32_t debrisType_ = -1;
    std::vector<uint8_t> partMemory_;
    static inline std::vector<int32_t> killedParts_;
    std::vector<Bolt> pool_;
    std::vector<BoltType> types_;
    BoltTypeTable table_;
    KineScene* previousWorld_ = nullptr;
};

} // namespace bolts_test
