#include "game/gizmos/PlantPots.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/WorldText.h"
#include "game/spells/SpellChoice.h"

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

struct Recorder {
    std::vector<int16_t> created;
    std::vector<int32_t> killed;
    std::vector<std::string> effects;
    CharacterInstance spawned;
    CharacterInstance* players[8] = {};
    GizmoObstacle* nearest = nullptr;
    float nearestDistance = 1e9f;
    int32_t setState = 2;
};
Recorder* gRec = nullptr;

class PlantPots : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = gPotRules;
        gRec = &rec_;
        PotRuleServices s;
        s.plantCreature = kPlant;
        s.goblin = kGoblin;
        s.potAction = kPotAction;
        s.defaultForm = kDefaultForm;
        s.wardrobeBolt = kWardrobeBolt;
        s.creatureForm = [](const CharacterInstance* c) { return static_cast<int16_t>(c->number); };
        s.player = [](int32_t slot) { return gRec->players[slot]; };
        s.nearestObstacle = [](const float*, float* d) {
            *d = gRec->nearestDistance;
            return gRec->nearest;
        };
        s.setState = [](GizmoObstacle*) { return gRec->setState; };
        s.create = [](int16_t form, const float*, uint16_t yaw, const char* name) {
            gRec->created.push_back(form);
            EXPECT_STREQ(name, "vorrel");
            gRec->spawned.number = form;
            gRec->spawned.yaw = yaw;
            return &gRec->spawned;
        };
        s.killed = [](CharacterInstance*, int32_t reason) { gRec->killed.push_back(reason); };
        s.effectAt = [](const char* name, const float*) { gRec->effects.push_back(name); };
        gPotRules = s;
    }
    void TearDown() override
    {
        gPotRules = saved_;
        gRec = nullptr;
    }

    static GizmoObstacle* Pot(GizmoObstacle& o)
    {
        o.gameFlags = kSpecialPlantPot;
        std::strcpy(o.sceneObjectName, "Pot01");
        o.interactionPoint[1] = 1.0f;
        return &o;
    }
    // A plant carried by player `slot`'s character, over the pot.
    void CarriedOver(GizmoObstacle& o, CharacterInstance& plant, CharacterInstance& carrier, int32_t slot)
    {
        plant.typeId = kPlant;
        plant.typeBlock.action.id = kActionCarried;
        plant.carrier = &carrier;
        rec_.players[slot] = &carrier;
        o.attached = &plant;
    }

    PotRuleServices saved_;
    Recorder rec_;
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
    gPotRules.animEnded = PotRuleServices_Defaults().animEnded;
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

TEST_F(PlantPots, OnlyThePottedPlantMayDoItsSpecialMove)
{
    CharacterInstance plant, other;
    plant.typeId = kPlant;
    other.typeId = 3;
    GizmoObstacle o;
    Pot(o);
    rec_.nearest = &o;
    rec_.nearestDistance = 5.0f;
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 0);
    EXPECT_EQ(SpecialMove_PlantAllowed(&other), 1);
    rec_.nearestDistance = 0.05f;
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 0); // near, but the pot is empty
    o.potState = kPotHasPlant;
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 1);
    gPotRules.plantCreature = -1; // the role is absent: nobody is the plant
    EXPECT_EQ(SpecialMove_PlantAllowed(&plant), 1);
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
    o.gameFlags = 0x20; // bit 5 tests bit 1 of the attribute byte
    gPotRules.attributeR = [](const CharacterInstance* c) { return static_cast<uint8_t>(c->number); };
    lit.number = 0x2;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 0);
    lit.number = 0x1;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 1);
    o.gameFlags = kSpecialWardrobe;
    gPotRules.listFlags = [](const CharacterInstance* c) { return c->number == 9 ? 0x2000u : 0u; };
    lit.number = 9;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 1);
    lit.number = 0;
    EXPECT_EQ(Obstacle_IgnoresCharacter(&o, &lit, 0), 0);
    EXPECT_EQ(Obstacle_GetKindCode(&o), 0);
    o.gameFlags = kSpecialPlantPot;
    EXPECT_EQ(Obstacle_GetKindCode(&o), 2);
}

TEST_F(PlantPots, AWardrobeWithoutAnAttachedCharacterSpawnsTheDefaultForm)
{
    GizmoObstacle o;
    o.gameFlags = kSpecialWardrobe;
    o.angleY = 0x1000;
    rec_.setState = 1; // still opening: nothing yet
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_TRUE(rec_.created.empty());
    rec_.setState = 2;
    Obstacle_UpdateSpecial(&o, 1);
    ASSERT_EQ(rec_.created.size(), 1u);
    EXPECT_EQ(rec_.created[0], kDefaultForm);
    EXPECT_EQ(o.creature, &rec_.spawned);
    EXPECT_EQ(rec_.spawned.yaw, 0x9000);
    EXPECT_NE(rec_.spawned.stateFlags & (1u << 24), 0u);
}

