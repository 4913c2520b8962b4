#include "game/gizmos/GizmoMixer.h"
#include "game/shop/ShopRules.h"

#include "game/actions/ActionIds.h"
#include "game/actions/PotionEffects.h"
#include "game/characters/CharacterInstance.h"

#include "game/gizmos/GizmoFileBytes_test.h"
#include "game/gizmos/MixerCharacter.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/basics/GameMaths.h"
#include "game/gizmos/GizmoPotionTable.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/LitDrawTestSupport_test.h"
#include "game/gizmos/MixerCookTestSupport_test.h"
#include "game/items/GizItem.h"
#include "game/items/ItemTypes.h"
#include "game/levels/EffectSlots.h"
#include "game/sound/GameSoundsScope_test.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTestSupport_test.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/characters/AnimationIds.h"
#include "ry2api/rycore/rymaths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {
using namespace gizmo_test;

constexpr GizmoTypeTableRow kMixerTypes[] = {{RegisterTestA, nullptr}, {Mixer_Register, nullptr}, {nullptr, nullptr}};
constexpr int32_t kTypeMixer = 1;

// The effect table's slots a cauldron emits from, each naming a particle type
// of its own loaded from a file of the test's: the slots whose types have
// emitters in use tell which effects started. Everything comes back when it goes.
class MixerEffects {
public:
    explicit MixerEffects(std::initializer_list<int32_t> slots)
    {
        if (!ry::test::TestFileRoot())
            ownRoot_ = std::make_unique<ry::test::FileLayerRoot>();
        particles_ = std::make_unique<ParticleSystemScope>();
        for (int32_t slot : slots)
            names_.push_back("Slot" + std::to_string(slot));
        loaded_ = ptltest::LoadPlainTypes(ry::test::TestFileRoot()->root(), "stuff\\mixereffects.ptl",
                                          {names_.begin(), names_.end()}) >= 0;
        size_t i = 0;
        for (int32_t slot : slots) {
            const int32_t type = Particles_FindType(names_[i++].c_str());
            loaded_ = loaded_ && type > 0;
            kept_.push_back({slot, gEffectSlots[slot]});
            types_.push_back({slot, type});
            gEffectSlots[slot] = EffectRef{uint16_t(type < 0 ? kEffectNone : type), 0};
            cleared_[type] = 0;
        }
    }
    ~MixerEffects()
    {
        for (const auto& [slot, ref] : kept_)
            gEffectSlots[slot] = ref;
        particles_.reset();
    }
    MixerEffects(const MixerEffects&) = delete;
    MixerEffects& operator=(const MixerEffects&) = delete;

    bool ok() const { return loaded_; }
    // The slots whose effects emitted since the last Clear, in the order the slots were given.
    std::vector<int32_t> Started() const
    {
        std::vector<int32_t> out;
        for (const auto& [slot, type] : types_)
            if (Particles(type) > cleared_.at(type))
                out.push_back(slot);
        return out;
    }
    void Clear()
    {
        for (const auto& [slot, type] : types_)
            cleared_[type] = Particles(type);
    }

private:
    std::unique_ptr<ry::test::FileLayerRoot> ownRoot_;
    std::unique_ptr<ParticleSystemScope> particles_;
    std::deque<std::string> names_;
    std::vector<std::pair<int32_t, EffectRef>> kept_;
    std::vector<std::pair<int32_t, int32_t>> types_;
    std::map<int32_t, int32_t> cleared_;
    bool loaded_ = false;

    // The particles the type's emitters in use hold (nothing expires: the particle clock stands still).
    static int32_t Particles(int32_t type)
    {
        int32_t n = 0;
        for (int32_t i = 0; i < particleModule.emitterCount; ++i)
            if (const ParticleEmitter* e = Particles_EmitterAt(i); e && e->inUse && e->type == type)
                n += e->capacity;
        return n;
    }
};

