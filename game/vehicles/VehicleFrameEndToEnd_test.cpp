// Two cars from setup files, a physics scene file and a model scene written
// here, run by the real manager on a box ground through the game's own
// wiring: one driven by a player into the other, their contacts coming
// through the game's physics listener, their wheels and axles found in the
// loaded model scene and drawn through the render core into the models'
// material lists, and their sounds played by the sound-effect player over
// the DirectSound emulation.

#include "game/characters/CharacterInstance.h"
#include "game/levels/GameWorld.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/specials/FloatingBricks.h"
#include "game/basics/GameMaths.h"
#include "game/sound/GameSfx.h"
#include "game/controls/GamePads.h"
#include "game/vehicles/VehicleContacts.h"
#include "game/vehicles/VehicleCreate.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/vehicles/VehicleSounds.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "physics/KineSceneFile.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/RyRenderCoreSupport_test.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/rydlist_gen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryrenderstate.h"
#include "ry2api/ry3d/ryrenderstateemit.h"
#include "ry2api/ry3d/ryscenedlistset.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/ryview.h"
#include "sample/writers/RySceneWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The vehicle model scene: a wheel and an axle, each a special drawing one
// box mesh with a material of its own.
std::string ModelScene()
{
    ry::test::SceneFile f;
    const float centre[3] = {}, wheelHalf[3] = {0.05f, 0.1f, 0.1f}, axleHalf[3] = {0.01f, 0.05f, 0.01f};
    f.meshes = ry::test::MeshChunk({ry::test::BoxMesh(centre, wheelHalf, 0xFF202020u),
                                    ry::test::BoxMesh(centre, axleHalf, 0xFF808080u)});
    f.materials = ry::test::PlainMaterials({0xFF202020u, 0xFF808080u});
    ry::test::SceneNames names;
    ry::test::SceneSpecial wheel, axle;
    wheel.name = names.Add("Wheel");
    std::memcpy(wheel.halfExtent, wheelHalf, sizeof wheelHalf);
    axle.name = names.Add("Axle");
    std::memcpy(axle.halfExtent, axleHalf, sizeof axleHalf);
    axle.firstLevel = 1;
    f.names = names.Chunk();
    using ry::test::DisplayCommand;
    const std::vector<DisplayCommand> commands = {
        {ry::test::kDisplayMaterial, 0}, {ry::test::kDisplayMaterial, 1}, {ry::test::kDisplayMatrix, 0},
        {ry::test::kDisplayMesh, 0},     {ry::test::kDisplayMatrix, 0},   {ry::test::kDisplayMesh, 1}};
    ry::test::DisplayLevel wheelLevel, axleLevel;
    wheelLevel.materials = {0};
    wheelLevel.items = {3};
    axleLevel.materials = {1};
    axleLevel.items = {5};
    f.display = ry::test::DisplayChunk(commands, {wheelLevel, axleLevel}, {wheel, axle}, {ry::test::PackedIdentity()});
    return f.Bytes();
}

// The places the render core recorded for one material's draws since its
// lists were last emptied (its matrix blocks are transposed).
std::vector<std::array<float, 3>> RecordedPlaces(const RYMTL* material)
{
    std::vector<std::array<float, 3>> out;
    if (!material || !material->dlistRecord)
        return out;
    for (const RyDListCmd& c : ry::test::Commands(material->dlistRecord->dyn_list))
        if (c.opcode == RY_DL_MATRIX) {
            const float* b = RyDListOperandPtr<const float>(c.operand);
            out.push_back({b[3], b[7], b[11]});
        }
    return out;
}

class VehicleFrameEndToEnd : public ry::test::SoundPlayerTest {
protected:
    KineScene* scene = nullptr;
    RigidBody* ground = nullptr;
    std::unique_ptr<VehicleManager> manager = std::make_unique<VehicleManager>();
    CharacterInstance cars[2];
    GamePadState playerPad;
    CharacterParams params;
    uint16_t soundSet[24];
    CharListEntry entry;
    // The permanent buffer the model scene is read into; kept for the process.
    static inline std::vector<uint8_t> perm = std::vector<uint8_t>(1 << 20);
    uint8_t* savedCursor = nullptr;
    uint8_t* savedEnd = nullptr;
    KineCallBacks* savedListener = nullptr;
    VehicleManager* savedManager = nullptr;
    GameSfxTable savedSfx;
    RyRndrSubmitState savedSubmit;
    RyRenderState savedState;
    RYCAMERA savedCamera;
    int32_t savedView = 0;
    float savedDt = 0.0f;
    uint32_t savedDisplays = rySceneDisplayCount;
    WorldInfo world;
    WorldInfo* savedWorld = nullptr;

