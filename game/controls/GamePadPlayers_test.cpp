/*
 * Runs GamePads_UpdatePlayers on a hand-built two-player game and checks what it asks for. SetUp
 * swaps the engine's pad records, ports and key state and the game's globals for known values, and
 * TearDown puts them back. The fixture's tests set pad records or keys, call Update, and compare
 * the list of strings it builds from dropped players, the pending request and the effects volume.
 * The last test works without the fixture and asks the keyboard helpers directly.
 */
#include "game/controls/GamePadPlayers.h"
#include "game/app/GameHooks.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/app/PlayFrame.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameModes.h"
#include "game/controls/GamePads.h"
#include "game/controls/GamePadsTestSupport_test.h"
#include "game/app/PlayModes.h"
#include "game/app/NeighbourSteps.h"
#include "game/app/KuboGameFramework.h"
#include "gameapi/ai/AIPathControl.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SfxTestSupport_test.h"
#include "game/characters/PlayerDropIn.h"
#include "game/progress/SaveData.h"
#include "game/sound/AudioOptions.h"
#include "game/transitions/FrameFx.h"
#include "tools/testmain/TestSupport.h"
#include "ry2api/rycore/rypad.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

std::vector<std::string>* gCalls = nullptr;

// Two player-controlled characters on ports 0 and 1 with present pads, in a
// playable level, play running; the neighbours record what is asked of them.
class PadPlayers : public ::testing::Test {
public:
    void SetUp() override
    {
        // The pad slots are placed inside this buffer, so it must stay alive and unmoved until
        // TearDown clears gGamePads. The 64 extra bytes leave the allocator some slack.
        memory_.assign(sizeof(GamePadState) * kGamePadSlots + 64, 0);
        uint8_t* cursor = memory_.data();
        ASSERT_TRUE(GamePads_InitFrom(&cursor, memory_.data() + memory_.size()));
        savedWorld_ = gCurrentWorld;
        savedCount_ = gPlayerCount;
        savedTable_ = gPlayerTable;
        savedArea_ = gCurrentAreaIndex;
        savedHistory_ = gGameHookState.areaHistoryId;
        savedClock_ = gPlayFrame.runClock;
        savedFrame_ = Game_FrameTime;
        savedState_ = gPadPlayers;
        for (int i = 0; i < 2; ++i) {
            savedSlots_[i] = PlayerSlots[i];
            savedRecords_[i] = RyPadRecords[i];
        }
        gCalls = &calls_;
        // The engine's keyboard: no key down, no port fed by it.
        context_ = std::make_unique<RyPadInputContext>();
        RyPadContextInit(context_.get());
        keep_(RyPadContext, context_.get());
        std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), savedPorts_);
        // With no device on a port, GamePad_EngineRecord falls back to the slot's own record,
        // which is why the tests can write RyPadRecords[0] and [1] and have them read as the
        // players' pads.
        for (RyPadPort& port : RyPadPorts)
            port = RyPadPort{-1, 0, 0};
        savedKeyboardRecord_ = RyPadRecords[kKeyboardPad];
        // The game thing in play takes the pause and resume requests; the
        // stored options' effects volume (0.3) shows when they are applied.
        ASSERT_TRUE(sounds_.ok());
        // The game thing is built just when none exists, and builtThing_ remembers that, so
        // TearDown does not destroy one that was there before.
        if (!KuboGameThing_Instance()) {
            GameThingGlobals_Initialise(1, 0xFFFF);
            builtThing_ = true;
        }
        // A request left over from earlier would show up as a call of the first Update.
        ClearRequest();
        savedMode_ = KuboGameThing_Instance()->mode;
        KuboGameThing_Instance()->mode = kModePlay;
        keep_(gStillScreen);
        keep_(gSaveData.options, options_);
        options_[kAudioOptionsOffset] = 3; // effects
        // The stored volume of 3 becomes 0.3 when applied, so -1 can stay here only while nobody
        // has applied the options. Update looks for that change.
        gSoundSystem->effectsVolume = kUnapplied;
        keep_(gPlayerJoin);
        gPadPlayers = PadPlayerState{};

        // 0x2 is the playable bit; without it IdleStep would hold the idle times at zero.
        level_.flags = 0x2;
        world_.level = &level_;
        gCurrentWorld = &world_;
        // A level in play has its area index; the area history has no entry.
        gCurrentAreaIndex = 0;
        // -1 means outside the areas, which the keyboard's pause, the unpaused drop and the idle
        // count all depend on.
        gGameHookState.areaHistoryId = -1;
        gPlayerCount = 2;
        gPlayerTable.count = 2;
        gPlayerTable.records = info_;
        // A clock at or below zero would hold back each pause and resume.
        gPlayFrame.runClock = 1.0f;
        // Half a second is exact in binary, so idle sums such as 0.5 + 0.5 + 0.5 come out as
        // exactly 1.5.
        Game_FrameTime = 0.5f;
        // GamePads_InitFrom binds a record to slot 0 alone, so the second player's slot is bound
        // by hand.
        gGamePads[1].engineRecord = &RyPadRecords[1];
        for (int i = 0; i < 2; ++i) {
            players_[i].stateFlags = kCharPlayerControlled;
            players_[i].typeBlock.control = &gGamePads[i];
            PlayerSlots[i] = &players_[i];
            RyPadRecords[i] = RyPadRecord{};
            // Starts from a cleared record, so the pad is there but no button is down.
            GamePadsTest_PresentPad(RyPadRecords[i]);
        }
    }
    void TearDown() override
    {
        gCurrentWorld = savedWorld_;
        gPlayerCount = savedCount_;
        gPlayerTable = savedTable_;
        gCurrentAreaIndex = savedArea_;
        gGameHookState.areaHistoryId = savedHistory_;
        gPlayFrame.runClock = savedClock_;
        Game_FrameTime = savedFrame_;
        std::copy(std::begin(savedPorts_), std::end(savedPorts_), RyPadPorts);
        RyPadRecords[kKeyboardPad] = savedKeyboardRecord_;
        gPadPlayers = savedState_;
        // The request has to go while the game thing still exists, as TearDown may destroy it a
        // few lines below.
        ClearRequest();
        KuboGameThing_Instance()->mode = savedMode_;
        if (builtThing_)
            GameThingGlobals_Destroy();
        builtThing_ = false;
        keep_.Restore();
        for (int i = 0; i < 2; ++i) {
            PlayerSlots[i] = savedSlots_[i];
            RyPadRecords[i] = savedRecords_[i];
        }
        // Full reads leave lastActive pointing at a pad record, so the globals go back to their
        // defaults.
        gGamePadGlobals = GamePadGlobals{};
        // SetUp does not touch the play state word, so a case that sets it relies on this line to
        // clear it for the next.
        gPlayState.playStateWord = 0;
        // Forgets the slots before a following SetUp refills memory_, which they live in.
        GamePads_Clear();
        gCalls = nullptr;
    }
    // One update; what it asked of its neighbours goes into the calls: a
    // player dropped (no longer player-controlled), the game thing's pause
    // (with the pad slot) or resume request, and the stored options applied.
    void Update()
    {
        // Who was player-controlled is noted before the update, since a drop shows only as a
        // change from controlled to not controlled.
        bool controlled[2];
        for (int i = 0; i < 2; ++i)
            controlled[i] = (players_[i].stateFlags & kCharPlayerControlled) != 0;
        GamePads_UpdatePlayers(nullptr);
        // The slot must still hold the same character, so a slot given to another one is not
        // reported as a drop.
        for (int i = 0; i < 2; ++i)
            if (controlled[i] && !(players_[i].stateFlags & kCharPlayerControlled) && PlayerSlots[i] == &players_[i])
                calls_.push_back("drop " + std::to_string(i));
        // Kind 1 is reported as a pause with its pad slot, and any other kind as a resume. The
        // object holds a single request, so at most one such entry is added per update.
        if (const KuboGameThingPauseRequest* r = KuboGameThing_Instance()->pauseRequest)
            calls_.push_back(r->kind == 1 ? "pause " + std::to_string(r->padPort) : std::string("resume"));
        ClearRequest();
        if (gSoundSystem->effectsVolume != kUnapplied)
            calls_.push_back("options");
        // Puts the marker back so the next Update reports only its own change.
        gSoundSystem->effectsVolume = kUnapplied;
    }
    static void ClearRequest()
    {
        KuboGameThing* thing = KuboGameThing_Instance();
        // The request is deleted through the thing's pointer, so the pointer has to be cleared at
        // once, or the next clear would delete it again. Deleting null does nothing.
        delete thing->pauseRequest;
        thing->pauseRequest = nullptr;
    }
    // The key went down this frame.
    void PressKey(int32_t key)
    {
        // The key state has two halves, this frame's and the last one's. Down in the current half
        // and up in the other is what makes it a fresh press.
        context_->keyState[context_->keyHalf][key] = 0x80;
        context_->keyState[context_->keyHalf ^ 1][key] = 0;
    }
    // The keyboard feeds port 1, its record present at rest.
    static void KeyboardOnPort1()
    {
        RyPadRecords[kKeyboardPad] = RyPadRecord{};
        GamePadsTest_PresentPad(RyPadRecords[kKeyboardPad]);
        // From here on port 1 is read from record 13 and no longer from RyPadRecords[1].
        RyPadPorts[1] = RyPadPort{kKeyboardPad, 1, 1};
    }
    static constexpr int32_t kKeyboardPad = 13;
    static constexpr float kUnapplied = -1.0f;
    std::vector<std::string> calls_;
    ry::test::SoundScope sounds_{{"sfxnone"}};
    ry::test::KeptGlobals keep_;
    uint8_t options_[32] = {};
    bool builtThing_ = false;
    int32_t savedMode_ = -1;
    std::vector<uint8_t> memory_;
    WorldInfo world_;
    LevelRecord level_;
    AIPathControlSys paths_{};
    CharacterInstance players_[2];
    PlayerInfo info_[2];
    WorldInfo* savedWorld_ = nullptr;
    int32_t savedCount_ = 0;
    PlayerTable savedTable_;
    int32_t savedArea_ = -1;
    int32_t savedHistory_ = -1;
    float savedClock_ = 0.0f, savedFrame_ = 0.0f;
    std::unique_ptr<RyPadInputContext> context_;
    RyPadPort savedPorts_[RY_PAD_PORT_COUNT];
    RyPadRecord savedKeyboardRecord_;
    PadPlayerState savedState_;
    CharacterInstance* savedSlots_[2] = {};
    RyPadRecord savedRecords_[2];
};

