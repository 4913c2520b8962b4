// The character's side of security doors: finding the nearest usable door,
// the use prompt, asking for entry, the "Security" action's movement, the
// release and the letter door test.
#include "game/gizmos/GizmoSecurityDoor.h"

#include "game/gizmos/GizmoSecurityDoorTypes.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/front-end/AbilityPrompts.h"

// In the checks below an action or animation id under zero counts as not available, and without
// the security action the character update does nothing at all.
SecurityDoorIds gSecurityDoorIds;
// Noted by the character update while a character carries the letter, and used by
// SecurityDoor_TryEnter when a letter door grants entry. The door does not own the object.
void* redbrickCarriedObject = nullptr;

namespace {
const SecurityDoorType* TypeOf(const GizmoSecurityDoor* d) { return SecurityDoor_TypeOf(d); }

// A door without a type counts as having no flags, so callers need no null check of their own.
bool Has(const SecurityDoorType* t, uint32_t flag) { return t && (t->flags & flag); }

// Inside such a zone SecurityDoor_TryEnter plays the swim access wave in place of the animation it
// would otherwise take from the type.
bool InFlaggedCameraZone(const SecurityDoorCharacter* c)
{
    return Character_InFlaggedZone(static_cast<const CharacterInstance*>(c->character));
}

bool CharHas(SecurityDoorCharacter* c, int32_t anim)
{
    return anim >= 0 && SecurityDoor_CharacterHasAnim(c, anim);
}

float DistSq(const float* a, const float* b)
{
    const float x = a[0] - b[0], y = a[1] - b[1], z = a[2] - b[2];
    return x * x + y * y + z * z;
}

// The nearest active, visible, not granted door passing the filter; ties keep the first in list order.
template <typename Filter>
GizmoSecurityDoor* Nearest(GizmoManager* manager, const float* point, float* bestDistSq, Filter&& pass)
{
    // On null the distance stays at 1e9, so callers must look at the door before they trust the
    // distance.
    GizmoSecurityDoor* best = nullptr;
    *bestDistSq = 1e9f;
    if (!manager)
        return nullptr;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* d = dynamic_cast<GizmoSecurityDoor*>(g);
        if (!d || !(d->flags & kGizmoActive) || !(d->flags & kGizmoVisible) || (d->doorFlags & kSecDoorGranted))
            continue;
        if (!pass(d))
            continue;
        // The distance runs to the stand point in front of the door, not to the door's own
        // position, and stays squared; callers square their radii to match.
        const float dd = DistSq(d->standPoint, point);
        if (dd < *bestDistSq) {
            *bestDistSq = dd;
            best = d;
        }
    }
    return best;
}

void SetAction(SecurityDoorCharacter* c, int32_t action)
{
    SecurityDoor_SetCharacterAction(c, action);
}

// Begins the action from phase and time zero and ties it to the door. Callers set the door's user
// themselves, as the two links are separate.
void StartSecurityAction(SecurityDoorCharacter* c, GizmoSecurityDoor* d, int32_t anim)
{
    SetAction(c, gSecurityDoorIds.actionSecurity);
    // The view's own copy is set as well because SecurityDoor_TryEnter reads it again before it
    // returns.
    c->action = gSecurityDoorIds.actionSecurity;
    c->actionObject = d;
    c->actionAnim = anim;
    c->actionPhase = 0;
    c->actionFlags &= ~0x40u;
    c->actionTime = 0.0f;
    const float length = SecurityDoor_CharacterAnimTime(c, anim);
    // An animation without a usable length counts as one second long; with a length of zero the
    // update would take the action as over at once.
    c->actionAnimLength = length > 0.0f ? length : 1.0f;
}

void Refuse(SecurityDoorCharacter* c)
{
    SecurityDoor_Refuse(c);
}

// A character whose facing is locked keeps its direction, but the rest of the door action still
// goes ahead.
void Face(SecurityDoorCharacter* c, uint16_t angle)
{
    if (!c->lockFacing)
        c->facing = angle;
}

void LetterReward(GizmoSecurityDoor* d)
{
    // The save data keep no collectable rows: a delivered letter always pays its reward in studs.
    d->doorFlags = (d->doorFlags | kSecDoorRewardDue) & ~kSecDoorRewardGiven;
}
} // namespace

