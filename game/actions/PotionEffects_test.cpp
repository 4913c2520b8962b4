#include "game/actions/PotionEffects.h"
#include "game/characters/CharacterPotions.h"
#include "game/levels/GameWorld.h"
#include "game/characters/Players.h"
#include "game/characters/PlayersLevel.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/actions/MagicEffects.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/Fade.h"
#include "gameapi/framework/MenuStack.h"

#include "game/hub/CharSelect.h"

#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/levels/EffectSlots.h"

#include "game/basics/GameRandomTestSupport_test.h"

#include <gtest/gtest.h>

#include <iterator>

#include <algorithm>

#include <cstring>
#include <memory>
#include <vector>

namespace {


// The potion effects over their real neighbours: the menu stack (with the
// character choice menu registered), the loading flag, the player snapshot,
// the character choice and particle types of the test's own.
class PotionEffectTest : public actiontest::ActionNeighboursTest {
protected:
    void SetUp() override
    {
        ActionNeighboursTest::SetUp();
        savedParticles_ = gPotionParticles;
        savedFrame_ = Game_FrameTime;
        savedArea_ = gCurrentAreaIndex;
        savedMenus_ = std::make_unique<MenuSystem>(gMenuSystem);
        savedSnapshot_ = gPlayerSnapshot;
        savedSelect_ = gCharSelect;
        savedLoading_ = gGameLoading;
        std::memcpy(savedSlots_, PlayerSlots, sizeof savedSlots_);
        std::fill(std::begin(PlayerSlots), std::end(PlayerSlots), nullptr);
        gCurrentAreaIndex = -1;
        Game_FrameTime = 0.5f;
        const MenuRegistration choice[] = {{kCharChoiceMenu, nullptr, nullptr, nullptr, nullptr, {0xFFFF, 0xFFFF}, 0, 0, 0}};
        Menu_RegisterGameMenus(choice, 1, 0, 0, 0);
        Menu_ResetStack();
        gGameLoading = 0;
        draw_.Set(0xFFFF); // the game's next random number
        gPotionParticles = {};
        const std::vector<int32_t> types = UseParticleTypes({"Sparkle0", "Sparkle1", "Sparkle2", "Sparkle3",
                                                             "Sparkle4", "Sparkle5", "Sparkle6", "Change"});
        // The effect table's change effect (slot 64) on a type of its own.
        keptChangeSlot_ = gEffectSlots[kChangeSlot];
        changeType_ = types[7];
        gEffectSlots[kChangeSlot] = EffectRef{uint16_t(changeType_), 0};
        gPotionParticles.count = 7;
        for (int32_t i = 0; i < 7; ++i)
            gPotionParticles.types[i] = types[size_t(i)];
        std::memset(&type_, 0, sizeof type_);
        c_.stateFlags = 3;
        c_.typeBlock.action.id = -1;
        // The type's super-strength and drinking animations last a second.
        for (int32_t anim : {kAnimSuperStrength, kAnimDrinkA, kAnimDrinkB})
            model.Add(anim, 1.0f);
        c_.record = &model.record;
    }
    void TearDown() override
    {
        gPotionParticles = savedParticles_;
        Game_FrameTime = savedFrame_;
        gCurrentAreaIndex = savedArea_;
        gMenuSystem = *savedMenus_;
        gPlayerSnapshot = savedSnapshot_;
        gCharSelect = savedSelect_;
        gGameLoading = savedLoading_;
        std::memcpy(PlayerSlots, savedSlots_, sizeof savedSlots_);
        gEffectSlots[kChangeSlot] = keptChangeSlot_;
        ActionNeighboursTest::TearDown();
    }
    // The sparkle bursts started so far, per particle type of the list.
    std::vector<size_t> Sparkles() const
    {
        std::vector<size_t> out;
        for (int32_t i = 0; i < 7; ++i)
            out.push_back(EmittersOf(gPotionParticles.types[i]).size());
        return out;
    }
    size_t AllSparkles() const
    {
        size_t n = 0;
        for (size_t k : Sparkles())
            n += k;
        return n;
    }
    // Whether the character choice menu is on top of the stack.
    static bool ChoiceMenuShown() { return Menu_Depth() == 1 && Menu_GetCurrentWord() == kCharChoiceMenu; }