    void SetUp() override
    {
        SoundPlayerTest::SetUp();
        KineAgentTable_Fill();
        if (!KineSolver::instance)
            KineSolver::Create();
        scene = new KineScene(256);
        ground = kinetest::MakeBoxBody(KineVec(50.0f, 0.5f, 50.0f), vehicletest::At(0, -0.5f, 0), 0.0f);
        scene->AddEntity(ground);
        savedSfx = gGameSfx;
        savedManager = gVehicleManager;
        savedListener = KineGetCallBacks();
        savedDt = Game_FrameTime;
        savedCursor = *PermBuffer_Cursor();
        savedEnd = *PermBuffer_End();
        savedSubmit = ryRndrSubmit;
        savedState = ryRenderState;
        savedCamera = ryFrameState.currentCamera;
        savedView = ryCurrentView;
        *PermBuffer_Cursor() = perm.data();
        *PermBuffer_End() = perm.data() + perm.size();
        Game_FrameTime = 1.0f / 30.0f;
        world.physicsScene = scene;
        savedWorld = gCurrentWorld;
        gCurrentWorld = &world;
        gVehicleManager = manager.get();
        // The game's own wiring.
        KineSetCallBacks(&gCollisionCallBack);
        // The player's pad record holds full throttle; the other car has none.
        playerPad.valid = 1;
        playerPad.stickY = 1.0f;
        // The definition: a player may drive it, with an idle and a rev loop.
        params.flagWords[kFlagWordD] = 0x1000u;
        std::fill(std::begin(soundSet), std::end(soundSet), uint16_t(0xFFFF));
        soundSet[8] = uint16_t(Index("loop"));
        soundSet[6] = uint16_t(Index("far"));
        params.sounds = soundSet;
        entry.params = &params;
        gGameSfx.samples[196] = int16_t(Index("hit")); // impacts
        const std::string text = "WHEELSPECIAL Wheel\nAXLESPECIAL Axle\n" + std::string(vehicletest::kCarSetup);
        root_.Write("Stuff/Vehicles/Setups/TestCar.txt", text);
        const float half[3] = {1.0f, 0.3f, 1.8f};
        root_.Write("Stuff/Vehicles/KineVehicles.kne", vehicletest::BodySceneFile("CarBody", 400.0f, half));
        root_.Write("Stuff/Vehicles/Vehicles2_ruv.gsc", ModelScene());
    }
    void TearDown() override
    {
        Vehicles_ReleaseAll(manager.get());
        VehicleSetupTable_FreeAll(&manager->setups);
        KineSceneFileDestroy(manager->physicsFile);
        if (manager->scene) {
            for (int32_t i = 0; i < kSceneSlotCount; ++i)
                if (gLevelEditor.slots[i].scene == manager->scene)
                    SceneTable_RemoveScene(&gLevelEditor, i, nullptr);
            // Only its own registrations are undone: the slot release would walk
            // every scene registered in the process, and the arena is kept.
            RySceneUnregister(static_cast<RyGScene*>(manager->scene));
            manager->scene = nullptr;
        }
        EXPECT_EQ(rySceneDisplayCount, savedDisplays) << "the model scene let go of the display table";
        KineSetCallBacks(savedListener);
        gVehicleManager = savedManager;
        gCurrentWorld = savedWorld;
        gGameSfx = savedSfx;
        Game_FrameTime = savedDt;
        *PermBuffer_Cursor() = savedCursor;
        *PermBuffer_End() = savedEnd;
        ryRndrSubmit = savedSubmit;
        ryRenderState = savedState;
        ryFrameState.currentCamera = savedCamera;
        ryCurrentView = savedView;
        scene->RemoveEntity(ground);
        delete ground;
        delete scene;
        SoundPlayerTest::TearDown();
    }
    SoundObject* Voice(uint32_t handle)
    {
        return SfxHandle_Generation(handle) ? sound_->voices[SfxHandle_Slot(handle)].object : nullptr;
    }
    bool Plays(const VehicleInstance* vi, int slot, const char* sample)
    {
        const SoundObject* o = Voice(vi->voices[slot]);
        return o && o->sampleAsked == Index(sample);
    }
};