// Both results are written even when the answer is false. The type's own animation wins over the
// general security one: a character that has both 30 and 40 plays 30 if the type names 30. With
// needGuard set, a guard without the "access yes" animation makes the whole choice fail, whatever
// the character can play.
bool SecurityDoor_ChooseEntryAnims(SecurityDoorCharacter* c, GizmoSecurityDoor* door, int32_t* characterAnim,
                                   int32_t* guardAnim, bool needGuard)
{
    *characterAnim = -1;
    *guardAnim = -1;
    const int32_t accessYes = SecurityDoor_GuardAnim(kSecGuardAccessYes);
    if (accessYes >= 0 && CharDef_HasAnim(SecurityDoor_GuardRecord(door), accessYes))
        *guardAnim = accessYes;
    const SecurityDoorType* t = TypeOf(door);
    if (t && CharHas(c, t->entryAnimation))
        *characterAnim = t->entryAnimation;
    else if (CharHas(c, gSecurityDoorIds.animSecurity))
        *characterAnim = gSecurityDoorIds.animSecurity;
    if (needGuard && *guardAnim < 0)
        return false;
    return *characterAnim >= 0;
}

// One request can pass two stages. A closed, unused door first gets the approach animation; then
// the same call tests for the second phase, for a grant, for a failure and last for a plain
// refusal. A grant needs the hatch time to have reached its length: with a length of 10 a closed
// door at time 1 has to wait, with a length of 1 it can be granted at once.
void SecurityDoor_TryEnter(SecurityDoorCharacter* c, GizmoSecurityDoor* d)
{
    if (!c || !d)
        return;
    if (d->state != kSecClosed && d->state != kSecHatchOpen && d->state != kSecSecondPhase)
        return;
    const SecurityDoorType* t = TypeOf(d);
    if (!t)
        return;
    // The test for zero or more keeps an idle character at -1 from matching a security action id
    // that is not set.
    const bool wasInAction = c->action == gSecurityDoorIds.actionSecurity && c->action >= 0;
    // The character's own earlier claim is dropped so that it does not block a new approach; the
    // second phase keeps it, because that branch compares the user's type.
    if (d->user == c && d->state != kSecSecondPhase)
        d->user = nullptr;
    // A barred character may still go on while it is in the super-carry action; if that action has
    // no id, the bar alone decides.
    if ((gSecurityDoorIds.actionSuperCarry < 0 || c->action != gSecurityDoorIds.actionSuperCarry) &&
        c->cannotUseSecurityDoors) {
        Refuse(c);
        return;
    }
    int32_t charAnim = -1, guardAnim = -1;
    if (d->state == kSecClosed && !d->user &&
        SecurityDoor_ChooseEntryAnims(c, d, &charAnim, &guardAnim, !Has(t, kSecurityNoGuard))) {
        StartSecurityAction(c, d, charAnim);
        d->user = c;
        // Adding 0x8000 turns a 16-bit angle by half a circle, so the character looks against the
        // door's heading: 0x4000 gives 0xC000, and 0xC000 wraps round to 0x4000.
        Face(c, static_cast<uint16_t>(d->angleY + 0x8000));
        d->doorFlags = c->playerControlled ? (d->doorFlags | kSecDoorUserPlayer) : (d->doorFlags & ~kSecDoorUserPlayer);
    }
    if (d->state == kSecSecondPhase) {
        const int32_t s3 = gSecurityDoorIds.animSecurity3;
        auto* u = static_cast<SecurityDoorCharacter*>(d->user);
        // Only a character of the same type as the present user may take over, and one already in
        // this animation does not start it again.
        if (s3 >= 0 && CharHas(c, s3) && c->actionAnim != s3 && u && u->charTypeId == c->charTypeId) {
            StartSecurityAction(c, d, s3);
            c->stateBits = (c->stateBits & ~0x30000u) | 0x20000u;
            d->user = c;
            c->yaw = c->yawCopy = d->angleY;
            Face(c, d->angleY);
        }
    } else if (SecurityDoor_HasAccess(c->access, d) && d->partTime >= t->hatchLength) {
        d->state = kSecEntryGranted;
        // The user is set again below only for a delivered letter or when an entry animation is
        // found, so a door can be granted with no user.
        d->user = nullptr;
        Prompts_OnSecurityDoor(static_cast<const CharacterInstance*>(c->character));
        // The carrier's action is ended before the item is hidden, so the character is no longer
        // in its carrying action when the letter goes away.
        if (redbrickCarriedObject && Has(t, kSecurityRedbrick)) {
            SetAction(c, -1);
            c->action = -1;
            SecurityDoor_HideCarriedItem(redbrickCarriedObject);
            d->user = c;
            LetterReward(d);
        }
        if (SecurityDoor_ChooseEntryAnims(c, d, &charAnim, &guardAnim, !Has(t, kSecurityNoGuard))) {
            const int32_t anim = Has(t, kSecurityKnockFirst) ? gSecurityDoorIds.animIdle
                                 : InFlaggedCameraZone(c)
                                     ? gSecurityDoorIds.animSwimAccessWave
                                     : charAnim;
            StartSecurityAction(c, d, anim);
            d->user = c;
            SecurityDoor_SetGuardNext(d, guardAnim);
            Face(c, Has(t, kSecurityTurn180) ? static_cast<uint16_t>(d->angleY - 0x8000) : d->angleY);
            d->doorFlags = c->playerControlled ? (d->doorFlags | kSecDoorUserPlayer) : (d->doorFlags & ~kSecDoorUserPlayer);
        }
    } else if (((d->doorFlags & kSecDoorGuardAccessNo) && d->partTime >= t->hatchLength) || t->failureAnimation >= 0) {
        // A type with a failure animation fails at once, even with the hatch still shut; without
        // one, the guard must have said no and the hatch must be open. The state changes even if
        // the character has no animation to play for it.
        d->state = kSecEntryFailed;
        SecurityDoor_SetGuardNext(d, SecurityDoor_GuardAnim(kSecGuardAccessNo));
        d->user = c;
        d->doorFlags = c->playerControlled ? (d->doorFlags | kSecDoorUserPlayer) : (d->doorFlags & ~kSecDoorUserPlayer);
        const int32_t accessNo = gSecurityDoorIds.animAccessNo;
        if ((accessNo >= 0 && CharHas(c, accessNo) && !Has(t, kSecurityKnockFirst)) || CharHas(c, t->failureAnimation)) {
            const int32_t anim = t->failureAnimation < 0 ? accessNo
                                 : InFlaggedCameraZone(c)
                                     ? gSecurityDoorIds.animSwimAccessWave
                                     : t->failureAnimation;
            StartSecurityAction(c, d, anim);
            // The part time then serves as the countdown of the failed state, one second long.
            if (Has(t, kSecurityStickOnFail))
                d->partTime = 1.0f;
            Face(c, Has(t, kSecurityTurn180) ? static_cast<uint16_t>(d->angleY - 0x8000) : d->angleY);
        }
    } else {
        Refuse(c);
        return;
    }
    const bool inAction = c->action == gSecurityDoorIds.actionSecurity && c->action >= 0;
    // Only entering the action resets the character's animation; a change from one door animation
    // to another inside the action does not.
    if (!wasInAction && inAction)
        SecurityDoor_ResetCharacterAnim(c);
}

