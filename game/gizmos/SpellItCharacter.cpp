/*
 * Lets the casting code work on characters through caster views. A view is filled from the
 * character record and the use links, the casting routines read and change it, and the per-frame
 * step hands the result back to the character. The services go the other way, from a view to its
 * character. Views handed out by slot or by nearness live in static storage and are overwritten by
 * a later ask.
 */
#include "game/gizmos/SpellItCharacter.h"
#include "game/characters/CharacterQueries.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/CharActionSpellIt.h"
#include "game/camera/CharacterCamera.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterAlert.h"
#include "game/characters/CharacterContacts.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterSpellIt.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBase.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/gizmos/GizmoUse.h"
#include "game/items/ItemSlots.h"
#include "game/specials/KuboSpecial.h"
#include "game/characters/ActionBlock.h"
#include "game/characters/CharacterPredicates.h"
#include "game/actions/FixedActionIds.h"
#include "game/app/GameFlow.h"
#include "game/basics/GameMaths.h"
#include "game/characters/GroundProbe.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/rycore/rymaths.h"

#include <cstring>
#include <utility>

namespace {

// A null view and a view without a character both come out as null, so callers need one test.
CharacterInstance* Of(SpellItCaster* c) { return c ? static_cast<CharacterInstance*>(c->character) : nullptr; }

UseLinkRecord* Record(CharacterInstance* c) { return Character_UseLink(c); }

// The spell-it the character's use record holds (this frame's offer first, then the accepted one).
GizmoSpellIt* RecordedSpellIt(CharacterInstance* c, int32_t* useType)
{
    UseLinkRecord* r = Record(c);
    if (!r)
        return nullptr;
    for (auto [object, info] : {std::pair{r->requestedObject, r->requestedInfo}, std::pair{r->currentObject, r->currentInfo}})
        if (object && UseInfo_Kind(info) == kSpellItUseType) {
            if (useType)
                *useType = kSpellItUseType;
            // The stored pointer is read back as a GizmoBase, so whoever records a pile must
            // convert it to that base first.
            return dynamic_cast<GizmoSpellIt*>(static_cast<GizmoBase*>(object));
        }
    return nullptr;
}

// The actions during which a character never casts.
bool InBlockedAction(const CharacterInstance* c)
{
    const int16_t id = c->typeBlock.action.id;
    const FixedActionIds& f = gFixedActions;
    const int16_t shrug = static_cast<int16_t>(ActionType_FindByName("Shrug"));
    for (int16_t blocked : {shrug, gContactActions.inBarrel, f.superCarry, f.specialMoveAttacker, f.shootTargetting,
                            f.doomed})
        if (FixedAction_Is(id, blocked))
            return true;
    return false;
}

// The caster view of a character, with what the view of the character record leaves out.
void Fill(CharacterInstance* c, SpellItCaster* out)
{
    // A null character still goes through this fill; the additions after it read the character and
    // are skipped.
    Character_FillSpellItCaster(c, out);
    if (!c)
        return;
    RecordedSpellIt(c, &out->useType);
    out->usingWithSpellIt = Character_IsUsingObject(c, gSpellItCaster.spellItAction) != 0;
    out->blockedAction = InBlockedAction(c);
}

// The player-slot characters' views, refilled at each ask.
SpellItCaster gSlotViews[kMaxPlayers];
// One view shared by every SpellItCaster_PlayerNear call: a second find overwrites the first
// caller's answer.
SpellItCaster gNearView;

// The animation ids, once the character files have named them.
void LookUpAnims()
{
    SpellItCasterHooks& h = gSpellItCaster;
    // A negative id means not found yet, so the search by name repeats each step until it succeeds
    // and then stops.
    if (h.spellitAnim < 0)
        h.spellitAnim = CharAnim_FindActionByName("spellit");
    if (h.swimAnim < 0)
        h.swimAnim = CharAnim_FindActionByName("Swim_Spellit");
}

void SetActionOf(SpellItCaster* v, int32_t action, int32_t anim)
{
    CharacterInstance* c = Of(v);
    if (!c)
        return;
    CharActionBlock& a = c->typeBlock.action;
    // Asking again for the running action changes only the animation; the block is not set anew
    // and the view's flags stay.
    if (a.id != action) {
        Character_SetAction(&a, static_cast<int16_t>(action));
        // The bits of the old action do not carry into the new one.
        v->flags &= a.flags;
    }
    // Record and view both get the animation, so code still working on the view this frame sees
    // the new one.
    a.animation = static_cast<int16_t>(anim);
    v->actionAnim = anim;
}

} // namespace

void SpellItCharacter_Step(WorldInfo* level, CharacterInstance* c)
{
    if (!c || gSpellItCaster.spellItAction < 0)
        return;
    LookUpAnims();
    SpellItCaster view;
    // The order matters: the update works on the view alone, and what it changes there reaches the
    // character through the take that follows.
    Fill(c, &view);
    Character_UpdateSpellIt(level, &view, Game_FrameTime);
    Character_TakeSpellItCaster(c, view);
}

uint32_t SpellItAction_MoveCharacter(CharacterInstance* c, uint16_t, GamePadState*, float, float*)
{
    if (!c)
        return 0;
    SpellItCaster view;
    Fill(c, &view);
    CharAction_SpellIt(&view);
    // Only the ground axes go back, so the character's own vertical velocity is left as it was.
    // Other changes to this local view are dropped.
    c->desiredVelocity[0] = view.velocity[0];
    c->desiredVelocity[2] = view.velocity[2];
    return kActionHandled;
}

