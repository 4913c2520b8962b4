// Flow-box commands called as the gizmo framework calls them, on a level
// gizmo system holding real obstacles and blow-ups and on a real flow graph.

#include "game/aiscript/AIGameFlowBoxActions.h"
#include "game/front-end/LevelEnd.h"

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/SockRules.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoCutscene.h"
#include "game/gizmos/GizmoHints.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/levels/GameWorld.h"
#include "game/levels/WorldLoad.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoSceneSpecialTestSupport_test.h"
#include "game/gizmos/LevelAnimSetsTestSupport_test.h"
#include "game/gizmos/GizmoTestSupport_test.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using gizmo_test::GizmoFixture;

// A row's position becomes its type index: the test gizmo is 0, obstacle 1, blow-up 2, hint 3,
// timer 4, cutscene 5 and special 6. The tests pass these numbers to Make as literals, so a new
// row belongs just before the null row that ends the table.
constexpr GizmoTypeTableRow kFlowTypes[] = {{gizmo_test::RegisterTestA, nullptr},
                                            {GizObstacle_Register, nullptr},
                                            {Blowup_Register, nullptr},
                                            {DevAduz_Register, nullptr},
                                            {GizTimer_Register, nullptr},
                                            {GizCutscene_Register, nullptr},
                                            {RySpecial_Register, nullptr},
                                            {nullptr, nullptr}};

// Matches the exact spelling, case included, and stops at the row whose name is null. An unknown
// command gives null, which Run turns into a test failure.
const GizmoActionRow* Row(const char* name)
{
    for (const GizmoActionRow* r = AIGame_FlowBoxActionTable; r->name; ++r)
        if (std::strcmp(r->name, name) == 0)
            return r;
    return nullptr;
}

// Gives each test a gizmo system with the types above and a flow graph tied to it. Tests make
// gizmos with Make and boxes with Box, send a command through Run, then read the changed state
// directly.
class AIGameFlowBoxActions : public GizmoFixture {
protected:
    const GizmoTypeTableRow* Types() const override { return kFlowTypes; }
    void SetUp() override
    {
        // Registration sets the types' indices: keep the ones before it.
        kept_[0] = GizmoObstacle_TypeId;
        kept_[1] = gBlowUpTypeId;
        kept_[2] = gGizmoHintType;
        kept_[3] = gGizmoTimerType;
        kept_[4] = gGizmoCutsceneType;
        kept_[5] = gGizmoSpecialType;
        GizmoFixture::SetUp();
        // These two indices are set by hand to their places in kFlowTypes. The tests for the hint,
        // timer, cutscene and special types assert the index that registration gave instead.
        GizmoObstacle_TypeId = 1;
        gBlowUpTypeId = 2;
        // Done after the base SetUp, so that the graph and Make work on the same gizmo system.
        flow.gizmoSys = sys;
    }
    // The type indices are globals shared by the whole test program, so they are put back from the
    // same slots SetUp filled.
    void TearDown() override
    {
        GizmoObstacle_TypeId = kept_[0];
        gBlowUpTypeId = kept_[1];
        gGizmoHintType = kept_[2];
        gGizmoTimerType = kept_[3];
        gGizmoCutsceneType = kept_[4];
        gGizmoSpecialType = kept_[5];
        GizmoFixture::TearDown();
    }
    // One command with its words, through its table row.
    void Run(const char* command, std::vector<std::string> words)
    {
        // Handlers take writable char pointers. These point into Run's own copy of the words,
        // which lives until the handler returns, so a test's case table can't be altered by a
        // command.
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        const GizmoActionRow* row = Row(command);
        // A failed assertion here leaves Run only, not the calling test: the handler is skipped
        // and the test goes on, already marked as failed.
        ASSERT_NE(row, nullptr) << command;
        row->handler(&flow, nullptr, argv.data(), static_cast<int32_t>(argv.size()));
    }
    // Adds a box to the graph with chosen flags and update mark, so a test can tell exactly which
    // bits or counts a command moved.
    FLOWBOX* Box(const char* name, uint16_t flags, uint8_t mark)
    {
        auto* b = new FLOWBOX;
        b->name = GizmoFlow_CopyText(name);
        b->flags = flags;
        b->updateMark = mark;
        flow.boxes.Append(b); // the graph deletes its boxes
        return b;
    }
    template <typename T> T* Make(int32_t type, const char* name)
    {
        // The cast gives null when the type index doesn't belong to T, so a wrong index shows up
        // at the caller's ASSERT_NE and not as a misread object.
        auto* g = dynamic_cast<T*>(GizmoManager::CreateGizmo(GizmoSys_GetManager(sys, type), &world, nullptr, 0, 0));
        if (g)
            std::strncpy(g->name, name, sizeof g->name - 1);
        return g;
    }

