/*
 * Finds the pickup a character touches and carries out its collection. Character_CollectPickups
 * leads: it handles flying parts first, then searches the runtime pickups and after them the
 * placed ones, marks the one found as collected and calls the collect routine its kind names.
 * Sample, effect, rumble, counter and display light follow, and a runtime pickup is deleted last.
 * Pickups already owned are collected as a substitute kind, chosen by the owned bits that
 * Pickups_MarkOwned sets. The collect routines and the peril sequence share their counters and
 * states through gPickupGame and show changes through gStatusDisplay.
 */
#include "game/pickups/PickupCollect.h"
#include "gameapi/framework/MenuStack.h"
#include "game/progress/SaveData.h"

#include "game/gizmos/GizmoTechno.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderModes.h"
#include "game/characters/CharacterPool.h"
#include "game/progress/LevelProgress.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounter.h"
#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/PickupKinds.h"
#include "game/pickups/PickupParts.h"
#include "game/pickups/StudValues.h"
#include "game/hud/StatusDisplay.h"
#include "game/hud/WorldText.h"
#include "game/chartypes/CharCollection.h"
#include "game/pickups/CrestIcons.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/app/PlayModes.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/sound/GameSfx.h"
#include "game/levels/EffectSlots.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/sound/SfxPlayer.h"
#include "ry2api/ry3d/ryscene.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/gizmos/GizmoGround.h"
#include "game/hud/GameTimers.h"
#include "game/app/GameDrawing.h"
#include "game/controls/GamePads.h"
#include "game/levels/Zorezir.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/rybillboards.h"
#include "ry2api/ry3d/ryframestate.h"

#include <algorithm>
#include <cmath>

namespace {
// The gold-brick and peril pages the collections open on the menu stack.
constexpr uint32_t kGoldBrickPage = 19, kPerilPage = 39;
} // namespace

// Returns false when the model is not loaded or there is no matrix, so a caller can tell that
// nothing was drawn.
bool Pickups_DrawModel(int32_t modelId, const float* matrix, float opacity)
{
    const RyHSpecial* model = Game_ThingObject(nullptr, modelId);
    if (!model || !matrix)
        return false;
    // The draw call gets its own 16-byte aligned copy, as the caller's matrix is const and need
    // not be aligned.
    alignas(16) float m[16];
    std::copy(matrix, matrix + 16, m);
    return RySpecialDrawFaded(model, m, opacity, nullptr) != 0;
}

PickupGameState gPickupGame;

// An entry outside the slot table, such as -1, spawns nothing.
void Pickups_SpawnEffect(int32_t entry, const float* position)
{
    if (entry >= 0 && entry < kEffectSlots)
        Effect_SpawnRef(gEffectSlots[entry], position, 0);
}

void Pickups_EmitSparkles(int32_t entry, const float* position, float rate)
{
    if (entry < 0 || entry >= kEffectSlots || !position)
        return;
    const EffectRef ref = gEffectSlots[entry];
    // The count is taken from the rate and this frame's time and can be zero, in which case
    // nothing is emitted.
    const int32_t count = Rand_RateCount(rate, Game_FrameTime);
    // A placed-effect entry has no particles to emit.
    if (count > 0 && ref.index != kEffectNone && !(ref.flags & kEffectRefVfx))
        Effect_EmitBurst(ref.index, position, count, nullptr);
}

