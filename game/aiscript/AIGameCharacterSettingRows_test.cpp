// The character setting, torpedo and level switch rows on records of the real
// character pool, reached through the game's action table by name.

#include "game/aiscript/AIGameSwitches.h"
#include "game/aiscript/AIGameTables.h"

#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSettings.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/levels/Terrain.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Phobias.h"
#include "game/spells/MagicCasting.h"
#include "game/combat/ThrownDetonators.h"
#include "gameapi/effects/objects/part/Parts.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "game/basics/StrHashUpper.h"
#include "game/vehicles/VehicleEmitters.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleNeighbours.h"
#include "game/hud/TorpedoPackets.h"
#include "game/items/Ballistic.h"
#include "game/characters/ForceBack.h"
#include "gameapi/ai/AIScript.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Plays single script rows, found by name, on characters made in a test pool, then reads back the
// fields, flags and records the row should have changed. A fixture case makes its characters with
// Make, plays rows with Run and checks the result: 1 means the row is done, 0 that it wants
// another call. SetUp and TearDown empty and give back the process-wide state the cases share,
// such as player slots, the sight pool pointer, force-back zones and torpedo packets. Cases that
// borrow further globals keep and restore those themselves. The closing case needs no character
// and tests the ballistic aim on plain vectors.
class AIGameSettingRows : public testing::Test {
protected:
    void SetUp() override
    {
        // The slots are emptied, not just saved, so a row that looks for a player finds none
        // unless the case puts one there.
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            keptSlots_[i] = PlayerSlots[i];
            PlayerSlots[i] = nullptr;
        }
        // Kept before the test pool is built, so the value given back later is the one from before
        // the fixture.
        keptSightPool_ = gCharacterLevel.pool;
        characters_.emplace(true);
        // A fatal failure here makes the test framework skip the case body, so no case runs
        // without a pool. TearDown still runs and puts the kept values back.
        ASSERT_NE(characters_->pool, nullptr);
        ForceBack_ClearZones();
    }
    void TearDown() override
    {
        // Put back before the test pool is destroyed, because a case may have pointed it at that
        // pool and it would otherwise be left dangling.
        gCharacterLevel.pool = keptSightPool_;
        characters_.reset();
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = keptSlots_[i];
        ForceBack_ClearZones();
        TorpedoPackets_Reset();
    }
    // Adds a character of the named type to the test pool. By default it is both in use and active
    // in the world; passing kCharInUse alone gives one that exists but is not in the world.
    CharacterInstance* Make(const char* typeName, uint32_t flags = kCharInUse | kCharActive)
    {
        CharacterInstance* c = characters_->Add(typeName, flags);
        // Every new character starts as type 0 whatever its name, so a case that tells types apart
        // has to set typeId itself afterwards.
        c->typeId = 0;
        return c;
    }
    // Plays one call of a row. With first left at 1 it is the line's opening call; passing 0 plays
    // a later call of the same line. The script instance is the same for every run in a case, so
    // anything a row leaves in it is still there for the next run. A null self stands for a level
    // script.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self, int32_t first = 1)
    {
        return AIGameTest_RunRowAs(row, std::move(words), &instance_, self, first);
    }

    // Optional so that the pool can be built in SetUp after the slots are emptied, and destroyed
    // in TearDown at a chosen point.
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    CharacterPool* keptSightPool_ = nullptr;
    AIScriptInstance instance_{};
};

// A valid number n sets bit n - 1, and several words add up: filters 3 and 8 give 0x04 + 0x80 =
// 0x84. The numbers 9, 0 and -1 set nothing, and "ALL" fills the whole filter mask.
TEST_F(AIGameSettingRows, VehicleImpactBuildsItsMasksFromValidNumbersOnly)
{
    const struct {
        std::vector<std::string> words;
        uint8_t layers, filter;
        // Whether bit 0x8 of vehicleFlags has to be set after the row.
        bool custom;
    } cases[] = {
        {{"set_layer=2", "set_filter=ALL"}, 0x02, 0xFF, true},
        {{"set_layer=9"}, 0, 0, false},
        {{"set_layer=0", "set_filter=-1"}, 0, 0, false},
        {{"set_filter=3", "set_filter=8", "set_layer=1"}, 0x01, 0x84, true},
        {{}, 0, 0, false},
    };
    for (const auto& k : cases) {
        // A new character for each case keeps the masks of one case out of the next.
        CharacterInstance* self = Make("Car");
        // The bit is set beforehand, so a row without a valid number has to clear it and not
        // merely leave it alone.
        self->vehicleFlags = 0x8;
        EXPECT_EQ(Run("SetVehicleImpact", k.words, self), 1);
        const CharacterInstance* s = self;
        EXPECT_EQ(s->vehicleImpactLayers, k.layers) << k.words.size();
        EXPECT_EQ(s->vehicleImpactFilter, k.filter) << k.words.size();
        EXPECT_EQ((self->vehicleFlags & 0x8) != 0, k.custom) << k.words.size();
    }
    CharacterInstance* self = Make("Car");
    EXPECT_EQ(Run("SetVehicleImpact", {"character=Nobody", "set_layer=1"}, self), 1);
    EXPECT_EQ(self->vehicleImpactLayers, 0) << "an unknown name writes nothing";
}

