/*
 * Keeps the shared hub state in gHub and steps it by the caller's clock: focus fades, zone trigger
 * latches and the vault a later arrival uses. Focus and trigger helpers work on one record passed
 * in, so a caller runs them per frame and opens menus itself. Hub_LevelReset is the entry at a
 * level start; in a hub area it begins the hub mode and rebuilds gHubAreaCharacters, which
 * Hub_FreeCharacter later searches. Level selection is held as an index into gLevels and checked
 * again at each lookup.
 */
#include "game/hub/HubState.h"
#include "game/app/PlayModes.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/characters/PlayerSlotType.h"
#include "game/chartypes/CharLoading.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/AreaCharacters.h"
#include "game/chartypes/CharCollection.h"

#include "game/levels/AreaTable.h"
#include "game/levels/AreaText.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"

#include <cmath>
#include <cstdio>

HubState gHub;
const float kHubCounterLayoutDefault[6] = {-0.3f, 0.0f, 0.6f, -0.6f, -99.99f, 0.3f};
// 99.99 is above -99, so Hub_CounterShown accepts all six slots here; only the -99.99 in the
// default layout hides one.
const float kHubCounterLayoutHub[6] = {-0.4f, 0.0f, 0.4f, 99.99f, 99.99f, 99.99f};
// The extra element keeps room for the 0xFFFF end entry when all 16 places are taken.
HubCharacterEntry gHubAreaCharacters[kHubAreaCharacters + 1];
uint16_t gHubParty[3] = {0xFFFF, 0xFFFF, 0xFFFF};

namespace {

constexpr float kFocusRate = 2.0f;
constexpr const char* kFirstVaultLevel = "BuilderMagic01";

} // namespace

void Hub_ResetFocus()
{
    for (HubFocus& f : gHub.focus)
        f = HubFocus{};
}

int32_t Hub_IsFocusActive()
{
    for (const HubFocus& f : gHub.focus)
        if (f.index != -1)
            return 1;
    return 0;
}

void Hub_SetTwoOptionMode(int32_t flag) { gHub.twoOptionMode = flag; }

bool Hub_CounterShown(float x) { return x > -99.0f; }

void Hub_FocusStep(HubFocus* f, int32_t candidate, float dt)
{
    if (!f)
        return;
    // The index changes only at a fade of exactly 0, so the old item fades out before the new one
    // appears. With index 3 at fade 1 and candidate 4, the fade takes 0.5 s to reach 0, and the
    // following step takes 4.
    if (f->fade == 0.0f)
        f->index = candidate;
    const float target = f->index == candidate && f->index != -1 ? 1.0f : 0.0f;
    f->fade = Math_Approach(f->fade, target, kFocusRate * dt);
}

int32_t Hub_PulseAt(float clock)
{
    // Wrapping to half a second gives one full turn per 0.5 s: clock 3.375 leaves 0.375, which is
    // angle 49152, sine -1 and alpha 64.
    const float fraction = std::fmod(clock - std::floor(clock), 0.5f);
    const auto angle = static_cast<int32_t>(fraction * 2.0f * 65536.0f) & 0xFFFF;
    return static_cast<int32_t>(std::sin(float(angle) * (6.2831853f / 65536.0f)) * 16.0f + 80.0f);
}

bool Hub_TriggerStep(HubTriggerLatch* t, bool occupied, bool menuOpen, float dt)
{
    if (!t)
        return false;
    if (t->latched) {
        // The step that clears the latch still returns false and leaves the delay whole. The delay
        // counts down only on later steps, whether or not the zone is occupied, so 1.0 s at 0.1 s
        // a step holds back ten more.
        if (!occupied)
            t->latched = 0;
        return false;
    }
    if (t->delay > 0.0f) {
        t->delay = t->delay > dt ? t->delay - dt : 0.0f;
        return false;
    }
    return occupied && !menuOpen;
}

void Hub_LatchTrigger(HubTriggerLatch* t, float delay)
{
    if (!t)
        return;
    t->latched = 1;
    t->delay = delay;
}

