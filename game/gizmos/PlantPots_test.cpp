#include "game/gizmos/PlantPots.h"

#include "game/actions/ActionNeighboursTestSupport_test.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/AttackOrder.h"
#include "game/characters/CharacterAIQueries.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterSight.h"
#include "game/characters/CharacterMakeTestSupport_test.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/WorldText.h"
#include "game/spells/SpellChoice.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/levels/GameWorld.h"
#include "gameapi/ai/AISystem.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int16_t kPlant = 30;
constexpr int16_t kGoblin = 31;
constexpr int16_t kPotAction = 200;
constexpr int16_t kDefaultForm = 5;
constexpr int16_t kSnakeForm = 6;
constexpr int16_t kWardrobeBolt = 12;

// The roles the game binds by name at start-up; a character's creature form
// stands in for the game-data field the data files do not keep.
void BindRoles()
{
    gPotRules = PotRuleServices{};
    gPotRules.plantCreature = kPlant;
    gPotRules.goblin = kGoblin;
    gPotRules.potAction = kPotAction;
    gPotRules.defaultForm = kDefaultForm;
    gPotRules.wardrobeBolt = kWardrobeBolt;
}

class PlantPots : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gPotRules;
        std::memcpy(savedPlayers_, PlayerSlots, sizeof savedPlayers_);
        BindRoles();
    }
    void TearDown() override
    {
        gPotRules = saved_;
        std::memcpy(PlayerSlots, savedPlayers_, sizeof savedPlayers_);
    }

    static GizmoObstacle* Pot(GizmoObstacle& o)
    {
        o.gameFlags = kSpecialPlantPot;
        std::strcpy(o.sceneObjectName, "Pot01");
        o.interactionPoint[1] = 1.0f;
        return &o;
    }
    // A plant carried by player `slot`'s character, over the pot.
    static void CarriedOver(GizmoObstacle& o, CharacterInstance& plant, CharacterInstance& carrier, int32_t slot)
    {
        plant.typeId = kPlant;
        plant.typeBlock.action.id = kActionCarried;
        plant.carrier = &carrier;
        PlayerSlots[slot] = &carrier;
        o.attached = &plant;
    }

    PotRuleServices saved_;
    CharacterInstance* savedPlayers_[kMaxPlayers] = {};
};

TEST_F(PlantPots, APottedPlantNeverHandsOverAgain)
{
    GizmoObstacle o;
    Pot(o);
    CharacterInstance plant, carrier;
    plant.typeId = kPlant;
    plant.typeBlock.action.id = kPotAction;
    o.attached = &plant;
    Obstacle_UpdateSpecial(&o, 0);
    EXPECT_EQ(o.potState & (kPotHasPlant | kPotOccupied), kPotHasPlant | kPotOccupied);

    // Set up what would otherwise be a hand-over: the occupied pot ignores it.
    plant.typeBlock.action.id = kActionCarried;
    plant.carrier = &carrier;
    carrier.typeBlock.action.id = kActionPuttingDown;
    o.potState = kPotOccupied;
    plant.typeBlock.action.id = kPotAction;
    Pot_Update(&o);
    EXPECT_EQ(carrier.pot, nullptr);
    EXPECT_EQ(plant.potPhase, 0);
}