namespace {

// A character with this state bit collects nothing, neither parts nor pickups.
constexpr uint32_t kCharNoCollect = 1u << 18;
constexpr uint64_t kExtraStudMagnet = 0x10000;
constexpr uint32_t kCharAlwaysCoinMagnet = 1u << 28; // of the sixth flag word

// The definition's "always_coinmagnet" bit.
bool HasStudMagnet(const CharacterInstance* c)
{
    const CharacterParams* p = c && c->entry ? c->entry->params : nullptr;
    return p && (p->flagWords[kFlagWordF] & kCharAlwaysCoinMagnet);
}
// Substitute kinds of the owned bits 0x20, 0x40, 0x80, 0x100, 0x200.
constexpr uint8_t kSubstitutes[5] = {kPickupBlue, kPickupPurple, kPickupPurple, kPickupBlue, kPickupBlue};

// Tests a pickup against a character, with r and h already scaled by the caller. The box test on x
// and z comes first as a cheap rejection, and it applies to the later, rounder tests too. With r
// 0.5 and a character radius of 0.3, a flat distance of 0.7 touches because it is below 0.8.
bool Overlaps(const GizmoPickup* p, const CharacterInstance* c, float r, float h, bool wide, uint32_t kindFlags)
{
    const float* at = p->position;
    if (at[0] < c->boxMin[0] - r || at[0] > c->boxMax[0] + r || at[2] < c->boxMin[2] - r ||
        at[2] > c->boxMax[2] + r)
        return false;
    const float dx = at[0] - c->centre[0], dz = at[2] - c->centre[2];
    const float flat = std::sqrt(dx * dx + dz * dz);
    // In the wide form height is ignored altogether, so a pickup far above or below still counts.
    // Kinds marked for the ellipsoid test go on to the height checks.
    if (wide && !(kindFlags & kPickupEllipsoidAlways))
        return flat < r + c->scaledRadius;
    if (at[1] < c->boxMin[1] - h || at[1] > c->boxMax[1] + h)
        return false;
    // For a riding character the box check above is the whole height test, and the circle decides
    // the rest.
    if (c->riding & 1)
        return flat < r + c->scaledRadius;
    return Math_EllipsoidsOverlap(at, r, h, c->centre, c->scaledRadius, c->halfHeight) != 0;
}

// Takes the kind as a parameter because the kind being collected can be the substitute and not the
// pickup's own.
CollectedPickup Describe(const GizmoPickup* p, int32_t kind)
{
    CollectedPickup d;
    for (int i = 0; i < 3; ++i)
        d.position[i] = p->position[i];
    d.name = p->name;
    d.yaw = p->angleY;
    d.spin = p->spin;
    d.character = p->characterId;
    d.kind = kind;
    return d;
}

// Only a living character below its maximum gains hit points: at 2 of 4, a heart gives 3 and a
// full heal gives 4, while 0 stays 0. The separate playerHealth rises by one up to 4 in both
// cases. The sound plays even when nothing was gained.
void CountHeart(CharacterInstance* c, const float* position, bool full)
{
    if (!c)
        return;
    if (c->hitPoints > 0 && c->hitPoints < c->maxHitPoints)
        c->hitPoints = full ? static_cast<int8_t>(c->maxHitPoints) : static_cast<int8_t>(c->hitPoints + 1);
    if (c->typeBlock.playerHealth < 4)
        ++c->typeBlock.playerHealth;
    Pickups_PlaySound(60, position);
}

} // namespace

// ---- helpers over the neighbours -------------------------------------------------

bool Pickups_ChallengeMode() { return gPlayState.challengeMode != 0; }

bool Pickups_AreaFlag(const WorldInfo* level, uint32_t bit) { return level && level->area && (level->area->flags & bit); }

// Asks for the area's brick first and then for the level's own.
bool Pickups_RedBrickFound(const WorldInfo* level)
{
    if (!level)
        return false;
    if (level->area && Extras_AreaBrickFound(level->area->index))
        return true;
    // The level's index is its distance from the start of gLevels, which has a meaning only for a
    // record inside that table, hence the range check before the subtraction.
    return level->level && gLevels && level->level >= gLevels && level->level < gLevels + gLevelCount &&
           Extras_LevelBrickFound(int32_t(level->level - gLevels));
}

bool Pickups_VehicleArea(const WorldInfo* level) { return Pickups_AreaFlag(level, kAreaVehicle); }

float Pickups_GameTime() { return gGameTimers.play.time; }

// Gives 0 while there is no framework.
uint32_t Pickups_FrameCounter() { return gGameFramework ? gGameFramework->frame.frameCount : 0u; }

