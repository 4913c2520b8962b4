/*
 * Runs the wardrobe machines that change a character's hat. A machine is loaded or cloned, and
 * Reset works out its exit and shadow points and returns it to idle. Character_UpdateHatMachine
 * offers the nearest usable machine, starts the use, picks the hat when the entry animation ends
 * and frees both sides after the exit animation. The machine's use state and the character's
 * action describe the same use, so they are set together and cleared together in EndUse. Meanwhile
 * the manager times sounds from the wardrobe's frame, fades the shadow and draws the doors.
 */
#include "game/gizmos/GizmoHatMachine.h"

#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstring>
#include <new>

// Indexed by the kWardrobe constants, as soundPlayed is, so the order here must follow those
// constants and not the order of play.
const char* const kHatMachineSoundNames[4] = {"Wardrobeenter", "Wardrobeuse", "Wardrobeclose", "Wardrobeexit"};

HatMachineIds gHatMachineIds = {};
// While this is -1, ManagerOf finds no manager.
int32_t GizmoHatMachine_TypeId = -1;

namespace {
// The height that stands for "no ground here"; it is compared exactly, so it must equal what the
// ground query returns.
constexpr float kNoGround = 2000000.0f;
// How far the exit point lies from the machine's centre.
constexpr float kExitReach = 0.38f;
// Wardrobe animation frames (at 60 a second) where each sound starts, in play order.
constexpr struct {
    float frame;
    int32_t sound;
} kSoundCues[4] = {{20.0f, kWardrobeEnter}, {46.0f, kWardrobeClose}, {61.0f, kWardrobeUse}, {113.0f, kWardrobeExit}};
// Door placements relative to the machine (door 2 turned half round).
constexpr float kDoor1Offset[3] = {-0.183f, 0.137f, -0.16f};
constexpr float kDoor2Offset[3] = {0.191f, 0.137f, -0.16f};

template <typename F>
void ForEachMachine(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* m = dynamic_cast<GizmoHatMachine*>(g))
            f(m);
}

uint32_t Random() { return GizmoHatMachine_Random() & 0xFFFF; }

float Ground(WorldInfo* level, const float* point, uint16_t* pitch = nullptr, uint16_t* roll = nullptr)
{
    return GizmoHatMachine_GroundHeight(level, point, pitch, roll);
}

// Rotation about Y only, with the position in elements 12 to 14.
void MachineMatrix(const GizmoHatMachine* m, float* matrix)
{
    Gizmo_MatrixFromAngles(matrix, 0, m->angleY, 0);
    matrix[12] = m->position[0];
    matrix[13] = m->position[1];
    matrix[14] = m->position[2];
}

// Gives a world point: the offset is turned about Y, then added to the machine's position. Angles
// are 16-bit, with 0x8000 as half a turn.
void Turned(const GizmoHatMachine* m, const float* offset, int32_t angle, float* out)
{
    float v[3];
    RyVecRotateY(v, offset, angle);
    for (int32_t i = 0; i < 3; ++i)
        out[i] = m->position[i] + v[i];
}

// Starts from a copy of the machine's matrix. The half turn rewrites the rotation, so the
// translation is filled in after it. The cast lets the angle wrap: 0xC000 plus half a turn is
// 0x4000.
void DoorMatrix(const float* machine, uint16_t angleY, const float* offset, bool halfTurn, float* out)
{
    float v[3];
    RyVecRotateY(v, offset, angleY);
    std::memcpy(out, machine, sizeof(float) * 16);
    if (halfTurn)
        Gizmo_MatrixFromAngles(out, 0, static_cast<uint16_t>(angleY + 0x8000), 0);
    out[12] = machine[12] + v[0];
    out[13] = machine[13] + v[1];
    out[14] = machine[14] + v[2];
    out[15] = 1.0f;
}

void DrawDoors(GizmoHatMachineManager*, const GizmoHatMachine* m, const float* matrix, uint16_t angleY, float frame)
{
    float d[16];
    // A door that was not found is simply left out.
    if (m->door1) {
        DoorMatrix(matrix, angleY, kDoor1Offset, false, d);
        GizmoHatMachine_DrawDoor(m->door1, d, frame);
    }
    if (m->door2) {
        DoorMatrix(matrix, angleY, kDoor2Offset, true, d);
        GizmoHatMachine_DrawDoor(m->door2, d, frame);
    }
}

