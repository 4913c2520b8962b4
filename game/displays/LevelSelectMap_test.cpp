#include "game/displays/LevelSelectMap.h"
#include "game/hub/DrawnIconsTestSupport_test.h"

#include <gtest/gtest.h>

#include "game/app/GameModes.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/displays/ScreenObjectTestSupport_test.h"
#include "game/front-end/PrintedTextTestSupport_test.h"
#include "game/hud/Panel.h"
#include "game/transitions/ScreenFade.h"
#include "game/front-end/PageStackTestSupport_test.h"
#include "game/shop/Shop.h"
#include "game/shop/ShopLevelSelect.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "game/characters/Players.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/hub/HubPanels.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelsTestSupport_test.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/progress/StoryYears.h"
#include "game/progress/SaveDataTestSupport_test.h"
#include "gameapi/scene/SceneObject.h"
#include "tools/testmain/TestSupport.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/ry3d/DrawnSceneTestSupport_test.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "sample/writers/RySceneWriter.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

TEST(LevelSelectMap, TheFactoryPlacesAnAlignedDisplayOnlyBeforeTheEnd)
{
    alignas(16) static uint8_t buffer[sizeof(LevelSelectMap) + 64];
    constexpr size_t kSize = sizeof(LevelSelectMap);
    struct Case {
        size_t start, end;
        bool made;
    } cases[] = {
        {1, 16 + kSize + 1, true}, // ends one byte before the end
        {1, 16 + kSize, false},    // would reach the end
        {16, 8, false},            // cursor past the end
    };
    for (const Case& c : cases) {
        std::memset(buffer, 0xAA, sizeof buffer);
        uint8_t* cursor = buffer + c.start;
        uint8_t* end = buffer + c.end;
        InteractiveDisplay* display = LevelSelectMap_CreateDisplay(&cursor, &end);
        EXPECT_EQ(display != nullptr, c.made) << c.end;
        if (!display) {
            EXPECT_EQ(cursor, buffer + c.start);
            continue;
        }
        auto* map = dynamic_cast<LevelSelectMap*>(display);
        ASSERT_NE(map, nullptr);
        EXPECT_EQ(reinterpret_cast<uint8_t*>(map), buffer + 16);
        EXPECT_EQ(map->hotspots.First(), nullptr);
        EXPECT_EQ(cursor, buffer + 16 + kSize);
        map->~LevelSelectMap();
    }
    uint8_t* none = nullptr;
    EXPECT_EQ(LevelSelectMap_CreateDisplay(&none, &none), nullptr);
}