// Cauldrons in a level of their own: the level's specials hold every cauldron
// template, its item types the ingredients, the game's sounds play on resident
// samples and the effect slots of the green and orange colour sets name
// particle types of the test's.
class MixerTest : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kMixerTypes; }
    void SetUp() override
    {
        savedTable_ = gPotionTable;
        savedId_ = GizmoMixer_TypeId;
        savedBought_ = gShopRules.boughtSpells;
        gShopRules.boughtSpells = bought_;
        Know(true);
        current = this;
        std::memset(potions, 0, sizeof potions);
        gPotionTable = potions;
        AddPotion(0, "Strength", 40, {{"Frog", 2}, {"Bone", 1}});
        AddPotion(1, "Empty", 37, {});
        for (const char* name : kMixerTemplateNames)
            templateNames[specials.Add(name)] = name;
        sounds = std::make_unique<game::test::GameSounds>(std::initializer_list<int32_t>{187, 188});
        effects = std::make_unique<MixerEffects>(std::initializer_list<int32_t>{7, 8, 9, 19, 20, 21});
        frog = ingredients.Item("Frog");
        bone = ingredients.Item("Bone");
        rock = ingredients.Item("Rock");
        GizmoFixture::SetUp();
        ASSERT_TRUE(sounds->ok());
        ASSERT_TRUE(effects->ok());
    }
    void TearDown() override
    {
        GizmoFixture::TearDown();
        effects.reset();
        sounds.reset();
        gPotionTable = savedTable_;
        GizmoMixer_TypeId = savedId_;
        gShopRules.boughtSpells = savedBought_;
        current = nullptr;
    }
    // The players' bought spells: every one, or none (the recipes are spells).
    void Know(bool all) { BoughtSpells_Set(all ? ~0ull : 0ull); }
    void AddPotion(int32_t i, const char* name, int32_t ability, std::vector<std::pair<const char*, int>> parts)
    {
        std::strcpy(potions[i].name, name);
        potions[i].abilityId = ability;
        potions[i].time = kPotionDefaultTime;
        for (const auto& [item, count] : parts) {
            PotionIngredient& in = potions[i].ingredients[potions[i].ingredientCount++];
            std::strcpy(in.itemTypeName, item);
            in.count = static_cast<uint8_t>(count);
        }
    }
    // The template name a cauldron's special was made from.
    std::string NameOf(KuboSpecial* s) const
    {
        const auto it = templateNames.find(s && s->templateSpecial ? s->templateSpecial : s);
        return it == templateNames.end() ? std::string() : it->second;
    }
    GizmoMixerManager* Mixers() { return static_cast<GizmoMixerManager*>(GizmoSys_GetManager(sys, kTypeMixer)); }
    // A cauldron of the potion at (0, 0, 0) with its specials, as a level load leaves it.
    GizmoMixer* Make(PotionRecord* potion)
    {
        const float at[3] = {0.0f, 0.0f, 0.0f};
        auto* m = static_cast<GizmoMixer*>(GizmoManager::CreateGizmo(Mixers(), &world, at, 0, 0));
        m->potion = potion;
        for (int32_t i = 0; potion && i < potion->ingredientCount; ++i)
            m->ingredients[i].itemTypeId = static_cast<uint16_t>(ItemType_GetIdByName(&world, potion->ingredients[i].itemTypeName));
        Mixers()->BeginLoad(&world);
        Mixers()->EndLoad(&world);
        m->Reset(&world);
        return m;
    }
    void Frame(float dt = 1.0f / 60)
    {
        Mixers()->Update(&world, dt);
        Mixers()->PostUpdate(&world, dt);
    }
    // The names of the cauldron's shown specials, in slot order.
    std::vector<std::string> Shown(GizmoMixer* m)
    {
        std::vector<std::string> out;
        for (KuboSpecial* s : m->specials)
            if (s && s->object && s->object->IsVisible())
                out.push_back(NameOf(s));
        return out;
    }

    PotionRecord potions[kPotionRecords];
    LevelSpecials specials{world};
    std::map<KuboSpecial*, std::string> templateNames;
    IngredientTypes ingredients{world, {{"Frog", kFrog}, {"Bone", kBone}, {"Rock", kRock}}};
    std::unique_ptr<game::test::GameSounds> sounds;
    std::unique_ptr<MixerEffects> effects;
    static constexpr int32_t kFrog = 5, kBone = 6, kRock = 9;
    // A frame long enough for a 30-a-second emission to start one burst.
    static constexpr float kEmittingFrame = 0.05f;
    GizItem* frog = nullptr;
    GizItem* bone = nullptr;
    GizItem* rock = nullptr;
    static inline MixerTest* current = nullptr;

