// The game's routines behind the obstacles' hooks: the level's animation sets,
// its scene objects, sounds and zones, and the characters the trigger machine weighs.
#include "game/gizmos/GizmoObstacle.h"

#include "game/actions/ActionTypes.h"
#include "game/actions/Bolts.h"
#include "game/camera/CameraUtilities.h"
#include "game/camera/GameCamera.h"
#include "gameapi/framework/GameFramework.h"
#include "game/aiscript/AICharacterPass.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterTechno.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoBlowUp.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/LevelTable.h"
#include "game/hud/Hints.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/items/ItemTypes.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/StudValues.h"
#include "game/specials/KuboSpecial.h"
#include "game/gizmos/GizmoAnimSets.h"
#include "game/app/GameRules.h"
#include "game/sound/GameSfx.h"
#include "game/actions/TargetRecord.h"
#include "game/actions/Targets.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/scene/SceneObject.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenequery.h"

#include <cstring>

namespace {

// What the trigger machine reads of one character.
ObstacleCharacter Describe(CharacterInstance* c)
{
    // The identity, point and touchFlags fields refer to the live character rather than to a copy,
    // so a description is good only while that character exists, and a write through touchFlags
    // reaches it.
    ObstacleCharacter d;
    d.identity = c;
    d.point = c->centre;
    // All bits of the mask must be set; a character with only some of them is not in play.
    d.inPlay = (c->stateFlags & kCharStateMask) == kCharStateMask;
    // 255 stands for no player slot. The presence trigger relies on it: it tests for 255 and makes
    // player bits only from indices below 8.
    d.playerIndex = c->playerIndex >= 0 && c->playerIndex < kMaxPlayers ? static_cast<uint8_t>(c->playerIndex) : 255;
    // Action flag 0x8000: the current action keeps the character out of obstacle triggers.
    d.excluded = c->excludeByte != 0 || (gObstacleValues.excludedType >= 0 && c->typeId == gObstacleValues.excludedType) ||
                 !(c->triggerBits & 0x1) || (c->statusBits & 0x20) ||
                 (ActionType_Get(c->typeBlock.action.id)->flags & 0x8000u) != 0;
    d.playerGroup = c->playerGroup;
    d.touchFlags = &c->touchFlags;
    d.playerControlled = (c->stateFlags & kCharPlayerControlled) != 0;
    d.padDriven = d.playerControlled;
    // A character that holds a player slot but is not under player control counts as a computer
    // player.
    d.computerPlayer = d.playerIndex != 255 && !d.playerControlled;
    d.riding = (c->riding & 0x1) != 0;
    d.carrying = c->typeBlock.action.object != nullptr;
    d.standObjectId = c->groundObjectId;
    // The type's first ability bit: the one the bolt hits ask of their owners too.
    d.firstAbility = Character_HasTechnoAbility(c);
    // Without an entry or its parameters the weight keeps the default that the structure gives it.
    if (c->entry && c->entry->params)
        d.weight = c->entry->params->weight;
    return d;
}

// The player slot of the bolt's owner (-1 none) and the damage of its type.
int32_t OwnerPlayer(const Bolt* b)
{
    const CharacterInstance* c = b->owner;
    return c && c->playerIndex >= 0 && c->playerIndex < kMaxPlayers ? c->playerIndex : -1;
}
// A bolt without a type counts as strength 1.
float Strength(const Bolt* b) { return b->type ? float(b->type->damage) : 1.0f; }

bool AnyPlayerControlled()
{
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (PlayerSlots[i] && (PlayerSlots[i]->stateFlags & kCharPlayerControlled))
            return true;
    return false;
}

} // namespace

GizmoBase* GizmoObstacle_FindDestroyable(WorldInfo* level, const char* name)
{
    // A missing or empty name finds nothing and does not reach the manager's search.
    GizmoManager* m = GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gBlowUpTypeId);
    return m && name && name[0] ? GizmoManager::FindGizmo(m, name) : nullptr;
}

