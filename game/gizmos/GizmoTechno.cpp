/*
 * Implements the techno gizmo, a mechanism that a character works from a use point to control a
 * target: another character, a scene object or a gizmo. Each frame the manager's Update drops the
 * last operators and gathers new ones, and PostUpdate then eases the lever, the turning part and
 * the markers that Draw shows. The target is stored by name and turned into a pointer once loading
 * ends or when it is first asked for, and the pointer is dropped if the target gizmo is removed.
 * The rest reads and writes the level file and saved progress, clones mechanisms and registers the
 * type.
 */
#include "game/gizmos/GizmoTechno.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"

#include "game/aiscript/AICharacterPass.h"
#include "game/app/GameDrawing.h"
#include "game/app/GameServices.h"
#include "game/aiscript/AIGameHooks.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterTechno.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryspecial.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoGround.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/items/ItemEffects.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace {

bool CharacterReady(void* c)
{
    // Every bit of the mask must be set; a character with only some of them is not ready.
    return (static_cast<const CharacterInstance*>(c)->stateFlags & kCharStateMask) == kCharStateMask;
}

// A character target by the level's character names.
void* FindCharacter(const char* name)
{
    return gLevelAISystem ? AIGame_FindCharacterByName(gLevelAISystem, name) : nullptr;
}

// A scene-object target is a special of the level's scene.
bool FindObject(WorldInfo* level, const char* name, RyHSpecial* handle)
{
    return level && level->levelScene && name && RySpecialFind(level->levelScene, handle, name) != 0;
}

bool ObjectPosition(const RyHSpecial* handle, float* out)
{
    const float* p = RySpecialIsValid(handle) ? RySpecialGetPos(handle) : nullptr;
    // The output is left untouched when the object is no longer valid.
    if (p)
        std::memcpy(out, p, 3 * sizeof(float));
    return p != nullptr;
}

// A computer operator in control mode 2, a player holding use, or its state bit 18.
bool OperatorPressing(void* character)
{
    auto* c = static_cast<CharacterInstance*>(character);
    if (!c)
        return false;
    if (c->stateFlags & (1u << 18))
        return true;
    TechnoUser view;
    Character_FillTechnoUser(c, &view);
    return view.playerControlled ? view.useHeld : view.controlMode == 2;
}

void PlaySound(int16_t sample, const float* at) { GameSfx_PlaySoundDefault(sample, at, 0xFFFFFFFFu); }

// Zero until the framework exists, which holds the glow pulse still.
float GameClock() { return gGameFramework ? gGameFramework->frame.totalTime : 0.0f; }

// A techno's parts are level objects of the shared name table; the key's
// glow is drawn from the type's glow object at the pulse's intensity.
void DrawPart(GizmoTechno* t, int32_t part, const float* matrix, float intensity)
{
    if (!t || !t->type || part < 0 || part >= 6)
        return;
    // A negative intensity asks for the plain part. Zero or more draws only the glow, so a glowing
    // part takes two calls.
    if (intensity < 0.0f) {
        Game_DrawThing(nullptr, t->type->parts[part].object, matrix);
        return;
    }
    // 0xFFFF means the type has no glow object.
    const RyHSpecial* glow = t->type->glowObject != 0xFFFF ? Game_ThingObject(nullptr, t->type->glowObject) : nullptr;
    if (glow) {
        // Callers pass ordinary float arrays, so the matrix is copied to one with 16-byte
        // alignment for the faded draw.
        alignas(16) float m[16];
        std::memcpy(m, matrix, sizeof m);
        RySpecialDrawFaded(glow, m, intensity, nullptr);
    }
}

} // namespace

// The special holds the object when it is the special or the object linked to it.
bool GizmoTechno_ObjectContains(const RyHSpecial* handle, const void* object)
{
    return object && RySpecialIsValid(handle) &&
           (static_cast<const void*>(handle->special) == object || RySpecialGetLink(handle) == object);
}

// Stays -1 until the type is registered, and the lookups by character give up while it is
// negative.
int32_t gGizmoTechnoType = -1;

