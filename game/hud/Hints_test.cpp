/*
 * Drives the hint system through its public calls against a private set of records and done words,
 * then reads the records, the done bits and gHints directly to check the outcome. The fixture
 * builds six records from a small prompt table, and a stub condition lets a test decide which
 * hints want to show and count how often they were asked. Time passes only through the dt given to
 * Hint_Update, so durations, fades and cooldowns are exact sums. The system lives in globals, so
 * the fixture saves the main ones before a test, and tests that touch others put those back
 * themselves.
 */
#include "game/hud/Hints.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/gizmos/GizmoHints.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/YearOneScripts.h"
#include "game/app/GameHooks.h"
#include "game/basics/GameRandom.h"
#include "game/app/PlayModes.h"
#include "game/spells/SpellSelect.h"
#include "game/transitions/ScreenFade.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// Both arrays are indexed by record id, so a record whose condition can be asked needs an id from
// 0 to 7.
int32_t gConditionCalls[8];
int32_t gConditionAnswer[8];
int32_t Condition(HintRecord* r)
{
    ++gConditionCalls[r->id];
    return gConditionAnswer[r->id];
}

// Prompts 1-5 (records 1-5); "OFF" starts off, the last row has no name.
const HintPromptRow kRows[] = {
    {1, "JUMP", Condition, 1}, {2, "TAG_1ST", Condition, 1}, {3, "OFF", Condition, 0},
    {4, "SPELL", Condition, 1}, {5, nullptr, Condition, 1},
};
// The gizmo slot plus the five rows: row i of the table becomes record i + 1.
constexpr int32_t kCount = 6;

// Gives a test fresh records, four empty done words and a current world with a plain level. The
// saved globals go back in TearDown, while the arena that gHints pointed into still exists.
class HintTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedHints_ = gHints;
        savedWorld_ = gCurrentWorld;
        savedTag_ = gTagCounter;
        savedSeed_ = Game_GetRandomSeed();
        gHints = HintSystem{};
        std::memset(gConditionCalls, 0, sizeof gConditionCalls);
        std::memset(gConditionAnswer, 0, sizeof gConditionAnswer);
        // The 0xCD fill makes a field the builder forgets to write show up as junk rather than as
        // a lucky zero.
        arena_.assign(4096, 0xCD);
        // Starting one byte into the arena gives the builder a misaligned cursor, which it has to
        // round up before placing the first HintRecord.
        uint8_t* cursor = arena_.data() + 1;
        records_ = Hint_BuildRecords(&cursor, kCount, kRows);
        // Four words give 128 done bits. The null draw callback makes the set-up fall back to
        // Hint_DefaultDraw, which the first test checks.
        Hint_Setup(nullptr, done_, 4);
        world_.level = &level_;
        gCurrentWorld = &world_;
    }
    void TearDown() override
    {
        gHints = savedHints_;
        gCurrentWorld = savedWorld_;
        gTagCounter = savedTag_;
        Game_SetRandomSeed(savedSeed_);
    }

    // Owns the memory records_ points into, so it must not be resized once the records are built.
    std::vector<uint8_t> arena_;
    HintRecord* records_ = nullptr;
    uint32_t done_[4] = {};
    WorldInfo world_;
    LevelRecord level_;
    HintSystem savedHints_;
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedTag_ = 0;
    uint32_t savedSeed_ = 0;
};

TEST_F(HintTest, BuildsTheGizmoSlotAndOnePromptPerRow)
{
    ASSERT_NE(records_, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(records_) % alignof(HintRecord), 0u);
    EXPECT_STREQ(records_[0].name, "DEVADUZ_DEFAULT");
    EXPECT_STREQ(records_[0].text, "DEVADUZ_TEXT");
    EXPECT_EQ(records_[0].id, 0);
    EXPECT_EQ(records_[1].id, 1);
    EXPECT_EQ(records_[1].duration, 6.0f);
    EXPECT_EQ(records_[1].repeatDelay, 3.0f);
    EXPECT_EQ(records_[1].colour, -1);
    EXPECT_EQ(records_[3].state, kHintOff);
    // A row without a name: its array index as id and no condition.
    EXPECT_EQ(records_[5].id, 5);
    // The row does supply Condition; the builder drops it because the name is null.
    EXPECT_EQ(records_[5].condition, nullptr);
    EXPECT_EQ(gHints.count, kCount);
    EXPECT_EQ(gHints.draw, Hint_DefaultDraw);
}

