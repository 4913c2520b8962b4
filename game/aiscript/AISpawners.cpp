// Spawner characters: creation, activation with stagger, placement at the
// spawner in formation, deactivation and the inactive record.

#include "game/aiscript/AISpawners.h"
#include "game/app/KuboGame.h"

#include "game/actions/CharAction.h"
#include "game/aiscript/AIGameTables.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/aiscript/AIGamePlacement.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterMove.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/PlayersLevel.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/CharacterServices.h"
#include "game/actions/ActionTypes.h"
#include "game/actions/CharControl.h"
#include "game/characters/CharLights.h"
#include "game/characters/ControlSwap.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/items/GizItem.h"
#include "game/items/ItemSlots.h"
#include "game/items/ItemTypes.h"
#include "game/items/ItemUse.h"
#include "game/levels/GameWorld.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/FixedActionIds.h"
#include "game/progress/LevelProgress.h"
#include "game/actions/TakeOver.h"
#include "gameapi/ai/AILevelData.h"
#include "gameapi/ai/AIScriptRunner.h"
#include "gameapi/ai/AISystem.h"
#include "game/chartypes/CharRecords.h"

#include <cmath>
#include <cstring>
#include <vector>

// The createFormation entry may be empty; groups are then created without a formation.
AISpawnerServices gAISpawnerServices;
// Non-zero keeps AISpawners_CreateCharacters from making characters. The spawner records are
// loaded all the same.
int32_t gNoSpawn = 0;
// A character type that AISpawners_Activate brings back even when the progress record lists it as
// inactive; a negative value means no type.
int32_t gSpawnerKeptType = -1;

