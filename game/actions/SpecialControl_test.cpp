#include "game/actions/SpecialControl.h"
#include "game/controls/GamePadsTestSupport_test.h"

#include "game/actions/ActionHandlers.h"
#include "game/actions/ActionIds.h"
#include "game/actions/BoltTypes.h"
#include "game/actions/CharControl.h"
#include "game/actions/TakeOver.h"
#include "game/vehicles/VehicleRoutines.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSounds.h"
#include "game/characters/LocatorModelTestSupport_test.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharText.h"
#include "game/front-end/AreaLoading.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/combat/Blasts.h"
#include "game/chartypes/CharCollection.h"
#include "game/combat/CombatTestSupport_test.h"
#include "game/extras/Extras.h"
#include "game/actions/FixedActionIds.h"
#include "game/actions/Freezing.h"
#include "game/characters/CharacterFreezing.h"
#include "game/controls/GamePads.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/app/GameRules.h"
#include "game/actions/Minecarts.h"
#include "game/spells/SpellChoice.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleTestSupport_test.h"
#include "game/actions/TypeAnimsTestSupport_test.h"
#include "game/pickups/StudsInFlightTestSupport_test.h"
#include "game/sound/GameSfx.h"
#include "gameapi/sound/SfxTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {



struct SpecialControlTest : ::testing::Test {
    GameActionsInUse inUse;
    float savedFrameTime = Game_FrameTime;
    SpecialControlServices savedServices = gSpecialControlServices;
    ExtrasState savedExtras = gExtras;
    CollectionState savedCollection = gCollection;
    CollectionRecord listed[1];
    WorldInfo* savedWorld = gCurrentWorld;
    CharListEntry* savedList = gCharList;
    int32_t savedCount = gCharListCount;
    CharacterInstance* savedSlots[kMaxPlayers] = {};
    PlayerTable savedTable = gPlayerTable;
    int32_t savedRider = gMinecartRiderType;
    CharacterInstance* savedInstances = gCharacterInstances;
    int32_t savedInstanceCount = gCharacterCount;
    ExtraDefinition definitions[5] = {{"CHEAT_POO", nullptr, 0}, {"CHEAT_POOMONEY", nullptr, 0},
        {"CHEAT_VEHICLESMARTBOMB", nullptr, 0}, {"CHEAT_BEEPBEEP", nullptr, 0}, {"CHEAT_TRACTORBEAM", nullptr, 0}};
    ExtraRecord extras[5];
    PadRumbleRecorder rumble; // what the driver's pad is asked
    RyPadRecord padRecord{};
    int16_t savedSample137 = gGameSfx.samples[137];
    std::unique_ptr<ry::test::SoundScope> sound_;
    CharacterParams params;
    CharListEntry entry;
    GamePadState pad;
    std::unique_ptr<CharacterInstance> c = std::make_unique<CharacterInstance>();

    SpecialControlTest()
    {
        GamePadsTest_PresentPad(padRecord);
        pad.engineRecord = &padRecord;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            savedSlots[i] = PlayerSlots[i], PlayerSlots[i] = nullptr;
        for (int32_t i = 0; i < 5; ++i)
            extras[i].definition = &definitions[i];
        gExtras.list = extras;
        gExtras.count = 5;
        Game_FrameTime = 0.1f;
        // The fixture's type 0 is a vehicle type of the collection table: it may charge a smart bomb.
        listed[0].type = 0;
        gCollection.records = listed;
        gCollection.count = 1;
        Blasts_Clear();
        gSpecialControlServices = SpecialControlServices{};
        params.runSpeed = 4.0f;
        params.airGravity = -5.0f;
        entry.params = &params;
        gCharList = &entry;
        gCharListCount = 1;
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->typeBlock.action.id = -1;
        c->groundHeight = 2000000.0f;
        c->playerIndex = 0;
    }
    ~SpecialControlTest() override
    {
        Game_FrameTime = savedFrameTime;
        gSpecialControlServices = savedServices;
        gExtras = savedExtras;
        gCollection = savedCollection;
        Blasts_Clear();
        sound_.reset();
        gGameSfx.samples[137] = savedSample137;
        gCurrentWorld = savedWorld;
        gCharList = savedList;
        gCharListCount = savedCount;
        for (int32_t i = 0; i < kMaxPlayers; ++i)
            PlayerSlots[i] = savedSlots[i];
        gPlayerTable = savedTable;
        gMinecartRiderType = savedRider;
        gCharacterInstances = savedInstances;
        gCharacterCount = savedInstanceCount;
    }

