// The script rows on obstacles, special gizmos, socks, draw layers, balloons
// and gizmo avoidance, run by name through the action table on a level gizmo
// system holding real obstacles that play the level's real animation sets.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/aiscript/AIGameScriptSupport_test.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterHits.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSuperLayers.h"
#include "game/gizmos/GizmoAvoid.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoTestSupport_test.h"
#include "game/gizmos/ObstacleSetsTestSupport_test.h"
#include "game/levels/GameWorld.h"
#include "gameapi/scene/Socks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

// The order of the rows matters: a row's position is its type id, and the tests fetch obstacles
// from manager 1 and blow-ups from manager 2. The null row ends the table.
constexpr GizmoTypeTableRow kTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                        {GizObstacle_Register, nullptr},
                                        {Blowup_Register, nullptr},
                                        {nullptr, nullptr}};

using gizmo_test::ObstacleSets;

// Where the set's object stands: at its start, its end or between.
std::string Where(const GameAnimSet* set)
{
    // Reads the time of the set's first object only. Times at or past a limit count as that end,
    // so the answer does not hang on an exact frame in between.
    const GameAnimObj* o = set->objects;
    const float t = o->special->GetAnimTime();
    return t <= o->startFrame ? "start" : t >= o->endFrame ? "end" : "between";
}

// What a row left the obstacle's set doing: playing one way from where it
// stood, stopped, or resting where it stands.
std::string Outcome(const GizmoObstacle* o)
{
    // A set with an updating node is playing, and the sign of its speed gives the direction, as in
    // "back from between". Otherwise the text tells a set that was stopped from one that merely
    // rests, as in "stopped at between" against "at between".
    GameAnimSet* set = o->animSetPtr;
    if (set->updatingNode)
        return std::string(GameAnimSet_GetSpeed(set) < 0.0f ? "back" : "forward") + " from " + Where(set);
    return std::string(ObstacleSets::Stopped(o) ? "stopped " : "") + "at " + Where(set);
}

// Runs each row against a fresh level system, with the global type ids and obstacle hooks replaced
// for the test and put back afterwards. The animation sets and the character pool belong to the
// fixture.
class AIGameObstacleRows : public gizmo_test::GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kTypes; }
    void SetUp() override
    {
        // The globals are saved before the base SetUp runs, so TearDown restores the values from
        // before the fixture did anything.
        keptObstacleType_ = GizmoObstacle_TypeId;
        keptSpecialType_ = gGizmoSpecialType;
        keptBlowUpType_ = gBlowUpTypeId;
        keptHooks_ = gGizmoObstacle;
        GizmoFixture::SetUp();
        // These ids must match the row positions in kTypes. gGizmoSpecialType is left alone here,
        // and the test that needs it sets it itself.
        GizmoObstacle_TypeId = 1;
        gBlowUpTypeId = 2;
        gGizmoObstacle = {};
        sets_ = std::make_unique<ObstacleSets>(world);
        characters_.emplace(true);
        pool_ = characters_->pool;
        ASSERT_NE(pool_, nullptr);
    }
    void TearDown() override
    {
        // The characters go first, while the gizmos that myGizmo may refer to still exist. The
        // sets go last because obstacles point to them through animSetPtr.
        characters_.reset();
        gGizmoObstacle = keptHooks_;
        GizmoObstacle_TypeId = keptObstacleType_;
        gGizmoSpecialType = keptSpecialType_;
        gBlowUpTypeId = keptBlowUpType_;
        GizmoFixture::TearDown();
        sets_.reset(); // after the obstacles
    }
    // Makes an obstacle in manager 1, names it, gives it a set and parks it between its ends. From
    // there a play forwards, a play backwards and a jump to either end all give different
    // outcomes. Returns null if the gizmo could not be made.
    GizmoObstacle* Obstacle(const char* name)
    {
        auto* g = dynamic_cast<GizmoObstacle*>(
            GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 1), &world, nullptr, 0, 0));
        if (g) {
            // Copies at most one byte less than the array holds, leaving the last byte as creation
            // left it.
            std::strncpy(g->name, name, sizeof g->name - 1);
            sets_->Give(g);
            ObstacleSets::PutAt(g, kGameAnimBetween);
        }
        return g;
    }
    CharacterInstance* Character(const char* typeName)
    {
        return characters_->Add(typeName, kCharInUse | kCharActive);
    }
    // Runs a row by its script name. A null self stands for a level script, which has no creature,
    // and first = 0 stands for a later call of the same line. A result of -1 fails the test with
    // the row's name.
    int32_t Run(const char* row, std::vector<std::string> words, CharacterInstance* self = nullptr, int32_t first = 1)
    {
        const int32_t done = AIGameTest_RunRow(row, std::move(words), &instance_, self ? &self->ai.creature : nullptr,
                                               first);
        EXPECT_NE(done, -1) << row;
        return done;
    }

    AIScriptInstance instance_{};
    std::unique_ptr<ObstacleSets> sets_;
    // Holds the values TearDown puts back. SetUp overwrites the -1 defaults before anything else
    // happens.
    int32_t keptObstacleType_ = -1, keptSpecialType_ = -1, keptBlowUpType_ = -1;
    GizmoObstacleHooks keptHooks_{};
    std::optional<AIGameTestCharacterPool> characters_;
    CharacterPool* pool_ = nullptr;
};