void Pickups_PlaySound(int32_t id, const float* position) { GameSfx_Play(id, position, 0); }

void Pickups_PlayNamed(const char* name, const float* position)
{
    if (name)
        Sfx_PlayNamed(name, position);
}

bool Pickups_ModelLoaded(int32_t modelId)
{
    return Game_ThingObject(nullptr, modelId) != nullptr;
}

// Fills out only when it returns true; on false its contents are left as they were.
bool Pickups_ModelObject(int32_t modelId, WorldTextObject* out)
{
    const RyHSpecial* h = Game_ThingObject(nullptr, modelId);
    if (!h || !out)
        return false;
    out->scene = h->scene;
    out->object = h->special;
    return true;
}

// A negative id stands for no character and is never owned. Otherwise it is enough that the save
// has the character unlocked or that the character list calls it available.
bool Pickups_TokenOwned(int32_t characterId)
{
    if (characterId < 0)
        return false;
    if (SaveData_CharacterUnlocked(characterId))
        return true;
    return CharType_IsAvailable(characterId, -1, 0) != 0;
}

// The definition's vehicle bit.
bool Pickups_IsVehicle(const CharacterInstance* c) { return c && c->entry && (c->entry->kindFlags & 0x2000u); }

// Uses the same ellipsoid test as collecting on foot and skips empty player slots.
bool Pickups_PlayerOverlaps(const float* position, float radius, float halfHeight)
{
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (const CharacterInstance* c = PlayerSlots[i])
            if (Math_EllipsoidsOverlap(position, radius, halfHeight, c->centre, c->scaledRadius, c->halfHeight))
                return true;
    return false;
}

// ---- kinds -------------------------------------------------------------------------

void Pickups_UpdateKindAvailability(WorldInfo* level)
{
    if (!gPickupKinds)
        return;
    const bool challenge = Pickups_ChallengeMode();
    // The flag is written anew for each kind, so a call also turns kinds back on. Challenge mode
    // leaves charkits as the one enabled kind. Outside it charkits are off, a red brick is off
    // once the area's brick is found, and the zorezir kind is off while separateCount is nonzero.
    for (int32_t i = 0; i < kPickupKindCount; ++i) {
        uint8_t off = 0;
        if (i == kPickupCharkit)
            off = !challenge;
        else if (challenge)
            off = 1;
        else if (i == kPickupRedBrick)
            off = level && level->area && Extras_AreaBrickFound(level->area->index);
        else if (i == kPickupZorezir)
            off = gPickupGame.separateCount != 0;
        gPickupKinds[i].disabled = off;
    }
}

int32_t Pickups_SubstituteKind(const GizmoPickup* pickup)
{
    if (!pickup)
        return 0;
    // The owned bits are consecutive from 0x20, so b picks both the bit and its substitute, and
    // the lowest set bit wins. An owned crest, 0x100, is 0x20 << 3 and becomes kSubstitutes[3], a
    // blue stud. The order of that table therefore has to match the order of the bits.
    for (int32_t b = 0; b < 5; ++b)
        if (pickup->stateBits & (kPickupOwnedZorezir << b))
            return kSubstitutes[b];
    return pickup->kind;
}

void Pickups_MarkOwned(WorldInfo* level, GizmoPickup* p)
{
    if (!p)
        return;
    // A nonzero separateCount makes zorezirs, red bricks and crests count as owned without asking
    // the progress. Tokens do not depend on it.
    const bool separate = gPickupGame.separateCount != 0;
    const PickupKind* k = Pickups_Kind(p->kind);
    uint16_t bit = 0;
    // One kind leads to at most one bit. The crest number is the kind minus kPickupCrest1, so the
    // crest kinds have to be consecutive: kPickupCrest1 + 2 asks for crest 2 of the area. Tokens
    // are looked up by characterId, which must have been set before this call.
    if (p->kind == kPickupZorezir)
        bit = separate || SuperCounter_HasListedEntry(SuperCounters_FindEntry(p->name, level, nullptr), level)
                  ? kPickupOwnedZorezir
                  : 0;
    else if (p->kind == kPickupRedBrick)
        bit = separate || Pickups_RedBrickFound(level) ? kPickupOwnedRedBrick : 0;
    else if (p->kind == kPickupGoldBrick)
        bit = 0; // the progress record keeps no owned-gold-brick bit: a gold brick is never owned
    else if (k && (k->kindFlags & kPickupCrest))
        bit = separate || (level && level->area && Crest_IsOwned(level->area->index, p->kind - kPickupCrest1))
                  ? kPickupOwnedCrest
                  : 0;
    else if (k && (k->kindFlags & kPickupTokenHint))
        bit = Pickups_TokenOwned(p->characterId) ? kPickupOwnedToken : 0;
    // Bits are only added here, so one set by an earlier call stays until other code clears it.
    p->stateBits |= bit;
}