// The bare number picks the stage and counts from 1, so "2" fills record 1 and leaves record 0
// undefined. Layers count from 1 too: layer_on=3 gives 0x4 and layer_off=5 gives 0x10.
TEST_F(AIGameSettingRows, DamageStageTakesTheMasksAndArmourOfItsStage)
{
    CharacterInstance* self = Make("Car");
    EXPECT_EQ(Run("SetVehicleDamageStage", {"layer_on=3", "layer_off=5", "Armour=TRUE", "2"}, self), 1);
    const CharacterInstance* s = self;
    EXPECT_EQ(s->vehicleDamageStages[0].flags, 0u);
    EXPECT_EQ(s->vehicleDamageStages[1].flags, kDamageStageDefined | kDamageStageArmour);
    EXPECT_EQ(s->vehicleDamageStages[1].layersOn, 0x4u);
    EXPECT_EQ(s->vehicleDamageStages[1].layersOff, 0x10u);
    EXPECT_NE(self->vehicleFlags & 0x4, 0u);
    // "layer_off" takes the bit back out of the layers-on mask; stage 1 by default.
    EXPECT_EQ(Run("SetVehicleDamageStage", {"layer_off=3", "Armour=no", "layer_on=33"}, self), 1);
    // "Armour=no" leaves the stage defined but without the armour flag.
    EXPECT_EQ(s->vehicleDamageStages[0].flags, kDamageStageDefined);
    EXPECT_EQ(s->vehicleDamageStages[0].layersOn, 0u);
    // The masks carry over from the run before. The 0x10 of the earlier layer_off=5 is joined by
    // the 0x4 of layer_off=3, giving 0x14, while the earlier layer_on=3 is taken out again. The
    // number 33 is past the last layer and adds nothing.
    EXPECT_EQ(s->vehicleDamageStages[0].layersOff, 0x14u);
    // Stages below 1 or past the last record change no record.
    const VehicleDamageStageRecord before = s->vehicleDamageStages[3];
    // Record 3 serves as the witness for both numbers; only its flags are compared.
    EXPECT_EQ(Run("SetVehicleDamageStage", {"0"}, self), 1);
    EXPECT_EQ(Run("SetVehicleDamageStage", {"99"}, self), 1);
    EXPECT_EQ(s->vehicleDamageStages[3].flags, before.flags);
}

// The row acts on its target and on the character in the target's controller field, but sets the
// override switch, bit 10 of stateFlags, on the target alone.
TEST_F(AIGameSettingRows, OverrideControlRevivesTheTargetAndWhatItRides)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* mount = Make("Horse");
    self->typeBlock.controller = mount;
    for (CharacterInstance* c : {self, mount}) {
        // Puts 3 in the top byte of stateFlags. A character counts as in play when that byte is 0,
        // so the checks below want it cleared together with both timers.
        c->stateFlags |= 0x03000000u;
        c->deathTimer = 1.0f;
        c->protectionTimer = 2.0f;
        c->combatModes[0] = 3;
        c->stances[0] = 7;
    }
    EXPECT_EQ(Run("SetAIOverrideControl", {}, self), 1);
    for (CharacterInstance* c : {self, mount}) {
        EXPECT_EQ(c->stateFlags >> 24, 0u);
        EXPECT_EQ(c->deathTimer, 0.0f);
        EXPECT_EQ(c->protectionTimer, 0.0f);
        // The combat mode moves from place 0 to place 1. The stance does not move the same way:
        // place 0 is cleared and place 1 becomes 4, not the old 7.
        EXPECT_EQ(c->combatModes[1], 3);
        EXPECT_EQ(c->stances[0], 0);
        EXPECT_EQ(c->stances[1], 4);
    }
    EXPECT_NE(self->stateFlags & (1u << 10), 0u);
    EXPECT_EQ(mount->stateFlags & (1u << 10), 0u) << "only the target's switch";

    // "FALSE" switches it off and revives nothing; the name follows "character".
    mount->stateFlags |= 0x01000000u | (1u << 10);
    EXPECT_EQ(Run("SetAIOverrideControl", {"characterHorse", "FALSE"}, self), 1);
    EXPECT_EQ(mount->stateFlags & (1u << 10), 0u);
    EXPECT_EQ(mount->stateFlags >> 24, 1u);
    EXPECT_EQ(Run("SetAIOverrideControl", {}, nullptr), 1) << "a level script has no target";
}