TEST_F(PadPlayers, StartAsksForThePauseOnceAFrame)
{
    // 0x800 is Start. Both players press it in the same frame, and the loop reaches player 0
    // first, whose pause shuts out player 1.
    RyPadRecords[0].pressed = RyPadRecords[0].buttons = 0x800;
    RyPadRecords[1].pressed = RyPadRecords[1].buttons = 0x800;
    Update();
    EXPECT_EQ((std::vector<std::string>{"pause 0"}), calls_);
    // Both pads were still read in full (2); the second press was held back later, not left
    // unread.
    EXPECT_EQ(gPadPlayers.reads[0], 2);
    EXPECT_EQ(gPadPlayers.reads[1], 2);
}

// In play a character does nothing (action -1); with no action excluded
// (the default -1) Start and the keyboard's Escape still pause.
TEST_F(PadPlayers, ACharacterWithoutAnActionPausesWhenNoActionIsExcluded)
{
    // The character's id now equals the default excludedAction of -1, and the test fails if the
    // update compares the two without checking the sign first.
    players_[0].typeBlock.action.id = -1;
    RyPadRecords[0].pressed = RyPadRecords[0].buttons = 0x800;
    Update();
    EXPECT_EQ((std::vector<std::string>{"pause 0"}), calls_);
    calls_.clear();
    // Start is released so that the second pause can come only from Escape. It is reported for
    // player 0 although the keyboard feeds port 1, because the key is not tied to a player.
    RyPadRecords[0].pressed = RyPadRecords[0].buttons = 0;
    KeyboardOnPort1();
    PressKey(kKeyEscape);
    Update();
    EXPECT_EQ((std::vector<std::string>{"pause 0"}), calls_);
}