    PotionRecord& Named(const char* name)
    {
        std::memset(&type_, 0, sizeof type_);
        std::strncpy(type_.name, name, sizeof type_.name - 1);
        Potion_ClassifyType(&type_);
        return type_;
    }

    std::unique_ptr<MenuSystem> savedMenus_;
    PlayerSnapshot savedSnapshot_;
    CharSelectState savedSelect_;
    uint8_t savedLoading_ = 0;
    PotionParticleList savedParticles_;
    int32_t savedArea_ = -1;
    CharacterInstance* savedSlots_[kMaxPlayers] = {};
    float savedFrame_ = 0.0f;
    PotionRecord type_;
    actiontest::TypeAnims model;
    game::test::NextDraw draw_; // the game's draws, its seed kept
    static constexpr int32_t kChangeSlot = 64;
    EffectRef keptChangeSlot_{};
    int32_t changeType_ = -1;
    CharacterInstance c_;
};

TEST_F(PotionEffectTest, NamesClassifyByTheirRulesInOrder)
{
    struct Case {
        const char* name;
        int32_t type;
        bool start, end;
    };
    const Case cases[] = {
        {"Transfiguration", kPotionTransfiguration, true, false},
        {"SuperStrength", kPotionSuperStrength, true, true},
        {"superstrength", kPotionPlain, false, false},
        {"Ageing", kPotionAgeing, true, true},
        {"Invisibility", kPotionInvisibility, true, true},
        {"my_GUISEbrew_2", kPotionDisguise, true, true},
        {"BigexPLODEr", kPotionExplode, false, false},
        {"Invisibility2", kPotionPlain, false, false},
        {"", kPotionPlain, false, false},
    };
    for (const Case& k : cases) {
        PotionRecord& r = Named(k.name);
        EXPECT_EQ(r.abilityId, k.type) << k.name;
        EXPECT_EQ(r.startRoutine != nullptr, k.start) << k.name;
        EXPECT_EQ(r.endRoutine != nullptr, k.end) << k.name;
    }
    // A full 32-character field without a terminator is read within the field.
    std::memset(&type_, 0, sizeof type_);
    std::memset(type_.name, 'x', sizeof type_.name);
    std::memcpy(type_.name + 23, "guisebrew", 9);
    Potion_ClassifyType(&type_);
    EXPECT_EQ(type_.abilityId, kPotionDisguise);
    Potion_ClassifyType(nullptr);
}

TEST_F(PotionEffectTest, DurationRule)
{
    PotionRecord& r = Named("SuperStrength");
    PotionObject p{0.0f, &r};
    r.time = 12.5f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 12.5f);
    r.time = -3.0f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 30.0f);
    r.time = 0.0f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 30.0f);
    p.duration = 4.0f;
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 4.0f);
    p = {0.0f, nullptr};
    EXPECT_FLOAT_EQ(Potion_Duration(&p), 30.0f);
}