// The wardrobe's animation frame; a machine without its object counts the time of its use.
float WardrobeFrame(const GizmoHatMachine* m)
{
    if (m->wardrobeObject) {
        const float speed = GizmoHatMachine_WardrobeSpeed(m->wardrobeObject);
        // Seconds times speed times 60 gives frames: one second at speed 1 is frame 60, past the
        // close cue at 46 but just short of the use cue at 61.
        return GizmoHatMachine_WardrobeTime(m->wardrobeObject) * speed * 60.0f;
    }
    return (m->machineFlags & kHatMachineInUse) ? m->useTime * 60.0f : 0.0f;
}

void FindDoors(WorldInfo* level, GizmoHatMachine* m)
{
    m->door1 = GizmoHatMachine_FindDoor(level, "RobeDoor1");
    m->door2 = GizmoHatMachine_FindDoor(level, "RobeDoor2");
}

void MakeWardrobe(WorldInfo* level, GizmoHatMachine* m)
{
    // Keeps an existing object, so calling this again never makes a second wardrobe.
    if (m->wardrobeObject)
        return;
    float matrix[16];
    MachineMatrix(m, matrix);
    m->wardrobeObject = GizmoHatMachine_InstanceWardrobe(level, matrix);
}

GizmoManager* ManagerOf(WorldInfo* level)
{
    GizmoSys* sys = level ? GizmoWorld_GizmoSys(level) : nullptr;
    return sys && GizmoHatMachine_TypeId >= 0 ? GizmoSys_GetManager(sys, GizmoHatMachine_TypeId) : nullptr;
}
} // namespace

uint32_t GizmoHatMachine::GetOutput(int32_t index, int32_t)
{
    return index == 0 && (machineFlags & kHatMachineFinished) ? 1 : 0;
}

// Switching on goes through Reset, so it also makes the machine visible and drops any use in
// progress. Switching off changes the flag alone.
void GizmoHatMachine::SetActive(int32_t on)
{
    if (!on) {
        flags &= ~kGizmoActive;
        return;
    }
    flags |= kGizmoActive;
    Reset(GizmoManager_GetLevel(manager));
}

void GizmoHatMachine::SetVisible(int32_t on)
{
    SetFlag(kGizmoVisible, on);
    if (wardrobeObject)
        GizmoHatMachine_ShowWardrobe(wardrobeObject, on);
}

void GizmoHatMachine::ClearUse()
{
    useState = kHatIdle;
    useTime = 0.0f;
    machineFlags &= ~kHatMachineInUse;
    // Forgetting the played sounds lets every cue sound again in the next use.
    std::memset(soundPlayed, 0, sizeof soundPlayed);
}

void GizmoHatMachine::Reset(WorldInfo* level)
{
    // Turned by the machine's angle plus half a turn, so a machine at angle 0 has its exit at
    // -0.38 on Z, the same side as the default shadow offset.
    const float out[3] = {0.0f, 0.0f, kExitReach};
    Turned(this, out, static_cast<uint16_t>(angleY + 0x8000), exitPoint);
    // With no ground, this height becomes kNoGround and FindNearest passes the machine over for
    // characters.
    exitPoint[1] = Ground(level, exitPoint);
    Turned(this, shadowOffset, angleY, shadowPoint);
    const float ground = Ground(level, shadowPoint, &groundPitch, &groundRoll);
    // The shadow lies 0.005 above the ground, or above the machine's own height when there is no
    // ground.
    shadowPoint[1] = ground == kNoGround ? position[1] + 0.005f : ground + 0.005f;
    flags |= kGizmoVisible | kGizmoActive;
    machineFlags &= ~(kHatMachineInUse | kHatMachineFinished);
    ClearUse();
    // Kind 0 draws a number from 1 to 4; any other kind is kept as it is.
    resolvedKind = machineKind == 0 ? static_cast<int8_t>(1 + Random() % 4) : machineKind;
    if (wardrobeObject) {
        float matrix[16];
        MachineMatrix(this, matrix);
        GizmoHatMachine_PlaceWardrobe(wardrobeObject, matrix);
        GizmoHatMachine_PoseWardrobe(wardrobeObject, 1);
        GizmoHatMachine_ShowWardrobe(wardrobeObject, 1);
    }
}