TEST_F(AIGameObstacleRows, PlayWordsChooseTheDirectionTheSnapAndTheStayBits)
{
    GizmoObstacle* door = Obstacle("door");
    ASSERT_NE(door, nullptr);
    // Both speeds are equal, so a difference between two outcomes comes from the words and not
    // from the obstacle.
    door->forwardSpeed = door->returnSpeed = 1.0f;
    struct Case {
        const char* row;
        std::vector<std::string> words;
        const char* outcome; // from between its ends
        uint32_t stay;
    } cases[] = {
        {"PlayObstacle", {"name=door"}, "forward from between", 0},
        {"PlayObstacle", {"name=door", "stayopen"}, "forward from between", kAIGameObstacleStayOpen},
        // Staying shut plays it backwards and marks it not triggerable.
        {"PlayObstacle", {"name=door", "stayshut"}, "back from between", kAIGameObstacleStayShut},
        {"PlayGizObstacle", {"name=door", "backwards", "SNAP"}, "at start", 0},
        {"PlayGizObstacle", {"name=door", "SNAP"}, "at end", 0},
        {"PlayObstacle", {"name=door", "RESET"}, "forward from start", 0},
        {"PlayObstacle", {"name=door", "backwardsly"}, "forward from between", 0}, // words are whole
        {"PlayObstacle", {"name=gate"}, "at between", kAIGameObstacleStayOpen | kAIGameObstacleStayShut}, // none of that name
    };
    for (const Case& c : cases) {
        // Putting the door back between its ends makes the cases independent of each other, so
        // they can be reordered or extended freely.
        ObstacleSets::PutAt(door, kGameAnimBetween);
        // Both stay bits start out set, so a case that expects 0 proves the row cleared them. The
        // unrelated 0x4 has to survive every case. For "name=gate" the door is not the target and
        // keeps both bits.
        door->runtimeFlags = 0x4 | kAIGameObstacleStayOpen | kAIGameObstacleStayShut;
        EXPECT_EQ(Run(c.row, c.words), 1);
        EXPECT_EQ(Outcome(door), c.outcome) << c.row << " " << c.words.back();
        EXPECT_EQ(door->runtimeFlags, 0x4u | c.stay) << c.words.back();
    }
    // Later calls of the line do nothing.
    ObstacleSets::PutAt(door, kGameAnimBetween);
    // Passes 0 for first. The row still answers 1 for done, but the door stays where it was put.
    EXPECT_EQ(AIGameTest_RunRow("PlayObstacle", {"name=door"}, &instance_, nullptr, 0), 1);
    EXPECT_EQ(Outcome(door), "at between");
}

