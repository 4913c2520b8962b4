// A level's sock sections and cut-scenes from real files in a temporary data
// folder, over a hand-built scene, and the level's effects, lights and
// particle pools released at its end.
#include "gameapi/cutscene/CutSceneImage_test.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/lights/DynamicLights.h"
#include "gameapi/framework/FrameworkModuleSettings.h"
#include "gameapi/scene/Socks.h"
#include "gameapi/scene/SpecialObject.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleBlocks.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// The level's scene: two specials and the splines of one ribbon sock.
struct LevelScene {
    // The scene record points into this object's own arrays, so a LevelScene must stay where it
    // was built and not be copied.
    LevelScene()
    {
        const char* names[] = {"Guard", "Gate"};
        for (int i = 0; i < 2; ++i) {
            specials[i].namePtr = names[i];
            specials[i].flags = RY_SPECIAL_VISIBLE;
        }
        display.specials = specials;
        display.specialCount = 2;
        scene.displayRecord = &display;
        Spline("sock_cam_04", 0.0f);
        Spline("sock_a_04", -2.0f);
        Spline("sock_b_04", 2.0f);
        // Taken after the last Spline call, since adding to the vector may move its entries.
        scene.splines.data = splines.data();
        scene.splines.count = uint32_t(splines.size());
    }
    // Lays five points along z at 0, 2, 4, 6 and 8, so a spline is 8 long in four steps of 2. The
    // lengths checked in the test rest on this.
    void Spline(const char* name, float x)
    {
        // The points live in their own heap vector, so the pointer stored in the spline stays good
        // while more splines are added.
        auto& pts = points.emplace_back(std::make_unique<std::vector<RyPoint3>>());
        for (int i = 0; i < 5; ++i)
            pts->push_back({x, 0.0f, 2.0f * float(i)});
        RySceneSpline s;
        s.name = name;
        s.points.data = pts->data();
        s.points.count = uint32_t(pts->size());
        s.pointCount = 5;
        splines.push_back(s);
    }
    RySpecial specials[2]{};
    RySceneDisplay display{};
    std::vector<std::unique_ptr<std::vector<RyPoint3>>> points;
    std::vector<RySceneSpline> splines;
    RyGScene scene;
};

// The dock scene's path records: 68 bytes, key first.
uint8_t gDockPaths[4 * CU2_PATH_POINT_BYTES];
// Stands in for the scene's path lookup: it ignores the scene and hands out the four records
// above.
CutSceneScenePaths DockPaths(RyGScene*) { return {gDockPaths, 4}; }

// Owns the actor and event states that the player record points to, sized from the cut-scene data.
// That data must therefore be loaded before a Player is made, and a copy would still point at the
// first one's vectors.
struct Player {
    explicit Player(CutSceneData* d) : actors(d->actorCount), events(d->events.count)
    {
        std::memcpy(p.origin, RyMtxIdentity, sizeof p.origin);
        p.current = p.base = d;
        p.actors = actors.data();
        p.events = events.empty() ? nullptr : events.data();
        p.blendSlot = 255;
    }
    std::vector<CutSceneActorInstance> actors;
    std::vector<CutSceneEventState> events;
    CutScenePlayer p{};
};