int32_t Hub_ShopCategory(uint32_t z)
{
    struct Rule {
        uint32_t bit;
        int32_t category;
    };
    // Order is precedence: flags holding both 0x10000000 and 0x40000000 give category 1.
    static const Rule kRules[] = {{0x10000000u, 1}, {0x40000000u, 2}, {0x08000000u, 7}, {0x80000000u, 3},
                                  {0x20000000u, 5}, {0x00400000u, 8}, {0x04000000u, 4}};
    for (const Rule& r : kRules)
        if (z & r.bit)
            return r.category;
    return -1;
}

bool Hub_ShopOpens(uint32_t zoneFlags, bool (*selectCategory)(int32_t category))
{
    // The callback runs before the 0x01000000 bit is looked at, so its selection takes effect even
    // when that bit alone would open the shop. It receives -1 when no category bit is set.
    const bool selected = selectCategory && selectCategory(Hub_ShopCategory(zoneFlags));
    return selected || (zoneFlags & 0x01000000u);
}

void Hub_SetVaultFromLevel(int32_t levelIndex)
{
    gHub.pendingVault = -1;
    int32_t first = -1;
    // Vaults count from 1 at the first vault level: with that level at index 2, level 11 gives
    // vault 10.
    if (levelIndex != -1 && Level_FindByName(kFirstVaultLevel, &first) && first >= 0)
        gHub.pendingVault = levelIndex - first + 1;
}

void Hub_ApplyVaultArrival()
{
    if (gHub.pendingVault == -1)
        return;
    char name[64];
    snprintf(name, sizeof name, "VAULT%d", gHub.pendingVault);
    snprintf(gLevelSelection.arrivalDoor, sizeof gLevelSelection.arrivalDoor, "%.63s", name);
    // Clearing makes the arrival one-shot; a further call leaves arrivalDoor as it is.
    gHub.pendingVault = -1;
}

void Hub_BuildAreaCharacterList(const int16_t* areaList)
{
    int32_t n = 0;
    auto add = [&n](uint16_t id, uint8_t kind) {
        if (n < kHubAreaCharacters)
            gHubAreaCharacters[n++] = {id, 1, kind};
    };
    if (gCurrentWorld)
        Players_UpdateMainCharacters();
    // Both slots are added first, an empty one as 0xFFFF, so entries 0 and 1 always match the
    // party's two places.
    for (int32_t p = 0; p < 2; ++p)
        add(static_cast<uint16_t>(Player_SlotCharacterType(p)), 0);
    for (const int16_t* e = areaList; e && e[0] != -1 && n < kHubAreaCharacters; e += 2)
        add(static_cast<uint16_t>(e[0]), 0);
    if (n < kHubAreaCharacters) {
        // The ids are copied out before any dependant is added, so dependants are looked up for
        // the listed characters only, not for each other.
        uint16_t ids[kHubAreaCharacters];
        for (int32_t i = 0; i < n; ++i)
            ids[i] = gHubAreaCharacters[i].id;
        uint16_t deps[kHubAreaCharacters];
        const int32_t count = Hub_DependentCharacters(ids, n, deps, kHubAreaCharacters);
        for (int32_t i = 0; i < count && i < kHubAreaCharacters && n < kHubAreaCharacters; ++i)
            add(deps[i], 2);
    }
    gHubAreaCharacters[n] = HubCharacterEntry{};
    gHubParty[0] = n > 0 ? gHubAreaCharacters[0].id : 0xFFFF;
    gHubParty[1] = n > 1 ? gHubAreaCharacters[1].id : 0xFFFF;
    gHubParty[2] = 0xFFFF;
}