namespace {
// Not owned. The table ends at a row with a null name, and each techno keeps a pointer into it, so
// it must outlive them.
const TechnoType* gTypes = nullptr;
// The height Gizmo_GroundBelow gives when it finds no ground. It is tested for exact equality, so
// the two values must agree.
constexpr float kNoGround = 2000000.0f;

template <typename Visit>
void ForEachTechno(GizmoManager* m, Visit visit)
{
    // A null manager counts as an empty list. The next gizmo is read after the visit, so a visitor
    // must not remove the one it is given.
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* t = dynamic_cast<GizmoTechno*>(g))
            visit(t);
}

// A name field of the file: a signed 32-bit length and that many bytes, cut to the field.
void ReadLongName(char* out, size_t size)
{
    std::memset(out, 0, size);
    const int32_t n = GizmoFile_ReadS32();
    // A length of zero or less has no bytes after it, and the name stays empty.
    if (n <= 0)
        return;
    // For a 32-byte field and a length of 40, 31 bytes are kept and the other 9 skipped, which
    // leaves the file at the start of the next field.
    const int32_t kept = std::min<int32_t>(n, static_cast<int32_t>(size) - 1);
    if (!GizmoFile_ReadBytes(out, kept)) {
        // A failed read gives an empty name, not part of one.
        std::memset(out, 0, size);
        return;
    }
    out[size - 1] = 0;
    if (n > kept)
        GizmoFile_Skip(n - kept);
}

void WriteLongName(const char* text)
{
    // The length includes the terminator: "door" is written as 5 and five bytes, and an empty name
    // as 1 and a single zero.
    const auto n = static_cast<int32_t>(std::strlen(text) + 1);
    GizmoFile_WriteS32(n);
    GizmoFile_WriteBytes(text, n);
}

// Control modes of sections before version 6 were a bit set; the first set bit wins.
uint8_t ModeFromBits(int8_t bits)
{
    // Bits 110, for example, give mode 2, as bit 1 is the lowest one set. No bits give mode 0.
    for (uint8_t bit = 0; bit < 4; ++bit)
        if (bits & (1 << bit))
            return static_cast<uint8_t>(bit + 1);
    return 0;
}

bool OperatorHolds(GizmoTechno* t)
{
    if (!t->operatorCharacter)
        return false;
    // Forward control counts as holding without a look at the operator's input. A negative value
    // doesn't, and the input then decides.
    if (t->controlValue > 0.0f)
        return true;
    return OperatorPressing(t->operatorCharacter);
}

void Describe(uint32_t typeIndex, GizmoTypeDescriptor* descriptor, GizmoManager* (*create)(WorldInfo*))
{
    GizmoTypes_Describe(descriptor, "Techno", "", create);
    descriptor->spare = 0;
    // A plain function, so a progress record can be set to its starting values without a manager.
    descriptor->hooks.resetProgress = GizmoTechno_ClearProgress;
    descriptor->hooks.flags = 0x61C0;
    // Kept so that the lookups by character can find this type's manager in the level's system.
    gGizmoTechnoType = static_cast<int32_t>(typeIndex);
}
} // namespace

void GizmoTechno_SetTypeTable(const TechnoType* table) { gTypes = table; }
const TechnoType* GizmoTechno_TypeTable() { return gTypes; }

const TechnoType* GizmoTechno_FindType(const char* name)
{
    // An empty or missing table is the one case that gives null. A null or unknown name falls back
    // to the first row.
    if (!gTypes || !gTypes[0].name)
        return nullptr;
    if (name)
        for (const TechnoType* t = gTypes; t->name; ++t)
            if (RyStrICmp(t->name, name) == 0)
                return t;
    return gTypes;
}

uint32_t GizmoTechno::GetOutput(int32_t index, int32_t force)
{
    // Force gets past the on test, but not past the target test below.
    if (!IsOn() && !force)
        return 0;
    // A mechanism whose named target has not been found keeps all its outputs at 0.
    if (targetName[0] && !target)
        return 0;
    if (index == 2)
        return CrankAttached() ? 1 : 0;
    // With a target, output 0 reports on the target: a flag for a character, play state 2 for an
    // obstacle, and 0 for anything else. Without one it means the same as output 1, that the
    // operator is holding.
    if (index == 0 && target) {
        if (targetKind == kTechnoTargetCharacter)
            return (stateWord & kTechnoTargetFlag) ? 1 : 0;
        if (targetKind == kTechnoTargetGizmo) {
            // The target is a void pointer that was stored from a GizmoBase, so it must be cast
            // back to that before the checked cast to an obstacle.
            auto* o = dynamic_cast<GizmoObstacle*>(static_cast<GizmoBase*>(target));
            return o && o->PlayState() == 2 ? 1 : 0;
        }
        return 0;
    }
    if (index == 0 || index == 1)
        return OperatorHolds(this) ? 1 : 0;
    return 0;
}