// ---- touching and taking -------------------------------------------------------------

GizmoPickup* Pickups_FindTouched(GizmoPickupManager* m, CharacterInstance* c, int32_t selector)
{
    if (!m || !c || !gPickupKinds)
        return nullptr;
    WorldInfo* level = GizmoManager_GetLevel(m);
    // The game's range: every character collects in a wide circle, at twice the scale, in a vehicle area.
    const bool wide = Pickups_VehicleArea(level);
    // The magnet can come from the extra, from running protection time or from the character's own
    // definition.
    const bool magnet = (gExtras.mask & kExtraStudMagnet) || c->typeBlock.protectionTime > 0.0f || HasStudMagnet(c);
    // Two scales are kept. At a pickup scale of 1, s becomes 3 with the magnet, 2 in a vehicle
    // area and 6 with both, while b stays 1.
    float s = gPickupScale * (magnet ? 3.0f : 1.0f);
    if (wide)
        s *= 2.0f;
    const float b = gPickupScale;
    // Selector 0 searches the runtime pickups, any other value the placed ones.
    const CSListHeader<GizmoBase>& list = selector == 0 ? m->runtimePickups : m->gizmos;
    for (GizmoBase* g = list.First(); g; g = CSListHeader<GizmoBase>::Next(g)) {
        GizmoPickup* p = Pickup_InList(g);
        // The drawn bit is required as well, so a pickup that was not drawn cannot be taken even
        // by a character standing on it.
        if (!p->Has(kPickupLive) || p->Has(kPickupCollected) || !(p->flags & kGizmoActive) ||
            !p->Has(kPickupDrawn))
            continue;
        // The substitute decides size, value and availability, so an owned pickup is as easy to
        // reach as the stud it turns into.
        const PickupKind* k = Pickups_Kind(Pickups_SubstituteKind(p));
        if (!k || k->disabled)
            continue;
        // Such a pickup is taken at any distance, before size or kind limits are looked at.
        if (p->options & kPickupAnywhere)
            return p;
        // The widened scale is for kinds with a stud value; hearts, bricks and other kinds without
        // one keep the plain scale. With the magnet outside a vehicle area, a collect radius of
        // 0.2 gives r = 0.6 for a stud and 0.2 for the rest.
        const float scale = k->value ? s : b;
        const float r = scale * k->collectRadius;
        const float h = scale * (magnet ? k->collectHalfHeight : k->halfHeight);
        if (!Overlaps(p, c, r, h, wide, k->kindFlags))
            continue;
        // The character's limits are checked against the pickup's own kind, not its substitute. A
        // refusal is noted on the pickup and ends this search, so pickups further down the list
        // wait for a later call.
        if (!Pickup_KindAllowed(c, p->kind)) {
            p->stateBits |= kPickupRefused;
            return nullptr;
        }
        return p;
    }
    return nullptr;
}

