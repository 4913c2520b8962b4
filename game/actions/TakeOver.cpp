#include "game/actions/TakeOver.h"

#include "game/actions/ActionIds.h"
#include "game/actions/ActionSteps.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterCreate.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "platform/foundation/system/Pending.h"

#include <cstdio>
#include <cstring>

TagSettings gTagSettings;
int32_t gTagWideSearch = 0;
TakeOverState gTakeOver;
KeptTakeOverList gKeptTakeOvers;

namespace {

constexpr uint32_t kTypeFlagDontMove = 1u << 7; // "dontmove", flag word A
constexpr int32_t kKilledByLevelChange = 6;

CharacterInstance* CreateMount(int16_t type, const float* position, uint16_t yaw, const char*)
{
    return Character_Create(uint32_t(type), position, yaw, nullptr);
}
void KillMount(CharacterInstance* c) { Character_Killed(c, kKilledByLevelChange, nullptr, 0, 0, 0.0f, 0); }

KeptTakeOverServices Defaults()
{
    KeptTakeOverServices s;
    s.create = CreateMount;
    s.kill = KillMount;
    return s;
}

bool NeverKept(const CharacterInstance* c)
{
    const CharacterParams* p = c->entry ? c->entry->params : nullptr;
    return p && (p->flagWords[kFlagWordA] & kTypeFlagDontMove);
}

const LevelRecord* CurrentLevel() { return gCurrentWorld ? gCurrentWorld->level : nullptr; }

bool Live(const CharacterInstance* c)
{
    if (!c || !gCharacterInstances)
        return false;
    return c >= gCharacterInstances && c < gCharacterInstances + gCharacterCount;
}

// The rider's slot is remembered only for a type the save progress has
// unlocked (or every type, with the full mask).
uint8_t RiderSlot(const CharacterInstance* mount)
{
    const CharacterInstance* partner = mount->typeBlock.controller;
    if (!partner || partner->typeBlock.action.id != kActionBeenTakenOver || mount->playerIndex < 0)
        return kKeptNone;
    const KeptTakeOverServices& s = gKeptTakeOverServices;
    const uint64_t mask = s.characterMask ? s.characterMask() : 0;
    if (!mask)
        return kKeptNone;
    if (mask != s.fullMask) {
        const int32_t bit = s.typeBit ? s.typeBit(mount->typeId) : -1;
        if (bit < 0 || bit >= 63 || !(mask & (uint64_t(1) << bit)))
            return kKeptNone;
    }
    return uint8_t(mount->playerIndex);
}

CharacterInstance* FindPlaced(uint8_t placement)
{
    for (int32_t i = 0; gCharacterInstances && i < gCharacterCount; ++i)
        if (gCharacterInstances[i].placementByte == placement)
            return &gCharacterInstances[i];
    return nullptr;
}

void Place(CharacterInstance* c, const float* position, uint16_t yaw) { Character_PlaceAt(c, position, yaw, 0); }

} // namespace

KeptTakeOverServices gKeptTakeOverServices = Defaults();

void Tag_Configure(int32_t mode, float distance, uint32_t flags)
{
    gTagSettings.mode = mode;
    gTagSettings.distance = distance;
    gTagSettings.flags = flags;
    gTagSettings.lastTagger = nullptr;
}

void TakeOver_SetupDisplay(WorldInfo* world)
{
    const AreaRecord* area = world ? world->area : nullptr;
    const LevelRecord* level = world ? world->level : nullptr;
    if (area && (area->flags & kAreaAnyCharacterTag))
        Tag_Configure(3, 1.75f, 0x1E);
    else if (gTagWideSearch)
        Tag_Configure(2, 0.0f, 0x0C);
    else if (level && (level->flags2 & kLevel2ShortTagDistance))
        Tag_Configure(2, 1.0f, 0x0E);
    else
        Tag_Configure(2, 7.5f, 0x0E);
}

void TakeOver_Reset()
{
    gTakeOver.releaseLock = 0;
    gTakeOver.swapRequest = TwoPlayerSwapRequest{};
    gTagSettings.lastTagger = nullptr;
}

