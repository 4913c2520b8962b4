/*
 * Runs two kinds of special obstacle: pots that a carried plant is set down in, and wardrobes that
 * let out a creature matching the form of the character attached to them. Obstacle_UpdateSpecial
 * sends a pot to Pot_Update and a wardrobe to Wardrobe_SendBack on pass 0 or Wardrobe_Update on
 * other passes. Both work as state machines over action ids, animation frames and flag bits kept
 * on the obstacle and its characters, with ids taken from the shared gPotRules. The remaining
 * functions answer questions about obstacles, draw the pot marker, or steer a character during an
 * action.
 */
#include "game/gizmos/PlantPots.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/WandLight.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/hud/WorldText.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SfxPlayer.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/spells/SpellChoice.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>

// Several tests below treat a negative id in this table as not set, so a feature whose id is
// missing simply never matches.
PotRuleServices gPotRules;
PotMarkerState gPotMarker;
// One x, y, z target per player slot; Action_RunToPlayer steers by x and z alone.
float gPlayerSlotPositions[8][3] = {};

namespace {

constexpr uint32_t kPlantSeated = 1u << 7;   // the plant sits in (or is handed to) the pot
constexpr uint32_t kPlantInPot = 1u << 10;
constexpr uint32_t kPlantForcedBack = 1u << 11;
constexpr uint32_t kPlantPlaced = 1u << 22;
constexpr uint32_t kCarrierAtPot = 0x10000;
// Two bits at 16 and 17 hold the fade state that SetFade writes; kFadeOut is state 2 in place, 2
// << 16 = 0x20000.
constexpr uint32_t kFadeMask = 0x30000;
constexpr uint32_t kFadeOut = 0x20000;

const PotRuleServices& S() { return gPotRules; }

int16_t ActionOf(const CharacterInstance* c) { return c->typeBlock.action.id; }
// The controller's event bit 0: the animation reached its exit frame.
bool AnimEnded(const CharacterInstance* c) { return (c->animation.events & 0x1) != 0; }

bool IsPlant(const CharacterInstance* c) { return c && S().plantCreature >= 0 && c->typeId == S().plantCreature; }

const CharacterParams* ParamsOf(const CharacterInstance* c) { return c && c->entry ? c->entry->params : nullptr; }
// Gives -1 when the character, its entry or its params are missing, which callers read as "no
// form".
int16_t FormOf(const CharacterInstance* c) { return ParamsOf(c) ? ParamsOf(c)->creatureForm : int16_t{-1}; }

// The check for a negative form keeps a character without one from matching a wraith entry that is
// itself negative.
bool IsWraith(int16_t form) { return form >= 0 && (form == S().wraithForms[0] || form == S().wraithForms[1]); }

void Start(CharacterInstance* c, int16_t action) { Character_SetAction(&c->typeBlock.action, action); }

// No two-step animation queue is built: the queued action starts at once.
void Queue(CharacterInstance* c, int16_t action) { c->typeBlock.action.id = action; }

void Teleport(CharacterInstance* c, const float* p) { Character_Teleport(c, p); }

// The player-side carried state has no routine of its own; the plant's state bits carry it.
void SetCarried(CharacterInstance*, int32_t) {}

void Kill(CharacterInstance* c, int32_t reason) { Character_Killed(c, reason, nullptr, 0, 1, 0.0f, 0); }

CharacterInstance* Player(int32_t slot) { return slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr; }

bool OnScreen(const CharacterInstance* c) { return c->onScreen != 0; }

void EffectAt(const char* name, const float position[3])
{
    const int32_t type = Particles_FindType(name);
    // A negative type means the name was not found, and the effect is then skipped.
    if (type >= 0)
        Effect_Spawn(type, position, 0);
}

// The colour bytes of the player's info record: red, green and blue above its low byte.
bool PlayerColour(int32_t slot, uint8_t rgb[3])
{
    if (!gPlayerTable.records || slot < 0 || slot >= gPlayerTable.count)
        return false;
    const uint32_t colour = gPlayerTable.records[slot].colour;
    // Shifts by 8, 16 and 24: 0x11223344 gives red 0x33, green 0x22 and blue 0x11, and the low
    // byte 0x44 is dropped.
    for (int32_t i = 0; i < 3; ++i)
        rgb[i] = static_cast<uint8_t>(colour >> (8 * (i + 1)));
    return true;
}

// Transformed by a potion, or marked by bit 7 of the game data's attribute byte P.
bool Untouchable(const CharacterInstance* c)
{
    const CharacterParams* p = ParamsOf(c);
    return c->transformRecord >= 0 || (p && (p->attributeP & 0x80));
}

// The marker glyph over the pot, for this frame only.
void DrawMarker(const PotMarkerState* m)
{
    WorldTextRequest r;
    r.text = "\xC2\xA3";
    r.position = m->position;
    // Start and end size are equal because the text lasts one frame; the pulse comes from a new
    // scale on each draw.
    r.size = r.endSize = m->scale;
    r.flags = kWTWorldPosition | kWTOneFrame;
    r.category = 135;
    r.style = 4;
    for (int i = 0; i < 3; ++i)
        r.colour[i] = m->colour[i];
    // Clamped before the cast, since converting an out-of-range float to a byte is undefined.
    r.colour[3] = static_cast<uint8_t>(std::clamp(m->alpha, 0.0f, 255.0f));
    WorldText_Add(&r);
}

// Returns 0 without a character record. Callers test for exit > 0 first, as otherwise frame >= 0
// would count as finished on the first frame.
float ExitFrame(const CharacterInstance* c, int16_t action)
{
    return c->record ? CharDef_GetAnimExitFrame(c->record, action) : 0.0f;
}

// Reads as 0 without an animation set, so such a wardrobe never reaches the state 2 that
// Wardrobe_Update needs to create a creature.
int32_t SetState(GizmoObstacle* o) { return o->animSetPtr ? o->animSetPtr->state : 0; }
bool SetStopped(GizmoObstacle* o) { return o->animSetPtr && (o->animSetPtr->flags & kGameAnimSetStopped) != 0; }

// Replaces both fade bits and keeps the rest; state must be 0 to 3 or it would spill into the bits
// above the mask.
void SetFade(CharacterInstance* c, uint32_t state) { c->stateFlags = (c->stateFlags & ~kFadeMask) | (state << 16); }

// Final step of planting, reached from Pot_Update when the drop animation is over or the plant is
// forced back. Plant and carrier are both detached before the plant enters potAction. The pot
// flags set here last only as long as Pot_Update finds the attached character in that action.
void SeatPlant(GizmoObstacle* o, CharacterInstance* plant)
{
    Character_DetachFromGizmos(plant, 0);
    if (plant->carrier)
        Character_DetachFromGizmos(plant->carrier, 0);
    Teleport(plant, plant->position);
    Start(plant, S().potAction);
    plant->pot = o;
    plant->animation.current = static_cast<int16_t>(kAnimInPot);
    plant->stateFlags |= kPlantInPot;
    o->potState |= kPotOccupied | kPotHasPlant;
    plant->potPhase = 4;
    // Cleared so that a forced return seats the plant once and not again on a later update.
    plant->stateFlags &= ~kPlantForcedBack;
}

// The point in front of the wardrobe at that distance (yaw 0 faces +z).
void InFront(const GizmoObstacle* o, float distance, float out[3])
{
    // Angles are 16-bit with 0x10000 a full turn, so adding 0x4000 to the sine's angle gives the
    // cosine. Yaw 0 yields (0, 1) and moves along +z; yaw 0x4000 yields (1, 0) and moves along +x.
    // Height stays that of the obstacle.
    const float s = Angle_Sin16(o->angleY);
    const float c = Angle_Sin16(o->angleY + 0x4000u);
    out[0] = o->position[0] + s * distance;
    out[1] = o->position[1];
    out[2] = o->position[2] + c * distance;
}

// Tells whether the creature's last bolt is the one that banishes it. A wraith answers to
// wraithBolt whatever form is asked for; another creature must have the requested form, or the
// default form if that is negative, and be hit by wardrobeBolt.
bool MatchingBolt(const GizmoObstacle*, const CharacterInstance* creature, int16_t form)
{
    const int16_t hit = creature->lastBoltType;
    if (hit < 0)
        return false;
    const int16_t own = FormOf(creature);
    if (IsWraith(own))
        return S().wraithBolt >= 0 && hit == S().wraithBolt;
    const bool matchesForm = own == form || (form < 0 && own == S().defaultForm);
    return matchesForm && S().wardrobeBolt >= 0 && hit == S().wardrobeBolt;
}


} // namespace