namespace {

constexpr uint32_t kSpawnerActivated = 0x1;
// A full turn is 65536 units, so 16384 is a quarter turn, about 1.5708 radians.
constexpr float kAngleToRadians = 6.283185307f / 65536.0f;
constexpr uint32_t kKeepsSpawnPoint = 1u << 11; // +4548

// Gives null for no system, for slot 255, which marks a character without a spawner, and for a
// slot past the list. The null test on the system has to come first. Callers that write the
// record's state cast the const away, which is allowed because the stored records are not const.
const AISpawnerRecord* Spawner(AISystem* system, uint8_t slot)
{
    if (!system || slot == 255 || slot >= AISpawners_Count(system))
        return nullptr;
    return AISpawners_Get(system, slot);
}

// Without a system the caller gets a private dummy word, so it can read or write through the
// result without testing it.
uint32_t* Flags(AISystem* system)
{
    static uint32_t none = 0;
    uint32_t* f = AISpawners_FlagWord(system);
    return f ? f : &none;
}

// Both marks are needed: the slot is in use and the character came from a spawner. The passes over
// the character table below skip the others.
bool Active(const CharacterInstance& c) { return (c.stateFlags & kCharInUse) && (c.sideFlags & kCharAIControlled); }

// The inactive record of the current level's progress (null without one).
uint8_t* InactiveRecord()
{
    LevelProgress* progress = LevelProgress_Get(gCurrentWorld, 0);
    return progress ? progress->raw + kLevelProgressRawInactiveMask : nullptr;
}
uint64_t ReadInactive(const uint8_t* record)
{
    // Copied byte by byte because the raw record need not be aligned for a 64-bit value. A missing
    // record reads as 0, so no character counts as inactive.
    uint64_t mask = 0;
    if (record)
        std::memcpy(&mask, record, sizeof mask);
    return mask;
}


// Marks an empty default-item entry of a type, tested before GiveItem is called.
constexpr uint32_t kItemIndexNone = 0xFFFF;
constexpr int16_t kDeactivatedAnim = 67; // "deactivated"
constexpr uint32_t kSideGoodieClass = 1u << 2;   // entry class bit 2
constexpr uint32_t kSideNeutralClass = 1u << 9;  // entry class bit 9
constexpr uint32_t kClassSecondMark = 1u << 20;  // bit 4 of the entry's class byte 17

const CharacterParams* Params(const CharacterInstance* c) { return c->entry ? c->entry->params : nullptr; }

// Without an entry or parameters the answer is false, so such a character is fitted to the floor
// like others.
bool DontFixToFloor(const CharacterInstance* c)
{
    const CharacterParams* p = Params(c);
    return p && (p->riderFlags & kRiderDontFixToFloor);
}

// The type's default item of that item-table index, made from the level's item of its type, taken out and held.
void GiveItem(CharacterInstance* c, uint32_t index)
{
    WorldInfo* level = gCurrentWorld;
    ItemType* t = ItemType_GetByIndex(level, int32_t(index));
    GizItem* item = t ? GizItem_CreateFromType(level, t, 0, 0, nullptr) : nullptr;
    if (item)
        Character_AddItem(c, item, 1, 1, 1, t->lifetime, 1);
}

// A type that is only active while taken over starts switched off, in
// "Deactivated" for as long as nothing takes it over.
void DeactivatedStart(CharacterInstance* c)
{
    // Three things are required: the type's flag, a known action id and the animation in its
    // definition. If one is missing, the action stays as the reactivation left it.
    if (!c->entry || !(c->entry->entryFlags & kEntryOnlyActiveWhenTakenOver) || gFixedActions.deactivated < 0)
        return;
    const CharDefinition* d = c->record ? c->record->definition : nullptr;
    if (!CharDef_HasAnim(d, kDeactivatedAnim))
        return;
    Character_SetAction(&c->typeBlock.action, gFixedActions.deactivated);
    c->typeBlock.action.animation = kDeactivatedAnim;
    c->typeBlock.action.remaining = 1.0e9f; // for ever: only a take-over wakes it
}

void JoinFormationRow(CharacterInstance* c)
{
    CharacterFormation* f = c->formation;
    if (!f)
        return;
    // The member bits fit a 32-bit word, so a member from 32 on joins without a bit. The range
    // test also keeps the shift defined.
    if (c->formationMember >= 0 && c->formationMember < 32)
        f->memberMask |= 1u << c->formationMember;
    if (c->formationRow < 0 || c->formationRow >= int32_t(sizeof f->rows / sizeof f->rows[0]))
        return;
    CharacterFormation::Row& r = f->rows[c->formationRow];
    if (c->formationColumn >= 0 && c->formationColumn < 8)
        r.memberMask |= uint8_t(1u << c->formationColumn);
    // Column 0 leads its row: its position and yaw become the row's reference, and bit 1 of the
    // row flags is cleared. The character must therefore already stand at its final place when
    // this runs.
    if (c->formationColumn == 0) {
        std::memcpy(r.leader, c->position, sizeof r.leader);
        r.yaw = c->yaw;
        r.flags &= ~0x2u;
    }
}

// A script-driven activation reaches only computer characters, and in co-op only spawned ones.
bool ScriptMayActivate(const CharacterInstance* c)
{
    // Outside co-op it is enough that no player controls the character. In co-op it must also
    // carry the spawned mark. The same test guards deactivation by name.
    return !(c->stateFlags & kCharPlayerControlled) && (!gCoopModeSwitch || (c->sideFlags & kCharAIControlled));
}

void PlaceOnGround(CharacterInstance* c)
{
    // Types marked not to be fixed to the floor keep exactly the height they were given.
    if (DontFixToFloor(c))
        return;
    Character_AlignToGround(c);
    Character_PlaceOnGround(c, 0, 1);
}

// The offset turned by a 16-bit angle about the vertical (sine with x, cosine with z).
void Turn(const float* offset, uint16_t angle, float* out)
{
    // At angle 16384 the sine is 1 and the cosine about 0, so an offset of (0, 0, -3), three units
    // behind, becomes about (-3, 0, 0). The height is passed through unchanged.
    const float a = float(angle) * kAngleToRadians, s = std::sin(a), c = std::cos(a);
    out[0] = offset[0] * c + offset[2] * s;
    out[1] = offset[1];
    out[2] = -offset[0] * s + offset[2] * c;
}

// The records of the level's creature spawners, in the order of its list.
struct LevelSpawners {
    const AILevelData* data = nullptr;
    std::vector<AISpawnerRecord> records;
    std::vector<CharSpawnerInfo> respawns;
    uint32_t flags = 0; // bit 0: the spawners' characters were activated
};
LevelSpawners& Loaded()
{
    // One store for the whole program, not one per system. Loading for another level's data
    // replaces the records of the one before.
    static LevelSpawners spawners;
    return spawners;
}

AILevelData* DataOf(AISystem* system) { return system ? system->levelData : nullptr; }

// Loads again when the system's level data is another or its spawners changed.
LevelSpawners& Current(AISystem* system)
{
    LevelSpawners& l = Loaded();
    AILevelData* data = DataOf(system);
    // A reload clears both lists, so pointers to records obtained earlier become invalid, and
    // changes made to a record's state or a respawn mode are lost.
    if (data != l.data || int32_t(l.records.size()) != AILevelData_GetCreatureCount(data))
        AISpawners_Load(system);
    return l;
}

} // namespace