TEST_F(PotionEffectTest, SuperStrengthRunsItsTimeAfterTheDrinkEnds)
{
    PotionRecord& r = Named("SuperStrength");
    r.time = 12.5f;
    PotionObject p{0.0f, &r};
    c_.currentIdle = -1;
    c_.idleTimer = 3.0f;
    r.startRoutine(&c_, &p);
    // The character walks a step a frame; a frame sparkled when the list's last type burst where it now stands.
    int32_t sparkled = 0;
    const auto frame = [this, &sparkled] {
        c_.position[0] += 1.0f;
        draw_.Set(0xFFFF); // the top random value every frame
        Character_UpdatePotionEffect(&c_);
        const auto bursts = BurstsOf(gPotionParticles.types[6]);
        sparkled += !bursts.empty() && bursts[0][0] == c_.position[0];
    };
    EXPECT_EQ(c_.typeBlock.action.id, kActionPotionTransformation);
    EXPECT_EQ(c_.animation.current, kAnimSuperStrength);
    // Drinking: 1.0 s, two frames, both clocks counted.
    frame();
    frame();
    EXPECT_FLOAT_EQ(c_.potionTime, 11.5f);
    frame(); // the drink ends: the time restarts
    EXPECT_EQ(c_.typeBlock.action.id, -1);
    EXPECT_EQ(EmittersOf(changeType_).size(), 1u) << "the effect table's change effect";
    EXPECT_FLOAT_EQ(c_.potionTime, 12.0f);
    int32_t frames = 0;
    while (c_.potionEffect && frames < 100) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 24); // 12.0 s more
    // The end puts the plain idle back.
    EXPECT_EQ(c_.currentIdle, kAnimIdle);
    EXPECT_EQ(c_.idleTimer, 0.0f);
    EXPECT_EQ(c_.potionTime, 0.0f);
    // Sparkles every running frame, from the list's last entry for the top random value.
    EXPECT_EQ(sparkled, 3 + 23) << "none on the frame the effect ran out";
    EXPECT_EQ(Sparkles(), (std::vector<size_t>{0, 0, 0, 0, 0, 0, 1}));
}

TEST_F(PotionEffectTest, AgeingAndInvisibilityApplyTheirMagic)
{
    PotionRecord& r = Named("Ageing");
    r.time = 2.0f;
    PotionObject p{0.0f, &r};
    c_.partsHidden = 0x3;
    r.startRoutine(&c_, &p);
    EXPECT_EQ(c_.magicEffectKind, kMagicAgeing);
    EXPECT_EQ(c_.typeBlock.action.id, kActionPotionTransformation);
    for (int32_t i = 0; i < 3; ++i)
        Character_UpdatePotionEffect(&c_);
    EXPECT_NE(c_.controlWord & kControlAged, 0u);
    EXPECT_EQ(c_.partsShown, kPartAgeing);
    EXPECT_EQ(c_.partsHidden, 0u);
    EXPECT_FLOAT_EQ(c_.potionTime, 1.5f);
    for (int32_t i = 0; i < 3; ++i)
        Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(c_.potionEffect, nullptr);
    EXPECT_EQ(c_.controlWord & kControlAged, 0u);
    EXPECT_EQ(c_.partsHidden, kPartAgeing);

    PotionRecord& v = Named("Invisibility");
    v.time = 0.5f;
    PotionObject q{0.0f, &v};
    v.startRoutine(&c_, &q);
    EXPECT_NE(c_.invisibility & kVisibleInvisible, 0u);
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(c_.potionEffect, nullptr);
    EXPECT_EQ(c_.magicEffectTime, 0.0f);
    Character_UpdateMagicEffectTimer(&c_);
    EXPECT_EQ(c_.invisibility & kVisibleInvisible, 0u);
    EXPECT_NE(c_.invisibility & kVisibleShown, 0u);
}

TEST_F(PotionEffectTest, TransfigurationEndsWithoutARoutineAndStopsSparkling)
{
    PotionRecord& r = Named("Transfiguration");
    r.time = 1.0f;
    PotionObject p{0.0f, &r};
    r.startRoutine(&c_, &p);
    EXPECT_EQ(c_.magicEffectKind, kMagicFrog);
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(AllSparkles(), 1u);
    EXPECT_EQ(BurstsOf(gPotionParticles.types[6]).at(0)[0], 0.0f);
    // Once its time is out it sparkles no more where the character goes.
    c_.position[0] = 5.0f;
    Character_UpdatePotionEffect(&c_);
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(AllSparkles(), 1u);
    EXPECT_EQ(BurstsOf(gPotionParticles.types[6]).at(0)[0], 0.0f);
    EXPECT_EQ(c_.potionEffect, &p); // kept: nothing ends it here
}

