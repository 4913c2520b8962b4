/*
 * Keeps the player slots, the table of player types and the start points as globals, and answers
 * questions about them. Players_InitSlots makes the records and adaptors, Players_BindAdaptors
 * ties each adaptor to its slot, and the queries then read whatever character the slot holds at
 * that moment. Activity is mostly judged by the player-controlled flag, which
 * Character_SetPlayerFlag changes. Types flow from the slots through Players_RecordCurrentTypes
 * into the table, and Players_SelectStoredTypes brings remembered ones back. The table has two
 * records while there are eight slots, so loops over both are bounded by each.
 */
#include "game/characters/Players.h"

#include "game/chartypes/CharCollection.h"
#include "game/camera/CameraNeighbours.h"
#include "game/camera/GameCamera.h"
#include "game/camera/SockRules.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/app/GameQueries.h"
#include "game/front-end/AreaLoading.h"
#include "game/levels/LevelStart.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameRandom.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "game/chartypes/CharRecords.h"

#include <cstring>
#include <new>

CharacterInstance* PlayerSlots[kMaxPlayers] = {};
int32_t gPlayerCount = 0;
PlayerTable gPlayerTable;
uint32_t PlayerColours[kMaxPlayers] = {};
const float kPlayerStartZero[3] = {0.0f, 0.0f, 0.0f};
PlayerStartPoint gPlayerStartPoints[kMaxPlayers];
PlayerHudEffect gPlayerHudEffects[kMaxPlayers];
CharacterInstance* PlayerFocus1 = nullptr;
CharacterInstance* PlayerFocus2 = nullptr;
SplitScreenCharacterAdaptor* gSplitScreenAdaptors[kMaxPlayers] = {};
const uint16_t* (*gCameraZoneFlags)(int32_t zone) = nullptr;
void (*gLocationQuery)(const float* point, PlayerLocation* out) = nullptr;
// Zero switches off the animation test at the end of CharType_CanTarget.
int16_t gTargetingAnimation = 96;
const char* gStoredTypeBLevel = "";
int32_t gVehicleAreaFlag = 0;
int32_t gBonusAreaFlag = 0;
int32_t gTypeRecordSuspended = 0;

namespace {

uint8_t gSlotBlocks[kMaxPlayers][56];
// The last start point handed out; -1 makes the next call begin at point 0.
int32_t gStartCursor = -1;

// The records and adaptors live until the program ends.
struct PlayersAtExit {
    // Players_FreeSlots nulls what it deletes, so this does nothing more if the slots were already
    // freed.
    ~PlayersAtExit() { Players_FreeSlots(&gPlayerTable); }
} gPlayersAtExit;

// Accepts null, so callers can pass an empty slot directly.
bool ActivePlayer(const CharacterInstance* c) { return c && (c->stateFlags & kCharPlayerControlled); }

// A player's character, or what it rides while it rides.
CharacterInstance* FocusOf(CharacterInstance* c) { return (c->riding & 1) ? c->typeBlock.controller : c; }

// A point without a position borrows that of point 0. The index must already be within 0 to 7.
const float* StartPosition(int32_t i)
{
    const float* p = gPlayerStartPoints[i].position;
    return p ? p : gPlayerStartPoints[0].position;
}

} // namespace

// ---- adaptors ----------------------------------------------------------

int32_t SplitScreenCharacterAdaptor::HasCharacter() { return slot && *slot && (*slot)->entry ? 1 : 0; }
// Returns the masked flag bit, so test it against zero, not 1. This and the getters below read
// through the slot unchecked: call them only after HasCharacter has returned 1.
int32_t SplitScreenCharacterAdaptor::IsActive() { return (*slot)->stateFlags & kCharInUse; }
const float* SplitScreenCharacterAdaptor::GetFocusPoint() { return (*slot)->centre; }

int32_t SplitScreenCharacterAdaptor::InFlaggedZone()
{
    // Zone 255 is answered with 0 before the lookup, as is a missing world or lookup function.
    const uint8_t zone = (*slot)->zone.zone;
    if (!gCurrentWorld || zone == 255 || !gCameraZoneFlags)
        return 0;
    const uint16_t* flags = gCameraZoneFlags(zone);
    return flags && (*flags & 0x8) ? 1 : 0;
}

