/*
 * Runs door gizmos, flat quads in the world that send a character elsewhere when its movement
 * passes through them. LoadData reads a door, GizmoDoorManager_SetupLevel fills in defaults and
 * links, and GizmoDoor_Setup derives the corners, normal and marker matrix that the crossing test
 * relies on. For a moving character, Character_CheckDoors walks the doors, GizmoDoor_CheckCrossing
 * tests the step against each quad, and GizmoDoor_Enter picks the destination and requests the
 * level change. What must outlive that change, above all the arrival door's name, is kept in
 * theDoorSystem. GizmoDoor_SetupArrival then uses the name to find the door in the new level and
 * fill gDoorPlacements.
 */
#include "game/gizmos/GizmoDoor.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoDoorGame.h"
#include "game/gizmos/GizmoAIGraph.h"
#include "game/app/GameDrawing.h"
#include "game/app/PlayModes.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/GuideManager.h"
#include "game/hud/WorldText.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <type_traits>
#include <new>
#include <strings.h>

// The function hooks in here are each tested before they are called, so one left null simply skips
// its step.
GizmoDoorHooks gGizmoDoor = {};
// Overrides the level's own start door once. GizmoDoorManager_SetupLevel clears it only when a
// door matches, so an unmatched name stays for the next set-up.
char gPendingStartDoorName[64] = {};
// Stays -1 until Door_Register runs. Doors_SetupLevel and Doors_SetupArrival do nothing to doors
// before that.
int32_t GizmoDoor_TypeId = -1;

namespace {
// An upright door: |normal y| below this pushes a refused player back out.
constexpr float kUprightLimit = 0.49997234f;
constexpr float kPushSpeed = 10.0f;

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void Copy32(char* destination, const char* source)
{
    RyStrNCpy(destination, source ? source : "", 32);
}

// A level name as read: not found reads level 0; the empty name stands for "none".
int16_t ReadLevel()
{
    // One byte longer than the stored field, so a name that fills all 32 bytes can still be
    // terminated.
    char name[33] = {};
    GizmoFile_ReadBytes(name, 32);
    name[32] = 0;
    if (name[0] == 0)
        return -1;
    int32_t index = GizmoDoor_FindLevel(name);
    if (index < 0)
        index = 0;
    return static_cast<int16_t>(index); // the game remaps no level index as it reads
}

void WriteName32(const char* text)
{
    // Zeroed first, so a null text writes 32 zero bytes and the field has the same length in the
    // file whatever the name.
    char field[32] = {};
    if (text)
        RyStrNCpy(field, text, int32_t(sizeof field));
    GizmoFile_WriteBytes(field, 32);
}

void WriteLevel(int32_t index)
{
    // The game remaps no level index as it saves. "None" is written as the empty name, so that it reads back as none.
    const char* name = GizmoDoor_LevelName(index);
    WriteName32(name);
}

// The mask is an array of 32-bit words: n = 37 looks at word 1, bit 5.
bool HasBit(const uint32_t* mask, int32_t n) { return (mask[n >> 5] >> (n & 31)) & 1u; }

GizmoManager* MakeManager(WorldInfo* level)
{
    // A failed allocation returns null instead of throwing. The world is stored at once because
    // the manager's methods read it from there, not from their parameters.
    auto* manager = new (std::nothrow) GizmoDoorManager();
    if (manager)
        manager->world = level;
    return manager;
}
} // namespace

GizmoDoor::~GizmoDoor()
{
    // The door owns its link record, which LoadData allocates.
    delete linked;
    linked = nullptr;
}

// Output 0 needs both the active and the visible flag. Output 2 stays up for a short while after a
// use, because triggeredCount starts at 3 and GizmoDoor_CheckCrossing counts it down once per
// call, not once per frame.
uint32_t GizmoDoor::GetOutput(int32_t index, int32_t)
{
    switch (index) {
    case 0:
        return (flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) ? 1 : 0;
    case 1:
        return wasUsed;
    case 2:
        return triggeredCount != 0 ? 1 : 0;
    default:
        return 0;
    }
}

// The order must match the cases of GetOutput, and the bound of 3 must match the length of the
// table.
const char* GizmoDoor::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"Active", "Was Used", "Triggered"};
    return index >= 0 && index < 3 ? kNames[index] : "Unknown!";
}

// Passes the state on to the linked gizmo, which is known only after GizmoDoorManager_SetupLevel
// has looked it up. Switching on also derives the geometry again, so changes made while the door
// was off take effect.
void GizmoDoor::SetActive(int32_t on)
{
    SetFlag(kGizmoActive, on);
    if (linked && linked->gizmo)
        linked->gizmo->SetActive(on);
    if (on)
        Reset(manager ? static_cast<GizmoDoorManager*>(manager)->world : nullptr);
}

// With bit 0 of mode set this only asks whether the request would change anything: an active door
// answers 1 to a nonzero value, an inactive one answers 1 to zero. Without that bit the state is
// applied and the result is 1.
uint32_t GizmoDoor::SetDisabled(int32_t value, int32_t mode)
{
    const bool active = (flags & kGizmoActive) != 0;
    if (mode & 1)
        return active ? (value != 0) : (value == 0);
    SetActive(value == 0 ? 1 : 0);
    return 1;
}

// The world parameter is not needed, since GizmoDoor_Setup takes it from the manager. The wasUsed
// mark survives a reset.
void GizmoDoor::Reset(WorldInfo*) { GizmoDoor_Setup(this); }

