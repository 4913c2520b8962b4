#include "game/combat/Detonators.h"

#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharTypesTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "game/combat/Blasts.h"
#include "game/actions/FixedActionIds.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelPaths.h"
#include "gameapi/kine/CollisionQueries.h"
#include "physics/Agent.h"
#include "physics/KineScene.h"
#include "physics/KineSolver.h"
#include "physics/testing/BoxBody.h"
#include "ry2api/ry3d/ryscenefile.h"

#include "game/extras/Extras.h"
#include "game/sound/GameSoundsScope_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <vector>

namespace {

struct DetonatorsTest : ::testing::Test {
    DetonatorServices saved = gDetonatorServices;
    float savedFrame = Game_FrameTime;
    FixedActionIds savedIds = gFixedActions;
    alignas(16) uint8_t region[4096] = {};
    // The game's sounds the detonators play, each on a resident sample of its own.
    std::unique_ptr<game::test::GameSounds> gameSounds;
    size_t heard = 0;
    // The sounds started since the last ClearSounds, in order.
    std::vector<int32_t> Sounds() const
    {
        const std::vector<int32_t> all = gameSounds->Playing();
        return std::vector<int32_t>(all.begin() + std::ptrdiff_t(std::min(heard, all.size())), all.end());
    }
    void ClearSounds() { heard = gameSounds->Playing().size(); }
    // The players' pad and their type (detonator type 0 unless a test says otherwise).
    static inline GamePadState pad;
    static inline CharacterParams params;
    static inline CharListEntry entry;
    // The level's characters: a real pool, and thirteen types of which 0 (the walking bombs' here) and 12 (the
    // decoy's owner's) are loaded in the table.
    CharacterLevel keptLevel = gCharacterLevel;
    CharacterInstance* keptInstances = gCharacterInstances;
    int32_t keptCount = gCharacterCount;
    CharListEntry* keptList = gCharList;
    int32_t keptListCount = gCharListCount;
    CharacterPool* characters = nullptr;
    CharListEntry types[13];
    CharacterParams typeParams[13];
    CharRecord walkerRecord, ownerRecord;
    std::unique_ptr<chartypes::test::RecordTableScope> loaded;
    ExtrasState keptExtras;
    WorldInfo world;
    WorldInfo* keptWorld = nullptr;
    // The level's collision: a floor whose top is at height 0, around the origin.
    std::unique_ptr<KineScene> level;
    std::unique_ptr<RigidBody> floor;
    KineScene* keptCollision = nullptr;
    ExtraDefinition moreDetonatorsExtra{"CHEAT_MOREDETONATORS", nullptr, 0};
    ExtraRecord moreDetonators;