// Collects at most one pickup a call, and a runtime pickup goes before a placed one. The state
// bits must all be set, not just some of them, for a character to count as in play.
void Character_CollectPickups(WorldInfo* level, CharacterInstance* c)
{
    // Only characters in play collect.
    if (!c || (c->stateFlags & kCharStateMask) != kCharStateMask || (c->stateFlags & kCharNoCollect) ||
        gPickupGame.builderMode == 1)
        return;
    Pickups_TouchParts(c);
    GizmoPickupManager* m = Pickups_GetManager(level);
    GizmoPickup* p = Pickups_FindTouched(m, c, 0);
    if (!p)
        p = Pickups_FindTouched(m, c, 1);
    if (!p)
        return;
    // A machine worked through a techno collects for the player working it.
    CharacterInstance* collector = c;
    if (CharacterInstance* op = nullptr; GizmoTechno_FindOperator(c, nullptr, &op) && op)
        collector = op;
    // Set before the collect routine runs, so a search made from within it passes over this
    // pickup.
    p->stateBits |= kPickupCollected;
    // From here on the substitute kind counts: an owned crest pays out, sounds and sparkles as a
    // blue stud.
    const int32_t kind = Pickups_SubstituteKind(p);
    const PickupKind* k = Pickups_Kind(kind);
    if (k && k->collect)
        k->collect(level, p, kind, collector, 0);
    // Kinds that play their own sample are left out, and a respawn timer above zero keeps the
    // sample silent.
    if (k && p->respawnTimer <= 0.0f && k->collectSample && !(k->kindFlags & kPickupOwnSample))
        Pickups_PlayNamed(k->collectSample, p->position);
    // The number has three ranges: 0 and up is an effect slot, -1 is no effect, and anything lower
    // is the id of a balloon burst, such as -3 for BALLOON_BURST_01.
    if (k && k->collectEffect >= 0)
        Pickups_StartCollectEffect(k->collectEffect, p->position, collector);
    else if (k && k->collectEffect < -1)
        Pickups_StartBalloonBurst(level, k->collectEffect, p->position);
    // Studs use pattern 2 in a bonus area that is not also a super bonus area; everything else
    // uses pattern 0.
    if (k && (k->kindFlags & kPickupRumble)) {
        const bool bonus = Pickups_AreaFlag(level, kAreaBonus) && !Pickups_AreaFlag(level, kAreaSuperBonus);
        Character_RumblePattern(collector, 0.1f, k->value && bonus ? 2 : 0);
    }
    // Kinds with a stud value are left out of this counter.
    if (k && (k->kindFlags & kPickupCounts) && k->value == 0)
        ++gPickupGame.pickupCounter;
    // The light is switched off but its record stays in the manager's list.
    if (PickupDisplayLight* light = Pickups_FindDisplayLight(m, p))
        light->on = 0;
    // Must stay last: p is gone after this, and the steps above still read its position and its
    // display light.
    if (p->Has(kPickupRuntime))
        Pickups_DeleteRuntime(m, p);
}

// ---- collect routines ------------------------------------------------------------------

void Pickups_CollectCoinPickup(WorldInfo* level, GizmoPickup* p, int32_t kind, CharacterInstance* c, int32_t)
{
    if (p)
        Pickups_CollectCoin(level, p->position, kind, p->variant, c);
}

void Pickups_CollectHeart(WorldInfo*, GizmoPickup* p, int32_t, CharacterInstance* c, int32_t)
{
    CountHeart(c, p ? p->position : nullptr, false);
}

void Pickups_CollectHealth(WorldInfo*, GizmoPickup* p, int32_t, CharacterInstance* c, int32_t)
{
    CountHeart(c, p ? p->position : nullptr, true);
}

// For a heart that has no pickup object behind it, just a position.
void Pickups_HeartPickedUp(CharacterInstance* c, const float* position, int32_t, int32_t full)
{
    CountHeart(c, position, full != 0);
}