// The row belongs to the level, so it runs without a character and writes bit 0 of the pool's
// sightFlags. Only the whole word "false", in either case, clears the bit; "falsely" counts as no
// such word and sets it.
TEST_F(AIGameSettingRows, LevelSightSwitchNeedsTheRecord)
{
    CharacterPool* sight = characters_->pool;
    gCharacterLevel.pool = sight;
    const struct {
        std::vector<std::string> words;
        bool off;
    } cases[] = {{{}, true}, {{"false"}, false}, {{"FALSE"}, false}, {{"falsely"}, true}};
    for (const auto& k : cases) {
        // The bit starts as the opposite of what is expected, so a row that wrote nothing would
        // fail.
        sight->sightFlags = k.off ? 0u : 1u;
        EXPECT_EQ(Run("DontRaycastLOS", k.words, nullptr), 1);
        EXPECT_EQ((sight->sightFlags & 1u) != 0, k.off) << k.words.size();
    }
    // Without a pool there is nothing to write, and the row still has to report that it is done.
    gCharacterLevel.pool = nullptr;
    EXPECT_EQ(Run("DontRaycastLOS", {}, nullptr), 1);
}

TEST_F(AIGameSettingRows, ControlSystemGravityAndZoneSpeed)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* s = self;
    EXPECT_EQ(Run("SetControlSystem", {"rotational"}, self), 1);
    EXPECT_EQ(self->ai.creature.controlSystem, 1);
    // The longer word is not taken for "rotational". It also does not keep the 1 set by the run
    // before, but puts the control system back to 0.
    EXPECT_EQ(Run("SetControlSystem", {"rotationally"}, self), 1);
    EXPECT_EQ(self->ai.creature.controlSystem, 0);

    // Gravity starts switched off, so the check after the run shows that "reset" turns it back on
    // as well as setting the height.
    self->behaviourFlags[1] = kBehaviour2GravityOff;
    EXPECT_EQ(Run("SetGravityHeight", {"reset", "3.5"}, self), 1);
    EXPECT_FLOAT_EQ(s->gravityHeight, 3.5f);
    EXPECT_EQ(self->behaviourFlags[1], 0u);
    // Without a number "reset" falls back to 1.0e9, a height far out of reach.
    EXPECT_EQ(Run("SetGravityHeight", {"reset"}, self), 1);
    EXPECT_FLOAT_EQ(s->gravityHeight, 1.0e9f);
    // With a minimum and a maximum the row may settle on any height between them, so only the
    // bounds are checked.
    EXPECT_EQ(Run("SetGravityHeight", {"min=1", "max=2"}, self), 1);
    EXPECT_GE(s->gravityHeight, 1.0f);
    EXPECT_LE(s->gravityHeight, 2.0f);

    // Gives the character upward speed, which has to be gone once gravity is off; otherwise it
    // would go on rising with nothing to slow it.
    self->velocity[1] = 4.0f;
    EXPECT_EQ(Run("ApplyGravity", {"FALSE"}, self), 1);
    EXPECT_EQ(self->behaviourFlags[1], kBehaviour2GravityOff);
    EXPECT_EQ(self->velocity[1], 0.0f);
    EXPECT_EQ(Run("ApplyGravity", {}, self), 1);
    EXPECT_EQ(self->behaviourFlags[1], 0u);

    EXPECT_EQ(Run("UseCurrentSpeed", {"multiplier=2.5"}, self), 1);
    EXPECT_NE(self->behaviourFlags[2] & 0x10000000u, 0u);
    EXPECT_NE(self->behaviourFlags[0] & 0x200000u, 0u);
    EXPECT_FLOAT_EQ(s->zoneSpeedMultiplier, 2.5f);
    // Cleared so that the next run can show that switching off does not set bit 0x200000 again.
    self->behaviourFlags[0] = 0;
    EXPECT_EQ(Run("UseCurrentSpeed", {"FALSE"}, self), 1);
    EXPECT_EQ(self->behaviourFlags[2] & 0x10000000u, 0u);
    EXPECT_EQ(self->behaviourFlags[0], 0u) << "the zone speed is not taken up when switched off";
    // Switching off also drops the earlier 2.5, so an old multiplier cannot return with the next
    // use.
    EXPECT_FLOAT_EQ(s->zoneSpeedMultiplier, 1.0f);
}

