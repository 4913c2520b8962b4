#include "game/characters/PlayersLevel.h"

#include "game/levels/AreaText.h"

#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterSwitch.h"
#include "game/characters/CharacterTypeChange.h"
#include "game/characters/GroundContact.h"
#include "game/characters/HitPoints.h"
#include "game/characters/PlayerDropIn.h"
#include "game/characters/Players.h"
#include "game/builder/BuilderModes.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"
#include "game/pickups/StudValues.h"

#include <utility>

PlayerSnapshot gPlayerSnapshot;
const CharSelectRecord* gCharSelectRecords = nullptr;
int32_t gSnapshotMode = 0;
int32_t gRestoreMode = 0;
int32_t gCoopSwitches[2] = {};
int32_t gCharacterSelectMode = 0;
int16_t gCharacterChoices[2] = {-1, -1};
int32_t gAlternatingChoice = 0;
int32_t gCoopModeSwitch = 0;
int32_t gTutorialWord = 0;
const float (*gSharedViewPlanes)[6][6] = nullptr;

namespace {

void Record(const CharacterInstance* c, PlayerSnapshotRecord& r)
{
    const bool disabled = (c->stateFlags >> 24) != 0;
    if (const uint64_t* block = c->typeBlock.coinCounter) {
        r.pickup[0] = static_cast<uint32_t>(block[0]);
        r.pickup[1] = static_cast<uint32_t>(block[0] >> 32);
    } else {
        r.pickup[0] = r.pickup[1] = 0;
    }
    r.playerControlled = (c->stateFlags & kCharPlayerControlled) ? 1 : 0;
    r.hitPoints = disabled ? c->maxHitPoints : static_cast<uint8_t>(c->hitPoints);
    r.health = disabled ? 4 : c->typeBlock.playerHealth;
    r.byte14 = c->typeBlock.byte3815 == 1 ? 1 : 0;
    r.protection = c->typeBlock.protectionTime;
    const uint8_t out = c->typeBlock.byte3816;
    if (!(((c->typeBlock.flags3800 & 0x200000u) || out) && out != 2))
        r.keepWeaponOut = 0;
}

bool Loaded(uint16_t type) { return type != kNoSnapshotType && Character_LoadedRecord(type) != nullptr; }

// The two player types a built level names (its builder slot's players, or
// the players of its lists); false unless it names both.
bool LevelNamedTypes(int16_t named[2])
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    named[0] = named[1] = -1;
    return level && (level->flags2 & kLevel2BuiltByBuilder) && Level_GetPlayerCharacters(level, named, 2) == 2;
}

void Append(int16_t* list, int32_t& n, int16_t type)
{
    for (int32_t i = 0; i < n; ++i)
        if (list[i] == type)
            return;
    if (n < kMaxPlayers)
        list[n++] = type;
}

// Coming back to a vehicle or bonus area where the second player was the one
// playing: the area's own pair of players is swapped so that player keeps its
// character in the first slot, and nothing more is restored.
void SwapForTheActivePlayer(int16_t* list, int32_t n)
{
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    const int16_t* pair = gCharacterLevel.defaultPlayers;
    const PlayerSnapshot& snap = gPlayerSnapshot;
    if (gCharacterSelectMode || gTutorialWord || !gRestoreMode || snap.records[0].playerControlled ||
        !snap.records[1].playerControlled || gCoopModeSwitch || !area || !(area->flags & (kAreaVehicle | kAreaBonus)))
        return;
    if (n < 2 || !pair || pair[0] == -1 || pair[1] == -1 || list[0] != pair[0] || list[1] != pair[1] ||
        list[0] == list[1])
        return;
    std::swap(list[0], list[1]);
    gRestoreMode = 0;
}

// While the hub's character select is on, the chosen selection records
// play, in order.
void ChosenTypes(int16_t* list, int32_t& n)
{
    n = 0;
    for (const CharSelectRecord* r = gCharSelectRecords; r->type != -1 && n < kMaxPlayers; ++r)
        if (r->flags & kCharSelectChosen)
            list[n++] = r->type;
    if (n == 1 && gCharacterChoices[0] == list[0] && gCharacterChoices[1] == list[0] && !gAlternatingChoice)
        list[n++] = list[0];
    int16_t named[2];
    if (LevelNamedTypes(named))
        for (int16_t t : named)
            Append(list, n, t);
}

} // namespace