// The stages build on each other: socks and cut-scene data are taken from one arena through the
// same cursor, and the modules' global state set on the way is cleared at the end because it
// refers to locals of this test.
TEST(LevelServicesEndToEnd, SocksAndCutScenesFromFilesThenTheLevelEnds)
{
    ry::test::FileLayerRoot root;
    // Number 4 matches the _04 ending of the scene's spline names, so these settings land on the
    // sock already made from them.
    root.Write("levels\\dock\\socks.txt", "; the dock's slide\n"
                                          "sock_start 4\n"
                                          "name Slide\n"
                                          "current_speed 3.5\n"
                                          "obj Gate\n"
                                          "sock_end\n");
    cu2test::Cu2 intro(12);
    // Guard starts without the visible flag and Gate with it, which the checks after the start
    // rely on.
    intro.Actors({{"Guard", 0}, {"Gate", CU2_ACTOR_VISIBLE}});
    intro.Cameras({"Wide"});
    intro.Events({0}, {{CU2_EVENT_ATTACH, 0}});
    // The keys are out of order on purpose for the check: binding has to find records by key, not
    // by position.
    intro.Paths({30, 10, 20});
    root.Write("levels\\dock\\intro.cu2", intro.Text());
    cu2test::Cu2 outro(12);
    // The actors are in the reverse order of the intro's, so the blend map has to match them by
    // name.
    outro.Actors({{"Gate", CU2_ACTOR_VISIBLE}, {"Guard", 0}});
    outro.Cameras({"Wide", "Close"});
    root.Write("levels\\dock\\outro.cu2_lr", outro.Text()); // only the low-resolution copy exists

    LevelScene level;
    std::vector<uint8_t> arena(256 * 1024);
    uint8_t* cursor = arena.data();
    uint8_t* end = arena.data() + arena.size();

    // Socks: the table from the scene's splines, the settings from the file, then geometry.
    SockTableHeader* socks = Socks_Create(&cursor, end, &level.scene);
    ASSERT_NE(socks, nullptr);
    EXPECT_EQ(socks->activeCount, 1);
    std::vector<char> text(4096, 0);
    // One byte less than the zero-filled buffer is offered, which leaves a terminator behind the
    // text.
    ASSERT_GT(RyFileLoad("levels\\dock\\socks.txt", text.data(), int32_t(text.size() - 1)), 0);
    Socks_Load(socks->table, text.data(), 0, &cursor, end, &level.scene);
    Socks_BuildGeometry(socks->table, &cursor, end);
    // The file says Slide, so finding it as SLIDE shows that the lookup ignores case.
    SockRecord* slide = Socks_FindByName(socks->table, "SLIDE");
    ASSERT_EQ(slide, &socks->table[4]);
    EXPECT_TRUE(slide->flags & SOCK_RIBBON);
    EXPECT_FLOAT_EQ(slide->currentSpeed, 3.5f);
    ASSERT_EQ(slide->objectCount, 1);
    EXPECT_EQ(slide->objects[0].special, &level.specials[1]);
    EXPECT_FLOAT_EQ(slide->totalLength, 8.0f);
    // Two whole steps of 2 and a quarter of the next give 4 + 0.5 = 4.5.
    const SockTrackPosition at{4, 2, 0.25f};
    EXPECT_FLOAT_EQ(Socks_GetTrackDistance(socks->table, &at), 4.5f);

    // Cut-scenes: loaded into the level arena, bound to the scene's specials.
    CutScene_ResetBlendPool();
    CutSceneData* a = CutScene_LoadData("levels\\dock\\intro.cu2", &cursor, end, 0);
    CutSceneData* b = CutScene_LoadData("levels\\dock\\outro.cu2", &cursor, end, 0);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_LE(cursor, end);
    // Only the key byte of a record is filled, giving 0, 10, 20 and 30. The intro's keys 30, 10
    // and 20 must then bind to records 3, 1 and 2.
    for (uint32_t k = 0; k < 4; ++k)
        gDockPaths[k * CU2_PATH_POINT_BYTES] = uint8_t(10 * k);
    cutSceneScenePaths = DockPaths;
    CutScene_BindActors(a, &level.scene);
    CutScene_BindActors(b, &level.scene);
    // The lookup is global, so it is taken out again once both cut-scenes are bound.
    cutSceneScenePaths = nullptr;
    ASSERT_EQ(a->pathCount, 3);
    EXPECT_EQ(a->paths[0].sceneRecord, &gDockPaths[3 * CU2_PATH_POINT_BYTES]);
    EXPECT_EQ(a->paths[1].sceneRecord, &gDockPaths[1 * CU2_PATH_POINT_BYTES]);
    EXPECT_EQ(a->paths[2].sceneRecord, &gDockPaths[2 * CU2_PATH_POINT_BYTES]);
    EXPECT_EQ(b->pathCount, 0);
    EXPECT_EQ(a->actors[0].handle.special, &level.specials[0]);
    EXPECT_EQ(b->actors[0].handle.special, &level.specials[1]);

    Player first(a), second(b);
    SpecialObject guard;
    first.actors[0].object = &guard;
    // Any value but 255 would do here, so that the later check can tell that the reset and start
    // made the guard opaque.
    guard.alpha = 40;
    CutScene_Reset(&first.p);
    CutScene_Start(&first.p, 1.0f);
    EXPECT_TRUE(first.p.state & CUTSCENE_PLAYING);
    EXPECT_EQ(guard.alpha, 255);
    EXPECT_FALSE(level.specials[0].flags & RY_SPECIAL_VISIBLE); // the guard starts hidden
    EXPECT_TRUE(level.specials[1].flags & RY_SPECIAL_VISIBLE);

    // An attach event had parented a level entity to the guard's entity.
    std::vector<LevelEntity> entities(LEVEL_ENTITY_COUNT);
    for (LevelEntity& e : entities) {
        std::memset(&e, 0, sizeof e);
        // Has to follow the memset, which would leave 0 in these fields, and -1 is what the
        // release below is expected to put back.
        e.state = e.key = e.parentKey = -1;
    }
    LevelEntityData levelData{};
    levelData.entries = entities.data();
    // The module now refers to a local, so the pointer is set to null again before the test ends.
    LevelData_SetCurrent(&levelData);
    std::memcpy(entities[0].matrix, RyMtxIdentity, sizeof entities[0].matrix);
    entities[0].key = 21;
    entities[0].state = 1;
    std::memcpy(entities[1].matrix, RyMtxIdentity, sizeof entities[1].matrix);
    entities[1].parentKey = 21;
    entities[1].key = 22;
    // The event state names the guard's entity by its key 21, the same key entity 1 has as its
    // parent. Releasing the event must undo both sides: entity 1 loses its parent and entity 0 its
    // key.
    first.events[0].handle = 21;

    // Blend into the second cut-scene over half a second.
    ASSERT_EQ(CutScene_BeginBlend(&first.p, &second.p, 0.5f, 0), 1);
    EXPECT_FALSE(first.p.state & CUTSCENE_PLAYING);
    EXPECT_TRUE(second.p.state & CUTSCENE_PLAYING);
    const uint8_t* map = CutScene_GetBlendMap(second.p.blendSlot);
    ASSERT_NE(map, nullptr);
    // For an entry of the second cut-scene the map gives its index in the first, or 255 when there
    // is none. Wide is 0, Close is new, Gate was 1 and Guard was 0.
    const uint8_t want[] = {0, 255, 1, 0}; // cameras Wide, Close; actors Gate, Guard
    for (size_t i = 0; i < sizeof want; ++i)
        EXPECT_EQ(map[i], want[i]) << i;
    // Reads the first cut-scene's event list, so it has to come before that data is released.
    CutScene_ReleaseEventStates(first.p.events, &a->events);
    EXPECT_EQ(entities[1].parentKey, -1);
    EXPECT_EQ(entities[0].key, -1);

    // Level effects: an emitter of two blocks and two dynamic lights.
    ParticleType type{};
    type.layer = 1;
    type.lifetime = 1.0f;
    Particles_Configure(4, 2, 1);
    std::vector<uint8_t> particleArena(Particles_BufferBytes() + 32);
    uint8_t* particleCursor = particleArena.data();
    Particles_InitBuffers(&particleCursor);
    // The module keeps the address of a local type, which is why the list is emptied at the end.
    particleModule.types = {&type};
    ParticleEmitter emitter{};
    emitter.wantedBlocks = 2;
    emitter.finalCapacity = 60;
    emitter.layerListFlag = 1;
    emitter.handles[0] = PARTICLE_NO_HANDLE;
    Particles_ResizeEmitterBlocks(&emitter);
    EXPECT_EQ(particleModule.normal.used, 2);
    std::vector<uint8_t> lightBuffer(4096);
    ASSERT_EQ(DynamicLights_CreatePool(lightBuffer.data(), uint32_t(lightBuffer.size()), 4), 4);
    ASSERT_GE(DynamicLight_Create(), 0);
    ASSERT_GE(DynamicLight_Create(), 0);
    EXPECT_EQ(dynamicLights.inUse, 2);

    // Level end: the cut-scenes stop and give their slots and data back, the
    // emitter's blocks return to the pool, the lights are freed.
    CutScene_Stop(&second.p);
    CutScene_FreeBlendSlot(second.p.blendSlot);
    // The freed slot number is looked up once more to show that it no longer leads to a map.
    EXPECT_EQ(CutScene_GetBlendMap(second.p.blendSlot), nullptr);
    CutScene_ReleaseData(a);
    CutScene_ReleaseData(b);
    LevelData_SetCurrent(nullptr);
    // Asking for no blocks starts the release. The pool is checked only after the clock has gone
    // far beyond the type's lifetime of 1 and the events have been processed at each stop.
    emitter.wantedBlocks = 0;
    emitter.finalCapacity = 0;
    Particles_ResizeEmitterBlocks(&emitter);
    for (float t : {10.0f, 20.0f, 30.0f, 40.0f}) {
        particleModule.clocks[0] = t;
        Particles_ProcessEvents(0);
    }
    EXPECT_EQ(particleModule.normal.used, 0);
    EXPECT_EQ(particleModule.nodesInUse, 0);
    // An empty pool is not enough: no layer may still have a draw entry linked in.
    for (ParticleDrawEntry* head : particleModule.layers)
        EXPECT_EQ(head, nullptr);
    DynamicLights_FreeAll();
    EXPECT_EQ(dynamicLights.inUse, 0);
    // The pool was built in lightBuffer, so the global record is reset before that buffer goes
    // away.
    dynamicLights = DynamicLightPool{};
    particleModule.types.clear();
}

} // namespace