TEST_F(AIGameObstacleRows, TheCallersOwnObstacleWithMyGizmo)
{
    // The line names the door while the caller owns the hatch, so the stay-open bit shows which of
    // the two the row picked.
    GizmoObstacle* door = Obstacle("door");
    GizmoObstacle* mine = Obstacle("hatch");
    CharacterInstance* self = Character("guard");
    // The character refers to its gizmo by handle, which TargetObstacle turns back into an
    // obstacle.
    self->myGizmo = Gizmo_Handle(mine);
    Run("PlayObstacle", {"name=door", "my_gizmo", "stayopen"}, self);
    EXPECT_EQ(mine->runtimeFlags & kAIGameObstacleStayOpen, kAIGameObstacleStayOpen);
    EXPECT_EQ(door->runtimeFlags & kAIGameObstacleStayOpen, 0u);
    // Without a character "my_gizmo" gives nothing and the named one plays.
    Run("PlayObstacle", {"name=door", "my_gizmo", "stayopen"});
    EXPECT_EQ(door->runtimeFlags & kAIGameObstacleStayOpen, kAIGameObstacleStayOpen);
}

TEST_F(AIGameObstacleRows, TriggerAndLoopSwitchesStopAndEnd)
{
    GizmoObstacle* door = Obstacle("door");
    struct Case {
        const char* row;
        std::vector<std::string> words;
        // The whole word of runtime flags is compared, so a row that touched some other bit would
        // fail as well.
        uint32_t flags;
    } cases[] = {
        {"AlwaysTriggerObstacle", {"name=door"}, kAIGameObstacleStayOpen},
        {"AlwaysTriggerObstacle", {"name=door", "FALSE"}, 0},
        {"CanTriggerObstacle", {"name=door", "FALSE"}, kAIGameObstacleStayShut},
        {"CanTriggerObstacle", {"name=door"}, 0},
        {"StopObstacleLooping", {"name=door", "FALSE"}, kAIGameObstacleLooping},
        {"StopObstacleLooping", {"name=door"}, 0},
    };
    // Nothing is reset between cases, so their order matters. Each expected 0 shows that the row
    // cleared the bit the case before it had set: "AlwaysTriggerObstacle" sets stay-open, and the
    // next case with "FALSE" brings the flags back to 0.
    for (const Case& c : cases) {
        Run(c.row, c.words);
        EXPECT_EQ(door->runtimeFlags, c.flags) << c.row << " " << c.words.back();
    }
    EXPECT_EQ(Run("SetObstacleToEnd", {"name=door"}), 1);
    EXPECT_EQ(Outcome(door), "at end");
    // The door is put into forward play first, so that there is something to stop. "stopped at
    // between" then shows it halts where it stands and does not run on to an end.
    ObstacleSets::PutAt(door, kGameAnimForwards);
    EXPECT_EQ(Run("StopObstacle", {"name=door"}), 1);
    EXPECT_EQ(Outcome(door), "stopped at between");
    // Moving the door off its end matters here: if it were still there, a wrong jump to the end
    // could not be seen.
    ObstacleSets::PutAt(door, kGameAnimBetween);
    EXPECT_EQ(Run("SetObstacleToEnd", {"name=nothing"}), 1);
    EXPECT_EQ(Outcome(door), "at between");
}

TEST_F(AIGameObstacleRows, SpecialGizmosPlayTheirSetsBothWays)
{
    // An obstacle stands in for the special: both carry a game animation set.
    gGizmoSpecialType = 1;
    GizmoObstacle* fan = Obstacle("fan");
    ASSERT_NE(fan, nullptr);
    struct Case {
        std::vector<std::string> words;
        const char* outcome; // from between its ends
    } cases[] = {
        {{"name=fan"}, "forward from between"},
        {{"name=fan", "Restart"}, "forward from start"},
        {{"name=fan", "SNAP"}, "at end"},
        {{"name=fan", "backwards"}, "back from between"},
        {{"name=fan", "backwards", "Restart"}, "back from end"},
        {{"name=fan", "backwards", "SNAP"}, "at start"},
        {{"name=fan2"}, "at between"},
    };
    // Each case starts between the ends, which tells a plain play from a restart: "backwards"
    // alone gives "back from between", and with "Restart" it gives "back from end". "name=fan2"
    // shows that a name must match in full.
    for (const Case& c : cases) {
        ObstacleSets::PutAt(fan, kGameAnimBetween);
        EXPECT_EQ(Run("PlayGizmoSpecial", c.words), 1);
        EXPECT_EQ(Outcome(fan), c.outcome) << c.words.back();
    }
    gGizmoSpecialType = -1; // no special type in the level: nothing
    ObstacleSets::PutAt(fan, kGameAnimBetween);
    Run("PlayGizmoSpecial", {"name=fan"});
    EXPECT_EQ(Outcome(fan), "at between");
}