void AISpawners_Load(AISystem* system)
{
    // Builds two lists in step: entry k of the records and entry k of the respawn data describe
    // the same creature, and a character's spawner slot indexes both. The activation flag is left
    // alone here; AISpawners_CreateCharacters clears it.
    LevelSpawners& l = Loaded();
    AILevelData* data = DataOf(system);
    l.data = data;
    l.records.clear();
    l.respawns.clear();
    const int32_t n = AILevelData_GetCreatureCount(data);
    for (int32_t k = 0; k < n; ++k) {
        const AIConvexCreature* a = AILevelData_GetCreature(data, k);
        if (!a)
            break;
        AISpawnerRecord r;
        std::memcpy(r.position, a->position, sizeof r.position);
        r.angle = uint16_t(a->yaw);
        r.flags = uint8_t(a->spawnFlags);
        // An id that does not fit a signed 16-bit number becomes -1 instead of being cut down to
        // some other type's id.
        r.type = a->characterId >= 0 && a->characterId <= INT16_MAX ? int16_t(a->characterId) : int16_t(-1);
        // A negative item type becomes 0xFFFF, which fails the slot test of at most 2 in
        // Character_ReactivateAtSpawner, so no default item is given.
        r.itemSlot = a->itemType < 0 ? 0xFFFF : uint16_t(a->itemType);
        r.count = a->creatureCount;
        r.perRow = a->creaturesPerRow;
        r.spawnGroup = a->assignedSet;
        r.spacingX = a->rowSpacing;
        r.spacingZ = a->columnSpacing;
        r.staggerDelay = a->staggerStart;
        r.perception[0] = a->viewDistance;
        r.perception[1] = a->hearingDistance;
        r.perception[2] = a->maxViewHeight;
        r.perception[3] = a->minViewHeight;
        // Copies one byte less than the array holds and leaves its last byte untouched, which is
        // the place for the terminator.
        std::memcpy(r.scriptName, a->scriptName, sizeof r.scriptName - 1);
        l.records.push_back(r);

        CharSpawnerInfo i;
        i.minRespawns = a->minRespawns;
        i.maxRespawns = a->maxRespawns;
        i.delayHighest = a->minRespawnTime;
        i.delayLowest = a->maxRespawnTime;
        i.count = a->creatureCount;
        i.mode = uint8_t(a->activateType);
        i.minDifficulty = a->activateDifficulty;
        i.spacing = a->staggerStart;
        l.respawns.push_back(i);
    }
}

int32_t AISpawners_Count(AISystem* system) { return int32_t(Current(system).records.size()); }

// The pointer leads into the vector and holds until the next load. Negative indices and those past
// the end give null.
AISpawnerRecord* AISpawners_Get(AISystem* system, int32_t index)
{
    LevelSpawners& l = Current(system);
    return index >= 0 && size_t(index) < l.records.size() ? &l.records[size_t(index)] : nullptr;
}