void SpellItCaster_SelectItem(SpellItCaster* c)
{
    // Ability mask 1, the same as in SpellItCaster_HasItem; the two must agree, or the item taken
    // out may not be the one found.
    if (Of(c))
        Character_SelectBestItem(Of(c), 1, 0, 0, 0, 0, 1);
}

bool SpellItCaster_InSwimZone(SpellItCaster* c) { return Character_InFlaggedZone(Of(c)); }

void SpellItCaster_BlendCamera(SpellItCaster* c, float time, float delay)
{
    if (GameCamera* camera = Of(c) ? GameCam_ForCharacter(Of(c)) : nullptr)
        GameCam_StartBlend(camera, time, delay, 1);
}

// The game's character-record hook: the caster's side, seen from its centre.
void SpellItCaster_NoteSide(SpellItCaster* c)
{
    if (Of(c))
        Character_GetTeamSide(Of(c), c->centre, 1);
}

void SpellItCaster_CheckUseReach(SpellItCaster* c, GizmoSpellIt* g, int32_t part)
{
    if (Of(c) && g)
        Character_CheckUseReach(Of(c), kSpellItUseType, static_cast<GizmoBase*>(g), 0, part);
}

bool SpellItCaster_AnimPlaying(SpellItCaster* c, int32_t anim)
{
    return Of(c) && CharAnim_GetFramePtr(&Of(c)->animation, anim, 1, 1) != nullptr;
}

bool SpellItCaster_NotUsingGizmo(SpellItCaster* c) { return !Of(c) || Character_NotUsingGizmo(Of(c)) != 0; }

void SpellItCaster_SetAction(SpellItCaster* caster, int32_t action, int32_t animation)
{
    SetActionOf(caster, action, animation);
}

SpellItCaster* SpellItCaster_PlayerNear(const float* point, float radius)
{
    // The finder takes the squared radius: a reach of 3 is passed as 9.
    CharacterInstance* c = Players_FindNear(point, radius * radius, nullptr);
    if (!c)
        return nullptr;
    Fill(c, &gNearView);
    return &gNearView;
}

bool SpellItCaster_HasAnim(SpellItCaster* c, int32_t anim)
{
    return Of(c) && Of(c)->record && CharDef_HasAnim(Of(c)->record, anim) != 0;
}

bool SpellItCaster_ActionAllowsUse(SpellItCaster* c) { return Character_ActionAllowsUse(Of(c)) != 0; }

bool SpellItCaster_HasItem(SpellItCaster* c)
{
    return Of(c) && Character_FindBestItem(Of(c), 1, 0, 0, 0, 0) != nullptr;
}

// The use record's pile while it is on, unfinished and cast at by no other player; else the record lets go.
GizmoSpellIt* SpellItCaster_Target(SpellItCaster* c)
{
    CharacterInstance* ch = Of(c);
    GizmoSpellIt* g = RecordedSpellIt(ch, nullptr);
    if (!g)
        return nullptr;
    // Casters are compared by character, not by view address, since one character can be seen
    // through several views (slot, near or the step's own).
    const SpellItCaster* caster = GizmoSpellIt_PlayerCaster(g);
    if (g->IsOn() && g->state != kSpellItFinished && (!caster || caster->character == ch))
        return g;
    // Lets go of both the offer and the accepted use, but only where the kind is a spell-it, so a
    // link to another gizmo survives. Clearing the object is enough, because RecordedSpellIt skips
    // entries without one.
    if (UseLinkRecord* r = Record(ch)) {
        if (UseInfo_Kind(r->requestedInfo) == kSpellItUseType)
            r->requestedObject = nullptr;
        if (UseInfo_Kind(r->currentInfo) == kSpellItUseType)
            r->currentObject = nullptr;
    }
    return nullptr;
}

SpellItCaster* SpellItCaster_PlayerSlot(int32_t slot)
{
    // The range is tested before the slot is read, so an index outside 0 to kMaxPlayers - 1
    // answers null.
    if (slot < 0 || slot >= kMaxPlayers || !PlayerSlots[slot])
        return nullptr;
    Fill(PlayerSlots[slot], &gSlotViews[slot]);
    return &gSlotViews[slot];
}

// A part's world translation, from its engine object's pose.
bool SpellItCaster_PartPosition(KuboSpecial* special, float* out)
{
    if (!special || !special->object || !out)
        return false;
    alignas(16) float m[16];
    special->object->GetMatrix(m);
    // Elements 12 to 14 of the 4x4 matrix hold the translation; the fourth value of that row is
    // not copied.
    std::memcpy(out, m + 12, 3 * sizeof(float));
    return true;
}

bool SpellItCaster_Project(SpellItCaster* c, const float* point, float* x, float* y)
{
    float screen[2];
    // On failure x and y are left unwritten, so callers must check the answer before using them.
    if (!Of(c) || !Player_ProjectToScreenXY(Of(c), point, screen))
        return false;
    *x = screen[0];
    *y = screen[1];
    return true;
}

intptr_t SpellItCaster_PartBody(KuboSpecial* special)
{
    RigidBody* body = special ? special->GetEngineObject() : nullptr;
    // An engine object of -1 is a marker, not a pointer, and must be caught before the cast below.
    if (!body || body == reinterpret_cast<RigidBody*>(intptr_t(-1)))
        return -1;
    // The tag is the address of the Entity base, which may differ from the RigidBody's, so the
    // conversion comes before the cast to an integer.
    return reinterpret_cast<intptr_t>(static_cast<Entity*>(body));
}