// Each run with a character appends a zone. Without a radius word the zone gets 1.5, and the type
// name is stored as a number, 6 for "Troll" and 7 for "Age".
TEST_F(AIGameSettingRows, ForceBackAddsZonesAndFalseClearsThem)
{
    CharacterInstance* self = Make("Guard");
    EXPECT_EQ(Run("SetForceBack", {"radius=3", "type=Troll", "PULL", "sight_only"}, self), 1);
    ASSERT_EQ(gForceBackZones.count, 1);
    const ForceBackZone& z = gForceBackZones.zones[0];
    EXPECT_EQ(z.character, self);
    EXPECT_FLOAT_EQ(z.radius, 3.0f);
    EXPECT_EQ(z.type, 6);
    EXPECT_EQ(z.pull, 1);
    EXPECT_EQ(z.sightOnly, 1);
    EXPECT_EQ(Run("SetForceBack", {"type=Age"}, self), 1);
    ASSERT_EQ(gForceBackZones.count, 2);
    EXPECT_EQ(gForceBackZones.zones[1].type, 7);
    EXPECT_FLOAT_EQ(gForceBackZones.zones[1].radius, 1.5f);
    EXPECT_EQ(Run("SetForceBack", {}, nullptr), 1) << "no character and no locator: nothing";
    EXPECT_EQ(gForceBackZones.count, 2);
    // "FALSE" empties the whole list and outranks the other words: the radius given with it does
    // not add a zone.
    EXPECT_EQ(Run("SetForceBack", {"FALSE", "radius=9"}, self), 1);
    EXPECT_EQ(gForceBackZones.count, 0);
    // Two more runs than the list has room for, so the last two have to be turned away without the
    // count passing the limit.
    for (int32_t i = 0; i < kForceBackZones + 2; ++i)
        Run("SetForceBack", {}, self);
    EXPECT_EQ(gForceBackZones.count, kForceBackZones) << "a full list takes no more";
}

TEST_F(AIGameSettingRows, LightingTerrainAndWhipSwitches)
{
    CharacterInstance* self = Make("Guard");
    CharacterInstance* bob = Make("Bob");
    CharHairAttachment hair;
    self->hair = &hair;
    const struct {
        std::vector<std::string> words;
        // litBit tells whether bit 15 of vehicleFlags must end up set, which means lighting is
        // off. hairUnlit tells the same of the hair's own flag.
        bool litBit, hairUnlit;
    } lighting[] = {
        {{}, true, false}, {{"FALSE"}, true, false}, {{"ON"}, false, false}, {{"HairToo"}, false, true}};
    for (const auto& k : lighting) {
        hair.unlit = 0;
        // Bit 15 starts as the opposite of the expected result. "HairToo" is thereby seen to clear
        // the character's bit while it marks the hair as unlit.
        self->vehicleFlags = k.litBit ? 0u : 1u << 15;
        EXPECT_EQ(Run("SetNoLighting", k.words, self), 1);
        EXPECT_EQ((self->vehicleFlags & (1u << 15)) != 0, k.litBit) << k.words.size();
        EXPECT_EQ(hair.unlit, k.hairUnlit ? 1 : 0);
    }

    CharGroundCollision own, other;
    self->groundCollision = &own;
    bob->groundCollision = &other;
    // The group number is what "set=5" looks for below, which lets a level script without a
    // character of its own reach Bob.
    bob->ai.spawnGroup = 5;
    EXPECT_EQ(Run("NoTerrain", {}, self), 1);
    EXPECT_EQ(own.flags, kGroundCollisionNoTerrain);
    EXPECT_EQ(Run("NoTerrain", {"false"}, self), 1);
    EXPECT_EQ(own.flags, 0u);
    EXPECT_EQ(Run("NoTerrain", {"false"}, self, 0), 1);
    EXPECT_EQ(own.flags, kGroundCollisionNoTerrain) << "later calls switch the own character's terrain off";
    EXPECT_EQ(Run("NoTerrain", {"set=5"}, nullptr), 1);
    EXPECT_EQ(other.flags, kGroundCollisionNoTerrain);
    bob->groundCollision = nullptr;
    EXPECT_EQ(Run("NoTerrain", {"character=Bob"}, self), 1) << "no record: nothing";

    constexpr uint32_t kWhipOff = 1u << 30;
    EXPECT_EQ(Run("DisableWhip", {"character=Bob", "true"}, self), 1);
    EXPECT_NE(bob->behaviourFlags[3] & kWhipOff, 0u);
    // The truth word is found inside a longer one here: "isfalse" clears the bit. The sight row
    // above is stricter and wants the whole word.
    EXPECT_EQ(Run("DisableWhip", {"character=Bob", "isfalse"}, self), 1);
    EXPECT_EQ(bob->behaviourFlags[3] & kWhipOff, 0u);
    // A return of 0 keeps the line waiting, so without a character found by name the row does not
    // let the script go on.
    EXPECT_EQ(Run("DisableWhip", {"true"}, self), 0) << "only a named character";
    EXPECT_EQ(Run("DisableWhip", {"character=Nobody", "true"}, self), 0);
    EXPECT_EQ(Run("DisableWhip", {}, self), 0);
}