private:
    PotionRecord* savedTable_ = nullptr;
    int32_t savedId_ = -1;
    uint8_t bought_[8] = {};
    uint8_t* savedBought_ = nullptr;
};

using Names = std::vector<std::string>;

TEST_F(MixerTest, RecipeFillsLowThenHighThenMixes)
{
    EXPECT_EQ(GizmoMixer_TypeId, kTypeMixer);
    GizmoMixer* m = Make(&potions[0]);
    // The colour set G of ability 40 with its effect entries.
    EXPECT_EQ(m->steamEffect, 7);
    EXPECT_EQ(m->splashEffect, 9);
    EXPECT_EQ(NameOf(m->specials[kMixerLowColour]), "CauldronBoil_nearlyEmpty_LG");
    Frame();
    EXPECT_EQ(Shown(m), (Names{"Cauldron"}));

    GizmoMixer_AddIngredient(m, frog);
    EXPECT_EQ(m->Remaining(), 2);
    effects->Clear();
    Frame(kEmittingFrame);
    EXPECT_EQ(Shown(m), (Names{"CauldronBoil_nearlyEmpty", "CauldronBoil_nearlyEmpty_LG"}));
    EXPECT_EQ(effects->Started(), (std::vector<int32_t>{7, 9})) << "the colour set's steam and splash";

    GizmoMixer_AddIngredient(m, frog);
    Frame();
    EXPECT_EQ(Shown(m), (Names{"CauldronBoil_nearlyFull", "CauldronBoil_nearlyFull_LG"}));
    // A third frog finds its slot full: the sound plays, nothing changes.
    std::vector<int32_t> playing = sounds->Playing();
    GizmoMixer_AddIngredient(m, frog);
    playing.push_back(187);
    EXPECT_EQ(sounds->Playing(), playing);
    EXPECT_EQ(m->ingredients[0].added, 2);
    EXPECT_EQ(m->state, 0);

    GizmoMixer_AddIngredient(m, bone);
    EXPECT_EQ(m->state, 3);
    EXPECT_NE(m->mixerFlags & kMixerComplete, 0);
    EXPECT_EQ(m->GetOutput(1, 0), 1u);
    effects->Clear();
    Frame(kEmittingFrame);
    EXPECT_EQ(Shown(m), (Names{"CauldronBoil", "CauldronBoil_LG"}));
    EXPECT_EQ(effects->Started(), (std::vector<int32_t>{8})) << "the full cauldron's steam";
}

TEST_F(MixerTest, AnUnknownRecipeShowsTheLidAndNoSteam)
{
    Know(false);
    potions[0].abilityId = 37; // spells 40 to 42 are always known
    GizmoMixer* m = Make(&potions[0]);
    GizmoMixer_AddIngredient(m, frog);
    effects->Clear();
    Frame(kEmittingFrame);
    EXPECT_EQ(Shown(m), (Names{"Cauldron_Lid", "CauldronBoil_nearlyEmpty", "CauldronBoil_nearlyEmpty_LO"}));
    EXPECT_TRUE(effects->Started().empty());
    // A pre-filled cauldron mixes only once its recipe is known.
    m->preFilled = 1;
    Frame();
    EXPECT_EQ(m->state, 0);
    Know(true);
    Frame();
    EXPECT_EQ(m->state, 3);
}