// Derives what follows from size, angles, position and name, so it must run again after any of
// these change. A null door is ignored.
void GizmoDoor_Setup(GizmoDoor* door)
{
    if (!door)
        return;
    float a[3] = {};
    float b[3] = {};
    // Shape 0 is a square of side size, shape 1 a rectangle of width by height. With another shape
    // the corners all fall on the position, and GizmoDoor_CheckCrossing rejects such a door for
    // its zero-length edges.
    if (door->shape == 0) {
        a[0] = b[0] = door->size * 0.5f;
        a[1] = door->size * 0.5f;
        b[1] = -a[1];
    } else if (door->shape == 1) {
        a[0] = b[0] = door->width * 0.5f;
        a[1] = door->height * 0.5f;
        b[1] = -a[1];
    }
    // The corners run bottom-left, top-left, top-right, bottom-right. A width of 4 and a height of
    // 6 give (-2,-3), (-2,3), (2,3), (2,-3). The crossing test takes its edges from corners 0, 1
    // and 3, so this order must hold.
    const float local[4][3] = {{-a[0], -a[1], 0.0f}, {-b[0], -b[1], 0.0f}, {a[0], a[1], 0.0f}, {b[0], b[1], 0.0f}};
    for (int32_t i = 0; i < 4; ++i) {
        float tilted[3];
        float turned[3];
        // The tilt about x comes before the turn about y, and the normal below uses the same
        // order. Swapping one of them would leave the normal no longer at right angles to the
        // quad.
        RyVecRotateX(tilted, local[i], door->angleXDoor);
        RyVecRotateY(turned, tilted, door->angleY);
        for (int32_t k = 0; k < 3; ++k)
            door->corners[i][k] = door->position[k] + turned[k];
    }
    // The rotated local +Z; a zero-size door keeps it so that its plane stays defined.
    const float z[3] = {0.0f, 0.0f, 1.0f};
    float tilted[3];
    RyVecRotateX(tilted, z, door->angleXDoor);
    RyVecRotateY(door->normal, tilted, door->angleY);
    const float length = std::sqrt(Dot(door->normal, door->normal));
    if (length > 0.0f)
        for (float& c : door->normal)
            c /= length;
    // Chosen so that the dot product of the normal and a point on the door, plus this distance, is
    // zero.
    door->planeDistance = -Dot(door->normal, door->corners[0]);

    // The rotations go y, x, z as in Draw, which rebuilds this matrix for an active door that
    // shows its marker. Elements 12 to 14 hold the translation.
    RyMtxSetIdentity(door->markerMatrix);
    RyMtxPreRotateY(door->markerMatrix, door->markerAngles[1]);
    RyMtxPreRotateX(door->markerMatrix, door->markerAngles[0]);
    RyMtxPreRotateZ(door->markerMatrix, door->markerAngles[2]);
    door->markerMatrix[12] = door->markerPosition[0];
    door->markerMatrix[13] = door->markerPosition[1];
    door->markerMatrix[14] = door->markerPosition[2];
    // -1 means that no emitter has been started yet, and Draw tests for it.
    door->markerEmitter = -1;

    // The network is looked up anew at each set-up.
    WorldInfo* world = door->manager ? static_cast<GizmoDoorManager*>(door->manager)->world : nullptr;
    // Networks are found by level index and door name together, so the name must be set before
    // this runs.
    const int32_t levelIndex = GizmoDoor_CurrentLevel(world);
    door->network = DoorSystem_FindNetwork(&theDoorSystem, levelIndex, door->name);
}

// Returns 1 when the door was used or the character was pushed back, and 0 when nothing happened.
// The points previous and current are the two ends of the character's last movement.
int32_t GizmoDoor_CheckCrossing(GizmoDoor* door, DoorCrosser* crosser, int32_t allowed, const float* previous,
                                const float* current)
{
    if (!door || !crosser || !previous || !current)
        return 0;
    // Counted down before the disabled and active tests, so the Triggered output also falls on a
    // door that has just been switched off.
    if (door->triggeredCount)
        --door->triggeredCount;
    WorldInfo* world = door->manager ? static_cast<GizmoDoorManager*>(door->manager)->world : nullptr;
    if ((door->doorFlags & kDoorDisabled) || !(door->flags & kGizmoActive))
        return 0;
    // The game vetoes no door.

    float rel1[3];
    float rel2[3];
    for (int32_t k = 0; k < 3; ++k) {
        rel1[k] = previous[k] - door->position[k];
        rel2[k] = current[k] - door->position[k];
    }
    // Signed distances from the door's plane, positive on the side the normal points to. The
    // position lies in that plane, so it can serve as the origin.
    const float d1 = Dot(rel1, door->normal);
    const float d2 = Dot(rel2, door->normal);
    bool backward = false;
    // A point exactly on the plane belongs to the front. A step from -1 to 0 therefore crosses,
    // and the following step from 0 to 1 does not count a second time.
    if (d1 < 0.0f && d2 >= 0.0f) {
    } else if (d1 >= 0.0f && d2 < 0.0f) {
        if (door->doorFlags & kDoorOneWay)
            return 0;
        backward = true;
    } else {
        return 0;
    }

    // The fraction of the step at which the plane is met: with d1 = -1 and d2 = 3, t is 1 / 4, so
    // the hit point lies a quarter of the way along.
    const float sum = std::fabs(d1) + std::fabs(d2);
    const float t = sum > 0.0f ? std::fabs(d1) / sum : 0.0f;
    float point[3];
    for (int32_t k = 0; k < 3; ++k)
        point[k] = previous[k] + (current[k] - previous[k]) * t;
    // Inside the rectangle: along both edges from the bottom-left corner.
    float up[3];
    float across[3];
    float p[3];
    for (int32_t k = 0; k < 3; ++k) {
        up[k] = door->corners[1][k] - door->corners[0][k];
        across[k] = door->corners[3][k] - door->corners[0][k];
        p[k] = point[k] - door->corners[0][k];
    }
    // The projections are compared with squared edge lengths, which saves a square root and a
    // division. On an edge of length 4 the limit is 16, and a point 1 unit along it projects to 4.
    // A zero-length edge means there is no area to cross.
    const float upLength = Dot(up, up);
    const float acrossLength = Dot(across, across);
    const float u = Dot(p, up);
    const float v = Dot(p, across);
    if (upLength <= 0.0f || acrossLength <= 0.0f || u < 0.0f || u > upLength || v < 0.0f || v > acrossLength)
        return 0;

    const bool twoPlayers = GizmoDoor_TwoPlayers();
    // There are three ways through: a player while doors are allowed, a non-player whose use flags
    // have bit 17, or a non-player at a door open to non-players that has no network and whose
    // two-player demand, if set, is met. A player with allowed at 0 falls through to the push
    // below.
    const bool uses = (crosser->playerControlled && allowed) ||
                      (!crosser->playerControlled && (crosser->doorUseFlags & (1u << 17))) ||
                      (!crosser->playerControlled && (door->doorFlags & kDoorNonPlayers) && !door->network &&
                       (!(door->doorFlags & kDoorNeedsTwoPlayers) || twoPlayers));
    if (uses) {
        door->triggeredCount = 3;
        door->wasUsed = 1;
        GizmoDoor_Enter(door, world, crosser->character, 1, 0, 0);
        return 1;
    }
    if (crosser->hasPlayerSlot && std::fabs(door->normal[1]) < kUprightLimit) {
        crosser->putBack = true;
        if (backward) {
            // Turned half a turn about y, and it stays turned.
            door->normal[0] = -door->normal[0];
            door->normal[2] = -door->normal[2];
        }
        // The push is horizontal and goes back to the side the character came from. With normal
        // (0,0,1) a forward crosser gets -10 on z; a backward one meets the turned normal (0,0,-1)
        // and gets +10.
        crosser->pushVelocity[0] -= kPushSpeed * door->normal[0];
        crosser->pushVelocity[2] -= kPushSpeed * door->normal[2];
        return 1;
    }
    return 0;
}