bool GizmoHatMachine::LoadData(WorldInfo* level, int32_t version)
{
    // Data before version 8 carries the name and position itself. The fields are read in stored
    // order, so none may be moved or left out for a version that has it.
    if (version < 8) {
        // A length that would pass the name field is cut; a negative one reads as empty.
        const int32_t n = GizmoFile_ReadS32();
        const int32_t kept = n <= 0 ? 0 : (n > 31 ? 31 : n);
        std::memset(name, 0, sizeof name);
        GizmoFile_ReadBytes(name, kept);
        name[31] = 0;
        // Passes over the cut part so the next read starts at the right place: a length of 40
        // keeps 31 bytes and skips 9.
        if (n > kept)
            GizmoFile_Skip(n - kept);
        GizmoFile_ReadVec3(position);
    }
    angleY = GizmoFile_ReadU16();
    machineKind = GizmoFile_ReadS8();
    oldByte = version >= 3 && version <= 5 ? GizmoFile_ReadU8() : 0x72;
    if (version >= 4) {
        GizmoFile_ReadVec3(shadowOffset);
        useRadiusScale = GizmoFile_ReadFloat();
    } else {
        // Before version 4 these were not stored: the shadow falls 0.38 along negative Z and the
        // reach is unscaled.
        shadowOffset[0] = shadowOffset[1] = 0.0f;
        shadowOffset[2] = -0.38f;
        useRadiusScale = 1.0f;
    }
    if (version > 4)
        machineFlags = (GizmoFile_ReadU8() & 1) ? (machineFlags | kHatMachineNoShadow) : (machineFlags & ~kHatMachineNoShadow);
    FindDoors(level, this);
    MakeWardrobe(level, this);
    // Depends on the version alone: 6 gives false and 7 gives true.
    return version > 6;
}

// Writes the layout LoadData reads for version 8: no name, position or old byte. A change in order
// here needs the same change there.
bool GizmoHatMachine::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteS8(machineKind);
    GizmoFile_WriteVec3(shadowOffset);
    GizmoFile_WriteFloat(useRadiusScale);
    GizmoFile_WriteU8((machineFlags & kHatMachineNoShadow) ? 1 : 0);
    return true;
}

// Moves the wardrobe and the shadow with the machine but does not call Reset, so the use state is
// left as it was.
void GizmoHatMachine::OnPlacementChanged()
{
    WorldInfo* level = GizmoManager_GetLevel(manager);
    if (wardrobeObject) {
        float matrix[16];
        MachineMatrix(this, matrix);
        GizmoHatMachine_PlaceWardrobe(wardrobeObject, matrix);
        GizmoHatMachine_ShowWardrobe(wardrobeObject, 1);
    }
    Turned(this, shadowOffset, angleY, shadowPoint);
    const float ground = Ground(level, shadowPoint, &groundPitch, &groundRoll);
    shadowPoint[1] = ground == kNoGround ? position[1] + 0.005f : ground + 0.005f;
}

// ---- the manager -----------------------------------------------------------

GizmoManager* GizmoHatMachineManager_Create(WorldInfo*) { return new (std::nothrow) GizmoHatMachineManager(); }

// Doors are looked up at once, so a machine made without LoadData has them too.
GizmoBase* GizmoHatMachineManager::NewGizmo(WorldInfo* level, const float*, uint16_t)
{
    auto* m = new (std::nothrow) GizmoHatMachine();
    if (m)
        FindDoors(level, m);
    return m;
}

GizmoBase* GizmoHatMachineManager::CloneGizmo(WorldInfo* level, GizmoBase*, const float* position, uint16_t,
                                              uint16_t angleY, uint16_t, int32_t)
{
    auto* m = dynamic_cast<GizmoHatMachine*>(CreateGizmo(this, level, position, angleY, 0));
    if (!m)
        return nullptr;
    // The settings are fixed here and not taken from the source gizmo, which is unused. Kind 12
    // falls into GivenHat's default case, so a clone hands out muffs.
    m->angleY = 0;
    m->machineKind = 12;
    m->useRadiusScale = 1.0f;
    m->exitPoint[0] = m->exitPoint[1] = m->shadowOffset[0] = m->shadowOffset[1] = 0.0f;
    m->exitPoint[2] = m->shadowOffset[2] = -0.38f;
    m->zone = static_cast<int16_t>(GizmoHatMachine_ZoneOf(level, m->position));
    // Must come before Reset, which places, poses and shows the wardrobe only if it exists. Reset
    // in turn needs the offsets set above.
    MakeWardrobe(level, m);
    m->Reset(level);
    return m;
}