// A character in the security action only marks its door and waits for its animation; others look
// for a door, get the prompt and may ask for entry. It has to run between the manager's two
// updates, since the first clears the marks set here and the second acts on them.
void Character_UpdateSecurityDoor(WorldInfo*, GizmoManager* manager, SecurityDoorCharacter* c, float dt)
{
    const SecurityDoorIds& ids = gSecurityDoorIds;
    if (!c || ids.actionSecurity < 0 || (ids.actionWaiting >= 0 && c->action == ids.actionWaiting))
        return;
    if (c->action == ids.actionSecurity) {
        auto* d = static_cast<GizmoSecurityDoor*>(c->actionObject);
        if (!d)
            return;
        d->doorFlags |= kSecDoorCharacterHere;
        if (SecurityDoor_HasAccess(c->access, d))
            d->doorFlags |= kSecDoorCharacterAccess;
        if (c->actionAnim > 0) {
            // Time does not count until the chosen animation is really playing, so a late blend
            // does not cut it short.
            if (CharHas(c, c->actionAnim) && !c->animPlayingActionAnim)
                return;
            c->actionTime += dt;
            if (c->actionTime < c->actionAnimLength)
                return;
        }
        if (d->state == kSecHatchOpen || d->state == kSecEntryFailed || d->state == kSecFinished) {
            SetAction(c, -1);
            c->action = -1;
        }
        // The knock is over here, and the hatch starts to open because of it, not because somebody
        // stands near.
        if (Has(TypeOf(d), kSecurityKnockFirst) && !(d->doorFlags & kSecDoorGranted))
            d->state = kSecHatchOpening;
        return;
    }
    if (ids.builderPlaying || !c->hasPlayerSlot)
        return;
    // Which types the character may use: every type but the letter door, or only the letter door while carrying.
    enum { kNone, kAllButLetter, kLetterOnly } mode = kNone;
    if (c->actionAllowsUse || (c->pendingAction >= 0 && ids.actionLightUp >= 0 && c->action == ids.actionLightUp))
        mode = kAllButLetter;
    else if (redbrickTypeIndex >= 0 && c->carriesLetter && c->actionSubState != 0) {
        mode = kLetterOnly;
        redbrickCarriedObject = c->actionObject;
    }
    float dd = 0.0f;
    // With no right to use a door the search still accepts all types, so standing near marks a
    // door even when no prompt may follow.
    GizmoSecurityDoor* d = Nearest(manager, c->searchPoint, &dd, [&](GizmoSecurityDoor* door) {
        if (mode == kAllButLetter)
            return door->typeIndex != redbrickTypeIndex;
        if (mode == kLetterOnly)
            return door->typeIndex == redbrickTypeIndex;
        return true;
    });
    // This is read before the countdown, so the frame in which the time runs out still carries the
    // request through.
    const bool waiting = c->pendingAction == ids.actionSecurity;
    if (waiting) {
        c->actionTime -= dt;
        if (c->actionTime <= 0.0f) {
            SetAction(c, -1);
            c->pendingAction = -1;
        }
    }
    // Two rings around the stand point: with a hang distance of 0.3 a door is marked within 1.05
    // and prompts within 0.55. A waiting character passes both tests at any distance.
    const float r = c->hangDistance;
    if (!d || ((r + 0.75f) * (r + 0.75f) <= dd && !waiting))
        return;
    d->doorFlags |= kSecDoorCharacterHere;
    const bool access = SecurityDoor_HasAccess(c->access, d);
    if (access)
        d->doorFlags |= kSecDoorCharacterAccess;
    if ((mode == kNone && !waiting) || ((r + 0.25f) * (r + 0.25f) <= dd && !waiting))
        return;
    c->moveFlags |= kMoveUsePrompt;
    c->promptTypeIndex = static_cast<uint8_t>(d->typeIndex);
    c->moveFlags = access ? (c->moveFlags | kMovePromptAccess) : (c->moveFlags & ~kMovePromptAccess);
    if (!(c->padButtons & ids.useButton) && !waiting)
        return;
    SecurityDoor_TryEnter(c, d);
}