    GIZFLOW flow;
    // Slot order is obstacle, blow-up, hint, timer, cutscene, special; SetUp and TearDown must
    // agree on it.
    int32_t kept_[6] = {};
};

TEST_F(AIGameFlowBoxActions, RegistrationHandsTheTableToTheFlowReader)
{
    // Starts from empty tables, so the look-ups below can only succeed through
    // AIGame_RegisterTables.
    AIScript_ResetTables();
    AIGame_RegisterTables();
    // The look-up ignores case. The expected addresses pin rows 5 and 24, so adding or moving a
    // row ahead of them means changing these numbers.
    EXPECT_EQ(GIZFLOW_FindAction("turnonflowbox"), &AIGame_FlowBoxActionTable[5]);
    EXPECT_EQ(GIZFLOW_FindAction("HitBlowup"), &AIGame_FlowBoxActionTable[24]);
    // Takes the table away from the flow reader again, since the registration is global and would
    // outlast this test.
    GIZFLOW_SetActionTable(nullptr);
    AIScript_ResetTables();
}

// Box names match whole and without regard to case: "gate" reaches both "gate" and "GATE" but not
// "gates".
TEST_F(AIGameFlowBoxActions, BoxesOfTheNameAndOnlyThose)
{
    FLOWBOX* a = Box("gate", kFlowPending | kFlowReverseArmed, 50);
    FLOWBOX* b = Box("GATE", 0, 5);
    FLOWBOX* other = Box("gates", kFlowPending, 40);
    // The cases run in order on the same boxes, so each expectation builds on the one before. For
    // box a, "Complete" swaps pending for output, "FALSE" then drops the reverse-armed bit, and
    // the bare name adds pending while output stays.
    struct Case {
        std::vector<std::string> words;
        uint16_t a, b;
    } cases[] = {
        {{"name=gate", "Complete"}, kFlowOutput | kFlowReverseArmed, kFlowOutput},
        {{"name=gate", "FALSE"}, kFlowOutput, kFlowOutput},
        {{"name=gate"}, kFlowOutput | kFlowPending, kFlowOutput | kFlowPending},
        {{"name=nobox"}, kFlowOutput | kFlowPending, kFlowOutput | kFlowPending},
        {{"Complete"}, kFlowOutput | kFlowPending, kFlowOutput | kFlowPending}, // no name
    };
    for (Case& c : cases) {
        Run("TurnOnFlowBox", c.words);
        EXPECT_EQ(a->flags, c.a) << c.words[0];
        EXPECT_EQ(b->flags, c.b) << c.words[0];
        EXPECT_EQ(other->flags, kFlowPending);
    }
    Run("ForceBoxReProcess", {"name=gate"});
    // The command takes 10 off the mark: 50 becomes 40, and 5 becomes -5, stored in the byte as
    // 251.
    EXPECT_EQ(a->updateMark, 40);
    EXPECT_EQ(b->updateMark, 251); // the byte wraps
    EXPECT_EQ(other->updateMark, 40);
}