// Picks the level in a fixed order: the progress rule if the door has it, then otherLevel outside
// plain play, then the alternative level, then the main level. The result can be -1, meaning the
// door leads nowhere.
int32_t GizmoDoor_GetDestLevel(const GizmoDoor* door)
{
    if (!door)
        return -1;
    // Unknown progress is -1, which has all bits set, so each bit test below must also check that
    // progress is not negative.
    const int32_t progress = door->level >= 0 ? GizmoDoor_LevelProgress(door->level) : -1;
    if (door->doorFlags & kDoorByProgress)
        return progress >= 0 && door->otherLevel >= 0 && (progress & 1) ? door->otherLevel : door->level;
    const bool plain = Game_IsPlainPlay() != 0;
    if (!plain && door->otherLevel >= 0)
        return door->otherLevel;
    if (door->alternativeLevel >= 0 && door->level >= 0) {
        // Area 255 counts as no area. The alternative is taken only inside the main level's own
        // area and once bit 4 of the main level's progress is set: levels 5 and 9, both in area 2,
        // with progress 4 on level 5, lead to 9.
        const int32_t area = GizmoDoor_LevelArea(door->level);
        if (area != 255 && area == GizmoDoor_LevelArea(door->alternativeLevel) && progress >= 0 && (progress & 4))
            return door->alternativeLevel;
    }
    return door->level;
}

// Reads the fields strictly in file order, since the stream has no tags and one field too many or
// too few shifts all that follows. The version decides which fields exist. A new field needs a
// version test here and a matching write in SaveData.
bool GizmoDoor::LoadData(WorldInfo* world, int32_t version)
{
    // Only these older versions carry the name and position in the door's own data.
    if (version < 6) {
        GizmoFile_ReadBytes(name, 16);
        name[15] = 0;
        GizmoFile_ReadVec3(position);
    }
    height = GizmoFile_ReadFloat();
    width = GizmoFile_ReadFloat();
    size = GizmoFile_ReadFloat();
    shape = static_cast<uint8_t>(GizmoFile_ReadS8());
    angleY = GizmoFile_ReadU16();
    angleXDoor = GizmoFile_ReadU16();
    // At most eight entries are kept; extras are read and dropped, a negative count reads none.
    const int32_t count = GizmoFile_ReadS32();
    entryCount = 0;
    // The overrun test stops the loop when a large count meets the end of the data.
    for (int32_t i = 0; i < count && !GizmoFile_Overrun(); ++i) {
        DoorEntry e;
        e.kind = GizmoFile_ReadU16();
        GizmoFile_ReadVec3(e.position);
        e.angle = GizmoFile_ReadU16();
        if (i < kDoorMaxEntries)
            entries[entryCount++] = e;
    }
    // Version 1 has three 16-bit values in place of level names. They are read only to keep the
    // stream in step, and the door then leads to the level it stands in.
    if (version == 1) {
        for (int32_t i = 0; i < 3; ++i)
            GizmoFile_ReadS16();
        level = static_cast<int16_t>(GizmoDoor_CurrentLevel(world));
        alternativeLevel = -1;
        otherLevel = -1;
    } else {
        level = ReadLevel();
        alternativeLevel = ReadLevel();
        otherLevel = ReadLevel();
        // Index 0 is also what ReadLevel gives for a name it cannot find, so it falls back to the
        // main level. An empty name gives -1 and stays as none.
        if (otherLevel == 0)
            otherLevel = level;
    }
    useEntryAngle = GizmoFile_ReadS8() != 0 ? 1 : 0;
    travelValue = GizmoFile_ReadU8();
    doorFlags = GizmoFile_ReadU16();
    cutsceneName[0] = 0;
    if (version >= 4 && version != 1) {
        GizmoFile_ReadBytes(cutsceneName, 32);
        cutsceneName[31] = 0;
        // The counterpart of SaveData, which writes "None" for an empty name.
        if (strcasecmp(cutsceneName, "None") == 0)
            cutsceneName[0] = 0;
    }
    // The default mask stands for versions below 5 and for a negative count. A count of 0 clears
    // it and allows no character by name.
    characterMask[0] = gGizmoDoor.defaultMask[0];
    characterMask[1] = gGizmoDoor.defaultMask[1];
    if (version >= 5) {
        const int32_t n = GizmoFile_ReadS16();
        if (n >= 0)
            characterMask[0] = characterMask[1] = 0;
        for (int32_t i = 0; i < n && !GizmoFile_Overrun(); ++i) {
            char who[33] = {};
            GizmoFile_ReadBytes(who, 32);
            // The whole table is searched without stopping at a match, so table entries that share
            // a name all get their bit. An unknown name sets none.
            for (int32_t c = 0; c < kDoorCharacterTable; ++c) {
                const char* tableName = GizmoDoor_CharacterName(c);
                if (tableName && strcasecmp(tableName, who) == 0)
                    characterMask[c >> 5] |= 1u << (c & 31);
            }
        }
    }
    // -1 marks an angle the data did not give. GizmoDoorManager_SetupLevel derives angles 0 and 1
    // from the door when both are still -1.
    markerAngles[0] = markerAngles[1] = markerAngles[2] = -1;
    if (version >= 7)
        GizmoFile_ReadVec3(markerPosition);
    // Stored as y before x, with z added only from version 9.
    if (version >= 8) {
        markerAngles[1] = GizmoFile_ReadU16();
        markerAngles[0] = GizmoFile_ReadU16();
    }
    if (version >= 9)
        markerAngles[2] = GizmoFile_ReadU16();
    if (version >= 7) {
        char linkName[32] = {};
        GizmoFile_ReadString(linkName);
        // Only the name is known here, as the target may not exist yet.
        // GizmoDoorManager_SetupLevel turns it into a pointer. An existing link record is kept,
        // which avoids leaking it on a second load.
        if (linkName[0] && !linked) {
            linked = new (std::nothrow) DoorLinkedGizmo();
            if (linked)
                Copy32(linked->name, linkName);
        }
    }
    // Must come after the list has been read, or the names would set the bits again.
    if (gGizmoDoor.maskSwitchOff)
        characterMask[0] = characterMask[1] = 0;
    wasUsed = 0;
    // Versions 1 and 2 are still read in full but report false.
    return version >= 3;
}

