// Script rows that send the caller's character after something: a direction
// between two locators (firing at the opponent on the way), a character or a
// player. They never finish on their own.

#include "game/aiscript/AIGameActionWords.h"
#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/characters/CharacterSight.h"
#include "game/aiscript/AIGameTables.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIData.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

namespace {

using aigame::Whole;

// Steers the caller's character along a direction or after another character, a step per call.
// AIAct_FollowDirection and AIAct_FollowPlayer read their words on the first call and keep the
// results in the script instance, whereas AIAct_FollowCharacter reads them again on every call.
// Returning 0 keeps a row running; AIAct_FollowDirection returns 1 if it has no character or
// instance to work with. Movement goes out through AIGame_MoveTo and AIGame_Follow, button presses
// through AIGame_HoldButtons.
bool HasModel(const CharacterInstance* c) { return c && (c->stateFlags & kCharInUse) && c->entry; }

// Left squared, so callers compare it with a squared range or with another squared distance and
// need no root.
float DistSqr(const float* a, const float* b)
{
    float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// FollowPlayer's second flags byte.
constexpr uint8_t kHoldSpecial = 0x2;
constexpr uint8_t kLightUpPlayer = 0x4;
constexpr uint8_t kFaceCamera = 0x10;

} // namespace

int32_t AIAct_FollowDirection(RY_AIACT_ARGS)
{
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 1;
    // References into the instance: the direction and the fire countdown must last from the first
    // call to the later ones.
    float* dir = instance->smoothed;
    float& timer = instance->waitTime;
    if (first) {
        AIConvexLocator* start = nullptr;
        AIConvexLocator* end = nullptr;
        float range = 0.0f, interval = 0.0f;
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w)
                continue;
            if (const char* s = AIGame_FindKeyValue(&words[i], 1, "start="))
                start = reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, s));
            else if (const char* e = AIGame_FindKeyValue(&words[i], 1, "end="))
                end = reinterpret_cast<AIConvexLocator*>(AIPrepare_FindLocator(system, e));
            else if (RyStrIStr(w, "fireinterval"))
                interval = AIScript_WordValue(instance, std::strlen(w) > 13 ? w + 13 : "");
            else if (RyStrIStr(w, "firerange"))
                range = AIScript_WordValue(instance, std::strlen(w) > 10 ? w + 10 : "");
        }
        // The default, +z, stands if a locator is missing or both are at the same point; the
        // length test also avoids a division by zero.
        dir[0] = 0.0f, dir[1] = 0.0f, dir[2] = 1.0f;
        if (start && end) {
            float a[3], b[3];
            start->GetPosition(a);
            end->GetPosition(b);
            float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
            float length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (length > 0.0f)
                for (int k = 0; k < 3; ++k)
                    dir[k] = d[k] / length;
        }
        // The goal lies 100 units ahead of the character's current position on every call, so it
        // moves along with the character and is not reached.
        for (int k = 0; k < 3; ++k)
            dir[k] *= 100.0f;
        // The first shot comes after a random part of the interval, so characters started together
        // needn't fire together.
        timer = RyRandFloat() * interval;
        AIGame_SetLineFloat(instance, 0, range);
        AIGame_SetLineFloat(instance, 1, interval);
    }
    const float range = AIGame_LineFloat(instance, 0);
    const float interval = AIGame_LineFloat(instance, 1);
    float point[3] = {c->position[0] + dir[0], c->position[1] + dir[1], c->position[2] + dir[2]};
    AIGame_MoveTo(creature, point, 1, 0.0f, 0.0f);

    CharacterInstance* opponent = AIGame_OpponentCharacter(creature);
    // Without a "firerange" word the range is 0 and the character just walks.
    if (range > 0.0f && HasModel(opponent)) {
        // The idle byte is the idle animation playing (-1 none).
        bool idle = opponent->currentIdle >= 0;
        bool sees = Character_Sees(c, opponent);
        bool shown = c->onScreen != 0;
        // The countdown runs while the opponent is seen and in range and the caller is on screen;
        // otherwise it is held, not reset.
        if (sees && shown && DistSqr(c->position, opponent->position) <= range * range &&
            (!idle || opponent->idleTimer > 0.0f)) {
            timer -= AIGame_FrameTime();
            // While the opponent idles the timer may run below zero, and the shot then waits for
            // the idle to end. An interval of 2 makes the next wait 1 to 3 seconds.
            if (timer <= 0.0f && !idle) {
                timer = interval * 0.5f + interval * RyRandFloat();
                AIGame_HoldButtons(c, gPadMasks[3]);
                c->ai.target = opponent;
            }
        }
    }
    return 0;
}