uint8_t KeptTakeOvers_LevelId()
{
    const LevelRecord* level = CurrentLevel();
    return level && level->index >= 0 ? uint8_t(level->index) : kKeptNone;
}

void KeptTakeOvers_Add(CharacterInstance* c)
{
    if (!c || NeverKept(c) || (c->controlFlags & kKeptControlBits) != kKeptControlBits)
        return;
    const LevelRecord* level = CurrentLevel();
    KeptTakeOverList& list = gKeptTakeOvers;
    if ((level && (level->flags & kLevelNoKeptTakeOvers)) || list.count >= kKeptTakeOverCapacity)
        return;
    for (int32_t i = 0; i < list.count; ++i)
        if (list.records[i].character == c)
            return;
    KeptTakeOver& r = list.records[list.count++];
    r = KeptTakeOver{};
    r.character = c;
    std::snprintf(r.name, sizeof r.name, "%s", c->typeName ? c->typeName : "");
    r.type = c->typeId;
    r.placement = c->placementByte;
    r.homeLevel = r.currentLevel = KeptTakeOvers_LevelId();
}

void KeptTakeOvers_Clear() { gKeptTakeOvers = KeptTakeOverList{}; }

void KeptTakeOvers_Snapshot()
{
    const uint8_t level = KeptTakeOvers_LevelId();
    for (int32_t i = 0; i < gKeptTakeOvers.count; ++i) {
        KeptTakeOver& r = gKeptTakeOvers.records[i];
        if (!Live(r.character))
            r.character = nullptr;
        CharacterInstance* c = r.character;
        if (!c)
            continue;
        std::memcpy(r.position, c->safePosition, sizeof r.position);
        r.yaw = c->yaw;
        r.riderSlot = RiderSlot(c);
        r.hitPoints = c->hitPoints == 0 && c->maxHitPoints ? c->maxHitPoints : uint8_t(c->hitPoints);
        r.currentLevel = level;
    }
}

void KeptTakeOvers_Restore(int32_t levelChanged)
{
    const KeptTakeOverServices& s = gKeptTakeOverServices;
    const uint8_t here = KeptTakeOvers_LevelId();
    for (int32_t i = 0; i < gKeptTakeOvers.count; ++i) {
        KeptTakeOver& r = gKeptTakeOvers.records[i];
        // A link never outlives the level it was made in.
        if (levelChanged || r.currentLevel != here || !Live(r.character))
            r.character = nullptr;
        if (r.riderSlot != kKeptNone)
            r.currentLevel = here; // the mount followed its rider
        const uint16_t yaw = uint16_t(r.yaw);
        if (r.homeLevel == here) {
            if (!r.character) {
                if (r.placement == kKeptNone) {
                    if (r.currentLevel == here && s.create)
                        r.character = s.create(r.type, r.position, yaw, r.name);
                } else {
                    r.character = FindPlaced(r.placement);
                    if (!r.character)
                        continue;
                }
            }
            if (r.character && r.currentLevel != here) {
                // It was ridden away: only the level it went to holds it.
                if (s.kill)
                    s.kill(r.character);
                r.character = nullptr;
                continue;
            }
        } else if (r.currentLevel == here && !r.character && s.create) {
            r.character = s.create(r.type, r.position, yaw, r.name);
        }
        CharacterInstance* mount = r.character;
        if (!mount || r.currentLevel != here)
            continue;
        mount->hitPoints = int8_t(r.hitPoints);
        CharacterInstance* rider =
            r.riderSlot < kMaxPlayers && r.riderSlot != kKeptNone ? PlayerSlots[r.riderSlot] : nullptr;
        if (!rider || rider == mount) {
            Place(mount, r.position, yaw);
            continue;
        }
        Character_ResetPhysicsBody(mount, 1);
        mount->stateFlags |= 0x3;
        Place(mount, rider->position, rider->yaw);
        TakeOver_Link(rider, mount, 0);
    }
}

// Control passes to the mount through the control swap, which the
// character actions do not have yet.
void TakeOver_Link(CharacterInstance*, CharacterInstance*, int32_t) { PENDING("TakeOver_Link"); }

// The play frame's take-over step: where the kept mounts are this frame.
void TakeOver_Step() { KeptTakeOvers_Snapshot(); }