TEST_F(HintTest, ShowOnceHintMarksItselfOnlyWhenShown)
{
    // With show-once set, Hint_MarkSeen leaves both the state and the done bit alone, and it is
    // the show itself that marks the hint. Without the option, marking takes effect at once, as
    // the next test relies on.
    records_[1].options |= kHintShowOnce;
    Hint_MarkSeen(1);
    EXPECT_EQ(records_[1].state, kHintPending);
    EXPECT_EQ(done_[0], 0u);
    Hint_Show(&records_[1], 0, 0);
    EXPECT_EQ(records_[1].state, kHintDone);
    EXPECT_EQ(done_[0], 1u << 1);

    // Completing a hint never shown only asks for show-once.
    Hint_CompleteById(4);
    EXPECT_EQ(records_[4].state, kHintPending);
    EXPECT_TRUE(records_[4].options & kHintShowOnce);
    // A show count of 1 stands for an earlier showing, so the same call now completes the hint:
    // bits 1 and 4 give a done word of 0x12.
    records_[4].showCount = 1;
    Hint_CompleteById(4);
    EXPECT_EQ(records_[4].state, kHintDone);
    EXPECT_EQ(done_[0], (1u << 1) | (1u << 4));
}

// A seen hint becomes showable again, its done bit cleared; the flying match
// does that to its three hints at each start until its level is completed.
TEST_F(HintTest, ASeenHintIsShowableAgainUntilTheFlyingMatchIsCompleted)
{
    Hint_MarkSeen(1);
    Hint_MarkSeen(4);
    ASSERT_EQ(done_[0], (1u << 1) | (1u << 4));
    Hint_ResetSeen(1);
    EXPECT_EQ(records_[1].state, kHintPending);
    EXPECT_EQ(done_[0], 1u << 4);
    // Neither -1 nor the unknown id 77 may disturb a record or a done bit.
    Hint_ResetSeen(-1);
    Hint_ResetSeen(77);
    Hint_ResetSeen(3); // an off hint stays off
    EXPECT_EQ(records_[3].state, kHintOff);

    const int32_t savedIds[3] = {gFlyingMatchHints[0], gFlyingMatchHints[1], gFlyingMatchHints[2]};
    LevelBestTime* const savedTimes = gLevelBestTimes;
    const int32_t savedCount = gLevelBestTimeCount;
    LevelBestTime times[1] = {};
    gLevelBestTimes = times;
    gLevelBestTimeCount = 1;
    // Index 0 ties the level to times[0], whose flags decide whether the match counts as
    // completed.
    level_.index = 0;
    gFlyingMatchHints[0] = 4;
    gFlyingMatchHints[1] = -1;
    gFlyingMatchHints[2] = 2;
    Hint_MarkSeen(1);
    Hint_MarkSeen(2);
    // With the completed flag set, the start leaves the seen hints alone: bits 1, 2 and 4 stay, a
    // word of 0x16. With the flag clear, hints 4 and 2 are reset, the -1 entry is passed over, and
    // only bit 1 remains, 0x02.
    times[0].flags = 1u << 24; // completed
    FlyingMatch_Start(&world_);
    EXPECT_EQ(done_[0], (1u << 1) | (1u << 2) | (1u << 4));
    times[0].flags = 0;
    FlyingMatch_Start(&world_);
    EXPECT_EQ(records_[4].state, kHintPending);
    EXPECT_EQ(records_[2].state, kHintPending);
    EXPECT_EQ(records_[1].state, kHintDone) << "not one of the match's hints";
    EXPECT_EQ(done_[0], 1u << 1);
    // A start without a world has to return quietly.
    FlyingMatch_Start(nullptr);

    for (int32_t i = 0; i < 3; ++i)
        gFlyingMatchHints[i] = savedIds[i];
    gLevelBestTimes = savedTimes;
    gLevelBestTimeCount = savedCount;
}