int32_t AIAct_FollowCharacter(RY_AIACT_ARGS)
{
    (void)first;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    CharacterInstance* followed = nullptr;
    uint32_t flags = 0;
    // A word that is neither a speed word nor one of the keys below is read as the follow
    // distance, and the last such word wins. The distance is stored on the creature, so it
    // outlasts the call.
    for (int32_t i = 0; words && i < count; ++i) {
        const char* w = words[i];
        if (!w || AIGame_ApplySpeedWord(creature, w))
            continue;
        if (const char* name = AIGame_FindKeyValue(&words[i], 1, "character="))
            followed = GameHook_Call(system, name);
        else if (Whole(w, "ignore_radius"))
            flags |= kAIFollowIgnoreRadius;
        else if (Whole(w, "can_go_off_path"))
            flags |= kAIFollowOffPath;
        else if (Whole(w, "Opponent"))
            followed = AIGame_OpponentCharacter(creature);
        else if (Whole(w, "TakeOverTarget"))
            followed = c->takeOverTarget;
        else
            creature->followDistance = AIScript_WordValue(instance, w);
    }
    // With nobody to follow the row does nothing in this call and stays alive, so it picks up an
    // opponent or target that appears later.
    if (HasModel(followed))
        AIGame_Follow(c, followed, flags, creature->followDistance);
    return 0;
}

int32_t AIAct_FollowPlayer(RY_AIACT_ARGS)
{
    (void)system;
    CharacterInstance* c = AIGame_CreatureCharacter(creature);
    if (!c || !instance)
        return 0;
    uint8_t& followFlags = instance->scratchBytes[0];
    uint8_t& options = instance->scratchBytes[1];
    if (first) {
        options = 0;
        followFlags = 0;
        // The player is chosen on the first call and kept; a later change of the slots has no
        // effect on a running row.
        instance->scratchPointer = PlayerSlots[0];
        for (int32_t i = 0; words && i < count; ++i) {
            const char* w = words[i];
            if (!w || AIGame_ApplySpeedWord(creature, w))
                continue;
            if (Whole(w, "ignore_radius"))
                followFlags |= kAIFollowIgnoreRadius;
            else if (Whole(w, "can_go_off_path"))
                followFlags |= kAIFollowOffPath;
            else if (Whole(w, "hold_special_button"))
                options |= kHoldSpecial;
            else if (Whole(w, "light_up_player"))
                options |= kLightUpPlayer;
            else if (Whole(w, "facecamera"))
                options |= kFaceCamera;
            else if (Whole(w, "nearest")) {
                CharacterInstance* one = PlayerSlots[0];
                CharacterInstance* two = PlayerSlots[1];
                // The second player is taken if both slots are filled and it is strictly nearer; a
                // tie stays with the first.
                if (one && two && DistSqr(c->position, two->position) < DistSqr(c->position, one->position))
                    instance->scratchPointer = two;
            } else if (creature->followDistance == 0.0f) {
                // Read only while the distance is 0, so a distance set earlier, or the first
                // number in the row, wins.
                creature->followDistance = AIScript_WordValue(instance, w);
            }
        }
    }
    auto* player = static_cast<CharacterInstance*>(instance->scratchPointer);
    if (!player)
        return 0;
    float distance = creature->followDistance;
    // The index check here guards the followOffsets look-up below. A character that isn't
    // player-controlled may get 0.5 added for its steering object instead, so a distance of 2
    // becomes 2.5.
    if (!Character_IsPlayerControlled(c) || c->playerIndex < 0 || c->playerIndex >= kMaxPlayers) {
        const AIMoveObject* steering = creature->ai ? creature->ai->firstObject : nullptr;
        if (steering && (steering->flags & 0xFF) == 1 && (steering->flags & 0x10000))
            distance += 0.5f;
    } else if (gAIGameMotion.followOverride <= 0.0f) {
        distance += gAIGameMotion.followOffsets[c->playerIndex];
    } else {
        // A positive override replaces the row's distance and the player's offset, bringing the
        // character almost onto its target.
        distance = 0.01f;
    }
    AIGame_Follow(c, player, followFlags, distance);
    if (options & kHoldSpecial)
        AIGame_HoldButtons(c, gPadMasks[4]);
    // The request goes to the player in slot 0, even if "nearest" chose the other one to follow.
    if ((options & kLightUpPlayer) && PlayerSlots[0])
        Character_SetSpecialRequest(PlayerSlots[0], c, 15, 0, 50.0f);
    // The smoothed vector is free in this row and holds the eye position; lookAt points into the
    // instance, so the point outlasts this call.
    if ((options & kFaceCamera) && AIGame_EyePosition(instance->smoothed))
        instance->lookAt = instance->smoothed;
    return 0;
}