TEST_F(PlantPots, HandOverThenSeatAndTheMarkerHides)
{
    GizmoObstacle o;
    Pot(o);
    CharacterInstance plant, carrier;
    CarriedOver(o, plant, carrier, 0);
    carrier.typeBlock.action.id = kActionPuttingDown;

    Obstacle_ShowPotMarker(nullptr, &o);
    EXPECT_EQ(gPotMarker.shown, 1);
    EXPECT_FLOAT_EQ(gPotMarker.position[1], 1.1f);

    Pot_Update(&o);
    EXPECT_EQ(carrier.pot, &o);
    EXPECT_EQ(plant.potPhase, 2);
    EXPECT_NE(carrier.carryFlags & 0x10000u, 0u);

    // The drop animation's end seats the plant: from this frame the marker is hidden.
    plant.animation.current = kAnimPotDrop;
    Pot_Update(&o);
    EXPECT_NE(plant.typeBlock.action.id, kPotAction) << "the drop animation is still playing";
    plant.animation.events |= 0x1; // it reached its exit frame
    o.frameWord = 7;
    Pot_Update(&o);
    EXPECT_EQ(plant.typeBlock.action.id, kPotAction);
    EXPECT_EQ(plant.animation.current, kAnimInPot);
    EXPECT_EQ(plant.potPhase, 4);
    EXPECT_EQ(plant.pot, &o);
    EXPECT_NE(o.potState & kPotHasPlant, 0u);
    Obstacle_ShowPotMarker(nullptr, &o);
    EXPECT_EQ(gPotMarker.shown, 0);
    EXPECT_EQ(o.frameWord, 0u);
}

TEST_F(PlantPots, WhoTheSpecialKindsIgnore)
{
    GizmoObstacle o;
    CharacterInstance plant, goblin, lit;
    plant.typeId = kPlant;
    goblin.typeId = kGoblin;
    lit.spellState = 0x40;
    struct Case {
        uint32_t kind;
        int32_t plant, goblin, lit;
    };
    const Case cases[] = {
        {kSpecialPlantPot, 0, 1, 1},
        {kSpecialGoblinOnly, 1, 0, 1},
        {kSpecialWandLight, 1, 1, 0},
        {kSpecialPlantPot | kSpecialGoblinOnly, 0, 1, 1}, // the first match wins
        {0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        o.gameFlags = c.kind;
        EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &plant, 0), c.plant) << c.kind;
        EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &goblin, 0), c.goblin) << c.kind;
        EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), c.lit) << c.kind;
    }
    o.gameFlags = 0x20; // bit 5 tests bit 1 of the game data's attribute byte R
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 1); // no game data: byte R is 0
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    lit.entry = &entry;
    params.attributeR = 0x2;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 0);
    params.attributeR = 0x1;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 1);
    o.gameFlags = kSpecialWardrobe; // bit 13 of the list entry's flags
    entry.entryFlags = 0x2000;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 1);
    entry.entryFlags = 0x4000;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 0);
    EXPECT_EQ(Obstacle_GetKindCode(&o), 0);
    o.gameFlags = kSpecialPlantPot;
    EXPECT_EQ(Obstacle_GetKindCode(&o), 2);
}

// Wardrobes over the real character pool: the creature is made by the
// character code's own creation, of the type the form names, and removed by
// its own death routine.
class WardrobeCreatures : public chartest::CharacterMakeTest {
protected:
    void SetUp() override
    {
        CharacterMakeTest::SetUp();
        MakeTypes(8);
        saved_ = gPotRules;
        BindRoles();
        // Each type's game data names itself as its creature form.
        for (size_t i = 0; i < world.params.size(); ++i)
            world.params[i].creatureForm = static_cast<int16_t>(i);
        set_.state = kGameAnimAtEnd;
        wardrobe_.gameFlags = kSpecialWardrobe;
        wardrobe_.angleY = 0x1000;
        wardrobe_.animSetPtr = &set_;
    }
    void TearDown() override
    {
        wardrobe_.animSetPtr = nullptr;
        gPotRules = saved_;
        CharacterMakeTest::TearDown();
    }
    // Lets the creature out: one update with the wardrobe's set at its end.
    CharacterInstance* Spawned()
    {
        Obstacle_UpdateSpecial(&wardrobe_, 1);
        return wardrobe_.creature;
    }
    static bool Killed(const CharacterInstance* c) { return c->hitPoints == 0; }

    GameAnimSet set_;
    GizmoObstacle wardrobe_;
    PotRuleServices saved_;
};