    // The character alone in the level, riding the second of the current
    // world's two carts with the given flags.
    struct CartRail {
        MinecartRecord records[2];
        MinecartTable table;
        WorldInfo world;
    };
    std::unique_ptr<CartRail> RideCart(uint32_t flags)
    {
        gCharacterInstances = c.get();
        gCharacterCount = 1;
        auto rail = std::make_unique<CartRail>();
        rail->table.records = rail->records;
        rail->table.count = rail->table.usedCount = 2;
        rail->records[1].character = 0;
        rail->records[1].flags = flags;
        rail->world.cartTable = &rail->table;
        gCurrentWorld = &rail->world;
        return rail;
    }
    // The blasts of the game's ring set off since the fixture cleared it.
    static int32_t BlastCount()
    {
        int32_t n = 0;
        for (int32_t i = 0; Blasts_Get(i); ++i)
            n += Blasts_Get(i)->duration > 0.0f;
        return n;
    }
    // A fresh sound system with the routines' named samples and the smart
    // bomb's game sound 137; the voices it starts tell what was played.
    void Listen()
    {
        sound_.reset();
        sound_ = std::make_unique<ry::test::SoundScope>(
            std::vector<std::string>{"sfxnone", kCannonTurnSample, kSmartBombChargeSample, "Kubo_Poo", "sfx137"});
        gGameSfx.samples[137] = int16_t(sound_->Index("sfx137"));
    }
    int32_t Voices(const char* name) const
    {
        const int32_t sample = sound_->Index(name);
        int32_t n = 0;
        for (const SfxVoiceSlot& slot : sound_->sound()->voices)
            n += slot.object && slot.object->sampleAsked == sample;
        return n;
    }
    // The volumes of the sample's voices, in the order they started.
    std::vector<float> Volumes(const char* name) const
    {
        const int32_t sample = sound_->Index(name);
        std::vector<float> out;
        for (const SfxVoiceSlot& slot : sound_->sound()->voices)
            if (slot.object && slot.object->sampleAsked == sample)
                out.push_back(slot.object->volumeFactor);
        return out;
    }
    void Extra(const char* name, bool on)
    {
        for (ExtraRecord& r : extras)
            if (std::string(r.definition->key) == name)
                r.on = on ? 1 : 0;
    }
    // The type's text, read by the game's own reader.
    void Text(const std::string& text)
    {
        ASSERT_GE(CharText_Parse(0, "x", "x", nullptr, nullptr, text.data(), uint32_t(text.size()), 0, nullptr, nullptr),
                  0);
    }
    void Press(uint32_t pressed, uint32_t held)
    {
        pad.requested = pressed;
        pad.words[1] = held;
    }
};

TEST_F(SpecialControlTest, ACannonTurningFiveDegreesASecondOrSlowerIsSilent)
{
    pad.stickMagnitude = 1.0f;
    struct Case {
        int32_t turn;
        bool sound;
    } cases[] = {{91, false}, {92, true}, {-91, false}, {-92, true}, {0, false}};
    for (const Case& k : cases) {
        Listen();
        c->yaw = 1000;
        c->targetYaw = uint16_t(1000 + k.turn);
        CharControl_Cannon(c.get());
        EXPECT_EQ(Voices(kCannonTurnSample), k.sound ? 1 : 0) << k.turn;
    }
    Listen();
    pad.stickMagnitude = 0.0f;
    c->targetYaw = 5000;
    CharControl_Cannon(c.get());
    EXPECT_EQ(Voices(kCannonTurnSample), 0) << "only while the stick is pushed";
}

// The vehicle's engine is its type's movement loop: for a player it follows
// the throttle, for a computer driver the speed it reports against the run
// speed, and it idles down while the vehicle is deactivated.
TEST_F(SpecialControlTest, TheEngineLoopFollowsTheThrottleOrTheReportedSpeed)
{
    Text("vehicle\n");
    sound_ = std::make_unique<ry::test::SoundScope>(std::vector<std::string>{"sfxnone", "engine"});
    uint16_t sounds[32];
    std::fill(std::begin(sounds), std::end(sounds), uint16_t{0xFFFF});
    sounds[kCharSoundMoveLoop] = uint16_t(sound_->Index("engine"));
    params.sounds = sounds;
    auto engine = [&]() -> const SoundObject* {
        for (const SfxVoiceSlot& slot : sound_->sound()->voices)
            if (slot.object && slot.object->sampleAsked == sound_->Index("engine"))
                return slot.object;
        return nullptr;
    };
    Game_FrameTime = 0.25f;
    c->stateFlags = kCharPlayerControlled;
    c->throttle = -0.5f; // reversing counts as much as driving on
    CharControl_Vehicle(c.get());
    ASSERT_NE(engine(), nullptr) << "the loop starts with the first frame";
    EXPECT_FLOAT_EQ(c->moveIntensity, 0.25f);
    CharControl_Vehicle(c.get());
    EXPECT_FLOAT_EQ(c->moveIntensity, 0.5f) << "up to the throttle's share";
    EXPECT_FLOAT_EQ(engine()->volumeFactor, 0.5f * 0.5f + 0.5f);
    EXPECT_EQ(Voices("engine"), 1) << "one voice, kept";

    // A computer driver: its reported speed of 1.0 is a quarter of the run speed.
    c->stateFlags &= ~kCharPlayerControlled;
    c->throttle = 1.0f;
    c->pushSpeed = 1.0f;
    CharControl_Vehicle(c.get());
    EXPECT_FLOAT_EQ(c->moveIntensity, 0.25f);
    EXPECT_FLOAT_EQ(engine()->volumeFactor, (0.5f * 0.25f + 0.5f) * 0.6f) << "a computer's is quieter";

    // Deactivated, the engine falls back to idle whatever is reported.
    c->stateFlags |= kCharPlayerControlled;
    c->typeBlock.action.id = ActionType_FindByName("Deactivated");
    ASSERT_GE(c->typeBlock.action.id, 0);
    c->typeBlock.action.remaining = 100.0f;
    CharControl_Vehicle(c.get());
    ASSERT_EQ(c->typeBlock.action.id, ActionType_FindByName("Deactivated"));
    EXPECT_FLOAT_EQ(c->moveIntensity, 0.0f);
    params.sounds = nullptr;
}