    void SetUp() override
    {
        gameSounds = std::make_unique<game::test::GameSounds>(
            std::initializer_list<int32_t>{kSoundDetonatorRefused, 51, 138, 139, 140, 141, 142});
        ASSERT_TRUE(gameSounds->ok());
        pad = GamePadState{};
        params = CharacterParams{};
        params.detonatorType = 0;
        entry = CharListEntry{};
        entry.params = &params;
        keptWorld = gCurrentWorld;
        gCurrentWorld = &world; // a world is loaded
        // The game's extras list with the more-detonators extra, off.
        keptExtras = gExtras;
        moreDetonators = ExtraRecord{};
        moreDetonators.definition = &moreDetonatorsExtra;
        gExtras = ExtrasState{};
        gExtras.list = &moreDetonators;
        gExtras.count = 1;
        characters = CharacterPool_Create(nullptr);
        ASSERT_NE(characters, nullptr);
        gCharacterLevel.pool = characters;
        gCharacterLevel.physics = nullptr;
        gCharacterInstances = characters->instances;
        gCharacterCount = 0;
        for (int32_t i = 0; i < 13; ++i) {
            typeParams[i].hitPoints = 4;
            types[i].params = &typeParams[i];
            types[i].radius = 0.3f;
            types[i].top = 0.5f;
        }
        gCharList = types;
        gCharListCount = 13;
        walkerRecord.id = 0;
        ownerRecord.id = 12;
        loaded = std::make_unique<chartypes::test::RecordTableScope>(13, std::initializer_list<CharRecord*>{
                                                                             &walkerRecord, &ownerRecord});
        KineAgentTable_Fill();
        KineSolver::Create();
        level = std::make_unique<KineScene>(64);
        KineMatrix below = KineIdentity();
        below.row[3] = KineVec(0.0f, -0.5f, 0.0f);
        floor.reset(kinetest::MakeBoxBody(KineVec(50.0f, 0.5f, 50.0f, 0), below, 0.0f));
        level->AddEntity(floor.get());
        keptCollision = Collision_GetWorld();
        Collision_SetWorld(level.get());
        Blasts_Clear();
        uint8_t* cursor = region;
        Detonators_Init(12, 1, 2, 3, 0, &cursor, 0, nullptr);
        Detonators_RegisterGameTypes("WalkingBomb");
        // The registered walking bomb keeps character type -1; it carries the type named after it, 0 here.
        std::strncpy(types[0].name, "WalkingBomb", sizeof types[0].name - 1);
        Game_FrameTime = 1.0f / 64.0f;
        gFixedActions.placeDetonator = 70;
        gFixedActions.pickUpDetonator = 71;
    }
    void TearDown() override
    {
        Collision_SetWorld(keptCollision);
        level->RemoveEntity(floor.get());
        floor.reset();
        level.reset();
        gExtras = keptExtras;
        gCurrentWorld = keptWorld;
        Detonators_Release();
        for (int32_t i = 0; i < kCharacterPoolSize; ++i) {
            CharacterInstance& c = characters->instances[i];
            Character_FreeCharInst(c.animation.instance);
            c.animation.instance = nullptr;
            if (c.body) {
                if (c.body->scene)
                    c.body->scene->RemoveEntity(c.body);
                delete c.body;
                c.body = nullptr;
            }
        }
        loaded.reset();
        CharacterPool_Destroy(characters);
        gCharacterLevel = keptLevel;
        gCharacterInstances = keptInstances;
        gCharacterCount = keptCount;
        gCharList = keptList;
        gCharListCount = keptListCount;
        gDetonatorServices = saved;
        Game_FrameTime = savedFrame;
        gFixedActions = savedIds;
        Blasts_Clear();
        gameSounds.reset();
    }
    // The detonator button on the players' pad: held down, and pressed this frame.
    static void Buttons(bool held, bool pressed)
    {
        const uint32_t button = gDetonatorServices.button;
        pad.words[1] = held ? pad.words[1] | button : pad.words[1] & ~button;
        pad.requested = pressed ? pad.requested | button : pad.requested & ~button;
    }
    static void Held(bool on) { Buttons(on, (pad.requested & gDetonatorServices.button) != 0); }
    static void Pressed(bool on) { Buttons((pad.words[1] & gDetonatorServices.button) != 0, on); }
    static void Player(CharacterInstance& c)
    {
        c.typeBlock.control = &pad;
        c.entry = &entry;
        c.stateFlags = 0x3u | kCharPlayerControlled;
        c.onGround = 1;
        c.typeBlock.action.id = -1;
        c.scaledRadius = 0.3f;
    }
    static PlacedDetonator* PlaceAt(CharacterInstance& c, float x)
    {
        c.typeBlock.action.point[0] = x;
        c.typeBlock.action.point[1] = 0.0f;
        c.typeBlock.action.point[2] = 0.0f;
        return Detonator_Place(nullptr, &c);
    }
    static int32_t InUse()
    {
        int32_t n = 0;
        for (int32_t i = 0; i < Detonators_Table()->recordCount; ++i)
            n += (Detonators_Table()->records[i].flags & kDetInUse) != 0;
        return n;
    }
    // A tap of the button at the bottom point x: pressed, released, then the Place action to its end.
    static void TapAt(CharacterInstance& c, float x)
    {
        c.bottomPoint[0] = x;
        c.position[0] = x;
        Buttons(false, false); // a released frame first: the latch opens
        Character_DetonatorControl(nullptr, &c);
        Buttons(true, true);
        Character_DetonatorControl(nullptr, &c);
        Pressed(false);
        Held(false);
        Character_DetonatorControl(nullptr, &c);
        for (int i = 0; i < 80 && c.typeBlock.action.id != -1; ++i)
            Character_DetonatorControl(nullptr, &c);
    }
};

TEST_F(DetonatorsTest, ATableOfNoRecordsDoesNothing)
{
    Detonators_Release();
    uint8_t* cursor = region;
    Detonators_Init(0, 1, 2, 3, 0, &cursor, 0, nullptr);
    EXPECT_EQ(Detonators_Table(), nullptr);
    EXPECT_EQ(cursor, region);
    DetonatorType t;
    EXPECT_EQ(Detonators_RegisterType(&t), -1);
    EXPECT_EQ(Detonators_GetLitObject(0), -1);
    CharacterInstance c;
    Player(c);
    EXPECT_EQ(Detonator_Place(nullptr, &c), nullptr);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundDetonatorRefused});
    EXPECT_EQ(Thing_FindOwnedBy(&c, 0.0f), nullptr);
    Detonators_Draw();
    Detonators_Update(nullptr);
    Detonators_Clear();
    EXPECT_EQ(Detonators_OwnerHasType(&c, 0), 0);
}