// Asks the camera's own record of the player instead of reading the character's zone, so a
// character with a negative playerIndex gives false.
bool Character_InFlaggedZone(const CharacterInstance* c)
{
    CamPlayer p;
    return c && c->playerIndex >= 0 && GameCamN_GetPlayer(c->playerIndex, &p) && p.present &&
           GameCam_CharInFlaggedZone(p);
}

bool Character_CameraEye(const CharacterInstance* c, float out[3])
{
    // A character without a player index is seen through camera 0. A null character, or no camera,
    // returns false and leaves out untouched.
    const GameCamera* camera = c ? GameCam_Get(c->playerIndex >= 0 ? c->playerIndex : 0) : nullptr;
    if (!camera)
        return false;
    std::memcpy(out, camera->eye, sizeof camera->eye);
    return true;
}

// The zone byte is read as signed, so 255 comes back as -1.
int32_t SplitScreenCharacterAdaptor::GetZone() { return static_cast<int8_t>((*slot)->zone.zone); }
int32_t SplitScreenCharacterAdaptor::GetPlayerIndex() { return (*slot)->playerIndex; }

// ---- table -------------------------------------------------------------

SplitScreenCharacterAdaptor* Players_InitSlots(PlayerTable* table)
{
    PlayerColours[0] = 0xFF7F0080u;
    PlayerColours[1] = 0x00FF0080u;
    for (int32_t i = 2; i < kMaxPlayers; ++i)
        PlayerColours[i] = 0xFFFF0080u;
    if (table) {
        // The count stays 2 even if the allocation below fails, which is why users of the table
        // test records as well.
        table->count = 2;
        // Calling this again keeps the array and only resets its contents, so pointers to records
        // stay valid while the remembered types are lost.
        if (!table->records)
            table->records = new (std::nothrow) PlayerInfo[2];
        for (int32_t i = 0; table->records && i < 2; ++i)
            table->records[i] = PlayerInfo{-1, -1, -1, PlayerColours[i], 0.0f};
    }
    for (PlayerHudEffect& e : gPlayerHudEffects)
        e = PlayerHudEffect{};
    SplitScreenCharacterAdaptor* last = nullptr;
    for (SplitScreenCharacterAdaptor*& a : gSplitScreenAdaptors) {
        if (!a)
            a = new (std::nothrow) SplitScreenCharacterAdaptor;
        if (a)
            last = a;
    }
    // Null only if none of the eight adaptors could be allocated.
    return last;
}

// Clearing the pointers and the count lets this run twice, and lets Players_InitSlots build
// everything anew afterwards.
void Players_FreeSlots(PlayerTable* table)
{
    if (table) {
        delete[] table->records;
        table->records = nullptr;
        table->count = 0;
    }
    for (SplitScreenCharacterAdaptor*& a : gSplitScreenAdaptors) {
        delete a;
        a = nullptr;
    }
}

// An adaptor gets the address of the slot, not the character in it, so it follows later changes of
// character without being bound again. Adaptors must exist first; missing ones are skipped.
void Players_BindAdaptors()
{
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        if (gSplitScreenAdaptors[i])
            gSplitScreenAdaptors[i]->slot = &PlayerSlots[i];
}

PlayerInfo* PlayerInfo_At(PlayerTable* table, int32_t i)
{
    // Also covers a character's playerIndex of -1, so callers can pass it without checking.
    if (!table || !table->records || i < 0 || i >= table->count)
        return nullptr;
    return &table->records[i];
}

void* Player_GetSlotBlock(int32_t i) { return i >= 0 && i < kMaxPlayers ? gSlotBlocks[i] : nullptr; }

void Players_UpdateFocus()
{
    if (ActivePlayer(PlayerSlots[0])) {
        PlayerFocus1 = FocusOf(PlayerSlots[0]);
        PlayerFocus2 = ActivePlayer(PlayerSlots[1]) ? FocusOf(PlayerSlots[1]) : nullptr;
    } else if (ActivePlayer(PlayerSlots[1])) {
        // A lone second player takes the first focus, so code that follows PlayerFocus1 still has
        // a character.
        PlayerFocus1 = FocusOf(PlayerSlots[1]);
        PlayerFocus2 = nullptr;
    } else {
        PlayerFocus1 = nullptr;
    }
    if (float* value = Game_Player2ActiveValue())
        *value = PlayerFocus2 ? 1.0f : 0.0f;
}

