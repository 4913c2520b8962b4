// The hero's portrait on a real in-game panel: the forest's fade, sparkles
// (an emitter of the real particle system) and portrait, its exits, the HUD
// slot it takes, and the sports camp's portrait before the first wave. The
// border is an object of the level's scene and the icon one of the default
// icon scene; both are read back where the screen objects are drawn.

#include "game/app/SpecialDrawsTestSupport_test.h"
#include "game/levels/HeroPortrait.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/hud/CharacterHud.h"
#include "game/hud/GamePanel.h"
#include "game/hud/Panel.h"
#include "game/levels/CounterMinigames.h"
#include "game/basics/GameMaths.h"
#include "game/app/PlayModes.h"
#include "game/levels/Debris.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "game/app/GameServices.h"
#include "game/chartypes/CharIcons.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using namespace gizmo_test;

struct Drawn {
    std::string what;
    float x, y, z, scale, alpha;
};


constexpr char kHeroIcon[] = "DovanIcon";

class HeroPortraitTest : public GizmoFixture {
protected:
    void SetUp() override
    {
        GizmoFixture::SetUp();
        savedIconNames_ = gCharIconNames;
        savedIconNameCount_ = gCharIconNameCount;
        savedIconScene_ = gCharIconDefaultScene;
        savedList_ = gCharList;
        savedListCount_ = gCharListCount;
        savedCamera_ = ryFrameState.currentCamera;
        savedForest_ = gForestPortrait;
        savedFrame_ = Game_FrameTime;
        savedFreePlay_ = gPlayState.freePlay;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::memcpy(savedHud_, gCharacterHudSlots, sizeof savedHud_);
        std::memset(PlayerSlots, 0, sizeof savedSlots_);
        CharacterHud_Reset();
        gPlayState.freePlay = 0;
        Game_FrameTime = 0.25f;
        gForestPortrait = ForestPortraitState{};
        std::snprintf(friendType_.name, sizeof friendType_.name, "FriendJacket");
        std::snprintf(heroType_.name, sizeof heroType_.name, "DOVANjacket");
        // The hero's type lists the icon of the default icon scene.
        types_.resize(43);
        types_[42].icon = 0;
        gCharList = types_.data();
        gCharListCount = int32_t(types_.size());
        gCharIconNames = iconNames_;
        gCharIconNameCount = 1;
        gCharIconDefaultScene = levelScene_.Scene();
        levelScene_.Special(0)->namePtr = kPortraitBorder;
        levelScene_.Special(1)->namePtr = kHeroIcon;
        world.levelScene = levelScene_.Scene();
        friend_.entry = &friendType_;
        friend_.typeId = 7;
        hero_.entry = &heroType_;
        hero_.typeId = 42;
        PlayerSlots[0] = &friend_;
        PlayerSlots[1] = &hero_;
        panel_ = std::make_unique<GamePanel>();
        panel_->iconScale = 0.8f;
        // The sparkle is a particle type the debris table names.
        particles_.emplace();
        ParticleType* sparkle = Particles_CreateType();
        ASSERT_NE(sparkle, nullptr);
        for (int32_t i = 0; i < PARTICLE_TYPE_SLOTS && sparkleType_ < 0; ++i)
            if (Particles_TypeAt(i) == sparkle)
                sparkleType_ = i;
        ASSERT_GT(sparkleType_, 0);
        debrisNames_.assign(size_t(sparkleType_) + 1, nullptr);
        debrisNames_[size_t(sparkleType_)] = kPortraitSparkle;
        debris_.nameCount = int32_t(debrisNames_.size());
        debris_.names = debrisNames_.data();
        savedDebris_ = gDebrisTable;
        gDebrisTable = &debris_;
        // An unturned camera at the origin: a screen object's matrix holds its
        // screen place and scale.
        RYCAMERA& camera = ryFrameState.currentCamera;
        camera = RYCAMERA{};
        for (int32_t i = 0; i < 4; ++i)
            camera.world[i * 5] = 1.0f;
        camera.tangents[0] = camera.tangents[1] = 1.0f;
        Panel_GetAnchor(&anchorY_, nullptr);
    }
    void TearDown() override
    {
        panel_.reset();
        gDebrisTable = savedDebris_;
        particles_.reset();
        world.levelScene = nullptr;
        gCharIconNames = savedIconNames_;
        gCharIconNameCount = savedIconNameCount_;
        gCharIconDefaultScene = savedIconScene_;
        gCharList = savedList_;
        gCharListCount = savedListCount_;
        ryFrameState.currentCamera = savedCamera_;
        gForestPortrait = savedForest_;
        Game_FrameTime = savedFrame_;
        gPlayState.freePlay = savedFreePlay_;
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        std::memcpy(gCharacterHudSlots, savedHud_, sizeof savedHud_);
        GizmoFixture::TearDown();
    }
    // The sparkle emitters in use.
    std::vector<const ParticleEmitter*> Sparkles() const
    {
        std::vector<const ParticleEmitter*> out;
        for (int32_t i = 0; Particles_EmitterAt(i); ++i)
            if (Particles_EmitterAt(i)->inUse && Particles_EmitterAt(i)->type == sparkleType_)
                out.push_back(Particles_EmitterAt(i));
        return out;
    }
    // The frame's draws, read back from the engine's draws: the border (the level's special), then
    // the icons (the default icon scene's object). Under the unturned camera a screen object's
    // matrix holds its place and scale as asked.
    std::vector<Drawn> All() const
    {
        std::vector<Drawn> out;
        for (int32_t object : {0, 1})
            for (const game::test::SpecialDraw& d : levelScene_.Draws())
                if (d.special == object)
                    out.push_back({object == 0 ? kPortraitBorder : kHeroIcon, d.At()[0], d.At()[1], d.At()[2],
                                   d.matrix[0], d.opacity});
        return out;
    }
    void Clear() { levelScene_.Clear(); }
    std::vector<std::string> What() const
    {
        std::vector<std::string> out;
        for (const Drawn& d : All())
            out.push_back(d.what);
        return out;
    }

