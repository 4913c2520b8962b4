// The character frame's security door step: each character's door view is
// kept between frames (a door holds its user's view while it is used), filled
// from the character record before the door search and written back after it.
#include "game/gizmos/GizmoSecurityDoorStep.h"

#include "game/actions/ActionTypes.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoSecurityDoor.h"
#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/SuperCarry.h"
#include "game/characters/SuperCarrying.h"

#include <cstring>
#include <unordered_map>

namespace {

// Keyed by the record's address. An entry is created by the first SecurityDoor_CharacterStep and
// removed only by SecurityDoor_ForgetCharacterView. An unordered_map does not move its elements
// when it grows, so a pointer to a view stays valid until that view is erased.
std::unordered_map<const CharacterInstance*, SecurityDoorCharacter> gViews;

void Copy3(float* out, const float* v) { std::memcpy(out, v, 3 * sizeof(float)); }

// The doors of the level (none before the type is registered).
GizmoManager* Doors(WorldInfo* level)
{
    return level && GizmoSecurityDoor_TypeId >= 0
               ? GizmoSys_GetManager(GizmoWorld_GizmoSys(level), GizmoSecurityDoor_TypeId)
               : nullptr;
}

// Copies the record's current state into the kept view. Fields not set here, such as the other
// bits of moveFlags, carry over from the last frame. The test for a changed action has to come
// before v.action is overwritten, or it would never see a difference.
void FillView(SecurityDoorCharacter& v, CharacterInstance* c, bool usePressed)
{
    const CharActionBlock& a = c->typeBlock.action;
    const int32_t security = gSecurityDoorIds.actionSecurity;
    // An action changed elsewhere ends what the view kept of the last one.
    if (v.action != a.id) {
        v.actionAnimLength = 0.0f;
        v.actionPhase = 0;
        // On entering "Security" the view keeps the object it already has. The record's own object
        // is not copied during that action either.
        if (a.id != security)
            v.actionObject = nullptr;
    }
    v.character = c;
    v.enabled = true;
    v.playerControlled = Character_IsPlayerControlled(c) != 0;
    v.hasPlayerSlot = c->playerIndex >= 0;
    v.actionAllowsUse = Character_ActionAllowsUse(c) != 0;
    v.lockFacing = c->facingLock != 0;
    v.action = a.id;
    if (a.id != security)
        v.actionObject = a.object;
    v.actionAnim = a.animation;
    v.actionTime = a.timer;
    v.actionSubState = a.subState;
    v.carriesLetter = SecurityDoor_CarriesLetter(c);
    // The sign test keeps a negative animation id from counting as playing when the current action
    // is negative too.
    v.animPlayingActionAnim = a.animation >= 0 && CharAnim_GetCurrentAction(&c->animation) == a.animation;
    v.charTypeId = c->typeId;
    v.facing = c->facingYaw;
    v.yaw = v.yawCopy = c->yaw;
    // Both prompts are cleared each frame, so they stay up only while the door update sets them
    // again.
    v.moveFlags &= ~(kMoveUsePrompt | kMovePromptAccess);
    v.hangDistance = c->entry ? c->entry->radius : 0.0f;
    Copy3(v.position, c->position);
    Copy3(v.searchPoint, c->position);
    v.padButtons = usePressed ? gSecurityDoorIds.useButton : 0u;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    // Without params the mask is 0 and full access is off. Only the exact value 0xFFFF gives full
    // access: 0x00FF is passed on as a mask but leaves allAccess false.
    v.access.accessMask = p ? p->securityAccess : 0;
    v.access.allAccess = p && p->securityAccess == 0xFFFF;
}

// Hands back only what a door may change: action, animation, timer and the two yaws. The animation
// and timer follow Character_SetAction so that the view's values are the ones that remain,
// whatever that call does to the block.
void WriteBack(const SecurityDoorCharacter& v, CharacterInstance* c)
{
    CharActionBlock& a = c->typeBlock.action;
    if (a.id != v.action)
        Character_SetAction(&a, static_cast<int16_t>(v.action));
    a.animation = static_cast<int16_t>(v.actionAnim);
    a.timer = v.actionTime;
    c->facingYaw = v.facing;
    c->yaw = v.yaw;
}

} // namespace