TEST_F(MixerTest, AWrongItemDisturbsAnIdleCauldronOnly)
{
    GizmoMixer* m = Make(&potions[0]);
    EXPECT_EQ(GizmoMixer_NeedsIngredient(m, rock), 0);
    EXPECT_EQ(GizmoMixer_NeedsIngredient(m, bone), 1);
    GizmoMixer_RejectIngredient(m, rock);
    EXPECT_EQ(m->state, 2);
    float elapsed = 0.0f;
    for (int i = 0; i < 600 && m->state == 2; ++i) {
        Frame(0.01f);
        elapsed += 0.01f;
    }
    EXPECT_EQ(m->state, 0);
    EXPECT_GE(elapsed, 0.12f - 1e-4f);
    EXPECT_EQ(m->settleA, 0.5f);
    EXPECT_EQ(m->settleB, 0.5f);

    GizmoMixer_AddIngredient(m, frog);
    GizmoMixer_AddIngredient(m, frog);
    GizmoMixer_AddIngredient(m, bone);
    ASSERT_EQ(m->state, 3);
    GizmoMixer_RejectIngredient(m, rock);
    EXPECT_EQ(m->state, 3);
    // Null items change nothing.
    GizmoMixer_AddIngredient(m, nullptr);
    GizmoMixer_RejectIngredient(m, nullptr);
    EXPECT_EQ(GizmoMixer_NeedsIngredient(m, nullptr), 0);
}

TEST_F(MixerTest, OutputsAndAPotionWithoutIngredients)
{
    GizmoMixer* m = Make(&potions[1]);
    EXPECT_STREQ(m->GetOutputName(0), "Filled");
    EXPECT_STREQ(m->GetOutputName(1), "Mixed");
    EXPECT_STREQ(m->GetOutputName(2), "Active");
    EXPECT_STREQ(m->GetOutputName(3), "DEFAULT");
    Frame();
    EXPECT_EQ(m->state, 3); // nothing to add
    m->SetVisible(0);
    EXPECT_EQ(m->GetOutput(2, 0), 1u); // follows the active bit while hidden
    EXPECT_TRUE(Shown(m).empty());
    m->SetActive(0);
    EXPECT_EQ(m->GetOutput(2, 0), 0u);
    EXPECT_EQ(m->GetOutput(7, 0), 0u);
}

// The level-object maker knows mechanism bodies of kinds 0, 1 and 9 only: a
// cauldron's kind makes none, and its matrix is reset to the identity.
TEST_F(MixerTest, LevelObjectsByTheKindSettingAtTheIdentity)
{
    const int32_t savedKind = gMixerLevelObjectKind;
    GizmoMixer* a = Make(&potions[0]);
    GizmoMixer* b = Make(&potions[1]);
    a->cauldronMatrix[12] = 3.0f;

    gMixerLevelObjectKind = -1; // no level objects: nothing is asked for
    GizmoMixerManager_CreateLevelObjects(Mixers());
    EXPECT_EQ(a->levelObjectId, -1);
    EXPECT_EQ(b->levelObjectId, -1);
    EXPECT_EQ(a->cauldronMatrix[12], 3.0f) << "untouched";

    gMixerLevelObjectKind = 4;
    GizmoMixerManager_CreateLevelObjects(Mixers());
    EXPECT_EQ(a->levelObjectId, -1) << "no mechanism body of the cauldrons' kind";
    EXPECT_EQ(b->levelObjectId, -1);
    EXPECT_EQ(a->cauldronMatrix[12], 0.0f); // identity until the next reset
    EXPECT_EQ(a->cauldronMatrix[0], 1.0f);
    gMixerLevelObjectKind = savedKind;
}

TEST_F(MixerTest, NearestByRingMeasureAndTheMouth)
{
    GizmoMixer* a = Make(&potions[0]);
    const float far[3] = {3.0f, 0.0f, 0.0f};
    auto* b = static_cast<GizmoMixer*>(GizmoManager::CreateGizmo(Mixers(), &world, far, 0, 0));
    const float onRing[3] = {kMixerRingRadius, 0.0f, 0.0f};
    float d = -1.0f;
    EXPECT_EQ(GizmoMixer_FindNearest(Mixers(), onRing, true, &d), a);
    EXPECT_LT(d, 1e-5f);
    const float nearB[3] = {2.5f, 0.0f, 0.0f};
    EXPECT_EQ(GizmoMixer_FindNearest(Mixers(), nearB, false, &d), b);
    b->SetActive(0);
    a->SetActive(0);
    EXPECT_EQ(GizmoMixer_FindNearest(Mixers(), nearB, true, &d), nullptr);
    EXPECT_EQ(d, 1.0e9f);
    float mouth[3];
    GizmoMixer_GetMouth(a, mouth);
    EXPECT_EQ(mouth[1], 1.0f);
}