int32_t Players_Snapshot(int32_t count)
{
    int32_t p = 0;
    for (int32_t i = 0; gCharSelectRecords && i < count && gCharSelectRecords[i].type != -1 && p < kMaxPlayers; ++i) {
        const CharSelectRecord& r = gCharSelectRecords[i];
        if (gSnapshotMode == 1 && !(r.flags & kCharSelectChosen))
            continue;
        CharacterInstance* c = PlayerSlots[p];
        if (!c) {
            if (r.flags & 0x80)
                ++p;
            continue;
        }
        if ((gCoopSwitches[0] && gCoopSwitches[1]) || gSnapshotMode == 1)
            gPlayerSnapshot.types[p] = static_cast<uint16_t>(r.type);
        else if (gSnapshotMode != 2)
            gPlayerSnapshot.types[p] = static_cast<uint16_t>(c->typeId);
        Record(c, gPlayerSnapshot.records[p]);
        gPlayerSnapshot.vehicleBytes[p] = 0;
        ++p;
    }
    if (p <= 7)
        for (int32_t i = p; i < kMaxPlayers; ++i)
            gPlayerSnapshot.types[i] = kNoSnapshotType;
    gSnapshotMode = 0;
    return p;
}

void Characters_LevelStart()
{
    // The area text's player list (type ids ended by 0xFFFF, -1 as a signed id).
    static_assert(sizeof(gPlayerIds[0]) == sizeof(int16_t));
    gCharacterLevel.defaultPlayers = reinterpret_cast<const int16_t*>(gPlayerIds);
    // The area's players are the party a player may switch between.
    Character_SetParty(gCharacterLevel.defaultPlayers);
    Players_CreateForLevel();
}

