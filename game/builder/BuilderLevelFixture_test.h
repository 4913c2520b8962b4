#pragma once

// A builder level for the tests: two gizmo types with managers, pieces with
// their template gizmos, placed instances, two player characters seen through
// top-down views of the framework's split screen, a small action table with
// the builder's rows and a recorder in the pads' rumble.

#include "game/actions/ActionTypes.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderSoundsTestSupport_test.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/terrain/BuilderTerrain.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/TwoPlayerSplitTestSupport_test.h"
#include "gameapi/splitview/VirtualSplitScreen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

// A piece with option parts (bit k of parts) and their switches, and ledges
// (-1 none); refuse makes every switch refuse.
struct SwitchGizmo : GizmoBase {
    uint32_t parts = 0, states = 0;
    int32_t ledges = -1;
    bool refuse = false;
    int32_t HasOptionPart(int32_t k) override { return k >= 0 && k < 4 ? (parts >> k) & 1 : 0; }
    int32_t GetOption(int32_t k) override { return HasOptionPart(k) ? (states >> k) & 1 : 0; }
    int32_t FlipOption(int32_t k) override
    {
        if (!HasOptionPart(k) || refuse)
            return 0;
        states ^= 1u << k;
        return 1;
    }
    int32_t HasLedges() override { return ledges != -1; }
    int32_t GetLedges() override { return ledges == 1; }
    void SetLedges(int32_t on) override { ledges = ledges == -1 ? -1 : on ? 1 : 0; }
    int32_t ToggleLedges() override
    {
        if (ledges == -1 || refuse)
            return 0;
        ledges ^= 1;
        return 1;
    }
};

// The ghosts asked of a type: how many, and the last one's place, angles,
// scale and colour.
struct BuilderGhostRecord {
    int32_t count = 0;
    float at[3] = {};
    int32_t pitch = 0, yaw = 0;
    float scale = 0.0f;
    uint32_t colour = 0;
};

// Makes instances of its templates as plain gizmos on its own list.
struct BuilderPieceManager : GizmoManager {
    // What an instance is made as (null: a plain gizmo).
    static inline GizmoBase* (*make)() = nullptr;
    GizmoBase* CloneGizmo(WorldInfo*, GizmoBase*, const float*, uint16_t, uint16_t, uint16_t, int32_t) override
    {
        auto* g = make ? make() : new GizmoBase();
        g->manager = this;
        gizmos.Append(g);
        return g;
    }
    using Ghost = BuilderGhostRecord;
    static inline Ghost ghost;
    uint32_t DrawPreview(GizmoBase*, const float* at, int32_t ax, int32_t ay, int32_t, float scale, int32_t colour,
                         int32_t, int32_t) override
    {
        ++ghost.count;
        for (int32_t k = 0; k < 3; ++k)
            ghost.at[k] = at[k];
        ghost.pitch = ax;
        ghost.yaw = ay;
        ghost.scale = scale;
        ghost.colour = static_cast<uint32_t>(colour);
        return 1;
    }
};

// The builder's held bits (kBuilderHeld*) put on a pad as the directions and
// buttons the builder reads them from.
struct HeldOnPad {
    GamePadState* pad = nullptr;
    HeldOnPad& operator=(uint32_t bits)
    {
        auto when = [bits](uint32_t held, uint32_t word) { return (bits & held) ? word : 0u; };
        pad->leftDirections = when(kBuilderHeldForward, kPadUp) | when(kBuilderHeldBack, kPadDown) |
                              when(kBuilderHeldLeft, kPadLeft) | when(kBuilderHeldRight, kPadRight);
        pad->words[1] = when(kBuilderHeldCircle | kBuilderHeldRaise, gBuilderButtonMasks[1]) |
                        when(kBuilderHeldSquare | kBuilderHeldLower, gBuilderButtonMasks[2]) |
                        when(kBuilderHeldRotateLeft, gBuilderCycleMasks[0]) |
                        when(kBuilderHeldRotateRight, gBuilderCycleMasks[1]);
        return *this;
    }
};