const char* GizmoTechno::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Active", "Special Button Down", "Got Handle"};
    return index >= 0 && index < 3 ? kNames[index] : "Unknown";
}

void GizmoTechno_UpdateUsePoint(GizmoTechno* t)
{
    if (t->type) {
        // The offset is given in the mechanism's own space and has to be turned by its heading
        // before the position is added.
        RyVecRotateY(t->usePoint, t->type->useOffset, t->angleY);
        for (int i = 0; i < 3; ++i)
            t->usePoint[i] += t->position[i];
    } else {
        std::memcpy(t->usePoint, t->position, sizeof t->usePoint);
    }
    float normal[3] = {0.0f, 1.0f, 0.0f};
    const float ground = Gizmo_GroundBelow(t->usePoint, 0.2f, normal);
    // With no ground below, the point keeps its computed height and the ground angles stay as they
    // were.
    if (ground == kNoGround)
        return;
    // Set just above the ground, because the use marker is drawn at this point and tilted by the
    // two angles.
    t->usePoint[1] = ground + 0.005f;
    Gizmo_NormalAngles(normal, &t->groundAngle1, &t->groundAngle2);
}

void GizmoTechno::Reset(WorldInfo*)
{
    GizmoTechno_UpdateUsePoint(this);
    flags |= kGizmoActive | kGizmoVisible;
    stateWord &= ~(kTechnoNear | kTechnoCrankAttached);
    // A mechanism that needs no crank counts as having one, so later code can ask CrankAttached
    // for both kinds.
    if (!(technoFlags & kTechnoNeedsCrank))
        stateWord |= kTechnoCrankAttached;
    leverBlend = 0.0f;
    // The turning part starts at a random angle, and PostUpdate brings it to the type's rest angle
    // while nobody operates it.
    SetTurnAngle(static_cast<uint16_t>(Game_Random() & 0xFFFFu));
    // The loaded name is the one that is saved and cloned; targetName is the working copy.
    std::memcpy(targetName, loadedTargetName, sizeof targetName);
    crankMarkerAlpha = useMarkerAlpha = 0.0f;
}

bool GizmoTechno::LoadData(WorldInfo*, int32_t v)
{
    // Name and position are read here only up to version 9: the name as 16 fixed bytes through
    // version 8 and as a string in version 9.
    if (v <= 8) {
        std::memset(name, 0, sizeof name);
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
    } else if (v == 9) {
        std::memset(name, 0, sizeof name);
        if (!GizmoFile_ReadString(name))
            name[0] = 0;
    }
    if (v <= 9)
        GizmoFile_ReadVec3(position);
    angleY = static_cast<uint16_t>(GizmoFile_ReadS16());
    // Sections before version 8 hold no type name and get the first row of the table.
    type = GizmoTechno_FindType(nullptr);
    if (v == 8 || v >= 9) {
        char text[32] = {};
        if (!GizmoFile_ReadString(text))
            text[0] = 0;
        type = GizmoTechno_FindType(text);
    }
    if (v >= 2) {
        const int8_t kind = GizmoFile_ReadS8();
        // An unknown kind becomes none, which lets GizmoTechno_ResolveTarget try each kind in
        // turn.
        targetKind = kind >= 0 && kind <= kTechnoTargetGizmo ? static_cast<uint8_t>(kind) : static_cast<uint8_t>(kTechnoTargetNone);
        ReadLongName(loadedTargetName, sizeof loadedTargetName);
        std::memcpy(targetName, loadedTargetName, sizeof targetName);
    }
    controlMode = 1;
    if (v >= 3) {
        const int8_t mode = GizmoFile_ReadS8();
        controlMode = v <= 5 ? ModeFromBits(mode) : static_cast<uint8_t>(mode);
        // Modes beyond 4 turn into 0. This also catches negative bytes, as -1 has become 255 by
        // now.
        if (controlMode > 4)
            controlMode = 0;
    }
    // Older sections lack these fields and get a weight of 1, no flags and a range of 100.
    cameraWeight = v >= 4 ? GizmoFile_ReadFloat() : 1.0f;
    technoFlags = v >= 5 ? static_cast<uint32_t>(GizmoFile_ReadS32()) : 0;
    range = v >= 7 ? GizmoFile_ReadFloat() : 100.0f;
    // The type's own mode overrides the one in the file unless it is 255. The file's byte must
    // still be read first to keep the stream in step.
    if (type && type->controlMode != 255)
        controlMode = type->controlMode;
    // True for the layouts whose name and position were not read here.
    return v >= 10;
}

