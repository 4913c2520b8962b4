/*
 * Builds characters in three layers. The innermost fills an instance from its type's loaded
 * record, the next takes an instance from the pool and runs that setup on it, and the outermost
 * adds side, AI state, items, placement, script and spawn group. Setup works from the player's
 * start point, so the outer layer moves the character afterwards and then redoes what depends on
 * position. The outer layer also raises the shared spawn group counts, which can be rebuilt from
 * the pool at any time.
 */
#include "game/characters/CharacterCreate.h"

#include "game/characters/CharDefaultActions.h"
#include "game/characters/CharLights.h"
#include "game/characters/Riders.h"
#include "game/vehicles/VehicleRoutines.h"
#include "game/characters/CharacterAnimation.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterSecurity.h"
#include "game/characters/CharacterServices.h"
#include "game/chartypes/CharDefLooks.h"
#include "game/items/ItemUse.h"
#include "gameapi/charsys/CharAttachmentInst.h"
#include "game/levels/CharacterLightingApply.h"
#include "game/controls/GamePads.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/Players.h"
#include "game/items/ItemSlots.h"
#include "game/app/KuboGame.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameRandom.h"
#include "game/basics/PathGeometry.h"
#include "gameapi/charsys/CharInst.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/framework/LevelInstances.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/ryspline.h"
#include "game/chartypes/CharRecords.h"

#include <cstring>

// Groups are numbered from 1 and stored from 0, so group 1 is counted in element 0; group 0 has no
// element.
uint8_t gSpawnGroupCounts[kSpawnGroupCount] = {};
// Written by Character_Create after path or formation placement but before the ground alignment,
// so it holds the position as it was before those steps.
float gLastCreatedPosition[3] = {};
// Differs from a null item: null gives the type's default items, this value gives none, and
// anything else is passed on as the item to give.
void* const kNoItems = reinterpret_cast<void*>(intptr_t{-1});