    CharListEntry friendType_, heroType_;
    CharacterInstance friend_, hero_;
    std::unique_ptr<GamePanel> panel_;
    float anchorY_ = 0.0f;
    std::optional<ParticleSystemScope> particles_;
    int32_t sparkleType_ = -1;
    std::vector<const char*> debrisNames_;
    DebrisTable debris_;
    DebrisTable* savedDebris_ = nullptr;

    std::vector<CharListEntry> types_;
    const CharIconName iconNames_[1] = {{0, kHeroIcon}};
    game::test::SpecialDraws<2> levelScene_; // the border and the hero's icon

private:
    const CharIconName* savedIconNames_ = nullptr;
    int32_t savedIconNameCount_ = 0;
    RyGScene* savedIconScene_ = nullptr;
    CharListEntry* savedList_ = nullptr;
    int32_t savedListCount_ = 0;
    RYCAMERA savedCamera_{};
    ForestPortraitState savedForest_;
    float savedFrame_ = 0.0f;
    int32_t savedFreePlay_ = 0;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    int16_t savedHud_[kCharacterHudSlots] = {};
};

// The forest's start gives the first "dovan" of the player slots (any case)
// its display record with the portrait code and HUD slot 2. Each drawn frame
// the sparkles sit under the panel's anchor, made once; the border and the
// icon fade in while the panel's screen state is 12 and out otherwise.
TEST_F(HeroPortraitTest, TheForestPortraitFadesInWithThePanelsScreenStateUnderItsSparkles)
{
    ForestPortrait_Start(&world);
    ASSERT_EQ(gForestPortrait.character, &hero_);
    EXPECT_TRUE(hero_.hudDisplayMade);
    EXPECT_EQ(hero_.hudDisplayCode, kHudDisplayPortrait);
    EXPECT_FALSE(friend_.hudDisplayMade);
    EXPECT_EQ(gCharacterHudSlots[kPortraitHudSlot], 42);
    EXPECT_EQ(gForestPortrait.sparkle, sparkleType_);

    ForestPortrait_DrawHud(&world);
    // Not faded in outside screen state 12: neither the border nor the icon is drawn at opacity 0.
    EXPECT_TRUE(What().empty());
    ASSERT_EQ(Sparkles().size(), 1u);
    EXPECT_FLOAT_EQ(Sparkles()[0]->position[1], anchorY_ - 0.2f);
    EXPECT_FLOAT_EQ(Sparkles()[0]->position[2], 2.0f);

    panel_->screenState = kPortraitScreenState;
    for (float expected : {0.15f, 0.3f, 0.45f, 0.6f, 0.75f, 0.9f, 1.0f}) {
        Clear();
        ForestPortrait_DrawHud(&world);
        ASSERT_EQ(What(), (std::vector<std::string>{kPortraitBorder, kHeroIcon}));
        EXPECT_EQ(Sparkles().size(), 1u) << "one emitter";
        EXPECT_NEAR(All()[0].alpha, expected, 1e-5f);
        EXPECT_NEAR(All()[1].alpha, expected, 1e-5f);
        EXPECT_FLOAT_EQ(All()[0].y, anchorY_);
        EXPECT_FLOAT_EQ(All()[0].z, 1.0f);
        EXPECT_FLOAT_EQ(All()[0].scale, 0.8f) << "the border at the panel's icon scale";
        EXPECT_FLOAT_EQ(All()[1].y, anchorY_);
        EXPECT_FLOAT_EQ(All()[1].scale, 0.8f) << "the icon at the panel's icon scale";
    }
    panel_->screenState = 0;
    Clear();
    ForestPortrait_DrawHud(&world);
    EXPECT_NEAR(All().back().alpha, 0.85f, 1e-5f);

    // Free play draws nothing and makes no sparkles.
    gPlayState.freePlay = 1;
    Clear();
    ForestPortrait_DrawHud(&world);
    EXPECT_TRUE(All().empty());
    EXPECT_EQ(Sparkles().size(), 1u);
}

