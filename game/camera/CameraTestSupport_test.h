#pragma once

// A camera fixture: the camera blocks in a private bump region, real
// active characters in the player slots whose records, definitions and pads
// carry the facts the tests want (written from the camera-player records the
// tests fill), and recording doubles for the neighbours the cameras ask.
// Every global the cameras use is given back afterwards.

#include "game/hud/GameTimers.h"
#include "game/camera/AreaSplitSettings.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/CameraUpdate.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SockRules.h"
#include "game/camera/CameraPlayers.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/controls/GamePads.h"
#include "game/gizmos/GizmoBase.h"
#include "ry2api/rycore/rypad.h"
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
#include <cmath>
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
    // The record is the facts the test wants of the player; Sync (which
    // every frame run here does first) writes them into the real character.
    CamPlayer& AddPlayer(int32_t slot, float x, float y, float z)
    {
        world_.present[slot] = 1;
        CharacterInstance& c = characters_[size_t(slot)];
        c = CharacterInstance{};
        c.playerIndex = static_cast<int8_t>(slot);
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
        WriteFacts(slot, p);
        return p;
    }
    // The slot's player leaves the level: its character is gone from the slot.
    void DropPlayer(int32_t slot)
    {
        world_.present[slot] = 0;
        PlayerSlots[slot] = nullptr;
    }
    // Each present slot's facts into its character.
    void Sync()
    {
        for (int32_t slot = 0; slot < kMaxPlayers; ++slot)
            if (world_.present[slot])
                WriteFacts(slot, world_.players[slot]);
    }
    // The character, its definition and its pad that give the cameras the
    // facts. A fact the character does not carry stays at its neutral answer.
    void WriteFacts(int32_t slot, const CamPlayer& f)
    {
        CharacterInstance& c = characters_[size_t(slot)];
        CharListEntry& e = entries_[size_t(slot)];
        CharacterParams& d = params_[size_t(slot)];
        e.params = &d;
        c.entry = &e;
        c.stateFlags = kCharActive | kCharPlayerControlled | (f.inPlay ? 0u : 1u << 24);
        std::memcpy(c.position, f.position, sizeof c.position);
        std::memcpy(c.velocity, f.velocity, sizeof c.velocity);
        e.top = f.heightAbove;
        e.bottom = -f.heightBelow;
        c.lifeScale = f.scale;
        c.scaledRadius = f.radius;
        c.speed = f.moveSpeed;
        c.typeBlock.action.id = static_cast<int16_t>(f.action);
        c.typeBlock.action.subState = static_cast<uint8_t>(f.subState);
        c.typeBlock.action.progress = f.actionProgress;
        d.abilities[0] = f.abilityBits;
        e.kindFlags = (f.flying ? 0x2000u : 0u) | (f.fadeBlocksSilhouette ? 0x40u : 0u);
        c.fadeTime = f.fadeBlocksSilhouette ? 1.0f : 0.0f;
        d.flagWords[kFlagWordE] = f.sideViewCapable ? 1u << 9 : 0u; // "side_view"
        // A rider's mount stands where the rider's focus is: the pair frames as the rider alone.
        CharacterInstance& mount = mounts_[size_t(slot)];
        const float h = (f.heightAbove + f.heightBelow) * f.scale * 0.5f;
        mount.centre[0] = c.centre[0] = f.position[0];
        mount.centre[1] = c.centre[1] = f.position[1] + h;
        mount.centre[2] = c.centre[2] = f.position[2];
        c.riding = f.ridesOther ? 1 : 0;
        c.typeBlock.controller = f.ridesOther ? &mount : nullptr;
        c.orientationMode = static_cast<uint8_t>(f.orientationMode);
        for (int32_t row = 0; row < 3; ++row)
            std::memcpy(&c.externalMatrix[row * 4], &f.axes[row * 3], 3 * sizeof(float));
        c.yaw = f.facingYaw;
        c.flightYaws[0] = f.flightYaw;
        c.areaMask = uint64_t{f.areaMask[1]} << 32 | f.areaMask[0];
        c.idleTimer = f.idleTime;
        c.pathWait = static_cast<uint8_t>(f.pathWait);
        c.invisibilityTimer = f.invisibilityTimer;
        c.canShowSilhouette = static_cast<uint8_t>(f.canShowSilhouette);
        c.deepWater = static_cast<uint8_t>(f.deepInLiquid);
        c.hopTimer = f.hopTimer;
        std::memcpy(c.travel, f.travel, sizeof c.travel);
        GizmoHead& hung = hungFrom_[size_t(slot)];
        hung.typeIndex = static_cast<uint8_t>(f.hangGizmoKind);
        c.actionGizmo = f.hangGizmoKind ? &hung : nullptr;
        WritePad(c, slot, f);
        // The cameras' place along the socks is kept with the slot: the wanted one is copied there.
        CamPlayer read;
        if (f.sock && GameCam_ReadPlayer(slot, &read) && read.sock && read.sock != f.sock)
            *read.sock = *f.sock;
    }
    void WritePad(CharacterInstance& c, int32_t slot, const CamPlayer& f)
    {
        if (!f.hasPad) {
            c.typeBlock.control = nullptr;
            return;
        }
        GamePadState& pad = pads_[size_t(slot)];
        RyPadRecord& record = padRecords_[size_t(slot)];
        pad = GamePadState{};
        record = RyPadRecord{};
        pad.inputKind = f.padDigital ? 1 : 2;
        pad.engineRecord = &record;
        // Stick bytes: 127.5 the centre, y growing downwards.
        auto byte = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(127.5f + v * 127.5f, 0.0f, 255.0f))); };
        record.sticks[0] = byte(f.leftStick[0]);
        record.sticks[1] = byte(-f.leftStick[1]);
        record.sticks[2] = byte(f.rightStick[0]);
        record.sticks[3] = byte(-f.rightStick[1]);
        pad.rightDirections = (f.lookButtons[0] ? kPadUp : 0u) | (f.lookButtons[1] ? kPadDown : 0u) |
                              (f.lookButtons[2] ? kPadLeft : 0u) | (f.lookButtons[3] ? kPadRight : 0u);
        pad.stickMagnitude = f.padActive ? 1.0f : 0.0f;
        c.typeBlock.control = &pad;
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
        for (int32_t i = 0; i < n; ++i) {
            Sync();
            GameCam_Update(view);
        }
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
    std::vector<CharacterInstance> mounts_ = std::vector<CharacterInstance>(kMaxPlayers);
    CharListEntry entries_[kMaxPlayers];
    CharacterParams params_[kMaxPlayers];
    GamePadState pads_[kMaxPlayers];
    RyPadRecord padRecords_[kMaxPlayers] = {};
    GizmoHead hungFrom_[kMaxPlayers];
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