namespace {

constexpr float kNone = 1.0e9f;
constexpr float kNoGround = 2000000.0f;
constexpr int32_t kAnimationCount = 878;
constexpr int32_t kMaxDonors = 5;
constexpr int32_t kAttachPoints = 9;

void Copy3(float* d, const float* s) { std::memcpy(d, s, 3 * sizeof(float)); }

CharacterParams* ParamsOf(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }
bool Has(const CharacterParams* p, uint32_t trait) { return p && (p->traits & trait); }

// Turns a local offset (x to the side, z ahead) by a 16-bit yaw.
void TurnByYaw(const float* local, uint16_t yaw, float* out)
{
    // With sine 1 and cosine 0, a local (0, 0, 1) becomes (1, 0, 0). The output must not be the
    // input array, because out[0] is written before local[0] is read again.
    const float s = Angle_Sin16(yaw), c = Angle_Cos16(yaw);
    out[0] = local[0] * c + local[2] * s;
    out[1] = local[1];
    out[2] = -local[0] * s + local[2] * c;
}

// Turns about the x axis by a 16-bit pitch.
void TurnByPitch(const float* local, uint16_t pitch, float* out)
{
    // A positive pitch lowers what lies ahead: with sine 1 and cosine 0, (0, 0, 1) becomes (0, -1,
    // 0). Here too the output must be a separate array.
    const float s = Angle_Sin16(pitch), c = Angle_Cos16(pitch);
    out[0] = local[0];
    out[1] = local[1] * c - local[2] * s;
    out[2] = local[1] * s + local[2] * c;
}

// The donors of a skin group in the table's order, at most five.
int32_t CollectDonors(uint8_t group, CharDefinition** out)
{
    int32_t n = 0;
    // The scan ends at the fifth donor, so later members of a large group are not considered. The
    // character's own definition is not filtered out; the caller compares against it.
    for (int32_t id = 0; id < gCharListCount && id < kCharacterTypeLimit && n < kMaxDonors; ++id) {
        const CharacterParams* p = CharList_Params(id);
        if (!p || p->skinGroup != group)
            continue;
        const CharRecord* r = Character_LoadedRecord(id);
        if (r && r->definition)
            out[n++] = r->definition;
    }
    return n;
}

// Mixes the look of a generic character from other loaded members of its skin group.
void MixLook(CharacterInstance* c, const CharacterParams* p, int32_t* layerA, int32_t* layerB)
{
    CharInst* inst = c->animation.instance;
    CharDefinition* own = c->record ? c->record->definition : nullptr;
    if (!p || p->skinGroup == 255 || !inst)
        return;
    CharDefinition* donors[kMaxDonors];
    const int32_t n = CollectDonors(p->skinGroup, donors);
    // The character's own type may be one of the donors, so a single donor leaves nothing to mix.
    if (n < 2)
        return;
    // Each row lists attach points that take their materials from one shared draw, so they match
    // each other; -1 pads the shorter rows. No point appears in two rows, so no draw overrides
    // another.
    static const int32_t kGroups[3][3] = {{2, 1, 7}, {5, 6, -1}, {3, 4, -1}};
    const CharMaterialMapping* taken[kAttachPoints] = {};
    for (const auto& group : kGroups) {
        CharDefinition* d = donors[RyRand() % static_cast<uint32_t>(n)];
        // Drawing the character's own definition leaves that row's materials as they are.
        if (d == own)
            continue;
        for (int32_t point : group)
            if (point >= 0)
                taken[point] = CharDef_MaterialMapping(d, point);
    }
    for (int32_t point = 1; point < kAttachPoints; ++point)
        if (taken[point])
            Character_TakeMaterial(inst, own, taken[point]);
    // Attachments get their own draw, independent of the materials. If it lands on the character's
    // own definition, the present attachments stay and both layers keep the caller's -1.
    CharDefinition* d = donors[RyRand() % static_cast<uint32_t>(n)];
    if (d == own)
        return;
    CharInst_DeleteAttachments(inst);
    int32_t made = 0;
    // The layers follow the order of attachments found, not the point numbers: a donor with none
    // at 0 but some at 1 and 3 reports point 1 as layerA and point 3 as layerB. A third attachment
    // is added without reporting its layer.
    for (int32_t point : {0, 1, 3}) {
        const CharAttachment* a = CharDef_AttachmentAt(d, point);
        if (!a)
            continue;
        Character_AddAttachmentFromDef(inst, a);
        if (made == 0)
            *layerA = a->layer;
        else if (made == 1)
            *layerB = a->layer;
        ++made;
    }
}

void SetLayerBit(CharacterInstance* c, int32_t layer, bool on)
{
    // Callers use -1 for no layer, and shifting a 32-bit value by 32 or more is undefined.
    if (layer < 0 || layer > 31)
        return;
    const uint32_t bit = 1u << layer;
    c->layerMask = on ? (c->layerMask | bit) : (c->layerMask & ~bit);
    // The animation instance holds its own copy of the mask, so a change has to be written to
    // both.
    if (c->animation.instance)
        c->animation.instance->layerMask = c->layerMask;
}

// Returns the lowest animation number the definition has, or -1 when it has none.
int32_t FirstAnimation(const CharDefinition* d)
{
    for (int32_t a = 0; a < kAnimationCount; ++a)
        if (CharDef_HasAnim(d, a))
            return a;
    return -1;
}

} // namespace

CharRecord* Character_LoadedRecord(int32_t type)
{
    // The list entry is checked as well as the range, so after a non-null result a caller can use
    // CharList_Entry(type) without testing it again, as the setup below does.
    if (type < 0 || type >= kCharacterTypeLimit || !CharList_Entry(type))
        return nullptr;
    return CharTable_FindRecord(nullptr, nullptr, type);
}

uint32_t Character_CrowdLayers()
{
    static const uint8_t kTables[3][3] = {{8, 9, 10}, {1, 3, 5}, {2, 4, 6}};
    // Layers 0 and 7 are on for everyone, and each table adds one more. Dividing a 16-bit random
    // value by 0x5556 gives 0, 1 or 2; picks of 0, 1 and 2 turn on layers 8, 3 and 6, for a mask
    // of 0x1C9.
    uint32_t mask = 0x81;
    for (const auto& t : kTables)
        mask |= 1u << t[Game_Random() / 0x5556u];
    return mask;
}