TEST_F(DetonatorsTest, TheSixthTypeIsRefused)
{
    DetonatorTable* table = Detonators_Table();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->typeCount, 4);
    EXPECT_STREQ(table->types[0].name, "default");
    EXPECT_STREQ(table->types[2].name, "TechDecoy");
    EXPECT_EQ(Detonators_GetLitObject(0), 257);
    EXPECT_EQ(Detonators_GetLitObject(4), -1);
    DetonatorType extra;
    extra.fuse = 2.0f;
    EXPECT_EQ(Detonators_RegisterType(&extra), 4);
    EXPECT_EQ(Detonators_RegisterType(&extra), -1);
    EXPECT_EQ(table->typeCount, 5);
}

TEST_F(DetonatorsTest, FusesByType)
{
    struct Case {
        int32_t type;
        float explodesAt; // 0: never
    };
    const Case cases[] = {{0, 10.7f}, {1, 15.7f}, {2, 5.7f}, {3, 0.0f}};
    Game_FrameTime = 0.05f;
    for (const Case& k : cases) {
        CharacterInstance owner;
        Player(owner);
        params.detonatorType = static_cast<uint8_t>(k.type);
        PlacedDetonator* r = PlaceAt(owner, 0.0f);
        ASSERT_NE(r, nullptr) << k.type;
        float explodedAt = 0.0f;
        for (int frame = 1; frame <= 600 && explodedAt == 0.0f; ++frame) {
            Detonators_Update(nullptr);
            if (!(r->flags & kDetInUse))
                explodedAt = frame * Game_FrameTime;
        }
        if (k.explodesAt == 0.0f) {
            EXPECT_EQ(explodedAt, 0.0f) << k.type;
            Detonators_Clear();
            continue;
        }
        EXPECT_GE(explodedAt, k.explodesAt - 1e-3f) << k.type;
        EXPECT_LT(explodedAt, k.explodesAt + Game_FrameTime + 1e-3f) << k.type;
        EXPECT_EQ(r->owner, nullptr);
    }
    // Every blast credits the record's player and carries its type.
    EXPECT_EQ(Blasts_Get(0)->kind, 0);
    EXPECT_EQ(Blasts_Get(0)->options, 0x4061u);
    EXPECT_EQ(Blasts_Get(0)->playerIndex, 0);
}

TEST_F(DetonatorsTest, HoldingOneSecondDetonatesTheNewestThenTheNextAfterThreeTenths)
{
    CharacterInstance c;
    Player(c);
    PlacedDetonator* older = PlaceAt(c, 0.0f);
    Detonators_Update(nullptr); // it is older by a frame
    PlacedDetonator* newer = PlaceAt(c, 1.0f);
    ASSERT_TRUE(older && newer);
    Held(true);
    int first = 0, second = 0;
    for (int frame = 1; frame <= 200 && !second; ++frame) {
        Character_DetonatorControl(nullptr, &c);
        if (!first && !(older->flags & kDetInUse))
            first = frame;
        if (first && frame != first && !(newer->flags & kDetInUse))
            second = frame;
    }
    EXPECT_EQ(first, 64); // exactly 1.0 s at 1/64 s a frame: the older has the larger age
    ASSERT_NE(second, 0);
    const float gap = (second - first) * Game_FrameTime;
    EXPECT_GE(gap, 0.3f);
    EXPECT_LT(gap, 0.3f + 2.0f * Game_FrameTime);
}