// A board world with pins for the first two episodes of year 1 and one of
// year 2; the level tables know two of their levels.
class LevelSelectMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 0; i < kLevelMapEntries; ++i)
            savedNames_[i] = gLevelMapEntries[i].levelName;
        gLevelMapEntries[0].levelName = "Y1Charms";
        gLevelMapEntries[1].levelName = "NotALevel";
        gLevelMapEntries[6].levelName = "Y2Forest";
        levels_[0] = LevelRecord{};
        levels_[1] = LevelRecord{};
        std::snprintf(levels_[0].name, sizeof levels_[0].name, "Y1Charms");
        std::snprintf(levels_[1].name, sizeof levels_[1].name, "Y2Forest");
        levels_[0].areaIndex = 0;
        levels_[1].areaIndex = 1;
        gLevels = levels_;
        gLevelCount = 2;
        // Both levels' areas opened in the save data, and no area's save record
        // read from an installed game.
        AreaSaves_SetSource(nullptr);
        savedAreas_ = gAreas;
        savedAreaCount_ = gAreaCount;
        gAreas = areas_;
        gAreaCount = 2;
        AreaSave_SetOpened(0, 1);
        AreaSave_SetOpened(1, 1);
        savedPlay_ = gPlayState;
        gPlayState = PlayState{};
        // The world's pins for the first two episodes of year 1 and the first
        // of year 2; year 1's lie at (0.2, 0.2) on the board, year 2's at (0.7, 0.2).
        keep_(gSpecialHooks);
        keep_(gSpecialSceneClass, 3);
        keep_(PlayerSlots); // the tests' own players, put back even when a check stops a test
        SpecialSystem_Init(&specials_);
        const struct {
            const char* name;
            float at[3];
        } pins[] = {{"Y1_E1", {-3.2f, -0.4f, 0.0f}}, {"Y1_E2", {-3.2f, -0.4f, 0.0f}}, {"Y2_E1", {-1.2f, -0.4f, 0.0f}}};
        for (const auto& p : pins) {
            auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
            object->SetName(p.name);
            object->SetVisible(1);
            if (KuboSpecial* pin = SpecialSystem_CreateSpecial(&specials_, object, 3))
                pin->SetPosition(p.at);
        }
        world_->specialSystem = &specials_;
        // In play, the board room's shop on its level-select counter, the shop page on top.
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        savedMode_ = KuboGameThing_Instance()->mode;
        KuboGameThing_Instance()->mode = kModePlay;
        counter_ = std::make_unique<ShopCategory_LevelSelectMap>();
        shop_.slots[kShopSlotLevelSelect] = shop_.current = counter_.get();
        world_->shop = &shop_;
        savedWorld_ = gCurrentWorld;
        gCurrentWorld = world_.get();
        OnTop(17);
        savedCamera_ = gGameCamDefault;
        gGameCamDefault = &camera_;
        blends_.clear();
        theInteractiveDisplayManager.inputX = theInteractiveDisplayManager.inputY = 0.0f;
        std::snprintf(world_->levelPath, sizeof world_->levelPath, "levels\\hub\\board");
        std::snprintf(board_.ownerWorld, sizeof board_.ownerWorld, "levels\\hub\\board");
        board_.LevelLoad(world_.get());
        // The notice board: four units wide, two high, its top-left corner at (-4, 0).
        board_.screenObject = screen_.get();
    }
    void TearDown() override
    {
        board_.LevelUnload(nullptr);
        SpecialSystem_DeleteAll(&specials_);
        gGameCamDefault = savedCamera_;
        gCurrentWorld = savedWorld_;
        KuboGameThing_Instance()->mode = savedMode_;
        if (builtThing_)
            GameThingGlobals_Destroy();
        gPlayState = savedPlay_;
        gAreas = savedAreas_;
        gAreaCount = savedAreaCount_;
        AreaSaves_SetSource(nullptr);
        for (int i = 0; i < kLevelMapEntries; ++i)
            gLevelMapEntries[i].levelName = savedNames_[i];
        theInteractiveDisplayManager.inputX = theInteractiveDisplayManager.inputY = 0.0f;
        LevelsTest_ClearCatalogues();
    }
    // Engaged and past the swoop, so the pointer moves.
    void Engage()
    {
        Step(0.0f);
        ASSERT_TRUE(board_.IsEngaged());
        board_.stateTime = 5.0f;
    }
    // One frame; a blend the default camera starts in it is noted.
    void Step(float dt)
    {
        board_.Update(dt);
        if (camera_.blendStarted)
            blends_.push_back(camera_.blendDuration);
        camera_.blendStarted = 0;
    }
    void OnTop(int32_t page)
    {
        Menu_ResetStack();
        pages_.Open({page});
    }
    ry::test::KeptGlobals keep_;
    SpecialSystem specials_;
    const float boardMin_[3] = {-4.0f, -2.0f, 0.0f}, boardMax_[3] = {0.0f, 0.0f, 0.0f};
    displaytest::ScreenObject screen_{boardMin_, boardMax_};
    game::test::PageStack pages_{3, 17, 21, 25};
    GameCamera camera_{};
    GameCamera* savedCamera_ = nullptr;
    std::vector<float> blends_;
    Shop shop_;
    std::unique_ptr<ShopCategory_LevelSelectMap> counter_;
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedMode_ = -1;
    bool builtThing_ = false;
    LevelSelectMap board_;
    const char* savedNames_[kLevelMapEntries];
    LevelRecord levels_[2];
    ScopedSaveData save_;
    AreaRecord areas_[2];
    AreaRecord* savedAreas_ = nullptr;
    int32_t savedAreaCount_ = 0;
    PlayState savedPlay_;
    std::unique_ptr<WorldInfo> world_ = std::make_unique<WorldInfo>();
};