// Returns 0 before changing anything if the character or the type's record is missing, otherwise
// 1. The position is optional; without it the position fields are not written here and the
// lighting is not sampled.
int32_t Character_SetUpForType(CharacterInstance* c, int32_t type, int32_t flag, const float* position)
{
    CharRecord* record = Character_LoadedRecord(type);
    if (!c || !record)
        return 0;
    CharListEntry* entry = CharList_Entry(type);
    CharacterParams* p = entry->params;
    c->typeId = static_cast<int16_t>(type);
    c->entry = entry;
    c->record = record;
    // An instance that already has a look may be set up again, so the old one is freed before its
    // pointer is overwritten. The pointer then stays null if the record has no definition.
    if (c->animation.instance)
        Character_FreeCharInst(c->animation.instance);
    c->animation.instance = nullptr;
    if (record->definition)
        c->animation.instance = Character_NewCharInst(record->definition, c);

    int32_t layerA = -1, layerB = -1;
    // Needs the new animation instance, and returns at once without one. The layers it reports are
    // applied further down, because assigning the default mask would wipe them.
    MixLook(c, p, &layerA, &layerB);

    // The game gives no character-type hook to call here.
    c->typeName = entry->name;
    // The record's own id wins over the requested type when it is not negative.
    c->typeId = record->id >= 0 ? record->id : static_cast<int16_t>(type);
    c->layerMask = CharDef_DefaultLayerMask(record->definition);
    // With two layers reported, B is turned off before A is turned on, so if both are the same
    // layer it ends up on.
    if (layerA >= 0 && layerB >= 0) {
        SetLayerBit(c, layerB, false);
        SetLayerBit(c, layerA, true);
    } else if (layerB >= 0) {
        SetLayerBit(c, layerB, true);
    } else if (layerA >= 0) {
        SetLayerBit(c, layerA, true);
    }

    c->sideFlags = 0;
    c->blockerBody = nullptr;
    // This wipes the whole block, so it must come before the item slots, effect, control slot,
    // flags and shield values, which all live inside it.
    c->typeBlock = CharTypeBlock{};
    Character_InitItemSlots(&c->typeBlock.items);
    c->typeBlock.effect = -1;
    c->playerIndex = -1; // 255: none
    Character_UpdateSecurityAccess(c);
    if (Has(p, kTypeCanDie))
        c->typeBlock.flags3808 |= 0x1000u;
    // The bit is cleared before it is set, so an instance that changes type does not keep the old
    // type's setting.
    c->sched = (c->sched & ~0x4u) | (Has(p, kTypeNoShadow) ? 0x4u : 0u);
    if (flag)
        c->sideFlags |= 0x4000u;
    if (!(gCharacterLevel.levelWord80 & 0x40000u))
        c->sideFlags |= kCharGroundMatrixWanted;
    c->ai.spawnerSlot = 255;
    c->typeBlock.control = GamePad_AllocSlot();

    c->maxHitPoints = p ? p->hitPoints : 0;
    c->hitPoints = static_cast<int8_t>(c->maxHitPoints);
    Character_ResetActionState2(c);
    c->typeBlock.shieldHitPoints = p ? p->shieldHitPoints : 0;
    c->typeBlock.playerHealth = 4;

    c->scale = entry->modelScale;
    c->baseRadius = entry->radius;
    c->capsuleBottom = entry->bottom;
    c->capsuleTop = entry->top;

    if (position) {
        // Previous and current values start equal, so the character shows no movement from
        // wherever the instance was before.
        for (float* v : {c->previousPosition, c->position, c->previousCentre, c->centre})
            Copy3(v, position);
    }
    c->doorFromSet = 0; // no door test has seen it yet
    Character_SetCapsuleFromEntry(c);
    Character_UpdateScaledSizes(c);
    Character_UpdateCollisionBox(c);

    Character_SetDefaultActions(c, 1);
    const CharDefinition* d = record->definition;
    const bool hasBase = CharDef_HasAnim(d, c->baseIdle);
    // A type without the base idle starts on its lowest-numbered animation instead, or on -1 if it
    // has none.
    c->animation.current = static_cast<int16_t>(hasBase ? c->baseIdle : FirstAnimation(d));
    Character_SetAnimNow(c, c->animation.current, 0);
    Character_SetIdle(c, 2, c->baseIdle);

    if (position)
        CharacterLighting_SampleLevel(position, c);
    Character_UpdateCentrePoint(c);
    if (position) {
        Copy3(c->safePosition, position);
        Copy3(c->savedPosition, position);
    }
    c->sched = (c->sched & ~0x80000u) | (Has(p, kTypeGirl) ? 0x80000u : 0u);

    // Replaces the mask worked out earlier, including any layers chosen by the look mixing.
    if (Has(p, kTypeCrowd))
        c->layerMask = Character_CrowdLayers();
    c->sideFlags = (c->sideFlags & ~0x20000u) | (Has(p, kTypeGhost) ? 0x20000u : 0u);

    Character_CreatePhysicsBody(c);
    c->hoverHeight = p ? p->hoverHeight : 0.0f;
    // The type's lights.
    CharLights_Install(c);
    return 1;
}

