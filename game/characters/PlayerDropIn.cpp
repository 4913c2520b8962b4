/*
 * Moves characters in and out of player control: a pad that asks to join waits in a queue until a
 * character without a player takes it, and a player idle for too long is let go.
 * Player_UpdateDropIn drives this in a fixed order: party swap, hand-over timer, pad request, at
 * most one join, then the idle check. The queue, timer and mode in gPlayerJoin are shared by these
 * steps. A join or leave may start a timed action, which ends only through
 * Player_UpdateJoinAction, while Player_JoinScale turns its progress into a factor.
 */
#include "game/characters/PlayerDropIn.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/ControlSwap.h"
#include "game/camera/GameCamera.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/hud/StatusDisplay.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelHelpers.h"
#include "game/app/PlayFrame.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameHooks.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/controls/PadSlotRecord.h"
#include "game/sound/GameSfx.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/splitview/SplitViewRoutines.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rypad.h"

#include <cmath>
#include <cstring>

PlayerJoinState gPlayerJoin;

namespace {

constexpr uint32_t kAllPlayers = 0xFFFFFFFFu;
// Above zero, so the timer counts as running, yet smaller than any normal frame time, so the next
// countdown takes it below zero and settles the hand-over.
constexpr float kHandOverSoon = 1.0e-6f;

// Against every view on screen.
uint32_t CulledOnScreen(const float* centre, float radius)
{
    return static_cast<uint32_t>(SplitView_CullSphere(Framework_GetSplitScreen(), centre, radius, nullptr, -1));
}
// The character's player view camera eases to its new target.
void BlendCamera(CharacterInstance* c, float seconds)
{
    GameCam_StartBlend(GameCam_Get(c && c->playerIndex >= 0 ? c->playerIndex : 0), seconds, 0.0f, 1);
}
void UpdateSplitView() { Game_UpdateSplitViews(Framework_GetSplitScreen()); }

int32_t ScriptState(CharacterInstance* c, const char* state, float frameTime)
{
    AICreature* creature = c ? &c->ai.creature : nullptr;
    if (!creature || !creature->scriptInstance)
        return 0;
    // The script is updated once in the same call, so the new state runs at once. The result is 0
    // when there is no script or the state change is refused.
    AISystem* system = gLevelAISystem;
    if (!AIScript_GotoState(system, c, creature, creature->scriptInstance, state))
        return 0;
    AIScript_Update(system, c, creature, creature->scriptInstance, frameTime, 1);
    return 1;
}

int32_t InCutscene() { return gCutscenes.current ? 1 : 0; }
int32_t SpecialLevel() { return GameHook_IsSpecialLevelA(gCurrentWorld); }

bool Running(const CharacterInstance* c, int16_t fixed) { return FixedAction_Is(c->typeBlock.action.id, fixed); }
bool Absent(const CharacterInstance* c) { return (c->flags4548 & kStateAbsent) != 0; }
bool PlayerControlled(const CharacterInstance* c) { return (c->stateFlags & kCharPlayerControlled) != 0; }
bool NoSettle(const CharacterInstance* c) { return c->entry && (c->entry->kindFlags & kTypeNoJoinSettle); }

GamePadState* InputOf(const CharacterInstance* c) { return c->typeBlock.control; }
// Without a pad this reads 0, which counts as released: a requested hand-over then goes ahead even
// if the character could not be placed near the leader.
float Trigger(const CharacterInstance* c) { return InputOf(c) ? InputOf(c)->handOverFloat : 0.0f; }
bool StickPushed(const CharacterInstance* c)
{
    // Each axis is tested by itself, so a diagonal push with both parts under the dead zone does
    // not count.
    const GamePadState* pad = InputOf(c);
    return pad && (std::fabs(pad->dirX) >= kDropStickDeadZone || std::fabs(pad->dirZ) >= kDropStickDeadZone);
}
float IdleTime(int32_t slot)
{
    // A slot past the end of the player table reads as not idle.
    const PlayerInfo* info = slot < gPlayerTable.count ? PlayerInfo_At(&gPlayerTable, slot) : nullptr;
    return info ? info->idleTime : 0.0f;
}

bool Paused() { return gGameFramework && gGameFramework->frame.paused != 0; }

void Settle(CharacterInstance* c)
{
    Character_AlignToGround(c);
    Character_PlaceOnGround(c, 1, 1);
}

void StartJoinAction(CharacterInstance* c, int16_t action)
{
    // The block's value holds the action's length in seconds and its timer the time run so far;
    // the scale and the end of the action are both worked out from this pair.
    CharActionBlock& a = c->typeBlock.action;
    Character_SetAction(&a, action);
    a.timer = 0.0f;
    a.value = kJoinActionSeconds;
}

RyPadRecord* TakeOldestQueued()
{
    PlayerJoinState& j = gPlayerJoin;
    if (j.count <= 0)
        return nullptr;
    // First in, first out: the rest move down one place, and the last place is cleared because the
    // shift leaves a second copy there.
    RyPadRecord* pad = j.queue[0];
    for (int32_t i = 1; i < kJoinQueueSize; ++i)
        j.queue[i - 1] = j.queue[i];
    j.queue[kJoinQueueSize - 1] = nullptr;
    --j.count;
    return pad;
}

int32_t PadIndex(const RyPadRecord* pad)
{
    const intptr_t i = pad - RyPadRecords;
    return pad && i >= 0 && i < RY_PAD_RECORDS ? static_cast<int32_t>(i) : -1;
}

} // namespace