// Writes the newest layout, with the fields LoadData expects from version 9, whatever version the
// door was read from. Name and position are not written here, matching versions from 6 on.
bool GizmoDoor::SaveData(WorldInfo*)
{
    GizmoFile_WriteFloat(height);
    GizmoFile_WriteFloat(width);
    GizmoFile_WriteFloat(size);
    GizmoFile_WriteS8(shape == 1 ? 1 : 0);
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU16(static_cast<uint16_t>(angleXDoor));
    GizmoFile_WriteS32(entryCount);
    for (int32_t i = 0; i < entryCount && i < kDoorMaxEntries; ++i) {
        GizmoFile_WriteU16(entries[i].kind);
        GizmoFile_WriteVec3(entries[i].position);
        GizmoFile_WriteU16(static_cast<uint16_t>(entries[i].angle));
    }
    WriteLevel(level);
    WriteLevel(alternativeLevel);
    WriteLevel(otherLevel);
    GizmoFile_WriteS8(useEntryAngle ? 1 : 0);
    GizmoFile_WriteU8(travelValue);
    GizmoFile_WriteU16(doorFlags);
    WriteName32(cutsceneName[0] ? cutsceneName : "None");
    // A mask equal to the default is written as count -1 with no names. Loading it then takes the
    // default in force at that time. An empty mask that is not the default is written as 0 and
    // loads as empty.
    const bool isDefault =
        characterMask[0] == gGizmoDoor.defaultMask[0] && characterMask[1] == gGizmoDoor.defaultMask[1];
    const char* names[kDoorCharacterTable] = {};
    int16_t n = 0;
    for (int32_t c = 0; c < kDoorCharacterTable && !isDefault; ++c) {
        const char* tableName = GizmoDoor_CharacterName(c);
        if (HasBit(characterMask, c) && tableName)
            names[n++] = tableName;
    }
    // The count must equal the number of names written after it, so entries without a table name
    // were already left out of n.
    GizmoFile_WriteS16(isDefault ? -1 : n);
    for (int16_t i = 0; i < n; ++i)
        WriteName32(names[i]);
    GizmoFile_WriteVec3(markerPosition);
    GizmoFile_WriteU16(static_cast<uint16_t>(markerAngles[1]));
    GizmoFile_WriteU16(static_cast<uint16_t>(markerAngles[0]));
    GizmoFile_WriteU16(static_cast<uint16_t>(markerAngles[2]));
    // The name comes from the resolved gizmo, not from the link record, so renaming that gizmo
    // carries over into the file.
    GizmoFile_WriteString(linked && linked->gizmo ? linked->gizmo->name : "");
    return true;
}

// Moving the door puts its entries on the new position while their kind and angle stay. The
// corners are not moved here; GizmoDoor_Setup derives those.
void GizmoDoor::OnPlacementChanged()
{
    for (int32_t i = 0; i < entryCount && i < kDoorMaxEntries; ++i)
        std::memcpy(entries[i].position, position, sizeof position);
}

// Finishes the doors once they are loaded and chooses the world's start door. The marker defaults
// must be filled in before GizmoDoor_Setup, which builds the marker matrix from them.
void GizmoDoorManager_SetupLevel(GizmoDoorManager* manager, WorldInfo* world)
{
    if (!manager)
        return;
    manager->world = world;
    GizmoSys* sys = GizmoWorld_GizmoSys(world);
    GizmoDoor_ForEach(manager, [&](GizmoDoor* d) {
        // A marker at exactly (0,0,0) counts as not placed and moves to the door.
        if (d->markerPosition[0] == 0.0f && d->markerPosition[1] == 0.0f && d->markerPosition[2] == 0.0f)
            std::memcpy(d->markerPosition, d->position, sizeof d->position);
        // Angles have 65536 units to a turn, so adding 0xC000 turns back by a quarter and the mask
        // wraps the sum. A tilt of 0 gives 0xC000, and 0x5000 gives 0x1000.
        if (d->markerAngles[0] == -1 && d->markerAngles[1] == -1) {
            d->markerAngles[1] = d->angleY;
            d->markerAngles[0] = (d->angleXDoor + 0xC000) & 0xFFFF;
        }
        // The lookup needs the other gizmos of the level to exist already. It may find nothing, so
        // users of the link test the pointer.
        if (d->linked && sys)
            d->linked->gizmo = GizmoSys_FindManagedGizmo(sys, -1, d->linked->name);
        GizmoDoor_Setup(d);
    });
    // The first start door, unless a door bears the pending start-door name.
    GizmoDoor* start = nullptr;
    const char* pending = gPendingStartDoorName;
    GizmoDoor* named = nullptr;
    GizmoDoor_ForEach(manager, [&](GizmoDoor* d) {
        if (!start && (d->doorFlags & kDoorStartDoor))
            start = d;
        if (!named && pending && pending[0] && RyStrICmp(d->name, pending) == 0)
            named = d;
    });
    if (named) {
        start = named;
        gPendingStartDoorName[0] = '\0';
    }
    // Written even when no start door was found, so no pointer from an earlier set-up remains.
    if (world)
        world->startDoor = start;
}