TEST_F(HintTest, EnablingFollowsTheDoneAndOffRules)
{
    // A done hint comes back only when ignoreDone is set, whereas an off hint is switched on even
    // without it.
    records_[1].state = kHintDone;
    Hint_Enable(&records_[1], 0);
    EXPECT_EQ(records_[1].state, kHintDone);
    Hint_Enable(&records_[1], 1);
    EXPECT_EQ(records_[1].state, kHintPending);
    Hint_Enable(&records_[3], 0);
    EXPECT_EQ(records_[3].state, kHintPending);

    // By name pointer only, the first at or after the index; a tag hint clears the counter.
    gHintTagFirstId = 2;
    gTagCounter = 7;
    records_[2].state = kHintDone;
    // Hint_FindByName would accept this copy, since it also compares text; Hint_EnableByName
    // compares addresses, so neither the record nor the tag counter may change.
    char copy[] = "TAG_1ST"; // equal text, but no record holds this pointer
    Hint_EnableByName(copy, 0);
    EXPECT_EQ(records_[2].state, kHintDone);
    EXPECT_EQ(gTagCounter, 7);
    records_[2].state = kHintDone;
    gTagCounter = 7;
    // This works because the builder keeps the row's own name pointer. The call also revives a
    // done hint, which Hint_Enable does only with ignoreDone set.
    Hint_EnableByName(kRows[1].name, 0);
    EXPECT_EQ(records_[2].state, kHintPending);
    EXPECT_EQ(gTagCounter, 0);
    gHintTagFirstId = -1;
}

TEST_F(HintTest, LoadDoneBitsStopsAtIdMinusOneAndKeepsOffRecords)
{
    // Bit 3 belongs to the off record, which must not turn into done. Bit 4 is set too, but the id
    // of -1 ends the loop before that record is marked.
    done_[0] = (1u << 1) | (1u << 3) | (1u << 4);
    records_[4].id = -1;
    Hint_LoadDoneBits();
    EXPECT_EQ(records_[1].state, kHintDone);
    EXPECT_EQ(records_[2].state, kHintPending);
    EXPECT_EQ(records_[3].state, kHintOff);
    EXPECT_EQ(records_[4].state, kHintPending); // not reached
}

TEST_F(HintTest, LoadDoneBitsStopsAtBit128WithFourWords)
{
    // More records than the 128 bits can describe. Ids run one ahead of the array index here,
    // which shows that the done bit follows the index: record 127, with id 128, still uses bit
    // 127.
    std::vector<HintRecord> many(140);
    for (int32_t i = 0; i < 140; ++i)
        many[i] = HintRecord{"H", nullptr, nullptr, int16_t(i + 1), 0, -1, 6.0f, 3.0f, 0, kHintPending, 0.0f, nullptr};
    gHints.records = many.data();
    gHints.count = 140;
    for (uint32_t& w : done_)
        w = 0xFFFFFFFFu;
    Hint_LoadDoneBits();
    EXPECT_EQ(many[127].state, kHintDone);
    EXPECT_EQ(many[128].state, kHintPending);
    // A record past the words never gets a bit stored.
    std::memset(done_, 0, sizeof done_);
    many[0].name = "X";
    many[130].name = "Y";
    many[130].state = kHintPending;
    // Index 130 lies beyond the last word, so the record is marked done in memory while nothing is
    // written to the done words.
    Hint_MarkRecordSeen(&many[130]);
    EXPECT_EQ(many[130].state, kHintDone);
    for (uint32_t w : done_)
        EXPECT_EQ(w, 0u);
}