PlayerJoinServices gPlayerJoinServices = {Pads_GetJoinRequest};

CharacterInstance* Player_Lead()
{
    // Slot 1 is the fallback whether or not a player controls it, so the result can be null or a
    // character without a player. If the lead is riding and has a controller, the controller
    // stands in for it.
    CharacterInstance* lead = nullptr;
    if (PlayerSlots[0] && PlayerControlled(PlayerSlots[0]))
        lead = PlayerSlots[0];
    else
        lead = PlayerSlots[1];
    if (lead && (lead->riding & 1) && lead->typeBlock.controller)
        lead = lead->typeBlock.controller;
    return lead;
}

int32_t Player_QueueJoin(RyPadRecord* pad)
{
    // Returns 1 only when the pad was added. A null pad, a full queue or a pad already waiting
    // gives 0, so a pad that asks on several frames holds one place.
    PlayerJoinState& j = gPlayerJoin;
    if (!pad || j.count >= kJoinQueueSize)
        return 0;
    for (int32_t i = 0; i < j.count; ++i)
        if (j.queue[i] == pad)
            return 0;
    j.queue[j.count++] = pad;
    return 1;
}

void Player_ClearJoinQueue()
{
    PlayerJoinState& j = gPlayerJoin;
    std::memset(j.queue, 0, sizeof j.queue);
    j.count = 0;
    j.words[0] = j.words[1] = 0;
}

float Player_JoinScale(const CharacterInstance* c)
{
    if (!c)
        return 1.0f;
    const CharActionBlock& a = c->typeBlock.action;
    const bool in = Running(c, gFixedActions.dropIn);
    if (!in && !Running(c, gFixedActions.dropOut))
        return 1.0f;
    // 16384 is a quarter turn, so the sine climbs from 0 to 1 on the way in and the cosine falls
    // from 1 to 0 on the way out. Half way, the angle is 8192 and both give about 0.71. A length
    // of zero counts as finished.
    const float part = a.value > 0.0f ? a.timer / a.value : 1.0f;
    const int32_t angle = static_cast<int32_t>(16384.0f * part);
    return in ? RySinAngle(angle) : RyCosAngle(angle);
}

void Player_UpdateJoinAction(CharacterInstance* c)
{
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // Read before the action is cleared below, since afterwards nothing would tell a drop-out from
    // a drop-in.
    const bool out = Running(c, gFixedActions.dropOut);
    if (!out && !Running(c, gFixedActions.dropIn))
        return;
    a.timer += Game_FrameTime;
    if (a.timer < a.value)
        return;
    if (out) {
        // A character that has dropped out is moved to the one in slot 0, or to slot 1 if it is
        // itself in slot 0.
        CharacterInstance* to = PlayerSlots[0] == c ? PlayerSlots[1] : PlayerSlots[0];
        if (to)
            Character_Teleport(c, to->position);
    }
    Character_SetAction(&a, -1);
    // Taken off the ground with a slight downward speed, unless its type opts out of settling.
    if (!NoSettle(c)) {
        c->onGround = 0;
        c->velocity[1] = -0.1f;
    }
}