void Players_UpdateMainCharacters() { Players_UpdateFocus(); }

int32_t Players_CountFlag200()
{
    int32_t n = 0;
    for (CharacterInstance* c : PlayerSlots)
        n += ActivePlayer(c) ? 1 : 0;
    return n;
}

int32_t Players_TwoActive() { return ActivePlayer(PlayerSlots[0]) && ActivePlayer(PlayerSlots[1]) ? 1 : 0; }

// Searches in slot order and no further than the table's count; a null table gives null.
CharacterInstance* Players_FirstActive(const PlayerTable* table)
{
    const int32_t n = table ? table->count : 0;
    for (int32_t i = 0; i < n && i < kMaxPlayers; ++i)
        if (ActivePlayer(PlayerSlots[i]))
            return PlayerSlots[i];
    return nullptr;
}

CharacterInstance* Players_GetFirstCharacter(const PlayerTable* table) { return Players_FirstActive(table); }

int32_t Players_NoneActive(const PlayerTable* table) { return Players_FirstActive(table) ? 0 : 1; }

// An idle time equal to the limit counts as idle. An absent or empty table gives 1, since no
// record contradicts it.
int32_t Players_AllIdleFor(const PlayerTable* table, float seconds)
{
    const int32_t n = table && table->records ? table->count : 0;
    for (int32_t i = 0; i < n; ++i)
        if (table->records[i].idleTime < seconds)
            return 0;
    return 1;
}

// Returns the first active player in slot order within the distance, not the nearest. With a limit
// of 25 and squared distances of 16 and 4, slot 0 wins and 16 is written. The limit itself is
// outside, and outDistSqr is left alone when nobody is found.
CharacterInstance* Players_FindNear(const float* point, float distSqr, float* outDistSqr)
{
    for (CharacterInstance* c : PlayerSlots) {
        if (!ActivePlayer(c) || !point)
            continue;
        const float d = RyVecDistSqr(point, c->centre, nullptr);
        if (d < distSqr) {
            if (outDistSqr)
                *outDistSqr = d;
            return c;
        }
    }
    return nullptr;
}

CharacterInstance* Player_FindNearPoint(const float* point, float distSqr, float* outDistSqr)
{
    return Players_FindNear(point, distSqr, outDistSqr);
}

int32_t Players_GetCentre(float* out, PlayerLocation* location)
{
    const bool anyActive = Players_CountFlag200() > 0;
    float sum[3] = {};
    int32_t n = 0;
    for (int32_t i = 0; i < gPlayerTable.count && i < kMaxPlayers; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        // When nobody is active, the character in slot 0 stands in, so the centre still exists
        // while players are dropped out.
        if (!c || !(ActivePlayer(c) || (!anyActive && i == 0)))
            continue;
        for (int32_t k = 0; k < 3; ++k)
            sum[k] += c->position[k];
        ++n;
    }
    if (!n) {
        // With no one to average, only this byte marks the location as unset; out keeps its old
        // contents.
        if (location)
            location->bytes[1] = -1;
        return 0;
    }
    for (int32_t k = 0; k < 3; ++k)
        out[k] = sum[k] / static_cast<float>(n);
    if (location && gLocationQuery)
        gLocationQuery(out, location);
    return 1;
}

const float* Player_GetStartPoint(const CharacterInstance* c)
{
    if (!c)
        return StartPosition(0);
    // As an unsigned byte, -1 becomes 255 and fails the test below, so a non-player falls back to
    // its own index. Index 10, for example, shares start point 2.
    const uint32_t player = static_cast<uint8_t>(c->playerIndex);
    const int32_t i = player < 8 ? static_cast<int32_t>(player) : c->index;
    return StartPosition(i % 8);
}

