// The train's wall fade over real scene objects and the corridor markers
// over a real character pool.

#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/levels/YearThreeScripts.h"

#include "game/aiscript/AIGameTables.h"
#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameServices.h"
#include "gameapi/ai/AILocatorTestSupport_test.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/framework/ShortString.h"
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/CharacterInstance.h"
#include "game/app/PlayFrame.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/hud/WorldText.h"
#include "game/basics/GameMaths.h"
#include "game/items/ThrownItems.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/scene/SceneObjectAnim.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

TEST(TrainWalls, TheChosenWallFadesBetweenOneThreeAndOneUnit)
{
    struct Case {
        float dz, alpha;
    } cases[] = {{2.0f, 1.0f}, {1.3f, 1.0f}, {1.15f, 0.5f}, {1.0f, 0.0f}, {0.2f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(Train_WallAlpha(c.dz), c.alpha, 1e-5f) << c.dz;
}

// The walls over the level container's real scene objects, faded from the
// default camera.
class TrainWallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedCamera_ = gGameCamDefault;
        savedPlayer_ = PlayerSlots[0];
        PlayerSlots[0] = nullptr;
        container_.managers[kManagerSceneObject] = static_cast<EdClassManager*>(&manager_);
        world_.container = &container_;
        display_.specials = specials_;
        scene_.displayRecord = &display_;
    }
    void TearDown() override
    {
        for (auto& o : objects_)
            manager_.Unlink(o.get());
        gGameCamDefault = savedCamera_;
        PlayerSlots[0] = savedPlayer_;
        for (void*& w : gTrainWalls)
            w = nullptr;
    }
    // A scene object of that name at x (z 5) whose special reaches 4 units to
    // its right.
    SceneObject* Add(const char* name, float x)
    {
        RySpecial& sp = specials_[display_.specialCount++];
        sp.namePtr = name;
        sp.instance = -1;
        sp.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        sp.extentB[0] = 4.0f;
        objects_.push_back(std::make_unique<SceneObject>(&context_, RyHSpecial{&scene_, &sp}, uint8_t(0)));
        float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, 0, 5, 1};
        objects_.back()->SetMatrix(m);
        manager_.Append(objects_.back().get());
        return objects_.back().get();
    }

    GameCamera* savedCamera_ = nullptr;
    CharacterInstance* savedPlayer_ = nullptr;
    RySpecial specials_[8] = {};
    RySceneDisplay display_{};
    RyGScene scene_;
    LevelContainer container_{"Train", nullptr};
    SceneObjectManager manager_{&container_};
    WorldInfo world_;
    EdCreationContext context_{1, 0, 0};
    std::vector<std::unique_ptr<SceneObject>> objects_;
};

TEST_F(TrainWallsTest, OfTwoWallsAtOneDistanceTheFirstFoundFades)
{
    SceneObject* first = Add(kTrainWallNames[0], 0.0f);
    SceneObject* second = Add(kTrainWallNames[1], 0.0f);
    Add(kTrainWallNames[2], 40.0f); // the fourth is missing
    Train_Start(&world_);
    EXPECT_EQ(gTrainWalls[3], nullptr);

    GameCamera camera{};
    gGameCamDefault = &camera;
    camera.output[12] = 2.0f; // both near walls centred on x 2
    camera.output[14] = 4.0f;
    Train_PlayUpdate(&world_);
    EXPECT_FALSE(first->IsVisible()) << "1.0 in front: hidden";
    EXPECT_EQ(first->drawn.opacity, 0);
    EXPECT_TRUE(second->IsVisible());
    EXPECT_EQ(second->drawn.opacity, 255);

    camera.output[14] = 5.0f - 1.3f;
    Train_PlayUpdate(&world_);
    EXPECT_TRUE(first->IsVisible());
    EXPECT_EQ(first->drawn.opacity, 255) << "1.3 in front: fully shown";
}