int32_t Player_Join(CharacterInstance* c, int32_t slot, RyPadRecord* pad)
{
    (void)slot;
    if (!c)
        return 1;
    PlayerJoinState& j = gPlayerJoin;
    // A pad the character already has is kept, and the queue is then left untouched. Otherwise the
    // given pad is used, and only without one is the oldest waiting pad taken.
    if (GamePadState* input = InputOf(c); input && !input->engineRecord)
        input->engineRecord = pad ? pad : TakeOldestQueued();
    Character_SetPlayerFlag(c, 1);
    c->flags4548 &= ~kStateControlReset;
    if (!j.showActions)
        BlendCamera(c, 1.0f);
    // A character still playing its drop-out does not start the drop-in over it, and is not moved
    // to the other player either.
    if (j.showActions && !Running(c, gFixedActions.dropOut) && gFixedActions.dropIn != -1) {
        StartJoinAction(c, gFixedActions.dropIn);
        c->typeBlock.action.animation = j.appearAnimations[NoSettle(c) ? 1 : 0];
        if (j.moveToOther)
            for (CharacterInstance* other : PlayerSlots)
                if (other && other != c && PlayerControlled(other)) {
                    Character_Teleport(c, other->position);
                    Settle(c);
                    break;
                }
    }
    c->flags4548 |= kStateJoined;
    GameSfx_Play(kSoundPlayerJoin, c->centre, kAllPlayers);
    // The game gives no join hook of its own: nothing more happens on a join.
    return 1;
}

void Player_Leave(int32_t slot, int32_t refreshStatus, int32_t quiet, int32_t unused, int32_t restorePlayerCount)
{
    (void)unused;
    if (slot < 0 || slot >= kMaxPlayers)
        return;
    CharacterInstance* c = PlayerSlots[slot];
    // Done before the check for an empty slot, as is the pad release below, so both happen even
    // when no character is there.
    if (restorePlayerCount)
        gPlayerCount = gPlayerJoin.savedPlayerCount;
    // A quiet leave makes no sound and keeps the pad record on the character, so a later
    // Player_Join finds it and takes none from the queue.
    if (c && !quiet) {
        if (GamePadState* input = InputOf(c))
            input->engineRecord = nullptr;
        GameSfx_Play(kSoundPlayerLeave, c->centre, kAllPlayers);
    }
    RyPadAssign(slot, -1);
    if (!c)
        return;
    Character_SetPlayerFlag(c, 0);
    UpdateSplitView();
    if (gPlayerJoin.showActions && gFixedActions.dropOut != -1)
        StartJoinAction(c, gFixedActions.dropOut);
    BlendCamera(c, Players_TwoActive() ? 0.5f : 1.0f);
    if (refreshStatus)
        StatusDisplay_Refresh();
}

void Player_DropOut(int32_t slot, int32_t refreshStatus, int32_t quiet, int32_t unused, int32_t restorePlayerCount)
{
    Player_Leave(slot, refreshStatus, quiet, unused, restorePlayerCount);
}

int32_t Player_PlaceNearLeader(CharacterInstance* c)
{
    // Returns 1 only when the character was really moved; the hand-over relies on that. Being
    // alone, riding, doomed, absent, in an action that forbids it, or being the leader itself all
    // give 0.
    if (!c || gPlayerCount < 2 || (c->riding & 1) || Running(c, gFixedActions.doomed) || Absent(c))
        return 0;
    if (const ActionType* type = c->typeBlock.action.id != -1 ? ActionType_Get(c->typeBlock.action.id) : nullptr;
        type && (type->flags & kActionNoJoinPlace))
        return 0;
    CharacterInstance* lead = Player_Lead();
    if (!lead || lead == c)
        return 0;
    float spot[3] = {lead->safePosition[0], lead->safePosition[1], lead->safePosition[2]};
    // If the leader stands exactly on its safe position, the spot is shifted slightly so that the
    // two do not end up on the same point.
    if (spot[0] == lead->position[0] && spot[1] == lead->position[1] && spot[2] == lead->position[2])
        spot[2] += 0.01f;
    if (CulledOnScreen(spot, c->scaledRadius))
        return 0;
    // Ties to gizmos and the running action are dropped before the move. The centre is updated
    // only after settling, which can change the position, so that the effect appears where the
    // character ends up.
    Character_DetachFromGizmos(c, 0);
    Character_ResetActionState(c);
    Character_Teleport(c, spot);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    c->yaw = lead->yaw;
    Settle(c);
    Character_UpdateCentrePoint(c);
    Character_SpawnChangeEffect(c, c->centre);
    return 1;
}

void Player_OfferPartySwap()
{
    for (CharacterInstance* player : PlayerSlots) {
        if (!player || (player->stateFlags & kCharActive))
            continue;
        // Slots 0 and 1 are not offered as partners. The first fitting character from slot 2 on is
        // swapped in, and the search for this player stops there.
        for (int32_t k = 2; k < kMaxPlayers; ++k) {
            CharacterInstance* q = PlayerSlots[k];
            if (!q || q == player || Absent(q) || Running(q, gFixedActions.dropOut) || Running(q, gFixedActions.bigJump))
                continue;
            Character_TagSwap(player, q);
            break;
        }
    }
}