TEST_F(LevelSelectMapTest, APinWhoseLevelIsNotInTheTableGetsNoHotspot)
{
    std::vector<std::string> names;
    for (PointerHotspot* h = board_.hotspots.First(); h; h = CSListHeader<PointerHotspot>::Next(h))
        names.push_back(h->name);
    EXPECT_EQ(names, (std::vector<std::string>{"Y1Charms", "Y2Forest"}));
    EXPECT_EQ(gLevelMapEntries[1].level, nullptr);
    EXPECT_EQ(gLevelMapEntries[6].levelIndex, 1);
    EXPECT_EQ(gLevelMapYearStart[0], &gLevelMapEntries[0]);
    EXPECT_EQ(gLevelMapYearStart[3], &gLevelMapEntries[18]);
    EXPECT_EQ(board_.GetEntryCount(), 25);
    board_.LevelUnload(nullptr);
    EXPECT_EQ(board_.hotspots.First(), nullptr);
    EXPECT_EQ(gLevelMapEntries[0].pin, nullptr);
}

TEST_F(LevelSelectMapTest, WithOnlyYearOneTheOpenPointerStopsJustPastPointFourAndTheCameraStaysTopLeft)
{
    Engage();
    theInteractiveDisplayManager.inputX = 1.0f;
    for (int frame = 0; frame < 300; ++frame) {
        Step(1.0f / 30.0f);
        int32_t qu = -1, qv = -1;
        board_.CameraQuadrant(&qu, &qv);
        ASSERT_EQ(qu, 0);
        ASSERT_EQ(qv, 0);
    }
    EXPECT_GT(board_.pointer[0], 0.4f);
    EXPECT_LT(board_.pointer[0], 0.45f);
    EXPECT_EQ(blends_, (std::vector<float>{0.85f})); // the first quadrant only
    EXPECT_FLOAT_EQ(board_.centre[0], 0.25f);

    // Year 2 open: the pointer goes on and the camera blends to the top right.
    // The save marks the second year's forest area (area 1) story complete.
    static uint8_t forest[16];
    forest[10] = 0x20; // bit 21 of the record's third word
    static const AreaSaveSource saves = {[](int32_t area) -> const uint8_t* { return area == 1 ? forest : nullptr; },
                                         nullptr};
    AreaSaves_SetSource(&saves);
    for (int frame = 0; frame < 300; ++frame)
        Step(1.0f / 30.0f);
    EXPECT_EQ(board_.yearUnlocked[1], 1);
    EXPECT_GT(board_.pointer[0], 0.85f);
    EXPECT_EQ(blends_, (std::vector<float>{0.85f, 0.85f}));
    EXPECT_FLOAT_EQ(board_.centre[0], 0.75f);
}