// The walls are found by name in any case, the nearest one's opacity and
// visibility follow the default camera, the others stay shown, and a world
// without the scene objects or a game without cameras changes nothing.
TEST_F(TrainWallsTest, TheWallsAreTheContainersSceneObjectsFadedFromTheDefaultCamera)
{
    // An unrelated object, then walls 0 (named in lower case), 2 and 1.
    SceneObject* seat = Add("Seat_01", 0.0f);
    SceneObject* wall0 = Add("daytrainfade_1_inst_dir_0_unique", 0.0f);
    SceneObject* wall2 = Add(kTrainWallNames[2], 20.0f);
    SceneObject* wall1 = Add(kTrainWallNames[1], 40.0f);
    (void)seat;
    Train_Start(&world_);
    EXPECT_EQ(gTrainWalls[0], wall0);
    EXPECT_EQ(gTrainWalls[1], wall1);
    EXPECT_EQ(gTrainWalls[2], wall2);
    EXPECT_EQ(gTrainWalls[3], nullptr);

    gGameCamDefault = nullptr;
    Train_PlayUpdate(&world_);
    EXPECT_EQ(wall0->drawn.opacity, 255) << "no camera: nothing changes";
    GameCamera camera{};
    gGameCamDefault = &camera;
    camera.output[12] = 22.0f; // wall 2's centre
    camera.output[14] = 5.0f - 1.15f;
    wall2->drawn.opacity = 0;
    Train_PlayUpdate(&world_);
    EXPECT_NEAR(wall2->drawn.opacity, 127, 1) << "half-way between 1.0 and 1.3";
    EXPECT_TRUE(wall2->IsVisible());
    EXPECT_EQ(wall0->drawn.opacity, 255);
    EXPECT_TRUE(wall0->IsVisible());
    EXPECT_EQ(wall1->drawn.opacity, 255);
    camera.output[14] = 4.5f;
    Train_PlayUpdate(&world_);
    EXPECT_EQ(wall2->drawn.opacity, 0);
    EXPECT_FALSE(wall2->IsVisible());
    EXPECT_EQ(RySpecialIsVisible(&wall2->drawn.special), 0) << "the special goes too";
    camera.output[12] = 2.0f; // now wall 0 is nearest: wall 2 is shown again
    Train_PlayUpdate(&world_);
    EXPECT_TRUE(wall2->IsVisible());
    EXPECT_EQ(wall2->drawn.opacity, 255);
    EXPECT_FALSE(wall0->IsVisible());

    WorldInfo bare;
    Train_Start(&bare);
    for (void* w : gTrainWalls)
        EXPECT_EQ(w, nullptr);
}

// The scroll's opacity per marker drawn, by the marker's screen x.

// The markers draw into a level scene holding the scroll; the drawing
// device records each scroll it is handed.
class MapCorridorTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gMapCorridor);
        Keep(gCurrentWorld);
        Keep(ryFrameState.currentCamera);
        gMapCorridor = MapCorridorState{};
        scroll_.Special(0)->namePtr = "scroll_icon";
        world_.levelScene = scroll_.Scene();
        gCurrentWorld = &world_;
        RYCAMERA& camera = ryFrameState.currentCamera;
        RyMtxSetIdentity(camera.world);
        camera.tangents[0] = camera.tangents[1] = 1.0f;
        Game_FrameTime = 0.5f;
        a_ = Take();
        b_ = Take();
        stranger_ = Take();
        a_->typeBlock.screenPoint[0] = 0.25f;
        b_->typeBlock.screenPoint[0] = 0.5f;
        stranger_->typeBlock.screenPoint[0] = 0.75f;
        a_->typeBlock.control = &pad_;
        PlayerSlots[0] = a_;
        PlayerSlots[1] = b_;
    }
    void TearDown() override
    {
        a_->typeBlock.control = nullptr;
        CharacterLevelTest::TearDown();
    }
    // The opacity the character's scroll was last drawn at (0: never drawn).
    float Drawn(const CharacterInstance* c) const
    {
        const std::map<float, float> scrolls = Scrolls();
        const auto it = scrolls.find(c->typeBlock.screenPoint[0]);
        return it == scrolls.end() ? 0.0f : it->second;
    }
    // The scroll's engine draws by their place across: the last opacity at each.
    std::map<float, float> Scrolls() const
    {
        std::map<float, float> out;
        for (const game::test::SpecialDraw& d : scroll_.Draws())
            out[d.At()[0]] = d.opacity;
        return out;
    }
    game::test::SpecialDraws<1> scroll_; // the level's scroll icon
    WorldInfo world_;
    GamePadState pad_; // player 1's pad
    CharacterInstance* a_ = nullptr;
    CharacterInstance* b_ = nullptr;
    CharacterInstance* stranger_ = nullptr;
};