TEST_F(AIGameFlowBoxActions, EffectSwitchesInRangeOnly)
{
    uint8_t keptSwitch[kAIGameEffectSwitches];
    std::memcpy(keptSwitch, gAIGameEffectSwitch, sizeof keptSwitch);
    std::memset(gAIGameEffectSwitch, 0, sizeof gAIGameEffectSwitch);
    LevelProgressRecord* const keptProgress = gLevelEnd.worldProgress;
    LevelProgressRecord record;
    gLevelEnd.worldProgress = &record; // the loaded level's progress
    // The mask holds 32 ids per word, and a set bit means switched off. Id 100 is 3 * 32 + 4, so
    // word 3 bit 4; id 33 is word 1 bit 1.
    const uint32_t* mask = record.switches;

    Run("ActivateEffect", {"switch_id=100", "FALSE"});
    EXPECT_EQ(gAIGameEffectSwitch[100], 0);
    EXPECT_EQ(mask[3], 1u << 4);
    Run("ActivateEffect", {"switch_id=100"});
    EXPECT_EQ(gAIGameEffectSwitch[100], 1);
    EXPECT_EQ(mask[3], 0u);
    Run("ActivatePartEffect", {"part_effect_id=33", "FALSE"});
    EXPECT_EQ(mask[1], 1u << 1);
    // The first id is one past the last switch, the second is negative and the third doesn't fit
    // in 32 bits.
    for (const char* id : {"switch_id=128", "switch_id=-1", "switch_id=99999999999"}) {
        Run("ActivateEffect", {id, "FALSE"});
        // Word 1 is left out because it still holds the bit of effect 33 from the step above.
        EXPECT_EQ(mask[0] | mask[2] | mask[3], 0u) << id;
    }
    // The next start of the level begins with the switch as the script left it.
    std::memset(gAIGameEffectSwitch, 0, sizeof gAIGameEffectSwitch);
    // Rebuilds the switch bytes from the mask alone: 33 has its bit set and comes out 0, while 100
    // has none and comes out 1 although the bytes were just cleared.
    Switches_Apply(gLevelEnd.worldProgress);
    EXPECT_EQ(gAIGameEffectSwitch[33], 0);
    EXPECT_EQ(gAIGameEffectSwitch[100], 1);
    gLevelEnd.worldProgress = nullptr; // no record: the switch itself still changes
    Run("ActivateEffect", {"switch_id=5", "FALSE"});
    EXPECT_EQ(gAIGameEffectSwitch[5], 0);

    // The record is a local of this test, so the global pointer must be put back before it goes
    // out of scope.
    gLevelEnd.worldProgress = keptProgress;
    std::memcpy(gAIGameEffectSwitch, keptSwitch, sizeof keptSwitch);
}

TEST_F(AIGameFlowBoxActions, SocksByIndexOrName)
{
    // A private set of sock records stands in for the level's through gGameSocks, which is
    // restored at the end before the vector is freed.
    std::vector<SockRecord> socks(SOCK_COUNT);
    std::memset(socks.data(), 0, socks.size() * sizeof(SockRecord));
    std::strcpy(socks[7].name, "bridge");
    // Only sock 7 is made active. Sock 3 stays inactive and is still switched by its index below.
    socks[7].active = 1;
    SockRecord* kept = gGameSocks;
    gGameSocks = socks.data();
    Run("EnableSock", {"ix=3", "FALSE"});
    EXPECT_EQ(socks[3].flags, SOCK_TURNED_OFF);
    Run("EnableSock", {"ix=3"});
    EXPECT_EQ(socks[3].flags, 0u);
    Run("EnableSock", {"name=bridge", "isFALSE"}); // "FALSE" anywhere
    EXPECT_EQ(socks[7].flags, SOCK_TURNED_OFF);
    // An index of 32 is one past the last sock. Neither it nor -1 may change a record, which the
    // loop below checks across the whole array.
    for (const char* ix : {"ix=32", "ix=-1"})
        Run("EnableSock", {ix, "FALSE"});
    Run("EnableSock", {"name=nowhere", "FALSE"});
    // Sock 3 was enabled again, so sock 7 is the only one that should still be turned off.
    for (int32_t i = 0; i < SOCK_COUNT; ++i)
        EXPECT_EQ(socks[i].flags, i == 7 ? SOCK_TURNED_OFF : 0u) << i;
    gGameSocks = kept;
}

TEST_F(AIGameFlowBoxActions, ObstacleSpeedsAndTriggers)
{
    GizmoObstacle* o = Make<GizmoObstacle>(1, "door");
    ASSERT_NE(o, nullptr);
    // Speeds carry over from case to case. Without a direction word both speeds are set, and 25 is
    // expected to come out as 10; FORWARD or BACKWARD then changes one and leaves the other. The
    // unknown name "hatch" changes nothing.
    struct Case {
        std::vector<std::string> words;
        float forward, back;
    } cases[] = {
        {{"Name=door", "Speed=25"}, 10.0f, 10.0f},
        {{"Name=door", "Speed=2", "FORWARD"}, 2.0f, 10.0f},
        {{"Name=door", "Speed=3", "BACKWARD"}, 2.0f, 3.0f},
        {{"Name=hatch", "Speed=4"}, 2.0f, 3.0f},
    };
    for (Case& c : cases) {
        Run("SetObstacleSpeed", c.words);
        EXPECT_FLOAT_EQ(o->forwardSpeed, c.forward) << c.words[1];
        EXPECT_FLOAT_EQ(o->returnSpeed, c.back) << c.words[1];
    }

    // A known starting kind, so that the command without a trigger word can be seen to leave it
    // alone.
    o->kind = 1;
    Run("ChangeObstTriggerType", {"name=door"});
    EXPECT_EQ(o->kind, 1) << "no trigger word";
    // Trigger words are accepted in lower case too.
    Run("ChangeObstTriggerType", {"name=door", "inboxandground"});
    EXPECT_EQ(o->kind, 6);
    Run("ChangeObstTriggerType", {"PUSHONLY"});
    EXPECT_EQ(o->kind, 6) << "no name";
    Run("ChangeObstTriggerType", {"name=door", "PUSHONLY"});
    EXPECT_EQ(o->kind, 7);
}