bool GizmoTechno::SaveData(WorldInfo*)
{
    // The fields and their order must match what LoadData reads for version 10 and later. Name and
    // position are not among them.
    GizmoFile_WriteS16(static_cast<int16_t>(angleY));
    GizmoFile_WriteString(type ? type->name : nullptr);
    GizmoFile_WriteS8(static_cast<int8_t>(targetKind));
    WriteLongName(loadedTargetName);
    GizmoFile_WriteS8(static_cast<int8_t>(controlMode));
    GizmoFile_WriteFloat(cameraWeight);
    GizmoFile_WriteS32(static_cast<int32_t>(technoFlags));
    GizmoFile_WriteFloat(range);
    return true;
}

void GizmoTechno_ResolveTarget(WorldInfo* level, GizmoTechno* t)
{
    // Does nothing once a target is found, so it can be called again at little cost.
    if (t->target || !t->targetName[0])
        return;
    auto character = [&] {
        t->target = FindCharacter(t->targetName);
        return t->target != nullptr;
    };
    auto object = [&] {
        // The target then points at the handle inside this same techno, so it holds only while the
        // techno stays where it is.
        if (FindObject(level, t->targetName, &t->objectHandle))
            t->target = &t->objectHandle;
        return t->target != nullptr;
    };
    auto gizmo = [&] {
        // Type index -1 searches every type, though only gizmos that have a manager.
        t->target = GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(level), -1, t->targetName);
        return t->target != nullptr;
    };
    bool found = false;
    switch (t->targetKind) {
    case kTechnoTargetCharacter:
        found = character();
        break;
    case kTechnoTargetObject:
        found = object();
        break;
    case kTechnoTargetGizmo:
        found = gizmo();
        break;
    case kTechnoTargetNone:
        // With no kind given the order decides: a name shared by a character, a gizmo and an
        // object goes to the character, and the object comes last. The kind that matched is kept.
        if (character())
            t->targetKind = kTechnoTargetCharacter;
        else if (gizmo())
            t->targetKind = kTechnoTargetGizmo;
        else if (object())
            t->targetKind = kTechnoTargetObject;
        found = t->target != nullptr;
        break;
    default:
        break;
    }
    // A failed search resets the kind to none, so the next call tries all three kinds whatever the
    // file said.
    if (!found) {
        t->target = nullptr;
        t->targetKind = kTechnoTargetNone;
    }
}

int32_t GizmoTechno_IsTargetReady(WorldInfo* level, GizmoTechno* t)
{
    // A mechanism that names no target has nothing to wait for and is ready.
    if (!t->targetName[0])
        return 1;
    // Tried again on each call, so a target that appears after loading can still be found.
    GizmoTechno_ResolveTarget(level, t);
    if (!t->target)
        return 0;
    switch (t->targetKind) {
    case kTechnoTargetCharacter:
        // A character that is found may still be unready, while a gizmo is ready as soon as it is
        // found.
        return CharacterReady(t->target) ? 1 : 0;
    case kTechnoTargetObject:
        return RySpecialIsValid(&t->objectHandle) ? 1 : 0;
    case kTechnoTargetGizmo:
        return 1;
    default:
        return 0;
    }
}

bool GizmoTechno_GetTargetPosition(GizmoTechno* t, float* out)
{
    if (!t->target)
        return false;
    if (t->targetKind == kTechnoTargetCharacter) {
        std::memcpy(out, static_cast<const CharacterInstance*>(t->target)->position, 3 * sizeof(float));
        return true;
    }
    if (t->targetKind == kTechnoTargetObject)
        return ObjectPosition(&t->objectHandle, out);
    if (t->targetKind == kTechnoTargetGizmo) {
        std::memcpy(out, static_cast<GizmoBase*>(t->target)->position, 3 * sizeof(float));
        return true;
    }
    return false;
}