TEST_F(SpecialControlTest, TheSmartBombChargeKeepsItsTimeWhenReleasedAndGoesOffAtTwoSeconds)
{
    Text("vehicle\n");
    c->stateFlags = kCharPlayerControlled;
    const uint32_t action = gCharButtons.action;
    Press(action, action);
    CharControl_Vehicle(c.get());
    EXPECT_EQ(BlastCount(), 0) << "the smart bomb extra is off";
    EXPECT_EQ(c->smartBombTime, 0.0f);

    Extra("CHEAT_VEHICLESMARTBOMB", true);
    CharControl_Vehicle(c.get());
    EXPECT_FLOAT_EQ(c->smartBombTime, 0.1f);
    Press(0, action);
    for (int32_t i = 0; i < 14; ++i)
        CharControl_Vehicle(c.get());
    EXPECT_NEAR(c->smartBombTime, 1.5f, 1e-5f);
    Press(0, 0);
    for (int32_t i = 0; i < 5; ++i)
        CharControl_Vehicle(c.get());
    EXPECT_NEAR(c->smartBombTime, 1.5f, 1e-5f) << "released, the charge stays";
    Press(0, action);
    for (int32_t i = 0; i < 4; ++i)
        CharControl_Vehicle(c.get());
    EXPECT_NEAR(c->smartBombTime, 1.9f, 1e-5f);
    EXPECT_EQ(BlastCount(), 0);
    Listen();
    CharControl_Vehicle(c.get());
    EXPECT_EQ(BlastCount(), 1) << "on the frame the charge reaches 2.0";
    EXPECT_EQ(c->smartBombTime, 0.0f);
    EXPECT_EQ(Voices("sfx137"), 1);
    EXPECT_EQ(Voices(kSmartBombChargeSample), 0) << "no charge sound on the blast's frame";
    CharControl_Vehicle(c.get());
    EXPECT_EQ(c->smartBombTime, 0.0f) << "held, a new charge needs a new press";
}

// In play only the vehicle types the collection table lists charge a smart
// bomb, and it goes off as a blast of the game's ring.
TEST_F(SpecialControlTest, OnlyACollectedVehicleTypeChargesTheSmartBombAndItBlasts)
{
    CollectionRecord records[2];
    records[0].type = 3;
    records[1].type = 5;
    gCollection.records = records;
    gCollection.count = 2;
    Text("vehicle\n");
    c->stateFlags = kCharPlayerControlled;
    Extra("CHEAT_VEHICLESMARTBOMB", true);
    for (int16_t type : {4, 5}) {
        c->typeId = type;
        c->smartBombTime = 0.0f;
        Press(gCharButtons.action, gCharButtons.action);
        CharControl_Vehicle(c.get());
        EXPECT_EQ(c->smartBombTime > 0.0f, type == 5) << type;
    }
    // Held to 2.0 s it sets off a blast at the vehicle that spares the players.
    c->centre[0] = 3.0f;
    Press(0, gCharButtons.action);
    for (int32_t i = 0; i < 20 && c->smartBombTime > 0.0f; ++i)
        CharControl_Vehicle(c.get());
    const Blast* b = Blasts_Get((Blasts_NextIndex() + 7) % 8);
    ASSERT_NE(b, nullptr);
    EXPECT_FLOAT_EQ(b->radius, 7.5f * gSmartBombBlastScale);
    EXPECT_FLOAT_EQ(b->centre[0], 3.0f);
    EXPECT_FLOAT_EQ(b->duration, 1.0f);
    EXPECT_EQ(b->options, 16417u);
}

TEST_F(SpecialControlTest, TheSmartBombChargeSoundsLouderAndRumblesAtEachFifthOfASecond)
{
    Text("vehicle\n");
    c->stateFlags = kCharPlayerControlled;
    Extra("CHEAT_VEHICLESMARTBOMB", true);
    Game_FrameTime = 0.05f;
    Listen();
    Press(gCharButtons.action, gCharButtons.action);
    CharControl_Vehicle(c.get());
    Press(0, gCharButtons.action);
    for (int32_t i = 0; i < 9; ++i)
        CharControl_Vehicle(c.get());
    // One charge sound a frame, 1.5 x the charge loud (as many as the sound
    // system lets one sample play at once).
    const std::vector<float> volumes = Volumes(kSmartBombChargeSample);
    ASSERT_GE(volumes.size(), 2u);
    for (size_t i = 0; i < volumes.size(); ++i)
        EXPECT_NEAR(volumes[i], 0.075f * float(i + 1), 1e-5f) << i;
    // The charge shakes the driver's pad at the strength alone, the level held at full.
    ASSERT_EQ(rumble.calls.size(), 2u) << "0.2 and 0.4 crossed by 0.5 s";
    for (const PadRumbleCall& r : rumble.calls) {
        EXPECT_EQ(r.pad, &padRecord);
        EXPECT_EQ(r.strength, 2.0f);
        EXPECT_EQ(r.level, 255);
        EXPECT_EQ(r.seconds, 0.0f);
    }
}

TEST_F(SpecialControlTest, ADerailedRiderDiesTwoSecondsLaterUnlessTheRailIsResetFirst)
{
    const auto rail = RideCart(kMinecartUsed);
    c->stateFlags |= kCharStateMask; // in play
    c->hitPoints = c->maxHitPoints = 4;
    MinecartRecord* const records = rail->records;
    MinecartTable& table = rail->table;
    ASSERT_EQ(Minecart_FindByCharacter(&table, c.get()), 1);

    CharControl_RailRider(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1) << "on a rail that holds: nothing";

    Game_FrameTime = 0.25f; // exact steps: the count reaches 0 exactly
    records[1].flags |= kMinecartAirborne;
    CharControl_RailRider(c.get());
    EXPECT_EQ(c->typeBlock.action.id, 42);
    EXPECT_EQ(c->typeBlock.action.subState, 1);
    for (int32_t i = 0; i < 8; ++i)
        CharControl_RailRider(c.get());
    EXPECT_EQ(c->hitPoints, 4) << "exactly 2 s is not yet below 0";
    CharControl_RailRider(c.get());
    EXPECT_EQ(c->hitPoints, 3) << "the game's hit takes a point";
    EXPECT_EQ(records[1].flags & kMinecartAirborne, 0u) << "the hit clears the derail";

    // Reset in time: the Doomed count goes on but nothing is taken.
    c->typeBlock.action.id = -1;
    records[1].flags |= kMinecartAirborne;
    CharControl_RailRider(c.get());
    records[1].flags &= ~kMinecartAirborne;
    for (int32_t i = 0; i < 30; ++i)
        CharControl_RailRider(c.get());
    EXPECT_EQ(c->hitPoints, 3);

    // Off every rail: gravity only, no derail handling.
    records[1].character = -1;
    c->typeBlock.action.id = -1;
    c->velocity[1] = 0.0f;
    CharControl_RailRider(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1);
    EXPECT_LT(c->velocity[1], 0.0f);

    // No rail list at all: the vehicle routine runs, and a player's vehicle
    // charges its smart bomb, which no rail rider does.
    c->stateFlags |= kCharPlayerControlled;
    Extra("CHEAT_VEHICLESMARTBOMB", true);
    Press(gCharButtons.action, gCharButtons.action);
    c->smartBombTime = 0.0f;
    CharControl_RailRider(c.get());
    EXPECT_EQ(c->smartBombTime, 0.0f) << "on a rail";
    gCurrentWorld->cartTable = nullptr;
    CharControl_RailRider(c.get());
    EXPECT_GT(c->smartBombTime, 0.0f) << "the vehicle routine";
}