TEST_F(AIGameFlowBoxActions, BlowUpLosesOneHitPerCommand)
{
    BlowUpData data;
    BlowUp* b = Make<BlowUp>(2, "crate");
    ASSERT_NE(b, nullptr);
    // The data is a local of this test, so the pointer is cleared at the end, before the fixture
    // takes the gizmo down.
    b->data = &data;
    b->hitsLeft = 3;
    b->flags |= kGizmoActive;
    // The hits left run on through the cases: 3 until a named hit with non-zero whole damage
    // lands, then 2, then 1.
    struct Case {
        std::vector<std::string> words;
        int8_t hitsLeft;
    } cases[] = {
        {{"name=crate"}, 3},                   // no damage
        {{"name=crate", "damage=0.5"}, 3},     // truncates to 0
        {{"damage=5"}, 3},                     // no name
        {{"name=barrel", "damage=5"}, 3},      // no such blow-up
        {{"name=crate", "damage=-1"}, 2},      // negative counts
        {{"name=crate", "damage=1000"}, 1},    // one point whatever the damage
    };
    for (Case& c : cases) {
        Run("HitBlowup", c.words);
        EXPECT_EQ(b->hitsLeft, c.hitsLeft) << c.words[0] << " " << c.words.size();
    }
    // With one hit left the blow-up is still whole. The next command takes the last hit and also
    // carries BLOWUP; afterwards it must be broken and no longer active.
    EXPECT_FALSE(b->state & kBlowUpBroken);
    Run("HitBlowup", {"name=crate", "damage=1", "BLOWUP"});
    EXPECT_TRUE(b->state & kBlowUpBroken);
    EXPECT_FALSE(b->flags & kGizmoActive);
    b->data = nullptr;
}

TEST_F(AIGameFlowBoxActions, GizmosByWords)
{
    gizmo_test::TestGizmo* lamp = Make<gizmo_test::TestGizmo>(0, "lamp");
    ASSERT_NE(lamp, nullptr);
    lamp->flags |= kGizmoActive | kGizmoVisible;
    bool on = true;
    // An empty word list is valid input, even with a null array, and names no gizmo.
    EXPECT_EQ(AIGame_FlowGizmoByWords(&flow, nullptr, 0, &on), nullptr);
    Run("ActivateGizmo", {"name=lamp", "FALSE"});
    EXPECT_FALSE(lamp->flags & kGizmoActive);
    EXPECT_TRUE(lamp->flags & kGizmoVisible);
    Run("SetGizmoVisibility", {"name=lamp", "FALSE"});
    EXPECT_FALSE(lamp->flags & kGizmoVisible);
    // Activating is not the mirror of deactivating: "FALSE" cleared only the active bit above,
    // while switching on brings back the visible bit as well.
    Run("ActivateGizmo", {"name=lamp"});
    EXPECT_TRUE(lamp->flags & kGizmoActive);
    EXPECT_TRUE(lamp->flags & kGizmoVisible);
    Run("ActivateGizmo", {"name=lamp", "type=GizObstacle", "FALSE"}); // not of that type
    EXPECT_TRUE(lamp->flags & kGizmoActive);
}

} // namespace

