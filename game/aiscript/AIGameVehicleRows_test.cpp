// Script rows on vehicle characters, run through the game's action table with
// a real character pool, the vehicle manager's request entries, ride seats and
// AI locators and locator sets.

#include "game/aiscript/AIGameScriptSupport_test.h"

#include "game/characters/CharLights.h"
#include "game/characters/Coupling.h"
#include "game/actions/SpecialMoves.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/basics/GameMaths.h"
#include "game/actions/RideSeats.h"
#include "game/vehicles/VehicleInstance.h"
#include "game/vehicles/VehicleManager.h"
#include "game/vehicles/VehicleRequests.h"
#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AISystem.h"
#include "gameapi/framework/ShortString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <optional>

namespace {

// Runs script rows by name through AIGame_ActionTable and checks what they leave in characters,
// vehicles, ride seats and the script instance. SetUp saves the globals the rows work on and
// points them at fixture data, then fills a pool with the caller, Truck, and a second character,
// Trailer. A test passes its words to Run, or to RunLevel for a script without a caller; both end
// in Call, which looks the row up and invokes its handler. Locator and Vehicle add the level data
// or manager a row needs. TearDown puts the saved globals back, since they would otherwise point
// into a dead fixture.
class AIGameVehicleRows : public ::testing::Test {
protected:
    void SetUp() override
    {
        keptList_ = gCharList;
        keptListCount_ = gCharListCount;
        // The character list becomes this one record, whose parameters also live in the fixture.
        // The tests can therefore change a type flag or speed through params_ and have it seen
        // through entry_.
        entry_.params = &params_;
        // Base for the speeds expected from the catch-up row: a scale of 2 gives 8, a scale of
        // 0.25 gives 1.
        params_.runSpeed = 4.0f;
        gCharList = &entry_;
        gCharListCount = 1;
        // Slots and seats are copied whole because tests overwrite single elements in place; the
        // list and the manager are swapped by pointer.
        std::memcpy(keptSlots_, PlayerSlots, sizeof keptSlots_);
        std::memcpy(keptSeats_, gRideSeats, sizeof keptSeats_);
        keptManager_ = gVehicleManager;
        system_.levelData = &data_;
        characters_.emplace(true);
        self_ = characters_->Add("Truck", kCharInUse | kCharActive);
        other_ = characters_->Add("Trailer", kCharInUse | kCharActive);
    }
    void TearDown() override
    {
        // The pool goes first, while the list, seats and manager the tests used are still in
        // place. The fixture's own manager outlives this function, but by then the global no
        // longer points to it.
        characters_.reset();
        gVehicleManager = keptManager_;
        gVehiclePathPushForce = 0.0f;
        std::memcpy(gRideSeats, keptSeats_, sizeof keptSeats_);
        std::memcpy(PlayerSlots, keptSlots_, sizeof keptSlots_);
        gCharList = keptList_;
        gCharListCount = keptListCount_;
    }
    // The caller is Truck. A first of 1 stands for the row's first call; tests pass 0 to show that
    // a row ignores later calls.
    int32_t Run(const char* row, std::vector<std::string> words, int32_t first = 1) { return Call(row, words, first, self_); }
    // A level script: no caller.
    int32_t RunLevel(const char* row, std::vector<std::string> words) { return Call(row, words, 1, nullptr); }
    // Takes the words by value because handlers receive writable char pointers, which point
    // straight into these strings and stay valid until the call returns.
    int32_t Call(const char* row, std::vector<std::string> words, int32_t first, CharacterInstance* who)
    {
        const AIScriptCommand* entry = nullptr;
        // The table ends at a row with a null name. The search stops at the first match, so an
        // earlier row would win over a later one of the same name.
        for (const AIScriptCommand* r = AIGame_ActionTable; r->name && !entry; ++r)
            if (std::strcmp(r->name, row) == 0)
                entry = r;
        EXPECT_NE(entry, nullptr) << row;
        // EXPECT_NE records the failure but carries on, so this return keeps a misspelt row name
        // from dereferencing null.
        if (!entry)
            return -1;
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        // A null character becomes a null creature, which is how a handler recognises a level
        // script.
        return entry->handler(&system_, &instance_, who ? &who->ai.creature : nullptr, argv.data(),
                              int32_t(argv.size()), first);
    }
    // Places a locator at height 0 and appends it to the level data, where rows find it by name.
    // Headings count 65536 to a full turn, so 16384 is 90 degrees.
    AIConvexLocator* Locator(const char* name, float x, float z, int32_t heading = 0)
    {
        auto* l = new AIConvexLocator(-1);
        l->SetName(name);
        const float at[3] = {x, 0.0f, z};
        l->SetPosition(at);
        l->heading = heading;
        l->radius = 1.0f;
        data_.locators.Append(l);
        return l;
    }
    // A vehicle of the manager driven by the character.
    VehicleInstance* Vehicle(CharacterInstance* c)
    {
        // Replaces any manager from an earlier call, so a vehicle pointer obtained before a second
        // call in the same test would dangle.
        manager_ = std::make_unique<VehicleManager>();
        gVehicleManager = manager_.get();
        manager_->flags = VEHICLE_MANAGER_LOADED;
        VehicleInstance* vi = &manager_->instances[0];
        vi->character = c;
        // The vehicle is entered in the active list as well as in the instance array, with the
        // count raised to match.
        manager_->active[manager_->activeCount++] = vi;
        return vi;
    }