TEST_F(MixerTest, ProgressKeepsCountsAndMixesFullCauldrons)
{
    GizmoMixer* m = Make(&potions[0]);
    GizmoMixer_AddIngredient(m, frog);
    GizmoMixer_AddIngredient(m, bone);
    m->SetVisible(0);
    GizmoProgress* progress = Mixers()->CreateProgress(&world);
    ASSERT_NE(progress, nullptr);
    Mixers()->SaveProgress(&world, progress);
    EXPECT_EQ(progress->items[1]->GetBit(0), 0);
    EXPECT_EQ(progress->items[3]->GetByte(0), 1);
    EXPECT_EQ(progress->items[4]->GetByte(0), 1);

    m->ingredients[0].added = 0;
    m->ingredients[1].added = 0;
    Mixers()->LoadProgress(&world, progress);
    EXPECT_EQ(m->ingredients[0].added, 1);
    EXPECT_EQ(m->ingredients[1].added, 1);
    EXPECT_EQ(m->flags & kGizmoVisible, 0u);
    EXPECT_EQ(m->state, 0);
    // Every slot full: mixed at once.
    progress->items[3]->SetByte(0, 2);
    Mixers()->LoadProgress(&world, progress);
    EXPECT_EQ(m->state, 3);
    delete progress;

    // A cauldron without a potion is mixed by a load without a record.
    m->potion = nullptr;
    m->state = 0;
    Mixers()->LoadProgress(&world, nullptr);
    EXPECT_EQ(m->state, 3);
}

TEST_F(MixerTest, CharactersOnTheRingAreOfferedTheCauldron)
{
    GizmoMixer* m = Make(&potions[0]);
    Frame();
    MixerCook cook;
    ItemSlot* ingredient = cook.Carry(kFrog);
    MixerCharacter k;
    k.character = &cook.ch;
    k.playerControlled = true;
    k.inputRequest = 1;
    k.actionAllowsUse = true;
    k.carriesIngredient = true;
    k.hasDepositAnim = true;
    k.searchPoint[0] = k.position[0] = kMixerRingRadius;
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
    // Exactly on the ring: measure 0, in reach; the cauldron is the use candidate.
    ASSERT_EQ(cook.Offered(), static_cast<GizmoBase*>(m));
    EXPECT_NE(k.contactFlags & kContactAtCauldron, 0u);
    EXPECT_NE(m->mixerFlags & kMixerInUse, 0);

    // Higher than the cauldron's y + 0.15: not offered.
    cook.Forget();
    MixerCharacter high = k;
    high.contactFlags = 0;
    high.position[1] = 0.15f;
    GizmoMixer_UpdateCharacter(Mixers(), &high, 0.0f);
    EXPECT_EQ(cook.Offered(), nullptr);
    EXPECT_EQ(high.contactFlags & kContactAtCauldron, 0u);

    // Pressing the button at the used cauldron starts depositing, facing it.
    k.usedMixer = m;
    k.actionPressed = true;
    k.hasUseCandidate = true;
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
    EXPECT_EQ(k.action, kActionMixerDeposit);
    EXPECT_EQ(k.actionObject, m);
    EXPECT_EQ(k.facing, 0xC000); // facing -x
    // Once the animation is current the ingredient goes into the item action's throw.
    k.actionAnimCurrent = true;
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
    EXPECT_EQ(k.action, kActionGizItem);
    EXPECT_EQ(k.actionPhase, 9);
    EXPECT_EQ(k.actionObject, ingredient);
    EXPECT_EQ(k.actionSecondObject, m);
    EXPECT_EQ(k.actionTime, 0.5f);

    // The movement draws the character onto the ring on its own side.
    k.position[0] = 1.0f;
    GizmoMixer_ActionMove(&k);
    EXPECT_NEAR(k.moveVelocity[0], kMixerRingRadius - 1.0f, 1e-6f);
}