TEST_F(VehicleFrameEndToEnd, APlayerCarBumpsAParkedOneForwardAndBothAreDrawnAndHeardEveryFrame)
{
    Vehicles_LoadPerm(manager.get());
    ASSERT_NE(manager->physicsFile, nullptr);
    ASSERT_NE(manager->scene, nullptr) << "the model scene through the game's permanent scene load";
    RYDLISTSET* lists = RySceneDListSetOf(static_cast<RyGScene*>(manager->scene));
    ASSERT_NE(lists, nullptr);
    ASSERT_EQ(lists->materialCount, 2);
    RYMTL* wheelMaterial = lists->materials[0];
    RYMTL* axleMaterial = lists->materials[1];
    ASSERT_NE(VehicleSetup_Load(&manager->setups, "TestCar", 1), nullptr);
    for (int i = 0; i < 2; ++i) {
        CharacterInstance& c = cars[i];
        c.typeName = "TestCar";
        c.stateFlags = kCharActive | (i == 0 ? kCharPlayerControlled : 0u);
        c.typeBlock.control = i == 0 ? &playerPad : nullptr;
        c.entry = &entry;
        c.hitPoints = int8_t(c.maxHitPoints = 6);
        c.position[1] = 1.0f;
        c.position[2] = i == 0 ? 0.0f : 9.0f;
        ASSERT_EQ(Vehicle_GetMatrixForCharacter(&c, nullptr), 1) << i;
        VehicleInstance* vi = Vehicles_FindByCharacter(manager.get(), &c);
        ASSERT_NE(vi, nullptr);
        c.body = vi->controller->body;
    }
    ASSERT_EQ(manager->activeCount, 2);
    VehicleInstance* player = Vehicles_FindByCharacter(manager.get(), &cars[0]);
    VehicleInstance* parked = Vehicles_FindByCharacter(manager.get(), &cars[1]);
    for (int w = 0; w < 4; ++w) {
        ASSERT_TRUE(player->wheelVisuals[w].flags & 0x1u) << "the wheel model was found in the scene";
        ASSERT_TRUE(player->axleVisuals[w].flags & 0x1u);
    }
    const float parkedStart = parked->controller->body->matrix.row[3].z;

    // The render core with frame command memory of its own, seen from 40
    // above the cars' lane looking straight down.
    ry::test::FrameMemory memory;
    ryRndrSubmit = RyRndrSubmitState{};
    ryCurrentView = 0;
    RYCAMERA camera{};
    const float above[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 40, 12, 1};
    std::memcpy(camera.world, above, sizeof above);
    camera.fov = 1.0f;
    camera.aspect = 1.0f;
    camera.nearDist = 0.5f;
    camera.farDist = 200.0f;
    RyCameraSet(&ryFrameState, &camera, 0);

    KineLocalList<Entity, 256> moved;
    bool bumped = false, impactHeard = false, wheelsInPlace = true;
    int framesDrawn = 0;
    for (int frame = 0; frame < 120; ++frame) {
        Vehicle_BuildFrameFactors(Game_FrameTime);
        Vehicles_UpdateManager(manager.get());
        moved.count = 0;
        scene->Step(Game_FrameTime, moved);
        for (int32_t k = 0; k < parked->contactCount; ++k) {
            const VehicleContact& c = parked->contacts[k];
            if ((c.first == player->controller->body || c.second == player->controller->body) && c.normal.z != 0.0f)
                bumped = true;
        }
        impactHeard = impactHeard || Plays(player, VEHICLE_VOICE_IMPACT, "hit") ||
                      Plays(parked, VEHICLE_VOICE_IMPACT, "hit");
        manager_->RunFrame(Game_FrameTime, false);

        // A fresh frame for the render core, then the game's drawing pass.
        memory.cursor = memory.base;
        RyRenderStateEmitReset();
        RyDListResetSet(lists, true);
        Vehicles_DrawManager(manager.get());
        const auto wheels = RecordedPlaces(wheelMaterial);
        const auto axles = RecordedPlaces(axleMaterial);
        framesDrawn += wheels.size() == 8 && axles.size() == 8;
        // Every wheel is drawn at its wheel's centre, in list order.
        for (size_t i = 0; i < wheels.size() && i < 8; ++i) {
            const VehicleInstance* vi = i < 4 ? player : parked;
            const KineVec4& centre = vi->controller->wheels[i % 4]->matrix.row[3];
            for (int k = 0; k < 3; ++k)
                wheelsInPlace = wheelsInPlace && std::fabs(wheels[i][k] - centre[k]) < 0.05f;
        }
    }
    EXPECT_TRUE(player->flags & VEHICLE_PLAYER_DRIVEN);
    EXPECT_FALSE(parked->flags & VEHICLE_PLAYER_DRIVEN);
    EXPECT_TRUE(bumped) << "the parked car's contact list recorded the player's car";
    EXPECT_GT(parked->controller->body->matrix.row[3].z, parkedStart + 0.5f) << "pushed along the contact";
    EXPECT_NEAR(parked->controller->body->matrix.row[3].x, 0.0f, 1.0f);
    EXPECT_EQ(framesDrawn, 120) << "four wheels and four axles of each car, every frame";
    EXPECT_TRUE(wheelsInPlace);
    EXPECT_TRUE(impactHeard) << "the bump sounded on an impact voice";
    EXPECT_TRUE(Plays(player, VEHICLE_VOICE_REV, "far")) << "the driven car's rev loop plays";

    // A vehicle whose character is no active vehicle draws none of its wheels and axles.
    const auto wasActive = cars[1].vehicleActive;
    cars[1].vehicleActive = 0;
    memory.cursor = memory.base;
    RyRenderStateEmitReset();
    RyDListResetSet(lists, true);
    Vehicles_DrawManager(manager.get());
    EXPECT_EQ(RecordedPlaces(wheelMaterial).size(), 4u) << "the driven car's only";
    EXPECT_EQ(RecordedPlaces(axleMaterial).size(), 4u);
    cars[1].vehicleActive = wasActive;
}

} // namespace