bool Wardrobe_IsMain(const GizmoObstacle* o)
{
    return o && o->sceneObjectName[0] && RyStrICmp(o->sceneObjectName, "Vrl_WROBE1_Ob") == 0;
}

// Returns 1 when the obstacle should ignore the character and 0 when it should respond. The flags
// are tested in order and the first one present decides alone, so a plant pot never reaches the
// later tests. An obstacle with none of them responds to everyone.
int32_t Obstacle_IgnoresCharacter(GizmoObstacle* o, CharacterInstance* c, int32_t)
{
    if (!o || !c)
        return 1;
    const uint32_t k = o->gameFlags;
    if (k & kSpecialPlantPot)
        return IsPlant(c) ? 0 : 1;
    if (k & kSpecialGoblinOnly)
        return S().goblin >= 0 && c->typeId == S().goblin ? 0 : 1;
    if (k & kSpecialWandLight)
        return (c->spellState & 0x40) ? 0 : 1;
    // Obstacle flag bits 3, 4, 5 and 6 ask for attributeR bits 0, 2, 1 and 3; the middle two are
    // swapped. Flag 0x10 (i = 1) therefore needs attributeR bit 2, value 0x04. Only the lowest
    // flag present is tested, and missing params count as no attributes.
    static const uint8_t kAttributeBit[4] = {0, 2, 1, 3};
    for (int i = 0; i < 4; ++i)
        if (k & (1u << (3 + i))) {
            const uint8_t r = ParamsOf(c) ? ParamsOf(c)->attributeR : 0;
            return (r >> kAttributeBit[i] & 1) ? 0 : 1;
        }
    if (k & kSpecialWardrobe) {
        if (Untouchable(c))
            return 1;
        return c->entry && (c->entry->entryFlags & 0x2000) ? 1 : 0;
    }
    return 0;
}