GizmoObstacle* GizmoTechno_TargetObstacle(GizmoTechno* t)
{
    return t && t->target && t->targetKind == kTechnoTargetGizmo
               ? dynamic_cast<GizmoObstacle*>(static_cast<GizmoBase*>(t->target))
               : nullptr;
}

void GizmoTechno_AttachCrank(GizmoTechno* t)
{
    if (t)
        t->stateWord |= kTechnoCrankAttached;
}

void GizmoTechno_TakeOperator(GizmoTechno* t, void* character)
{
    if (t) {
        t->operatorCharacter = character;
        // Update clears this bit before it gathers operators, and PostUpdate raises the lever
        // while it is set.
        t->stateWord |= kTechnoNear;
    }
}

void GizmoTechno_SetControl(GizmoTechno* t, float value)
{
    if (!t)
        return;
    // A one-way mechanism can't be pulled back: -0.5 becomes 0 there but stays -0.5 on a two-way
    // one.
    value = std::clamp(value, (t->technoFlags & kTechnoOneWay) ? 0.0f : -1.0f, 1.0f);
    t->controlValue = value;
    // The value is stored in any case, but the obstacle moves only while the mechanism is on.
    if (GizmoObstacle* o = GizmoTechno_TargetObstacle(t); o && t->IsOn())
        GizmoObstacle_Drive(o, value);
}

void GizmoTechnoManager::Update(WorldInfo* level, float)
{
    ForEachTechno(this, [](GizmoTechno* t) {
        if (!(t->flags & kGizmoVisible))
            return;
        t->operatorCharacter = nullptr;
        t->controlValue = 0.0f;
        t->stateWord &= ~(kTechnoNear | kTechnoForcedBack);
    });
    // Must run after the clearing, which would otherwise wipe the new operators, and before the
    // list below, which reads them.
    GizmoTechno_GatherOperators(level);
    // Character_IsTechnoOperated answers from this list, so its answers date from the latest
    // Update.
    operatedTargets.clear();
    ForEachTechno(this, [&](GizmoTechno* t) {
        if (t->operatorCharacter && t->targetKind == kTechnoTargetCharacter && t->target)
            operatedTargets.push_back(t->target);
    });
}

bool Character_IsTechnoOperated(WorldInfo* level, const void* character)
{
    if (!character || gGizmoTechnoType < 0)
        return false;
    auto* m = dynamic_cast<GizmoTechnoManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoTechnoType));
    // The character is compared by address and not read through, so a stale pointer in the list
    // does no more than fail to match.
    return m && std::find(m->operatedTargets.begin(), m->operatedTargets.end(), character) != m->operatedTargets.end();
}

namespace {

// The crank-needed marker shows while player 1 (or else player 2) carries the crank, until one
// is attached or either player's use target is this mechanism.
float CrankMarkerTarget(const GizmoTechno* t)
{
    if (t->CrankAttached())
        return 0.0f;
    TechnoUser players[2];
    for (int32_t i = 0; i < 2; ++i) {
        Character_FillTechnoUser(PlayerSlots[i], &players[i]);
        // Either player's use target hides the marker, even if the other player is the one with
        // the crank.
        if (players[i].useTarget == t)
            return 0.0f;
    }
    return players[0].carriesCrank || players[1].carriesCrank ? 1.0f : 0.0f;
}

} // namespace