// Breaks the linked destroyable once at the obstacle's centre or, with flag 0x200 and an animation
// set, once at the place of each object that has a matrix. Without a resolved link nothing
// happens.
void GizmoObstacle_BreakDestroyable(WorldInfo* level, GizmoObstacle* o)
{
    GizmoBase* destroyable = o && o->blowUpRef ? o->blowUpRef->gizmo : nullptr;
    if (!destroyable)
        return;
    if (!(o->obstacleFlags & 0x200) || !o->animSetPtr) {
        BlowUp_BreakAt(level, destroyable, o->centre);
        return;
    }
    // Elements 12 to 14 of a matrix hold its position, hence m + 12. Objects without a special or
    // a matrix are passed over.
    for (GameAnimObj* object = o->animSetPtr->objects; object; object = object->next)
        if (const float* m = object->special ? object->special->GetMatrix() : nullptr)
            BlowUp_BreakAt(level, destroyable, m + 12);
}

// What a swept bolt carries: one locked on an obstacle is after that gizmo alone.
bool GizmoObstacle_SweepBolt(void* bolt, ObstacleSweepBolt* out)
{
    const auto* b = static_cast<const Bolt*>(bolt);
    if (!b || !out)
        return false;
    // Both the object and the set bit are needed before the bolt counts as homing. One that homes
    // on something other than an obstacle is still homing but has a null target, so the overlap
    // test then considers no obstacle at all.
    out->homing = b->target.object && (b->target.kind & kBoltTargetSet);
    out->homingTarget = out->homing && (b->target.kind & 0xF) == kTargetObstacle
                            ? static_cast<GizmoBase*>(b->target.object)
                            : nullptr;
    out->ownerPlayerControlled = b->owner && (b->owner->stateFlags & kCharPlayerControlled);
    out->owner = OwnerPlayer(b);
    out->radius = b->radius;
    out->strength = Strength(b);
    out->passThrough = (b->flags & kBoltDeflectedCopy) != 0;
    std::memcpy(out->position, b->position, sizeof out->position);
    return true;
}

// A bolt that hit a body: the body, where the bolt is, its owner's player and its damage.
bool GizmoObstacle_BoltBody(void* bolt, int32_t* body, float* position, int32_t* owner, float* strength)
{
    const auto* b = static_cast<const Bolt*>(bolt);
    // A hit object of -1 means no body was struck. The outputs are left untouched then, so the
    // caller has to go by the result.
    if (!b || b->hitObject == -1)
        return false;
    *body = Gizmo_BodyWord(reinterpret_cast<const Entity*>(b->hitObject));
    std::memcpy(position, b->position, 3 * sizeof(float));
    *owner = OwnerPlayer(b);
    *strength = Strength(b);
    return true;
}

// The default camera's target, while a player has the camera.
bool GizmoObstacle_CameraTarget(WorldInfo*, float* out)
{
    // With no player-controlled character in any slot the camera gives no point, so it cannot set
    // off an obstacle by itself.
    if (!gGameCamDefault || !AnyPlayerControlled())
        return false;
    std::memcpy(out, gGameCamDefault->target, 3 * sizeof(float));
    return true;
}

void GizmoObstacle_ShakeCamera() { GameCam_SetShake(gGameCamDefault, 1.0f, 1.0f, 1.0f, 0); }

// Off the obstacle: the bolt's flight mirrored about the way to its centre.
void GizmoObstacle_DeflectBolt(void* bolt, const float* direction)
{
    auto* b = static_cast<Bolt*>(bolt);
    // A bolt without a type, or a call without a direction, leaves the flight as it was.
    if (b && b->type && direction)
        Bolt_Ricochet(b, b->direction, direction);
}

const void* GizmoObstacle_PlayerCharacter(WorldInfo*, int32_t player)
{
    // The range test comes before the array access, so an owner of -1 gives null. A slot whose
    // character is not under player control gives null too.
    CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    return c && (c->stateFlags & kCharPlayerControlled) ? c : nullptr;
}