// The level's poo part type is not given: with the poo extra on the step is
// skipped, so only the money extra alone makes a beast poo, and it drops studs.
TEST_F(SpecialControlTest, ABeastPoosOnlyWithTheMoneyExtraAloneAndDropsStuds)
{
    Text("beast\ncan_poo\n");
    c->stateFlags = kCharPlayerControlled;
    c->onGround = 1;
    struct Case {
        bool poo, money;
        bool enters;
        bool studs;
    } cases[] = {{false, false, false, false}, {false, true, true, true}, {true, false, false, false},
        {true, true, false, false}};
    pickup_test::StudsInFlight studs;
    for (const Case& k : cases) {
        studs.Clear();
        Listen();
        Extra("CHEAT_POO", k.poo);
        Extra("CHEAT_POOMONEY", k.money);
        c->typeBlock.action.id = -1;
        Press(gCharButtons.action, gCharButtons.action);
        CharControl_Beast(c.get());
        EXPECT_EQ(c->typeBlock.action.id == 54, k.enters) << k.poo << k.money;
        Press(0, 0);
        for (int32_t i = 0; i < 6; ++i)
            CharControl_Beast(c.get());
        EXPECT_EQ(c->typeBlock.action.id, -1) << "the Poo ends after 0.6 s";
        EXPECT_EQ(studs.Value() > 0, k.studs) << k.poo << k.money;
        EXPECT_EQ(Voices("Kubo_Poo"), k.enters ? 1 : 0) << "\"Kubo_Poo\" once, half way";
    }
}

TEST_F(SpecialControlTest, ThePooStudsSplitTwentySixtyTwentyOverEveryRandomState)
{
    // The generator runs through all 65536 states, so starting from each once
    // shows the split exactly.
    Text("beast\ncan_poo\n");
    c->stateFlags = kCharPlayerControlled;
    c->onGround = 1;
    Extra("CHEAT_POOMONEY", true);
    Game_FrameTime = 0.35f; // the half-way mark passes on the first Poo frame
    const uint32_t seed = Game_GetRandomSeed();
    std::map<uint64_t, int32_t> counts;
    pickup_test::StudsInFlight studs;
    for (uint32_t start = 0; start < 65536; ++start) {
        studs.Clear();
        c->typeBlock.action.id = 54;
        c->typeBlock.action.timer = 0.0f;
        c->typeBlock.action.value = 0.6f;
        Game_SetRandomSeed(start);
        CharControl_Beast(c.get());
        ++counts[studs.Value()];
    }
    Game_SetRandomSeed(seed);
    EXPECT_EQ(counts.size(), 3u);
    EXPECT_EQ(counts[1000], 13108); // r below 0.2
    EXPECT_EQ(counts[100], 39321);  // 0.2 to 0.8
    EXPECT_EQ(counts[10], 13107);
}

// The drop point is the type's poo locator while the model has it, else the
// point behind the beast.
TEST_F(SpecialControlTest, TheStudsDropAtTheTypesPooLocatorWhenTheModelHasIt)
{
    Text("beast\ncan_poo\npoo_locator 3\n");
    ASSERT_EQ(params.namedLocators[kNamedLocatorPoo], 3);
    // Models with the locators 0..3 and 0..2.
    game::test::LocatorModel with(4), without(3);
    pickup_test::StudsInFlight studs;
    c->stateFlags = kCharPlayerControlled;
    c->onGround = 1;
    c->yaw = 0;
    c->centre[1] = 1.0f;
    c->scaledRadius = 0.5f;
    c->typeBlock.locators[3][12] = 2.0f;
    c->typeBlock.locators[3][13] = 3.0f;
    c->typeBlock.locators[3][14] = 4.0f;
    Extra("CHEAT_POOMONEY", true);
    Game_FrameTime = 0.35f; // the half-way mark passes on the first Poo frame
    struct Case {
        bool hasLocator;
        float x, y, z;
    } cases[] = {{true, 2.0f, 3.0f, 4.0f}, {false, 0.0f, 1.0f, -0.5f}};
    for (const Case& k : cases) {
        c->record = k.hasLocator ? &with.record : &without.record;
        studs.Clear();
        c->typeBlock.action.id = -1;
        Press(gCharButtons.action, gCharButtons.action);
        CharControl_Beast(c.get());
        ASSERT_EQ(c->typeBlock.action.id, 54);
        Press(0, 0);
        CharControl_Beast(c.get());
        const std::vector<const EffectPart*> parts = studs.Parts();
        ASSERT_FALSE(parts.empty()) << k.hasLocator;
        for (const EffectPart* p : parts) {
            EXPECT_FLOAT_EQ(p->startPosition[0], k.x) << k.hasLocator;
            EXPECT_FLOAT_EQ(p->startPosition[1], k.y) << k.hasLocator;
            EXPECT_FLOAT_EQ(p->startPosition[2], k.z) << k.hasLocator;
        }
    }
    c->record = nullptr;
}