TEST_F(MixerTest, AnAbility40PotionIsNeverOfferedToDrink)
{
    GizmoMixer* m = Make(&potions[0]);
    m->state = 3;
    Frame();
    // The drinker's type drinks for half a second.
    actiontest::TypeAnims anims;
    anims.Add(kAnimMixerDrink, 0.5f);
    MixerCook cook;
    anims.Give(&cook.ch);
    MixerCharacter k;
    k.character = &cook.ch;
    k.playerControlled = true;
    k.inputRequest = 1;
    k.actionAllowsUse = true;
    k.actionPressed = true;
    k.hasDrinkAnim = true;
    k.hasDepositAnim = true;
    k.usedMixer = m;
    k.hasUseCandidate = true;
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
    EXPECT_EQ(k.action, -1);
    // Another ability drinks; the drink ends after the animation's length.
    potions[0].abilityId = 37;
    static int drinks = 0;
    drinks = 0;
    potions[0].drinkEffect = [](Character*, GizmoBase*) { ++drinks; };
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
    ASSERT_EQ(k.action, kActionMixerDrink);
    k.actionAnimCurrent = true;
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.3f);
    EXPECT_EQ(k.action, kActionMixerDrink);
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.3f);
    EXPECT_EQ(k.action, -1);
    EXPECT_EQ(drinks, 1);
    EXPECT_EQ(m->state, 3);
}

TEST_F(MixerTest, TheEndOfADrinkStartsThePotionsRoutine)
{
    GizmoMixer* m = Make(&potions[0]);
    m->state = 3;
    Frame();
    potions[0].abilityId = 37;
    static CharacterInstance* started = nullptr;
    static PotionObject* object = nullptr;
    started = nullptr;
    potions[0].startRoutine = [](CharacterInstance* c, PotionObject* p) {
        started = c;
        object = p;
    };
    actiontest::TypeAnims anims;
    anims.Add(kAnimMixerDrink, 0.5f);
    MixerCook cook;
    anims.Give(&cook.ch);
    CharacterInstance& drinker = cook.ch;
    MixerCharacter k;
    k.character = &drinker;
    k.playerControlled = k.actionAllowsUse = k.actionPressed = k.hasUseCandidate = true;
    k.hasDrinkAnim = k.hasDepositAnim = k.actionAnimCurrent = true;
    k.inputRequest = 1;
    k.usedMixer = m;
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
    ASSERT_EQ(k.action, kActionMixerDrink);
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.3f);
    EXPECT_EQ(started, nullptr);
    GizmoMixer_UpdateCharacter(Mixers(), &k, 0.3f);
    EXPECT_EQ(started, &drinker);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->type, &potions[0]);
    EXPECT_EQ(object->duration, 0.0f);
    EXPECT_EQ(Potion_ObjectOf(&potions[0]), object); // one object per type
    EXPECT_EQ(Potion_ObjectOf(nullptr), nullptr);
}