const float* Players_NextStartPoint()
{
    // Steps 0 to 7 and then back to 0: from 7 the test holds and the cursor restarts.
    gStartCursor = gStartCursor > 6 ? 0 : gStartCursor + 1;
    return StartPosition(gStartCursor);
}

void Players_ResetStartCursor() { gStartCursor = -1; }

int32_t Players_UsesType(const PlayerTable* table, int32_t typeId, int32_t which)
{
    const int32_t n = table && table->records ? table->count : 0;
    for (int32_t i = 0; i < n; ++i) {
        const PlayerInfo& r = table->records[i];
        const bool cur = r.currentType == typeId, a = r.rememberedA == typeId, b = r.rememberedB == typeId;
        // which selects the field: 1 current, 2 remembered A, 3 remembered B, 4 any of them. Other
        // values match nothing.
        if ((which == 1 && cur) || (which == 2 && a) || (which == 3 && b) || (which == 4 && (cur || a || b)))
            return 1;
    }
    return 0;
}

int32_t PlayerTable_HasType(const PlayerTable* table, int32_t typeId, int32_t which)
{
    return Players_UsesType(table, typeId, which);
}

CharacterInstance* Players_PickRandom()
{
    CharacterInstance* active[kMaxPlayers];
    uint32_t n = 0;
    for (CharacterInstance* c : PlayerSlots)
        if (ActivePlayer(c))
            active[n++] = c;
    if (!n)
        return nullptr;
    const uint32_t r = Game_Random() & 0xFFFFu;
    // The divisor is just above 65535 / n, which keeps the result below n. For three players it is
    // 21846, so 65535 gives index 2.
    const uint32_t i = r / (65535u / n + 1u);
    return active[i < n ? i : n - 1];
}

// Writes through the counter pointer, so it clears the record the character is attached to. Level
// creation therefore calls it after attaching the records, and skips it when restoring.
void Players_ResetCoins()
{
    for (int32_t i = 0; i < 2; ++i)
        if (PlayerSlots[i] && PlayerSlots[i]->typeBlock.coinCounter)
            *PlayerSlots[i]->typeBlock.coinCounter = 0;
}

void Character_SetPlayerFlag(CharacterInstance* c, int32_t on)
{
    if (!c)
        return;
    // Only bit 0 of on counts, moved to bit 9: passing 2 would clear the flag.
    c->stateFlags = (c->stateFlags & ~kCharPlayerControlled) | ((static_cast<uint32_t>(on) & 1u) << 9);
    // The script group follows player control.
    Party_UpdateCharacterFlags(c, (c->stateFlags & kCharPlayerControlled) ? 1 : 0);
    // Taking control restarts the idle clock. The record is found by playerIndex, so that must be
    // set before this call.
    if ((c->stateFlags & kCharPlayerControlled) && gPlayerTable.count >= 1)
        if (PlayerInfo* r = PlayerInfo_At(&gPlayerTable, c->playerIndex))
            r->idleTime = 0.0f;
}

int32_t CharType_CanTarget(int32_t typeId)
{
    const CharListEntry* e = CharList_Entry(typeId);
    if (!e)
        return 0;
    const uint32_t f = e->kindFlags;
    // Having both bits rules the type out, and this must come before the test below, which would
    // accept it on any one of its bits.
    if ((f & 0x10u) && (f & 0x1000000u))
        return 0;
    if (f & (0x8u | 0x80u | 0x40000u))
        return 1;
    // Types with no deciding flag qualify only if their loaded record has the targeting animation,
    // so the answer can change with the world.
    if (gTargetingAnimation && gCurrentWorld) {
        const CharRecord* r = CharTable_FindRecord(nullptr, nullptr, typeId);
        return r && CharDef_HasAnim(r->definition, gTargetingAnimation) ? 1 : 0;
    }
    return 0;
}

namespace {

void Remember(PlayerInfo& r, int32_t id)
{
    const CharacterParams* p = CharList_Params(id);
    if (!p)
        return;
    // A type in both categories is remembered as A only; one in neither leaves both memories as
    // they were.
    if (p->flags & kParamsCategoryA)
        r.rememberedA = id;
    else if (p->flags & kParamsCategoryB)
        r.rememberedB = id;
}

} // namespace