// The row works on the global sock array, so a local one takes its place for the test.
TEST_F(AIGameObstacleRows, SocksByIndexOrNameInRangeOnly)
{
    SockRecord* kept = gGameSocks;
    SockRecord socks[SOCK_COUNT] = {};
    // The local array dies with this function, so the old pointer must be back before it returns.
    // The checks are EXPECTs, which do not leave the function early, so the last line is reached
    // even after a failure.
    gGameSocks = socks;
    Run("EnableSock", {"ix=3", "FALSE"});
    EXPECT_TRUE(socks[3].flags & SOCK_TURNED_OFF);
    // Without "FALSE" the row turns the sock on again by clearing the flag. That also leaves the
    // whole array clear for the loop below.
    Run("EnableSock", {"ix=3"});
    EXPECT_FALSE(socks[3].flags & SOCK_TURNED_OFF);
    for (const char* w : {"ix=40", "ix=-1", "FALSE"}) { // outside 0-31, and no index
        Run("EnableSock", {w, "FALSE"});
        // Looks at the whole array and not one entry, so an index that wrapped round onto another
        // sock would be caught.
        for (const SockRecord& s : socks)
            EXPECT_FALSE(s.flags & SOCK_TURNED_OFF) << w;
    }
    gGameSocks = kept;
}

TEST_F(AIGameObstacleRows, LayersAreSetRemovedAndClearedByNumber)
{
    CharacterInstance* self = Character("guard");
    CharacterInstance* other = Character("thief");
    // Layer 1 is already added and layers 3 and 5 already removed, so the clearing words have
    // something to clear and layer 5 shows that unnamed layers stay.
    self->addedLayers = 0x1;
    self->removedLayers = 0x4 | 0x10; // layers 3 and 5
    // The added mask goes from 0x1 to 0x80000003 by setting layers 2 and 32, then to 0x80000002 by
    // clearing layer 1. The removed mask goes from 0x14 to 0x1C by adding layer 4, then to 0x18 by
    // clearing layer 3.
    Run("SetLayer", {"set_layer=2", "set_layer=32", "clear_layer=1", "remove_layer=4", "clear_remove_layer=3"},
        self);
    EXPECT_EQ(self->addedLayers, 0x2u | 0x80000000u);
    // "clear_remove_layer=" also holds "remove_layer=": the clearing wins.
    EXPECT_EQ(self->removedLayers, 0x8u | 0x10u);
    // LayerBit turns 0, 33 and -1 into an empty mask, so both words keep the values of the step
    // before.
    Run("SetLayer", {"set_layer=0", "set_layer=33", "remove_layer=-1"}, self); // no such layers
    EXPECT_EQ(self->addedLayers, 0x2u | 0x80000000u);
    EXPECT_EQ(self->removedLayers, 0x18u);
    // Layer 7 is bit 6, or 0x40. It goes to the named character, and the caller's own mask must
    // not move.
    Run("SetLayer", {"character=thief", "set_layer=7"}, self);
    EXPECT_EQ(other->addedLayers, 0x40u);
    EXPECT_EQ(self->addedLayers, 0x2u | 0x80000000u);
    // An unknown name leaves the row without a target. It does not fall back to the caller, though
    // the caller was there to begin with.
    Run("SetLayer", {"character=nobody", "set_layer=7"}, self);
    EXPECT_EQ(self->addedLayers, 0x2u | 0x80000000u);
}