TEST_F(HintTest, LowerPendingRecordWinsAndTheGizmoSlotBeatsEveryPrompt)
{
    // Two prompts hold at the same time, so the order of the records alone decides.
    gConditionAnswer[1] = gConditionAnswer[4] = 1;
    Hint_Update(0.1f);
    EXPECT_EQ(Hint_GetCurrentId(), 1);
    EXPECT_EQ(gConditionCalls[4], 0); // records after the chosen one are not asked
    Hint_ShowById(-1, 0, 0);

    {
        GizmoHint gizmo;
        std::strcpy(gizmo.textName, "NO_SUCH_TEXT");
        ASSERT_TRUE(GizmoHint_Show(&gizmo));
        EXPECT_EQ(records_[0].gizmo, &gizmo);
        // Clearing the cooldown makes prompt 1 eligible again; otherwise the gizmo slot could win
        // merely because its rival was still waiting.
        records_[1].cooldown = 0.0f;
        Hint_Update(0.1f);
        EXPECT_EQ(gHints.current, &records_[0]);
        // Taken slot, nothing else free: a second gizmo is refused.
        records_[0].id = 9;
        GizmoHint other;
        EXPECT_EQ(Hint_RegisterGizmo(&other), 0);
        // Id 0 makes the slot look free again, so this refusal comes from the record being on
        // screen, not from the id.
        records_[0].id = 0;
        EXPECT_EQ(Hint_RegisterGizmo(&other), 0); // the slot is the current hint
    }
    // The gizmo's destructor let go of the record.
    EXPECT_EQ(records_[0].gizmo, nullptr);
}

TEST_F(HintTest, CooldownWaitsWhileShownAndRunsAfterwards)
{
    gConditionAnswer[1] = 1;
    Hint_Update(0.1f);
    ASSERT_EQ(Hint_GetCurrentId(), 1);
    // These steps add about 5.9 s, just short of the 6 s duration, and the cooldown must still
    // hold its full 3 s.
    for (int i = 0; i < 59; ++i)
        Hint_Update(0.1f);
    EXPECT_EQ(records_[1].cooldown, 3.0f);
    Hint_Update(0.15f); // 6.0 s reached: the hint ends
    EXPECT_EQ(Hint_GetCurrentId(), -1);
    // One second leaves part of the 3 s delay, so nothing shows though the condition still holds.
    // The updates that follow bring the wait to 3.1 s, and the hint returns.
    Hint_Update(1.0f);
    EXPECT_EQ(Hint_GetCurrentId(), -1);
    Hint_Update(1.0f);
    Hint_Update(1.0f);
    Hint_Update(0.1f);
    EXPECT_EQ(Hint_GetCurrentId(), 1);
}

TEST_F(HintTest, DismissSkipsToTheFadeAndTheAlphaFallsLinearly)
{
    gConditionAnswer[4] = 1;
    // A step of zero chooses the hint without putting time on its timer, so the ten steps below
    // add up to 1 s.
    Hint_Update(0.0f);
    ASSERT_EQ(Hint_GetCurrentId(), 4);
    for (int i = 0; i < 10; ++i)
        Hint_Update(0.1f);
    EXPECT_NEAR(gHints.timer, 1.0f, 1e-5f);
    EXPECT_FLOAT_EQ(gHints.alpha, 1.0f);
    Hint_Dismiss();
    // The fade fills the last half second of the 6 s duration, so dismissing jumps to 6 - 0.5 =
    // 5.5. From there alpha is the time left over 0.5: at 5.75 it is 0.25 / 0.5 = 0.5.
    EXPECT_FLOAT_EQ(gHints.timer, 5.5f);
    EXPECT_FLOAT_EQ(Hint_GetDrawAlpha(), 1.0f);
    gHints.timer = 5.75f;
    EXPECT_FLOAT_EQ(Hint_GetDrawAlpha(), 0.5f);
    gHints.timer = 5.875f;
    EXPECT_FLOAT_EQ(Hint_GetDrawAlpha(), 0.25f);
    gHints.timer = 5.5f;
    Hint_Update(0.5f);
    EXPECT_EQ(Hint_GetCurrentId(), -1);
    EXPECT_EQ(Hint_GetDrawAlpha(), 0.0f);

    // Duration 0: the hint stays.
    records_[2].duration = 0.0f;
    // The forced show goes ahead although this cooldown has not run out.
    records_[2].cooldown = 2.0f;
    Hint_Show(&records_[2], 1, 0);
    Hint_Dismiss();
    Hint_Update(100.0f);
    EXPECT_EQ(Hint_GetCurrentId(), 2);
}