void Players_CreateForLevel()
{
    const bool restoring = gRestoreMode != 0;
    for (CharacterInstance*& s : PlayerSlots)
        s = nullptr;
    // The count is of the players this level makes: the pads of that many
    // ports are read each frame.
    gPlayerCount = 0;
    Players_BindAdaptors();
    // Joins asked for in the last level do not carry over.
    Player_ClearJoinQueue();

    int16_t list[kMaxPlayers + 1];
    int32_t n = 0;
    if (gCharacterLevel.playerLevel) {
        const PlayerSnapshot& snap = gPlayerSnapshot;
        const bool fromSnapshot =
            (gRestoreMode == 1 || gCoopModeSwitch) && snap.types[0] != kNoSnapshotType &&
            (gRestoreMode != 1 || (Loaded(snap.types[0]) && (snap.types[1] == kNoSnapshotType || Loaded(snap.types[1]))));
        if (fromSnapshot) {
            while (n < kMaxPlayers && snap.types[n] != kNoSnapshotType) {
                list[n] = static_cast<int16_t>(snap.types[n]);
                ++n;
            }
        } else {
            for (const int16_t* d = gCharacterLevel.defaultPlayers; d && *d != -1 && n < kMaxPlayers; ++d)
                list[n++] = *d;
        }
        if (gCharacterSelectMode && gCharSelectRecords)
            ChosenTypes(list, n);
        // A built level's two named players play when loaded; a type it names
        // that is not loaded gives way to the list's own.
        int16_t named[2];
        if (LevelNamedTypes(named) && !Builder_IsEditorActive(gCurrentWorld) && named[0] >= 0 && named[1] >= 0) {
            const int16_t first = Loaded(uint16_t(named[0])) ? named[0] : n > 0 ? list[0] : int16_t(-1);
            const int16_t second = Loaded(uint16_t(named[1])) ? named[1] : n > 1 ? list[1] : int16_t(-1);
            n = 0;
            for (int16_t t : {first, second})
                if (t >= 0)
                    list[n++] = t;
        }
        SwapForTheActivePlayer(list, n);
    }

    int32_t slot = 0;
    // Each player made takes the next start point in turn, from the first.
    Players_ResetStartCursor();
    for (int32_t i = 0; i < n; ++i) {
        // Kept for respawn: a player's character killed in play comes back at
        // its respawn point instead of leaving the level.
        CharacterInstance* c = Character_CreateOfType(list[i], 1);
        if (!c)
            continue;
        const float* at = Players_NextStartPoint();
        Character_PlaceAt(c, at ? at : kPlayerStartZero, gPlayerStartPoints[slot].yaw, 0);
        PlayerSlots[slot] = c;
        c->typeBlock.slotBlock = Player_GetSlotBlock(slot);
        c->playerIndex = static_cast<int8_t>(slot);
        c->flags4760 |= 0x1u;
        c->maxHitPoints = static_cast<uint8_t>(Player_MaxHitPoints(c));
        c->hitPoints = static_cast<int8_t>(c->maxHitPoints);
        c->sideFlags |= 0x2u;
        if (gRestoreMode == 0) {
            Character_SetPlayerFlag(c, c->index == 0);
            if (c->index < kMaxPlayers)
                gPlayerSnapshot.records[c->index].hitPoints = static_cast<uint8_t>(c->hitPoints);
        } else {
            const PlayerSnapshotRecord& r = gPlayerSnapshot.records[slot];
            Character_SetPlayerFlag(c, r.playerControlled);
            if (gRestoreMode == 1) {
                c->typeBlock.flags3800 = (c->typeBlock.flags3800 & ~0x200000u) | ((r.keepWeaponOut & 1u) << 21);
                if (r.hitPoints)
                    Character_SetHitPoints(c, static_cast<int8_t>(r.hitPoints));
                c->typeBlock.protectionTime = r.protection;
            }
        }
        Character_CopyPerception(c);
        c->ai.nextTargetDistance = 1.0e9f;
        c->ai.aiWord = 0;
        c->engagedMask = c->ignoredMask = 0;
        c->hostilityMask = 0;
        c->ai.aiFlags &= ~0x1400u;
        c->flags4532 &= ~(0x7Eu | 0x40000u);
        c->flags4548 &= ~(0x80u | 0x400u | 0x1000u | 0x1000000u);
        c->flags4564 &= ~0x400u;
        c->sched |= 1u << 14;
        // The start is also where it respawns until it first stands safe in a
        // camera zone; a level with none would otherwise bring it back at the origin.
        for (int32_t k = 0; k < 3; ++k)
            c->safePosition[k] = c->lastPosition[k] = c->typeBlock.respawnPoint[k] = c->position[k];
        ++slot;
        gPlayerCount = slot;
    }
    gRestoreMode = 0;
    // The first two players count their studs into the game's stud records;
    // a new level's count starts at 0, a restored one keeps its studs.
    for (int32_t i = 0; i < 2; ++i)
        Pickups_AttachStudRecord(PlayerSlots[i], i);
    if (!restoring)
        Players_ResetCoins();
    Players_RecordCurrentTypes(&gPlayerTable, 0);
}

void Character_KeepInSharedView(CharacterInstance* c)
{
    if (!c || !gSharedViewPlanes)
        return;
    c->typeBlock.pushTimer = 0.0f;
    int32_t players = 0;
    for (const CharacterInstance* s : PlayerSlots)
        players += s ? 1 : 0;
    if (players < 2 || !(c->stateFlags & kCharPlayerControlled) || (c->stateFlags >> 24) ||
        !(c->flags4536 & 0x4000000u))
        return;
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    const float push = p ? (gVehicleAreaFlag ? p->walkSpeed : p->runSpeed) : 0.0f;
    const float (&planes)[6][6] = *gSharedViewPlanes;
    const float margins[3] = {0.0f, c->halfWidth, c->halfHeight};
    const int32_t order[3] = {0, 2, 4};
    bool crossed = false;
    for (int32_t k = 0; k < 3; ++k) {
        const float* plane = planes[order[k]];
        const float* n = plane + 3;
        const float d = (c->position[0] - plane[0]) * n[0] + (c->position[1] - plane[1]) * n[1] +
                        (c->position[2] - plane[2]) * n[2];
        if (d >= margins[k])
            continue;
        // What ran into the plane goes, what runs along it stays; then the push back in.
        float along[3];
        Plane_ProjectPoint(n, c->velocity, along, 0);
        for (int32_t j = 0; j < 3; ++j)
            c->velocity[j] = along[j] + n[j] * push;
        crossed = true;
    }
    if (crossed)
        c->typeBlock.pushTimer += Game_FrameTime;
}