TEST_F(WardrobeCreatures, AWardrobeWithoutAnAttachedCharacterSpawnsTheDefaultForm)
{
    set_.state = kGameAnimForwards; // still opening: nothing yet
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(wardrobe_.creature, nullptr);
    set_.state = kGameAnimAtEnd;
    CharacterInstance* c = Spawned();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->typeId, kDefaultForm);
    EXPECT_NE(c->stateFlags & kCharActive, 0u) << "a character of the pool";
    EXPECT_EQ(c->yaw, 0x9000);
    EXPECT_TRUE(CharAI_Alive(*c));
    EXPECT_EQ(Spell_TargetRole(c), kRoleWardrobeCreature);
    // Without the walk-out animation it stands half a unit in front of the wardrobe.
    EXPECT_NEAR(c->position[0], 0.5f * Angle_Sin16(0x1000), 1e-4f);
    EXPECT_NEAR(c->position[2], 0.5f * Angle_Sin16(0x5000), 1e-4f);
    // The set still at its end: no second creature.
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(wardrobe_.creature, c);
}

// The wardrobe's mark on its creature is no death state: the creature lives, takes its turn in the
// level's AI pass, and stays the wardrobe bolt's target while a plain character of its type does not.
TEST_F(WardrobeCreatures, TheCreatureLivesThinksAndIsTheWardrobeBoltsTarget)
{
    Keep(gAIPass);
    Keep(gLevelAISystem);
    Keep(gCharacterSight);
    Keep(gAttackOrder);
    Keep(gSpellServices);
    Keep(gSpellBolts);
    gAIPass = AIPassState{};
    gCharacterSight = CharacterSightState{};
    AISystem system{};
    gLevelAISystem = &system;
    Game_FrameTime = 1.0f / 60.0f;
    gSpellServices = SpellServices{};
    gSpellServices.defaultForm = kDefaultForm;
    gSpellBolts = SpellBoltIds{};
    gSpellBolts.wardrobe = kWardrobeBolt;

    CharacterInstance* c = Spawned();
    ASSERT_NE(c, nullptr);
    CharacterInstance* plain = Make(kDefaultForm);
    ASSERT_NE(plain, nullptr);
    ASSERT_TRUE(CharAI_Alive(*c));
    EXPECT_EQ(c->stateFlags >> 24, 0u) << "the death state byte";

    constexpr float kNotPlaced = -12345.0f;
    c->ai.creature.position[1] = kNotPlaced;
    // The pass runs outside a level; the fixture's own world is put back at once (its tear-down
    // lets go of it before the kept globals come back).
    WorldInfo* const level = gCurrentWorld;
    gCurrentWorld = nullptr;
    AIGame_CharacterPass(nullptr);
    gCurrentWorld = level;
    EXPECT_EQ(c->ai.creature.position[1], c->position[1]) << "the AI update placed its creature record";
    gLevelAISystem = nullptr;

    EXPECT_EQ(Spell_TargetRole(c), kRoleWardrobeCreature);
    EXPECT_EQ(Spell_TargetRole(plain), kRolePlain);
    // A source without a form of its own: the wardrobe bolt is for creatures of the default form.
    CharacterInstance* caster = Make(kSnakeForm - 2);
    ASSERT_NE(caster, nullptr);
    world.params[size_t(caster->typeId)].creatureForm = -1;
    SpellBoltRecord bolt;
    bolt.type = kWardrobeBolt;
    bolt.source = caster;
    c->hoverTime = plain->hoverTime = 1.0f; // anything else a hovering character shrugs off
    EXPECT_EQ(Bolt_AffectsCharacter(c, -1, &bolt), 1);
    EXPECT_EQ(Bolt_AffectsCharacter(plain, -1, &bolt), 0);
    // A source of the snake form wants a snake.
    world.params[size_t(caster->typeId)].creatureForm = kSnakeForm;
    EXPECT_EQ(Bolt_AffectsCharacter(c, -1, &bolt), 0);
}