TEST_F(PadPlayers, NoPauseWhereTheRulesHoldItBack)
{
    struct Case {
        const char* what;
        void (*change)(PadPlayers* t);
    } cases[] = {
        {"play state set", [](PadPlayers*) { gPlayState.playStateWord = 1; }},
        {"input lock", [](PadPlayers*) { gPadPlayers.inputLock = 1; }},
        {"no game clock", [](PadPlayers*) { gPlayFrame.runClock = 0.0f; }},
        {"in an area", [](PadPlayers*) { gGameHookState.areaHistoryId = 3; }},
        {"the excluded action", [](PadPlayers* t) { gPadPlayers.excludedAction = t->players_[0].typeBlock.action.id; }},
        {"computer driven", [](PadPlayers* t) { t->players_[0].stateFlags = 0; }},
        {"blocked by path control",
         [](PadPlayers* t) {
             // The 0x4 bit makes the update ask the path control at all; the two follow fields
             // then make it answer that it blocks.
             t->level_.flags |= 0x4;
             t->paths_.followMode = 1; // the party follows a path
             t->paths_.following = 1;
             t->world_.pathControl = &t->paths_;
         }},
    };
    for (const Case& c : cases) {
        // Each case gets a fresh fixture, so a lock or flag set by one does not hold back the
        // pause in the next and hide a broken rule.
        TearDown();
        SetUp();
        RyPadRecords[0].pressed = RyPadRecords[0].buttons = 0x800;
        // The change comes after SetUp and the press, so it is the one thing standing between
        // Start and a pause.
        c.change(this);
        Update();
        EXPECT_TRUE(calls_.empty()) << c.what << ": " << (calls_.empty() ? "" : calls_[0]);
    }
}