// The brick drawn lit by the engine, its streak one effect line in the engine's list.
TEST_F(MixerTest, ABrickFliesFromTheNearestCauldronsMouthToItsPlace)
{
    Make(&potions[0]);
    LitDrawScene scene;
    const int32_t keptLines = ryEffectBeams.count;
    ryEffectBeams.count = 0;
    float start[16], finish[16];
    RyMtxSetIdentity(start);
    RyMtxSetIdentity(finish);
    finish[12] = 2.0f;
    finish[13] = 0.0f;
    MixerBuildItPile pile;
    pile.assembling = true;
    pile.brickCount = 3;
    pile.flightTime = 1.0f;
    pile.flightTimer = 0.75f; // a quarter of the way
    pile.startMatrix = start;
    pile.endMatrix = finish;
    pile.brick = scene.Piece();
    GizmoMixer_DrawBuildIt(Mixers(), &pile);
    const std::vector<LitDraw> drawn = scene.Draws();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FLOAT_EQ(drawn[0].at[0], 0.5f);
    EXPECT_FLOAT_EQ(drawn[0].at[1], 0.75f); // from the mouth at y 1.0 toward 0
    ASSERT_EQ(ryEffectBeams.count, 1);
    EXPECT_FLOAT_EQ(ryEffectBeams.records[0].start[1], 1.0f) << "the streak leaves the mouth";
    EXPECT_FLOAT_EQ(ryEffectBeams.records[0].end[0], 0.5f) << "and reaches the brick";
    pile.flightTimer = 1.0f; // not yet flying: no pose
    GizmoMixer_DrawBuildIt(Mixers(), &pile);
    pile.flightTimer = 0.5f;
    pile.finished = true;
    GizmoMixer_DrawBuildIt(Mixers(), &pile);
    EXPECT_EQ(scene.Draws().size(), 1u);
    EXPECT_EQ(ryEffectBeams.count, 1);
    ryEffectBeams.count = keptLines;
}

class MixerFileTest : public MixerTest {
protected:
    GizmoMixer* Read(int32_t version, const Giz& records, int32_t count = 1)
    {
        Giz section;
        section.i32(version).i32(count).raw(records.bytes.data(), records.bytes.size());
        Giz file;
        file.i32(11).section("Mixer", section).i32(0).u8(0);
        LoadGizBytes(file.bytes);
        return dynamic_cast<GizmoMixer*>(Mixers()->gizmos.Last());
    }
    static Giz& Common(Giz& g, const char* name) { return g.str(name).vec(1, 2, 3).u8(1).u8(0).i32(0).u8(0); }
};

TEST_F(MixerFileTest, SectionVersions)
{
    // Version 4 carries one string before effectTime, skipped.
    Giz v4;
    v4.u16(0x2000).str("Strength").str("ignored").f32(12.5f);
    Common(v4, "pot");
    GizmoMixer* m = Read(4, v4);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->potion, &potions[0]);
    EXPECT_EQ(m->effectTime, 12.5f);
    EXPECT_EQ(m->angleY, 0x2000);
    EXPECT_EQ(m->ingredients[0].itemTypeId, 5);
    EXPECT_EQ(m->ingredients[1].itemTypeId, 6);
    EXPECT_STREQ(m->name, "pot");

    // Version 7 with every field.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz v7;
    v7.u16(0x100).str("Empty").f32(3.0f).f32(4.0f).u8(1).u8(0).u8(1).u8(1).i8(1);
    Common(v7, "seven");
    m = Read(7, v7);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->potion, &potions[1]);
    EXPECT_EQ(m->storedB, 4.0f);
    EXPECT_EQ(m->mixerFlags & (0x38 | kMixerNotUsable), 0x8 | 0x20 | kMixerNotUsable);
    EXPECT_EQ(m->preFilled, 1);

    // An unknown potion is none; version 1 takes the table's first record.
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    Giz unknown;
    unknown.u16(0).str("Nope").f32(0).f32(0).u8(0).u8(0).u8(0).u8(0).i8(0);
    Common(unknown, "u");
    m = Read(7, unknown);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->potion, nullptr);
    EXPECT_EQ(m->Total(), 0);

    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    std::string name = "old";
    name.resize(16, '\0');
    Giz v1;
    v1.raw(name.data(), 16).vec(4, 5, 6).u16(7).u8(0).u8(2).u8(2).raw("ab", 2).u8(0).u8(0).u8(9);
    m = Read(1, v1);
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(m->name, "old");
    EXPECT_EQ(m->position[2], 6.0f);
    EXPECT_EQ(m->potion, &potions[0]);
    EXPECT_EQ(sys->errorText[0], 0);
}
// The contact bit is this frame's: the first frame in reach takes the best
// ingredient out, later frames only look, and after leaving the ring the next
// arrival takes it out again.
TEST_F(MixerTest, OnlyTheFirstFrameAtTheCauldronTakesTheIngredientOut)
{
    GizmoMixer* m = Make(&potions[0]);
    m->recipeKnown = 1;
    Frame();
    MixerCook cook;
    ItemSlot* ingredient = cook.Carry(kFrog);
    MixerCharacter k;
    k.character = &cook.ch;
    k.playerControlled = k.actionAllowsUse = k.carriesIngredient = true;
    k.inputRequest = 1;
    const float near[3] = {kMixerRingRadius, 0.0f, 0.0f}, far[3] = {3.0f, 0.0f, 0.0f};
    std::vector<bool> takenOut;
    for (const float* at : {near, near, far, near}) {
        std::memcpy(k.searchPoint, at, sizeof k.searchPoint);
        std::memcpy(k.position, at, sizeof k.position);
        GizmoMixer_UpdateCharacter(Mixers(), &k, 0.0f);
        takenOut.push_back(ingredient->state == kSlotTakingOut || ingredient->state == kSlotHeld);
        // Stowed again, so the next frame's take-out shows.
        Character_PutAwayItem(&cook.ch, ingredient, 0, 0, 0);
        ASSERT_EQ(ingredient->state, kSlotStowed);
    }
    EXPECT_EQ(takenOut, (std::vector<bool>{true, false, false, true}));
    EXPECT_NE(k.contactFlags & kContactAtCauldron, 0u);
}