void Pickups_StartCollectEffect(int32_t entry, const float* position, const CharacterInstance* collector)
{
    // A vehicle sweeps its pickups up with an emitter as wide as itself.
    if (collector && Pickups_IsVehicle(collector) && entry >= 0 && entry < kEffectSlots) {
        // An empty slot or a placed effect cannot feed an emitter, so a vehicle then gets the
        // ordinary spawn at the end.
        const EffectRef ref = gEffectSlots[entry];
        if (ref.index != kEffectNone && !(ref.flags & kEffectRefVfx)) {
            // The emitter takes half sizes: a box from -1 to 3 along an axis gives 2.
            float half[3];
            for (int k = 0; k < 3; ++k)
                half[k] = 0.5f * (collector->boxMax[k] - collector->boxMin[k]);
            Effect_StartEmitter(ref.index, position, half, nullptr);
            return;
        }
    }
    Pickups_SpawnEffect(entry, position);
}

// Maps the ids below -1 in a kind's collectEffect to named effects. Each index is -1 until
// Pickups_ResolveBalloonBursts has found it.
PickupBalloonBurst gPickupBalloonBursts[2] = {{-1, "BALLOON_BURST_01", -3}, {-1, "BALLOON_BURST_02", -2}};

// Has to run before a burst can show, because Pickups_StartBalloonBurst skips entries with a
// negative index.
void Pickups_ResolveBalloonBursts()
{
    for (PickupBalloonBurst& b : gPickupBalloonBursts)
        b.effectIndex = VfxThing_FindEffectIndex(b.name);
}

void Pickups_StartBalloonBurst(WorldInfo* level, int32_t id, const float* position)
{
    VfxThing* thing = level && level->container ? level->container->vfxThing : nullptr;
    if (!thing || !position)
        return;
    for (const PickupBalloonBurst& b : gPickupBalloonBursts)
        if (b.id == id && b.effectIndex >= 0) {
            // No rotation and no scaling; the position goes in the last row.
            const float matrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1};
            Vfx_Start(thing, b.effectIndex, matrix, -1, 0);
            return;
        }
}

// Without the kit's model nothing happens at all, not even the count. Without a world text pool
// only the flight is dropped, and the kit still counts.
void Pickups_CollectCharkit(WorldInfo*, GizmoPickup* p, int32_t kind, CharacterInstance*, int32_t)
{
    const PickupKind* k = Pickups_Kind(kind);
    if (!k || !Pickups_ModelLoaded(k->modelId))
        return;
    // The kit's model flies from the pickup to the status display's charkit counter.
    WorldTextObject object;
    if (p && gWorldTextPool && Pickups_ModelObject(k->modelId, &object)) {
        const StatusDisplay& d = gStatusDisplay;
        WorldTextRequest q;
        q.position = p->position;
        q.endPosition = d.charkitCounter;
        q.size = gPickupScale;
        q.endSize = d.charkitIconScale;
        q.flags = kWTWorldPosition | kWTDrawMoves | kWTDrawSizes | kWTCurveEaseOut;
        q.duration = 1.0f;
        q.objectId = static_cast<int16_t>(k->modelId);
        q.object = &object;
        WorldText_Add(&q);
    }
    gStatusDisplay.charkitFlash = 2.0f;
    // The counter stops at 10, while the flash above runs for further kits too.
    if (gPickupGame.charkitCounter < 10)
        ++gPickupGame.charkitCounter;
}

constexpr uint32_t kLevelCompletedBit = 1u << 24;

void Pickups_CollectGoldBrick(WorldInfo* level, GizmoPickup*, int32_t kind, CharacterInstance*, int32_t)
{
    if (kind < 0)
        return;
    // The sum is added to sharedStuds without emptying the players' own records. This path returns
    // before goldBrickCounter is raised, so a goal brick does not count as a found one.
    if (level && level->level && (level->level->flags2 & 0x2u)) {
        // A goal level: the players' studs go to the shared counter first.
        if (gPickupGame.builderMode == 0)
            for (int32_t i = 0; i < 2; ++i)
                if (PlayerStudRecord* r = Pickups_StudRecordOf(PlayerSlots[i]))
                    gPickupGame.sharedStuds += r->studs;
        // The first completion opens the gold-brick page; in builder play, or
        // once the level is completed, the builder's session ends instead.
        uint32_t* progress = gBuilderMode == 0 ? LevelProgress_Flags(level) : nullptr;
        // The pointer is null in builder play, and that leads to the same end of session as a
        // level already completed.
        if (progress && !(*progress & kLevelCompletedBit)) {
            *progress |= kLevelCompletedBit;
            Menu_Push(kGoldBrickPage, -1);
        } else {
            Builder_EndSession(theBuilderEditor, level);
        }
        return;
    }
    // The progress record keeps no owned-gold-brick bit: each collection counts.
    ++gPickupGame.goldBrickCounter;
    Menu_Push(kGoldBrickPage, -1);
}