TEST_F(SpecialControlTest, TheKindsGetTheirRoutinesWhenTheRoutinesAreInstalled)
{
    CharListEntry entries[6];
    CharacterParams p[6];
    for (int32_t i = 0; i < 6; ++i)
        entries[i].params = &p[i];
    p[0].traits = kTypeCannon;
    p[1].traits = kTypeVehicle;
    entries[2].kindFlags = 1u << 30; // "beast"
    p[3].variant = 1;
    p[4].traits = kTypeVehicle; // the rail-cart rider's type is a vehicle too
    entries[5].callbacks[0] = CharControl_Beast; // a routine set before is kept
    gCharList = entries;
    gCharListCount = 6;
    gMinecartRiderType = 4;
    CharControl_InstallRoutines();
    EXPECT_EQ(entries[0].callbacks[0], &CharControl_Cannon);
    EXPECT_EQ(entries[1].callbacks[0], &CharControl_Vehicle);
    EXPECT_EQ(entries[2].callbacks[0], &CharControl_Beast);
    EXPECT_EQ(entries[3].callbacks[0], &CharControl_Simple);
    EXPECT_EQ(entries[4].callbacks[0], &CharControl_RailRider);
    EXPECT_EQ(entries[5].callbacks[0], &CharControl_Beast);
}

// A simple character's jump step gets no buttons and the never-jump option: a
// jump press on the ground starts nothing, where a beast's jumps.
TEST_F(SpecialControlTest, ASimpleCharacterRunsOnlyTheInputFreeJumpAndStopsEarlyWhileFollowing)
{
    c->onGround = 1;
    c->stateFlags |= kCharPlayerControlled;
    Press(gCharButtons.jump, gCharButtons.jump);
    CharControl_Beast(c.get());
    ASSERT_TRUE(FixedAction_Is(c->typeBlock.action.id, gFixedActions.jump)) << "a beast jumps on the press";
    Character_SetAction(&c->typeBlock.action, -1);
    c->onGround = 1;
    c->velocity[1] = 0.0f;
    c->jumpWaitTimer = 0.0f;
    Press(gCharButtons.jump, gCharButtons.jump);
    CharControl_Simple(c.get());
    EXPECT_EQ(c->typeBlock.action.id, -1) << "no jump starts";
    EXPECT_LE(c->velocity[1], 0.0f) << "no take-off";
    // Following the players it stops after the path control, before its vertical speed.
    c->onGround = 0;
    c->velocity[1] = 0.0f;
    c->followPlayers = 1;
    CharControl_Simple(c.get());
    EXPECT_EQ(c->velocity[1], 0.0f) << "only the path control while following";
    c->followPlayers = 0;
    CharControl_Simple(c.get());
    EXPECT_LT(c->velocity[1], 0.0f) << "not following: it falls";
}

// The default steps on the character.
struct SpecialDefaultsTest : SpecialControlTest {
    int32_t savedAreaFlag = gVehicleAreaFlag;
    uint8_t savedNoLimit = gTempChangeNoTimeLimit;
    SpecialDefaultsTest()
    {
        gVehicleAreaFlag = 0;
        gTempChangeNoTimeLimit = 0;
    }
    ~SpecialDefaultsTest() override
    {
        gVehicleAreaFlag = savedAreaFlag;
        gTempChangeNoTimeLimit = savedNoLimit;
    }
};