TEST_F(HintTest, RestrictedLevelChoosesOnlyOptionBitTwoRecords)
{
    // Hint 1 comes first and its condition holds, but on a level with this flag it is passed over
    // for lacking kHintRestrictedOk.
    level_.flags = 0x1000000u;
    gConditionAnswer[1] = gConditionAnswer[4] = 1;
    records_[4].options |= kHintRestrictedOk;
    Hint_Update(0.1f);
    EXPECT_EQ(Hint_GetCurrentId(), 4);
}

// A transition held at a cover level.
class HeldFade : public FadeBase {
public:
    int32_t GetType() const override { return 0; }
};

TEST_F(HintTest, NothingIsChosenWhileTheGameHoldsHintsBack)
{
    gConditionAnswer[1] = 1;
    // The game's own state: a cutscene, a camera blend, a hold word, the
    // builder, an open menu, a covering transition, challenge mode.
    static LevelCutscene cutscene;
    static HeldFade fade;
    // One way of holding hints back, with its undo. The lambdas must capture nothing to convert to
    // plain function pointers, which is why the cutscene and the fade they use are static.
    struct Case {
        const char* what;
        void (*arm)();
        void (*disarm)();
    };
    const Case cases[] = {
        {"cutscene", [] { gCutscenes.current = &cutscene; }, [] { gCutscenes.current = nullptr; }},
        {"camera blend", [] { GameCam_TransitionState = kCamTransitionHolding; }, [] { GameCam_TransitionState = 0; }},
        {"hold word", [] { gHintHoldWords[1] = 1; }, [] { gHintHoldWords[1] = 0; }},
        {"builder", [] { gBuilderMode = 1; }, [] { gBuilderMode = 0; }},
        {"menu", [] { gGameHookState.areaHistoryId = 3; },
         [] { gGameHookState.areaHistoryId = -1; }},
        {"transition", [] { fade.level = 0.25f; gScreenFadeCurrent = &fade; }, [] { gScreenFadeCurrent = nullptr; }},
        {"challenge", [] { gPlayState.challengeMode = 1; }, [] { gPlayState.challengeMode = 0; }},
    };
    const auto savedHookState = gGameHookState;
    const auto savedFade = gScreenFadeCurrent;
    const auto savedPlay = gPlayState;
    const int32_t savedBuilder = gBuilderMode, savedBlend = GameCam_TransitionState;
    // Starts from no open menu and no transition, so that the armed case is the one holding hints
    // back.
    gGameHookState.areaHistoryId = -1;
    gScreenFadeCurrent = nullptr;
    for (const Case& c : cases) {
        c.arm();
        Hint_Update(0.1f);
        EXPECT_EQ(Hint_GetCurrentId(), -1) << c.what;
        c.disarm();
    }
    gGameHookState = savedHookState;
    gScreenFadeCurrent = savedFade;
    gPlayState = savedPlay;
    gBuilderMode = savedBuilder;
    GameCam_TransitionState = savedBlend;
    // A level flag holds hints back as well: bit 10, the one the screen overlay reads as
    // full-screen text.
    level_.flags = 0x400u;
    Hint_Update(0.1f);
    EXPECT_EQ(Hint_GetCurrentId(), -1);
    level_.flags = 0;
    // The condition has been true throughout, so hint 1 appearing now shows that the holds, not
    // the condition, kept it away.
    Hint_Update(0.1f);
    EXPECT_EQ(Hint_GetCurrentId(), 1);
}