void AISpawners_AssignScript(AISystem* system, CharacterInstance* c, const AISpawnerRecord* spawner, const char* state)
{
    // A character without a script instance, a missing spawner or an empty script name leaves the
    // present script as it is. The state is the one to start in; the reactivation passes null for
    // it, the level activation a name.
    AIScriptInstance* instance = AIGame_CharacterScript(c);
    if (!instance || !spawner || !spawner->scriptName[0])
        return;
    AIScript_Assign(DataOf(system), nullptr, instance, nullptr, spawner->scriptName, state, 0, nullptr, nullptr);
}

int32_t AISpawners_InState(const CharacterInstance* c, const char* state)
{
    AIScriptInstance* instance = c ? c->ai.creature.scriptInstance : nullptr;
    // The instance's own state is tested first: a script that lacks the named state may yield
    // null, and null must not match an instance that has no state.
    return instance && instance->state && instance->state == AIScript_FindState(instance->script, state) ? 1 : 0;
}

// Reads the store directly and not through Current, so asking for the flags does not cause a
// reload.
uint32_t* AISpawners_FlagWord(AISystem* system) { return system ? &Loaded().flags : nullptr; }

const CharSpawnerInfo* AISpawners_RespawnInfo(uint8_t index)
{
    // Takes the level's global AI system because the callers hand over just a slot number.
    LevelSpawners& l = Current(gLevelAISystem);
    return index < l.respawns.size() ? &l.respawns[index] : nullptr;
}

void AISpawners_SetMode(uint8_t index, uint8_t mode)
{
    LevelSpawners& l = Current(gLevelAISystem);
    if (index < l.respawns.size())
        l.respawns[index].mode = mode;
}

void AISpawner_FormationOffset(int32_t column, int32_t row, float spacingX, float spacingZ, float* out)
{
    // Columns fan out from the middle, odd ones to the negative side and even ones to the
    // positive. With a spacing of 2, columns 0 to 4 stand at 0, -2, 2, -4 and 4. Each further row
    // lies one spacingZ behind, so row 2 with a spacing of 3 is at -6.
    const float side = float((column + 1) >> 1) * spacingX;
    out[0] = (column & 1) ? -side : side;
    out[1] = 0.0f;
    out[2] = -spacingZ * float(row);
}

void AISpawners_CreateCharacters(AISystem* system)
{
    // A level starts with its spawners' records fresh.
    AISpawners_Load(system);
    // The load above comes before this test, so the records are there even when no characters are
    // to be made.
    if (gNoSpawn || !system)
        return;
    const AISpawnerServices& s = gAISpawnerServices;
    const int32_t n = AISpawners_Count(system);
    // Stops below 255 because a slot is stored in one byte and 255 means no spawner.
    for (int32_t k = 0; k < n && k < 255; ++k) {
        const AISpawnerRecord* spawner = AISpawners_Get(system, k);
        if (!spawner || spawner->count == 0)
            continue;
        CharacterFormation* formation = nullptr;
        // A row length of 0 puts the whole group in a single row and also keeps the division below
        // from dividing by zero.
        const int32_t perRow = spawner->perRow ? spawner->perRow : spawner->count;
        for (int32_t i = 0; i < spawner->count; ++i) {
            CharacterInstance* c = Character_CreateOfType(spawner->type, 1);
            // A failed creation ends this spawner's group; the loop goes on with the next spawner.
            if (!c)
                break;
            // Slot, column and row must be set before the reactivation, which finds the spawner
            // and the place in the group from them. With three per row, member 5 gets column 2 and
            // row 1.
            c->ai.spawnerSlot = uint8_t(k);
            c->formationMember = i;
            c->formationColumn = i % perRow;
            c->formationRow = i / perRow;
            Character_ReactivateAtSpawner(c, system);
            Character_ResetPhysicsBody(c, 0);
            c->sideFlags |= kCharAIControlled;
            const uint32_t kind = c->entry ? c->entry->kindFlags : 0;
            // In areas with bit 7 the class bit names the goodies instead of the baddies.
            const bool swapped = gCharacterLevel.swappedSides != 0;
            if (kind & kSideNeutralClass)
                c->sideFlags |= kCharSideNeutral;
            else if (swapped ? !(kind & kSideGoodieClass) : (kind & kSideGoodieClass) != 0)
                c->sideFlags |= kCharSideBaddie;
            c->flags4760 |= (kind & kClassSecondMark) ? 0x3u : 0x1u;
            // Made here rather than by the plain creation, a spawned character
            // still needs the game's capability word for its side and moves, or
            // no route of the level's graph over a link that asks for one (a
            // jump, a climb) is ever open to it.
            if (gKuboGame && gKuboGame->ai)
                gKuboGame->ai->SetCharacterAIFlags(c);
            // Made once, with the first member, and just for groups of two or more that appear
            // together. A positive stagger delay brings the members in one by one, and they get no
            // formation.
            if (i == 0 && spawner->count > 1 && spawner->staggerDelay <= 0.0f && s.createFormation)
                formation = s.createFormation(spawner, c->entry && c->entry->params ? c->entry->params->runSpeed : 0.0f);
            if (formation) {
                // Pointers are kept for the first 32 members, while the count goes on past that.
                if (formation->memberCount < 32)
                    formation->members[formation->memberCount] = c;
                ++formation->memberCount;
            }
            // Set after the reactivation above, so at creation the character does not yet enter
            // its row. That happens at the reactivation which AISpawners_Activate starts.
            c->formation = formation;
            c->placementObject = spawner->placement;
            c->ai.spawnGroup = spawner->spawnGroup;
        }
    }
    *Flags(system) &= ~kSpawnerActivated;
}