TEST_F(WardrobeCreatures, OnlyTheMatchingBoltBanishesTheCreature)
{
    std::strcpy(wardrobe_.sceneObjectName, "VRL_wrobe1_ob");
    ASSERT_TRUE(Wardrobe_IsMain(&wardrobe_));
    CharacterInstance* c = Spawned();
    ASSERT_NE(c, nullptr);
    c->typeBlock.action.id = 1;

    c->lastBoltType = kWardrobeBolt + 1;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(c->typeBlock.action.id, 1);
    EXPECT_EQ(c->flags4532 & kCreatureHitLock, 0u);

    c->lastBoltType = kWardrobeBolt;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(c->typeBlock.action.id, kActionBanished);
    EXPECT_NE(c->flags4532 & kCreatureHitLock, 0u);
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_FALSE(Killed(c)) << "the banishment still plays";

    // The banishment's end destroys the main wardrobe and kills the creature.
    c->animation.events |= 0x1;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(wardrobe_.wardrobeState & (kWardrobeDestroyed | kWardrobeDone), kWardrobeDestroyed | kWardrobeDone);
    EXPECT_EQ(wardrobe_.creature, nullptr);
    EXPECT_TRUE(Killed(c));
    // A finished wardrobe does nothing more.
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(wardrobe_.creature, nullptr);
}

// A secondary wardrobe is reset instead: its set plays backwards and it may let a creature out again.
TEST_F(WardrobeCreatures, ABanishedCreatureResetsASecondaryWardrobe)
{
    CharacterInstance* c = Spawned();
    ASSERT_NE(c, nullptr);
    c->lastBoltType = kWardrobeBolt;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    ASSERT_EQ(c->typeBlock.action.id, kActionBanished);
    c->animation.events |= 0x1;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_NE(wardrobe_.wardrobeState & kWardrobeReset, 0u);
    EXPECT_EQ(wardrobe_.wardrobeState & kWardrobeDone, 0u);
    EXPECT_EQ(wardrobe_.creature, nullptr);
    EXPECT_TRUE(Killed(c));
    EXPECT_EQ(set_.state, kGameAnimAtStart) << "an empty set played backwards is at its start";
}

// The wardrobe reads its own animation set: the creature steps out only once
// the set has reached its end, and a finished wardrobe forgets its creature
// once the set has stopped.
TEST_F(WardrobeCreatures, TheWardrobesAnimationSetLetsTheCreatureOutAndStopsTheFinishedOne)
{
    set_.state = kGameAnimForwards;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(wardrobe_.creature, nullptr) << "still opening";
    set_.state = kGameAnimAtEnd;
    CharacterInstance* c = Spawned();
    ASSERT_NE(c, nullptr);

    c->typeBlock.action.id = 1;
    wardrobe_.wardrobeState |= kWardrobeDone;
    Obstacle_UpdateSpecial(&wardrobe_, 0);
    EXPECT_EQ(wardrobe_.creature, c) << "its set still plays";
    set_.flags |= kGameAnimSetStopped;
    Obstacle_UpdateSpecial(&wardrobe_, 0);
    EXPECT_EQ(wardrobe_.creature, nullptr);
}

TEST_F(WardrobeCreatures, ACreatureOfAnotherFormIsSentBack)
{
    CharacterInstance* old = Make(kDefaultForm);
    ASSERT_NE(old, nullptr);
    old->onScreen = 1;
    old->typeBlock.action.id = 1;
    wardrobe_.creature = old;
    CharacterInstance* hero = Make(kSnakeForm); // the attached player's linked form
    ASSERT_NE(hero, nullptr);
    wardrobe_.attached = hero;
    Obstacle_UpdateSpecial(&wardrobe_, 1);
    EXPECT_EQ(old->typeBlock.action.id, kActionReturn);
    EXPECT_FALSE(Killed(old));
    old->animation.events |= 0x1; // the return animation ended
    Obstacle_UpdateSpecial(&wardrobe_, 0);
    EXPECT_EQ(wardrobe_.creature, nullptr);
    EXPECT_TRUE(Killed(old));
    EXPECT_FALSE(Killed(hero));
}

