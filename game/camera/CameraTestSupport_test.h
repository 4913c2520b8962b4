#pragma once

// A camera fixture: the camera blocks in a private bump region, real
// active characters in the player slots beside the camera-player records
// the tests fill, and recording doubles for the neighbours the cameras ask.
// Every global the cameras use is given back afterwards.

#include "game/hud/GameTimers.h"
#include "game/camera/AreaSplitSettings.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraUpdate.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/shop/Shop.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "gameapi/cutscene/CameraCopies.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/FrameworkReferenceView.h"
#include "ry2api/ry3d/ryframestate.h"

#include "game/app/KuboGameFramework.h"
#include "game/front-end/PageStackTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

namespace camera_test {

struct World {
    CamPlayer players[8] = {};
    int32_t present[8] = {};
    float joltDistance = 10.0f;
    int32_t builder = 0;
    float arena[2] = {0.0f, 0.0f};
    std::function<int32_t(SockCameraQuery*)> evaluate;
    // What each sock evaluation was asked (copied: the query points into
    // the caller's frame).
    struct Query {
        int32_t playerCount;
        int32_t split;
        float positions[8][3];
    };
    std::vector<Query> queries;
    int32_t idleOn = 0, zoneOn = 0, fixedOn = 0;
    float viewEye[3] = {0, 5, -10}, viewTarget[3] = {0, 0, 0};
};
inline World* gWorld = nullptr;

// A table of 32 socks whose sock 0 is a flat ribbon two wide along +z from
// the origin, n points one apart, geometry built; installed as the world's.
struct RibbonSocks {
    explicit RibbonSocks(int32_t n = 11)
    {
        for (int32_t i = 0; i < n; ++i)
            for (int side = 0; side < 3; ++side)
                points[side].insert(points[side].end(), {float(side - 1), 0.0f, float(i)});
        for (int side = 0; side < 3; ++side)
            tracks[side] = RySpline{"sock", points[side].data(), static_cast<int16_t>(n)};
        SockRecord& s = table[0];
        s.sides[0] = &tracks[0];
        s.primary = &tracks[1];
        s.sides[1] = &tracks[2];
        s.flags = SOCK_RIBBON;
        s.active = 1;
        s.segmentCount = static_cast<uint16_t>(n - 1);
        s.camOffset[1] = 3.0f, s.camOffset[2] = -6.0f;
        uint8_t* cursor = arena.data();
        Socks_BuildGeometry(table.data(), &cursor, arena.data() + arena.size());
        gGameSocks = table.data();
    }
    std::vector<SockRecord> table = std::vector<SockRecord>(SOCK_COUNT);
    std::vector<float> points[3];
    RySpline tracks[3];
    std::vector<uint8_t> arena = std::vector<uint8_t>(1 << 14);
};

// A shop counter whose camera looks from the world's view.
class ViewCounter : public ShopCategoryBase {
public:
    ViewCounter() : ShopCategoryBase("view") {}
    void PrintPrice(uint32_t) override {}
    void PrintLocked() override {}
    uint8_t Update(const MenuPadRecord*) override { return 0; }
    void Draw() override {}
    void GetCamera(float* position, float* target) override
    {
        std::memcpy(position, gWorld->viewEye, 3 * sizeof(float));
        std::memcpy(target, gWorld->viewTarget, 3 * sizeof(float));
    }
};

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        gWorld = &world_;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        // The framework's frames, at the fifth.
        savedFramework_ = gGameFramework;
        savedFrames_ = gKuboGameFramework.frame.frameCount;
        gGameFramework = &gKuboGameFramework;
        gKuboGameFramework.frame.frameCount = 5;
        savedFrameTime_ = Game_FrameTime;
        savedSeed_ = Game_GetRandomSeed();
        // The idle camera's sway follows the play clock, from 0 here.
        savedPlayTime_ = gGameTimers.play.time;
        gGameTimers.play.time = 0.0f;
        savedWorld_ = gCurrentWorld;
        savedSplit_ = Framework_GetSplitScreen();
        Framework_SetSplitScreen(nullptr);
        gCurrentWorld = nullptr;
        savedEngineCamera_ = engineCamera;
        savedEngineBlock_ = engineCameraBlock;
        savedCurrent_ = ryFrameState.currentCamera;
        engineCameraBlock.lens.fov = 1.0f;
        engineCameraBlock.lens.nearDist = 0.5f;
        engineCameraBlock.lens.farDist = 100.0f;
        Game_FrameTime = 1.0f / 60.0f;
        region_.assign(64 * 1024, 0xCD);
        uint8_t* cursor = region_.data();
        GameCam_InitializePerm(&cursor, region_.data() + region_.size());
        GameCam_Reset(nullptr); // as the level start does
        GameCamNeighbours& n = gGameCamNeighbours;
        n = GameCamNeighbours{};
        n.getPlayer = [](int32_t slot, CamPlayer* out) {
            if (slot < 0 || slot >= 8 || !gWorld->present[slot])
                return 0;
            *out = gWorld->players[slot];
            return 1;
        };
        n.maxJoltDistance = [] { return gWorld->joltDistance; };
        n.builderArena = [](float* minX, float* maxX, int32_t* code) {
            *minX = gWorld->arena[0];
            *maxX = gWorld->arena[1];
            *code = 0;
            return gWorld->builder;
        };
        n.evaluateSocks = [](SockCameraQuery* q) {
            World::Query seen{q->playerCount, q->split, {}};
            for (int32_t i = 0; i < q->playerCount && i < 8; ++i)
                std::memcpy(seen.positions[i], q->positions[i], sizeof seen.positions[i]);
            gWorld->queries.push_back(seen);
            return gWorld->evaluate ? gWorld->evaluate(q) : 0;
        };
        n.idleCamera = [](float* e, float* t) { return View(gWorld->idleOn, e, t); };
        n.fixedCamera = [](float* e, float* t) { return View(gWorld->fixedOn, e, t); };
        n.cameraZoneView = [](int32_t, float* e, float* t) { return View(gWorld->zoneOn, e, t); };
    }
    void TearDown() override
    {
        GameCam_SetFreeCamera(0, -1); // while player one is still there
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gGameCamNeighbours = GameCamNeighbours_Defaults();
        GameCam_ReleasePerm();
        gGameCamPath = nullptr;
        gGameCamDoorDestination = GameCamDoorDestination{};
        gGameCamPlayerFilter = -1;
        gGameCamSockOverride = -1;
        gGameCamDelayedBlend = 0;
        gGameCamStickLookDisabled = 0;
        gAreaSplitSettings = nullptr;
        gGameSocks = nullptr;
        gGameCamSplitOrientation = 0;
        Socks_SetSplitLookInputs(0, 0, 1.0f, 1.0f);
        Sock_EnableNarrowSocks();
        Framework_ClearReferenceView();
        gLevelSideView = 0;
        gPlayersAverageSpeed = 0.0f;
        std::memset(gGameCamVisibility, 0, sizeof gGameCamVisibility);
        GameCam_ClearFocusTargets();
        Framework_SetSplitScreen(savedSplit_);
        engineCamera = savedEngineCamera_;
        engineCameraBlock = savedEngineBlock_;
        ryFrameState.currentCamera = savedCurrent_;
        gCurrentWorld = savedWorld_;
        Game_FrameTime = savedFrameTime_;
        Game_SetRandomSeed(savedSeed_);
        gGameTimers.play.time = savedPlayTime_;
        gKuboGameFramework.frame.frameCount = savedFrames_;
        gGameFramework = savedFramework_;
        gWorld = nullptr;
    }
    // The shop's page opens on top (or closes) with a counter of the world's view.
    void OpenShop(int32_t open)
    {
        if (!open)
            return TopMenu(-1);
        if (!gCurrentWorld)
            gCurrentWorld = current_.get();
        shop_.current = &counter_;
        gCurrentWorld->shop = &shop_;
        TopMenu(int32_t(kShopMenuId));
    }
    // The level has socks: the test's own table if it set one, else a blank one.
    void UseSocks()
    {
        if (!gGameSocks)
            gGameSocks = blankSocks_.data();
    }
    static int32_t View(int32_t on, float* e, float* t)
    {
        if (!on)
            return 0;
        std::memcpy(e, gWorld->viewEye, 3 * sizeof(float));
        std::memcpy(t, gWorld->viewTarget, 3 * sizeof(float));
        return 1;
    }
    // A split-screen state that allows the split, handed to the framework.
    static void AllowSplit(VirtualSplitScreen& split)
    {
        VirtualSplitScreen_Init(&split);
        split.mode = 2;
        Framework_SetSplitScreen(&split);
    }
    // A sock evaluation that frames the first focus point from 6 behind and 3 up.
    static int32_t FrameFromBehind(SockCameraQuery* q)
    {
        q->eye[0] = q->focus[0][0], q->eye[1] = q->focus[0][1] + 3.0f, q->eye[2] = q->focus[0][2] - 6.0f;
        std::memcpy(q->target, q->focus[0], sizeof q->target);
        return 0;
    }
    // A present, in-play player standing at (x, y, z): an active character
    // in the slot, which the cameras count, and its record.
    CamPlayer& AddPlayer(int32_t slot, float x, float y, float z)
    {
        world_.present[slot] = 1;
        CharacterInstance& c = characters_[size_t(slot)];
        c = CharacterInstance{};
        c.playerIndex = static_cast<int8_t>(slot);
        c.stateFlags = kCharActive | kCharPlayerControlled;
        c.position[0] = x, c.position[1] = y, c.position[2] = z;
        PlayerSlots[slot] = &c;
        CamPlayer& p = world_.players[slot];
        p = CamPlayer{};
        p.present = p.inPlay = 1;
        p.position[0] = x, p.position[1] = y, p.position[2] = z;
        p.heightAbove = 1.0f;
        p.heightBelow = 0.0f;
        p.scale = 1.0f;
        p.radius = 0.5f;
        p.moveSpeed = 4.0f;
        p.canShowSilhouette = 1;
        return p;
    }
    // The slot's player leaves the level: its character is gone from the slot.
    void DropPlayer(int32_t slot)
    {
        world_.present[slot] = 0;
        PlayerSlots[slot] = nullptr;
    }
    // A path of 0.05 s, above and in front of the origin, driving the camera.
    static void StartPath(GameCamPath& path, GameCamera* camera, uint8_t hold)
    {
        path = GameCamPath{};
        path.eye[1] = 6.0f;
        path.target[2] = 2.0f;
        path.endTime = 0.05f;
        path.hold = hold;
        gGameCamPath = &path;
        GameCam_ScriptedCamera = camera;
    }
    // The page on top of the real menu stack (-1: none open).
    void TopMenu(int32_t page)
    {
        Menu_ResetStack();
        if (page >= 0)
            Menu_Push(uint32_t(page), -1);
    }
    void Frames(int32_t n, int32_t view = 0)
    {
        for (int32_t i = 0; i < n; ++i)
            GameCam_Update(view);
    }

    // The current level, built by the builder or not; the arena follows it.
    void BuilderLevel(int32_t on)
    {
        level_.flags2 = on ? kLevel2BuiltByBuilder : 0u;
        current_->level = &level_;
        gCurrentWorld = current_.get();
        world_.builder = on;
    }

    // The framework's frame counter.
    static void Frame(uint32_t n) { gKuboGameFramework.frame.frameCount = n; }
    World world_;
    std::vector<CharacterInstance> characters_ = std::vector<CharacterInstance>(kMaxPlayers);
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    LevelRecord level_;
    std::unique_ptr<WorldInfo> current_ = std::make_unique<WorldInfo>();
    GameFramework* savedFramework_ = nullptr;
    uint32_t savedFrames_ = 0;
    // The pages the cameras look out for: the idle page and others.
    game::test::PageStack menus_{4, 13, 17, 25, 29};
    ViewCounter counter_;
    Shop shop_;
    std::vector<uint8_t> region_;
    std::vector<SockRecord> blankSocks_ = std::vector<SockRecord>(SOCK_COUNT);
    float savedFrameTime_ = 0.0f;
    float savedPlayTime_ = 0.0f;
    uint32_t savedSeed_ = 0;
    WorldInfo* savedWorld_ = nullptr;
    VirtualSplitScreen* savedSplit_ = nullptr;
    RYCAMERA savedEngineCamera_{}, savedCurrent_{};
    EngineCameraBlock savedEngineBlock_{};
};

} // namespace camera_test