void GizmoTechnoManager::PostUpdate(WorldInfo*, float dt)
{
    ForEachTechno(this, [&](GizmoTechno* t) {
        // Let go, a two-way mechanism pulls its stopped obstacle back to the start.
        GizmoObstacle* o = GizmoTechno_TargetObstacle(t);
        if ((t->flags & kGizmoActive) && !(t->technoFlags & kTechnoOneWay) && o && o->mode == 4 && o->PlayState() != 0 &&
            !t->operatorCharacter) {
            // The obstacle is driven directly and not through GizmoTechno_SetControl, so
            // controlValue doesn't show this pull. The flag set next does, until Update clears it.
            GizmoObstacle_Drive(o, -1.0f);
            t->stateWord |= kTechnoForcedBack;
        }
        // At a rate of 2.5 the full way from 0 to 1 takes 0.4 of dt's time unit.
        t->leverBlend = Math_Approach(t->leverBlend, (t->stateWord & kTechnoNear) ? 1.0f : 0.0f, 2.5f * dt);
        if (t->type && t->type->parts[3].object != -1 && !t->operatorCharacter) {
            const uint16_t before = t->TurnAngle();
            const auto rest = static_cast<int32_t>(t->type->restAngle);
            // The cast to signed 16 bits picks the shorter way round. From 0xF000 to a rest angle
            // of 0x1000 the difference is 0x2000, forward through zero, not 0xE000 back.
            const int32_t diff = static_cast<int16_t>(static_cast<uint16_t>(rest - before));
            // Two full turns per time unit, with at most half a turn in one frame. At dt = 1/64
            // the step is 2048, so a difference of 8192 closes in four frames.
            const int32_t step = std::clamp(static_cast<int32_t>(0x20000 * dt), 0, 0x8000);
            const int32_t move = std::clamp(diff, -step, step);
            t->SetTurnAngle(static_cast<uint16_t>(before + move));
            if (move && t->IsOn() && t->controlValue != 0.0f)
                PlaySound(t->type->sound1, t->position);
        }
        t->crankMarkerAlpha = Math_Approach(t->crankMarkerAlpha, CrankMarkerTarget(t), 3.0f * dt);
        if (t->crankMarkerAlpha > 0.0f) {
            float at[3];
            GizmoTechno_GetCrankPoint(t, at);
            ItemMarker_AddPulse(at, t->crankMarkerAlpha);
        }
        // An inactive mechanism fades its use marker out, one with its crank shows it in full, and
        // one that still waits for a crank shows it at half. The last case reads the crank
        // marker's alpha, which must be updated first.
        const float useTarget = !(t->flags & kGizmoActive) ? 0.0f : t->CrankAttached() ? 1.0f
                                                              : t->crankMarkerAlpha > 0.0f ? 0.5f
                                                                                          : 0.0f;
        t->useMarkerAlpha = Math_Approach(t->useMarkerAlpha, useTarget, 3.0f * dt);
    });
}

GizmoProgress* GizmoTechnoManager::CreateProgress(WorldInfo*)
{
    // Three arrays with one bit per gizmo: active, visible and crank attached.
    return GizmoProgress_CreateBitArrays(static_cast<int32_t>(gizmos.count), 3);
}

void GizmoTechno_ClearProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 3)
        return;
    // The starting state is active and visible with no crank. LoadProgress makes up for mechanisms
    // that don't need one.
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->SetAll(0);
}

void GizmoTechnoManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 3)
        return;
    GizmoTechno_ClearProgress(level, progress);
    // A bit belongs to a gizmo only by its place in the list, so saving and loading must walk the
    // same gizmos in the same order.
    int32_t i = 0;
    ForEachTechno(this, [&](GizmoTechno* t) {
        progress->items[0]->SetBit(i, (t->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (t->flags & kGizmoVisible) ? 1 : 0);
        // The index moves on in this last call, so that all three bits of a gizmo share one
        // number.
        progress->items[2]->SetBit(i++, t->CrankAttached() ? 1 : 0);
    });
}

void GizmoTechnoManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachTechno(this, [&](GizmoTechno* t) {
        // Reset comes first, so without a usable record the gizmo is left in its starting state.
        t->Reset(level);
        if (progress && progress->count >= 3) {
            t->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            t->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            // A mechanism that needs no crank stays attached whatever the saved bit says.
            const bool attached = !(t->technoFlags & kTechnoNeedsCrank) || progress->items[2]->GetBit(i);
            t->stateWord = attached ? t->stateWord | kTechnoCrankAttached : t->stateWord & ~kTechnoCrankAttached;
        }
        ++i;
    });
}

void GizmoTechnoManager::EndLoad(WorldInfo* level)
{
    // Left until loading ends, because the target may be a gizmo that is loaded after this one.
    ForEachTechno(this, [&](GizmoTechno* t) { GizmoTechno_ResolveTarget(level, t); });
}

void GizmoTechnoManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    ForEachTechno(this, [&](GizmoTechno* t) {
        // The target is a plain pointer and would dangle once the gizmo is gone. The name is kept,
        // so a later resolve can find another gizmo of that name.
        if (t->target == gizmo && t->targetKind == kTechnoTargetGizmo) {
            t->target = nullptr;
            t->targetKind = kTechnoTargetNone;
        }
    });
}