int32_t Obstacle_GetKindCode(GizmoObstacle* o) { return o && (o->gameFlags & kSpecialPlantPot) ? 2 : 0; }

// No magic-target highlight routine is built: the kind-9 bit shows nothing.
void Obstacle_Highlight(GizmoObstacle*, int32_t) {}

// Moves a plant from its carrier's hands into the pot over several updates: the carrier starts
// putting down, the drop animation holds the plant at the pot, then SeatPlant finishes. Nothing
// further happens while the pot is occupied.
void Pot_Update(GizmoObstacle* o)
{
    CharacterInstance* p = o->attached;
    // The pot's flags are worked out afresh from the attached character's action on each update,
    // so a plant that leaves potAction frees the pot without a separate release step.
    if (p && S().potAction >= 0 && ActionOf(p) == S().potAction) {
        o->potState |= kPotHasPlant | kPotOccupied;
    } else {
        o->potState &= ~(kPotHasPlant | kPotOccupied);
        if (p)
            p->stateFlags &= ~kPlantInPot;
    }
    if (o->potState & kPotOccupied)
        return;
    if (!IsPlant(p))
        return;
    CharacterInstance* carrier = p->carrier;
    // The hand-over needs both sides at once: the plant in its carried action and the carrier in
    // its putting-down action.
    if (!(o->potState & kPotHasPlant) && carrier && ActionOf(p) == kActionCarried &&
        ActionOf(carrier) == kActionPuttingDown) {
        p->potPhase = 2;
        carrier->pot = o;
        p->stateFlags |= kPlantSeated;
        o->potState &= ~kPotHasPlant;
        p->stateFlags &= ~kPlantPlaced;
        carrier->carryFlags |= kCarrierAtPot;
        SetCarried(p, 1);
    }
    if (ActionOf(p) == kActionCarried && p->animation.current == kAnimPotDrop) {
        // The list entry keeps no height offset: the plant sits at the pot's height.
        const float lower = 0.0f;
        const float at[3] = {o->position[0], o->position[1] - lower, o->position[2]};
        // Repeated on each update of the drop animation, which pins the plant to the pot until it
        // is seated.
        Teleport(p, at);
        p->stateFlags |= kPlantPlaced;
        if (carrier)
            carrier->carryFlags |= kCarrierAtPot;
        SetCarried(p, 0);
        const float frames = p->animation.frame;
        // Either the end event or frame 96 completes the drop, so a longer animation is cut short
        // there.
        if (AnimEnded(p) || frames >= 96.0f) {
            SeatPlant(o, p);
            return;
        }
    }
    // A forced plant skips the drop animation, but must already be attached to this pot.
    if (p->stateFlags & kPlantForcedBack)
        SeatPlant(o, p);
}