TEST_F(AIGameSettingRows, TorpedoPacketsAreTakenCountedAndRestocked)
{
    CharacterInstance* self = Make("Sub");
    self->centre[0] = 1.0f, self->centre[1] = 2.0f, self->centre[2] = 3.0f;
    // A reference to the character's pointer, not a copy, so packet shows the new record after
    // each run that replaces it.
    TorpedoPacket*& packet = self->torpedoPacket;
    EXPECT_EQ(Run("AddTorpedoPacket", {"torpedo=3", "CANBESTOLEN"}, self), 1);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->count, 3);
    EXPECT_EQ(packet->flags, kTorpedoCanBeStolen);
    EXPECT_FLOAT_EQ(packet->interval, 0.4f);
    // The last starting place is checked, not the third. The character's centre has to be written
    // up to the capacity, not only for the three torpedoes counted.
    EXPECT_FLOAT_EQ(packet->starts[kTorpedoPacketCapacity - 1][2], 3.0f);

    // The number is a level to fill up to and is not added: 2 leaves the 3 as they are, and 99
    // stops at the capacity.
    EXPECT_EQ(Run("RestockTorpedos", {"2"}, self), 1);
    EXPECT_EQ(packet->count, 3) << "never lowered";
    EXPECT_EQ(Run("RestockTorpedos", {"99"}, self), 1);
    EXPECT_EQ(packet->count, kTorpedoPacketCapacity) << "limited to the capacity";

    // A new packet replaces the old one; a count of 0 leaves it empty.
    EXPECT_EQ(Run("AddTorpedoPacket", {"torpedo=0"}, self), 1);
    ASSERT_NE(packet, nullptr);
    EXPECT_EQ(packet->count, 0);
    // Seeds flags and a state that the restock has to reset. The low four bits go and 0x20 stays,
    // so 0x2F becomes 0x20.
    packet->flags = 0x2F;
    packet->state = 2;
    EXPECT_EQ(Run("RestockTorpedos", {"4"}, self), 1);
    EXPECT_EQ(packet->count, 4);
    EXPECT_EQ(packet->flags, 0x20) << "an empty packet is reset first";
    EXPECT_EQ(packet->state, 0);

    // Every packet handed out goes back: the pool never runs dry by replacing.
    for (int32_t i = 0; i < 3 * kTorpedoPackets; ++i)
        Run("AddTorpedoPacket", {"torpedo=1"}, self);
    EXPECT_NE(packet, nullptr);
    CharacterInstance* none = Make("Boat");
    EXPECT_EQ(Run("RestockTorpedos", {"4"}, none), 1) << "no packet: nothing";
    EXPECT_EQ(Run("AddTorpedoPacket", {"torpedo=2"}, nullptr), 1);
}

TEST_F(AIGameSettingRows, AlterEgoNeedsItsTarget)
{
    EXPECT_EQ(Run("DoAlterEgo", {}, nullptr), 1) << "no creature character: done";
    CharacterInstance* self = Make("Guard");
    // SetUp emptied the player slots, so the name leads to no character. The row returns 0 and
    // would be called again until there is one.
    EXPECT_EQ(Run("DoAlterEgo", {"Player1"}, self), 0) << "an empty player slot never finishes";
    EXPECT_EQ(Run("DoAlterEgo", {"Player1"}, self, 0), 1) << "later calls are done";
}