GizmoBase* GizmoTechnoManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    auto* t = new (std::nothrow) GizmoTechno();
    if (t) {
        const TechnoType* first = GizmoTechno_FindType(nullptr);
        // The second row is used when the manager serves it and the table has one. A table of one
        // row falls back to the first.
        t->type = first && servedRow == 1 && first[1].name ? first + 1 : first;
    }
    return t;
}

GizmoBase* GizmoTechnoManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                          uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoTechno*>(from);
    if (!level || !source)
        return nullptr;
    auto* t = dynamic_cast<GizmoTechno*>(CreateGizmo(this, level, position, angleY, 0));
    if (!t)
        return nullptr;
    t->angleY = angleY;
    t->type = source->type;
    t->cameraWeight = source->cameraWeight;
    t->controlMode = source->controlMode;
    t->targetKind = source->targetKind;
    t->technoFlags = source->technoFlags;
    t->range = source->range;
    // Only the loaded name is copied, as Reset makes the working copy from it. Reset also needs
    // the type and angle to place the use point, so it comes last. The target pointer is not
    // copied, and the clone resolves its own.
    std::memcpy(t->loadedTargetName, source->loadedTargetName, sizeof t->loadedTargetName);
    t->Reset(level);
    return t;
}

GizmoManager* GizmoTechnoManager_Create(WorldInfo*) { return new (std::nothrow) GizmoTechnoManager(); }

GizmoManager* GizmoTechnoManager_CreateDefault(WorldInfo*)
{
    auto* m = new (std::nothrow) GizmoTechnoManager();
    // The one difference from GizmoTechnoManager_Create: new gizmos start with the second row of
    // the type table.
    if (m)
        m->servedRow = 1;
    return m;
}

void GizmoTechno_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    Describe(typeIndex, descriptor, GizmoTechnoManager_Create);
}

void GizmoTechno_RegisterDefault(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    Describe(typeIndex, descriptor, GizmoTechnoManager_CreateDefault);
}

// The story game's table names the techno row by its routine.
void Techno_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { GizmoTechno_Register(typeIndex, descriptor); }

namespace {
// Row-vector matrix of a part placed at its offset, turned about its axis by an angle.
void PartMatrix(float* out, const TechnoPart& part, int32_t angle, const float* base)
{
    float local[16];
    RyMtxSetIdentity(local);
    // A negative axis number means the same axis turned the other way: axis -2 with angle 4096
    // turns about Y by -4096. Numbers other than 1 and 2 turn about Z.
    const int8_t axis = part.axis < 0 ? static_cast<int8_t>(-part.axis) : part.axis;
    const int32_t a = part.axis < 0 ? -angle : angle;
    if (axis == 1)
        RyMtxPreRotateX(local, a);
    else if (axis == 2)
        RyMtxPreRotateY(local, a);
    else
        RyMtxPreRotateZ(local, a);
    // Written after the rotation, so the part turns about its own origin and not about the
    // mechanism's.
    std::memcpy(local + 12, part.offset, sizeof part.offset);
    RyMtxMul(out, local, base);
}
} // namespace

