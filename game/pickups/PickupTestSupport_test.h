/*
 * Gives pickup tests a small playable level on the real globals. SetUp saves those globals and
 * swaps in fresh state, tests then write to them directly, and TearDown puts them back. A test
 * places pickups, stands characters near them and either calls the pickup functions itself or runs
 * whole frames, then reads the results from the manager's lists, the part pool and the stud
 * records. Level data is built from the inside out: records go into a body, the body into a
 * section and the section into a file.
 */
#pragma once

// A level with the pickup type registered, the kind table, its models loaded
// into the level's things table with their draws read back, two player
// characters with stud records and a part pool for flying studs.

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/hud/StatusDisplay.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupCollect.h"
#include "game/pickups/PickupDraw.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupModelsTestSupport_test.h"
#include "game/pickups/PickupParts.h"
#include "game/pickups/StudValues.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "game/app/PlayModes.h"
#include "gameapi/effects/objects/part/Parts.h"

#include "game/app/KuboGameFramework.h"
#include "game/hud/GameTimers.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/ry3d/ryframestate.h"
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

namespace pickup_test {

using namespace gizmo_test;

inline void RegisterPickups(uint32_t typeIndex, GizmoTypeDescriptor* d) { GizmoPickup_Register(typeIndex, d); }
// The row's place is the type index: pickups stand in row 1, and Pickups() asks for manager 1. A
// row added before them would make that cast return another type's manager. The null row ends the
// table.
constexpr GizmoTypeTableRow kPickupTypes[] = {
    {RegisterTestA, nullptr}, {RegisterPickups, "GizmoPickups"}, {nullptr, nullptr}};

// A derived fixture calls this SetUp before its own changes and this TearDown after undoing them,
// because its own steps use the manager, world and globals kept here.
class PickupFixture : public GizmoFixture {
public:
    const GizmoTypeTableRow* Types() const override { return kPickupTypes; }
    void SetUp() override
    {
        // Saved before the base SetUp and before the resets below, so TearDown gets the values
        // from before the test.
        savedGame_ = gPickupGame;
        savedWorld_ = gCurrentWorld;
        savedPlay_ = gPlayState;
        savedConfig_ = gGameConfig;
        savedExtras_ = gExtras.mask;
        savedPool_ = effectParts;
        savedModule_ = partModule;
        savedSeed_ = Game_GetRandomSeed();
        savedKinds_ = gPickupKinds;
        savedFrame_ = Game_FrameTime;
        for (int i = 0; i < kMaxPlayers; ++i)
            savedSlots_[i] = PlayerSlots[i];
        GizmoFixture::SetUp();
        gPickupGame = PickupGameState{};
        savedStatus_ = gStatusDisplay;
        gStatusDisplay = StatusDisplay{};
        gPlayState = PlayState{};
        gExtras.mask = 0;
        Game_FrameTime = 1.0f / 60.0f;
        // Installed before the models are loaded, since those are the models of the kinds in this
        // table.
        Pickups_InstallKinds(1);
        gPickupScale = 1.0f;
        gPickupGravity = -6.0f;
        models = std::make_unique<LoadedModels>(world);
        // The framework's frames, the play clock and the drawn camera, beside the players.
        savedFramework_ = gGameFramework;
        savedFrames_ = gKuboGameFramework.frame.frameCount;
        savedClock_ = gGameTimers.play.time;
        savedCamera_ = ryFrameState.currentCamera;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 0;
        gGameTimers.play.time = 0.0f;
        // The camera stands at player 0's spot, about 141 units from the origin. A test that draws
        // a pickup near the origin moves it first, as with SetCamera(0, 0) for a pickup at x = 2.
        SetCamera(100.0f, 100.0f);
        world.area = &area;
        world.loaded = 1;
        gCurrentWorld = &world;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = nullptr;
        // Both characters are made ready, at x = 100 and x = 110, but only the first gets a slot.
        // A test with two players sets PlayerSlots[1] itself; until then Frame skips the second.
        for (int i = 0; i < 2; ++i) {
            gPlayerStudRecords[i] = PlayerStudRecord{};
            players[i].playerIndex = static_cast<int8_t>(i);
            players[i].stateFlags = 3;
            players[i].maxHitPoints = 4;
            players[i].hitPoints = 4;
            players[i].scaledRadius = 0.3f;
            players[i].halfHeight = 0.5f;
            Pickups_AttachStudRecord(&players[i], i);
            Put(&players[i], 100.0f + 10.0f * i, 0.0f, 100.0f);
        }
        PlayerSlots[0] = &players[0];
        effectParts = EffectPartPool{};
        // The part pool is carved from this buffer, so the buffer is a member that outlives SetUp,
        // and TearDown restores the saved pool before the buffer is freed.
        partMemory_.assign(sizeof(EffectPart) * 192 + 16, 0);
        uint8_t* bump = partMemory_.data();
        Parts_Init(192, &bump, partMemory_.data() + partMemory_.size(), 0);
    }
    void TearDown() override
    {
        // The base goes first, while the models, the kind table and the current world are still in
        // place for whatever it tears down.
        GizmoFixture::TearDown();
        models.reset();
        ryFrameState.currentCamera = savedCamera_;
        gGameTimers.play.time = savedClock_;
        gKuboGameFramework.frame.frameCount = savedFrames_;
        gGameFramework = savedFramework_;
        gPickupGame = savedGame_;
        gStatusDisplay = savedStatus_;
        gCurrentWorld = savedWorld_;
        gPlayState = savedPlay_;
        gGameConfig = savedConfig_;
        gExtras.mask = savedExtras_;
        gMenuSystem = *savedMenus_; // the pages a collection opened
        effectParts = savedPool_;
        partModule = savedModule_;
        Game_SetRandomSeed(savedSeed_);
        Game_FrameTime = savedFrame_;
        for (int i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots_[i];
        // A test may have selected game type 2, which leaves the kind table null. Type 1 is
        // installed again before the saved pointer returns; scale and gravity go back to fixed
        // values, not saved ones.
        Pickups_InstallKinds(1);
        gPickupKinds = savedKinds_;
        gPickupScale = 1.0f;
        gPickupGravity = -6.0f;
    }
    // The drawn camera stands at (x, 0, z).
    static void SetCamera(float x, float z)
    {
        // Only the translation of the camera's matrix is written; its rotation stays as it was.
        float* m = ryFrameState.currentCamera.world;
        m[12] = x, m[13] = 0.0f, m[14] = z;
    }
    // Stands a character with its centre at (x, y + 0.5, z).
    static void Put(CharacterInstance* c, float x, float y, float z)
    {
        const float at[3] = {x, y + 0.5f, z};
        for (int i = 0; i < 3; ++i) {
            // The position is at the feet and the centre half a unit above. Put(c, 103, 0, 104)
            // gives position (103, 0, 104), centre (103, 0.5, 104) and a box from (102.7, 0,
            // 103.7) to (103.3, 1, 104.3), matching the players' radius of 0.3 and half height of
            // 0.5.
            c->position[i] = i == 1 ? y : at[i];
            c->centre[i] = at[i];
            c->boxMin[i] = at[i] - (i == 1 ? 0.5f : 0.3f);
            c->boxMax[i] = at[i] + (i == 1 ? 0.5f : 0.3f);
        }
    }
    GizmoPickupManager* Pickups() { return static_cast<GizmoPickupManager*>(GizmoSys_GetManager(sys, 1)); }
    GizmoPickup* Place(char code, float x, float y, float z, const char* name = "")
    {
        auto* p = static_cast<GizmoPickup*>(GizmoManager::CreateGizmo(Pickups(), &world, nullptr, 0, 0));
        p->kindCode = static_cast<uint8_t>(code);
        std::strcpy(p->name, name);
        const float at[3] = {x, y, z};
        p->SetPosition(at);
        // Reset comes last so that it works on the kind code and position just set.
        p->Reset(&world);
        return p;
    }
    // One frame: the world update's availability, the drawn bits, the draw
    // pass, each player's collection, then the manager's post-update.
    void Frame(float dt = 1.0f / 60.0f)
    {
        // All three clocks move before any step runs, so every step of the frame sees the same
        // time.
        Game_FrameTime = dt;
        ++gKuboGameFramework.frame.frameCount;
        gGameTimers.play.time += dt;
        Pickups_UpdateKindAvailability(&world);
        Pickups_ClearDrawnBits(Pickups());
        Pickups()->Draw(&world, dt);
        for (int i = 0; i < 2; ++i)
            if (PlayerSlots[i])
                Character_CollectPickups(&world, PlayerSlots[i]);
        Parts_Update(dt);
        Pickups()->PostUpdate(&world, dt);
    }
    // The count is written as given and not checked against the body, so the caller keeps it equal
    // to the number of records appended.
    static Giz Section(int32_t version, int32_t count, const Giz& body, float drawDistance = 10.0f)
    {
        Giz s;
        s.i32(version).i32(count).i32(77).f32(drawDistance).f32(1.0f).raw(body.bytes.data(), body.bytes.size());
        return s;
    }
    static Giz File(const Giz& section, int32_t fileVersion = 11)
    {
        Giz file;
        file.i32(fileVersion).section("GizmoPickups", section).i32(0).u8(0);
        return file;
    }
    // A version-11 record with its common gizmo record.
    static Giz& Record(Giz& g, char code, const std::string& name, float x, float y, float z, uint8_t options = 0,
                       uint8_t group = 0, int16_t tag = 0, float respawn = 0.0f)
    {
        // The order and width of these fields are the format itself. The record is appended to g,
        // which is returned so that calls can be chained.
        return g.u8(static_cast<uint8_t>(code)).u8(options).u8(group).i16(tag).f32(respawn).str(name).vec(x, y, z)
            .u8(0).u8(0).i32(0).u8(0);
    }
    // Lists placed pickups in the manager's order; runtime ones are kept in runtimePickups and do
    // not appear. The manager still owns the pointers.
    std::vector<GizmoPickup*> Placed()
    {
        std::vector<GizmoPickup*> out;
        for (GizmoBase* g = Pickups()->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            out.push_back(static_cast<GizmoPickup*>(g));
        return out;
    }
    int32_t LiveParts() const
    {
        int32_t n = 0;
        for (int32_t i = 0; i < effectParts.count; ++i)
            n += (effectParts.parts[i].flags & PART_STATE_LIVE) ? 1 : 0;
        return n;
    }
    uint64_t Studs(int i) const { return gPlayerStudRecords[i].studs; }

    std::unique_ptr<LoadedModels> models; // the level's things table: every kind's models loaded
    AreaRecord area;
    CharacterInstance players[2];

    GameFramework* savedFramework_ = nullptr;
    uint32_t savedFrames_ = 0;
    float savedClock_ = 0.0f;
    decltype(ryFrameState.currentCamera) savedCamera_{};

private:
    // Copied when the fixture is constructed, before SetUp runs, unlike the other saved values.
    std::unique_ptr<MenuSystem> savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
    PickupGameState savedGame_;
    StatusDisplay savedStatus_;
    WorldInfo* savedWorld_ = nullptr;
    PlayState savedPlay_;
    GameConfigValues savedConfig_;
    uint64_t savedExtras_ = 0;
    EffectPartPool savedPool_;
    PartModuleState savedModule_;
    uint32_t savedSeed_ = 0;
    PickupKind* savedKinds_ = nullptr;
    float savedFrame_ = 0.0f;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    std::vector<uint8_t> partMemory_;
};

} // namespace pickup_test
