/*
 * Checks the hit point limits, heart loss, protection tests and charge clocks on characters taken
 * from the fixture's level. InstallHud replaces the HUD and pad hooks: each heart request is
 * recorded and also posted as a real world text, and each rumble becomes a line in Calls(). A test
 * that expects hearts or rumbles must call InstallHud first, and then run WorldText_Update to make
 * the delayed ones happen. The clock tests step whole frames and compare with durations worked out
 * from the fill and drain rates.
 */
#include "game/characters/CharacterTestSupport_test.h"
#include "game/characters/HitPoints.h"
#include "game/controls/GamePads.h"
#include "ry2api/rycore/rypad.h"
#include "game/extras/Extras.h"
#include "game/hud/WorldText.h"
#include "game/basics/GameMaths.h"

#include <cmath>

namespace {

using chartest::Calls;
using chartest::CharacterLevelTest;

class HitPointsTest : public CharacterLevelTest {
protected:
    void SetUp() override
    {
        CharacterLevelTest::SetUp();
        Keep(gExtraHeartsExtra);
        Keep(gShowPlayerHearts);
        requests().clear();
    }
    // Static, because the hooks are lambdas without captures and cannot reach the fixture's
    // members. The list therefore outlasts a test, and SetUp empties it.
    static std::vector<HeartTextRequest>& requests()
    {
        static std::vector<HeartTextRequest> r;
        return r;
    }
    static inline RyPadRecord padRecord{}; // player 0's pad
    std::vector<uint8_t> worldTexts_ = std::vector<uint8_t>(sizeof(WorldTextEntry) * kWorldTextEntries + 16);
    void InstallHud()
    {
        // 2 is the one answer for which Character_LoseHitPoints goes on to post a heart's text.
        gCharacterServices.heartEffectStart = [](const float*, float, float, int32_t, void*) { return 2; };
        // The HUD posts each heart as a world text that shows after its delay.
        Keep(gWorldTextPool);
        Keep(gWorldTextCursor);
        uint8_t* cursor = worldTexts_.data();
        uint8_t* const end = worldTexts_.data() + worldTexts_.size();
        ASSERT_EQ(WorldText_AllocPool(&cursor, &end), 1);
        // Delay, callback and owner are carried over to the world text, so the later rumbles run
        // through the real callback and owner byte.
        gCharacterServices.worldTextAdd = [](const HeartTextRequest* r) -> void* {
            requests().push_back(*r);
            WorldTextRequest text;
            text.text = "heart";
            text.delay = r->delay;
            text.start = r->callback;
            text.owner = r->owner;
            return WorldText_Add(&text);
        };
        // The engine's pad takes the rumbles: which pad, for how long.
        Keep(gPadRumble);
        // Notes the pad, 0 for padRecord and -1 for another, and the length turned back into
        // frames: "rumble 0 1" is player 0's pad for one frame.
        gPadRumble = [](RyPadRecord* pad, float seconds, int32_t, int32_t, float) {
            Calls().push_back("rumble " + std::to_string(pad == &padRecord ? 0 : -1) + " " +
                              std::to_string(int32_t(std::lround(seconds * Game_FrameRate))));
        };
    }
};

TEST_F(HitPointsTest, SetHitPointsIsLimitedAboveOnly)
{
    CharacterInstance* c = Take();
    c->maxHitPoints = 4;
    Character_SetHitPoints(c, 9);
    EXPECT_EQ(c->hitPoints, 4);
    Character_SetHitPoints(c, -3);
    EXPECT_EQ(c->hitPoints, -3);
    Character_SetHitPoints(c, 2);
    EXPECT_EQ(c->hitPoints, 2);
}

TEST_F(HitPointsTest, ExtraHeartsScaleUpAndCapDown)
{
    gExtraHeartsExtra = 7;
    // The game's extras list: row 7 is the extra-hearts extra.
    Keep(gExtras);
    ExtraRecord rows[8];
    gExtras.list = rows;
    gExtras.count = 8;
    // A reference into the list, so the writes below switch the extra on and off for the code
    // under test.
    uint8_t& extraOn = rows[7].on;
    extraOn = 1;
    CharacterInstance* p = Take();
    p->playerIndex = 0;
    PlayerSlots[0] = p;
    p->maxHitPoints = 4;
    p->hitPoints = 2;
    CharacterInstance* empty = Take();
    empty->playerIndex = 1;
    PlayerSlots[1] = empty; // a maximum of 0 is not scaled
    empty->hitPoints = 1;
    Players_ApplyHeartLimit();
    // 2 of 4 scales to 2 * 6 / 4 = 3.
    EXPECT_EQ(p->hitPoints, 3);
    EXPECT_EQ(p->maxHitPoints, 6);
    EXPECT_EQ(empty->hitPoints, 1);
    EXPECT_EQ(empty->maxHitPoints, 6);
    EXPECT_EQ(Character_GetMaxHitPoints(p), 6);
    EXPECT_EQ(Player_MaxHitPoints(Take()), 4); // a non-player keeps the normal maximum

    extraOn = 0;
    Players_ApplyHeartLimit();
    // Falling from 6 to 4 does not scale back: 3 already fits and stays.
    EXPECT_EQ(p->hitPoints, 3);
    EXPECT_EQ(p->maxHitPoints, 4);
    p->hitPoints = 6;
    p->maxHitPoints = 6;
    Players_ApplyHeartLimit();
    // 6 points do not fit the normal maximum and are cut to 4.
    EXPECT_EQ(p->hitPoints, 4);
}

TEST_F(HitPointsTest, LosingPointsStaggersTheHeartsAndRumblesOnce)
{
    InstallHud();
    CharacterInstance* p = Take();
    p->playerIndex = 0;
    p->stateFlags |= kCharPlayerControlled;
    GamePadState pad;
    pad.engineRecord = &padRecord;
    p->typeBlock.control = &pad;
    PlayerSlots[0] = p;
    p->hitPoints = 3;
    // Asks for more than there is: the loop stops at 0 points, so only three hearts are requested.
    Character_LoseHitPoints(p, 5);
    EXPECT_EQ(p->hitPoints, 0);
    ASSERT_EQ(requests().size(), 3u);
    EXPECT_FLOAT_EQ(requests()[0].delay, 0.0f);
    EXPECT_FLOAT_EQ(requests()[1].delay, 0.1f);
    EXPECT_FLOAT_EQ(requests()[2].delay, 0.2f);
    EXPECT_EQ(requests()[0].owner, 0);
    EXPECT_EQ(requests()[0].flags, 0x1C020u);
    // So far only the first heart has rumbled; the other two wait for their texts.
    EXPECT_EQ(Calls(), std::vector<std::string>{"rumble 0 1"});
    EXPECT_FLOAT_EQ(p->hurtCooldown, 2.0f);
    // The later hearts rumble as their world texts show, from the entries' owner byte.
    Game_FrameTime = 1.0f / 30.0f;
    // 100 frames at 1/30 s are over 3 s, far more than the longest delay of 0.2 s, so the limit
    // only keeps a failure from looping forever.
    for (int frame = 0; frame < 100 && Calls().size() < 3; ++frame)
        WorldText_Update();
    EXPECT_EQ(Calls(), (std::vector<std::string>{"rumble 0 1", "rumble 0 1", "rumble 0 1"}));

    // Nothing is taken with state bit 21 or a count below 1.
    p->hitPoints = 2;
    Character_LoseHitPoints(p, 0);
    p->stateFlags |= kCharNoHeartLoss;
    Character_LoseHitPoints(p, 2);
    EXPECT_EQ(p->hitPoints, 2);
}

TEST_F(HitPointsTest, DoomedGetsNoHurtCooldownAndProtectedHeartsLast)
{
    // Any id will do, as long as the character's action below matches it first and differs from it
    // later.
    gFixedActions.doomed = 40;
    CharacterInstance* c = Take();
    c->hitPoints = 2;
    c->typeBlock.action.id = 40;
    Character_LoseHitPoints(c, 1);
    EXPECT_EQ(c->hitPoints, 1);
    EXPECT_EQ(c->hurtCooldown, 0.0f);
    EXPECT_TRUE(requests().empty()); // not a player nor followed: no heart
    c->typeBlock.action.id = 3;
    // Bit 0x100000 is state bit 20. Together with 0x8 in flags4532 it makes a lost point start the
    // 2.5 s of protection.
    c->flags4548 |= 0x100000;
    c->flags4532 |= 0x8;
    Character_LoseHitPoints(c, 1);
    EXPECT_FLOAT_EQ(c->protectionTimer, 2.5f);
    EXPECT_FLOAT_EQ(c->hurtCooldown, 2.0f);
}

TEST_F(HitPointsTest, ChargeClocks)
{
    CharacterInstance* c = Take();
    const float dt = 1.0f / 60.0f;
    for (int32_t frame = 0; frame < 270; ++frame) { // 4.5 s of attempts
        c->flags4564 |= 0x10;
        Character_UpdateStunClock(c, dt);
    }
    EXPECT_NEAR(c->stunClock, 4.5f, 1e-4f);
    // 30 frames without a request drain 0.5 s * 3 = 1.5, so about 3.0 is left.
    for (int32_t frame = 0; frame < 30; ++frame)
        Character_UpdateStunClock(c, dt);
    EXPECT_GT(c->stunClock, 0.0f);
    // 90 frames would be exactly enough to drain 4.5; the 91st absorbs rounding.
    for (int32_t frame = 0; frame < 61; ++frame) // 1.5 s in all
        Character_UpdateStunClock(c, dt);
    EXPECT_EQ(c->stunClock, 0.0f);

    c->launchClock = 3.0f;
    // Each frame drains 0.6 / 60 = 0.01, so 295 frames leave about 0.05 and the next 6 pass zero.
    for (int32_t frame = 0; frame < 295; ++frame)
        Character_UpdateLaunchClock(c, dt);
    EXPECT_GT(c->launchClock, 0.0f);
    for (int32_t frame = 0; frame < 6; ++frame) // 5 s in all
        Character_UpdateLaunchClock(c, dt);
    EXPECT_EQ(c->launchClock, 0.0f);
    // Bit 3 of +4546 never charges the launch clock.
    c->flags4544 |= 0x80000;
    // The request is set, yet a whole second adds nothing because of the blocking bit.
    c->flags4564 |= 0x20;
    Character_UpdateLaunchClock(c, 1.0f);
    EXPECT_EQ(c->launchClock, 0.0f);
}

TEST_F(HitPointsTest, StunFinishTakesTheFullClockOnce)
{
    CharacterInstance* c = Take();
    c->hitPoints = 3;
    c->stunClock = 4.5f;
    EXPECT_EQ(Character_TakeStunFinish(c), 3);
    EXPECT_EQ(Character_TakeStunFinish(c), 0);
    EXPECT_EQ(Character_GetStunFraction(c), 0.0f);
    // A protected character refuses unless bit 7 of +4532 admits it.
    c->stunClock = 4.5f;
    c->protectionTimer = 1.0f;
    EXPECT_EQ(Character_TakeStunFinish(c), 0);
    c->flags4532 |= 0x80;
    // The clock is not refilled here: the refusal above left it full, and bit 7 now lets the
    // finish through.
    EXPECT_EQ(Character_TakeStunFinish(c), 3);
    EXPECT_EQ(Character_TakeStunFinish(nullptr), 0);
    c->launchClock = 3.0f;
    // Protection is still running; bit 7, left set from above, is what admits the launch.
    EXPECT_EQ(Character_LaunchReady(c), 1);
    c->flags4532 &= ~0x80u;
    EXPECT_EQ(Character_LaunchReady(c), 0);
    // Asking twice has not spent the launch clock, so its fraction is still full.
    EXPECT_FLOAT_EQ(Character_GetLaunchFraction(c), 1.0f);
}

TEST_F(HitPointsTest, ProtectionTests)
{
    CharacterInstance* c = Take();
    gExtras.mask = 0;
    EXPECT_EQ(Character_IsFastBuildOrProtected(c), 0);
    params[0].flags168 = 1;
    EXPECT_EQ(Character_HasFastBuild(c), 1);
    gExtras.mask = 0x100;
    // The extras mask alone decides here, so even a null character counts as invulnerable.
    EXPECT_EQ(Character_IsInvulnerable(nullptr), 1);
    gExtras.mask = 0;
    c->typeBlock.protectionTime = 1.0f;
    EXPECT_EQ(Character_IsInvulnerable(c), 1);
    c->flags4548 |= 0x100000; // protection time does not count with state bit 20
    EXPECT_EQ(Character_IsInvulnerable(c), 0);
    // State bit 20 is still set, but it weakens only the invulnerability test.
    EXPECT_EQ(Character_IsFastDigOrProtected(c), 1);
    EXPECT_EQ(Bolt_OwnerIsProtected(0), 0);
    PlayerSlots[1] = c;
    // Owner 2 is bit 1, hence slot 1, whose character still has protection time.
    EXPECT_EQ(Bolt_OwnerIsProtected(2), 1);
    Character_SetHurtCooldown(c, -2.0f);
    EXPECT_EQ(c->hurtCooldown, -2.0f);
}

} // namespace