// The main wardrobe's destruction is heard and seen: its named explosion
// through the sound system, the creature's burst as the two particle effects
// at the creature.
struct WardrobeBurstTest : actiontest::ActionNeighboursTest {
    void SetUp() override
    {
        ActionNeighboursTest::SetUp();
        saved_ = gPotRules;
        BindRoles();
    }
    void TearDown() override
    {
        gPotRules = saved_;
        ActionNeighboursTest::TearDown();
    }
    PotRuleServices saved_;
};

TEST_F(WardrobeBurstTest, TheDestroyedWardrobeExplodesAndTheCreatureBursts)
{
    UseSamples({"Generic_Explode"});
    const std::vector<int32_t> types = UseParticleTypes({"FireSmoke_med1", "Explo_white"});
    ASSERT_GE(types[0], 0);
    ASSERT_GE(types[1], 0);
    GizmoObstacle o;
    o.gameFlags = kSpecialWardrobe;
    std::strcpy(o.sceneObjectName, "VRL_wrobe1_ob");
    CharacterInstance c;
    c.playerIndex = -1; // a creature of the computer's
    c.hitPoints = 3;
    c.position[0] = 4.0f;
    c.position[2] = -2.0f;
    c.typeBlock.action.id = kActionBanished;
    c.flags4532 |= kCreatureHitLock;
    o.creature = &c;
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_TRUE(Started().empty()) << "the banishment still plays";
    EXPECT_TRUE(EmittersOf(types[0]).empty());

    c.animation.events |= 0x1;
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_NE(o.wardrobeState & kWardrobeDone, 0u);
    EXPECT_EQ(c.hitPoints, 0);
    EXPECT_EQ(Started(), std::vector<std::string>{"Generic_Explode"});
    for (int32_t type : types) {
        const auto at = EmittersOf(type);
        ASSERT_EQ(at.size(), 1u) << type;
        EXPECT_FLOAT_EQ(at[0][0], 4.0f);
        EXPECT_FLOAT_EQ(at[0][2], -2.0f);
    }
}

TEST_F(PlantPots, PlayersBoltsThatMayHitAnObstacle)
{
    const SpellBoltIds saved = gSpellBolts;
    gSpellBolts.generic = 7;
    gSpellBolts.blasting = 3;
    gSpellBolts.crossbow = 9;
    SpellBoltRecord bolt;
    EXPECT_EQ(Obstacle_BoltAllowed(nullptr, nullptr, nullptr), 1);
    bolt.type = 3;
    EXPECT_EQ(Obstacle_BoltAllowed(nullptr, nullptr, &bolt), 1);
    bolt.type = 4;
    EXPECT_EQ(Obstacle_BoltAllowed(nullptr, nullptr, &bolt), 0);
    CharacterInstance npc;
    npc.playerIndex = -1;
    bolt.source = &npc;
    EXPECT_EQ(Obstacle_BoltAllowed(nullptr, nullptr, &bolt), 1);
    gSpellBolts = saved;
}

TEST_F(PlantPots, InPotSteersTowardThePot)
{
    GizmoObstacle o;
    Pot(o);
    CharacterInstance plant;
    plant.velocity[0] = 3.0f;
    Action_InPot(&plant); // no pot: velocity kept
    EXPECT_FLOAT_EQ(plant.velocity[0], 3.0f);
    plant.pot = &o;
    plant.typeBlock.action.timer = 0.5f;
    plant.position[1] = 0.5f;
    Action_InPot(&plant);
    EXPECT_FLOAT_EQ(plant.velocity[0], 0.0f);
    EXPECT_FLOAT_EQ(plant.velocity[1], 0.5f * 10.0f);
}

} // namespace