void GizmoHatMachineManager::PostUpdate(WorldInfo*, float frameTime)
{
    const bool shadowSwitch = GizmoHatMachine_ShadowSwitch();
    ForEachMachine(this, [&](GizmoHatMachine* m) {
        const float t = WardrobeFrame(m);
        // Each cue plays once, when the frame reaches it. A long step can pass several: going from
        // frame 40 to 65 starts both close and use in this update, in table order.
        for (const auto& cue : kSoundCues) {
            if (t < cue.frame || m->soundPlayed[cue.sound])
                continue;
            m->soundPlayed[cue.sound] = 1;
            GizmoHatMachine_PlaySample(kHatMachineSoundNames[cue.sound], m->position);
        }
        // The shadow marks a machine that can be used, so it fades out during a use; the shadow
        // switch forces it on.
        const bool shown = shadowSwitch || (m->IsOn() && !(m->machineFlags & (kHatMachineInUse | kHatMachineFinished)));
        const float goal = shown ? 1.0f : 0.0f;
        // A full fade takes a quarter of a second. At 30 updates a second the step is about 0.133,
        // and fmin and fmax stop the scale exactly at its goal.
        const float step = 4.0f * frameTime;
        m->shadowScale = m->shadowScale < goal ? std::fmin(goal, m->shadowScale + step)
                                               : std::fmax(goal, m->shadowScale - step);
    });
}

void GizmoHatMachineManager::Draw(WorldInfo*, float)
{
    const bool shadowSwitch = GizmoHatMachine_ShadowSwitch();
    const float clock = GizmoHatMachine_Clock();
    ForEachMachine(this, [&](GizmoHatMachine* m) {
        if (!(m->flags & kGizmoVisible) && !shadowSwitch)
            return;
        // The clock is folded into a phase from 0 up to 1 that repeats every 5 seconds.
        if (!(m->machineFlags & kHatMachineNoShadow))
            GizmoHatMachine_DrawShadow(m->shadowPoint, m->groundPitch, m->groundRoll, std::fmod(clock, 5.0f) / 5.0f,
                                        m->shadowScale, 1.0f);
        float matrix[16];
        MachineMatrix(m, matrix);
        const float t = WardrobeFrame(m);
        // Doors are drawn one frame ahead of the wardrobe, so at rest they stand at frame 1, the
        // value DrawAt uses.
        DrawDoors(this, m, matrix, m->angleY, t + 1.0f);
        // At frame 0 the wardrobe is hidden and only the doors are drawn; it appears once its
        // animation has moved on.
        if (m->wardrobeObject)
            GizmoHatMachine_ShowWardrobe(m->wardrobeObject, t != 0.0f ? 1 : 0);
    });
}

// Draws a machine at a place of the caller's choosing without moving it. The result is 1 even when
// an argument is null and nothing is drawn.
uint32_t GizmoHatMachineManager_DrawAt(GizmoHatMachineManager* manager, GizmoBase* gizmo, const float* position,
                                       uint16_t angleY)
{
    auto* m = dynamic_cast<GizmoHatMachine*>(gizmo);
    if (!manager || !m || !position)
        return 1;
    float matrix[16];
    Gizmo_MatrixFromAngles(matrix, 0, angleY, 0);
    matrix[12] = position[0];
    matrix[13] = position[1];
    matrix[14] = position[2];
    if (m->wardrobeObject)
        GizmoHatMachine_DrawWardrobe(m->wardrobeObject, matrix);
    DrawDoors(manager, m, matrix, angleY, 1.0f);
    return 1;
}

GizmoProgress* GizmoHatMachineManager::CreateProgress(WorldInfo*)
{
    int32_t n = 0;
    // Counts with the same walk that saving and loading use, so the number of entries agrees with
    // theirs.
    ForEachMachine(this, [&](GizmoHatMachine*) { ++n; });
    return GizmoProgress_CreateActiveVisible(n);
}

void GizmoHatMachineManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachMachine(this, f); });
}

void GizmoHatMachineManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachMachine(this, f); });
}

void GizmoHatMachineManager::PreloadSounds(WorldInfo* level, int32_t, int32_t, int32_t)
{
    // A level without machines loads none of these sounds.
    if (!gizmos.count)
        return;
    for (const char* name : kHatMachineSoundNames)
        GizmoHatMachine_AddNamedSound(level, name);
}

void GizmoHatMachine_ProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    // Sets every bit in every item, leaving out null items.
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(1);
}

void GizmoHatMachine_InitLevel(WorldInfo* level)
{
    if (GizmoManager* manager = ManagerOf(level))
        ForEachMachine(manager, [&](GizmoHatMachine* m) { FindDoors(level, m); });
}