TEST_F(MapCorridorTest, AfterFifteenStillSecondsEveryMarkerFadesInAtHalfAPerSecond)
{
    for (int32_t f = 0; f < 29; ++f)
        MapCorridor_DrawHud(nullptr);
    EXPECT_EQ(Drawn(a_), 0.0f) << "a marker at no opacity is not drawn";
    EXPECT_EQ(Scrolls().count(stranger_->typeBlock.screenPoint[0]), 0u) << "only the players and the marked character";
    MapCorridor_DrawHud(nullptr); // 15 s still
    EXPECT_FLOAT_EQ(Drawn(a_), 0.25f);
    EXPECT_FLOAT_EQ(Drawn(b_), 0.25f);
    for (int32_t f = 0; f < 4; ++f)
        MapCorridor_DrawHud(nullptr);
    EXPECT_FLOAT_EQ(Drawn(b_), 0.99f) << "drawn at most 0.99";

    pad_.stickMagnitude = 1.0f; // player 1 moves: the markers fade out again
    MapCorridor_DrawHud(nullptr);
    EXPECT_EQ(gMapCorridor.standStill, 0.0f);
    EXPECT_LT(Drawn(a_), 0.99f);
}

} // namespace

namespace {

CharacterInstance gUnderwaterChars[2];

// The underwater task's two champions hold still through the first 1.5 s of
// play (from just after the start there, from any earlier time in the cave).
TEST(UnderwaterTask, BothChampionsHoldStillThroughTheFirstSecondAndAHalf)
{
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        if (std::strcmp(name, kUnderwaterHero) == 0)
            return &gUnderwaterChars[0];
        return std::strcmp(name, kUnderwaterRival) == 0 ? &gUnderwaterChars[1] : nullptr;
    });
    const float savedTime = gPlayFrame.levelPlayTime;
    Underwater_BeginPlay(nullptr);
    ASSERT_EQ(gUnderwater.hero, &gUnderwaterChars[0]);
    ASSERT_EQ(gUnderwater.rival, &gUnderwaterChars[1]);
    struct Case {
        float t;
        bool cave;
        float hold; // 99: left alone
    } cases[] = {
        {0.5f, false, -1.0f}, {0.0f, false, 99.0f}, {1.5f, false, 99.0f}, {1.49f, false, -0.01f},
        {0.0f, true, -1.5f},  {-0.5f, true, -2.0f}, {1.5f, true, 99.0f},  {2.0f, false, 99.0f},
    };
    for (const Case& c : cases) {
        gUnderwaterChars[0].holdTimer = gUnderwaterChars[1].holdTimer = 99.0f;
        gPlayFrame.levelPlayTime = c.t;
        (c.cave ? Cave_PlayUpdate : Underwater_PlayUpdate)(nullptr);
        EXPECT_NEAR(gUnderwaterChars[0].holdTimer, c.hold, 1e-5f) << c.t << (c.cave ? " cave" : "");
        EXPECT_NEAR(gUnderwaterChars[1].holdTimer, c.hold, 1e-5f) << c.t;
    }
    // Without the rival nothing holds.
    gUnderwater.rival = nullptr;
    gUnderwaterChars[0].holdTimer = 99.0f;
    gPlayFrame.levelPlayTime = 0.5f;
    Underwater_PlayUpdate(nullptr);
    EXPECT_FLOAT_EQ(gUnderwaterChars[0].holdTimer, 99.0f);

    gUnderwater = UnderwaterState{};
    gPlayFrame.levelPlayTime = savedTime;
    AIGame_SetCharacterLookup(nullptr);
}

} // namespace