void Players_SetTypes(PlayerTable* table, const int16_t* ids)
{
    const int32_t n = table && table->records && ids ? table->count : 0;
    for (int32_t i = 0; i < n; ++i) {
        PlayerInfo& r = table->records[i];
        r.currentType = ids[i];
        // An id of -1 empties the current type but keeps the remembered ones. The ids array must
        // hold an entry for each record.
        if (static_cast<uint16_t>(ids[i]) != 0xFFFF)
            Remember(r, ids[i]);
    }
}

void Players_SelectStoredTypes(PlayerTable* table)
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    const bool useB = level && gStoredTypeBLevel && gStoredTypeBLevel[0] && RyStrIStr(level->name, gStoredTypeBLevel);
    const int32_t n = table && table->records ? table->count : 0;
    // Copies whatever is remembered, so a player who has no type of that category yet gets -1.
    for (int32_t i = 0; i < n; ++i)
        table->records[i].currentType = useB ? table->records[i].rememberedB : table->records[i].rememberedA;
}

void Players_RecordTypes(PlayerTable* table, int32_t force, const int16_t* ids)
{
    if (!table || !table->records || !ids || gVehicleAreaFlag || gTypeRecordSuspended)
        return;
    // force skips only this level test; the area flags above and the checks on each type below
    // still apply.
    if (!force) {
        const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
        const uint32_t flags = level ? level->flags : 0;
        // Bit 0x2 must be set and none of 0x4E0: flags of 0x2 record, 0x22 do not. Without a level
        // the flags are 0 and nothing is recorded.
        if (!(flags & 0x2u) || (flags & 0x4E0u))
            return;
    }
    for (int32_t i = 0; i < table->count && i < kMaxPlayers; ++i) {
        PlayerInfo& r = table->records[i];
        const int32_t id = ids[i];
        const CharListEntry* e = CharList_Entry(id);
        const CharacterParams* p = CharList_Params(id);
        if (id == -1 || !e || (e->kindFlags & 0x2000u) || id == r.currentType)
            continue;
        if (CharType_IsAvailable(id, -1, 0) != 1)
            continue;
        if (!p || !p->recordable)
            continue;
        const CharacterInstance* c = PlayerSlots[i];
        // The id must match the character really in the slot, and a temporary change from source
        // 16 is not recorded.
        if (!c || c->typeId != id || (c->tempChange && c->tempChange->source == 16))
            continue;
        // Keeps current types distinct between records. If two players move to the same new type,
        // only the first is recorded; if records 5 and 7 are offered 7 and 5, both stay as they
        // are.
        if (Players_UsesType(table, id, 1))
            continue;
        r.currentType = id;
        Remember(r, id);
    }
}

void Players_RecordTypesForHud(PlayerTable* table, int32_t force, const int16_t* ids)
{
    Players_RecordTypes(table, force, ids);
}

void Players_RecordCurrentTypes(PlayerTable* table, int32_t force)
{
    int16_t ids[kMaxPlayers];
    // Empty slots are passed as -1, which Players_RecordTypes skips, so an absent player's record
    // is kept.
    for (int32_t i = 0; i < kMaxPlayers; ++i)
        ids[i] = PlayerSlots[i] ? PlayerSlots[i]->typeId : static_cast<int16_t>(-1);
    Players_RecordTypes(table, force, ids);
}

float Players_AverageThrottle()
{
    // The special control mode is the vehicle area (area flag bit 0) the area start marks.
    if (!gAreaKind.freeRoam)
        return 0.0f;
    float sum = 0.0f;
    int32_t count = 0;
    // The table's count is capped so that the loop cannot run past the slots.
    const int32_t slots = std::min(gPlayerTable.count, kMaxPlayers);
    for (int32_t i = 0; i < slots; ++i)
        if (const CharacterInstance* c = PlayerSlots[i]; c && Character_IsPlayerControlled(c)) {
            sum += c->throttle;
            ++count;
        }
    if (count > 1)
        sum /= float(count);
    // The floor applies after averaging: 0.6 and 0.2 give 0.4, while a single 0.1, or no
    // controlled player at all, gives 0.25.
    return std::max(sum, 0.25f);
}