namespace {

TEST_F(AIGameFlowBoxActions, ObstaclePlayWordsAndLoopBit)
{
    GizmoObstacle* o = Make<GizmoObstacle>(1, "door");
    ASSERT_NE(o, nullptr);
    o->runtimeFlags = 0x4; // a bit of the obstacle's own
    Run("PlayObstacle", {"Name=door", "STAYOPEN"});
    EXPECT_EQ(o->runtimeFlags, 0x4u | kAIGameObstacleStayOpen);
    // The stay bits replace each other: STAYSHUT clears the STAYOPEN left by the previous command,
    // and the SNAP command below, with no stay word, clears both. The obstacle's own bit 0x4 has
    // to survive throughout.
    Run("PlayObstacle", {"Name=door", "BACKWARD", "STAYSHUT"});
    EXPECT_EQ(o->runtimeFlags, 0x4u | kAIGameObstacleStayShut);
    Run("PlayObstacle", {"Name=door", "SNAP"});
    EXPECT_EQ(o->runtimeFlags, 0x4u);
    Run("SetObstacleLooping", {"Name=door"});
    EXPECT_EQ(o->runtimeFlags, 0x4u | kAIGameObstacleLooping);
    Run("SetObstacleLooping", {"Name=door", "FALSE"});
    EXPECT_EQ(o->runtimeFlags, 0x4u);
    // No obstacle has this name, so the command must return without touching anything.
    Run("SetObstacleLooping", {"Name=hatch"});
    Run("StopObstacle", {"Name=door"}); // no animation set: left alone
    Run("ResetObstacle", {"Name=door"});
    EXPECT_EQ(o->runtimeFlags, 0x4u);
}

TEST_F(AIGameFlowBoxActions, HintCompletionAndTimerReset)
{
    // Make is called with the literals 3 and 4 below, so the test stops here if registration gave
    // other indices.
    ASSERT_EQ(gGizmoHintType, 3);
    ASSERT_EQ(gGizmoTimerType, 4);
    GizmoHint* hint = Make<GizmoHint>(3, "jump");
    GizmoTimer* timer = Make<GizmoTimer>(4, "clock");
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(timer, nullptr);
    Run("SetDevAduzComplete", {"name=jump"});
    EXPECT_TRUE(hint->hintFlags & kHintComplete);
    // "FALSE" counts anywhere inside a word, so "notFALSE" clears the completion.
    Run("SetDevAduzComplete", {"name=jump", "notFALSE"});
    EXPECT_FALSE(hint->hintFlags & kHintComplete);
    Run("SetDevAduzComplete", {"name=clock"}); // not a hint
    // The timer has already run out at -1, so the reset to its maximum of 4 shows clearly.
    timer->maximum = 4.0f;
    timer->timeLeft = -1.0f;
    const uint32_t flags = timer->flags;
    Run("ResetGizmoTimer", {"name=clock"});
    EXPECT_FLOAT_EQ(timer->timeLeft, 4.0f);
    EXPECT_EQ(timer->flags, flags) << "reset, not switched";
}

TEST_F(AIGameFlowBoxActions, CutSceneGizmoQueuesTheNextClip)
{
    ASSERT_EQ(gGizmoCutsceneType, 5);
    GizmoCutscene* g = Make<GizmoCutscene>(5, "intro");
    ASSERT_NE(g, nullptr);
    int defs[3] = {};
    // Three clips make 0 to 2 the valid ids. The test only needs distinct entries, so plain
    // integers serve as the definitions.
    g->clips = {&defs[0], &defs[1], &defs[2]};
    // Mode 1 is the default and "noLoop" gives 0. A transition clip is queued ahead of the main
    // clip, in mode 0.
    struct Case {
        std::vector<std::string> words;
        std::vector<std::pair<int32_t, int32_t>> queued; // clip, mode
    } cases[] = {
        {{"name=intro", "clipId=1"}, {{1, 1}}},
        {{"name=intro", "clipId=2", "noLoop"}, {{2, 0}}},
        {{"name=intro", "transClipId=0", "clipId=1"}, {{0, 0}, {1, 1}}},
        {{"name=intro", "clipId=3"}, {}},    // beyond the clip list
        {{"xname=intro", "clipId=1"}, {}},   // the name must begin its word
        {{"name=outro", "clipId=1"}, {}},
    };
    for (Case& c : cases) {
        Run("GizCutSetNextClip", c.words);
        std::vector<std::pair<int32_t, int32_t>> queued;
        for (CutsceneCommand* q : g->queue)
            queued.emplace_back(q->clip, q->mode);
        EXPECT_EQ(queued, c.queued) << c.words[0] << " " << c.words[1];
        // The queued commands are heap objects. They are freed and the queue emptied after each
        // case, so the next one sees only its own entries.
        for (CutsceneCommand* q : g->queue)
            delete q;
        g->queue.clear();
    }
    // The clip entries point into the local array, so they are dropped before the gizmo is torn
    // down.
    g->clips.clear();
}

TEST_F(AIGameFlowBoxActions, MessagesSetOrChangedByTheLastNumberWord)
{
    // All cases act on one message, so the values add up: 5, then 5 + 5 = 10, then 10 - 1 = 9,
    // then 9 - 4 = 5. In the second case the increment word picks adding, but the amount is the 5
    // from the later "Val".
    struct Case {
        std::vector<std::string> words;
        float expected;
    } cases[] = {
        {{"Name=gate", "Val=5"}, 5.0f},
        {{"Name=gate", "increment=2", "Val=5"}, 10.0f}, // adds the later value
        {{"Name=gate", "decrement=1"}, 9.0f},
        {{"Name=gate", "increment=3", "decrement=4"}, 5.0f}, // the later word decides
        {{"Val=100"}, 5.0f},                                 // no name
        {{"Name=My.gate", "Val=100"}, 5.0f},                 // no script instance to own it
    };
    for (Case& c : cases) {
        Run("SetAIMessage", c.words);
        // Looked up with no owner, so this reads the shared message of that name, not one
        // belonging to a script instance.
        KUBOMessage* m = KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys::Get(), nullptr, "gate", 0, nullptr);
        ASSERT_NE(m, nullptr);
        EXPECT_FLOAT_EQ(m->value, c.expected) << c.words.back();
    }
}