TEST_F(DetonatorsTest, ALongTapNeitherPlacesNorPicksUp)
{
    // The character's type has the pick-up animation only.
    actiontest::TypeAnims anims;
    anims.Add(gDetonatorServices.pickupAnim, 0.5f);
    CharacterInstance c;
    Player(c);
    anims.Give(&c);
    PlaceAt(c, 0.0f);
    Buttons(true, true);
    Character_DetonatorControl(nullptr, &c);
    Pressed(false);
    while (c.detonateHoldTime < 0.3f)
        Character_DetonatorControl(nullptr, &c);
    Held(false);
    Character_DetonatorControl(nullptr, &c);
    EXPECT_EQ(c.typeBlock.action.id, -1);
    EXPECT_EQ(InUse(), 1);
    EXPECT_EQ(c.detonateHoldTime, 0.0f);

    // A short tap over its own detonator picks it up.
    Buttons(true, true);
    Character_DetonatorControl(nullptr, &c);
    Buttons(false, false);
    Character_DetonatorControl(nullptr, &c);
    EXPECT_EQ(c.typeBlock.action.id, gFixedActions.pickUpDetonator);
    for (int i = 0; i < 80 && c.typeBlock.action.id != -1; ++i)
        Character_DetonatorControl(nullptr, &c);
    EXPECT_EQ(InUse(), 0);
}

TEST_F(DetonatorsTest, PlacingNeedsSpaceAndAFreeAllowance)
{
    CharacterInstance c;
    Player(c);
    TapAt(c, 0.0f);
    ASSERT_EQ(InUse(), 1);
    EXPECT_TRUE(Sounds().empty() || Sounds().back() != kSoundDetonatorRefused);
    TapAt(c, 0.15f); // within 0.155 of the first
    EXPECT_EQ(InUse(), 1);
    ASSERT_FALSE(Sounds().empty());
    EXPECT_EQ(Sounds().back(), kSoundDetonatorRefused);
    TapAt(c, 1.0f);
    TapAt(c, 2.0f);
    EXPECT_EQ(InUse(), 3);
    ClearSounds();
    TapAt(c, 3.0f); // the fourth
    EXPECT_EQ(InUse(), 3);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundDetonatorRefused});

    moreDetonators.on = 1;
    TapAt(c, 4.0f);
    TapAt(c, 5.0f);
    TapAt(c, 6.0f);
    EXPECT_EQ(InUse(), 6);
    ClearSounds();
    TapAt(c, 7.0f); // the seventh
    EXPECT_EQ(InUse(), 6);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundDetonatorRefused});

    // Another owner may not crowd them either; too high above the ground is refused.
    CharacterInstance other;
    Player(other);
    ClearSounds();
    TapAt(other, 0.1f);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundDetonatorRefused});
    // The floor's top is the ground the probe finds (to the cast's precision): a
    // little less than the spacing above it still places, a little more is refused.
    other.bottomPoint[1] = 0.145f;
    ClearSounds();
    TapAt(other, 9.0f);
    EXPECT_TRUE(Sounds().empty() || Sounds().back() != kSoundDetonatorRefused);
    EXPECT_EQ(InUse(), 7);
    other.bottomPoint[1] = 0.165f;
    ClearSounds();
    TapAt(other, 12.0f);
    EXPECT_EQ(Sounds(), std::vector<int32_t>{kSoundDetonatorRefused});
    EXPECT_EQ(InUse(), 7);
}

// Standing is the on-ground byte, a running ground contact timer or ground
// mode 1; a character with none of them places nothing and hears nothing.
TEST_F(DetonatorsTest, OnlyAStandingCharacterPlaces)
{
    struct Case {
        const char* what;
        uint8_t onGround;
        float contact;
        uint8_t groundMode;
        int32_t placed;
    } cases[] = {{"on the ground", 1, 0.0f, 0, 1},
                 {"in its ground contact time", 0, 0.1f, 0, 1},
                 {"in ground mode 1", 0, 0.0f, 1, 1},
                 {"in ground mode 2", 0, 0.0f, 2, 0},
                 {"in the air", 0, 0.0f, 0, 0}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Detonators_Clear();
        ClearSounds();
        CharacterInstance c;
        Player(c);
        c.onGround = k.onGround;
        c.slideGrace = k.contact;
        c.groundMode = k.groundMode;
        TapAt(c, 0.0f);
        EXPECT_EQ(InUse(), k.placed);
        if (!k.placed) {
            EXPECT_TRUE(Sounds().empty());
        }
    }
}