// For a character, only machines that are on, free, unfinished and have ground at the exit count,
// measured to the shadow point. Otherwise all machines count, measured to their position. On a tie
// the earlier one in the list wins.
GizmoHatMachine* GizmoHatMachine_FindNearest(GizmoManager* manager, WorldInfo*, const float* point, bool forCharacter,
                                             float* outDistance)
{
    GizmoHatMachine* best = nullptr;
    // Compared with squared distances, so a machine beyond about 31,600 units is never chosen.
    float bestD = 1e9f;
    if (manager && point)
        ForEachMachine(manager, [&](GizmoHatMachine* m) {
            const float* at = m->position;
            if (forCharacter) {
                if (!m->IsOn() || (m->machineFlags & (kHatMachineInUse | kHatMachineFinished)) ||
                    m->exitPoint[1] == kNoGround)
                    return;
                at = m->shadowPoint;
            }
            const float dx = at[0] - point[0], dy = at[1] - point[1], dz = at[2] - point[2];
            const float d = dx * dx + dy * dy + dz * dz;
            if (d < bestD) {
                bestD = d;
                best = m;
            }
        });
    // With no match the distance is 1e9, so a caller's range check fails even if it does not look
    // at the pointer.
    if (outDistance)
        *outDistance = best ? std::sqrt(bestD) : 1e9f;
    return best;
}

void GizmoHatMachine_RegisterType(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "HatMachine", "", GizmoHatMachineManager_Create);
    descriptor->hooks.resetProgress = GizmoHatMachine_ProgressDefaults;
    descriptor->hooks.flags = 0x180;
    GizmoHatMachine_TypeId = static_cast<int32_t>(typeIndex);
}

// ---- the character side ----------------------------------------------------

namespace {
float AnimLength(HatMachineCharacter* ch, int32_t anim)
{
    return HatMachineCharacter_AnimLength(ch, anim);
}

// Frees both sides of a use. The machine may be null, so a character can be let go even when no
// machine is found.
void EndUse(HatMachineCharacter* ch, GizmoHatMachine* m)
{
    if (m)
        m->ClearUse();
    ch->inMachine = false;
    ch->actionObject = nullptr;
    ch->action = gHatMachineIds.actionNone;
}

// The hat the machine gives at the end of its use.
int32_t GivenHat(const HatMachineCharacter* ch, const GizmoHatMachine* m)
{
    switch (m->machineKind) {
    case 0:
        return kHatNone;
    case 11:
        // Kind 11 leaves the current hat on a character that does not have the special one.
        return ch->hasSpecialHat ? kHatSpecial : ch->hat;
    default: {
        // r runs from 0 to 7, or from 1 to 8 with shiftMuffs. 0 to 2 give the first muffs, 3 to 5
        // the second, and 6, 7 and 8 the third, fourth and fifth, so the fifth can come up only
        // with shiftMuffs.
        const uint32_t r = Random() % 8 + (ch->shiftMuffs ? 1 : 0);
        const int32_t muffs = r <= 2 ? 0 : r <= 5 ? 1 : static_cast<int32_t>(r) - 4;
        return kHatMuffsFirst + muffs;
    }
    }
}
} // namespace