// The last TRUE or FALSE word wins, in either case of letters, and no words at all means TRUE. The
// take-over value is a lock, so it runs the other way round: FALSE stores 1 and TRUE stores 0.
TEST_F(AIGameFlowBoxActions, SwitchWordsInOrder)
{
    const int32_t keptLock = gAIGameTakeOverReleaseLock;
    const int32_t keptBelt = gAIGameBeltSwitch;
    struct Case {
        const char* row;
        std::vector<std::string> words;
        int32_t* value;
        int32_t expected;
    } cases[] = {
        {"canReleaseTakeOver", {"TRUE", "FALSE"}, &gAIGameTakeOverReleaseLock, 1},
        {"canReleaseTakeOver", {"FALSE", "true"}, &gAIGameTakeOverReleaseLock, 0},
        {"canReleaseTakeOver", {}, &gAIGameTakeOverReleaseLock, 0},
        {"ActivateBelt", {"FALSE"}, &gAIGameBeltSwitch, 0},
        {"ActivateBelt", {}, &gAIGameBeltSwitch, 1},
        {"ActivateBelt", {"FALSE", "TRUE", "FALSE"}, &gAIGameBeltSwitch, 0},
    };
    for (Case& c : cases) {
        Run(c.row, c.words);
        EXPECT_EQ(*c.value, c.expected) << c.row << " " << c.words.size();
    }
    gAIGameTakeOverReleaseLock = keptLock;
    gAIGameBeltSwitch = keptBelt;
}

TEST_F(AIGameFlowBoxActions, StreamRequestOfAnUnknownLevelIsNone)
{
    const int32_t kept = gForcedStreamLevel;
    const uint8_t keptOn = gLevelStreaming;
    gLevelStreaming = 1;
    // Starts from a real-looking request, so that the change to -1, meaning none, is visible; it
    // is set again before the call without words.
    gForcedStreamLevel = 4;
    Run("StreamLevel", {"level=nowhere"});
    EXPECT_EQ(gForcedStreamLevel, -1);
    gForcedStreamLevel = 4;
    Run("StreamLevel", {});
    EXPECT_EQ(gForcedStreamLevel, -1);
    gForcedStreamLevel = kept;
    gLevelStreaming = keptOn;
}

TEST(AIGameSfxPreload, CountsToTwoFiftyFiveAndTakesSixtyFourSamples)
{
    AIGameSfxPreloadList list;
    // Adding a sample that is already listed succeeds each time, even once its count has stopped
    // at 255, and takes no second entry. A null position is accepted.
    for (int32_t i = 0; i < 300; ++i)
        EXPECT_TRUE(AIGame_SfxPreloadAdd(&list, 7, nullptr));
    ASSERT_EQ(list.count, 1);
    EXPECT_EQ(list.entries[0].count, 255);
    EXPECT_EQ(list.entries[0].sample, 7);
    // Samples 100 to 162 are 63 new entries, which with sample 7 fill all 64 places.
    for (int32_t s = 100; s < 163; ++s)
        EXPECT_TRUE(AIGame_SfxPreloadAdd(&list, s, nullptr));
    EXPECT_EQ(list.count, 64);
    EXPECT_FALSE(AIGame_SfxPreloadAdd(&list, 500, nullptr)) << "full";
    EXPECT_TRUE(AIGame_SfxPreloadAdd(&list, 120, nullptr)) << "one already in is still counted";
    // Sample 7 holds entry 0 and sample 100 entry 1, so sample 120 sits at 1 + 20 = 21. Its count
    // is 2 after the second add.
    EXPECT_EQ(list.entries[21].count, 2);
    EXPECT_FALSE(AIGame_SfxPreloadAdd(&list, -1, nullptr));
    EXPECT_EQ(list.count, 64);
}

} // namespace