namespace {

CharacterInstance gBook;

// The biting book: the nearest live player within a squared 0.6 gets the
// special button's prompt 0.35 over its position, its alpha rising as it
// closes in; a type with ability bit 2 gets none unless it is a transformed form.
TEST(BiteBook, TheNearestPlayerInReachSeesTheSpecialButtonFadingInOverItsHead)
{
    std::vector<uint8_t> buffer(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* const savedPool = gWorldTextPool;
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
    CharacterInstance* savedSlots[kMaxPlayers];
    std::memcpy(savedSlots, PlayerSlots, sizeof savedSlots);
    std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
    AIGame_SetCharacterLookup([](AISystem*, const char* name) -> CharacterInstance* {
        return std::strcmp(name, "book") == 0 ? &gBook : nullptr;
    });

    CharacterParams params;
    CharListEntry plain, jumper, form;
    std::strcpy(plain.name, "student");
    std::strcpy(jumper.name, "jumper");
    std::strcpy(form.name, "my_transform_b");
    jumper.params = form.params = &params;
    params.namedAbilities = 1u << 2;
    CharacterInstance near, far;
    near.entry = far.entry = &plain;
    near.stateFlags = far.stateFlags = 0x202;
    near.position[0] = 0.5f;  // 0.25 away, squared
    near.position[1] = 1.0f;
    far.position[2] = -0.7f;  // 0.49
    PlayerSlots[0] = &far;
    PlayerSlots[1] = &near;

    BiteBook_BeginPlay(nullptr);
    ASSERT_EQ(gBiteBook.book, &gBook);
    ASSERT_NE(gBiteBook.canBeKilled, nullptr);
    auto prompts = [] {
        std::vector<const WorldTextEntry*> out;
        for (int32_t i = 0; i < kWorldTextEntries; ++i)
            if (gWorldTextPool[i].inUse)
                out.push_back(&gWorldTextPool[i]);
        return out;
    };
    gBiteBook.canBeKilled->value = 0.0f;
    BiteBook_PlayUpdate(nullptr);
    EXPECT_TRUE(prompts().empty()) << "the book cannot be killed yet";

    gBiteBook.canBeKilled->value = 1.0f;
    BiteBook_PlayUpdate(nullptr);
    std::vector<const WorldTextEntry*> shown = prompts();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FLOAT_EQ(shown[0]->start[0], 0.5f);
    EXPECT_FLOAT_EQ(shown[0]->start[1], 1.35f);
    EXPECT_FLOAT_EQ(shown[0]->startSize, 2.0f);
    EXPECT_EQ(shown[0]->style, 4);
    EXPECT_EQ(shown[0]->flags & 0x87u, 0x87u);
    EXPECT_NEAR(shown[0]->baseAlpha, int(0.35f * 550.0f), 1) << "|0.25 - 0.6| x 550";
    EXPECT_NE(shown[0]->text[0], 0);

    // Ability bit 2 keeps the prompt away, except in a transformed form; the book
    // out of reach shows nothing.
    struct Case {
        CharListEntry* entry;
        bool shown;
    } cases[] = {{&jumper, false}, {&form, true}};
    for (const Case& c : cases) {
        WorldText_Clear();
        near.entry = c.entry;
        BiteBook_PlayUpdate(nullptr);
        EXPECT_EQ(prompts().size(), c.shown ? 1u : 0u) << c.entry->name;
    }
    WorldText_Clear();
    near.entry = &plain;
    near.position[0] = far.position[2] = 5.0f;
    BiteBook_PlayUpdate(nullptr);
    EXPECT_TRUE(prompts().empty());

    gBiteBook = BiteBookState{};
    AIGame_SetCharacterLookup(nullptr);
    std::memcpy(PlayerSlots, savedSlots, sizeof savedSlots);
    WorldText_Clear();
    gWorldTextPool = savedPool;
    gWorldTextCursor = 0;
}

} // namespace

namespace {

// The maze on the level's real AI areas: player 1 walking into "in" turns
// the view over, keeps it over into "out", and leaving both turns it back.
class MazeTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gMaze);
        Keep(gCurrentWorld);
        Keep(gGameCamDefault);
        gGameCamDefault = cameras_;
        for (const char* name : {"elsewhere", kMazeInArea, kMazeOutArea}) {
            auto* area = new AIConvexArea;
            area->name = ShortString_Create(name);
            data_.areas.Append(area);
        }
        world_.aiData = &data_;
        gCurrentWorld = &world_;
        hero_ = Take();
        hero_->typeBlock.control = &pad_;
        PlayerSlots[0] = hero_;
    }
    bool Over() const
    {
        return (cameras_[0].flags & kCamFlagTopsyTurvy) && (cameras_[1].flags & kCamFlagTopsyTurvy);
    }
    bool Upright() const { return !(cameras_[0].flags & kCamFlagTopsyTurvy) && !(cameras_[1].flags & kCamFlagTopsyTurvy); }

    GameCamera cameras_[kGameCamMainCount] = {};
    AIManager data_;
    WorldInfo world_;
    GamePadState pad_{};
    CharacterInstance* hero_ = nullptr;
};