int32_t Action_InPot(CharacterInstance* c)
{
    if (!c || (c->flags4544 & 0x400) || !c->pot)
        return 1;
    // The pull towards the pot's interaction point stiffens with time in the action: the factor is
    // 5 at timer 0 and 10 at timer 0.5, where an offset of 0.2 gives a velocity of 2. It replaces
    // the velocity on all three axes.
    const float k = 10.0f * c->typeBlock.action.timer + 5.0f;
    for (int i = 0; i < 3; ++i)
        c->velocity[i] = (c->pot->interactionPoint[i] - c->position[i]) * k;
    return 1;
}

int32_t SpecialMove_PlantAllowed(CharacterInstance* c)
{
    if (!IsPlant(c))
        return 1;
    float distance = 1e9f;
    GizmoObstacle* o = GizmoObstacle_FindNearest(gCurrentWorld, c->position, false, &distance, -1);
    return o && distance < 0.1f && (o->potState & kPotHasPlant) ? 1 : 0;
}

void Obstacle_ShowPotMarker(GizmoObstacleManager*, GizmoObstacle* o)
{
    if (!o)
        return;
    // Hidden first, so the marker stays off unless the conditions below hold again in this call.
    gPotMarker.shown = 0;
    const bool pot = (o->gameFlags & kSpecialPlantPot) && !(o->gameFlags & kSpecialWardrobe);
    if (pot && o->IsOn() && o->sceneObjectName[0]) {
        const float at[3] = {o->interactionPoint[0], o->interactionPoint[1] + 0.1f, o->interactionPoint[2]};
        // Which of the two players carries the plant (-1 none).
        int32_t carrierSlot = -1;
        // The loop does not run unless a plant is attached, which leaves the slot at -1 and the
        // marker hidden.
        for (int32_t slot = 0; slot < 2 && o->attached && IsPlant(o->attached); ++slot) {
            const CharacterInstance* pc = Player(slot);
            if (pc && o->attached->carrier == pc)
                carrierSlot = slot;
        }
        const bool carried = carrierSlot >= 0;
        if (carried && !(o->potState & kPotHasPlant)) {
            uint8_t rgb[3] = {255, 255, 255};
            float base = 1.0f;
            if (carrierSlot >= 0 && ActionOf(o->attached) == kActionCarried) {
                if (!PlayerColour(carrierSlot, rgb))
                    rgb[0] = rgb[1] = rgb[2] = 255;
                base = 1.5f;
            }
            const float now = gGameFramework ? gGameFramework->frame.totalTime : 0.0f;
            const float fraction = std::fmod(now, 0.5f) / 0.5f;
            // The fraction runs from 0 to 1 each half second and is doubled, giving two sine waves
            // in that time, or one per 0.25 s. At 0.0625 s the fraction is 0.125, the angle 0x4000
            // and s is 1.
            const float s = Angle_Sin16(static_cast<uint32_t>(2.0f * fraction * 65536.0f) & 0xFFFFu);
            gPotMarker.shown = 1;
            for (int i = 0; i < 3; ++i) {
                gPotMarker.position[i] = at[i];
                gPotMarker.colour[i] = rgb[i];
            }
            // Size and opacity move in opposite directions: s = 1 gives scale 1 and alpha 128, s =
            // -1 gives scale 2 and alpha 64, with the scale then multiplied by base.
            gPotMarker.scale = ((s + 1.0f) * -0.5f + 2.0f) * base;
            gPotMarker.alpha = s * 32.0f + 96.0f;
            DrawMarker(&gPotMarker);
        }
    }
    o->frameWord = 0;
}