    CharListEntry* keptList_ = nullptr;
    int32_t keptListCount_ = 0;
    CharListEntry entry_{};
    CharacterParams params_{};
    CharacterInstance* keptSlots_[kMaxPlayers] = {};
    RideSeat keptSeats_[kRideSeats];
    VehicleManager* keptManager_ = nullptr;
    std::unique_ptr<VehicleManager> manager_;
    AIManager data_;
    AISystem system_{};
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterInstance* self_ = nullptr;
    CharacterInstance* other_ = nullptr;
    AIScriptInstance instance_{};
};

TEST_F(AIGameVehicleRows, LockAndBoundaryWordsOnTheOwnOrTheNamedCharacter)
{
    constexpr uint32_t kLocked = 0x80;
    struct Case {
        std::vector<std::string> words;
        int32_t first;
        CharacterInstance* target;
        bool locked;
    };
    // The cases run in order on the same characters and build on each other. The second expects
    // the lock set by the first to survive, which shows that FALSE did nothing on a later call;
    // the fourth locks again what the third released.
    const Case cases[] = {
        {{}, 1, self_, true},
        {{"FALSE"}, 0, self_, true}, // first call only
        {{"FALSE"}, 1, self_, false},
        {{"TRUE"}, 1, self_, true},
        {{"character=Trailer"}, 1, other_, true},
        {{"character=Trailer", "false"}, 1, other_, false},
    };
    for (const Case& c : cases) {
        Run("VLockToPosition", c.words, c.first);
        EXPECT_EQ((c.target->vehicleFlags & kLocked) != 0, c.locked) << (c.words.empty() ? "" : c.words.back());
    }
    // Trailer was unlocked by the last case, so a TRUE that reached it by mistake would change
    // these flags. The row still returns 1 for an unknown name.
    const uint32_t before = other_->vehicleFlags;
    EXPECT_EQ(Run("VLockToPosition", {"character=Nobody", "TRUE"}), 1);
    EXPECT_EQ(other_->vehicleFlags, before) << "an unknown name gives none";

    // Layer 5 switched off (no word, "TRUE", "ON") sets the vehicle flag bit 8; on ("FALSE", "OFF") clears it.
    constexpr uint32_t kLayerOff = 0x100;
    // This switch lives in flags5508, not in the vehicleFlags word that holds the lock. The runs
    // alternate between setting and clearing, so from the second on each has to undo the one
    // before.
    Run("PhysicsBoundrary", {});
    EXPECT_NE(self_->flags5508 & kLayerOff, 0u) << "no word: the layer switch with 0";
    Run("PhysicsBoundrary", {"OFF"});
    EXPECT_EQ(self_->flags5508 & kLayerOff, 0u);
    Run("PhysicsBoundrary", {"ON"});
    EXPECT_NE(self_->flags5508 & kLayerOff, 0u);
    Run("PhysicsBoundrary", {"FALSE"});
    EXPECT_EQ(self_->flags5508 & kLayerOff, 0u);
}

TEST_F(AIGameVehicleRows, VehicleRequestsReachTheVehicle)
{
    VehicleInstance* vi = Vehicle(self_);
    // Starting both rates at 1 tells a rate that was kept from one overwritten with 0.
    vi->turnRates[0] = vi->turnRates[1] = 1.0f;
    Run("SetVehicleTurnRates", {"TurnRate2=6.5"});
    EXPECT_FLOAT_EQ(vi->turnRates[0], 1.0f) << "a missing rate is 0, which keeps it";
    EXPECT_FLOAT_EQ(vi->turnRates[1], 6.5f);
    Run("SetVehicleTurnRates", {"TurnRate1=2", "TurnRate2=3"}, 0);
    EXPECT_FLOAT_EQ(vi->turnRates[0], 1.0f) << "first call only";

    Run("SetVehicleMaxVelocity", {"MaxVelocity=25"});
    EXPECT_FLOAT_EQ(vi->baseTopSpeed, 25.0f);
    // The strength lands in a global rather than in the vehicle, which is why TearDown resets it
    // to 0.
    Run("SetVehicleCurrentSpline", {"CurrentSpline=river", "Strength=7.5"});
    EXPECT_FLOAT_EQ(gVehiclePathPushForce, 7.5f);

    Run("SetMinVehicleVelocity", {"minVel=9"});
    EXPECT_FLOAT_EQ(vi->boostTimer, 0.0f) << "not a vehicle body";
    // Bit 20 makes the character count as a vehicle body. The same row was ignored just before;
    // now, with no words, it gives the defaults of speed 3 for 2 seconds.
    self_->flags4548 |= 1u << 20;
    Run("SetMinVehicleVelocity", {});
    EXPECT_FLOAT_EQ(vi->boostSpeed, 3.0f);
    EXPECT_FLOAT_EQ(vi->boostTimer, 2.0f);
    // A new request replaces the boost that is still pending, both speed and time.
    Run("SetMinVehicleVelocity", {"minVel=9", "time=0.5"});
    EXPECT_FLOAT_EQ(vi->boostSpeed, 9.0f);
    EXPECT_FLOAT_EQ(vi->boostTimer, 0.5f);
}

TEST_F(AIGameVehicleRows, HeadlightWordsApplyToTheSelectedRecordInOrder)
{
    // Words take effect from left to right on the record chosen by the latest headlight_ix, so
    // red=1 comes too early to have a target.
    Run("SetHeadlights", {"red=1", "headlight_ix=2", "green=0.5", "arc=60", "x_ang=90", "flash_on_time=0.25",
                          "flash_off_time=0.75"});
    const CharHeadlight& h = self_->headlights[2];
    EXPECT_FLOAT_EQ(h.red, 0.0f) << "a word before any selection is ignored";
    EXPECT_FLOAT_EQ(h.green, 0.5f);
    // The arc is stored as a cosine: 60 degrees becomes 0.5, compared with a tolerance for
    // rounding. The angle is stored in 65536ths of a turn, so 90 degrees becomes 16384.
    EXPECT_NEAR(h.arcCos, 0.5f, 1e-5f);
    EXPECT_EQ(h.xAngle, uint16_t(90 * 182.04445f));
    EXPECT_FLOAT_EQ(h.flashOnTime, 0.25f);
    EXPECT_FLOAT_EQ(h.flashOffTime, 0.75f);
    for (int32_t i : {0, 1, 3, 4})
        EXPECT_FLOAT_EQ(self_->headlights[i].red, 0.0f) << i;

    // Valid indices run from 0 to 4. Neither 5 nor -1 may select a record: clamping -1 to 0, for
    // example, would leave blue at 1 in record 0.
    Run("SetHeadlights", {"headlight_ix=5", "blue=1", "headlight_ix=-1", "blue=1", "headlight_ix=4", "blue=0.25"});
    EXPECT_FLOAT_EQ(self_->headlights[4].blue, 0.25f);
    for (int32_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(self_->headlights[i].blue, 0.0f) << "out of range selects none: " << i;
    Run("SetHeadlights", {"headlight_ix=0", "red=1"}, 0);
    EXPECT_FLOAT_EQ(self_->headlights[0].red, 0.0f) << "first call only";
}

TEST_F(AIGameVehicleRows, HeadlightWordsChangeTheLightsTheCharacterShows)
{
    CharLightSet* lights = CharLights_SetOf(self_);
    // Fatal, unlike the EXPECT checks, because the set is dereferenced on the next line.
    ASSERT_NE(lights, nullptr);
    // The effect starts from its defaults with only the locator changed. Red and the locator have
    // no word in the row below, so they must come through at 2 and 3.
    lights->effects[2] = CharLightEffect{};
    lights->effects[2].locator = 3;
    Run("SetHeadlights", {"headlight_ix=2", "green=0.5", "arc=60", "x_ang=90", "flash_on_time=0.25",
                          "flash_off_time=0.75"});
    const CharLightEffect& e = lights->effects[2];
    EXPECT_FLOAT_EQ(e.colour[0], 2.0f) << "a value the words leave alone keeps the type's";
    EXPECT_FLOAT_EQ(e.colour[1], 0.5f);
    EXPECT_NEAR(e.cone, 0.5f, 1e-5f);
    EXPECT_EQ(e.pitch, uint16_t(90 * 182.04445f));
    EXPECT_FLOAT_EQ(e.blinkOn, 0.25f);
    EXPECT_FLOAT_EQ(e.blinkOff, 0.75f);
    EXPECT_EQ(e.locator, 3);
    // Light sets are reached through their character, so they are dropped here while the pool
    // still holds it.
    CharLights_ForgetAll();
}

TEST_F(AIGameVehicleRows, CoupleAndUncoupleAPair)
{
    Run("CoupleVehicles", {"attached=Trailer"});
    EXPECT_EQ(self_->coupledObject, nullptr) << "no join locator";
    // The bare words each add a coupling flag, and the exact comparison below also rules out extra
    // flags.
    Run("CoupleVehicles", {"attached=Trailer", "locator=3", "couple_point=1", "dont_rotate_coupled", "always_tag_main"});
    EXPECT_EQ(self_->coupledObject, other_);
    EXPECT_EQ(self_->coupleLocator, 3);
    EXPECT_EQ(self_->couplePoint, 1);
    EXPECT_EQ(self_->couplingFlags, kCoupleDontRotate | kCoupleAlwaysTagMain);

    // Run by a character, the words are ignored: its own trailer goes.
    CharacterInstance* third = characters_->Add("Cart", kCharInUse | kCharActive);
    // This makes a chain: Cart tows Truck, which still tows Trailer. The uncouple row could
    // therefore release either link, and the checks show which one it picked.
    Character_Couple(third, self_, 0, -1);
    Run("UncoupleVehicles", {"body=Cart", "trailer=Truck"});
    EXPECT_EQ(self_->coupledObject, nullptr);
    EXPECT_EQ(third->coupledObject, self_) << "the named pair stays";
    RunLevel("UncoupleVehicles", {"body=Cart", "trailer=Truck"});
    EXPECT_EQ(third->coupledObject, nullptr) << "a level script uncouples the named pair";

    // The trailer named after the instance's locator set.
    CharacterInstance* car = characters_->Add("Train_car", kCharInUse | kCharActive);
    auto* line = new AIConvexLocatorSet;
    line->name = ShortString_Create("Train");
    data_.locatorSets.Append(line);
    // The trailer's name is the set's name followed by the word's value: "Train" and "_car" give
    // "Train_car".
    instance_.locatorSet = line;
    Run("CoupleVehicles", {"body=Cart", "trailer_frombodyname=_car", "locator=0", "rear_wheel_drive"});
    EXPECT_EQ(third->coupledObject, car);
    EXPECT_EQ(third->couplingFlags, kCoupleRearWheelDrive);
    instance_.locatorSet = nullptr;
}

TEST_F(AIGameVehicleRows, ANamedTrailerIsTakenOnlyWhenItsTypeCanBeTowed)
{
    CharacterInstance* body = characters_->Add("Cart", kCharInUse | kCharActive);
    // The type check applies to trailer=. The attached= word in the previous test coupled this
    // same typeless character without it. The three runs add one condition at a time: no type, a
    // type without the flag, a type with it.
    Run("CoupleVehicles", {"body=Cart", "trailer=Trailer", "locator=2"});
    EXPECT_EQ(body->coupledObject, nullptr) << "a character without a type is refused";
    other_->entry = &entry_;
    Run("CoupleVehicles", {"body=Cart", "trailer=Trailer", "locator=2"});
    EXPECT_EQ(body->coupledObject, nullptr) << "a type without \"can_be_towed\" is refused";
    params_.flagWords[kFlagWordB] |= 1u; // "can_be_towed"
    Run("CoupleVehicles", {"body=Cart", "trailer=Trailer", "locator=2"});
    EXPECT_EQ(body->coupledObject, other_);
    EXPECT_EQ(body->coupleLocator, 2);
    other_->entry = nullptr;
}

TEST_F(AIGameVehicleRows, RideObjectsWithinReachOfTheirMountPoint)
{
    // Without a caller the ride rows return 0. With one they return 1 even when no seat is in
    // reach, so the tests look at the seat rather than at the result.
    EXPECT_EQ(RunLevel("GetInRideObject", {}), 0) << "no character";
    EXPECT_EQ(RunLevel("GetOutRideObject", {}), 0);
    Seats_Clear();
    GizmoObstacle crank;
    RideSeat& seat = gRideSeats[1];
    seat.object = &crank;
    seat.state = 1;
    seat.radius = 1.0f;
    const float mount[3] = {3.0f, 0.0f, 0.0f};
    // The mount point is 3 units along x with a reach of 1. From x 0 the character is too far
    // away; moving its centre to 2.5 leaves a distance of 0.5.
    std::memcpy(seat.offset, mount, sizeof mount);

    const int16_t keptRide = gSpecialMoveActions.rideObject;
    // The ride action's id is a variable, not a constant, so the test gives it a value of its own
    // and restores it at the end.
    gSpecialMoveActions.rideObject = 103;
    EXPECT_EQ(Run("GetInRideObject", {}), 1);
    EXPECT_EQ(seat.occupant, nullptr) << "out of reach";
    self_->centre[0] = 2.5f;
    EXPECT_EQ(Run("GetInRideObject", {}), 1);
    EXPECT_EQ(seat.occupant, self_);
    EXPECT_EQ(self_->riddenObject, &seat);
    EXPECT_EQ(self_->typeBlock.action.id, gSpecialMoveActions.rideObject);
    EXPECT_EQ(self_->typeBlock.action.object, &crank) << "the seat's frame finds its rider";
    const float keptFrame = Game_FrameTime;
    // One-second frames let a single update take the rider into mounting and, later, a single
    // update finish the dismount.
    Game_FrameTime = 1.0f;
    RideObject_Update(nullptr, self_);
    EXPECT_EQ(self_->typeBlock.action.subState, 1) << "mounting";

    // Getting out is the ride's dismount: the seat frees itself once it has played.
    self_->rideSlot = 2;
    EXPECT_EQ(Run("GetOutRideObject", {}), 1);
    EXPECT_EQ(self_->riddenObject, nullptr);
    EXPECT_EQ(self_->rideState, 3);
    EXPECT_EQ(self_->rideSlot, -1);
    EXPECT_EQ(self_->typeBlock.action.id, gSpecialMoveActions.rideObject);
    EXPECT_EQ(self_->typeBlock.action.subState, 3);
    // The row has already cleared the character's side of the ride; it is this update that ends
    // the action and empties the seat.
    RideObject_Update(nullptr, self_);
    EXPECT_EQ(self_->typeBlock.action.id, -1);
    EXPECT_EQ(seat.occupant, nullptr);
    // Not riding: only the ride fields change.
    self_->typeBlock.action.id = 5;
    EXPECT_EQ(Run("GetOutRideObject", {}), 1);
    EXPECT_EQ(self_->typeBlock.action.id, 5);
    Game_FrameTime = keptFrame;
    // The seat array is global and the obstacle is a local, so the pointer is cleared before the
    // obstacle goes out of scope.
    seat.object = nullptr;
    gSpecialMoveActions.rideObject = keptRide;
}

TEST_F(AIGameVehicleRows, BallooningStartsAtTheSetsFirstLocator)
{
    EXPECT_EQ(RunLevel("SetBallooning", {"locator_set=Sky"}), 0);
    // An unknown set still returns 1 but starts nothing; 0 is the answer to a missing caller.
    EXPECT_EQ(Run("SetBallooning", {"locator_set=Sky"}), 1);
    EXPECT_NE(self_->typeBlock.action.id, kActionBallooning) << "no such set";

    AIConvexLocator* start = Locator("Launch", 6.0f, -2.0f, 16384);
    AIConvexLocator* next = Locator("Drift", 9.0f, 0.0f);
    auto* sky = new AIConvexLocatorSet;
    sky->name = ShortString_Create("Sky");
    data_.locatorSets.Append(sky);
    // The order of adding decides the start: Launch goes in first, so its position and heading are
    // the ones expected on the character.
    AIConvexLocatorSet_AddLocator(sky, start);
    AIConvexLocatorSet_AddLocator(sky, next);

    EXPECT_EQ(Run("SetBallooning", {"locator_set=Sky"}), 1);
    EXPECT_EQ(instance_.locatorSet, sky);
    EXPECT_EQ(instance_.locator, start);
    EXPECT_FLOAT_EQ(self_->position[0], 6.0f);
    EXPECT_FLOAT_EQ(self_->position[2], -2.0f);
    EXPECT_EQ(self_->typeBlock.action.id, kActionBallooning);
    EXPECT_EQ(self_->targetYaw, 16384);
    Run("SetBallooning", {"FALSE"});
    EXPECT_EQ(self_->typeBlock.action.id, -1);
}

TEST_F(AIGameVehicleRows, CatchupSpeedScalesTheBaseSpeedByTheLead)
{
    Locator("Finish", 0.0f, 0.0f);
    CharacterInstance* player = characters_->Add("Hero", kCharInUse | kCharActive);
    PlayerSlots[0] = player;
    // The finish is at z 0, so z is the distance left to go and the player has 20. At 30 the truck
    // trails by 10, more than the range of 5, and gets 4 * 2 = 8. At 12 it leads by 8 and gets 4 *
    // 0.25 = 1. At 23 and 17 the gap is 3, so the speed stays 4.
    player->position[2] = 20.0f;
    struct Case {
        float z;
        float speed;
        const char* why;
    };
    const Case cases[] = {
        {30.0f, 4.0f * 2.0f, "behind beyond the range: faster"},
        {12.0f, 4.0f * 0.25f, "ahead beyond the range: slower"},
        {23.0f, 4.0f, "within the range"},
        {17.0f, 4.0f, "within the range ahead"},
    };
    for (const Case& c : cases) {
        self_->position[2] = c.z;
        Run("SetCatchupSpeed", {"EndLocator=Finish", "range=5", "maxSpeedScale=2", "minSpeedScale=0.25"});
        EXPECT_FLOAT_EQ(self_->catchupSpeed, c.speed) << c.why;
    }
    // With no range given, trailing by 1 is already too far, and the default scale of 1.5 gives 6.
    self_->position[2] = 21.0f;
    Run("SetCatchupSpeed", {"EndLocator=Finish"});
    EXPECT_FLOAT_EQ(self_->catchupSpeed, 4.0f * 1.5f) << "range 0, the default faster scale";
    // Zeroed so that any speed written by the two runs below would show; without an end locator or
    // a first player the row leaves the field alone.
    self_->catchupSpeed = 0.0f;
    Run("SetCatchupSpeed", {"EndLocator=Nowhere"});
    EXPECT_FLOAT_EQ(self_->catchupSpeed, 0.0f) << "no end locator";
    PlayerSlots[0] = nullptr;
    Run("SetCatchupSpeed", {"EndLocator=Finish"});
    EXPECT_FLOAT_EQ(self_->catchupSpeed, 0.0f) << "no first player";
}

TEST_F(AIGameVehicleRows, CreateRailCreatureNeedsATypeAndASceneSpecial)
{
    // Both runs return 1, so the character count is what shows that nothing was created. The first
    // names a driver type that is not in the list, the second gives none at all.
    const int32_t before = gCharacterCount;
    EXPECT_EQ(Run("CreateRailCreature", {"driver_type=Nothing", "obj=rail_1"}), 1);
    EXPECT_EQ(Run("CreateRailCreature", {"obj=rail_1", "addtoset=3"}), 1);
    EXPECT_EQ(gCharacterCount, before) << "nothing made without a driver type and a special";
}

} // namespace