TEST_F(PadPlayers, WhilePausedStartResumesForThePausingPlayer)
{
    GameFramework* const savedFramework = gGameFramework;
    // The framework may not exist in a test run; a stand-by object then carries the paused flag,
    // and the old pointer is put back at the end.
    if (!gGameFramework)
        gGameFramework = &gKuboGameFramework;
    const auto savedPaused = gGameFramework->frame.paused;
    gGameFramework->frame.paused = 1;
    gPadPlayers.pausingPlayer = 1;
    RyPadRecords[0].pressed = 0x800;
    Update();
    EXPECT_TRUE(calls_.empty()); // player 0 did not pause
    RyPadRecords[0].pressed = 0;
    RyPadRecords[1].pressed = 0x800;
    // Player 1 matches pausingPlayer, so the resume goes out. The list order is the order in which
    // Update looks, not the order of the calls.
    Update();
    EXPECT_EQ((std::vector<std::string>{"resume", "options"}), calls_);
    gGameFramework->frame.paused = savedPaused;
    gGameFramework = savedFramework;
}

TEST_F(PadPlayers, EscapeCountsAsStartOutsideTheAreas)
{
    // With no keyboard on a port, Backspace and Pause count beside Escape.
    PressKey(kKeyBackspace);
    Update();
    EXPECT_EQ((std::vector<std::string>{"pause 0"}), calls_);
    EXPECT_EQ(gPadPlayers.pauseByKey, 1);
    // With a keyboard port only Escape counts.
    calls_.clear();
    KeyboardOnPort1();
    Update();
    EXPECT_TRUE(calls_.empty());
}