void Pickups_CollectZorezir(WorldInfo* level, GizmoPickup* p, int32_t kind, CharacterInstance* c, int32_t flag)
{
    Zorezir_Collect(level, p, kind, c, flag);
}

void Pickups_CollectCrest(WorldInfo*, GizmoPickup* p, int32_t kind, CharacterInstance*, int32_t flag)
{
    if (!p)
        return;
    const CollectedPickup d = Describe(p, kind);
    CrestPickup_OnCollect(nullptr, &d, kind, flag, 0);
}

// A token whose name matched no character has characterId -1 and awards nothing, though its pickup
// still counts as collected.
void Pickups_CollectToken(WorldInfo* level, GizmoPickup* p, int32_t kind, CharacterInstance*, int32_t)
{
    if (!p || p->characterId < 0)
        return;
    const CollectedPickup d = Describe(p, kind);
    TokenPickup_OnCollect(level, &d, kind);
}

// Gives no reward itself; the sample, effect and counter in Character_CollectPickups still follow
// for its kind.
void Pickups_CollectNothing(WorldInfo*, GizmoPickup*, int32_t, CharacterInstance*, int32_t) {}

// ---- the peril sequence -------------------------------------------------------------------

void Pickups_PerilEnd(WorldTextEntry*)
{
    gStatusDisplay.screenFlash = 2.0f;
    // Called when the flight started by Pickups_StartPeril ends; takes the state from 1, in
    // flight, to 2.
    gPickupGame.perilState = 2;
    Pickups_PlaySound(59, nullptr);
}

// Returns 0 only without a pickup; both kinds of area give 1.
int32_t Pickups_StartPeril(GizmoPickup* p, WorldInfo* level)
{
    if (!p)
        return 0;
    p->SetFlag(kGizmoActive, 1);
    p->SetFlag(kGizmoVisible, 1);
    const bool perilArea = level && level->area && (level->area->areaBits & 0x1);
    if (perilArea) {
        // The progress record keeps no done-peril bit: a peril always runs.
        gPickupGame.perilState = 1;
        gStatusDisplay.screenFlash = 2.0f;
        Pickups_SpawnEffect(128, p->position);
        Pickups_PlaySound(58, p->position);
        // Stays null when there is no text pool, when the peril model is not loaded or when no
        // entry could be added.
        WorldTextEntry* flight = nullptr;
        WorldTextObject object;
        if (gWorldTextPool && Pickups_ModelObject(gPickupGame.perilModel, &object)) {
            static const float kTarget[3] = {-0.7f, -0.645f, 1.0f};
            WorldTextRequest q;
            q.object = &object;
            q.position = p->position;
            q.endPosition = kTarget;
            q.size = 0.25f;
            q.endSize = 0.55f;
            q.duration = 1.0f;
            q.objectId = static_cast<int16_t>(gPickupGame.perilModel);
            q.end = Pickups_PerilEnd;
            flight = WorldText_Add(&q);
        }
        // With no flight there is no end call, and the state would stay at 1. It moves on to 2 at
        // once, without the second flash and sound.
        if (!flight)
            gPickupGame.perilState = 2;
    } else {
        // No done-peril bit and no peril reward are given: the page opens each time, without a reward.
        Menu_Push(kPerilPage, -1);
    }
    // Both branches leave the pickup inactive and hidden, and being inactive keeps
    // Pickups_FindTouched from finding it again.
    p->SetFlag(kGizmoActive, 0);
    p->SetFlag(kGizmoVisible, 0);
    return 1;
}