// Layers are numbered differently from "SetLayer": here layer n is bit n itself, so layer 3 is 0x8
// and not 0x4, and the accepted range is 1-31.
TEST_F(AIGameObstacleRows, SuperCharacterLayersAreSetAndClearedInBothWords)
{
    CharacterInstance* self = Character("guard");
    CharacterInstance* other = Character("thief");
    struct Case {
        CharacterInstance* who;
        std::vector<std::string> words;
        uint32_t layers; // of the target afterwards
    } cases[] = {
        {self, {"set_layer=3"}, 0x8},
        {self, {"set_layer=31"}, 0x80000008},
        {self, {"set_layer=3", "FALSE"}, 0x80000000},
        {self, {"set_layer=31", "isFALSEly"}, 0}, // "FALSE" anywhere in a word
        {self, {"set_layer=0"}, 0},               // outside 1-31: nothing
        {self, {"set_layer=32"}, 0},
        {other, {"character=thief", "set_layer=5"}, 0x20},
    };
    // The layers carry over from case to case. Setting 3 and then 31 gives 0x80000008, switching 3
    // off leaves 0x80000000, and switching 31 off leaves 0, so these cases must keep their order.
    for (const Case& c : cases) {
        EXPECT_EQ(Run("SuperCharSetLayer", c.words, self), 1);
        const CharacterSuperLayers* r = Character_SuperLayers(c.who);
        EXPECT_EQ(r->layers, c.layers) << c.words.back();
        // The draw layers and the animation mask are expected to change together, so both are held
        // to the same value.
        EXPECT_EQ(r->animationMask, c.layers) << c.words.back();
    }
    EXPECT_EQ(Character_SuperLayers(self)->layers, 0u) << "another's name leaves the caller alone";
    // An unknown name, a level script and a later call change nothing.
    EXPECT_EQ(Run("SuperCharSetLayer", {"character=nobody", "set_layer=2"}, self), 1);
    EXPECT_EQ(Run("SuperCharSetLayer", {"set_layer=2"}), 1);
    EXPECT_EQ(Run("SuperCharSetLayer", {"set_layer=2"}, self, 0), 1);
    EXPECT_EQ(Character_SuperLayers(self)->layers, 0u);
}

TEST_F(AIGameObstacleRows, LettingGoOfTheBalloonEndsOnlyTheBalloonAction)
{
    const HitActionIds keptIds = gHitActions;
    // The balloon action gets an id of its own, different from the 12 used first, so the row can
    // tell the two actions apart. The ids are copied beforehand and put back at the end.
    gHitActions.ballooning = 89;
    CharacterInstance* self = Character("floater");
    self->typeBlock.action.id = 12;
    EXPECT_EQ(Run("LetGoOfBalloon", {}, self), 1);
    EXPECT_EQ(self->typeBlock.action.id, 12) << "not ballooning: nothing";
    self->typeBlock.action.id = 89;
    // Passing 0 for first would make the other rows in the table of handlers return at once; this
    // one still acts, and the action becomes -1.
    EXPECT_EQ(Run("LetGoOfBalloon", {}, self, 0), 1) << "every call";
    EXPECT_EQ(self->typeBlock.action.id, -1);
    EXPECT_EQ(Run("LetGoOfBalloon", {}), 1) << "a level script";
    gHitActions = keptIds;
}