// A player character in the drink action at a mixed cauldron, stepped as
// play steps it: drawn onto the ring by the action's movement, and once the
// drink's time has run out the action ends with the potion's drink effect;
// a drink whose level has gone ends at once.
TEST_F(MixerTest, ADrinkingCharacterIsHeldOnTheRingAndFinishesThePotion)
{
    GizmoMixer* m = Make(&potions[1]);
    m->state = 3;
    Frame();
    static int drinks = 0;
    drinks = 0;
    potions[1].drinkEffect = [](Character*, GizmoBase*) { ++drinks; };
    const float savedFrameTime = Game_FrameTime;
    WorldInfo* const savedWorld = gCurrentWorld;
    gCurrentWorld = &world;
    Game_FrameTime = 0.3f;
    auto c = std::make_unique<CharacterInstance>();
    c->stateFlags = kCharPlayerControlled;
    c->position[0] = 1.0f;
    Character_SetAction(&c->typeBlock.action, kActionMixerDrink);
    c->typeBlock.action.remaining = 0.5f;
    c->actionGizmo = Gizmo_Handle(m);

    EXPECT_EQ(MixerAction_MoveCharacter(c.get(), 0, nullptr, 0.0f, nullptr), 1u);
    EXPECT_NEAR(c->desiredVelocity[0], kMixerRingRadius - 1.0f, 1e-6f);
    GizmoMixerCharacter_Step(&world, c.get(), false);
    EXPECT_EQ(c->typeBlock.action.id, kActionMixerDrink);
    EXPECT_EQ(c->yaw, 0xC000) << "facing the cauldron at -x";
    EXPECT_NE(m->mixerFlags & kMixerInUse, 0);
    GizmoMixerCharacter_Step(&world, c.get(), false);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(drinks, 1);
    // Out of the action the movement leaves the character alone.
    EXPECT_EQ(MixerAction_MoveCharacter(c.get(), 0, nullptr, 0.0f, nullptr), 0u);

    // A drink whose cauldron goes with its level ends, the cauldron untouched.
    Character_SetAction(&c->typeBlock.action, kActionMixerDrink);
    c->typeBlock.action.remaining = 0.5f;
    c->actionGizmo = Gizmo_Handle(m);
    GizmoSys_Destroy(sys);
    sys = CreateGizmoSys(&world, &cursor, &end);
    GizmoMixerCharacter_Step(&world, c.get(), false);
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_EQ(c->actionGizmo, nullptr);
    EXPECT_EQ(drinks, 1);
    gCurrentWorld = savedWorld;
    Game_FrameTime = savedFrameTime;
}

} // namespace