TEST_F(MazeTest, TheViewTurnsInTheInAreaStaysIntoTheOutAreaAndComesBackOutsideBoth)
{
    Maze_BeginPlay(&world_);
    EXPECT_EQ(gMaze.inArea, 1);
    EXPECT_EQ(gMaze.outArea, 2);
    const uint64_t in = 1u << 1, out = 1u << 2;
    struct Step {
        uint64_t mask;
        bool over;
    } steps[] = {{out, false}, // "out" first does not turn it
                 {in, true},   {in | out, true}, {out, true}, {0, false}, {out, false}};
    for (const Step& s : steps) {
        hero_->areaMask = s.mask;
        Maze_PlayUpdate(&world_);
        EXPECT_EQ(Over(), s.over) << s.mask;
        EXPECT_EQ(Upright(), !s.over) << s.mask;
    }

    // Without its pad record player 1 changes nothing; a level without the
    // areas never turns.
    hero_->areaMask = in;
    hero_->typeBlock.control = nullptr;
    Maze_PlayUpdate(&world_);
    EXPECT_TRUE(Upright());
    hero_->typeBlock.control = &pad_;
    WorldInfo bare;
    Maze_BeginPlay(&bare);
    Maze_PlayUpdate(&bare);
    EXPECT_TRUE(Upright());
}

} // namespace

namespace {

// The inn's snowball fight on a real pool, real specials, a real locator and
// the run's real messages.
class SnowFightTest : public chartest::CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gSnowFight);
        Keep(gSpecialHooks);
        Keep(gSpecialSceneClass);
        Keep(Game_FrameTime);
        Game_FrameTime = 1.0f / 30.0f;
        gSpecialSceneClass = 3;
        SpecialSystem_Init(&specials_);
        world_.specialSystem = &specials_;
        for (const char* n : {kSnowballSpecial, kIglooStartSpecial}) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(n);
            object->SetVisible(1);
            SpecialSystem_CreateSpecial(&specials_, object, 3);
        }
        snowball_ = SpecialSystem_FindSpecial(&specials_, kSnowballSpecial, 0);
        start_ = SpecialSystem_FindSpecial(&specials_, kIglooStartSpecial, 0);
        snowball_->object->anim = &snowballAnim_;
        snowballAnim_.owner = snowball_->object;
        start_->object->anim = &startAnim_;
        startAnim_.owner = start_->object;
        ai_test::AddLocator(data_, kSnowFightLocator, 10.0f, 0.0f, 10.0f);
        world_.aiData = &data_;

        std::strcpy(entries[1].name, "big_igloo");
        igloo_ = Take();
        igloo_->entry = &entries[1];
        igloo_->typeId = 1;
        params[1].flags = 0x80000001u;
        for (int i = 0; i < 16; ++i)
            igloo_->model[i] = float(i + 1);
        for (int i = 0; i < 2; ++i) {
            players_[i] = Take();
            players_[i]->stateFlags |= kCharStateMask;
            PlayerSlots[i] = players_[i];
        }
        Place(players_[0], 10.5f);  // within 0.8 of the locator
        Place(players_[1], 11.0f);  // not
        messages_ = KUBOMessageSys::Get();
    }
    void TearDown() override
    {
        for (KuboSpecial* s : {snowball_, start_})
            s->object->anim = nullptr;
        SpecialSystem_DeleteAll(&specials_);
        for (const char* n : {kSnowFightEndMessage, kInIglooMessage})
            KUBOMessageSys::SetMessageValue(messages_, nullptr, n, 0, 0.0f, nullptr);
        CharacterLevelTest::TearDown();
    }
    static void Place(CharacterInstance* c, float x)
    {
        const float at[3] = {x, 0.0f, 10.0f};
        std::memcpy(c->position, at, sizeof at);
        for (int i = 0; i < 3; ++i) {
            c->boxMin[i] = at[i] - 0.3f;
            c->boxMax[i] = at[i] + 0.3f;
        }
        c->velocity[0] = c->velocity[2] = 0.0f;
    }
    void Set(const char* name, float value)
    {
        KUBOMessageSys::SetMessageValue(messages_, nullptr, name, 0, value, nullptr);
    }

    SpecialSystem specials_;
    SceneObjectAnim snowballAnim_, startAnim_;
    KuboSpecial* snowball_ = nullptr;
    KuboSpecial* start_ = nullptr;
    AIManager data_;
    WorldInfo world_;
    CharacterInstance* igloo_ = nullptr;
    CharacterInstance* players_[2] = {};
    KUBOMessageSys* messages_ = nullptr;
};