void Doors_SetupLevel(int32_t, WorldInfo* world)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(world);
    // A manager of another type becomes null through the cast, and the callee accepts null.
    if (sys && GizmoDoor_TypeId >= 0)
        GizmoDoorManager_SetupLevel(dynamic_cast<GizmoDoorManager*>(GizmoSys_GetManager(sys, GizmoDoor_TypeId)), world);
}

void GizmoDoorManager::Update(WorldInfo*, float)
{
    const int32_t here = GizmoDoor_CurrentLevel(world);
    GizmoDoor_ForEach(this, [&](GizmoDoor* d) {
        // Ages the touch history by one update: bit 0 is the current one, set by
        // Character_CheckDoors, and bit 1 is the one before. Clearing bit 0 lets the door be
        // touched again.
        d->networkTouchBits <<= 1;
        if (!d->fadePending)
            return;
        // The request is only postponed here. It stays pending and is tried again at the next
        // update, as it is when queueing fails below.
        if (GizmoDoor_GetDestLevel(d) == here && GizmoDoor_LevelKeepsCutscene(world))
            return;
        if (GizmoDoor_QueueCutscene(world, d->cutsceneName))
            d->fadePending = 0;
    });
}

int32_t Character_MayUseDoors(const DoorCrosser* c)
{
    if (!c || c->doorExempt || c->lockFacing)
        return 0;
    // -1 is ruled out first, so a character with no action cannot match a hook action that is
    // itself -1.
    if (c->actionId != -1 && (c->actionId == gGizmoDoor.doomedAction || c->actionId == gGizmoDoor.teleportAction))
        return 0;
    return c->playerControlled || c->hasPlayerSlot || (c->doorUseFlags & (1u << 17)) ? 1 : 0;
}

namespace {
// Twice the signed area of the triangle o, a, b in the x-z plane. Its sign tells on which side of
// the line from o to a the point b lies.
float Cross2(const float* o, const float* a, const float* b)
{
    return (a[0] - o[0]) * (b[2] - o[2]) - (a[2] - o[2]) * (b[0] - o[0]);
}

// Seen from above (x, z), edges included.
bool InTriangle(const float* p, const float* a, const float* b, const float* c)
{
    // The point is inside when no two signs disagree, so either winding works and a zero counts as
    // on the edge. For (0,0), (4,0), (0,4) and the point (1,1) the values are 4, 8 and 4, hence
    // inside.
    const float d1 = Cross2(a, b, p), d2 = Cross2(b, c, p), d3 = Cross2(c, a, p);
    const bool negative = d1 < 0.0f || d2 < 0.0f || d3 < 0.0f;
    const bool positive = d1 > 0.0f || d2 > 0.0f || d3 > 0.0f;
    return !(negative && positive);
}
} // namespace

// Tests one character's last movement against the doors. It does nothing while a level change is
// pending, so a second door cannot be used on the way out.
void Character_CheckDoors(GizmoDoorManager* manager, DoorCrosser* c)
{
    if (!manager || !c || Level_IsNoChangePending() == 0)
        return;
    // A refusal is passed on instead of returning here, because the crossing test must still run
    // to push a refused player back.
    const bool allowed = !GizmoDoor_DoorsRefused() && !c->doorBlocked;
    float previous[3], current[3];
    std::memcpy(previous, c->lastPosition, sizeof previous);
    std::memcpy(current, c->position, sizeof current);
    // Both ends are raised by the same amount, which shifts the tested step without tilting it.
    previous[1] += c->raise;
    current[1] += c->raise;
    GizmoDoor_ForEach(manager, [&](GizmoDoor* d) {
        // A network door is touched by standing on its approach area during an input request, now
        // or just before, with no crossing needed. The area is split along the line from corner 1
        // to corner 3 into two triangles. Bit 0 keeps the door from being touched twice in one
        // update.
        if (d->network && c->playerControlled && (c->inputRequest || c->inputRequestPrev) && !(d->networkTouchBits & 1)) {
            float point[3], corners[4][3];
            if (GizmoDoor_GetApproach(point, d, corners, nullptr, nullptr) &&
                (InTriangle(c->position, corners[0], corners[1], corners[3]) ||
                 InTriangle(c->position, corners[1], corners[2], corners[3]))) {
                d->networkTouchBits |= 1;
                return true;
            }
        }
        return GizmoDoor_CheckCrossing(d, c, allowed ? 1 : 0, previous, current) == 1;
    });
}

GizmoBase* GizmoDoorManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoDoor(); }