namespace {

// The game's own answers: the carrying player's colour from the player table,
// and the frames the plant's drop animation has played.
TEST_F(PlantPots, TheMarkerTakesTheCarriersColourAndTheDropSeatsThePlantAtFrame96)
{
    const PlayerTable savedTable = gPlayerTable;
    PlayerInfo records[2];
    records[1].colour = 0x3F7FBF80u; // blue 0x3F, green 0x7F, red 0xBF above the low byte
    gPlayerTable.count = 2;
    gPlayerTable.records = records;

    GizmoObstacle o;
    Pot(o);
    CharacterInstance plant, carrier;
    CarriedOver(o, plant, carrier, 1);
    Obstacle_ShowPotMarker(nullptr, &o);
    ASSERT_EQ(gPotMarker.shown, 1);
    EXPECT_EQ(gPotMarker.colour[0], 0xBF);
    EXPECT_EQ(gPotMarker.colour[1], 0x7F);
    EXPECT_EQ(gPotMarker.colour[2], 0x3F);

    plant.animation.current = kAnimPotDrop;
    plant.animation.frame = 95.0f;
    Pot_Update(&o);
    EXPECT_NE(plant.typeBlock.action.id, kPotAction);
    plant.animation.frame = 96.0f;
    Pot_Update(&o);
    EXPECT_EQ(plant.typeBlock.action.id, kPotAction) << "96 frames of the drop seat the plant";
    gPlayerTable = savedTable;
}

// The game's own marker: one frame of world text in the pot's kind and style, with the carrier's
// colour and the pulse's alpha.
TEST_F(PlantPots, TheGamesMarkerIsAOneFrameWorldTextOverThePot)
{
    std::vector<uint8_t> buffer(sizeof(WorldTextEntry) * kWorldTextEntries + 64);
    WorldTextEntry* const savedPool = gWorldTextPool;
    const int32_t savedCursor = gWorldTextCursor;
    uint8_t* cursor = buffer.data();
    uint8_t* end = buffer.data() + buffer.size();
    ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);

    GizmoObstacle o;
    Pot(o);
    CharacterInstance plant, carrier;
    CarriedOver(o, plant, carrier, 0);
    Obstacle_ShowPotMarker(nullptr, &o);
    ASSERT_EQ(gPotMarker.shown, 1);
    const WorldTextEntry* shown = nullptr;
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        if (gWorldTextPool[i].inUse && gWorldTextPool[i].category == 135)
            shown = &gWorldTextPool[i];
    ASSERT_NE(shown, nullptr) << "the marker reaches the world-text pool";
    EXPECT_EQ(shown->style, 4);
    EXPECT_EQ(shown->flags & kWTOneFrame, kWTOneFrame);
    EXPECT_FLOAT_EQ(shown->start[1], gPotMarker.position[1]);
    EXPECT_EQ(shown->alpha, static_cast<uint8_t>(gPotMarker.alpha));

    // Seated in the pot: no marker any more.
    WorldText_Clear();
    o.potState |= kPotHasPlant;
    Obstacle_ShowPotMarker(nullptr, &o);
    for (int32_t i = 0; i < kWorldTextEntries; ++i)
        EXPECT_FALSE(gWorldTextPool[i].inUse && gWorldTextPool[i].category == 135);
    gWorldTextPool = savedPool;
    gWorldTextCursor = savedCursor;
}

// A wardrobe ignores characters changed by a potion and those whose game data mark them
// untouchable (bit 7 of attribute byte P), by the game's own rule.
TEST_F(PlantPots, AWardrobeIgnoresTransformedAndUntouchableCharacters)
{
    CharacterParams params;
    CharListEntry entry;
    entry.params = &params;
    CharacterInstance c;
    c.entry = &entry;
    GizmoObstacle o;
    o.gameFlags = kSpecialWardrobe;
    struct Case {
        int32_t transform;
        uint8_t attributeP;
        int32_t ignored;
    };
    const Case cases[] = {{-1, 0, 0}, {3, 0, 1}, {-1, 0x80, 1}, {-1, 0x02, 0}};
    for (const Case& k : cases) {
        c.transformRecord = k.transform;
        params.attributeP = k.attributeP;
        EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &c, 0), k.ignored) << k.transform << " " << int(k.attributeP);
    }
}

} // namespace