TEST_F(PotionEffectTest, DisguiseOnlyOutsideAreas)
{
    PotionRecord& r = Named("Guisebrew");
    PotionObject p{0.0f, &r};
    gCurrentAreaIndex = 3;
    r.startRoutine(&c_, &p);
    EXPECT_EQ(c_.potionEffect, nullptr);
    EXPECT_EQ(Menu_Depth(), 0);
    EXPECT_EQ(gGameLoading, 0);
    EXPECT_EQ(c_.secondFlags, 0u);

    CharacterInstance other;
    other.stateFlags = 1; // second active bit clear
    other.takeOverState = 0x40;
    CharacterInstance busy;
    busy.stateFlags = 3;
    busy.takeOverState = 0x80;
    PlayerSlots[0] = &other;
    PlayerSlots[1] = &busy;
    PlayerSlots[2] = &c_;
    c_.typeId = 7;
    c_.takeOverState = 0x80;
    gCurrentAreaIndex = -1;
    r.startRoutine(&c_, &p);
    // The transformed players that are not active, and the drinker, turn back.
    EXPECT_EQ(other.takeOverState & 0xC0u, 0u);
    EXPECT_EQ(busy.takeOverState, 0x80u);
    EXPECT_EQ(c_.takeOverState & 0xC0u, 0u);
    EXPECT_EQ(c_.potionEffect, &p);
    EXPECT_FLOAT_EQ(c_.potionTime, 1.0e9f);
    EXPECT_EQ(c_.secondFlags & kSecondFlagChoicePending, kSecondFlagChoicePending);
    EXPECT_TRUE(ChoiceMenuShown());
    // Only the drinker's choice is kept, and the game starts loading.
    EXPECT_EQ(gPlayerSnapshot.types[0], 0xFFFF);
    EXPECT_EQ(gPlayerSnapshot.types[1], 0xFFFF);
    EXPECT_EQ(gPlayerSnapshot.types[2], 7);
    EXPECT_EQ(gGameLoading, 1);
    // The drink stage does not apply and the effect never runs out.
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(c_.potionEffect, &p);
}

TEST_F(PotionEffectTest, TheDisguiseOpensTheCharacterChoiceForTheCurrentCharacters)
{
    const CharSelectState savedSelect = gCharSelect;
    // The players' slots hold characters of types 12 and 34.
    CharacterInstance* const savedSlots[2] = {PlayerSlots[0], PlayerSlots[1]};
    CharacterInstance slotCharacters[2];
    slotCharacters[0].typeId = 12, slotCharacters[1].typeId = 34;
    PlayerSlots[0] = &slotCharacters[0], PlayerSlots[1] = &slotCharacters[1];
    gCharSelect.area = 5;
    gCharSelect.state = kSelectChoosing;
    PotionRecord& r = Named("Guisebrew");
    PotionObject p{0.0f, &r};
    gCurrentAreaIndex = -1;
    r.startRoutine(&c_, &p);
    EXPECT_EQ(gCharSelect.area, -1);
    EXPECT_EQ(gCharSelect.state, kSelectIntro);
    EXPECT_EQ(gCharSelect.players[0].character, 12);
    EXPECT_EQ(gCharSelect.players[1].character, 34);
    EXPECT_TRUE(ChoiceMenuShown()) << "then the choice menu is pushed";
    gCharSelect = savedSelect;
    PlayerSlots[0] = savedSlots[0], PlayerSlots[1] = savedSlots[1];
}

TEST_F(PotionEffectTest, NothingWithoutAPotionOrItsType)
{
    PotionObject p{0.0f, nullptr};
    c_.potionEffect = &p;
    c_.potionTime = 1.0f;
    Character_UpdatePotionEffect(&c_);
    EXPECT_FLOAT_EQ(c_.potionTime, 1.0f);
    Character_UpdatePotionEffect(nullptr);
    Potion_StartSuperStrength(&c_, nullptr);
    Potion_StartDisguise(nullptr, &p);
    EXPECT_EQ(c_.typeBlock.action.id, -1);
    PotionRecord& r = Named("Explode");
    r.time = 5.0f;
    p.type = &r;
    gPotionParticles.count = 0;
    Character_UpdatePotionEffect(&c_);
    EXPECT_EQ(AllSparkles(), 0u);
}

} // namespace