void GizmoTechno_Draw(GizmoTechno* t, WorldInfo*, const float* placement, uint16_t ax, uint16_t ay, uint16_t az,
                      float scale)
{
    if (!t || !t->type || !(t->flags & kGizmoVisible) || (t->flags & kGizmoObjectsParam))
        return;
    float base[16];
    if (placement) {
        Gizmo_MatrixFromAngles(base, ax, ay, az);
        // Scaled before the position is written, so the placement itself is not scaled.
        RyMtxScaleUniform(base, scale);
        std::memcpy(base + 12, placement, 3 * sizeof(float));
    } else {
        RyMtxSetIdentity(base);
        RyMtxPreRotateY(base, t->angleY);
        std::memcpy(base + 12, t->position, 3 * sizeof(float));
    }
    const TechnoType& type = *t->type;
    for (int32_t i = 0; i < 4; ++i) {
        // Part 3 is the one that turns, and it is left out until a crank is attached.
        if (type.parts[i].object < 0 || (i == 3 && !t->CrankAttached()))
            continue;
        float m[16];
        PartMatrix(m, type.parts[i], i == 3 ? t->TurnAngle() + type.parts[i].baseAngle : type.parts[i].baseAngle, base);
        DrawPart(t, i, m, -1.0f);
        if (i == 3 && (t->flags & kGizmoActive) && type.glowObject != 0xFFFF) {
            const float clock = GameClock();
            // The angle runs through a full circle each half unit of clock time. At a clock of
            // 1.125 the remainder is 0.125 and the angle 16384, a quarter turn, where the glow
            // peaks at 1.0; its low point is 0.70.
            const auto a = static_cast<int32_t>(2.0f * std::fmod(clock, 0.5f) * 65536.0f);
            DrawPart(t, i, m, 0.85f + 0.15f * RySinAngle(a & 0xFFFF));
        }
    }
    // The moving parts follow the lever: L runs from 0 at blend 0 to 29127 at blend 1.
    const auto b = static_cast<int32_t>(32768.0f * t->leverBlend + 16384.0f) & 0xFFFF;
    // The sine makes the lever start and stop gently. At blend 0.5 the angle is 32768 and the sine
    // 0, which gives half the travel, about 14563.
    const auto lever = static_cast<int32_t>((1.0f - (RySinAngle(b) + 1.0f) * 0.5f) * 29127.0f);
    for (int32_t i = 4; i < 6; ++i) {
        if (type.parts[i].object < 0)
            continue;
        // Worked on a copy, because the type table is shared and forcing the axis to Y there would
        // change every mechanism of the type.
        TechnoPart moving = type.parts[i];
        moving.axis = 2;
        float m[16];
        // Parts 4 and 5 swing by the same angle in opposite directions.
        PartMatrix(m, moving, i == 4 ? lever : -lever, base);
        DrawPart(t, i, m, -1.0f);
    }
    // The framework's show-all switch, which would show every marker, is never set in play.
    if (t->useMarkerAlpha > 0.0f && GizmoTechno_PlayersMayUse(t))
        GizmoTechno_DrawUseMarker(t->usePoint, t->groundAngle1, t->groundAngle2, t->useMarkerAlpha);
}

void GizmoTechnoManager::Draw(WorldInfo* level, float)
{
    ForEachTechno(this, [&](GizmoTechno* t) { GizmoTechno_Draw(t, level, nullptr, 0, 0, 0, 1.0f); });
}

uint32_t GizmoTechnoManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t ax, int32_t ay, int32_t az,
                                         float scale, int32_t, int32_t, int32_t)
{
    // A gizmo of another type becomes null in the cast, and GizmoTechno_Draw returns at once on
    // that.
    GizmoTechno_Draw(dynamic_cast<GizmoTechno*>(gizmo), nullptr, position, static_cast<uint16_t>(ax),
                     static_cast<uint16_t>(ay), static_cast<uint16_t>(az), scale);
    return 0;
}

GizmoTechno* GizmoTechnoManager_FindByTargetCharacter(WorldInfo* level, const void* character)
{
    GizmoTechno* found = nullptr;
    if (!character || gGizmoTechnoType < 0)
        return nullptr;
    ForEachTechno(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoTechnoType), [&](GizmoTechno* t) {
        // The first match in the list wins. The mechanism need not have an operator, unlike in
        // Character_IsTechnoOperated.
        if (!found && t->targetKind == kTechnoTargetCharacter && t->target == character)
            found = t;
    });
    return found;
}

void GizmoTechno_GetCrankPoint(const GizmoTechno* t, float* out)
{
    // Written first, so a mechanism without a type or a turning part answers with its own
    // position.
    std::memcpy(out, t->position, 3 * sizeof(float));
    if (!t->type || t->type->parts[3].object < 0)
        return;
    float offset[3];
    // The part's offset is in the mechanism's space and must be turned by its heading, as Draw
    // does for the part itself.
    RyVecRotateY(offset, t->type->parts[3].offset, t->angleY);
    for (int i = 0; i < 3; ++i)
        out[i] += offset[i];
}

// One matching bit of the mask is enough. A missing techno or type gives false.
bool GizmoTechno_TestTypeFlags(const GizmoTechno* t, uint16_t mask) { return t && t->type && (t->type->flags & mask); }