void AISpawners_Activate(AISystem* system)
{
    uint32_t* flags = Flags(system);
    // Runs once per creation: the flag is raised here and cleared at the end of
    // AISpawners_CreateCharacters, so a repeated call does nothing.
    if (!system || (*flags & kSpawnerActivated))
        return;
    *flags |= kSpawnerActivated;
    const uint8_t* record = InactiveRecord();
    const uint64_t inactive = ReadInactive(record);
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Active(c))
            continue;
        Character_ResetPhysicsBody(&c, 0);
        // Without a record nobody counts as recorded, and each spawned character goes on to be
        // activated.
        const bool recorded = record && (inactive & Character_Bit(c.index));
        const bool keptType = gSpawnerKeptType >= 0 && c.typeId == gSpawnerKeptType;
        // A character recorded as inactive stays switched off and gets no script. The kept type is
        // exempt and is marked below with kKeepsSpawnPoint instead.
        if (recorded && !keptType) {
            c.ai.aiState = kAIStateInactive;
            c.disabledByte = 1;
            continue;
        }
        const AISpawnerRecord* spawner = Spawner(system, c.ai.spawnerSlot);
        AISpawners_AssignScript(system, &c, spawner, "InActive");
        // Back to 0, because the creation already counted one activation. The coming reactivation
        // then uses the spawner's own place and not the placement object.
        c.ai.activations = 0;
        c.ai.aiState = kAIStateScripted;
        // A script that has an InActive state makes its spawner wait: state 2 fails the test
        // below, so this character and later ones of the same spawner stay scripted and are not
        // placed.
        if (spawner && AISpawners_InState(&c, "InActive"))
            const_cast<AISpawnerRecord*>(spawner)->state = 2;
        c.flags4548 = recorded ? c.flags4548 | kKeepsSpawnPoint : c.flags4548 & ~kKeepsSpawnPoint;
        if (!spawner || spawner->state != 0)
            continue;
        // The first member, a single character and a group without a delay appear at once. With a
        // delay of 0.5, member 3 waits 1.5 before AISpawners_UpdateStagger brings it in.
        if (spawner->count < 2 || spawner->staggerDelay <= 0.0f || c.formationMember == 0) {
            Character_ReactivateAtSpawner(&c, system);
        } else {
            c.ai.delayTimer = spawner->staggerDelay * float(c.formationMember);
            c.ai.aiState = kAIStateStaggered;
        }
    }
}