namespace {

// The script rows reach the level's gizmos through the current world.
TEST_F(AIGameFlowBoxActions, ScriptGizmoSwitchesByNameOrTheCallersOwn)
{
    WorldInfo* keptWorld = gCurrentWorld;
    // Points the global world at the fixture's own, which holds the gizmos made below; it is put
    // back at the end because other tests share it.
    gCurrentWorld = &world;
    gizmo_test::TestGizmo* lamp = Make<gizmo_test::TestGizmo>(0, "lamp");
    gizmo_test::TestGizmo* mine = Make<gizmo_test::TestGizmo>(0, "mine");
    ASSERT_TRUE(lamp && mine);
    lamp->flags |= kGizmoActive | kGizmoVisible;
    mine->flags |= kGizmoActive | kGizmoVisible;
    // Calls a script action with no script, character or other context and expects 1 back, whether
    // or not the action did anything. The last argument tells the action if this is its first
    // call.
    auto run = [](int32_t (*action)(RY_AIACT_ARGS), std::vector<std::string> words, int32_t first) {
        std::vector<char*> argv;
        for (std::string& w : words)
            argv.push_back(w.data());
        EXPECT_EQ(action(nullptr, nullptr, nullptr, argv.data(), int32_t(argv.size()), first), 1);
    };
    run(AIAct_GizmoActivate, {"name=lamp", "FALSE"}, 0);
    EXPECT_TRUE(lamp->flags & kGizmoActive) << "first call only";
    run(AIAct_GizmoActivate, {"name=lamp", "FALSE"}, 1);
    EXPECT_FALSE(lamp->flags & kGizmoActive);
    run(AIAct_GizmoSetVisibility, {"name=lamp", "FALSE"}, 1);
    EXPECT_FALSE(lamp->flags & kGizmoVisible);
    run(AIAct_GizmoActivate, {"name=lamp"}, 1);
    EXPECT_TRUE(lamp->flags & (kGizmoActive | kGizmoVisible));
    run(AIAct_GizmoActivate, {"my_gizmo", "FALSE"}, 1); // no caller's character
    EXPECT_TRUE(mine->flags & kGizmoActive);
    gCurrentWorld = keptWorld;
}

} // namespace