TEST_F(LevelSelectMapTest, TheCameraQuadrantFallsBackToTheNearestOpenYear)
{
    struct Case {
        float u, v;
        uint8_t y2, y3, y4;
        int32_t qu, qv;
    } cases[] = {
        {0.7f, 0.7f, 1, 1, 1, 1, 1}, {0.7f, 0.7f, 1, 1, 0, 0, 1}, {0.7f, 0.7f, 1, 0, 0, 1, 0},
        {0.7f, 0.7f, 0, 0, 0, 0, 0}, {0.2f, 0.7f, 1, 0, 0, 0, 0}, {0.7f, 0.2f, 0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        board_.pointer[0] = c.u;
        board_.pointer[1] = c.v;
        board_.yearUnlocked[1] = c.y2;
        board_.yearUnlocked[2] = c.y3;
        board_.yearUnlocked[3] = c.y4;
        int32_t qu = -1, qv = -1;
        board_.CameraQuadrant(&qu, &qv);
        EXPECT_EQ(qu, c.qu) << c.u << " " << c.v << " " << int(c.y2) << int(c.y3) << int(c.y4);
        EXPECT_EQ(qv, c.qv) << c.u << " " << c.v << " " << int(c.y2) << int(c.y3) << int(c.y4);
    }
}

TEST_F(LevelSelectMapTest, ANewPinRestartsTheGlowWhileTheOldOneFadesAtTwoPerSecond)
{
    Engage();
    PointerHotspot* first = board_.hotspots.First();
    PointerHotspot* second = CSListHeader<PointerHotspot>::Next(first);
    board_.pointer[0] = board_.pointer[1] = 0.2f; // on the first pin
    for (int frame = 0; frame < 30; ++frame)
        board_.Update(1.0f / 30.0f);
    ASSERT_EQ(board_.glowingHotspot, first);
    EXPECT_EQ(gLevelMapSelection, first);
    EXPECT_GT(board_.selectionFade, 0.9f);
    const float glow = board_.glowIntensity;
    EXPECT_GT(glow, 0.5f);
    // Over the second pin (year 2 has been opened).
    board_.yearUnlocked[1] = 1;
    board_.pointer[0] = 0.7f;
    board_.Update(1.0f / 30.0f);
    EXPECT_EQ(board_.glowingHotspot, second);
    EXPECT_EQ(board_.fadingHotspot, first);
    EXPECT_FLOAT_EQ(board_.glowIntensity, 0.0f);
    const float fading = board_.fadingGlow;
    // The outputs follow the pointer's pick of the frame before.
    board_.Update(0.1f);
    EXPECT_NEAR(board_.fadingGlow, fading - 0.2f, 1e-4f);
    EXPECT_EQ(gLevelMapSelection, second);
    EXPECT_EQ(gLevelMapPreviousSelection, first);
    EXPECT_FLOAT_EQ(board_.selectionFade, 0.0f);
}

TEST_F(LevelSelectMapTest, TheBoardDisengagesOutsideItsMenusAndInFreePlay)
{
    Engage();
    OnTop(3);
    board_.Update(0.0f);
    EXPECT_FALSE(board_.IsEngaged());
    OnTop(25);
    board_.Update(0.0f);
    EXPECT_TRUE(board_.IsEngaged());
    OnTop(21);
    board_.Update(0.0f);
    EXPECT_TRUE(board_.IsEngaged());
    // The shop on another counter.
    ShopCategory_LevelSelectMap other;
    shop_.current = &other;
    board_.Update(0.0f);
    EXPECT_FALSE(board_.IsEngaged());
    shop_.current = counter_.get();
    board_.Update(0.0f);
    EXPECT_TRUE(board_.IsEngaged());
    gPlayState.freePlay2 = 1; // either free-play flag
    board_.Update(0.0f);
    EXPECT_FALSE(board_.IsEngaged());
    gPlayState.freePlay2 = 0;
    board_.Update(0.0f);
    EXPECT_TRUE(board_.IsEngaged());
    gPlayState.freePlay = 1;
    board_.Update(0.0f);
    EXPECT_FALSE(board_.IsEngaged());
    // Outside play mode the board idles and forgets its selection; so it
    // does in a world without a shop.
    KuboGameThing_Instance()->mode = 10;
    board_.stateTime = 5.0f;
    board_.Update(0.1f);
    EXPECT_FLOAT_EQ(board_.stateTime, 1000.0f);
    EXPECT_EQ(gLevelMapSelection, nullptr);
    EXPECT_FALSE(board_.IsVisible());
    KuboGameThing_Instance()->mode = kModePlay;
    world_->shop = nullptr;
    board_.stateTime = 5.0f;
    board_.Update(0.1f);
    EXPECT_FLOAT_EQ(board_.stateTime, 1000.0f);
}

TEST_F(LevelSelectMapTest, TurningTheBoardOffReleasesThePlayersNotHoldingTheirCamera)
{
    constexpr uint32_t kBoard = (1u << 16) | (1u << 17) | (1u << 19), kHeld = 1u << 18, kOther = 1u << 3;
    CharacterInstance* const kept[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance loose, held;
    loose.stateFlags = kBoard | kOther;
    held.stateFlags = kBoard | kHeld;
    PlayerSlots[0] = &loose;
    PlayerSlots[1] = &held;
    Engage();
    EXPECT_EQ(loose.stateFlags, kBoard | kOther) << "engaging leaves the bits";
    OnTop(3);
    board_.Update(0.0f);
    EXPECT_FALSE(board_.IsEngaged());
    EXPECT_EQ(loose.stateFlags, kOther);
    EXPECT_EQ(held.stateFlags, kBoard | kHeld);
    PlayerSlots[1] = nullptr; // an empty slot is skipped
    board_.SetActive(false);
    PlayerSlots[0] = kept[0];
    PlayerSlots[1] = kept[1];
}

TEST(LevelSelectMapGlow, RisesHoldsAndFallsOverTwoSeconds)
{
    EXPECT_NEAR(LevelMap_GlowAt(0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(LevelMap_GlowAt(2.0f / 3.0f - 1e-4f), 1.0f, 1e-3f);
    EXPECT_FLOAT_EQ(LevelMap_GlowAt(1.0f), 1.0f);
    EXPECT_NEAR(LevelMap_GlowAt(2.0f), 0.0f, 1e-5f);
}

} // namespace

TEST_F(LevelSelectMapTest, TheBoardDrawsItsOpenYearsUnlockedPinsAndTheSelectionsGlowThenItsOverlay)
{
    AreaSave_SetOpened(1, 0); // only area 0 open
    // Year 2's forest area lists its level; it counts as played once that level is completed.
    areas_[1].levels[0] = 1;
    levels_[1].index = 1;
    areas_[1].levelCount = 1;
    // The pins, the year buttons and the glow object draw through the engine: each over a special of a drawn scene.
    ry::test::DrawnScene<6> drawn;
    std::vector<KuboSpecial*> pins;
    for (KuboSpecial* pin = specials_.specials.First(); pin; pin = CSListHeader<KuboSpecial>::Next(pin)) {
        const float at[3] = {pin->GetPosition()[0], pin->GetPosition()[1], pin->GetPosition()[2]};
        RySpecial& engine = drawn.Add();
        engine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        pin->object->drawn.special = drawn.Handle(int32_t(pins.size()));
        pin->SetPosition(at);
        pins.push_back(pin);
    }
    // The board's buttons of years 1 and 2, found in the world's specials.
    KuboSpecial* years[2] = {};
    for (int32_t y = 0; y < 2; ++y) {
        auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
        object->SetName(y == 0 ? "Y1" : "Y2");
        object->SetVisible(1);
        years[y] = SpecialSystem_CreateSpecial(&specials_, object, 3);
        ASSERT_NE(years[y], nullptr);
        drawn.Add().flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
        years[y]->object->drawn.special = drawn.Handle(int32_t(pins.size()) + y);
        const float at[3] = {-3.0f + float(y), 1.0f, 0.0f};
        years[y]->SetPosition(at);
    }
    const int32_t kYear1 = int32_t(pins.size()), kYear2 = kYear1 + 1;
    // The year buttons drawn this frame, in order.
    const auto yearsDrawn = [&] {
        std::vector<int32_t> out;
        for (const ry::test::SceneDraw& draw : drawn.Draws())
            if (draw.special == kYear1 || draw.special == kYear2)
                out.push_back(draw.special);
        return out;
    };
    RySpecial& glowEngine = drawn.Add();
    glowEngine.flags = RY_SPECIAL_VISIBLE | RY_SPECIAL_SHOWN;
    const int32_t kGlow = kYear2 + 1;
    const auto drawnIndex = [&](const KuboSpecial* pin) {
        for (size_t i = 0; i < pins.size(); ++i)
            if (pins[i] == pin)
                return int32_t(i);
        return -1;
    };
    // The players' characters: the first under player control.
    CharacterInstance* const keptSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance hero, friendOf;
    hero.typeId = 5;
    hero.stateFlags = kCharacterPlayerControlled;
    friendOf.typeId = 6;
    PlayerSlots[0] = &hero;
    PlayerSlots[1] = &friendOf;
    hubtest::DrawnIcons icons{16}; // the players' icons, read back as the real icon draw gives them
    // The overlay's first two icons are the players'; the area panel's follow.
    const auto players = [&] {
        std::vector<std::pair<int32_t, float>> out;
        for (const auto& i : icons.icons())
            if (out.size() < 2)
                out.push_back({i.type, i.alpha});
        return out;
    };
    static const uint8_t entry[20] = {};
    static const AreaSaveSource saves = {[](int32_t) { return entry; }, [](int32_t) { return 0.0f; }};
    AreaSaves_SetSource(&saves);
    board_.yearButtons[0] = years[0];
    board_.yearButtons[1] = years[1];
    board_.yearUnlocked[0] = 1;
    board_.pointerStyle = 0; // the pointer's own drawing is the pointer display's
    board_.glowObject = drawn.Handle(kGlow);
    Engage();
    board_.pointer[0] = board_.pointer[1] = 0.2f;
    for (int frame = 0; frame < 30; ++frame)
        board_.Update(1.0f / 30.0f);
    ASSERT_NE(board_.selectedHotspot, nullptr);

    board_.DrawWorld();
    EXPECT_EQ(yearsDrawn(), (std::vector<int32_t>{kYear1})) << "year 2 is neither open nor played";
    // Read back: the open year's button lit at its own place, the unlocked
    // area's pin lit at its own place, then the glow twice at that pin, faded
    // to the glow and to half of it.
    std::vector<ry::test::SceneDraw> draws = drawn.Draws();
    ASSERT_EQ(draws.size(), 4u) << "year 1's button, only the unlocked area's pin, then the glow twice";
    EXPECT_FLOAT_EQ(draws[0].at[0], -3.0f);
    EXPECT_FLOAT_EQ(draws[0].at[1], 1.0f);
    draws.erase(draws.begin());
    const float* pinAt = gLevelMapEntries[0].pin->GetPosition();
    EXPECT_EQ(draws[0].special, drawnIndex(gLevelMapEntries[0].pin));
    for (int i = 0; i < 3; ++i)
        EXPECT_FLOAT_EQ(draws[0].at[i], pinAt[i]) << i;
    for (int g = 1; g < 3; ++g) {
        EXPECT_EQ(draws[g].special, kGlow);
        for (int i = 0; i < 3; ++i)
            EXPECT_FLOAT_EQ(draws[g].at[i], pinAt[i]) << g << "," << i;
    }
    EXPECT_NEAR(draws[1].opacity, board_.glowIntensity, 1e-3f);
    EXPECT_NEAR(draws[2].opacity, 0.5f * board_.glowIntensity, 1e-3f);
    drawn.Clear();
    gSaveData.levels[1 * SaveLayout::kLevelEntryBytes + 3] |= kLevelProgressCompleted;
    board_.DrawWorld();
    EXPECT_EQ(yearsDrawn(), (std::vector<int32_t>{kYear1, kYear2})) << "a played year shows its button";
    // Year 1 shut again: its area has no completed level, so its button stays off.
    drawn.Clear();
    board_.yearUnlocked[0] = 0;
    board_.DrawWorld();
    EXPECT_EQ(yearsDrawn(), (std::vector<int32_t>{kYear2}));
    board_.yearUnlocked[0] = 1;

    {
        // The two players' button prompts, read back from the printer: the first
        // player's column on the left, the second's on the right (no text bank: the
        // texts are the printer's own for a missing id). The panel prints through
        // its own printer with no transition covering the screen.
        keep_(gScreenFadeCurrent, nullptr);
        game::test::PrintedText printed;
        board_.DrawOverlay();
        EXPECT_EQ(players(), (std::vector<std::pair<int32_t, float>>{{5, 1.0f}, {6, 0.5f}}));
        // Each column's first line: its text then its glyph; the second player,
        // not under control, faded to half as its icon is.
        int32_t left = 0, right = 0;
        for (const auto& run : printed.runs()) {
            if (run.x < 0.0f) {
                ++left;
                EXPECT_EQ(run.Alpha(), 128);
            } else if (run.x > 0.0f) {
                ++right;
                EXPECT_EQ(run.Alpha(), 64);
            }
        }
        EXPECT_GE(left, 2) << "the select and back lines";
        EXPECT_GE(right, 2);
        // The rest is the selected level's area panel.
        int32_t panelLines = 0;
        for (const auto& run : printed.runs())
            panelLines += run.text.rfind("INVALID ID", 0) != 0 && run.text != "()" && run.text != "???";
        EXPECT_GT(panelLines, 0) << "the selected level's area panel";
    }
    icons.icons().clear();
    OnTop(25);
    board_.DrawOverlay();
    EXPECT_TRUE(icons.icons().empty()) << "nothing over the character selection";
    // An empty player slot: no icons.
    OnTop(17);
    icons.icons().clear();
    PlayerSlots[1] = nullptr;
    board_.DrawOverlay();
    EXPECT_TRUE(icons.icons().empty());
    PlayerSlots[0] = keptSlots[0];
    PlayerSlots[1] = keptSlots[1];
    AreaSaves_SetSource(nullptr);
    // The drawn scene goes with the test: nothing keeps a handle into it.
    for (KuboSpecial* pin : pins)
        pin->object->drawn.special = RyHSpecial{};
    for (KuboSpecial* year : years)
        year->object->drawn.special = RyHSpecial{};
    board_.glowObject = RyHSpecial{};
}

namespace {

TEST_F(LevelSelectMapTest, WithoutAWorldTheBoardTurnsOff)
{
    // No world, no shop: the board turns off.
    Engage();
    gCurrentWorld = nullptr;
    board_.UpdateEngagement();
    EXPECT_FALSE(board_.IsEngaged());
}

} // namespace

namespace {

// The board finds its pins among the world's specials and hides them until it draws them.
TEST_F(LevelSelectMapTest, TheBoardFindsItsPinsAmongTheWorldsSpecialsAndHidesThem)
{
    ry::test::KeptGlobals keep;
    keep(gSpecialHooks);
    keep(gSpecialSceneClass, 3);
    SpecialSystem specials;
    SpecialSystem_Init(&specials);
    auto* object = new SceneObject(nullptr, RyHSpecial{}, 3);
    object->SetName("Y1_E1");
    object->SetVisible(1);
    SpecialSystem_CreateSpecial(&specials, object, 3);
    KuboSpecial* pin = SpecialSystem_FindSpecial(&specials, "Y1_E1", 0);
    ASSERT_NE(pin, nullptr);
    board_.LevelUnload(nullptr);
    WorldInfo world;
    world.specialSystem = &specials;
    std::snprintf(world.levelPath, sizeof world.levelPath, "levels\\hub\\other");
    board_.LevelLoad(&world);
    EXPECT_EQ(gLevelMapEntries[0].pin, nullptr) << "another room is not the board's level";
    EXPECT_TRUE(object->IsVisible());
    // The room's scene holds two of the year labels and the glow.
    ry::test::SceneFile f;
    ry::test::SceneNames names;
    names.Add("board");
    std::vector<ry::test::SceneSpecial> objects;
    for (const char* n : {"Y1", "Y3", "LevelselectGlowObject"}) {
        ry::test::SceneSpecial sp;
        sp.name = names.Add(n);
        objects.push_back(sp);
    }
    f.names = names.Chunk();
    f.display = ry::test::DisplayWithSpecials(objects);
    std::string bytes = f.Bytes();
    RyGScene* scene = RySceneLoadFile(nullptr, nullptr, RyFileMemOpen(bytes.data(), uint32_t(bytes.size()), 0));
    ASSERT_NE(scene, nullptr);
    world.levelScene = scene;
    std::snprintf(world.levelPath, sizeof world.levelPath, "LEVELS\\HUB\\BOARD");
    board_.LevelLoad(&world);
    EXPECT_EQ(gLevelMapEntries[0].pin, pin);
    EXPECT_STREQ(RySpecialGetName(&board_.yearLabels[0]), "Y1");
    EXPECT_TRUE(RySpecialIsVisible(&board_.yearLabels[0]));
    EXPECT_FALSE(RySpecialIsValid(&board_.yearLabels[1]));
    EXPECT_STREQ(RySpecialGetName(&board_.yearLabels[2]), "Y3");
    EXPECT_TRUE(RySpecialIsVisible(&board_.yearLabels[2]));
    EXPECT_STREQ(RySpecialGetName(&board_.glowObject), "LevelselectGlowObject");
    EXPECT_EQ(gLevelMapEntries[1].pin, nullptr) << "no special of that name";
    EXPECT_FALSE(object->IsVisible());

    // Each frame the pin's hotspot sits where the pin's position lies on the board.
    const float at[3] = {1.0f, -0.5f, 3.0f};
    pin->SetPosition(at);
    const float edgeU[3] = {4.0f, 0.0f, 0.0f}, edgeV[3] = {0.0f, -2.0f, 0.0f};
    for (int i = 0; i < 3; ++i)
        board_.origin[i] = 0.0f, board_.edgeU[i] = edgeU[i], board_.edgeV[i] = edgeV[i];
    board_.Update(0.0f);
    PointerHotspot* hotspot = board_.hotspots.First();
    ASSERT_NE(hotspot, nullptr);
    EXPECT_FLOAT_EQ(hotspot->position[0], 0.25f);
    EXPECT_FLOAT_EQ(hotspot->position[1], 0.25f);
    board_.LevelUnload(nullptr);
    SpecialSystem_DeleteAll(&specials);
    RySceneDestroy(scene);
}

} // namespace