void Obstacle_UpdateSpecial(GizmoObstacle* o, int32_t pass)
{
    if (!o)
        return;
    if (o->gameFlags & kSpecialPlantPot) {
        Pot_Update(o);
        return;
    }
    if (!(o->gameFlags & kSpecialWardrobe))
        return;
    if (pass == 0) {
        // A banished creature is left alone here so that Wardrobe_Update can play its ending
        // through.
        if (o->creature && ActionOf(o->creature) != kActionBanished)
            Wardrobe_SendBack(o);
    } else {
        Wardrobe_Update(o);
    }
}

// An obstacle that answers only to a lit wand turns the nearest player holding
// the light up towards its interaction point. No builder-area list is built:
// no obstacle is registered with one.
void Obstacle_AttractCaster(GizmoObstacle* o, int32_t pass)
{
    if (!o || pass != 0 || !(o->gameFlags & kSpecialWandLight) || S().castingAction < 0)
        return;
    CharacterInstance* nearest = nullptr;
    // Distances are compared squared, so this start value limits the search to 1000 units.
    float best = 1.0e6f;
    for (int32_t slot = 0; slot < kMaxPlayers; ++slot) {
        CharacterInstance* c = Player(slot);
        if (!c || (c->stateFlags & kCharStateMask) != kCharStateMask || ActionOf(c) != S().castingAction ||
            c->typeBlock.action.subState != kLightHolding)
            continue;
        const float d[3] = {c->position[0] - o->interactionPoint[0], c->position[1] - o->interactionPoint[1],
                            c->position[2] - o->interactionPoint[2]};
        const float d2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        if (d2 < best) {
            best = d2;
            nearest = c;
        }
    }
    // The cast released at the point: the light's holder turns to face it.
    if (nearest && !(o->gameFlags & kSpecialNoPull))
        LightUp_StartTurn(nearest, o->interactionPoint);
}

// Bolts not fired by a player pass, as does a null bolt. A player's bolt passes only if it is one
// of three types, and a negative type is skipped so that an unset entry cannot match.
int32_t Obstacle_BoltAllowed(GizmoObstacleManager*, GizmoObstacle*, const SpellBoltRecord* bolt)
{
    if (!bolt || !Bolt_FromPlayer(bolt))
        return 1;
    for (int32_t t : {gSpellBolts.generic, gSpellBolts.blasting, gSpellBolts.crossbow})
        if (t >= 0 && bolt->type == t)
            return 1;
    return 0;
}

// Finds the closest obstacle that holds a plant and has at least one flag of mask, or null.
// Passing a character changes the search: distance is measured to the average position of the
// animation set, and obstacles behind the character are left out.
GizmoObstacle* Obstacle_FindNearestFilled(WorldInfo* world, const float position[3], const CharacterInstance* c,
                                          uint32_t mask)
{
    GizmoObstacleManager* manager = world ? GizmoObstacle_Manager(world) : nullptr;
    if (!position || !manager)
        return nullptr;
    GizmoObstacle* best = nullptr;
    float bestD = 1e9f;
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        auto* o = dynamic_cast<GizmoObstacle*>(g);
        if (!o || !(o->gameFlags & mask) || !(o->potState & kPotHasPlant))
            continue;
        float at[3] = {o->position[0], o->position[1], o->position[2]};
        if (c && o->animSetPtr)
            GameAnimSet_GetAveragePosition(o->animSetPtr, at, 0, 1, 1, 16);
        const float off[3] = {at[0] - position[0], at[1] - position[1], at[2] - position[2]};
        // A negative dot product means behind: facing (0, 0, 1) with offset (1, 0, -2) gives -2
        // and is skipped, while one exactly to the side gives 0 and stays.
        if (c && off[0] * c->facing[0] + off[1] * c->facing[1] + off[2] * c->facing[2] < 0.0f)
            continue;
        const float d = off[0] * off[0] + off[1] * off[1] + off[2] * off[2];
        if (d < bestD) {
            bestD = d;
            best = o;
        }
    }
    return best;
}