bool GizmoObstacle_CharacterCentre(void* character, float* out)
{
    if (!character)
        return false;
    std::memcpy(out, static_cast<CharacterInstance*>(character)->centre, 3 * sizeof(float));
    return true;
}

bool GizmoObstacle_PlayerHasFirstAbility(WorldInfo*, int32_t player)
{
    return player >= 0 && player < kMaxPlayers && Character_HasTechnoAbility(PlayerSlots[player]);
}

// The players' own counters; a slot without a player counts nothing.
bool GizmoObstacle_StudCounter(WorldInfo*, int32_t slot, int64_t* value)
{
    // Only slots 0 and 1 have a counter here. On false the value is not written, so callers should
    // set it beforehand, as the stud trigger does with 0.
    if (slot < 0 || slot >= 2 || !PlayerSlots[slot])
        return false;
    *value = static_cast<int64_t>(gPlayerStudRecords[slot].studs);
    return true;
}

bool GizmoObstacle_DesignatedLevel(WorldInfo* level)
{
    // The middle test keeps an unset designation from matching a world whose own level pointer is
    // null.
    return level && gObstacleValues.designatedLevel && level->level == gObstacleValues.designatedLevel;
}

bool GizmoObstacle_SpecialPosition(const void* special, float* out)
{
    const float* m = special ? const_cast<KuboSpecial*>(static_cast<const KuboSpecial*>(special))->GetMatrix() : nullptr;
    if (!m)
        return false;
    std::memcpy(out, m + 12, 3 * sizeof(float));
    return true;
}

// Settings shared by the routines here. A negative excludedType or hintId switches that feature
// off, and a null designatedLevel matches no level.
GizmoObstacleValues gObstacleValues;

// Fills the list from the player slots alone or from all characters in use, and stops silently at
// max. Slots may be empty, so the count returned can be smaller than the number of slots.
int32_t GizmoObstacle_Characters(WorldInfo*, bool playersOnly, ObstacleCharacter* out, int32_t max)
{
    int32_t n = 0;
    if (playersOnly) {
        for (int32_t i = 0; i < kMaxPlayers && n < max; ++i)
            if (PlayerSlots[i])
                out[n++] = Describe(PlayerSlots[i]);
        return n;
    }
    for (int32_t i = 0; i < gCharacterCount && n < max; ++i)
        if (gCharacterInstances[i].stateFlags & kCharInUse)
            out[n++] = Describe(&gCharacterInstances[i]);
    return n;
}

// A fixed body is none, as a ray's hit never names one.
int32_t GizmoObstacle_BodyId(WorldInfo* level, GizmoObstacle* o, int32_t i)
{
    if (!level || !level->physicsScene || !o || i < 0 || size_t(i) >= o->objects.size())
        return -1;
    // The body is looked up by the name in the obstacle's record, so the order of the records need
    // not match the order of the objects in the set.
    KuboSpecial* s = GameAnimSet_FindObjectByName(o->animSetPtr, o->objects[size_t(i)].name);
    RigidBody* body = s ? s->Body() : nullptr;
    return body && !body->IsFixed() ? Gizmo_BodyWord(body) : -1;
}

// Translates the animation set's own flags into the obstacle's bits, so that callers need not know
// the set's layout. A null set gives 0, the same as a set with none of these conditions.
uint32_t GizmoObstacle_SetState(GameAnimSet* set)
{
    uint32_t bits = 0;
    if (!set)
        return bits;
    if (set->flags & kGameAnimSetPlaying)
        bits |= kObstacleSetPlaying;
    // Active objects are its animated ones, whether they move this frame or rest.
    if (set->animatedCount != 0)
        bits |= kObstacleSetActiveObjects;
    if (set->flags & kGameAnimSetStopped)
        bits |= kObstacleSetStopped;
    if (set->flags & kGameAnimSetUpdating)
        bits |= kObstacleSetListed;
    return bits;
}