// A default terrain grid walled in at x = -2 and 2 and at z = 3 behind.
struct WalledTerrain {
    WalledTerrain()
    {
        const float origin[4] = {-9.7536f, -0.005f, 9.7536f, 1.0f};
        BuilderTerrain_Init(&terrain, nullptr, kTerrainDefaultGrid, 4, origin);
        terrain.wallLeftX = -2.0f;
        terrain.wallRightX = 2.0f;
        terrain.wallBackZ = 3.0f;
    }
    BuilderTerrain terrain{};
};

struct BuilderLevelFixture : ::testing::Test {
    static constexpr int32_t kTypes = 2;
    static constexpr int32_t kPieces = 8;
    GizmoTypeRegistry* keptTypes = gGizmoTypes;
    WorldInfo* keptWorld = gCurrentWorld;
    BuilderEditor* keptEditor = theBuilderEditor;
    BuilderPlayerServices keptServices = gBuilderPlayerServices;
    BuilderClassMasks keptMasks = gBuilderClassMasks;
    ActionType* keptActions = gActionTypes;
    int32_t keptActionCount = gActionTypeCount;
    int32_t keptMode = gBuilderMode;
    uint32_t keptRandomSeed = Game_GetRandomSeed();
    CharacterInstance* keptSlots[kMaxPlayers] = {};
    GizmoTypeRecord records[kTypes] = {};
    GizmoTypeRegistry registry{kTypes, 0, records};
    GizmoSysSlot slots[kTypes] = {};
    std::unique_ptr<GizmoManager> managers[kTypes];
    GizmoSys sys{};
    WorldInfo world;
    std::unique_ptr<BuilderEditor> builder = std::make_unique<BuilderEditor>();
    uint8_t baseMap[4] = {0, 0, 0, 0};
    uint8_t heightMap[4] = {3, 3, 3, 3};
    BuilderPiece pieces[kPieces] = {};
    std::unique_ptr<GizmoBase> templates[kPieces];
    std::unique_ptr<CharacterInstance> players[2];
    // The builder's action rows: 0 "Builder" (a builder action), 1 "Builder_Place",
    // 2 "Builder_Action_Target", 3 "BuilderPushWall", 4 an ordinary action.
    ActionType actions[5] = {{"Builder", nullptr, 0x1404u, 0, 0},
                             {"Builder_Place", nullptr, 0x1000u, 0, 0},
                             {"Builder_Action_Target", nullptr, 0x1000u, 0, 0},
                             {"BuilderPushWall", nullptr, 0, 0, 0},
                             {"Walk", nullptr, 0, 0, 0}};

    // The sounds heard, on the game's sound system, and the rumbles the pads were asked for.
    buildertest::BuilderSounds sounds;
    PadRumbleRecorder rumble;
    RyPadRecord padRecords[2] = {};
    // The frames of each rumble the pads were asked for.
    std::vector<int32_t> Rumbles() const
    {
        std::vector<int32_t> frames;
        for (const PadRumbleCall& c : rumble.calls)
            frames.push_back(static_cast<int32_t>(std::lround(c.seconds * Game_FrameRate)));
        return frames;
    }
    // The players' game camera (the default one: no main cameras), following its player.
    GameCamera camera{};
    GameCamera* keptMainCameras = gGameCamMain;
    GameCamera* keptDefaultCamera = gGameCamDefault;
    // Both players' views of the split screen, looking straight down.
    VirtualSplitScreen split{};
    VirtualSplitScreen* keptSplit = Framework_GetSplitScreen();

    // Player p's view projects a world point to screen x, y = world x, z at the depth given.
    void LookDown(int32_t player, float depth = 1.0f)
    {
        SplitScreenView* v = VirtualSplitScreen_GetSlotView(&split, VirtualSplitScreen_GetPlayerSlot(&split, player));
        ASSERT_NE(v, nullptr);
        float* m = v->projection;
        std::fill(m, m + 16, 0.0f);
        m[0 * 4 + 0] = 1.0f;
        m[2 * 4 + 1] = 1.0f;
        m[3 * 4 + 2] = depth;
        m[3 * 4 + 3] = 1.0f;
    }