// Steers across the ground towards the stored position for the character's player slot, leaving
// vertical velocity alone. An index outside 0 to 7 falls back to slot 0.
int32_t Action_RunToPlayer(CharacterInstance* c)
{
    if (!c)
        return 1;
    c->drift[0] = c->drift[2] = 0.0f;
    const int32_t slot = c->playerIndex >= 0 && c->playerIndex < 8 ? c->playerIndex : 0;
    float dx = gPlayerSlotPositions[slot][0] - c->position[0];
    float dz = gPlayerSlotPositions[slot][2] - c->position[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    // When already at the target the direction stays zero, which avoids a division by zero.
    if (len > 0.0f) {
        dx /= len;
        dz /= len;
    }
    c->velocity[0] = Math_LerpFrameScaled(0.0f, dx, 10.0f);
    c->velocity[2] = Math_LerpFrameScaled(0.0f, dz, 10.0f);
    return 1;
}

void Wardrobe_Burst(CharacterInstance* c)
{
    if (!c)
        return;
    // The position is read for both effects after this call, and callers clear their creature
    // pointer only once the burst returns.
    Kill(c, 3);
    EffectAt("FireSmoke_med1", c->position);
    EffectAt("Explo_white", c->position);
}

// Makes a wardrobe's creature leave: it is put into kActionReturn, then killed and forgotten on a
// later call. The hit lock, set when a bolt banishes it, blocks this. Callers must read
// o->creature again afterwards because it may have become null.
void Wardrobe_SendBack(GizmoObstacle* o)
{
    CharacterInstance* c = o ? o->creature : nullptr;
    if (!c || (c->flags4532 & kCreatureHitLock))
        return;
    if (o->wardrobeState & kWardrobeDone) {
        if (SetStopped(o)) {
            o->creature = nullptr;
            return;
        }
        if (ActionOf(c) != kActionReturn)
            return;
    } else {
        // Leaving the screen counts as having finished the return, so an unseen creature need not
        // play out its animation.
        if (ActionOf(c) == kActionReturn && (AnimEnded(c) || !OnScreen(c))) {
            Kill(c, 1);
            o->creature = nullptr;
            return;
        }
        // Actions that already take the creature away, and the fear action, are not interrupted.
        if (ActionOf(c) != kActionReturn && ActionOf(c) != kActionReturning && ActionOf(c) != kActionBanished &&
            ActionOf(c) != S().fearAction) {
            // No hiding routine is built: a creature of a secondary wardrobe stays shown.
            Queue(c, kActionReturn);
        }
        if (ActionOf(c) != kActionReturn && ActionOf(c) != S().fearAction)
            return;
    }
    if (S().fearAction >= 0 && ActionOf(c) == S().fearAction) {
        // Each call adds 1/60, so about 36 calls from zero bring the timer to 0.6, when the fade
        // starts.
        if (c->typeBlock.action.timer < 0.6f)
            c->typeBlock.action.timer += 1.0f / 60.0f;
        if (c->typeBlock.action.timer >= 0.6f)
            SetFade(c, 2);
    }
}

// Works through the wardrobe's cycle, mostly one step per call: create a creature for the wanted
// form, send it back if that form changes, banish it on a matching bolt, then reset or destroy the
// wardrobe. Once kWardrobeDone is set it does nothing more.
void Wardrobe_Update(GizmoObstacle* o)
{
    if (!o || (o->wardrobeState & kWardrobeDone))
        return;
    // The attached character decides the form; the default serves when nobody is attached or they
    // have none.
    int16_t form = FormOf(o->attached);
    if (form < 0)
        form = S().defaultForm;
    const bool active = o->IsOn();
    CharacterInstance* c = o->creature;
    if (!active || form < 0) {
        if (c) {
            const bool hiddenReturn = ActionOf(c) == kActionReturning && !c->visible;
            // A creature already fading out is not removed merely for being off screen.
            const bool offScreen = !OnScreen(c) && (c->stateFlags & kFadeMask) != kFadeOut;
            // The wardrobe keeps no height of its own: no creature is removed for climbing above it.
            if (hiddenReturn || offScreen || ActionOf(c) == kActionReturn) {
                Kill(c, 3);
                o->creature = nullptr;
            } else if (ActionOf(c) == kActionBanished) {
                GizmoObstacle_StopAndSettle(o);
            }
        }
        return;
    }
    if (c && FormOf(c) != form && ActionOf(c) != kActionBanished) {
        Wardrobe_SendBack(o);
        c = o->creature;
        if (c && ActionOf(c) == kActionReturn) {
            const float exit = ExitFrame(c, kActionReturn);
            if (AnimEnded(c) || (exit > 0.0f && c->animation.frame >= exit))
                o->creature = nullptr;
        }
        return;
    }
    // The set must be in state 2 before a creature appears. If creation fails, the pointer stays
    // null and a later update tries again.
    if (!c) {
        // The animation set keeps no pause of its own beside its state.
        if (SetState(o) != 2)
            return;
        // Half a turn is added to the wardrobe's yaw and the cast wraps it to 16 bits: 0xC000 +
        // 0x8000 becomes 0x4000.
        c = Character_Create(static_cast<uint32_t>(form), o->position, static_cast<uint16_t>(o->angleY + 0x8000u),
                             "vorrel");
        if (!c)
            return;
        o->creature = c;
        c->wardrobeCreature = 1;
        c->capsuleTop += 0.3f;
        // With a carried animation the creature starts at the wardrobe's own position in fade
        // state 2; without one it is placed half a unit in front.
        if (ActionAsk_HasAnim(c, kActionCarried)) {
            Queue(c, kActionCarried);
            SetFade(c, 2);
            // A spider of a secondary wardrobe stays inside; with no hiding routine it is not placed.
            if (form != S().spiderForm || Wardrobe_IsMain(o))
                Teleport(c, o->position);
        } else {
            float at[3];
            InFront(o, 0.5f, at);
            Teleport(c, at);
        }
        return;
    }
    // A spider from a secondary wardrobe that is still not visible at frame 240 is moved out in
    // front.
    if (form == S().spiderForm && FormOf(c) == S().spiderForm && !Wardrobe_IsMain(o) && !c->visible &&
        c->animation.frame >= 8.0f * 30.0f) {
        float at[3];
        InFront(o, 1.0155f, at);
        Teleport(c, at);
    }
    // No hit flag of a creature is kept: only the matching bolt banishes it.
    if (ActionOf(c) != kActionBanished && MatchingBolt(o, c, form)) {
        Queue(c, kActionBanished);
        // The lock stops Wardrobe_SendBack from replacing the banished action with a return.
        c->flags4532 |= kCreatureHitLock;
        return;
    }
    if (ActionOf(c) == kActionBanished) {
        const float exit = ExitFrame(c, kActionBanished);
        if (!AnimEnded(c) && !(exit > 0.0f && c->animation.frame >= exit))
            return;
        const bool lesson = S().storyPlay && S().lessonLevel >= 0 && S().currentLevel == S().lessonLevel &&
                            !IsWraith(FormOf(c));
        // A secondary wardrobe, or the lesson level in story play with a creature that is no
        // wraith, plays its animation backwards and stays usable, since kWardrobeDone is not set.
        // Otherwise the main wardrobe is blown up for good.
        if (lesson || !Wardrobe_IsMain(o)) {
            // The set keeps no speed or scale of the wardrobe's own: it plays back at speed 1.
            if (o->animSetPtr) {
                GameAnimSet_SetObjectsMode(o->animSetPtr, 0);
                GameAnimSet_Play(o->animSetPtr, -1.0f, 0, 0);
            }
            o->wardrobeState |= kWardrobeReset;
            Wardrobe_Burst(c);
            o->creature = nullptr;
        } else {
            o->wardrobeState |= kWardrobeDestroyed;
            GizmoObstacle_JumpToEnd(o);
            if (o->animSetPtr)
                GameAnimSet_SetObjectsMode(o->animSetPtr, 0);
            Sfx_PlayNamed("Generic_Explode", o->position);
            GizmoObstacle_BlowUp(o, gCurrentWorld);
            // Ends the cycle: later calls return at the top, so no new creature is made.
            o->wardrobeState |= kWardrobeDone;
            Wardrobe_Burst(c);
            o->creature = nullptr;
        }
    }
}