bool GizmoObstacle_FrameRange(GameAnimSet* set, float* start, float* end)
{
    // On false neither output is written; a caller that ignores the result must set both
    // beforehand.
    if (!set || !set->objects)
        return false;
    *start = GameAnimSet_GetStartFrame(set);
    *end = GameAnimSet_GetEndFrame(set);
    return true;
}

bool GizmoObstacle_AveragePosition(GameAnimSet* set, float* out)
{
    // Just the answer 1 counts as success; a null set is refused before the call.
    return set && GameAnimSet_GetAveragePosition(set, out, 0, 1, 1, 16) == 1;
}

void GizmoObstacle_MarkHint()
{
    // A negative id means that no hint is tied to the obstacles.
    if (gObstacleValues.hintId >= 0)
        Hint_MarkSeen(gObstacleValues.hintId);
}

uint32_t GizmoObstacle_FrameCount() { return gGameFramework ? gGameFramework->frame.frameCount : 0u; }

// The level being loaded keeps the samples its obstacles play.
void GizmoObstacle_AddSound(int32_t sample)
{
    // The loading world goes first because the current one may still be the level being left. With
    // neither present the sample is dropped.
    if (WorldInfo* level = gLoadingWorld ? gLoadingWorld : gCurrentWorld)
        LevelSfxList_Add(&level->levelSfx, nullptr, nullptr, sample);
}

void GizmoObstacle_AddGameSound(int32_t gameSound)
{
    const int32_t sample = GameSfx_GetSoundId(gameSound);
    // A game sound without a sample gives a negative number, which must not enter the level's
    // list.
    if (sample >= 0)
        GizmoObstacle_AddSound(sample);
}

// With the game's sight check on, a ray from the origin to the centre that
// stops on something other than the obstacle hides it.
bool GizmoObstacle_AimBlocked(const float* origin, GizmoObstacle* o)
{
    if (!gShootingSettings.lineOfSight || !origin || !o)
        return false;
    float hit[3] = {};
    intptr_t hitId = -1;
    // A ray that meets nothing leaves the view open, so the obstacle is not blocked.
    if (!Target_CastSightRay(origin, o->centre, hit, &hitId))
        return false;
    const float aim[3] = {o->centre[0] - origin[0], o->centre[1] - origin[1], o->centre[2] - origin[2]};
    const float reached[3] = {hit[0] - origin[0], hit[1] - origin[1], hit[2] - origin[2]};
    // The value -1 is caught first because any other id is turned back into a pointer and
    // followed.
    const int32_t body = hitId == -1 ? -1 : Gizmo_BodyWord(reinterpret_cast<const Entity*>(hitId));
    // A stop on the obstacle's own body, or for some obstacles within its radius, answers 1 and so
    // does not count as blocked.
    return GizmoObstacle_IsPointInside(o, origin, aim, reached, body) == 0;
}

bool GizmoObstacle_Project(const float* point, float radius, float* x, float* y, float* size)
{
    float screen[3];
    // The coordinates are written only on success, whereas size is handed straight to the
    // projection.
    if (!Camera_ProjectWorldPoint(point, radius, screen, size, &ryFrameState.currentCamera))
        return false;
    *x = screen[0];
    *y = screen[1];
    return true;
}

void GizmoObstacle_PrintText(const char* text, float x, float y, uint32_t rgb, uint8_t alpha, int32_t flags)
{
    // The colour is packed as red, green, blue from the high byte down: 0xFF8000 gives 255, 128
    // and 0.
    GUIText_PrintAlpha(text, x, y, 1.0f, 0.5f, 0.5f, 0.5f, static_cast<uint32_t>(flags), uint8_t(rgb >> 16),
                       uint8_t(rgb >> 8), uint8_t(rgb), alpha);
}