// Looks up only ids that are still negative, so repeated calls leave resolved ids alone.
void SecurityDoorIds_Resolve()
{
    SecurityDoorIds& ids = gSecurityDoorIds;
    auto action = [](int32_t& id, const char* name) {
        if (id < 0)
            id = ActionType_FindByName(name);
    };
    auto anim = [](int32_t& id, const char* name) {
        if (id < 0)
            id = CharAnim_FindActionByName(name);
    };
    action(ids.actionSecurity, "Security");
    action(ids.actionWaiting, "Waiting");
    action(ids.actionLightUp, "LightUp");
    action(ids.actionSuperCarry, "SuperCarry");
    anim(ids.animAccessNo, "access_no");
    anim(ids.animSecurity3, "security3");
    anim(ids.animSwimAccessWave, "swim_access_wave");
    anim(ids.animIdle, "idle");
    anim(ids.animSecurity, "security");
}

bool SecurityDoor_CarriesLetter(const CharacterInstance* c)
{
    const ItemType* letter = c ? ItemType_FindByName(gCurrentWorld, kSecurityLetterItem) : nullptr;
    return letter && Character_GetSuperCarriedOfType(c, letter) != nullptr;
}

// Builds a temporary view with just the fields set below instead of using gViews, so it works
// before the character's first step and leaves the kept view untouched.
bool SecurityDoor_AtLetterDoor(WorldInfo* level, const CharacterInstance* c)
{
    // Without a letter door type there is no letter door to keep the letter for.
    GizmoManager* doors = Doors(level);
    if (!c || !doors || redbrickTypeIndex < 0)
        return false;
    SecurityDoorCharacter v;
    v.character = const_cast<CharacterInstance*>(c);
    v.carriesLetter = SecurityDoor_CarriesLetter(c);
    v.hangDistance = c->entry ? c->entry->radius : 0.0f;
    Copy3(v.searchPoint, c->position);
    return SecurityDoor_LetterDoorInReach(doors, &v);
}

// The returned pointer is good until SecurityDoor_ForgetCharacterView erases the entry.
SecurityDoorCharacter* SecurityDoor_CharacterView(const CharacterInstance* c)
{
    auto it = gViews.find(c);
    return it == gViews.end() ? nullptr : &it->second;
}

void SecurityDoor_CharacterStep(WorldInfo* level, CharacterInstance* c, bool usePressed, float frameTime)
{
    GizmoManager* doors = Doors(level);
    if (!c || !doors)
        return;
    // These two ids alone decide whether the lookup runs again; the other names are retried only
    // along with them.
    if (gSecurityDoorIds.actionSecurity < 0 || gSecurityDoorIds.animSecurity < 0)
        SecurityDoorIds_Resolve();
    // The first step for a character creates its view here.
    SecurityDoorCharacter& v = gViews[c];
    FillView(v, c, usePressed);
    Character_UpdateSecurityDoor(level, doors, &v, frameTime);
    // The "Security" action walks the character onto the stand point.
    if (v.action >= 0 && v.action == gSecurityDoorIds.actionSecurity && SecurityAction_Move(&v)) {
        // Only the horizontal parts are replaced; velocity[1] keeps its value. The action is
        // tested after the door update, so a "Security" action begun in this frame already moves
        // the character.
        c->velocity[0] = v.moveVelocity[0];
        c->velocity[2] = v.moveVelocity[2];
    }
    WriteBack(v, c);
}

void SecurityDoor_ReleaseCharacter(CharacterInstance* c)
{
    auto it = gViews.find(c);
    if (!c || it == gViews.end())
        return;
    // The record's action may have changed since the last step, so the release must see the
    // current id. The view itself stays in the map.
    it->second.action = c->typeBlock.action.id;
    Character_ReleaseSecurityDoor(&it->second);
}

void SecurityDoor_ForgetCharacterView(const CharacterInstance* c)
{
    auto it = gViews.find(c);
    if (it == gViews.end())
        return;
    // A door still used by the character lets it go.
    Character_ReleaseSecurityDoor(&it->second);
    // Erasing comes after the release because a door holds the address of this view while it is
    // used.
    gViews.erase(it);
}