TEST_F(SpecialDefaultsTest, TheActionTimersOfTheStepsRunInTheirOwnActionsOnly)
{
    // Two frames of 0.1 s: each action's time of 0.15 s runs out on the second.
    struct Case {
        const char* what;
        const char* text;
        void (*routine)(CharacterInstance*);
        int16_t action;
        bool countsUp;
    } cases[] = {
        {"a vehicle's SideViewTurn", "vehicle\n", CharControl_Vehicle, 112, false},
        {"a beast's Eat", "", CharControl_Beast, 62, false},
        // The beast's buck counts up to its length; the Eat timer must leave it alone.
        {"a beast's Buck", "", CharControl_Beast, kActionBuck, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        params = CharacterParams{};
        params.runSpeed = 4.0f;
        params.airGravity = -5.0f;
        entry = CharListEntry{};
        entry.params = &params;
        if (*k.text)
            Text(k.text);
        c = std::make_unique<CharacterInstance>();
        c->entry = &entry;
        c->typeBlock.control = &pad;
        c->groundHeight = 2000000.0f;
        CharActionBlock& a = c->typeBlock.action;
        Character_SetAction(&a, k.action);
        if (k.countsUp) {
            a.timer = 0.0f;
            a.value = 0.15f;
            a.byte1486 |= 0x40; // the rider is already off
        } else {
            a.timer = 0.15f;
        }
        k.routine(c.get());
        EXPECT_EQ(a.id, k.action);
        EXPECT_NEAR(a.timer, k.countsUp ? 0.1f : 0.05f, 1e-6f);
        k.routine(c.get());
        EXPECT_EQ(a.id, -1);
    }
}

TEST_F(SpecialDefaultsTest, ASimpleCharacterCountsItsTemporaryChangeDown)
{
    TempChangeSlot slot;
    slot.timeLeft = 1.0f;
    c->tempChange = &slot;
    CharControl_Simple(c.get());
    EXPECT_NEAR(slot.timeLeft, 0.9f, 1e-6f);
    gTempChangeNoTimeLimit = 1;
    CharControl_Simple(c.get());
    EXPECT_NEAR(slot.timeLeft, 0.9f, 1e-6f) << "the game-wide hold stops every change";
    c->tempChange = nullptr;
}

TEST_F(SpecialDefaultsTest, AFrozenCannonThawsThroughTheGamesFrozenStep)
{
    const FreezeServices savedFreeze = gFreezeServices;
    gFreezeServices = FreezeServices{};
    Text("cannon\n");
    ASSERT_EQ(Character_Freeze(c.get(), 0.25f, nullptr), 1);
    ASSERT_EQ(c->typeBlock.action.id, gFixedActions.frozen);
    int32_t frames = 0;
    while (c->typeBlock.action.id == gFixedActions.frozen && frames < 10) {
        CharControl_Cannon(c.get());
        ++frames;
    }
    EXPECT_EQ(frames, 3) << "0.25 s at 0.1 s a frame";
    EXPECT_FALSE(c->statusBits2 & kStatus2Frozen);
    gFreezeServices = savedFreeze;
}

// The beam pulls an airborne pullable character towards the vehicle, in the
// game's vehicle area only.
TEST_F(SpecialDefaultsTest, TheTractorBeamRunsInTheGamesVehicleAreaOnly)
{
    Text("vehicle\n");
    entry.kindFlags |= 1u << 13; // a vehicle kind
    c->stateFlags = kCharPlayerControlled;
    c->scaledRadius = 0.5f;
    Extra("CHEAT_TRACTORBEAM", true);
    AreaRecord area;
    area.flags = kAreaVehicle;
    WorldInfo world;
    world.area = &area;
    gCurrentWorld = &world;
    CharacterParams pulledParams;
    CharListEntry pulledEntry;
    pulledEntry.params = &pulledParams;
    pulledEntry.kindFlags = 1u << 2; // pullable
    CharacterInstance pulled;
    pulled.stateFlags = kCharStateMask;
    pulled.entry = &pulledEntry;
    pulled.playerIndex = -1;
    pulled.onGround = 0;
    pulled.scaledRadius = 0.5f;
    pulled.centre[0] = c->centre[0] + 2.0f;
    pulled.centre[1] = c->centre[1];
    pulled.centre[2] = c->centre[2];
    gCharacterInstances = &pulled;
    gCharacterCount = 1;
    CharControl_Vehicle(c.get());
    EXPECT_EQ(pulled.velocity[0], 0.0f) << "outside the vehicle area";
    gVehicleAreaFlag = 1;
    CharControl_Vehicle(c.get());
    EXPECT_LT(pulled.velocity[0], 0.0f) << "pulled towards the vehicle";
}

// The derailed cart's hit goes to the game's own hit routine: the rider loses a point.
TEST_F(SpecialDefaultsTest, ADerailedRiderLosesAHitPointThroughTheGamesHit)
{
    const auto rail = RideCart(kMinecartUsed | kMinecartAirborne);
    MinecartRecord* const records = rail->records;
    c->stateFlags |= kCharStateMask; // in play
    c->hitPoints = 4;
    c->maxHitPoints = 4;
    Game_FrameTime = 0.25f;
    for (int32_t i = 0; i < 10; ++i)
        CharControl_RailRider(c.get());
    EXPECT_EQ(c->hitPoints, 3);
    EXPECT_EQ(records[1].flags & kMinecartAirborne, 0u);
}

// The vehicle routines.

struct VehicleRoutinesTest : SpecialControlTest {
    AreaKindWords savedKind = gAreaKind;
    CharacterInstance* savedFocus[2] = {PlayerFocus1, PlayerFocus2};
    ~VehicleRoutinesTest() override
    {
        gAreaKind = savedKind;
        PlayerFocus1 = savedFocus[0];
        PlayerFocus2 = savedFocus[1];
    }
};

TEST_F(VehicleRoutinesTest, TheThrottleTargetOfAStick)
{
    params.runSpeed = 4.0f;
    params.idleSpeed = 1.0f;
    struct Case {
        bool player;
        uint8_t stop;
        float run, idle, stick;
        float want;
    } cases[] = {
        {false, 0, 4.0f, 1.0f, 2.5f, 0.5f},  // run (s - idle) / (run - idle) / run
        {false, 0, 4.0f, 1.0f, 0.5f, 0.0f},  // never below 0
        {false, 0, 4.0f, 4.0f, 2.0f, 0.5f},  // equal speeds: s / run
        {true, 0, 4.0f, 1.0f, 0.0f, 0.25f},  // a player asks for at least the idle speed
        {true, 0, 4.0f, 1.0f, 3.0f, 0.75f},
        {true, 1, 4.0f, 1.0f, 0.0f, 0.0f},   // the stop mark: 0
    };
    for (const Case& k : cases) {
        c->stateFlags = k.player ? kCharPlayerControlled : 0;
        c->stopMark = k.stop;
        params.runSpeed = k.run;
        params.idleSpeed = k.idle;
        EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), k.stick), k.want) << k.player << k.stick;
    }
    c->typeBlock.action.id = 53; // Loop: the run speed
    c->stateFlags = 0;
    EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), 0.0f), 1.0f);
}

TEST_F(VehicleRoutinesTest, ARiderWithoutPilotSpeedStopsAPilotSkillVehicle)
{
    Text("use_pilot_skill\npilot_skill_speed 50\n");
    EXPECT_EQ(params.pilotSkill[0], 50);
    CharacterParams riderParams;
    CharListEntry riderEntry;
    riderEntry.params = &riderParams;
    CharacterInstance rider;
    rider.entry = &riderEntry;
    c->typeBlock.controller = &rider;
    c->stateFlags = 0;
    params.idleSpeed = 0.0f;
    EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), 4.0f), 0.5f) << "no rider skill: the vehicle's own 50 %";
    riderParams.pilotSkill[0] = 0;
    EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), 4.0f), 0.0f);
    riderParams.pilotSkill[0] = 120;
    EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), 4.0f), 1.2f);
    c->typeBlock.controller = nullptr;
    EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), 4.0f), 1.0f);
}