// There is no character to take a position from, and none of these lines gives all three
// coordinates. What is checked is that each row still returns 1 and gets through without a place.
TEST_F(AIGameSettingRows, EffectRowsWithoutAPlaceOrALevelDoNothing)
{
    EXPECT_EQ(Run("AddDebris", {}, nullptr), 1);
    EXPECT_EQ(Run("AddDebris", {"x=1", "y=2"}, nullptr), 1);
    EXPECT_EQ(Run("AddPartDebris", {"name=Smoke"}, nullptr), 1);
    EXPECT_EQ(Run("AddPart", {"name=Crate", "x=1"}, nullptr), 1);
    EXPECT_EQ(Run("ResetVFX", {}, nullptr), 1);
    EXPECT_EQ(Run("RemoveThrownForceObjects", {}, nullptr), 1);
}

TEST_F(AIGameSettingRows, PhobiaKindsGoToTheTargetOrEveryCharacterOfAType)
{
    // The list lives on this case's stack, so the global pointer has to be put back before the
    // case ends. The order matters: Guard is place 0 and Rat place 1.
    CharListEntry entries[2];
    std::strcpy(entries[0].name, "Guard");
    std::strcpy(entries[1].name, "Rat");
    CharListEntry* keptList = gCharList;
    const int32_t keptCount = gCharListCount;
    gCharList = entries;
    gCharListCount = 2;
    AIGame_SetCharTypeLookups(AIGameTest_TypePlaceByName, AIGameTest_TypeIdOfPlace);
    uint8_t keptBits[kLayerCount];
    for (int32_t i = 0; i < kLayerCount; ++i)
        keptBits[i] = gLayers[i].phobiaBits;
    gLayers[13].phobiaBits = 1; // spiders
    gLayers[15].phobiaBits = 4; // rats
    PhobiaNames_SetIndex(1);

    CharacterInstance* self = Make("Guard");
    CharacterInstance* rat1 = Make("Rat");
    CharacterInstance* rat2 = Make("Rat");
    CharacterInstance* parked = Make("Rat", kCharInUse);
    // The type number matches the place of "Rat" in the list above, which is how "type=Rat" finds
    // these three.
    rat1->typeId = rat2->typeId = parked->typeId = 1;
    EXPECT_EQ(Run("IsPhobia", {"kind=Spider"}, self), 1);
    EXPECT_EQ(self->phobiaBits, 1);
    EXPECT_EQ(Run("IsPhobia", {"kind=Spider", "NOT"}, self), 1);
    EXPECT_EQ(self->phobiaBits, 0);
    EXPECT_EQ(Run("IsPhobia", {"type=Rat", "kind=rat"}, self), 1);
    EXPECT_EQ(rat1->phobiaBits, 4);
    EXPECT_EQ(rat2->phobiaBits, 4);
    EXPECT_EQ(parked->phobiaBits, 0) << "only characters in the world";
    EXPECT_EQ(self->phobiaBits, 0) << "a type leaves the target alone";
    EXPECT_EQ(Run("IsPhobia", {"kind=Spider"}, self, 0), 1);
    EXPECT_EQ(self->phobiaBits, 0) << "first call only";
    // An unknown name does not fall back to the script's own character, which is why self stays at
    // 0.
    EXPECT_EQ(Run("IsPhobia", {"character=Nobody", "kind=Spider"}, self), 1);
    EXPECT_EQ(self->phobiaBits, 0);

    // The checks above are all of the kind that goes on after a failure, so this clean-up is
    // reached even when one of them fails.
    PhobiaNames_SetIndex(0);
    for (int32_t i = 0; i < kLayerCount; ++i)
        gLayers[i].phobiaBits = keptBits[i];
    AIGame_SetCharTypeLookups(nullptr, nullptr);
    gCharList = keptList;
    gCharListCount = keptCount;
}