TEST_F(AIGameObstacleRows, AvoidanceIsSwitchedOnObstaclesAndBlowUpsByNameOrAll)
{
    WorldInfo* keptWorld = gCurrentWorld;
    // The avoidance rows find their gizmos through the current world, so it has to point to the
    // fixture's level. With a null world, as tried at the end, they do nothing.
    gCurrentWorld = &world;
    GizmoObstacle* door = Obstacle("door");
    // The capital letter is deliberate: "name=gate" must find this obstacle, while the blow-up row
    // has to be given "Crate" exactly.
    GizmoObstacle* gate = Obstacle("Gate");
    auto* crate = GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 2), &world, nullptr, 0, 0);
    ASSERT_NE(crate, nullptr);
    std::strncpy(crate->name, "Crate", sizeof crate->name - 1);
    struct Case {
        const char* row;
        std::vector<std::string> words;
        bool door, gate, crate;
    } cases[] = {
        {"SetObstacleAvoid", {"name=gate"}, false, true, false}, // names without regard to case
        {"SetObstacleAvoid", {"ALL"}, true, true, false},
        {"SetObstacleAvoid", {"ALL", "FALSE"}, false, false, false},
        {"SetObstacleAvoid", {"FALSE"}, false, false, false}, // neither "ALL" nor a name
        {"SetBlowUpAvoid", {"name=crate"}, false, false, false}, // blow-up names match case
        {"SetBlowUpAvoid", {"name=Crate"}, false, false, true},
        {"SetBlowUpAvoid", {"name=Gate"}, false, false, true}, // only the blow-up manager
        {"SetBlowUpAvoid", {"ALL", "FALSE"}, false, false, false},
        {"SetGizmoAvoid", {"name=DOOR"}, true, false, false}, // any managed type
        {"SetGizmoAvoid", {"name=crate"}, true, false, true},
        {"SetGizmoAvoid", {"name=door", "FALSE"}, false, false, true},
        {"SetGizmoAvoid", {"name=nothing"}, false, false, true},
    };
    // Avoidance carries over between cases, so the three flags are the state after the whole
    // sequence so far. For example, "name=Gate" given to the blow-up row changes nothing, and the
    // crate is still avoided from the case before.
    for (const Case& c : cases) {
        EXPECT_EQ(Run(c.row, c.words), 1);
        EXPECT_EQ(Gizmo_IsAvoided(door), c.door) << c.row << " " << c.words.front();
        EXPECT_EQ(Gizmo_IsAvoided(gate), c.gate) << c.row << " " << c.words.front();
        EXPECT_EQ(Gizmo_IsAvoided(crate), c.crate) << c.row << " " << c.words.front();
    }
    EXPECT_TRUE(door->flags & kGizmoActive) << "the other state bits stay";
    // Only the first call acts, and nothing without a level.
    Run("SetGizmoAvoid", {"name=door"}, nullptr, 0);
    EXPECT_FALSE(Gizmo_IsAvoided(door));
    gCurrentWorld = nullptr;
    Run("SetObstacleAvoid", {"ALL"});
    Run("SetGizmoAvoid", {"name=door"});
    EXPECT_FALSE(Gizmo_IsAvoided(door));
    gCurrentWorld = keptWorld;
}

// The row is tried on an intact blow-up, on names that find nothing and on one already blown up.
// Only the first of these may cost a hit.
TEST_F(AIGameObstacleRows, ABlowUpTakesAHitUntilItIsBlownUp)
{
    BlowUpData data;
    auto* b = dynamic_cast<BlowUp*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, 2), &world, nullptr, 0, 0));
    ASSERT_NE(b, nullptr);
    std::strncpy(b->name, "crate", sizeof b->name - 1);
    b->data = &data;
    // With more than one hit left, a single trigger cannot finish the gizmo, so the count going
    // from 3 to 2 shows exactly one hit was dealt.
    b->hitsLeft = 3;
    b->flags |= kGizmoActive;
    Run("TriggerBlowUp", {"name=crate"});
    EXPECT_EQ(b->hitsLeft, 2);
    Run("TriggerBlowUp", {"name=barrel"});
    // A line with no name reaches the lookup with a null name, and the crate must still be left
    // alone.
    Run("TriggerBlowUp", {});
    EXPECT_EQ(b->hitsLeft, 2);
    // The blown-up bit is set by hand, with 2 hits still left. That shows the row goes by the
    // state bit and not by the hit count.
    b->state |= kBlowUpBlownUp;
    Run("TriggerBlowUp", {"name=crate"});
    EXPECT_EQ(b->hitsLeft, 2);
    // The data is local to this test while the gizmo lives on until TearDown, so the pointer is
    // dropped before the data goes.
    b->data = nullptr;
}

} // namespace