TEST_F(HintTest, ForcedShowOfAnOffHintCountsNothing)
{
    // Forcing puts an off hint on screen but neither switches it on nor counts as a showing, so it
    // stays unavailable.
    Hint_Show(&records_[3], 1, 0);
    EXPECT_EQ(Hint_GetCurrentId(), 3);
    EXPECT_EQ(records_[3].showCount, 0);
    EXPECT_EQ(records_[3].state, kHintOff);
    EXPECT_EQ(Hint_IsAvailable(records_[3].name), 0);
    // The hint on screen is not available even when pending.
    Hint_Show(&records_[1], 0, 0);
    EXPECT_EQ(Hint_IsAvailable(records_[1].name), 0);
    EXPECT_EQ(Hint_IsAvailable("SPELL"), 1);
}

TEST_F(HintTest, RandomColourNeverRepeatsAndIsNotTwoAfterReset)
{
    // The reset leaves 2 as the last colour, so the first show must avoid 2 and the second must
    // avoid the first one's pick. Random picks stay below 4 although the table has five colours.
    for (uint32_t seed = 0; seed < 64; ++seed) {
        Game_SetRandomSeed(seed * 977u);
        Hint_ResetDisplay();
        Hint_Show(&records_[1], 1, 0);
        EXPECT_NE(gHints.lastColour, 2);
        const uint8_t previous = gHints.lastColour;
        Hint_Show(&records_[2], 1, 0);
        EXPECT_NE(gHints.lastColour, previous);
        EXPECT_LT(gHints.lastColour, 4);
    }
}

TEST_F(HintTest, LookupsByIdAndName)
{
    EXPECT_EQ(Hint_FindById(-1), nullptr);
    EXPECT_EQ(Hint_FindById(4), &records_[4]);
    char spell[] = "SPELL";
    EXPECT_EQ(Hint_FindByName(spell, 0), &records_[4]);
    // Asking for the pointer match first still finds the record by text when no pointer matches.
    EXPECT_EQ(Hint_FindByName(spell, 1), &records_[4]);
    EXPECT_EQ(Hint_FindByName(nullptr, 0), nullptr);
    EXPECT_EQ(Hint_GetStateByName("OFF"), kHintOff);
    // An unknown name gives 0, the same value as kHintPending, so the state alone cannot tell the
    // two apart.
    EXPECT_EQ(Hint_GetStateByName("NONE"), 0);
    records_[1].state = kHintDone;
    records_[1].showCount = 3;
    // Clears show counts and turns done into pending, but an off record stays off.
    Hint_ResetProgress();
    EXPECT_EQ(records_[1].state, kHintPending);
    EXPECT_EQ(records_[1].showCount, 0);
    EXPECT_EQ(records_[3].state, kHintOff);
}

} // namespace

TEST_F(HintTest, APlayerChoosingASpellFadesTheHintOut)
{
    gConditionAnswer[1] = 1;
    const int16_t savedChoose = gChooseServices.chooseAction;
    CharacterInstance* const savedSlot = PlayerSlots[1];
    CharacterInstance player;
    gChooseServices.chooseAction = 55;
    // The player's action equals the choosing action, which is what marks a spell choice in
    // progress.
    player.typeBlock.action.id = 55;
    PlayerSlots[1] = &player;
    // The hint is still chosen while a spell is being picked; only its alpha is held at 0.
    Hint_Update(1.0f);
    ASSERT_EQ(Hint_GetCurrentId(), 1);
    EXPECT_EQ(Hint_GetDrawAlpha(), 0.0f);
    player.typeBlock.action.id = 54; // out of the wheel: the hint fades in
    Hint_Update(0.1f);
    EXPECT_GT(Hint_GetDrawAlpha(), 0.0f);
    // The player is a local object, so the slot must stop pointing at it before the test returns.
    PlayerSlots[1] = savedSlot;
    gChooseServices.chooseAction = savedChoose;
}