void AISpawners_UpdateStagger(AISystem* system, float frameTime)
{
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        CharacterInstance& c = gCharacterInstances[i];
        if (!Active(c) || c.ai.aiState != kAIStateStaggered)
            continue;
        // The reactivation sets the state to active, so a character whose time has run out is not
        // picked up again in the next frame.
        c.ai.delayTimer -= frameTime;
        if (c.ai.delayTimer <= 0.0f)
            Character_ReactivateAtSpawner(&c, system);
    }
}

namespace {

// The first two steps of every reactivation: the action update once, then a
// fresh type and action state with the type's hit points.
void BeginReactivation(CharacterInstance* c)
{
    CharAction_Update(c);
    Character_EndMovementUpdate(c);
    c->deadTime = 0.0f;
}
// A reactivated character stands where it was put: its centre, its AI's
// position, its zone, a fresh body, and it counts one more activation.
void StandActive(CharacterInstance* c)
{
    Character_UpdateCentrePoint(c);
    // The AI's position is taken from the character's, so the teleport and the floor placement
    // have to be finished before this is called.
    std::memcpy(c->ai.aiPosition, c->position, sizeof c->ai.aiPosition);
    Character_SetZoneOverride(c, 1, 1, -1, gCurrentWorld ? gCurrentWorld->levelScene : nullptr);
    Character_ResetPhysicsBody(c, 1);
    ++c->ai.activations;
    c->ai.aiState = kAIStateActive;
}

void ResetForReactivation(CharacterInstance* c)
{
    // Brought back with full hit points, it is no longer dying.
    c->stateFlags &= 0x00FFFFFFu;
    Character_ResetTypeState(c, 0);
    Character_ResetIdle(c);
    Character_DetachFromGizmos(c, 0);
    Character_ResetActionState(c);
    const CharacterParams* p = Params(c);
    // Without parameters the hit points stay as they were; the player health of 4 is set in either
    // case.
    if (p) {
        c->hitPoints = int8_t(p->hitPoints);
        c->maxHitPoints = p->hitPoints;
        c->typeBlock.shieldHitPoints = p->shieldHitPoints;
    }
    c->typeBlock.playerHealth = 4;
}

} // namespace

// Brings a character back where its placing gizmo stands. With reset at 0, or without a gizmo, it
// stops after the state and hit points are renewed: position, items and AI state stay as they are.
void Character_ReactivateAtPlacement(CharacterInstance* c, int32_t reset)
{
    if (!c)
        return;
    BeginReactivation(c);
    ResetForReactivation(c);
    const GizmoBase* g = c->placingGizmo;
    if (!reset || !g)
        return;
    Character_RemoveItems(c, 1, 1, 1, 0, 0);
    Character_GiveDefaultItems(c, 1, 1);
    Character_CopyPerception(c);
    // The gizmo marks the feet: the body's lower bound sits on it, a little above.
    const float bottom = c->entry ? c->entry->bottom : 0.0f;
    // With a lower bound of -0.5 and a gizmo at height 2, the character is put at 2.51, so its
    // feet are 0.01 above the mark before the floor placement.
    float position[3] = {g->position[0], g->position[1] - bottom + 0.01f, g->position[2]};
    std::memcpy(c->centre, position, sizeof position);
    std::memcpy(c->previousPosition, position, sizeof position);
    std::memcpy(c->previousCentre, position, sizeof position);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    c->typeBlock.vehicleVelocity[0] = c->typeBlock.vehicleVelocity[1] = c->typeBlock.vehicleVelocity[2] = 0.0f;
    Character_Teleport(c, position);
    PlaceOnGround(c);
    c->yaw = c->creationYaw = c->bodyYaw = g->angleY;
    c->disabledByte = 0;
    Character_ResetAIScript(c);
    // A creature spawner's movement and reaction options come back with it.
    if (const auto* spawner = dynamic_cast<const GizmoObstacle*>(g); spawner && spawner->kind == 10) {
        // The cast gives null for gizmos of another class, so these bytes are read just from an
        // obstacle of kind 10.
        c->aiOptions[0] = spawner->kind10Bytes[0];
        c->aiOptions[1] = spawner->kind10Bytes[1];
    }
    StandActive(c);
    // Taken after the floor placement, so both remembered positions hold the corrected height and
    // not the raw one.
    std::memcpy(c->safePosition, c->position, sizeof c->safePosition);
    std::memcpy(c->savedPosition, c->position, sizeof c->savedPosition);
    DeactivatedStart(c);
}