GizmoBase* GizmoDoorManager::CloneGizmo(WorldInfo* world, GizmoBase* templateGizmo, const float* position, uint16_t,
                                        uint16_t angleY, uint16_t, int32_t)
{
    // A template of another type, or a null one, yields no clone. The link record is not copied:
    // each door deletes its own, so a shared pointer would be freed twice.
    auto* from = dynamic_cast<GizmoDoor*>(templateGizmo);
    if (!world || !from)
        return nullptr;
    auto* g = dynamic_cast<GizmoDoor*>(GizmoManager::CreateGizmo(this, world, position, angleY, 0));
    if (!g)
        return nullptr;
    g->shape = from->shape;
    g->size = from->size;
    g->width = from->width;
    g->height = from->height;
    g->characterMask[0] = from->characterMask[0];
    g->characterMask[1] = from->characterMask[1];
    g->entryCount = from->entryCount;
    for (int32_t i = 0; i < from->entryCount && i < kDoorMaxEntries; ++i) {
        g->entries[i] = from->entries[i];
        std::memcpy(g->entries[i].position, from->position, sizeof from->position);
    }
    g->level = from->level;
    g->alternativeLevel = from->alternativeLevel;
    g->otherLevel = from->otherLevel;
    g->doorFlags = from->doorFlags;
    g->useEntryAngle = from->useEntryAngle;
    g->travelValue = from->travelValue;
    g->angleXDoor = from->angleXDoor;
    std::memcpy(g->cutsceneName, from->cutsceneName, sizeof g->cutsceneName);
    // Has to come last, since the corners derive from the shape, sizes and tilt copied above.
    g->Reset(world);
    return g;
}

GizmoProgress* GizmoDoorManager::CreateProgress(WorldInfo*)
{
    // One progress item is made per door. Saving and loading walk the doors through the same
    // GizmoDoor_ForEach, so the items pair up by order.
    int32_t n = 0;
    GizmoDoor_ForEach(this, [&](GizmoDoor*) { ++n; });
    return GizmoProgress_CreateActiveVisible(n);
}

void GizmoDoorManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { GizmoDoor_ForEach(this, f); });
}

void GizmoDoorManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { GizmoDoor_ForEach(this, f); });
}

// Sets the items to 1 as the starting state, skipping empty slots.
void GizmoDoor_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (!progress)
        return;
    for (int32_t i = 0; i < progress->count; ++i)
        if (progress->items[i])
            progress->items[i]->SetAll(1);
}

void Door_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Door", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoDoor_SetProgressDefaults;
    descriptor->hooks.flags = 0x1C0;
    // From here on Doors_SetupLevel and Doors_SetupArrival can find the door manager.
    GizmoDoor_TypeId = static_cast<int32_t>(typeIndex);
}

// Gives the AI graph a link through doors that lead to their own level, from the door to its first
// entry, or to the door itself if it has none. Both ends need a graph node below them.
void GizmoDoorManager::OnGraphBuilt(uint32_t graph)
{
    const int32_t here = GizmoDoor_CurrentLevel(world);
    int32_t n = 0;
    GizmoDoor_ForEach(this, [&](GizmoDoor* d) {
        if (GizmoDoor_GetDestLevel(d) != here)
            return;
        float a[3], b[3];
        std::memcpy(a, d->position, sizeof a);
        std::memcpy(b, d->entryCount > 0 ? d->entries[0].position : d->position, sizeof b);
        if (!GizmoAIGraph_DoorNodeBelow(graph, a) || !GizmoAIGraph_DoorNodeBelow(graph, b))
            return;
        char base[48], name[52];
        // The running number keeps doors of equal name apart: two doors called gate become gate_0
        // and gate_1, each with an _a and a _b locator.
        std::snprintf(base, sizeof base, "%s_%d", d->name, n++);
        std::snprintf(name, sizeof name, "%s_a", base);
        void* la = GizmoAIGraph_DoorLocator(graph, name, a, 0.1f, 0.0f);
        std::snprintf(name, sizeof name, "%s_b", base);
        void* lb = GizmoAIGraph_DoorLocator(graph, name, b, 0.25f, 0.0f);
        if (la && lb)
            GizmoAIGraph_DoorLink(la, lb, d);
    });
}

void GizmoDoorManager::Draw(WorldInfo*, float)
{
    constexpr float kTwoPi = 6.28318530718f;
    const float time = GizmoDoor_GameTime();
    // The marker stops wobbling while the game is paused.
    const bool frozen = gGameFramework && gGameFramework->frame.paused != 0;
    GizmoDoor_ForEach(this, [&](GizmoDoor* d) {
        if ((d->flags & kGizmoActive) && (d->doorFlags & kDoorShowsMarker)) {
            float m[16];
            RyMtxSetIdentity(m);
            RyMtxPreRotateY(m, d->markerAngles[1]);
            RyMtxPreRotateX(m, d->markerAngles[0]);
            RyMtxPreRotateZ(m, d->markerAngles[2]);
            if (!frozen) {
                // A slow wobble of about 4 degrees, one period every 3 seconds.
                const float p = std::fmod(time, 3.0f) / 3.0f * 65536.0f;
                const auto angle = [&](float a) { return std::sin(a / 65536.0f * kTwoPi); };
                // w swings twice in the 3 seconds and v once, starting a quarter turn ahead: at
                // time 0, w is 0 and v about -728, and at 0.375 seconds w is about -728. The mask
                // wraps negative values: -100 becomes 65436, and its negation equals +100 within a
                // full turn.
                const int32_t w = -(static_cast<int32_t>(std::floor(angle(2.0f * p) * 728.0f)) & 0xFFFF);
                const int32_t v = -(static_cast<int32_t>(std::floor(angle(p + 16384.0f) * 728.0f)) & 0xFFFF);
                RyMtxPreRotateY(m, w);
                RyMtxPreRotateX(m, v);
                RyMtxPreRotateZ(m, w);
            }
            m[12] = d->markerPosition[0];
            m[13] = d->markerPosition[1];
            m[14] = d->markerPosition[2];
            // Keeps the stored matrix equal to what is drawn, wobble included.
            std::memcpy(d->markerMatrix, m, sizeof m);
            Game_DrawThing(world, kDoorMarkerThing, m);
            // Tried again at each draw until the hook exists and returns something other than -1.
            if (d->markerEmitter == -1 && gGizmoDoor.startMarkerEmitter)
                d->markerEmitter = gGizmoDoor.startMarkerEmitter(d->markerPosition);
        }
        float point[3], corners[4][3];
        // Only doors with an approach area get the outline and the name.
        if (!GizmoDoor_GetApproach(point, d, corners, nullptr, nullptr))
            return;
        RyPrimDrawLineLoop(&corners[0][0], 4, 0x80006000u, 1); // (0, 0.75, 0, 1) x 128 as ARGB
        // The door's name, grey, marked while it is touched.
        char text[40];
        std::snprintf(text, sizeof text, (d->networkTouchBits & 1) ? "-%s-" : "%s", d->name);
        WorldText_AddSimple(text, point, 0.75f, nullptr, 0.0f, 128, 128, 128, 135, 0.0f);
    });
}