namespace {

// A special gizmo's play on a real set of the level: one animated level object.
class AIGameFlowBoxSpecialPlay : public AIGameFlowBoxActions {
protected:
    void SetUp() override
    {
        // The base SetUp comes first because the animation sets are built on its world.
        AIGameFlowBoxActions::SetUp();
        anims_ = std::make_unique<gizmo_test::LevelAnimSets>(world);
    }
    void TearDown() override
    {
        // Each destroy must take its set off the list, or this loop would not end. The sets go
        // while the animation system still exists, and the system itself is released last, after
        // the base TearDown.
        while (anims_->animSys.allSets.head)
            GameAnimSet_Destroy(anims_->animSys.allSets.head->set);
        AIGameFlowBoxActions::TearDown();
        anims_.reset();
    }
    GameAnimSet* Set()
    {
        // The level object has to exist before the set can pick it up by name.
        anims_->Add("gate_leaf", 10);
        GameAnimSet* set = GameAnimSet_Create(&world, 0);
        GameAnimObj_CreateByName(set, "gate_leaf", 1.0f, 1.0e9f, 1, 1);
        Rest(set, kAnimSetAtStart);
        return set;
    }
    // The set at rest at one of its ends.
    void Rest(GameAnimSet* set, int32_t end)
    {
        // Any play still running is stopped before the jump, and one update of the system follows,
        // so the next command starts from a settled set.
        GameAnimSet_StopAll(set);
        GameAnimSet_StopUpdating(set);
        if (end == kAnimSetAtEnd)
            GameAnimSet_JumpToEnd(set);
        else
            GameAnimSet_JumpToStart(set);
        GameAnimSys_Update(&anims_->animSys);
    }
    // What the set does after a command: plays either way, or rests at an end.
    static std::string Motion(GameAnimSet* set)
    {
        // A set still being updated counts as playing, and the sign of its speed gives the
        // direction; only a set that isn't updating is judged by its state.
        if (set->updatingNode)
            return GameAnimSet_GetSpeed(set) > 0.0f ? "play forward" : "play backward";
        return set->state == kAnimSetAtEnd ? "at end" : set->state == kAnimSetAtStart ? "at start" : "between";
    }
    std::unique_ptr<gizmo_test::LevelAnimSets> anims_;
};

TEST_F(AIGameFlowBoxSpecialPlay, PlaySpecialPlaysSnapsOrLeavesItAtItsEnd)
{
    ASSERT_EQ(gGizmoSpecialType, 6);
    auto* g = Make<GizmoSpecial>(6, "gate");
    ASSERT_NE(g, nullptr);
    GameAnimSet* set = Set();
    g->animSet = set;
    Run("PlaySpecial", {"Name=gate"});
    EXPECT_EQ(Motion(set), "play forward");
    Rest(set, kAnimSetAtStart);
    // Playing towards the end where the set already rests starts no motion. The case at the far
    // end below checks the same for FORWARD.
    Run("PlaySpecial", {"Name=gate", "BACKWARD"});
    EXPECT_EQ(Motion(set), "at start") << "already at its start";
    Rest(set, kAnimSetAtEnd);
    Run("PlaySpecial", {"Name=gate", "FORWARD"});
    EXPECT_EQ(Motion(set), "at end") << "already at its end";
    Run("PlaySpecial", {"Name=gate", "BACKWARD"});
    EXPECT_EQ(Motion(set), "play backward");
    Rest(set, kAnimSetAtStart);
    // A snap ends where the play would have ended: the far end by default, the start with
    // BACKWARD.
    Run("PlaySpecial", {"Name=gate", "SNAP"});
    EXPECT_EQ(Motion(set), "at end");
    Run("PlaySpecial", {"Name=gate", "SNAP", "BACKWARD"});
    EXPECT_EQ(Motion(set), "at start");
    Run("PlaySpecial", {"Name=door"});
    Run("PlaySpecial", {"gate"});
    EXPECT_EQ(Motion(set), "at start") << "no such special gizmo, or no name word";

    GameAnimSet bare; // a set without specials only takes the end's state
    g->animSet = &bare;
    Run("PlaySpecial", {"Name=gate"});
    EXPECT_EQ(bare.state, kAnimSetAtEnd);
    Run("PlaySpecial", {"Name=gate", "BACKWARD"});
    EXPECT_EQ(bare.state, kAnimSetAtStart);
    // The bare set is a local, so the gizmo must let go of it before the test returns.
    g->animSet = nullptr;
}

TEST_F(AIGameFlowBoxSpecialPlay, SetGizmoDynamicMarksTheNamedGizmosObjects)
{
    GizmoObstacle* o = Make<GizmoObstacle>(1, "door");
    ASSERT_NE(o, nullptr);
    // The scene special is wrapped in the test's own object and put in a local set, so the flag
    // can be read directly after the command.
    gizmo_test::SceneSpecial object;
    KuboSpecial* special = object;
    GameAnimSet set;
    ASSERT_NE(GameAnimObj_Create(&set, special, 1.0f, 1.0e9f, 1, 0), nullptr);
    o->animSetPtr = &set;
    Run("SetGizmoDynamic", {"name=door", "type=GizObstacle"});
    EXPECT_TRUE(special->flags & 0x2u) << "the set's objects are marked dynamic";
    // Cleared by hand, so that if any of the three commands below marked the object, the final
    // check would see it.
    special->flags &= ~0x2u;
    Run("SetGizmoDynamic", {"name=door", "FALSE"});
    Run("SetGizmoDynamic", {"name=door", "type=Blowup"}); // another type
    Run("SetGizmoDynamic", {"door"});
    EXPECT_FALSE(special->flags & 0x2u) << "FALSE, another type, or no name word";
    // Detached before the local set goes out of scope, as the obstacle outlives it.
    o->animSetPtr = nullptr;
}

} // namespace