// Brings a character back at its place in the spawner's group. A missing system ends it after the
// action update, and a missing spawner after the renewed state and hit points; in both cases the
// character is not moved and its AI state does not change.
void Character_ReactivateAtSpawner(CharacterInstance* c, AISystem* system)
{
    if (!c)
        return;
    BeginReactivation(c);
    if (!system)
        return;
    ResetForReactivation(c);
    const CharacterParams* p = Params(c);
    const AISpawnerRecord* spawner = Spawner(system, c->ai.spawnerSlot);
    if (!spawner)
        return;
    Character_RemoveItems(c, 1, 1, 1, 0, 0);
    // The slot indexes the type's default items, so it is held to 0, 1 or 2, and an empty entry
    // gives nothing. The old items are removed first, so repeated activations do not pile them up.
    if (spawner->itemSlot <= 2 && p && p->defaultItems[spawner->itemSlot] != kItemIndexNone)
        GiveItem(c, p->defaultItems[spawner->itemSlot]);
    c->ai.spawnGroup = spawner->spawnGroup;
    // Bits 5 and 16 are cleared, then bit 5 is set again from bit 0 of the spawner's flags. The
    // other AI flags survive the reactivation.
    c->ai.aiFlags = (c->ai.aiFlags & ~((1u << 5) | (1u << 16))) | ((spawner->flags & 1) ? 1u << 5 : 0);
    c->viewRange = spawner->perception[0];
    c->hearDistance = spawner->perception[1];
    c->maxViewHeight = spawner->perception[2];
    c->minViewHeight = spawner->perception[3];

    float offset[3], turned[3];
    AISpawner_FormationOffset(c->formationColumn, c->formationRow, spawner->spacingX, spawner->spacingZ, offset);
    // After the first activation the placing object stands in for the spawner once.
    const AISpawnerPlacement* object = c->placementObject;
    const bool placed = c->ai.activations && object && !DontFixToFloor(c);
    const float* base = placed ? object->position : spawner->position;
    const uint16_t angle = placed ? object->angle : spawner->angle;
    // Clearing the pointer is what limits this to one use; the next reactivation goes back to the
    // spawner. Types that are not fixed to the floor skip the object and keep the pointer.
    if (placed)
        c->placementObject = nullptr;
    // The offset is turned by the same angle the character will face, so the group keeps its shape
    // relative to its direction.
    Turn(offset, angle, turned);
    float position[3] = {base[0] + turned[0], base[1] + turned[1], base[2] + turned[2]};
    Character_Teleport(c, position);
    std::memcpy(c->centre, position, sizeof position);
    std::memcpy(c->previousPosition, position, sizeof position);
    std::memcpy(c->previousCentre, position, sizeof position);
    c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
    PlaceOnGround(c);
    c->yaw = c->creationYaw = c->bodyYaw = angle;
    c->disabledByte = 0;
    AISpawners_AssignScript(system, c, spawner, nullptr);
    StandActive(c);
    // Follows the teleport and the floor placement because the member in column 0 hands its
    // position and yaw to the row.
    JoinFormationRow(c);
    std::memcpy(c->safePosition, c->position, sizeof c->safePosition);
    std::memcpy(c->savedPosition, c->position, sizeof c->savedPosition);
    // A body that already exists was renewed in StandActive; this covers a character that has none
    // yet.
    if (!c->body)
        Character_CreatePhysicsBody(c);
    DeactivatedStart(c);
}