int32_t Player_UpdateDropIn()
{
    if (Paused())
        return 0;
    PlayerJoinState& j = gPlayerJoin;
    const PlayerJoinServices& s = gPlayerJoinServices;
    const bool menuOpen = Menu_GetCurrentId() != -1;
    Player_OfferPartySwap();

    bool handOver = false;
    if (!menuOpen && j.timer > 0.0f) {
        j.timer -= Game_FrameTime;
        // The frame on which the timer runs out decides the hand-over. Going in slot order, the
        // first character with a request settles it either way; before that, mode 3 accepts any
        // character without a player that can be placed near the leader.
        if (j.timer < 0.0f) {
            j.timer = 0.0f;
            for (CharacterInstance* c : PlayerSlots) {
                if (!c || PlayerControlled(c))
                    continue;
                if (c->flags4548 & kStateHandOverRequest) {
                    handOver = Player_PlaceNearLeader(c) || Trigger(c) < 1.0f;
                    break;
                }
                if (j.mode == 3 && Player_PlaceNearLeader(c)) {
                    handOver = true;
                    break;
                }
            }
        }
    }

    int32_t port = -1;
    RyPadRecord* pad = nullptr;
    // The game gives no veto of its own: every request stands.
    bool request = s.joinRequest && s.joinRequest(&port, &pad) && pad;
    if (request && pad != j.lockedPad && !SpecialLevel() && (j.timer == 0.0f || handOver)) {
        RyPadAssign(port, PadIndex(pad));
        // A pad on the port a playing character already reads through it is
        // that player's pad now: no other character joins with it.
        const int32_t fed = RyPadGetSlot(uint32_t(port), 1);
        if (GamePads_PlayerReads(fed >= 0 && fed < RY_PAD_RECORDS ? &RyPadRecords[fed] : pad))
            request = false;
        else
            Player_QueueJoin(pad);
    }

    if (request || handOver || j.timer > 0.0f || j.count > 0) {
        for (int32_t i = 0; i < kMaxPlayers; ++i) {
            CharacterInstance* c = PlayerSlots[i];
            if (!c || Absent(c) || PlayerControlled(c))
                continue;
            // Here the wish is only noted and the delay started if it is not already running; the
            // join itself is not made in this branch.
            if (j.recordWishOnly) {
                c->flags4548 |= kStateHandOverRequest;
                if (j.timer == 0.0f && !handOver)
                    j.timer = j.delay;
                break;
            }
            // No pad is passed, so the character takes the oldest from the queue if it has none.
            // Returning here limits a call to one join; pads still waiting bring later calls back
            // into this block.
            Player_Join(c, i, nullptr);
            ScriptState(c, "BeenTagged", Game_FrameTime);
            return 0;
        }
    }

    const bool quiet = !menuOpen && ScreenFade_CurrentLevel() == 0.0f && !InCutscene();
    if (!quiet || j.mode != 3)
        return 0;
    int32_t candidate = -1;
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        CharacterInstance* c = PlayerSlots[i];
        if (!c || Absent(c) || Running(c, gFixedActions.doomed))
            continue;
        if (c->flags4548 & kStateHandOverRequest) {
            // A request lasts only while the stick or trigger is held. Letting go clears it on
            // every character, while holding on, if not idle too long, makes the timer run out on
            // the next countdown.
            const bool pushed = StickPushed(c) || Trigger(c) >= 1.0f;
            if (pushed && IdleTime(i) < kDropIdleSeconds)
                j.timer = kHandOverSoon;
            else if (!pushed)
                for (CharacterInstance* other : PlayerSlots)
                    if (other)
                        other->flags4548 &= ~kStateHandOverRequest;
        } else if (PlayerControlled(c) && Players_TwoActive() && IdleTime(i) >= kDropIdleSeconds) {
            // Later slots overwrite earlier ones, so with several idle players the last one is let
            // go.
            candidate = i;
        }
    }
    // A hand-over set up in the loop above leaves the timer positive, which holds back the idle
    // drop. The drop restarts the delay and is quiet, without a status refresh or a restored
    // player count.
    if (candidate >= 0 && j.timer <= 0.0f) {
        j.timer = j.delay;
        Player_Leave(candidate, 0, 1, 0, 0);
    }
    return 0;
}