CharacterInstance* Character_CreateOfType(int32_t type, int32_t flag)
{
    // Tested before allocating, so a type that is not loaded never takes a pool place.
    if (!Character_LoadedRecord(type))
        return nullptr;
    CharacterInstance* c = Character_AllocInstance();
    if (!c)
        return nullptr;
    if (!Character_SetUpForType(c, type, flag, Player_GetStartPoint(c))) {
        // A failed setup gives the place back to the pool, and the instances are recounted because
        // the allocation had already happened.
        CharacterPool_Free(gCharacterLevel.pool, c);
        Characters_RecountInstances();
        return nullptr;
    }
    Character_ResetPhysicsBody(c, 1);
    return c;
}

// Needs a position or a path; when both are given the path decides the placement and the position
// and yaw are ignored. Returns null if the type has no loaded record or no instance can be
// created.
CharacterInstance* Character_Create(uint32_t type, const float* position, uint16_t yaw, const char* script,
                                    CharacterFormation* formation, int32_t placeOnGround, const RySpline* path,
                                    const float* pathOffset, float pathStart, uint32_t spawnGroup, void* item,
                                    int8_t playerSlot)
{
    // The type is unsigned, so a negative id converted by the caller becomes a huge number and
    // fails the range test.
    if ((!position && !path) || type >= static_cast<uint32_t>(kCharacterTypeLimit) ||
        !Character_LoadedRecord(static_cast<int32_t>(type)))
        return nullptr;
    CharacterInstance* c = Character_CreateOfType(static_cast<int32_t>(type), 0);
    if (!c)
        return nullptr;
    CharacterParams* p = ParamsOf(c);

    c->playerIndex = playerSlot;
    if (playerSlot == -1)
        c->sideFlags |= kCharAIControlled;
    if (Has(p, kTypeNeutral))
        c->sideFlags |= kCharSideNeutral;
    else if (Has(p, kTypeBaddie) != (gCharacterLevel.swappedSides != 0))
        c->sideFlags |= kCharSideBaddie;
    c->flags4760 |= 0x1u;
    if (Has(p, kTypeCanShootOffscreen))
        c->flags4760 |= 0x2u;

    Character_CopyPerception(c);

    CharacterAIBlock& ai = c->ai;
    ai.aiWord = 0;
    ai.previousNearest = nullptr;
    ai.nearest = nullptr;
    // With no nearest character yet, the distance starts far beyond any ordinary range rather than
    // at zero, which would read as touching.
    ai.nearestDistance = kNone;
    ai.target = nullptr;
    ai.nextTarget = nullptr;
    ai.nextTargetDistance = kNone;
    ai.aiFlags &= ~0x1400u;
    c->hostilityMask = 0;
    c->engagedMask = 0;
    c->flags4564 &= ~0x30u;
    c->flags4532 &= ~(0xFEu | 0x40000u);
    c->flags4548 &= ~(0x80u | 0x400u | 0x1000u | 0x1000000u);

    Character_ResetTypeState(c, 0);

    if (!item) {
        Character_GiveDefaultItems(c, 1, 1);
    } else if (item != kNoItems) {
        Character_GiveItemOfType(c, item);
    }

    if (path) {
        c->path = path;
        c->pathDistance = pathStart;
        float point[3] = {};
        uint16_t pathYaw = 0, pathPitch = 0;
        Spline_GetPosAndAngles(path, c->pathDistance, point, &pathYaw, &pathPitch, c->pathLooping);
        // An inert character keeps its body yaw, and since the next line copies yaw from it, the
        // path does not turn such a character at all. Off a path, yaw is still set and only the
        // body yaw is kept.
        if (!(c->sideFlags & kCharInert))
            c->bodyYaw = pathYaw;
        c->yaw = c->creationYaw = c->bodyYaw;
        // The path's pitch is stored negated and wraps within 16 bits: 100 becomes 65436.
        c->pitch = static_cast<uint16_t>(-pathPitch);
        if (pathOffset && (pathOffset[0] != 0.0f || pathOffset[1] != 0.0f || pathOffset[2] != 0.0f)) {
            Copy3(c->pathOffset, pathOffset);
            float pitched[3], turned[3];
            // Pitch is applied before yaw, so the offset is measured along the sloping path and
            // then swung to its heading. The untouched offset is what the character keeps.
            TurnByPitch(pathOffset, c->pitch, pitched);
            TurnByYaw(pitched, c->yaw, turned);
            for (int32_t k = 0; k < 3; ++k)
                point[k] += turned[k];
        }
        Character_Teleport(c, point);
    } else {
        Character_Teleport(c, position);
        c->yaw = c->creationYaw = yaw;
        if (!(c->sideFlags & kCharInert))
            c->bodyYaw = yaw;
        if (formation) {
            // Members fill the rows in order of creation. With five per row, member 7 gets column
            // 2 and row 1. A row length of zero counts as one, which avoids dividing by zero.
            const uint32_t member = formation->memberCount++;
            const uint32_t perRow = formation->perRow ? formation->perRow : 1;
            c->formation = formation;
            c->formationMember = static_cast<int32_t>(member);
            c->formationColumn = static_cast<int32_t>(member % perRow);
            c->formationRow = static_cast<int32_t>(member / perRow);
            const int32_t column = c->formationColumn;
            // Column 0 stands in the middle and the others alternate outwards: columns 1 to 4 sit
            // at -1, +1, -2 and +2 spacings. Each further row stands one row spacing behind.
            float side = formation->columnSpacing * static_cast<float>((column + 1) / 2);
            if (column & 1)
                side = -side;
            const float local[3] = {side, 0.0f, -formation->rowSpacing * static_cast<float>(c->formationRow)};
            float turned[3];
            TurnByYaw(local, yaw, turned);
            const float at[3] = {position[0] + turned[0], position[1] + turned[1], position[2] + turned[2]};
            Character_SetPosition(c, at);
        }
    }

    Character_ResetIdle(c);
    // Teleporting or joining a formation has moved the character since setup, so the centre and
    // previous positions are brought level with the new place, and no jump from the start point
    // remains.
    for (float* v : {c->centre, c->previousCentre, c->previousPosition, gLastCreatedPosition})
        Copy3(v, c->position);
    for (float& v : c->velocity)
        v = 0.0f;

    // Setup did these three steps at the player's start point, so the capsule, box and lighting
    // are renewed for the real position.
    Character_SetCapsuleFromEntry(c);
    Character_UpdateCollisionBox(c);
    CharacterLighting_SampleLevel(c->position, c);
    c->zone.zone = 255;
    c->terrain = c->byte5482 = 255;

    // A flat unit direction from the yaw; yaw 0 faces along positive z.
    c->facing[0] = Angle_Sin16(c->yaw);
    c->facing[1] = 0.0f;
    c->facing[2] = Angle_Cos16(c->yaw);
    c->visible = 1;
    c->framesAlive = 0;
    c->boxLocatorOn = 0;
    c->flags4536 &= ~0x4000000u;

    // Characters on a path keep the height the path gave them; the others are fitted to the
    // ground.
    if (!path) {
        Character_AlignToGround(c);
        if (placeOnGround)
            Character_PlaceOnGround(c, 0, 1);
    }
    Character_SetZoneOverride(c, 1, 1, -1, nullptr);
    if (gCharacterLevel.levelStart) {
        c->maxHitPoints = p ? p->hitPoints : 0;
        c->hitPoints = static_cast<int8_t>(c->maxHitPoints);
        c->typeBlock.shieldHitPoints = p ? p->shieldHitPoints : 0;
        c->typeBlock.playerHealth = 4;
    }

    c->lifeScale = 1.0f;
    // Clears the top byte, which must be zero for the character to be included when the spawn
    // groups are recounted.
    c->stateFlags &= 0x00FFFFFFu;
    c->framesSinceCreation[0] = c->framesSinceCreation[1] = 0;
    c->typeBlock.action.id = -1;
    Character_ClearAttachment(c);
    c->throttle = Vehicle_ThrottleFromStick(c, 0.0f);
    c->stateFlags &= ~kCharResting;
    c->sideFlags &= ~kCharCentreFromLocator;
    if (!path)
        Character_UpdateCentrePoint(c);

    Character_AssignScript(c, script);
    if (gKuboGame && gKuboGame->ai)
        gKuboGame->ai->SetCharacterAIFlags(c);

    c->reflectionPlane = kNoGround;
    if (formation) {
        // Done after ground placement so that the row stores the leader's settled position. With
        // five per row, member 7 sets bit 7 in the formation's mask and bit 2 in row 1's mask.
        // Members from 32 on, or beyond the eighth in a row, are still placed but have no bit in
        // that mask.
        const uint32_t member = static_cast<uint32_t>(c->formationMember);
        const uint32_t perRow = formation->perRow ? formation->perRow : 1;
        const uint32_t row = static_cast<uint32_t>(c->formationRow);
        if (member < 32)
            formation->memberMask |= 1u << member;
        if (row < sizeof formation->rows / sizeof formation->rows[0]) {
            CharacterFormation::Row& r = formation->rows[row];
            const uint32_t bit = member - row * perRow;
            if (bit < 8)
                r.memberMask |= static_cast<uint8_t>(1u << bit);
            // Column 0 leads its row, so only that member writes the row's leader position and
            // yaw.
            if (c->formationColumn == 0) {
                Copy3(r.leader, c->position);
                r.yaw = c->yaw;
                r.flags &= ~0x2u;
            }
        }
    }

    Character_UpdateCentrePoint(c);
    // Setup had stored the player's start point in these two, so they are overwritten once the
    // position is final.
    Copy3(c->safePosition, c->position);
    Copy3(c->savedPosition, c->position);

    // Zero or a number above kSpawnGroupCount leaves the character uncounted, and the check keeps
    // the index below from leaving the array.
    if (spawnGroup >= 1 && spawnGroup <= kSpawnGroupCount) {
        c->ai.spawnGroup = static_cast<uint8_t>(spawnGroup);
        ++gSpawnGroupCounts[spawnGroup - 1];
    }

    c->typeBlock.effect = LevelInstance_Take();
    // -1 means no level instance was obtained; one that was starts out hidden.
    if (c->typeBlock.effect != -1) {
        LevelInstance_SetKind(c->typeBlock.effect, 2);
        LevelInstance_SetVisible(c->typeBlock.effect, 0);
    }
    return c;
}

// Rebuilds the counts from zero using the group stored in each character. Only active characters
// whose top state byte is zero count, so the result can be lower than the running totals kept
// during creation.
void CharacterPool_RecountSpawnGroups()
{
    std::memset(gSpawnGroupCounts, 0, sizeof gSpawnGroupCounts);
    for (int32_t i = 0; i < gCharacterCount && gCharacterInstances; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        const uint32_t g = c.ai.spawnGroup;
        if ((c.stateFlags & kCharActive) && !(c.stateFlags >> 24) && g >= 1 && g <= kSpawnGroupCount)
            ++gSpawnGroupCounts[g - 1];
    }
}