DoorPlacement gDoorPlacements[8];

namespace {
constexpr uint16_t kDoorSameLevelTeleport = 0x20;

// Players 1 to 8 on the arrival door: the approach corners of a network door, else its entries in turn.
void FillPlacements(GizmoDoor* arrival)
{
    if (!arrival)
        return;
    float point[3];
    if (GizmoDoor_GetApproach(point, arrival, theDoorSystem.approachCorners, nullptr, nullptr)) {
        // There are four corners for eight players, so players 5 to 8 share those of players 1 to
        // 4. The cast wraps the negated angle: 0x4000 becomes 0xC000.
        for (int32_t i = 0; i < 8; ++i)
            gDoorPlacements[i] = {theDoorSystem.approachCorners[i % 4], static_cast<uint16_t>(-arrival->angleY)};
        return;
    }
    // Also guards the remainder below against a division by zero. Earlier placements stay as they
    // were.
    if (arrival->entryCount <= 0)
        return; // no entries: no placements
    for (int32_t i = 0; i < 8; ++i) {
        // With three entries, the eight players get entries 0, 1, 2, 0, 1, 2, 0, 1.
        const DoorEntry& e = arrival->entries[i % arrival->entryCount];
        gDoorPlacements[i] = {e.position, static_cast<uint16_t>(e.angle)};
    }
}

// Valid once the spline's points or its name for the next level are known.
void FillRecord(DoorSystem* r, GizmoDoor* door, int32_t here)
{
    // Cleared first, so the early return below leaves the record invalid.
    r->valid = 0;
    if (door->spline) {
        GizmoDoor_SplinePoints(door->spline, r->point0, r->point1);
    } else {
        // Without a spline at hand its name is carried over, and DoorDest_ResolveSpline looks it
        // up in the next level. That needs a name and a door whose main level is another one.
        if (!door->splineName[0] || door->level == here)
            return;
        std::memcpy(r->splineName, door->splineName, sizeof r->splineName);
    }
    r->valid = 1;
    r->travelWord = r->travelWordCopy = door->travelWord;
    r->blendTime = door->travelBlend;
    r->cameraBlend = (door->doorFlags & kDoorCameraBlend) ? 1 : 0;
}

int32_t HereOf(GizmoDoor* door)
{
    WorldInfo* world = door && door->manager ? static_cast<GizmoDoorManager*>(door->manager)->world : nullptr;
    return GizmoDoor_CurrentLevel(world);
}

void SetTravelRecord(GizmoDoor* door, int32_t here)
{
    theDoorSystem.doorValue = door->travelValue;
    FillRecord(&theDoorSystem, door, here);
}
} // namespace

// How many leading entries of the traveller arrays in theDoorSystem are filled;
// DoorTravel_GatherTravellers stops at two.
uint16_t gDoorTravellerCount = 0;

void DoorDest_Clear(DoorSystem* r)
{
    if (!r)
        return;
    r->usedDoor = nullptr;
    r->doorValue = -1;
}

// A null door just invalidates the record.
void DoorDest_Set(DoorSystem* r, GizmoDoor* door)
{
    if (!r)
        return;
    r->valid = 0;
    if (door)
        FillRecord(r, door, HereOf(door));
}

// Meant for the world in which the spline lives. The name is used up by the first call, so a
// repeated call returns at once; a spline that is not found makes the record invalid.
void DoorDest_ResolveSpline(DoorSystem* r, WorldInfo* world)
{
    if (!r || !r->splineName[0])
        return;
    r->spline = GizmoDoor_FindSpline(world, r->splineName);
    if (r->spline)
        GizmoDoor_SplinePoints(r->spline, r->point0, r->point1);
    else if (!r->spline)
        r->valid = 0;
    r->splineName[0] = 0;
}

void DoorTravel_ClearTravellers() { gDoorTravellerCount = 0; }

void DoorTravel_GatherTravellers()
{
    gDoorTravellerCount = 0;
    // Two passes over the slots, players first, so companions only get the places that players
    // leave free. With one active player and two companions, the player and the first eligible
    // companion are kept.
    for (const bool players : {true, false})
        for (int32_t slot = 0; slot < 8 && gDoorTravellerCount < 2; ++slot) {
            DoorTraveller t;
            if (!GizmoDoor_SlotCharacter(slot, &t) || !t.active ||
                t.playerControlled != players)
                continue;
            // These type flags exclude a character on foot only. A rider is kept and recorded
            // below as the type it rides.
            if (!t.riding && (t.typeFlags & 0x40002000u))
                continue;
            theDoorSystem.travellerTypeIds[gDoorTravellerCount] = t.riding ? t.riddenTypeId : t.typeId;
            theDoorSystem.travellerSlots[gDoorTravellerCount] = t.playerIndex;
            ++gDoorTravellerCount;
        }
}

// The game's guide follows door uses; without a guide nobody is told.
static void TellGuide(GizmoDoor* door, void* character)
{
    if (gGuideManager)
        gGuideManager->OnDoorUsed(door, static_cast<CharacterInstance*>(character));
}