TEST_F(DetonatorsTest, OnlyOneDecoyAndItsCarriedCharacterDiesInTheBlast)
{
    CharacterInstance c;
    Player(c);
    c.typeId = 12;
    params.detonatorType = 2;
    PlacedDetonator* decoy = PlaceAt(c, 0.0f);
    ASSERT_NE(decoy, nullptr);
    ASSERT_NE(decoy->carried, nullptr);
    EXPECT_EQ(Detonators_Table()->types[2].characterType, 12);
    EXPECT_EQ(Detonators_OwnerHasType(&c, 2), 1);
    EXPECT_EQ(PlaceAt(c, 2.0f), nullptr); // one at a time
    CharacterInstance* carried = decoy->carried;
    carried->hitPoints = 4;
    Detonators_Explode(nullptr, decoy, 0);
    // The game's death: dying, with every point gone.
    EXPECT_EQ(carried->stateFlags >> 24, 3u);
    EXPECT_EQ(carried->hitPoints, 0);
    EXPECT_EQ(Blasts_Get(0)->options, 0x20067u);
    EXPECT_EQ(Blasts_Get(1)->options, 0x4061u);
    EXPECT_EQ(Detonators_OwnerHasType(&c, 2), 0);

    // Without a world nothing happens.
    PlacedDetonator* again = PlaceAt(c, 0.0f);
    gCurrentWorld = nullptr;
    Detonators_Explode(nullptr, again, 0);
    EXPECT_TRUE(again->flags & kDetInUse);
}

// The carried character is the level's own, made from its loaded type: the
// type's own, or while that is -1 (as the walking bomb is registered) the one
// named after it; a type not loaded, or no type of that name, places nothing.
TEST_F(DetonatorsTest, ACarriedCharacterIsMadeOfItsLoadedTypeOrNothingIsPlaced)
{
    CharacterInstance c;
    Player(c);
    params.detonatorType = 1;
    ASSERT_EQ(Detonators_Table()->types[1].characterType, -1) << "as the game registers it";
    PlacedDetonator* bomb = PlaceAt(c, 1.0f);
    ASSERT_NE(bomb, nullptr) << "a walking bomb is placeable";
    ASSERT_NE(bomb->carried, nullptr);
    EXPECT_EQ(bomb->carried->typeId, 0) << "the type named after the walking bomb";
    EXPECT_EQ(bomb->carried->record, &walkerRecord);
    EXPECT_GE(bomb->carried - characters->instances, 0) << "a character of the level's pool";
    EXPECT_LT(bomb->carried - characters->instances, kCharacterPoolSize);
    EXPECT_FLOAT_EQ(bomb->carried->position[0], 1.0f);
    EXPECT_EQ(Detonators_Table()->types[1].characterType, -1) << "the definition keeps its type";
    Detonators_Clear();

    struct Case {
        const char* why;
        int16_t type;            // the definition's character type
        const char* nameOfFirst; // type 0's name in the list
        const char* nameOfSixth; // type 5's (never loaded)
        bool placed;
    };
    const Case cases[] = {
        {"its own loaded type", 0, "", "", true},
        {"its own type not loaded", 5, "WalkingBomb", "", false},
        {"no type of its name", -1, "Bomb", "", false},
        {"the type of its name not loaded", -1, "", "WalkingBomb", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.why);
        Detonators_Table()->types[1].characterType = k.type;
        std::strncpy(types[0].name, k.nameOfFirst, sizeof types[0].name - 1);
        std::strncpy(types[5].name, k.nameOfSixth, sizeof types[5].name - 1);
        ClearSounds();
        PlacedDetonator* placed = PlaceAt(c, 1.0f);
        EXPECT_EQ(placed != nullptr, k.placed);
        EXPECT_EQ(InUse(), k.placed ? 1 : 0);
        if (placed) {
            EXPECT_EQ(placed->carried ? placed->carried->record : nullptr, &walkerRecord);
        }
        Detonators_Clear();
    }
}