// Either exit lets the sparkles start again on the next drawn frame and gives
// the hero the plain display code; without a hero only the sparkles show.
TEST_F(HeroPortraitTest, TheExitsRestartTheSparklesAndTakeThePortraitCodeAway)
{
    for (void (*exitFn)(WorldInfo*) : {ForestPortrait_ExitA, ForestPortrait_ExitB}) {
        ForestPortrait_Start(&world);
        ForestPortrait_DrawHud(&world);
        exitFn(&world);
        EXPECT_EQ(gForestPortrait.emitter, -1);
        EXPECT_EQ(gForestPortrait.restart, 1);
        EXPECT_EQ(hero_.hudDisplayCode, kHudDisplayPlain);
        const size_t before = Sparkles().size();
        ForestPortrait_DrawHud(&world);
        EXPECT_GE(gForestPortrait.emitter, 0);
        EXPECT_EQ(Sparkles().size(), before + 1) << "a new emitter";
    }

    PlayerSlots[1] = nullptr;
    ForestPortrait_Start(&world);
    EXPECT_EQ(gForestPortrait.character, nullptr);
    Clear();
    panel_->iconScale = 0.8f;
    const size_t sparkles = Sparkles().size();
    ForestPortrait_DrawHud(&world);
    EXPECT_TRUE(All().empty()) << "the sparkles alone";
    EXPECT_EQ(Sparkles().size(), sparkles);
}

// The HUD's slots take a character only while the in-game panel exists and
// only for kinds 0 to 3; the start of play empties them.
TEST_F(HeroPortraitTest, TheHudSlotsTakeACharacterOnlyWithThePanelAndOfKindsZeroToThree)
{
    CharacterHud_Assign(9, 4);
    CharacterHud_Assign(9, -1);
    for (int16_t slot : gCharacterHudSlots)
        EXPECT_EQ(slot, kCharacterHudNone);
    CharacterHud_Assign(9, 3);
    EXPECT_EQ(gCharacterHudSlots[3], 9);
    Panel_ResetForPlay(panel_.get());
    EXPECT_EQ(gCharacterHudSlots[3], kCharacterHudNone);
    panel_.reset();
    CharacterHud_Assign(9, 3);
    EXPECT_EQ(gCharacterHudSlots[3], kCharacterHudNone) << "the HUD is off";

    // A display record is made once; later calls keep its code.
    CharacterHud_EnsureDisplay(&friend_);
    friend_.hudDisplayCode = kHudDisplayPortrait;
    CharacterHud_EnsureDisplay(&friend_);
    EXPECT_EQ(friend_.hudDisplayCode, kHudDisplayPortrait);
}

// The sports camp gives the hero the portrait at its play's start; before the
// first wave the portrait fades at 0.3 per second with the screen state, and
// from the first wave it is gone.
TEST_F(HeroPortraitTest, TheCampShowsTheHeroBeforeItsFirstWave)
{
    SportsCampB_BeginPlay(&world);
    EXPECT_EQ(gCounterMinigame.portrait, &hero_);
    EXPECT_EQ(hero_.hudDisplayCode, kHudDisplayPortrait);
    EXPECT_EQ(gCharacterHudSlots[kPortraitHudSlot], 42);
    KUBOMessage* wave = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "WaveNumber", 0, nullptr);
    ASSERT_NE(wave, nullptr);
    wave->value = 0.0f;
    panel_->screenState = kPortraitScreenState;
    SportsCampB_DrawHud(&world);
    SportsCampB_DrawHud(&world);
    ASSERT_EQ(What(), (std::vector<std::string>{kHeroIcon, kHeroIcon}));
    EXPECT_NEAR(All()[1].alpha, 0.15f, 1e-5f);
    EXPECT_FLOAT_EQ(All()[1].y, anchorY_);
    panel_->screenState = 0;
    Clear();
    SportsCampB_DrawHud(&world);
    EXPECT_NEAR(All()[0].alpha, 0.075f, 1e-5f);

    gPlayState.freePlay = 1;
    Clear();
    SportsCampB_DrawHud(&world);
    EXPECT_TRUE(All().empty()) << "not in free play";
    gPlayState.freePlay = 0;
    wave->value = 1.0f;
    SportsCampB_DrawHud(&world);
    EXPECT_TRUE(All().empty()) << "from the first wave on";
}

} // namespace