// The first half runs while the character is not using a machine and may start a use; the second
// half advances a running one. Negative ids mean the action is not set up, and a shrug must finish
// before anything else happens.
void Character_UpdateHatMachine(WorldInfo* level, HatMachineCharacter* ch, bool request, float dt)
{
    const HatMachineIds& ids = gHatMachineIds;
    if (!ch || ids.actionHatMachine < 0 || (ids.actionShrug >= 0 && ch->action == ids.actionShrug))
        return;
    GizmoManager* manager = ManagerOf(level);
    if (ch->action != ids.actionHatMachine) {
        const bool builder = GizmoHatMachine_BuilderPlaying();
        if (builder || !ch->hasInAnim || !ch->hasOutAnim || !ch->onGround || !ch->actionAllowsUse)
            return;
        if (ch->useFree) {
            float d = 0.0f;
            GizmoHatMachine* near = GizmoHatMachine_FindNearest(manager, level, ch->centre, true, &d);
            // The reach grows with the character and the machine's scale: a hangDistance of 0.25
            // and a scale of 2 give 1.0.
            if (near && d <= (ch->hangDistance + 0.25f) * near->useRadiusScale) {
                HatMachineCharacter_Offer(ch, near);
            }
        }
        GizmoHatMachine* m = ch->useCandidate;
        if (!m || !(request || ch->autoUse))
            return;
        // A character that cannot wear hats never enters; it shrugs if it has the animation for
        // it.
        if (!ch->hatSupport) {
            if (ch->hasShrugAnim && ids.actionShrug >= 0) {
                ch->action = ids.actionShrug;
                ch->actionAnim = ids.animShrug;
            }
            return;
        }
        // Only asks for the items to be put away. The use can start on a later call, once nothing
        // is carried.
        if (ch->carriesItem) {
            ch->putAwayItems = true;
            return;
        }
        // Kind -1 takes nobody, and the in-use flag keeps a second character out.
        if (m->machineKind == -1 || (m->machineFlags & kHatMachineInUse))
            return;
        ch->yaw = m->angleY;
        ch->action = ids.actionHatMachine;
        ch->actionObject = m;
        ch->actionAnim = ids.animIn;
        ch->actionTime = ch->actionTimer2 = AnimLength(ch, ids.animIn);
        ch->animRunning = true;
        m->useState = kHatEntering;
        m->useTime = 0.0f;
        m->machineFlags |= kHatMachineInUse;
        if (m->wardrobeObject)
            GizmoHatMachine_PoseWardrobe(m->wardrobeObject, 0);
        ch->inMachine = true;
        return;
    }

    GizmoHatMachine* m = ch->actionObject;
    if (!m) {
        float d = 0.0f;
        // The machine link is lost, so the nearest one is cleared instead. The character filter
        // has to be off here, as it would pass over a machine that is in use.
        EndUse(ch, GizmoHatMachine_FindNearest(manager, level, ch->centre, false, &d));
        return;
    }
    ch->inMachine = true;
    ch->useCandidate = m;
    if (m->useState == kHatEntering)
        m->useState = kHatInside;
    // Runs on through both animations without a restart, because WardrobeFrame uses it as the
    // clock for a machine without a wardrobe object.
    m->useTime += dt;
    ch->actionTime -= dt;
    // The stage ends when its time runs out or the animation stops, whichever comes first.
    const bool ended = ch->actionTime <= 0.0f || !ch->animRunning;
    if (!ended)
        return;
    // The hat changes between the two animations, so the character comes out already wearing it.
    if (m->useState == kHatInside) {
        int32_t next = ids.animOut;
        // A character that cannot take a hat loses the one it has and plays the fail animation,
        // but still passes through the leaving state so that EndUse is reached.
        if (!ch->canTakeHat) {
            ch->hat = kHatNone;
            next = ids.animFail;
        } else {
            ch->hat = GivenHat(ch, m);
        }
        ch->actionAnim = next;
        ch->actionTime = AnimLength(ch, next);
        ch->animRunning = true;
        m->useState = kHatLeaving;
        if (!ch->lockFacing) {
            // Turns the character to face the way out; the cast wraps, so 0x9000 becomes 0x1000.
            ch->yaw = static_cast<uint16_t>(ch->yaw + 0x8000);
            ch->yawCopy = ch->yaw;
        }
        return;
    }
    if (m->useState == kHatLeaving)
        EndUse(ch, m);
}

// Ends a use early. The action is checked first so that a character busy with something else is
// left alone.
void Character_ReleaseHatMachine(HatMachineCharacter* ch)
{
    if (ch && ch->action == gHatMachineIds.actionHatMachine)
        EndUse(ch, ch->actionObject);
}

int32_t HatMachineAction_Move(HatMachineCharacter* ch)
{
    if (!ch || ch->lockFacing || !ch->actionObject)
        return 1;
    // The pull towards the shadow point grows with the animation timer: a factor of 5 at 0 and 10
    // at 0.5. Height is left alone.
    const float k = ch->actionAnimTimer * 10.0f + 5.0f;
    ch->moveVelocity[0] = (ch->actionObject->shadowPoint[0] - ch->position[0]) * k;
    ch->moveVelocity[2] = (ch->actionObject->shadowPoint[2] - ch->position[2]) * k;
    return 1;
}

int32_t HatMachine_HatFlagsHook(int32_t hat, int32_t flags)
{
    // Covers the special hat and the five muffs that GivenHat can hand out. For these, flags with
    // bit 0 set become -2; all other flags pass through unchanged.
    const bool machineHat = hat == kHatSpecial || (hat >= kHatMuffsFirst && hat < kHatMuffsFirst + 5);
    return machineHat && (flags & 1) ? -2 : flags;
}

void HatMachine_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoHatMachine_RegisterType(typeIndex, descriptor);
}