// The speed is five times the remaining gap, so one unit away gives 5 and the character slows down
// as it arrives. Height is left alone, and without a door the result is false and nothing is
// written.
bool SecurityAction_Move(SecurityDoorCharacter* c)
{
    auto* d = c ? static_cast<GizmoSecurityDoor*>(c->actionObject) : nullptr;
    if (!d)
        return false;
    c->moveVelocity[0] = (d->standPoint[0] - c->position[0]) * 5.0f;
    c->moveVelocity[2] = (d->standPoint[2] - c->position[2]) * 5.0f;
    return true;
}

void Character_ReleaseSecurityDoor(SecurityDoorCharacter* c)
{
    if (!c || gSecurityDoorIds.actionSecurity < 0 || c->action != gSecurityDoorIds.actionSecurity)
        return;
    auto* d = static_cast<GizmoSecurityDoor*>(c->actionObject);
    if (!d || !d->user)
        return;
    d->state = kSecClosed;
    // Nearest skips granted doors, so this bit must go for the door to be found and used again.
    d->doorFlags &= ~kSecDoorGranted;
    d->user = nullptr;
    d->partTime = 0.0f;
    SecurityDoor_PlaceParts(d, nullptr, 0.0f, 0.0f);
    SecurityDoor_SetGuardResting(d);
}

// With no letter type known, any type of door will do. The reach is the same as for the use
// prompt, hang distance plus 0.25.
bool SecurityDoor_LetterDoorInReach(GizmoManager* manager, SecurityDoorCharacter* c)
{
    if (!c || !c->carriesLetter)
        return false;
    float dd = 0.0f;
    const GizmoSecurityDoor* d = Nearest(manager, c->searchPoint, &dd, [](GizmoSecurityDoor* door) {
        return redbrickTypeIndex < 0 || door->typeIndex == redbrickTypeIndex;
    });
    const float r = c->hangDistance + 0.25f;
    return d && r * r > dd;
}

// The value falls with the square of the distance: 1 on the stand point, 0.75 at one unit and 0
// from two units on.
float SecurityDoor_PromptCloseness(const GizmoSecurityDoor* door, const float* playerPosition)
{
    const float dd = DistSq(door->standPoint, playerPosition);
    return dd < 4.0f ? 1.0f - dd * 0.25f : 0.0f;
}