// Bit 0 of the throw flags is on unless "targettable=FALSE" is given, and "explode_on_impact" adds
// bit 1: the first case has both and gives 3, the last has only the default and gives 1.
TEST_F(AIGameSettingRows, DetonatorThrowTakesItsTargetFlagsAndAnimation)
{
    const FixedActionIds keptIds = gFixedActions;
    gFixedActions.throwDetonator = 45;
    // The thrower's type has the plain and the posed throw, of their own lengths.
    actiontest::TypeAnims anims;
    anims.Add(kAnimThrow, 1.5f);
    anims.Add(kAnimThrow2, 2.5f);

    CharacterInstance* self = Make("Guard");
    anims.Give(self);
    CharacterInstance* bob = Make("Bob");
    CharacterInstance* attacker = Make("Brute");
    self->lastAttacker = attacker;
    // A live view of the action block, so each check sees what the latest run wrote.
    const CharActionBlock& a = self->typeBlock.action;
    const struct {
        std::vector<std::string> words;
        CharacterInstance* target;
        uint8_t throwFlags;
        uint32_t pose;
        int16_t anim;
        float timer;
    } cases[] = {
        {{"opponent=Bob", "blowup=Wall", "explode_on_impact"}, bob, 3, 0, int16_t(kAnimThrow), 1.5f},
        {{"targettable=FALSE"}, nullptr, 0, 0x200000, int16_t(kAnimThrow2), 2.5f},
        {{"opponent=last_attacker", "targettable=false"}, attacker, 0, 0, int16_t(kAnimThrow), 1.5f},
        {{"opponent=Nobody"}, nullptr, 1, 0, int16_t(kAnimThrow), 1.5f},
    };
    for (const auto& k : cases) {
        self->flags4536 = k.pose;
        // Set before each run because starting the throw has to clear it.
        self->typeBlock.action.flags = 0x40;
        EXPECT_EQ(Run("ThrowDetonator", k.words, self), 1);
        EXPECT_EQ(a.id, 45);
        EXPECT_EQ(a.target, k.target) << k.words[0];
        EXPECT_EQ(a.bytes2[2], k.throwFlags) << k.words[0];
        EXPECT_EQ(a.animation, k.anim) << k.words[0];
        EXPECT_FLOAT_EQ(a.timer, k.timer) << k.words[0];
        EXPECT_EQ(a.flags & 0x40, 0u);
    }
    // Hovering asks for "throw3", which this character lacks: the plain throw.
    self->recoilState.hoverState = 1;
    // The posed throw's bit is set as well, so falling back to the plain throw shows that the
    // second throw is not tried in between.
    self->flags4536 = 0x200000;
    EXPECT_EQ(Run("ThrowDetonator", {}, self), 1);
    EXPECT_EQ(a.animation, int16_t(kAnimThrow));
    // Without animations the action lasts a second.
    anims.Have({});
    EXPECT_EQ(Run("ThrowDetonator", {}, self), 1);
    EXPECT_FLOAT_EQ(a.timer, 1.0f);
    EXPECT_EQ(Run("ThrowDetonator", {}, nullptr), 1) << "a level script throws nothing";

    gFixedActions = keptIds;
}

// The row switches the vehicle's emitter of that name, as its setup named it.
TEST_F(AIGameSettingRows, VehicleEffectSwitchTurnsTheNamedEmitterOfTheVehicle)
{
    // The manager belongs to this case. The global pointer is put back at the end, before the
    // local owner destroys it.
    auto manager = std::make_unique<VehicleManager>();
    VehicleManager* keptManager = gVehicleManager;
    gVehicleManager = manager.get();

    CharacterInstance* self = Make("Car");
    CharacterInstance* other = Make("Truck");
    VehicleInstance& vi = manager->instances[0];
    vi.character = self;
    // The instance is entered in the active list as well as tied to its character, so that the row
    // can find it from the character.
    manager->active[0] = &vi;
    manager->activeCount = 1;
    vi.emitterCount = 3;
    // Emitters are known by the hash of their upper-case name, so "smoke" and "Smoke" give the
    // same id.
    vi.emitters[0].id = RyStrHashUpper("Smoke");
    vi.emitters[1].id = RyStrHashUpper("Flash");
    vi.emitters[2].id = RyStrHashUpper("Dust");
    // Dust starts switched on, so the run without a truth word has to turn it off to pass.
    vi.emitters[2].flags = 0x2;

    EXPECT_EQ(Run("SetVehiclePFX", {"pfx=smoke", "TRUE"}, self), 1);
    EXPECT_EQ(vi.emitters[0].flags & 0x2, 0x2u) << "the name is matched without case";
    EXPECT_EQ(vi.emitters[1].flags & 0x2, 0u);
    EXPECT_EQ(Run("SetVehiclePFX", {"pfx=Dust"}, self), 1) << "off by default";
    EXPECT_EQ(vi.emitters[2].flags & 0x2, 0u);
    EXPECT_EQ(vi.emitters[0].flags & 0x2, 0x2u);
    EXPECT_EQ(Run("SetVehiclePFX", {"character=Car", "pfx=Flash", "FALSE", "TRUE"}, other), 1);
    EXPECT_EQ(vi.emitters[1].flags & 0x2, 0x2u) << "the named character's vehicle, the last truth word";
    EXPECT_EQ(Run("SetVehiclePFX", {"pfx=Smoke", "FALSE"}, other), 1) << "no vehicle: nothing changes";
    EXPECT_EQ(vi.emitters[0].flags & 0x2, 0x2u);

    gVehicleManager = keptManager;
}