TEST_F(VehicleRoutinesTest, TwoOverlappingPlayerVehiclesFloatTwoKApart)
{
    CharacterInstance a, b;
    a.scaledRadius = b.scaledRadius = 0.5f;
    a.bodyHeight = b.bodyHeight = 1.0f; // k = 1.2 overlapping
    a.hoverHeight = b.hoverHeight = 3.0f;
    PlayerSlots[0] = &a, PlayerSlots[1] = &b;
    gAreaKind.flying = 1;
    float offset = 0.0f;
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&a, &offset), 4.2f);
    EXPECT_FLOAT_EQ(offset, 1.2f);
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&b, &offset), 1.8f);
    EXPECT_FLOAT_EQ(offset, -1.2f);
    // A low lift raises both by e = 2k - L.
    a.liftOverride = b.liftOverride = 1.0f;
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&a, nullptr), 1.0f + 1.2f + 1.4f);
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&b, nullptr), 1.2f) << "never below k";
    // Three radii apart: no spread.
    b.position[0] = 3.0f;
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&a, nullptr), 1.0f);
    b.position[0] = 2.0f; // half way between r and 3r in squared distance: c = 1 - 3/8
    EXPECT_NEAR(Vehicle_TwoPlayerLift(&b, &offset), 1.0f - 0.75f + std::max(0.0f, 1.5f - 1.0f), 1e-5f);
    a.followPlayers = 1;
    PlayerFocus1 = &a;
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&b, nullptr), 1.0f) << "a player in follow mode keeps the plain lift";
    gAreaKind.flying = 0;
    PlayerFocus1 = nullptr;
    EXPECT_FLOAT_EQ(Vehicle_TwoPlayerLift(&b, nullptr), 1.0f);
}

// A physics-vehicle character with its body follows the ready vehicle the
// manager drives for it; once the vehicle is gone its model keeps the body's
// matrix and the follow flag clears; in a special move it is left alone.
TEST_F(VehicleRoutinesTest, ThePoseSyncOnTheVehicleManagersVehicleMovesTheCharacterAndItsBody)
{
    VehicleManager* savedManager = gVehicleManager;
    auto m = std::make_unique<VehicleManager>();
    m->flags = VEHICLE_MANAGER_LOADED;
    VehicleInstance& car = m->instances[0];
    car.manager = m.get();
    car.character = c.get();
    auto pv = std::make_unique<poVehicle>();
    pv->bodyMatrix = vehicletest::At(1.0f, 2.0f, 3.0f);
    car.controller = pv.get();
    car.flags |= VEHICLE_READY;
    m->active[m->activeCount++] = &car;
    gVehicleManager = m.get();
    entry.definitionFlags |= 1u << 14; // a physics vehicle's type
    c->stateFlags = kCharActive;
    std::unique_ptr<RigidBody> body(kinetest::MakeBoxBody(KineVec(0.5f, 0.5f, 0.5f, 0.0f), vehicletest::At(7.0f, 0.0f, 0.0f), 1.0f));
    c->body = body.get();

    Vehicle_SyncPhysicsPose(c.get());
    EXPECT_NE(c->stateFlags & kVehicleDrivenByPhysics, 0u);
    EXPECT_FLOAT_EQ(c->position[0], 1.0f);
    EXPECT_FLOAT_EQ(c->position[2], 3.0f);
    EXPECT_FLOAT_EQ(body->matrix.row[0].x, -1.0f) << "the body takes the vehicle's pose, turned to face its way";
    EXPECT_FLOAT_EQ(c->model[12], 7.0f) << "the model took the body's matrix first";
    EXPECT_EQ(c->vehicleFlags & 0x80u, 0u) << "the vehicle flag word's kinematic-driving bit is not the follow bit";

    // A special-move victim is untouched, even with its vehicle gone.
    m->activeCount = 0;
    c->typeBlock.action.id = 47;
    Vehicle_SyncPhysicsPose(c.get());
    EXPECT_NE(c->stateFlags & kVehicleDrivenByPhysics, 0u);
    c->typeBlock.action.id = -1;

    Vehicle_SyncPhysicsPose(c.get());
    EXPECT_EQ(c->stateFlags & kVehicleDrivenByPhysics, 0u);
    EXPECT_FLOAT_EQ(c->model[0], body->matrix.row[0].x);
    entry.definitionFlags &= ~(1u << 14);
    c->stateFlags |= kVehicleDrivenByPhysics;
    Vehicle_SyncPhysicsPose(c.get());
    EXPECT_EQ(c->stateFlags & kVehicleDrivenByPhysics, 0u) << "not a physics vehicle";

    // Turning, or floating at the second sub-mode, asks for the run speed.
    params.runSpeed = 4.0f;
    params.idleSpeed = 1.0f;
    c->stateFlags = 0;
    const struct {
        int16_t action;
        uint8_t subState;
        float want;
    } cases[] = {{gFixedActions.turn, 0, 1.0f}, {gFixedActions.floatAction, 2, 1.0f}, {gFixedActions.floatAction, 1, 0.0f}};
    for (const auto& k : cases) {
        ASSERT_GE(k.action, 0);
        c->typeBlock.action.id = k.action;
        c->typeBlock.action.subState = k.subState;
        EXPECT_FLOAT_EQ(Vehicle_ThrottleFromStick(c.get(), 0.5f), k.want) << k.action << " " << int(k.subState);
    }
    c->body = nullptr;
    gVehicleManager = savedManager;
}

} // namespace