    void SetUp() override
    {
        gGizmoTypes = &registry;
        for (int32_t t = 0; t < kTypes; ++t) {
            managers[t] = std::make_unique<BuilderPieceManager>();
            slots[t] = GizmoSysSlot{&records[t], 0, 0, nullptr, 0, managers[t].get()};
        }
        sys.slots = slots;
        world.gizmoSys = &sys;
        gCurrentWorld = &world;
        theBuilderEditor = builder.get();
        Builder_RegisterStartupClasses(builder.get());
        for (int32_t i = 0; i < kPieces; ++i) {
            BuilderPiece& p = pieces[i];
            p.mapSizeX = p.mapSizeZ = 2;
            p.baseMap = baseMap;
            p.heightMap = heightMap;
            p.studSnap = 1;
            p.yShift = -1;
            p.character = p.coupleCharacter = -1;
            p.items = -1;
            p.category = -1;
            std::snprintf(p.name, sizeof p.name, "Piece%d", i);
            templates[i] = std::make_unique<GizmoBase>();
            std::snprintf(templates[i]->name, sizeof templates[i]->name, "Piece%d", i);
            templates[i]->manager = managers[0].get();
            templates[i]->builderClass = 0x1200;
            p.templateGizmo = templates[i].get();
            if (i + 1 < kPieces)
                p.next = &pieces[i + 1];
        }
        world.builderPieces = &pieces[0];
        for (int32_t i = 0; i < 2; ++i) {
            players[i] = std::make_unique<CharacterInstance>();
            players[i]->playerIndex = static_cast<int8_t>(i);
            players[i]->typeBlock.action.id = -1;
        }
        gActionTypes = actions;
        gActionTypeCount = 5;
        ASSERT_TRUE(sounds.ok());
        rumble.calls.clear();
        camera.mode = kCamModePlain;
        gGameCamMain = nullptr;
        gGameCamDefault = &camera;
        // The player slots start empty; a test puts its players in them.
        std::copy(PlayerSlots, PlayerSlots + kMaxPlayers, keptSlots);
        std::fill(PlayerSlots, PlayerSlots + kMaxPlayers, nullptr);
        gBuilderPlayerServices = BuilderPlayerServices{};
        SplitScreenTest_TwoPlayers(split);
        if (HasFatalFailure())
            return;
        for (int32_t player = 0; player < 2; ++player)
            LookDown(player);
        Framework_SetSplitScreen(&split);
        gBuilderMode = 1;
    }
    // The game's generator set so that its next draw is word (9421 times 26629 is 1 modulo 65536).
    static void NextRandomDraw(int32_t word) { Game_SetRandomSeed(static_cast<uint32_t>((word - 1) * 26629) & 0xFFFFu); }
    void TearDown() override
    {
        for (auto& m : managers)
            m.reset();
        gGizmoTypes = keptTypes;
        gCurrentWorld = keptWorld;
        theBuilderEditor = keptEditor;
        gBuilderPlayerServices = keptServices;
        gBuilderClassMasks = keptMasks;
        gActionTypes = keptActions;
        gActionTypeCount = keptActionCount;
        gBuilderMode = keptMode;
        Game_SetRandomSeed(keptRandomSeed);
        std::copy(keptSlots, keptSlots + kMaxPlayers, PlayerSlots);
        BuilderPieceManager::make = nullptr;
        gGameCamMain = keptMainCameras;
        gGameCamDefault = keptDefaultCamera;
        Framework_SetSplitScreen(keptSplit);
    }
    // Whether the camera started a blend since the last ask, and for how long.
    float TakeCameraBlend()
    {
        const float seconds = camera.blendStarted ? camera.blendDuration : 0.0f;
        camera.blendStarted = 0;
        camera.blendDuration = 0.0f;
        return seconds;
    }
    // An instance of piece i with its pivot at world (x, y, z), in the class given.
    GizmoBase* Place(int32_t i, float x, float y, float z, uint32_t builderClass = 0x1200, int32_t type = 0)
    {
        auto* g = new GizmoBase();
        std::strcpy(g->name, pieces[i].name);
        g->templateGizmo = templates[i].get();
        g->manager = managers[type].get();
        g->builderClass = builderClass;
        const float p[3] = {x, y, z};
        std::memcpy(g->position, p, sizeof p);
        managers[type]->gizmos.Append(g);
        return g;
    }
    CharacterInstance* Player(int32_t i) { return players[i].get(); }
    // Both players' definitions give the builder class word (0: they do not build).
    CharacterParams classParams;
    CharListEntry classEntry;
    void GiveBuilderClass(uint32_t builderClass)
    {
        classParams.builderAbilities = builderClass;
        classEntry.params = &classParams;
        for (auto& p : players)
            p->entry = &classEntry;
    }
    // Puts every piece's template on the builder's template list (the editor
    // frees the list's nodes).
    BuilderListNode* nodes[kPieces] = {};
    void ListTemplates()
    {
        for (auto& n : nodes)
            n = static_cast<BuilderListNode*>(std::calloc(1, sizeof(BuilderListNode)));
        for (int32_t i = 0; i < kPieces; ++i) {
            nodes[i]->item = templates[i].get();
            nodes[i]->next = i + 1 < kPieces ? nodes[i + 1] : nullptr;
            nodes[i]->previous = i ? nodes[i - 1] : nullptr;
        }
        builder->templates = BuilderPointerList{nodes[0], nodes[kPieces - 1], kPieces};
    }
};