// Walks the linked list on each call, so loops should fetch the count once. A null set counts 0.
int32_t GizmoObstacle_ObjectCount(GameAnimSet* set)
{
    int32_t n = 0;
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        ++n;
    return n;
}

bool GizmoObstacle_BrickObject(GameAnimSet* set, int32_t i, KuboSpecial** special, float* endMatrix, float* radius)
{
    GameAnimObj* o = GizmoGameAnims_ObjectAt(set, i);
    if (!o || !o->special)
        return false;
    *special = o->special;
    // The pose is taken at the object's end frame, not at the frame showing now, so the finished
    // place comes out right wherever the animation stands.
    o->special->GetMatrixAtTime(o->endFrame, endMatrix, 0, 0, 0);
    *radius = o->special->object ? o->special->object->GetRadius() : 0.0f;
    return true;
}

bool GizmoObstacle_ObjectMatrix(GameAnimSet* set, int32_t i, float* matrix)
{
    GameAnimObj* o = GizmoGameAnims_ObjectAt(set, i);
    const float* m = o && o->special ? o->special->GetMatrix() : nullptr;
    if (!m)
        return false;
    std::memcpy(matrix, m, 16 * sizeof(float));
    return true;
}

void GizmoObstacle_SetObjectMatrix(GameAnimSet* set, int32_t i, const float* matrix)
{
    // An index without an object, or an object without a special, is ignored silently.
    if (GameAnimObj* o = GizmoGameAnims_ObjectAt(set, i); o && o->special)
        o->special->SetMatrix(matrix);
}

int32_t GizmoObstacle_ItemTypeByName(const char* name)
{
    return ItemType_GetIdByName(gCurrentWorld, name);
}

const char* GizmoObstacle_ItemTypeName(int32_t id)
{
    const ItemType* t = ItemType_GetByIndex(gCurrentWorld, id);
    return t ? t->name : nullptr;
}

bool GizmoObstacle_WideStudSpread(WorldInfo* level)
{
    return level && level->level && (level->level->flags & kLevelConfigured);
}

bool GizmoObstacle_ZoneVisible(WorldInfo* level, int32_t zone)
{
    // Without a visibility table each zone counts as visible; with one, a zone at or past its
    // count is hidden.
    return !level->zoneVisibility || (zone < level->zoneVisibilityCount && level->zoneVisibility[zone] != 0);
}

void GizmoObstacle_AddObject(WorldInfo*, GizmoObstacle* o, const ObstacleObjectRef& ref)
{
    GameAnimObj* object = GameAnimObj_CreateByName(o->animSetPtr, ref.name, ref.startTime, ref.endTime, 1, 1);
    if (!object) {
        // A name that matches no object is reported, and loading goes on without that object.
        GizmoFile_ReportMissing(ref.name, "GizObstacle", o->name);
        return;
    }
    // The low 16 bits are replaced and the high ones kept: flags 0x00050001 with reference flags
    // 0x0020 become 0x00050020.
    object->flags = (object->flags & 0xFFFF0000u) | ref.refFlags;
}

int16_t GizmoObstacle_FindZone(WorldInfo* level, const float* position)
{
    // The zone is narrowed to 16 bits; -1 stands for no zone when the level has no scene.
    return level && level->levelScene ? static_cast<int16_t>(RySceneFindZone(level->levelScene, position)) : -1;
}

// Wide when the level record has flag bit 0.
// A piece placed to start invisible stays hidden, except while the level is being built.
bool GizmoObstacle_StartsHidden(GizmoObstacle* o)
{
    return GizmoWorld_PieceStartsInvisible(gCurrentWorld, o) && !GizmoWorld_BuilderPlayActive(gCurrentWorld);
}

float GizmoObstacle_Clock()
{
    // Reads 0 while there is no framework, so times taken before it exists start from zero.
    return gGameFramework ? gGameFramework->frame.totalTime : 0.0f;
}
