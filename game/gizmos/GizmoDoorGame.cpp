/*
 * Connects doors to the rest of the game: it reads the level, character, cutscene and spline
 * tables for them and carries out teleports, fades and player placement. The look-ups share one
 * convention: a missing table, an index out of range or a null world yields a neutral answer
 * (null, false, 0, -1, or 255 for an area) instead of an error. A door's cutscene is tried by
 * StartDoorCutscene, which either queues it, begins a fade first, or declines. On arrival,
 * Doors_PlaceArrivals copies the placements found at the door over the players' start points and
 * then resolves the travel record's spline.
 */
#include "game/gizmos/GizmoDoorGame.h"

#include "game/actions/ActionTypes.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/characters/CharacterBody.h"
#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterRelease.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/cutscenes/CutsceneLookups.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/levels/GuideManager.h"
#include "game/levels/LevelSelection.h"
#include "game/basics/GameRandom.h"
#include "game/characters/GroundProbe.h"
#include "game/app/PlayModes.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/rycore/rystring.h"

#include <cstdint>

namespace {

constexpr uint32_t kLevel2KeepsCutscenes = 0x40;
constexpr uint32_t kLevel2PriorityExit = 0x8000000 | 0x200;
// ScreenFade_SetCurrent takes this by address, so it lives at namespace scope, where the pointer
// stays valid after the caller returns.
constexpr int32_t kDoorFadeType = 6;

const LevelRecord* LevelAt(int32_t index) { return gLevels && index >= 0 && index < gLevelCount ? &gLevels[index] : nullptr; }

// The progress byte of a level's record (bit 0 completed in plain play); -1 without a progress table.
int32_t ProgressByte(int32_t index)
{
    if (!gLevelBestTimes || index < 0 || index >= gLevelBestTimeCount)
        return -1;
    return int32_t(gLevelBestTimes[index].flags >> 24);
}

// The name "None", in any case, counts as no cutscene, just like an empty or null name.
LevelCutscene* WorldCutscene(WorldInfo* world, const char* name)
{
    return world && world->cutscenes && name && name[0] && RyStrICmp(name, "None") != 0
               ? ObjList_FindByName(world->cutscenes, name)
               : nullptr;
}

} // namespace

bool GizmoDoor_QueueCutscene(WorldInfo* world, const char* name)
{
    LevelCutscene* cutscene = WorldCutscene(world, name);
    return cutscene && Cutscene_Queue(cutscene, world->cutscenes, name);
}

namespace {

// The door's cutscene instead of the level change: skipped in a level that
// keeps its cutscenes when the door leads to its other level; a door that
// fades first starts the fade and leaves the cutscene to its manager.
bool StartDoorCutscene(WorldInfo* world, GizmoDoor* door, int32_t noCutscene)
{
    const LevelRecord* here = world ? world->level : nullptr;
    // The test for otherLevel >= 0 matters because -1 means no other level; without it a
    // destination of -1 would compare equal and suppress the cutscene. With otherLevel 12 and a
    // destination of 12 the answer is false.
    if (here && (here->flags2 & kLevel2KeepsCutscenes) && door->otherLevel >= 0 &&
        GizmoDoor_GetDestLevel(door) == door->otherLevel)
        return false;
    LevelCutscene* cutscene = WorldCutscene(world, door->cutsceneName);
    // noCutscene is tested ahead of the fade branch, so it suppresses the fade as well as the
    // cutscene.
    if (!cutscene || noCutscene || ((door->doorFlags & kDoorFadeWaits) && !door->fadePending))
        return false;
    if (door->doorFlags & kDoorFadeFirst) {
        // A fade already in motion is left to run; restarting it on a repeated call would set it
        // back.
        if (!ScreenFade_IsMoving(&gScreenFadeTable)) {
            ScreenFade_SetCurrent(&gScreenFadeTable, &kDoorFadeType, 0);
            ScreenFade_Start(&gScreenFadeTable, 2);
            ScreenFade_SetRate(&gScreenFadeTable, 0.65f);
        }
        // True is returned although nothing has been queued yet; fadePending records that the door
        // is waiting on its fade.
        door->fadePending = 1;
        return true;
    }
    return Cutscene_Queue(cutscene, world->cutscenes, door->cutsceneName) != nullptr;
}

} // namespace

// On false, out is left untouched, so the caller must not read it. A ridden character is reported
// only when bit 0 of riding is set and the controller pointer is not null.
bool GizmoDoor_SlotCharacter(int32_t slot, DoorTraveller* out)
{
    const CharacterInstance* c = slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
    if (!c)
        return false;
    const CharacterInstance* ridden = (c->riding & 1) ? c->typeBlock.controller : nullptr;
    out->active = (c->stateFlags & 0x2) != 0;
    out->playerControlled = (c->stateFlags & kCharPlayerControlled) != 0;
    out->riding = ridden != nullptr;
    out->riddenTypeId = ridden ? uint16_t(ridden->typeId) : 0;
    out->typeId = uint16_t(c->typeId);
    out->typeFlags = c->entry ? c->entry->kindFlags : 0;
    out->playerIndex = uint8_t(c->playerIndex);
    return true;
}

// Case is ignored and the first match wins; a null name ends the loop at once and gives -1.
int32_t GizmoDoor_FindLevel(const char* name)
{
    for (int32_t i = 0; name && gLevels && i < gLevelCount; ++i)
        if (RyStrICmp(gLevels[i].name, name) == 0)
            return i;
    return -1;
}

const char* GizmoDoor_LevelName(int32_t i) { return gLevels && i >= 0 && i < gLevelCount ? gLevels[i].name : nullptr; }