CharacterInstance* Character_ActivateByName(AISystem* system, const char* name, const float* position,
                                            int32_t hasAngle, uint16_t angle)
{
    CharacterInstance* c = GameHook_Call(system, name);
    if (!c)
        return nullptr;
    // A refusal skips just the activation. The angle and position below are still applied, and the
    // character is still returned.
    if (ScriptMayActivate(c)) {
        // Without a spawner there is no place to return to, so the character gets a fresh body and
        // its script goes to the Base state.
        if (c->ai.spawnerSlot == 255) {
            Character_ResetPhysicsBody(c, 1);
            AIGame_CharacterGotoState(c, "Base");
        } else {
            Character_ReactivateAtSpawner(c, system);
        }
    }
    if (hasAngle)
        c->yaw = c->bodyYaw = angle;
    // Comes after the reactivation, which would otherwise move the character back to its spawner.
    // The checkpoint and the other remembered positions follow, so none of them leads back to the
    // old place.
    if (position) {
        Character_SetPosition(c, position);
        std::memcpy(c->centre, position, sizeof c->centre);
        std::memcpy(c->previousPosition, position, sizeof c->previousPosition);
        std::memcpy(c->checkpoint, position, sizeof c->checkpoint);
        std::memcpy(c->safePosition, position, sizeof c->safePosition);
        std::memcpy(c->savedPosition, position, sizeof c->savedPosition);
        c->velocity[0] = c->velocity[1] = c->velocity[2] = 0.0f;
        PlaceOnGround(c);
        Character_UpdateCentrePoint(c);
    }
    return c;
}

namespace {

void Deactivate(CharacterInstance* c, AISystem* system)
{
    if (!c)
        return;
    // A linked character is dealt with first: bit 14 of the side flags decides whether it is
    // released from the take-over or killed.
    if (CharacterInstance* ridden = c->typeBlock.controller) {
        if (c->sideFlags & (1u << 14)) {
            TakeOver_Release(ridden, nullptr);
        } else {
            Character_Killed(ridden, 5, nullptr, 0, 1, 0.0f, 0);
        }
    }
    Character_SwitchLightsOff(c);
    Character_ResetPhysicsBody(c, 0);
    // A spawned character whose script accepts InActive stays under script control, and its
    // spawner gets state 2. The others become kAIStateInactive, the state
    // AICharacters_RecordInactive looks for, so a character waiting in its script is not recorded.
    if (c->ai.spawnerSlot != 255 && AIGame_CharacterGotoState(c, "InActive")) {
        c->ai.aiState = kAIStateScripted;
        if (AISpawnerRecord* spawner = const_cast<AISpawnerRecord*>(Spawner(system, c->ai.spawnerSlot)))
            spawner->state = 2;
        return;
    }
    c->ai.aiState = kAIStateInactive;
}

} // namespace

void Character_Deactivate(CharacterInstance* c) { Deactivate(c, gLevelAISystem); }

void Character_DeactivateByName(AISystem* system, const char* name)
{
    CharacterInstance* c = GameHook_Call(system, name);
    if (c && ScriptMayActivate(c))
        Deactivate(c, system);
}

void AICharacters_RecordInactive()
{
    uint8_t* record = InactiveRecord();
    if (!record)
        return;
    // Built from nothing each time and written over the whole old mask, so a character that has
    // become active again loses its bit.
    uint64_t mask = 0;
    for (int32_t i = 0; i < gCharacterCount; ++i) {
        const CharacterInstance& c = gCharacterInstances[i];
        // Character_Bit gives no bit at 64 and above.
        if (Active(c) && c.ai.aiState == kAIStateInactive)
            mask |= Character_Bit(c.index);
    }
    std::memcpy(record, &mask, sizeof mask);
}

// Removes the spawned characters that are in use and leaves the others in the table alone.
void AICharacters_RemoveAll()
{
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if (Active(gCharacterInstances[i]))
            Character_Remove(nullptr, &gCharacterInstances[i]);
}