void Hub_BuildAreaCharacterList(const AreaRecord* area)
{
    // The list takes at most 16 ids, so the area's first 16 entries are enough.
    int16_t pairs[2 * kHubAreaCharacters + 1];
    int32_t n = 0;
    for (const CharIdEntry* e = area ? area->charList : nullptr; e && e->character != kCharIdEnd && n < kHubAreaCharacters;
         ++e, ++n) {
        pairs[2 * n] = static_cast<int16_t>(e->character);
        pairs[2 * n + 1] = static_cast<int16_t>(e->kind | e->flags << 8);
    }
    // With 16 entries the end marker lands on index 32, the last element; a null area writes it at
    // 0 and leaves the players alone.
    pairs[2 * n] = -1;
    Hub_BuildAreaCharacterList(pairs);
}

// A hub has no switchable parts of its own: the script's switch changes nothing.
void HubParts_SetSwitch(HubState*, int32_t, int32_t) {}

namespace {
bool InLevel(int32_t type)
{
    // A pool entry not in use may still hold an old typeId, so the in-use flag is tested too.
    for (int32_t i = 0; i < gCharacterCount; ++i)
        if ((gCharacterInstances[i].stateFlags & kCharInUse) && gCharacterInstances[i].typeId == type)
            return true;
    return false;
}
bool PlayersUse(int32_t type)
{
    for (const CharacterInstance* p : PlayerSlots)
        if (p && p->typeId == type)
            return true;
    return false;
}
} // namespace

int32_t Hub_FreeCharacter()
{
    for (int32_t i = 0; i < kHubAreaCharacters && gHubAreaCharacters[i].id != 0xFFFF; ++i) {
        const int32_t type = gHubAreaCharacters[i].id;
        if (CharType_IsAvailable(type, -1, 0) && CharTable_FindRecord(nullptr, nullptr, type) && !PlayersUse(type) &&
            !InLevel(type))
            return type;
    }
    return -1;
}

LevelRecord* Hub_SelectedLevel()
{
    const int32_t i = gHub.selectedLevel;
    return gLevels && i >= 0 && i < gLevelCount ? &gLevels[i] : nullptr;
}

int32_t Hub_SelectedArea()
{
    const LevelRecord* level = Hub_SelectedLevel();
    // Area index 255 means the level has no area.
    return level && level->areaIndex != 255 && level->areaIndex < gAreaCount ? level->areaIndex : -1;
}

void Hub_SetSelectedLevel(const LevelRecord* level)
{
    // Only a pointer into gLevels can become an index; a copy of a record selects none.
    const bool inTable = level && gLevels && level >= gLevels && level < gLevels + gLevelCount;
    gHub.selectedLevel = inTable ? int32_t(level - gLevels) : -1;
}

int32_t Hub_DependentCharacters(const uint16_t* ids, int32_t count, uint16_t* out, int32_t capacity)
{
    if (!ids || !out || count <= 0 || capacity <= 0)
        return 0;
    CharIdItem list[kHubAreaCharacters + 1];
    int32_t n = 0;
    for (int32_t i = 0; i < count && n < kHubAreaCharacters; ++i)
        if (ids[i] != 0xFFFF) // an absent player
            list[n++] = {int16_t(ids[i]), 1, 0};
    list[n] = {kCharIdListEnd, 0, 0};
    if (n == 0)
        return 0;
    CharIdItem found[kHubAreaCharacters];
    // The input needs its end marker, hence the extra element in list. The result is read up to
    // its own marker or 16 entries, whichever comes first.
    CharList_CollectDependentIds(list, n, gExtraModelRules, found, kHubAreaCharacters, kHubDependentExclude);
    int32_t written = 0;
    for (int32_t i = 0; i < kHubAreaCharacters && found[i].id != kCharIdListEnd && written < capacity; ++i)
        out[written++] = uint16_t(found[i].id);
    return written;
}

void Hub_LevelReset(WorldInfo* world)
{
    Hub_ResetFocus();
    // A hub area starts the hub mode with its characters listed: the players, the area's and their
    // dependants. The mode lasts while play is in a hub area.
    if (world && world->area && (world->area->flags & kAreaHub)) {
        HubMode_Begin(0);
        Hub_BuildAreaCharacterList(world->area);
    } else {
        // Only the mode ends here; the character list and free play stay as they were.
        gPlayState.hubMode = 0;
    }
}