int32_t GizmoDoor_LevelProgress(int32_t i) { return ProgressByte(i); }

int32_t GizmoDoor_LevelArea(int32_t i) { return LevelAt(i) ? LevelAt(i)->areaIndex : 255; }

// 255 stands for no area, so only 0 to 254 pass through: 254 stays 254, while -1 and 300 both
// become 255.
int32_t GizmoDoor_CurrentArea(WorldInfo* world)
{
    return world && world->areaIndex >= 0 && world->areaIndex < 255 ? world->areaIndex : 255;
}

void* GizmoDoor_FindSpline(WorldInfo* world, const char* name)
{
    return world && world->levelScene && name && name[0] ? RySceneFindSpline(world->levelScene, name) : nullptr;
}

// Takes only the first two points and writes nothing on false. The cast is unchecked, so the
// handle must be a RySceneSpline.
bool GizmoDoor_SplinePoints(void* spline, float* first, float* second)
{
    const auto* s = static_cast<const RySceneSpline*>(spline);
    if (!s || s->points.count < 2 || !s->points.data)
        return false;
    const RyPoint3& a = s->points.data[0];
    const RyPoint3& b = s->points.data[1];
    first[0] = a.x, first[1] = a.y, first[2] = a.z;
    second[0] = b.x, second[1] = b.y, second[2] = b.z;
    return true;
}

int32_t GizmoDoor_CurrentLevel(WorldInfo* world) { return world ? world->levelIndex : -1; }

// The index is also capped at 64 entries, as many as the bits in a door's two 32-bit mask words,
// so index 64 gives null even when the character list is longer.
const char* GizmoDoor_CharacterName(int32_t i)
{
    return gCharList && i >= 0 && i < gCharListCount && i < kDoorCharacterTable ? gCharList[i].name : nullptr;
}

void Door_TeleportCharacter(CharacterInstance* c, const float* position, int32_t angle, bool useAngle)
{
    if (!c || !position)
        return;
    Character_SetPosition(c, position);
    c->velocity[0] = c->velocity[2] = 0.0f;
    Character_UpdateCentrePoint(c);
    // The cast wraps the angle to 16 bits, so -1 becomes 65535. Without an entry angle the yaw is
    // random.
    const uint16_t yaw = useAngle ? uint16_t(angle) : uint16_t(Game_Random());
    c->yaw = c->creationYaw = yaw;
    // A locked facing keeps its old direction even though the body's yaw changes.
    if (!c->facingLock)
        c->facingYaw = yaw;
    if (useAngle) {
        // Placed at the entry, it lets go of what it used and starts afresh.
        Character_DetachFromGizmos(c, 1);
        Character_ResetActionState(c);
    } else {
        c->velocity[1] = 0.0f;
    }
    // The view follows the jump over a second.
    GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 0);
}

// Acts on every active player slot, not just the character that used the door; both named-type
// arguments are ignored.
void Characters_PrepareForDoorTravel(WorldInfo*, CharacterInstance*, int32_t)
{
    for (int32_t i = 0; i < kMaxPlayers; ++i) {
        CharacterInstance* c = PlayerSlots[i];
        if (!c || !(c->stateFlags & 0x2))
            continue;
        Character_DetachFromGizmos(c, 1);
        Character_ResetActionState(c);
    }
}

void Doors_PlaceArrivals()
{
    WorldInfo* world = gCurrentWorld;
    // Without an arrival door the start points keep their values, and so does any slot whose
    // placement has no position. The bound of 8 is the size of gDoorPlacements.
    if (Doors_SetupArrival(0, world))
        for (int32_t i = 0; i < kMaxPlayers && i < 8; ++i)
            if (gDoorPlacements[i].position) {
                gPlayerStartPoints[i].position = gDoorPlacements[i].position;
                gPlayerStartPoints[i].yaw = gDoorPlacements[i].angle;
            }
    DoorDest_ResolveSpline(&theDoorSystem, world);
}

// Players 1 and 2 changing form by potion may not leave through doors.
bool GizmoDoor_DoorsRefused()
{
    const int32_t potion = ActionType_FindByName("Potion Transformation");
    // The potion >= 0 condition skips the loop when the action is not found; otherwise a character
    // whose action id is -1 would match and doors would be refused.
    for (int32_t i = 0; i < 2 && potion >= 0; ++i)
        if (PlayerSlots[i] && PlayerSlots[i]->typeBlock.action.id == potion)
            return true;
    return false;
}

bool GizmoDoor_TwoPlayers()
{
    return Players_TwoActive() != 0;
}

// A cutscene level (intro, midtro or outro) counts as the level it leads to.
int32_t GizmoDoor_CutsceneLevel(int32_t i)
{
    const LevelRecord* r = LevelAt(i);
    return r && (r->flags & (kLevelIntro | kLevelMidtro | kLevelOutro)) ? r->introTarget : -1;
}

bool GizmoDoor_PriorityLevel(int32_t i)
{
    return LevelAt(i) && (LevelAt(i)->flags2 & kLevel2PriorityExit);
}

bool GizmoDoor_LevelKeepsCutscene(WorldInfo* world)
{
    return world && world->level && (world->level->flags2 & kLevel2KeepsCutscenes);
}

float GizmoDoor_GameTime()
{
    return gGameTimers.play.time;
}

bool GizmoDoor_StartCutscene(WorldInfo* world, GizmoDoor* door, int32_t noCutscene)
{
    return StartDoorCutscene(world, door, noCutscene);
}

uint32_t GizmoDoor_LevelFlags84(int32_t i)
{
    return LevelAt(i) ? LevelAt(i)->flags2 : 0;
}