// The menu pages on the fixture level: the four builder buttons are bits
// 0x1-0x8 of the word player 1's pad presses, which the test sets, and
// ListTemplates puts the piece templates on the builder's template list.
struct BuilderPageFixture : BuilderLevelFixture {
    uint32_t keptButtonMasks[4] = {};
    // A gizmo of the given class made as an instance of piece i's template.
    template <class T> T* PlaceAs(int32_t i)
    {
        auto* g = new T();
        std::strcpy(g->name, pieces[i].name);
        g->templateGizmo = templates[i].get();
        g->manager = managers[0].get();
        g->builderClass = 0x1200;
        managers[0]->gizmos.Append(g);
        return g;
    }
    uint32_t keptCycleMasks[2] = {};
    GamePadState pads[2];
    uint32_t& pressed = pads[0].requested;
    HeldOnPad held{&pads[0]};

    void SetUp() override
    {
        BuilderLevelFixture::SetUp();
        std::memcpy(keptButtonMasks, gBuilderButtonMasks, sizeof keptButtonMasks);
        std::memcpy(keptCycleMasks, gBuilderCycleMasks, sizeof keptCycleMasks);
        const uint32_t masks[4] = {0x1, 0x2, 0x4, 0x8};
        std::memcpy(gBuilderButtonMasks, masks, sizeof masks);
        gBuilderCycleMasks[0] = 0x100;
        gBuilderCycleMasks[1] = 0x200;
        for (int32_t i = 0; i < 2; ++i) {
            GamePadsTest_PresentPad(padRecords[i]);
            pads[i].engineRecord = &padRecords[i];
            players[i]->typeBlock.control = &pads[i];
        }
    }
    void TearDown() override
    {
        std::memcpy(gBuilderButtonMasks, keptButtonMasks, sizeof keptButtonMasks);
        std::memcpy(gBuilderCycleMasks, keptCycleMasks, sizeof keptCycleMasks);
        BuilderLevelFixture::TearDown();
    }
    // The instances of manager type.
    int32_t Listed(int32_t type = 0) const
    {
        int32_t n = 0;
        for (GizmoBase* g = managers[type]->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
            ++n;
        return n;
    }
};