// A firing cannon asks the spell rules for its bolt: the generic spell of a caster (here one
// that fires while held, so a held button keeps firing), the fixed bolt of a type without
// spells (fired on a press).
TEST_F(SpecialControlTest, ACannonFiresTheBoltTheSpellRulesChoose)
{
    static std::vector<std::pair<int32_t, float>> fired;
    fired.clear();
    gSpecialControlServices.fireStep = [](CharacterInstance*, int32_t, int32_t held, float t1, float) {
        fired.push_back({held, t1});
    };
    BoltTypeTable* savedTable = gBoltTypeTable;
    const SpellBoltIds savedBolts = gSpellBolts;
    BoltType records[2];
    records[0].flags = 0x80000000u; // fires while held
    BoltTypeTable table;
    table.records = records;
    table.count = 2;
    gBoltTypeTable = &table;
    gSpellBolts.generic = 0;
    c->playerIndex = -1;
    c->driveBits |= kDriveFiring;
    Press(0, gCharButtons.attack);
    CharControl_Cannon(c.get());
    params.wandMarker = -1;
    params.fixedBolt = 1;
    CharControl_Cannon(c.get());
    gBoltTypeTable = savedTable;
    gSpellBolts = savedBolts;
    ASSERT_EQ(fired.size(), 2u);
    EXPECT_EQ(fired[0], (std::pair<int32_t, float>{1, 0.2f})) << "the generic spell, held";
    EXPECT_EQ(fired[1], (std::pair<int32_t, float>{0, 0.4f})) << "the type's fixed bolt, pressed only";
}

// A vehicle whose movement is locked gets no vertical speed: gravity leaves it alone.
TEST_F(SpecialControlTest, ALockedVehicleKeepsItsVerticalSpeed)
{
    Text("vehicle\n");
    for (const bool locked : {false, true}) {
        c->flags4536 = locked ? kCharMovementLocked : 0u;
        c->velocity[1] = 0.0f;
        CharControl_Vehicle(c.get());
        if (locked)
            EXPECT_EQ(c->velocity[1], 0.0f);
        else
            EXPECT_LT(c->velocity[1], 0.0f) << "falls while free";
    }
    c->flags4536 = 0;
}

// In a flying-vehicle area (as the area start marks it) two players' vehicles close together
// float apart: the first climbs above its hover height, the second sinks below it; elsewhere,
// or while a current player follows the others, the vehicle holds its hover height.
TEST_F(SpecialControlTest, TwoPlayersVehiclesSpreadTheirLiftInAFlyingVehicleArea)
{
    Text("vehicle\n");
    const uint32_t savedFlying = gAreaKind.flying;
    CharacterInstance* savedFocus[2] = {PlayerFocus1, PlayerFocus2};
    CharacterInstance other, follower;
    follower.followPlayers = 1;
    c->scaledRadius = other.scaledRadius = 1.0f;
    c->bodyHeight = other.bodyHeight = 1.0f;
    c->hoverHeight = other.hoverHeight = 3.0f;
    c->groundHeight = 0.0f;
    const auto climb = [&](bool flying, int32_t slot, CharacterInstance* focus2) {
        gAreaKind.flying = flying ? 1u : 0u;
        PlayerSlots[slot] = c.get();
        PlayerSlots[1 - slot] = &other;
        PlayerFocus1 = c.get();
        PlayerFocus2 = focus2;
        c->position[1] = 3.0f;
        c->velocity[1] = 0.0f;
        CharControl_Vehicle(c.get());
        return c->velocity[1];
    };
    EXPECT_EQ(climb(false, 0, &other), 0.0f) << "held at its hover height";
    EXPECT_EQ(climb(false, 1, &other), 0.0f);
    EXPECT_GT(climb(true, 0, &other), 0.0f) << "the first player's vehicle rises";
    EXPECT_LT(climb(true, 1, &other), 0.0f) << "the second's sinks";
    EXPECT_EQ(climb(true, 0, &follower), 0.0f) << "a current player in follow mode keeps the plain lift";
    gAreaKind.flying = savedFlying;
    PlayerFocus1 = savedFocus[0];
    PlayerFocus2 = savedFocus[1];
    PlayerSlots[0] = PlayerSlots[1] = nullptr;
}

// A beast's buck request is the take-over's exit button: jump with "takeover_jumptoexit", the
// switch button without it.
TEST_F(SpecialControlTest, ABeastBucksOnTheTakeOversExitButton)
{
    // A bucking type whose model has the "buck" animation.
    Text("buck_rider\n");
    static const char* const kNames[] = {"walk", "buck"};
    CharAnim_SetActionNameTables(kNames, 2, nullptr);
    actiontest::TypeAnims model{0, 1};
    model.Give(c.get());
    model.Add(1, 1.0f);
    const uint8_t saved = gGameConfig.takeOverJumpToExit;
    std::vector<int32_t> bucked;
    for (const uint8_t jumpToExit : {uint8_t(0), uint8_t(1)}) {
        gGameConfig.takeOverJumpToExit = jumpToExit;
        for (const uint32_t button : {gCharButtons.jump, gCharButtons.switchButton}) {
            Character_SetAction(&c->typeBlock.action, -1);
            Press(button, button);
            CharControl_Beast(c.get());
            bucked.push_back(c->typeBlock.action.id == kActionBuck);
        }
    }
    gGameConfig.takeOverJumpToExit = saved;
    CharAnim_SetActionNameTables(nullptr, 0, nullptr);
    EXPECT_EQ(bucked, (std::vector<int32_t>{0, 1, 1, 0}));
}