TEST_F(DetonatorsTest, AWalkingBombTurnsToAPathJustAhead)
{
    PathKinds_Register(kGamePathKinds);
    CharacterInstance c;
    Player(c);
    params.detonatorType = 1;
    // A level walking-bomb path whose nearest point to the new bomb is the
    // given one: a straight path through it, square to the way there.
    RyGScene scene;
    WorldInfo level;
    level.levelScene = &scene;
    auto placeBeside = [&](float x, float z) {
        RyPoint3 points[2] = {{x - z, 0.0f, z + x}, {x + z, 0.0f, z - x}};
        RySceneSpline spline;
        spline.points.data = points;
        spline.points.count = spline.points.capacity = 2, spline.pointCount = 2;
        PathRecord record{&spline, nullptr, nullptr, uint16_t(gPathKindWalkingBomb), 0};
        level.paths = &record;
        level.pathCount = 1;
        c.typeBlock.action.point[0] = c.typeBlock.action.point[1] = c.typeBlock.action.point[2] = 0.0f;
        PlacedDetonator* r = Detonator_Place(&level, &c);
        level.paths = nullptr;
        level.pathCount = 0;
        return r ? int32_t(r->angles[1]) : -1;
    };
    // About 17 degrees to the right, half a unit ahead.
    const int32_t turned = placeBeside(0.15f, 0.5f);
    EXPECT_NE(turned, 0);
    EXPECT_NEAR(turned, static_cast<int>(std::atan2(0.15f, 0.5f) * 10430.378f), 2);
    Detonators_Clear();
    EXPECT_EQ(placeBeside(0.5f, 0.5f), 0) << "45 degrees: too far round";
}

// A walking bomb heading +z from the origin crosses a level path at z = 0.5
// that runs along x to x = 3 (from either end), joins it, eases on, walks it
// to x = 3 and leaves it there; a second path crossing at x = 3.5 is never
// joined, because a bomb joins one path only.
TEST_F(DetonatorsTest, AWalkingBombJoinsAPathWalksItToItsEndAndNeverJoinsAnother)
{
    PathKinds_Register(kGamePathKinds);
    struct Case {
        const char* what;
        RyPoint3 from, to;
        bool backwards;
    } cases[] = {{"joined in the first half", {-1, 0.25f, 0.5f}, {3, 0.25f, 0.5f}, false},
                 {"joined in the second half", {3, 0.25f, 0.5f}, {-1, 0.25f, 0.5f}, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Detonators_Clear();
        RyPoint3 walk[2] = {k.from, k.to};
        RyPoint3 cross[2] = {{3.5f, 0.25f, -1}, {3.5f, 0.25f, 2}};
        RySceneSpline splines[2];
        splines[0].points.data = walk;
        splines[1].points.data = cross;
        for (RySceneSpline& sp : splines)
            sp.points.count = sp.points.capacity = 2, sp.pointCount = 2;
        PathRecord records[2] = {{&splines[0], nullptr, nullptr, uint16_t(gPathKindWalkingBomb), 0},
                                 {&splines[1], nullptr, nullptr, uint16_t(gPathKindWalkingBomb), 0}};
        RyGScene scene;
        WorldInfo world;
        world.levelScene = &scene;
        world.paths = records;
        world.pathCount = 2;

        CharacterInstance c;
        Player(c);
        params.detonatorType = 1;
        PlacedDetonator* r = PlaceAt(c, 0.0f);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->carried, nullptr);
        CharacterInstance* bomb = r->carried;
        bomb->halfHeight = 0.25f;
        bomb->centre[1] = 0.25f;

        bool joined = false, eased = false, ended = false;
        for (int frame = 0; frame < 64 * 6 && bomb->centre[0] < 3.7f; ++frame) {
            const bool walking = r->path && !(r->flags & kDetOnPath); // on the path since the last frame
            Detonators_Update(&world);
            ASSERT_TRUE(r->flags & kDetInUse);
            if (r->path && !joined) {
                joined = true;
                EXPECT_EQ(r->path, &splines[0]);
                EXPECT_EQ((r->flags & kDetBackwards) != 0, k.backwards);
                EXPECT_TRUE(bomb->statusBits2 & kStatus2OnPath);
                EXPECT_NEAR(r->pathStartFraction, k.backwards ? 0.75f : 0.25f, 0.02f);
            }
            if (r->path) {
                EXPECT_FLOAT_EQ(bomb->position[1], bomb->centre[1] - 0.25f);
                EXPECT_EQ(bomb->velocity[0], 0.0f);
                if (walking) {
                    eased = true;
                    EXPECT_NEAR(bomb->centre[2], 0.5f, 1e-4f); // on the path itself
                    EXPECT_NEAR(r->angles[1], 16384, 2);     // facing along it, towards x = 3
                }
            } else if (joined && !ended) {
                ended = true;
                EXPECT_NEAR(bomb->centre[0], 3.0f, 0.02f);
                EXPECT_FALSE(bomb->statusBits2 & kStatus2OnPath);
                EXPECT_TRUE(r->flags & kDetJoinedPath);
            }
            // The character's own movement while it walks on its own.
            if (!r->path)
                for (int a = 0; a < 3; ++a) {
                    bomb->centre[a] += bomb->velocity[a] * Game_FrameTime;
                    bomb->position[a] += bomb->velocity[a] * Game_FrameTime;
                }
        }
        EXPECT_TRUE(joined);
        EXPECT_TRUE(eased);
        EXPECT_TRUE(ended);
        EXPECT_GT(bomb->centre[0], 3.6f); // walked on straight across the second path
        EXPECT_EQ(r->path, nullptr);
        Detonators_Update(&world); // the record follows the character
        EXPECT_NEAR(r->base[0], bomb->position[0], 1e-5f);
        EXPECT_NEAR(r->world[1], bomb->position[1] + 0.0775f, 1e-5f);
    }
}