TEST_F(PlantPots, OnlyTheMatchingBoltBanishesTheCreature)
{
    GizmoObstacle o;
    o.gameFlags = kSpecialWardrobe;
    std::strcpy(o.sceneObjectName, "VRL_wrobe1_ob");
    EXPECT_TRUE(Wardrobe_IsMain(&o));
    Obstacle_UpdateSpecial(&o, 1);
    ASSERT_EQ(o.creature, &rec_.spawned);
    CharacterInstance& c = rec_.spawned;
    c.typeBlock.action.id = 1;

    c.lastBoltType = kWardrobeBolt + 1;
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_EQ(c.typeBlock.action.id, 1);
    EXPECT_EQ(c.flags4532 & kCreatureHitLock, 0u);

    c.lastBoltType = kWardrobeBolt;
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_EQ(c.typeBlock.action.id, kActionBanished);
    EXPECT_NE(c.flags4532 & kCreatureHitLock, 0u);

    // The banishment's end destroys the main wardrobe and bursts the creature.
    gPotRules.animEnded = [](const CharacterInstance*) { return 1; };
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_EQ(o.wardrobeState & (kWardrobeDestroyed | kWardrobeDone), kWardrobeDestroyed | kWardrobeDone);
    EXPECT_EQ(o.creature, nullptr);
    EXPECT_EQ(rec_.killed, std::vector<int32_t>{3});
    EXPECT_EQ(rec_.effects, (std::vector<std::string>{"FireSmoke_med1", "Explo_white"}));
    // A finished wardrobe does nothing more.
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_EQ(rec_.created.size(), 1u);
}

// The wardrobe reads its own animation set: the creature steps out only once
// the set has reached its end, and a finished wardrobe forgets its creature
// once the set has stopped.
TEST_F(PlantPots, TheWardrobesAnimationSetLetsTheCreatureOutAndStopsTheFinishedOne)
{
    const PotRuleServices game = PotRuleServices_Defaults();
    gPotRules.setState = game.setState;
    gPotRules.setStopped = game.setStopped;
    GameAnimSet set;
    GizmoObstacle o;
    o.gameFlags = kSpecialWardrobe;
    o.animSetPtr = &set;
    set.state = kGameAnimForwards;
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_EQ(o.creature, nullptr) << "still opening";
    set.state = kGameAnimAtEnd;
    Obstacle_UpdateSpecial(&o, 1);
    ASSERT_EQ(o.creature, &rec_.spawned);

    rec_.spawned.typeBlock.action.id = 1;
    o.wardrobeState |= kWardrobeDone;
    Obstacle_UpdateSpecial(&o, 0);
    EXPECT_EQ(o.creature, &rec_.spawned) << "its set still plays";
    set.flags |= kGameAnimSetStopped;
    Obstacle_UpdateSpecial(&o, 0);
    EXPECT_EQ(o.creature, nullptr);
    o.animSetPtr = nullptr;
}

TEST_F(PlantPots, ACreatureOfAnotherFormIsSentBack)
{
    GizmoObstacle o;
    o.gameFlags = kSpecialWardrobe;
    CharacterInstance hero;
    hero.number = kSnakeForm; // the attached player's linked form
    o.attached = &hero;
    CharacterInstance old;
    old.number = kDefaultForm;
    old.typeBlock.action.id = 1;
    o.creature = &old;
    Obstacle_UpdateSpecial(&o, 1);
    EXPECT_EQ(old.typeBlock.action.id, kActionReturn);
    gPotRules.animEnded = [](const CharacterInstance*) { return 1; };
    Obstacle_UpdateSpecial(&o, 0);
    EXPECT_EQ(o.creature, nullptr);
    EXPECT_EQ(rec_.killed, std::vector<int32_t>{1});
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
    const PotRuleServices game = PotRuleServices_Defaults();
    gPotRules.playerColour = game.playerColour;
    gPotRules.animFrames = game.animFrames;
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
    gPotRules.drawMarker = PotRuleServices_Defaults().drawMarker;
    ASSERT_NE(gPotRules.drawMarker, nullptr);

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
    gPotRules.untouchable = PotRuleServices_Defaults().untouchable;
    gPotRules.listFlags = PotRuleServices_Defaults().listFlags;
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