// Carries out a door use: it reports the use, then teleports, opens a choice, starts a cutscene or
// requests a level change. It does nothing while a change is pending or when a needed second
// player is absent. A nonzero mainLevel skips the level choice and prefers the door's main level.
void GizmoDoor_Enter(GizmoDoor* door, WorldInfo* world, void* character, int32_t, int32_t noCutscene, int32_t mainLevel)
{
    if (!door || Level_IsNoChangePending() == 0)
        return;
    if ((door->doorFlags & kDoorNeedsTwoPlayers) && !(GizmoDoor_TwoPlayers()))
        return;
    if (gGizmoDoor.enter)
        gGizmoDoor.enter(door, world, character);
    const int32_t here = GizmoDoor_CurrentLevel(world);
    // Recorded for each accepted use, whereas the arrival name further down is set only for a door
    // that really starts to travel.
    RyStrNCpy(theDoorSystem.usedDoorName, door->name, sizeof theDoorSystem.usedDoorName);
    door->wasUsed = 1;
    const bool builderLevel = here >= 0 && (GizmoDoor_LevelFlags84(here) & 0x2);
    // In a builder level the builder decides how the run ends; the door never travels.
    if (builderLevel)
        Builder_OnExitDoor(theBuilderEditor, world, static_cast<CharacterInstance*>(character), door);
    const bool travel = !builderLevel && door->level != -1;
    // This kind of door moves the character to the first entry at once and leaves the travel state
    // in theDoorSystem alone. Without entries the character stays where it is.
    if (travel && character && (door->doorFlags & kDoorSameLevelTeleport) && door->level == here) {
        if (door->entryCount > 0)
            Door_TeleportCharacter(static_cast<CharacterInstance*>(character), door->entries[0].position,
                                   door->entries[0].angle, door->useEntryAngle == 1);
        return;
    }
    if (travel) {
        int32_t dest = GizmoDoor_GetDestLevel(door);
        Characters_PrepareForDoorTravel(world, static_cast<CharacterInstance*>(character), dest);
        GizmoDoor* arrival = door;
        // The game keeps no destination choice for a network: a network door without one stays.
        if (door->network)
            return;
        // The arrival door is looked up by this same name in the next level, so the doors at both
        // ends must be named alike.
        RyStrNCpy(theDoorSystem.arrivalDoorName, door->name, sizeof theDoorSystem.arrivalDoorName);
        TellGuide(door, character);
        DoorTravel_GatherTravellers();
        if (character && gGizmoDoor.stopsAfterTravellers && gGizmoDoor.stopsAfterTravellers(character))
            return;
        const auto progressOf = [](int32_t level) {
            return level >= 0 ? GizmoDoor_LevelProgress(level) : -1;
        };
        const int32_t mainProgress = progressOf(door->level), otherProgress = progressOf(door->otherLevel);
        // The choice is offered only when both levels have bit 0 of their progress set. The
        // negative checks matter, since -1 would pass the bit test.
        if ((door->doorFlags & kDoorByProgress) && door->otherLevel >= 0 &&
            mainProgress >= 0 && (mainProgress & 1) && otherProgress >= 0 && (otherProgress & 1) && !mainLevel &&
            gGizmoDoor.openLevelChoice) {
            FillPlacements(arrival);
            gGizmoDoor.openLevelChoice(world, door, door->level, door->otherLevel);
            SetTravelRecord(door, here);
        } else if (GizmoDoor_StartCutscene(world, door, noCutscene)) {
            // The cutscene has taken over, so no level change is requested here; only the travel
            // record is prepared.
            SetTravelRecord(door, here);
        } else {
            dest = GizmoDoor_GetDestLevel(door);
            // Overrides the other and alternative levels, but not a destination that is the
            // current level.
            if (mainLevel && dest != here)
                dest = door->level;
            if (dest == here) {
                // No new level will be set up to call GizmoDoor_SetupArrival, so the placements
                // are filled right away.
                FillPlacements(arrival);
                theDoorSystem.sameArea = 1;
                TellGuide(door, character);
            } else {
                if (noCutscene)
                    theDoorSystem.menuFlag = 1;
                // The hook may replace the destination, so the level request and the area
                // comparison must come after it.
                if (gGizmoDoor.areaEntryMenu)
                    dest = gGizmoDoor.areaEntryMenu(world, door, dest);
                // An index without a level record requests no change.
                if (LevelRecord* record = Level_FindByIndex(dest))
                    Level_RequestChange(record, -1, -1);
                // 255 stands for no area, so two levels without one do not count as sharing an
                // area.
                const int32_t hereArea = here >= 0 ? GizmoDoor_LevelArea(here) : 255;
                const int32_t destArea = dest >= 0 ? GizmoDoor_LevelArea(dest) : 255;
                theDoorSystem.sameArea = hereArea != 255 && hereArea == destArea ? 1 : 0;
            }
            SetTravelRecord(door, here);
        }
    }
    // The game keeps no transition word for the door's bit 0x8.
    theDoorSystem.usedDoor = door;
}

// Returns 1 when the arrival door was found, even if it offers no placements. A name that no door
// bears is cleared, so later set-ups do not search for it again.
int32_t GizmoDoor_SetupArrival(GizmoDoorManager* manager)
{
    if (!manager || !theDoorSystem.arrivalDoorName[0])
        return 0;
    GizmoDoor* arrival = GizmoDoorManager_FindByName(manager, theDoorSystem.arrivalDoorName);
    if (!arrival) {
        theDoorSystem.arrivalDoorName[0] = 0;
        return 0;
    }
    theDoorSystem.menuFlag = 0;
    FillPlacements(arrival);
    return 1;
}

int32_t Doors_SetupArrival(int32_t, WorldInfo* world)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(world);
    auto* manager = sys && GizmoDoor_TypeId >= 0 ? dynamic_cast<GizmoDoorManager*>(GizmoSys_GetManager(sys, GizmoDoor_TypeId))
                                                 : nullptr;
    // Only fills in a missing world; one set earlier is kept.
    if (manager && !manager->world)
        manager->world = world;
    return GizmoDoor_SetupArrival(manager);
}