TEST_F(SnowFightTest, TheSnowballRidesTheIglooTheIglooHidesItAndThePlayersAreKeptOffTheStartUntilTheEnd)
{
    SnowFight_BeginPlay(&world_);
    EXPECT_EQ(gSnowFight.igloo, igloo_);
    EXPECT_EQ(gSnowFight.snowball, snowball_);
    ASSERT_NE(gSnowFight.locator, nullptr);

    // The fight is on: the snowball rides the igloo, and only the player near
    // the start is pushed off it.
    snowball_->SetAnimFlag24(1);
    Set(kSnowFightEndMessage, 0.5f);
    SnowFight_PlayUpdate(&world_);
    EXPECT_EQ(std::vector<float>(snowball_->GetMatrix(), snowball_->GetMatrix() + 16),
              std::vector<float>(igloo_->model, igloo_->model + 16));
    EXPECT_EQ(params[1].flags, 1u) << "the igloo type loses bit 31 only";
    EXPECT_GT(players_[0]->velocity[0], 0.0f) << "pushed away from the start";
    EXPECT_EQ(players_[1]->velocity[0], 0.0f);
    EXPECT_TRUE(snowball_->object->IsVisible());

    // In the igloo: the snowball goes, its running animation stops.
    Set(kInIglooMessage, 1.0f);
    snowball_->flags |= 1u;
    ASSERT_TRUE(snowball_->IsAnimRunning());
    SnowFight_PlayUpdate(&world_);
    EXPECT_FALSE(snowball_->object->IsVisible());
    EXPECT_EQ(snowball_->flags & 1u, 0u);
    EXPECT_FALSE(snowball_->IsAnimRunning());
    EXPECT_TRUE(start_->object->IsVisible()) << "the fight has not ended";

    // The end: the igloo's start special goes with its animation flag set,
    // and nobody is pushed any more.
    Set(kSnowFightEndMessage, 1.0f);
    Place(players_[0], 10.5f);
    SnowFight_PlayUpdate(&world_);
    EXPECT_FALSE(start_->object->IsVisible());
    EXPECT_TRUE(start_->IsAnimFlag24());
    EXPECT_EQ(players_[0]->velocity[0], 0.0f);

    // Leaving restores the thrown items' flight speed.
    ThrownItem_SetHomingSpeed(5.0f);
    SnowFight_Exit(&world_);
    EXPECT_FLOAT_EQ(ThrownItem_HomingSpeed(), kDefaultHomingSpeed);

    // A level without its specials and locator pushes nobody.
    WorldInfo bare;
    SnowFight_BeginPlay(&bare);
    EXPECT_EQ(gSnowFight.snowball, nullptr);
    Set(kSnowFightEndMessage, 0.0f);
    SnowFight_PlayUpdate(&bare);
    EXPECT_EQ(players_[0]->velocity[0], 0.0f);
}

} // namespace