TEST_F(PadPlayers, APlayerWhosePadWentAwayIsDropped)
{
    // DropOutStep passes over a slot whose active is 0, so it is set here as if the pad had been
    // read before.
    gGamePads[1].active = 1;
    RyPadRecords[1].flags = 0; // disconnected
    Update();
    EXPECT_EQ((std::vector<std::string>{"drop 1"}), calls_);

    // Inside an area that is no hub nobody is dropped.
    calls_.clear();
    // 2 is neither -1 nor a hub, the game is not paused, and so DropOutStep returns before it
    // looks at a pad.
    gGameHookState.areaHistoryId = 2;
    Update();
    EXPECT_TRUE(calls_.empty());
}

TEST_F(PadPlayers, IdleTimeGrowsOnlyForAStillPlayerInPlainPlay)
{
    Update();
    Update();
    EXPECT_FLOAT_EQ(info_[0].idleTime, 1.0f);
    // A held button without a fresh press is enough to reset player 0, while player 1 reaches 3 x
    // 0.5 = 1.5.
    RyPadRecords[0].buttons = 0x40;
    Update();
    EXPECT_FLOAT_EQ(info_[0].idleTime, 0.0f);
    EXPECT_FLOAT_EQ(info_[1].idleTime, 1.5f);
    // A non-zero play state resets the time even for a player who has not moved.
    gPlayState.playStateWord = 2;
    Update();
    EXPECT_FLOAT_EQ(info_[1].idleTime, 0.0f);
}

TEST(PadPlayerDefaults, TheKeyboardPortAndKeysComeFromTheEngine)
{
    auto context = std::make_unique<RyPadInputContext>();
    RyPadInputContext* savedContext = RyPadContext;
    RyPadPort savedPorts[RY_PAD_PORT_COUNT];
    std::copy(std::begin(RyPadPorts), std::end(RyPadPorts), savedPorts);
    RyPadContextInit(context.get());
    RyPadContext = context.get();
    const RyPadPort none{-1, 0, 0};
    struct Case {
        int32_t port0, port1, expected;
    };
    // Devices 11 and 13 are keyboards, 4 and 5 are not. With 11 and 13 together the answer is 1,
    // which shows port 1 is asked first.
    for (const Case& c : {Case{-1, -1, -1}, Case{11, -1, 0}, Case{4, 13, 1}, Case{11, 13, 1}, Case{4, 5, -1}}) {
        RyPadPorts[0] = c.port0 < 0 ? none : RyPadPort{c.port0, 1, 1};
        RyPadPorts[1] = c.port1 < 0 ? none : RyPadPort{c.port1, 1, 1};
        EXPECT_EQ(PadPlayers_KeyboardPort(), c.expected) << c.port0 << " " << c.port1;
    }
    // Escape went down this frame; Backspace is held from the last one.
    context->keyHalf = 0;
    context->keyState[0][kKeyEscape] = 0x80;
    // Down in both halves means held, so it must not count as a new press.
    context->keyState[0][kKeyBackspace] = context->keyState[1][kKeyBackspace] = 0x80;
    EXPECT_EQ(PadPlayers_KeyPressed(kKeyEscape), 1);
    EXPECT_EQ(PadPlayers_KeyPressed(kKeyBackspace), 0);
    EXPECT_EQ(PadPlayers_KeyPressed(kKeyPause), 0);
    EXPECT_EQ(PadPlayers_KeyPressed(-1), 0);
    // The ports and the context pointer go back before the local context is destroyed, so the
    // engine is not left with a dangling pointer.
    std::copy(std::begin(savedPorts), std::end(savedPorts), RyPadPorts);
    RyPadContext = savedContext;
}

} // namespace