TEST_F(AIGameSettingRows, AlterEgoEndsAChangeOfItsKind)
{
    // Static because the hook is a plain function pointer, so its lambda cannot capture a local.
    // It is set to 0 again below since a static keeps its value when the case is repeated.
    static int32_t ended = 0;
    ended = 0;
    CharacterInstance* self = Make("Guard");
    TempChangeSlot& slot = gTempChangeSlots[kTempChangeSlots - 1];
    const TempChangeSlot kept = slot;
    slot = TempChangeSlot{};
    slot.active = 1;
    // Source 16 is the kind this row ends. The second half uses 0 to show that another kind is
    // left running and its hook is not called.
    slot.source = 16;
    slot.endHook = [](CharacterInstance*, int32_t) { ++ended; };
    self->tempChange = &slot;
    EXPECT_EQ(Run("DoAlterEgo", {}, self), 1);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(self->tempChange, nullptr);
    // A change of another kind is not ended; without an alter ego nothing starts.
    slot.active = 1;
    slot.source = 0;
    self->tempChange = &slot;
    EXPECT_EQ(Run("DoAlterEgo", {}, self), 1);
    EXPECT_EQ(ended, 0 + 1);
    EXPECT_EQ(self->tempChange, &slot);
    self->tempChange = nullptr;
    slot = kept;
}

TEST_F(AIGameSettingRows, OnlyPartsThrownByMagicAreRemoved)
{
    // The part pool and module state are copied whole and replaced by a small pool in local
    // memory, so parts made elsewhere are neither seen nor removed.
    const EffectPartPool keptPool = effectParts;
    const PartModuleState keptModule = partModule;
    effectParts = EffectPartPool{};
    std::vector<uint8_t> memory(sizeof(EffectPart) * 4 + 16, 0);
    uint8_t* bump = memory.data();
    Parts_Init(4, &bump, memory.data() + memory.size(), 0);
    // The hit callback is the only thing that differs between the parts, so it has to be what the
    // row goes by. Position and velocity point at locals of the lambda, so the description is used
    // up before it returns.
    auto make = [](EffectPartCallback onHit) {
        const float at[3] = {0.0f, 5.0f, 0.0f};
        const float v[3] = {};
        PartDesc d = partModule.defaults;
        d.position = at;
        d.velocity = v;
        d.gravity = 0.0f;
        d.callbacks.onHit = onHit;
        return Part_Create(&d, 0);
    };
    EffectPart* thrown1 = make(MagicThrow_OnHit);
    // The plain part is made between the two thrown ones, so the row has to go on past a part it
    // keeps.
    EffectPart* plain = make(nullptr);
    EffectPart* thrown2 = make(MagicThrow_OnHit);
    ASSERT_NE(thrown1, nullptr);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(thrown2, nullptr);
    EXPECT_EQ(Run("RemoveThrownForceObjects", {}, nullptr, 0), 1);
    EXPECT_EQ(thrown1->flags & PART_STATE_LIVE, 0u);
    EXPECT_EQ(thrown2->flags & PART_STATE_LIVE, 0u);
    EXPECT_NE(plain->flags & PART_STATE_LIVE, 0u);
    TimedFx_Reset();
    effectParts = keptPool;
    partModule = keptModule;
}

// Works on the horizontal plane: the target is 4 and 3 away, a distance of 5, so at speed 5 a
// still target is reached after about 1 second. The start is 1 higher, and the pull of -2.5 costs
// 1.25 in that second, which leaves an upward speed of about 0.25.
TEST(AIGameBallistic, TheThrowMeetsItsTargetStillOrMoving)
{
    const float start[3] = {0.0f, 1.0f, 0.0f};
    const float target[3] = {4.0f, 0.0f, 3.0f};
    const float still[3] = {0.0f, 0.0f, 0.0f};
    const float moving[3] = {1.0f, 0.0f, 0.0f};
    for (const float* tv : {still, moving}) {
        float v[3];
        Ballistic_Aim(v, start, target, tv, 5.0f, -2.5f);
        // The speed asked for is that along the ground; the upward part is not counted in it.
        EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[2] * v[2]), 5.0f, 0.1f) << "about the speed asked";
        // When the throw is level with the target in x, it is there in z and height too.
        const float t = (target[0] - start[0]) / (v[0] - tv[0]);
        EXPECT_NEAR(start[2] + v[2] * t, target[2] + tv[2] * t, 0.05f);
        EXPECT_NEAR(start[1] + v[1] * t - 1.25f * t * t, target[1], 0.05f);
    }
}

} // namespace