TEST_F(DetonatorsTest, OwnerLookupsPreferTheOldestAndTheDrawnOrNear)
{
    CharacterInstance c;
    Player(c);
    PlacedDetonator* a = PlaceAt(c, 0.0f);
    PlacedDetonator* b = PlaceAt(c, 5.0f);
    EXPECT_EQ(Thing_FindOwnedBy(&c, 0.0f), a); // equal ages: the first in the table
    b->age = 1.0f;
    EXPECT_EQ(Thing_FindOwnedBy(&c, 0.0f), b);
    EXPECT_EQ(Thing_FindOwnedBy(&c, 1.0f), a); // b is neither drawn nor near
    b->flags |= kDetDrawn;
    EXPECT_EQ(Thing_FindOwnedBy(&c, 1.0f), b);
    EXPECT_EQ(Detonators_FindFirstOwnedBy(&c), a);
    Detonators_Clear();
    EXPECT_EQ(InUse(), 0);
    EXPECT_EQ(Detonators_Table()->typeCount, 4);
}

// A walking bomb heading +z into a real wall: the game's wall probe bounces it
// off a plain wall and sets it off against one of the explosive surface kind.
TEST_F(DetonatorsTest, AWalkingBombBouncesOffAWallAndExplodesAgainstAnExplosiveOne)
{
    KineScene& scene = *level;
    struct Case {
        const char* what;
        int8_t surface;
        bool explodes;
    } cases[] = {{"plain wall", 0, false}, {"explosive wall", 1, true}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        Detonators_Clear();
        Blasts_Clear();
        KineMatrix at = KineIdentity();
        at.row[3] = KineVec(0.0f, 0.25f, 0.15f); // its near face at z = 0.05
        RigidBody* wall = kinetest::MakeBoxBody(KineVec(2, 1, 0.1f, 0), at, 0.0f);
        wall->geom->material = k.surface;
        wall->layer = 5; // a layer the game's wall rays see
        scene.AddEntity(wall);
        CharacterInstance c;
        Player(c);
        params.detonatorType = 1;
        PlacedDetonator* r = PlaceAt(c, 0.0f);
        ASSERT_NE(r, nullptr);
        ASSERT_NE(r->carried, nullptr);
        CharacterInstance* bomb = r->carried;
        bomb->centre[1] = 0.25f;
        Detonators_Update(nullptr);
        EXPECT_EQ((r->flags & kDetInUse) == 0, k.explodes);
        EXPECT_EQ(Blasts_Get(0)->duration > 0.0f, k.explodes);
        if (!k.explodes) {
            EXPECT_LT(bomb->velocity[2], 0.0f); // turned back off the wall
        }
        scene.RemoveEntity(wall);
        delete wall;
    }
}

} // namespace
