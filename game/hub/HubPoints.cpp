/*
 * Ties places in a hub level to the episodes and areas they lead to, opens the travel menus and
 * draws the hub's icons and counters. Two record lists start out as names, which the resolve calls
 * turn into gizmos, markers, splines and table records; the lookups and open tests read those
 * results, so resolving has to come first. The area list can also be built from the level's own
 * doors. The menu openers store the pending travel in shared state before they push a menu, and
 * the counters read a shared layout plus overrides that last for one draw.
 */
#include "game/hub/HubPoints.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoSys.h"
#include "game/hub/HubPanels.h"
#include "game/hub/HubState.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/levels/SuperCounter.h"
#include "game/levels/Terrain.h"
#include "game/characters/CharacterPredicates.h"
#include "game/hud/Hints.h"
#include "game/app/PlayModes.h"
#include "game/transitions/ScreenFadeHold.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

// Walked until a record with the id kHubEpisodePointEnd, so an installed list must carry that
// terminator.
HubEpisodePoint* gHubEpisodePoints = nullptr;
// Holds either an installed list or gLevelDoorPoints; comparing it with that array tells which of
// the two is in use.
HubAreaPoint* gHubAreaPoints = nullptr;
namespace {
// The list a hub level takes from its level doors, ended by a record without an area name.
HubAreaPoint gLevelDoorPoints[kHubLevelDoorPoints + 1];
} // namespace
HubTravel gHubTravel;
HubMenuIds gHubMenuIds;
// Actions during which a player still counts as standing on terrain, even when
// Character_ActionAllowsUse refuses; -1 is an empty place.
int32_t gHubTerrainActions[4] = {-1, -1, -1, -1};
// Taken and reset by each HubCounter_Draw call, so it has to be filled in again before every
// counter that needs it.
HubCounterOnce gHubCounterOnce;
HubCounterLayout gHubCounterLayout;
float gHubObjectFrame = 0.0f;

namespace {

constexpr uint8_t kNoArea = 255;
// The icons tilt by up to this many angle units either way.
constexpr float kTiltUnits = 1820.0f;
// Taken off after the swing, so the tilts run from -2730 to 910 and not evenly around zero.
constexpr int32_t kTiltCentre = 910;
constexpr float kIconSize = 0.55f;
constexpr float kTurnSeconds = 4.0f;

GizmoHead* FindGizmo(WorldInfo* world, const char* name)
{
    return name && world ? GizmoSys_FindGizmo(world->gizmoSys, -1, name) : nullptr;
}

void FindSpecial(WorldInfo* world, RyHSpecial* out, const char* name)
{
    *out = RyHSpecial{};
    // Emptied again after a failed search, so the result does not depend on what the search left
    // in it.
    if (name && world && world->levelScene && !RySpecialFind(world->levelScene, out, name))
        *out = RyHSpecial{};
}

RySceneSpline* FindSpline(WorldInfo* world, const char* name)
{
    return name && world && world->levelScene ? RySceneFindSpline(world->levelScene, name) : nullptr;
}

void ClearTravelWords() { gHubTravel.travelWords[0] = gHubTravel.travelWords[1] = -1; }

// An unset menu id is -1 and must match nothing, not even an id of -1.
bool Is(int32_t id, int32_t menu) { return menu != -1 && id == menu; }

// One turn every four seconds, in 16-bit angle units.
int32_t TurnAngle()
{
    const float t = HubPanel_Clock();
    // At 5 seconds the remainder is 1, so the angle is 0.25 * 65536 = 16384, a quarter turn.
    return int32_t(std::fmod(t, kTurnSeconds) * 0.25f * 65536.0f);
}

// Swings twice per turn, while TiltY swings once and starts a quarter turn ahead. At angle 0 this
// gives -910 and TiltY gives 910.
int32_t TiltX(int32_t a) { return int32_t(RySin16(2 * a) * kTiltUnits) - kTiltCentre; }
int32_t TiltY(int32_t a) { return int32_t(RySin16(a + 16384) * kTiltUnits) - kTiltCentre; }

void DrawIcon(int32_t icon, float x, float y, float size, int32_t rx, int32_t ry)
{
    // A negative icon means there is none to draw. The yaw parameter comes before the tilt, hence
    // ry before rx.
    if (icon >= 0)
        HubPanel_DrawIcon(icon, x, y, size, ry, rx, 1.0f);
}

} // namespace

HubEpisodePoint* HubEpisodePoints_Get() { return gHubEpisodePoints; }
HubAreaPoint* HubAreaPoints_Get() { return gHubAreaPoints; }

void HubEpisodePoints_Resolve(WorldInfo* world)
{
    for (HubEpisodePoint* p = gHubEpisodePoints; p && p->episodeId != kHubEpisodePointEnd; ++p) {
        // An id past the end of the episode table leaves the pointer null;
        // HubEpisodePoint_FindByEpisode can still match such a point by its id.
        p->episode = gEpisodes && p->episodeId < gEpisodeCount ? &gEpisodes[p->episodeId] : nullptr;
        p->gizmo = FindGizmo(world, p->gizmoName);
        FindSpecial(world, &p->markerA, p->markerAName);
        FindSpecial(world, &p->markerB, p->markerBName);
        p->spline = FindSpline(world, p->splineName);
    }
}

void HubAreaPoints_Resolve(WorldInfo* world)
{
    for (HubAreaPoint* p = gHubAreaPoints; p && p->areaName; ++p) {
        p->gizmo1 = FindGizmo(world, p->gizmo1Name);
        p->gizmo2 = FindGizmo(world, p->gizmo2Name);
        p->gizmo3 = FindGizmo(world, p->gizmo3Name);
        p->cameraSpline = nullptr;
        // The camera path is named after the third gizmo: "gate" looks for the spline "cam_gate".
        // A spline with fewer than two points is dropped, as it gives no path to follow.
        if (p->gizmo3Name) {
            char name[64];
            std::snprintf(name, sizeof name, "cam_%s", p->gizmo3Name);
            RySceneSpline* s = FindSpline(world, name);
            p->cameraSpline = s && s->pointCount >= 2 ? s : nullptr;
        }
        p->area = Area_FindByName(p->areaName, nullptr);
        FindSpecial(world, &p->marker, p->markerName);
        // Stays null when no door has the first gizmo's name; HubAreaPoint_PlayerBefore then asks
        // the gizmo itself.
        p->door = p->gizmo1Name && world ? GizmoDoor_FindByName(0, world, p->gizmo1Name) : nullptr;
    }
}

// Fills in only the names, so HubAreaPoints_Resolve has to run afterwards. The names point into
// the door records and the area table and are valid only as long as those are.
void HubAreaPoints_FromLevelDoors(WorldInfo* world)
{
    // A list the game installed stays; only the one taken from doors is rebuilt.
    if (gHubAreaPoints && gHubAreaPoints != gLevelDoorPoints)
        return;
    // Clearing the whole array also puts the terminator in place: whatever follows the last door
    // taken has no area name.
    for (HubAreaPoint& p : gLevelDoorPoints)
        p = HubAreaPoint{};
    gHubAreaPoints = nullptr;
    int32_t n = 0;
    GizmoDoor_ForEach(world ? GizmoDoor_Manager(world) : nullptr, [&](GizmoDoor* door) {
        // Stops taking doors one record short of the array's end, so the last record stays empty
        // as the terminator.
        if (n >= kHubLevelDoorPoints)
            return true;
        const int32_t level = GizmoDoor_GetDestLevel(door);
        if (!gLevels || level < 0 || level >= gLevelCount || !gAreas)
            return false;
        const int32_t a = gLevels[level].areaIndex;
        // Leaves out doors to a level without an area, doors that stay inside this world's own
        // area, and doors without a name to find them by.
        if (a == kNoArea || a >= gAreaCount || a == world->areaIndex || !door->name[0])
            return false;
        HubAreaPoint& p = gLevelDoorPoints[n++];
        p.areaName = gAreas[a].name;
        p.gizmo1Name = door->name;
        return false;
    });
    // With no suitable door the list stays null, not an empty array.
    if (n > 0)
        gHubAreaPoints = gLevelDoorPoints;
}

void HubAreaPoints_ForgetLevelDoors()
{
    // An installed list is left untouched; only the door list is dropped, before its borrowed
    // names can go stale.
    if (gHubAreaPoints != gLevelDoorPoints)
        return;
    for (HubAreaPoint& p : gLevelDoorPoints)
        p = HubAreaPoint{};
    gHubAreaPoints = nullptr;
}

// True when an active, player-controlled character stands close in front of the point's door,
// within the width of its opening. A point whose gizmo is not a door is answered by that gizmo's
// output.
bool HubAreaPoint_PlayerBefore(const HubAreaPoint* point)
{
    if (!point || !point->gizmo1)
        return false;
    const GizmoDoor* door = point->door;
    if (!door)
        return Gizmo_GetOutput(point->gizmo1, 1, 0) != 0;
    // The opening's bottom edge runs from its first corner to its fourth.
    float across[3];
    for (int k = 0; k < 3; ++k)
        across[k] = door->corners[3][k] - door->corners[0][k];
    const float width = std::sqrt(across[0] * across[0] + across[1] * across[1] + across[2] * across[2]);
    // Written as a negation so that a NaN width is refused too; the width is a divisor below.
    if (!(width > 0.0f))
        return false;
    const int32_t players = std::min(gPlayerCount, kMaxPlayers);
    for (int32_t i = 0; i < players; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        if (!c || !(c->stateFlags & kCharPlayerControlled) || !(c->stateFlags & kCharActive))
            continue;
        float rel[3];
        for (int k = 0; k < 3; ++k)
            rel[k] = c->position[k] - door->position[k];
        // A crossing goes from the negative side of the door's plane to the positive one.
        const float along = rel[0] * door->normal[0] + rel[1] * door->normal[1] + rel[2] * door->normal[2];
        // Projects the offset on the bottom edge, giving the sideways distance from the door's
        // position. For an opening 2 units wide the player must be within 1 unit to either side.
        const float side = (rel[0] * across[0] + rel[1] * across[1] + rel[2] * across[2]) / width;
        if (along <= 0.0f && along >= -kHubDoorReach && std::fabs(side) <= 0.5f * width)
            return true;
    }
    return false;
}

HubEpisodePoint* HubEpisodePoint_FindByEpisode(int32_t e)
{
    if (e < 0 || !gHubEpisodePoints)
        return nullptr;
    for (HubEpisodePoint* p = gHubEpisodePoints; p->episodeId != kHubEpisodePointEnd; ++p) {
        // A resolved point must agree with its episode's index. An unresolved one counts only if
        // its id lies beyond the table, so a point that was never resolved is not found by an
        // ordinary episode id.
        if (p->episode ? p->episode->index == p->episodeId && p->episodeId == e
                       : p->episodeId >= gEpisodeCount && p->episodeId == e)
            return p;
    }
    return nullptr;
}

HubAreaPoint* HubAreaPoint_FindByArea(int32_t a)
{
    for (HubAreaPoint* p = gHubAreaPoints; p && p->areaName; ++p)
        if (p->area && p->area->index == a)
            return p;
    return nullptr;
}

HubEpisodePoint* HubEpisodePoint_FindNearest(uint32_t mask)
{
    // Compared with squared distances, so the reach is a squared length as well.
    float best = kHubEpisodePointReach;
    HubEpisodePoint* found = nullptr;
    const int32_t players = std::min(gPlayerCount, kMaxPlayers);
    for (HubEpisodePoint* p = gHubEpisodePoints; p && p->episodeId != kHubEpisodePointEnd; ++p) {
        if (!RySpecialIsValid(&p->markerB))
            continue;
        const float* at = RySpecialGetPos(&p->markerB);
        for (int32_t i = 0; at && i < players; ++i) {
            if (!(mask & (1u << i)) || !PlayerSlots[i])
                continue;
            const float d = RyVecDistSqr(at, PlayerSlots[i]->position, nullptr);
            // The strict comparison keeps the earlier point when two are equally near.
            if (d < best) {
                best = d;
                found = p;
            }
        }
    }
    return found;
}

int32_t HubAreaPoint_IsOpen(WorldInfo*, const HubAreaPoint* point)
{
    if (!point)
        return 0;
    // Three things open a point, each enough by itself: the save, the second gizmo's output, or
    // the point's own always-open rule.
    if (point->area && AreaSave_IsOpened(point->area->index))
        return 1;
    if (point->gizmo2 && Gizmo_GetOutput(point->gizmo2, 0, 0))
        return 1;
    return HubAreaPoint_AlwaysOpen(*point) ? 1 : 0;
}

// Returns one bit per player standing on terrain that has a flag of the mask, and collects the
// flags met in out. The two results use different bits: if player 1 stands on flags 0x3 and the
// mask is 0x6, the return value is 0x2 for the player and out gets 0x2 for the flag.
uint32_t Players_OnTerrainFlags(uint32_t mask, uint32_t* out)
{
    if (out)
        *out = 0;
    uint32_t result = 0;
    const int32_t players = std::min(gPlayerCount, kMaxPlayers);
    for (int32_t i = 0; i < players; ++i) {
        const CharacterInstance* c = PlayerSlots[i];
        if (!c || !(c->stateFlags & kCharPlayerControlled) || !c->onGround)
            continue;
        // A player whose action forbids use is skipped unless that action is listed. The -1 test
        // comes first because empty places in the list are -1 too and would match a player without
        // an action.
        if (!Character_ActionAllowsUse(c)) {
            const int32_t action = c->typeBlock.action.id;
            if (action == -1 || std::find(std::begin(gHubTerrainActions), std::end(gHubTerrainActions), action) ==
                                    std::end(gHubTerrainActions))
                continue;
        }
        // Read as signed, so a stored 255 becomes -1 and is refused before it can index the table.
        const int8_t terrain = int8_t(c->terrain);
        if (terrain < 0 || terrain >= kTerrainCount)
            continue;
        const uint32_t met = mask & gTerrain[terrain].flags;
        if (met) {
            result |= 1u << i;
            if (out)
                *out |= met;
        }
    }
    return result;
}

int32_t Menu_IsTravelMenu(int32_t id)
{
    if (id == -1)
        return 0;
    const HubMenuIds& m = gHubMenuIds;
    return Is(id, m.areaTravel) || Is(id, m.bonusAreaTravel) || Is(id, m.travel[0]) || Is(id, m.travel[1]);
}

int32_t Menu_IsHubMenu(int32_t id)
{
    if (Menu_IsTravelMenu(id))
        return 1;
    for (int32_t other : gHubMenuIds.other)
        if (Is(id, other))
            return 1;
    return 0;
}

void HubMenu_OpenList(const int32_t* words, int32_t count)
{
    if (gHubMenuIds.list == -1 || !words || count <= 0)
        return;
    Players_SnapshotCharacters(0);
    Hint_Dismiss();
    // Words beyond the list's capacity are dropped.
    const int32_t n = std::min(count, kHubTravelList);
    std::copy(words, words + n, gHubTravel.list);
    gHubTravel.listCount = n;
    Menu_Push(uint32_t(gHubMenuIds.list), -1);
}

void HubMenu_OpenLevelDoor(WorldInfo*, int32_t level, int32_t argument)
{
    if (level < 0 || level >= gLevelCount || !gLevels || gHub.levelDoorMenu == -1)
        return;
    const uint8_t area = gLevels[level].areaIndex;
    if (area == kNoArea)
        return;
    Players_SnapshotCharacters(0);
    // The pending travel is complete before Menu_Push, so the menu cannot meet values from an
    // earlier door.
    gHubTravel.pendingArea = area;
    gHubTravel.pendingLevel = level;
    gHubTravel.pendingArgument = argument;
    ClearTravelWords();
    Hint_Dismiss();
    Menu_Push(uint32_t(gHub.levelDoorMenu), -1);
}

// The level pointer is both input and answer. It is cleared when the menu opens or the door is
// refused; on the other early returns it keeps its level for the caller.
void HubMenu_OpenAreaDoor(WorldInfo* world, int32_t, const LevelRecord** doorLevel)
{
    if (!doorLevel || !*doorLevel)
        return;
    const int32_t a = (*doorLevel)->areaIndex;
    if (a == kNoArea)
        return;
    // With nothing pending, an open point without a first gizmo may claim the travel itself. For
    // other points the pending area must have been set beforehand.
    if (gHubTravel.pendingArea == -1) {
        const HubAreaPoint* p = HubAreaPoint_FindByArea(a);
        if (p && !p->gizmo1 && HubAreaPoint_IsOpen(world, p))
            gHubTravel.pendingArea = a;
    }
    // A pending area of -1 ends here as well, so a point that is still closed opens no menu.
    if (gHubTravel.pendingArea != a) {
        *doorLevel = nullptr; // another area's travel is pending
        return;
    }
    const AreaRecord* area = gAreas && a < gAreaCount ? &gAreas[a] : nullptr;
    const int32_t menu = area && (area->flags & kAreaBonus) ? gHubMenuIds.bonusAreaTravel : gHubMenuIds.areaTravel;
    if (!area || menu == -1)
        return;
    Players_SnapshotCharacters(0);
    // Travel to an area starts at its first level.
    gHubTravel.pendingLevel = area->levels[0];
    gHubTravel.pendingArgument = -1;
    *doorLevel = nullptr;
    ClearTravelWords();
    ScreenFade_SetHold(1);
    Hint_Dismiss();
    Menu_Push(uint32_t(menu), -1);
}

void HubIcon_DrawSpinning(float x, float y, int32_t player, float scale)
{
    const CharacterInstance* c = player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
    // The top bit of the player index selects the alternate icon; an empty or invalid player gets
    // the collectable one.
    const bool alternate = c && (uint8_t(c->playerIndex) & 0x80);
    const int32_t icon = alternate ? int32_t(kHubIconAlternate) : int32_t(kHubIconCollectable);
    const int32_t a = TurnAngle();
    const float s = kIconSize * scale;
    DrawIcon(icon, x, y, s, TiltX(a), TiltY(a));
}

void HubCounter_Draw(int32_t icon, float x, float y, float fade, int32_t have, int32_t need, int32_t spin)
{
    // Copied and reset before anything can return, so an override never reaches the next counter.
    const HubCounterOnce once = gHubCounterOnce;
    gHubCounterOnce = HubCounterOnce{};
    const HubCounterLayout& l = gHubCounterLayout;
    const float offset = l.offset[0] - l.offset[1];
    const int32_t a = TurnAngle();
    const float s = RySin16(int32_t(fade * 16384.0f)) * l.iconScale;
    const int32_t rx = TiltX(a);
    // With spin the icon turns fully round; without it, it only sways.
    const int32_t ry = spin ? a : TiltY(a);
    float iconY = y + once.yOffset;
    // The offset moves either the icon or the text, never both. With an offset of 0.1 the icon is
    // raised to y + 0.1 and the text stays at y; swapped, the text moves and the icon stays.
    if (!once.swapOffset)
        iconY += offset;
    DrawIcon(icon, x, iconY, s, rx, ry);
    if (once.secondIcon != -1) {
        gHubObjectFrame = once.secondFrame;
        DrawIcon(once.secondIcon, x, iconY, s * once.secondScale, rx, ry);
    }
    // A negative count asks for the icon alone.
    if (have < 0 || need < 0)
        return;
    char text[32];
    Hub_CounterText(text, sizeof text, have, need);
    const float textY = once.swapOffset ? y + offset : y;
    const uint8_t alpha = uint8_t(int32_t(fade * 128.0f) & 0xFF);
    HubPanel_Print(text, x, textY, l.textSize * l.widthFactor, l.textSize, l.colour[0], l.colour[1], l.colour[2], alpha,
                   kHubLineFactor);
}

namespace {

int32_t ItemIcon(const StatusItem& item)
{
    if (!gCharList || item.character < 0 || item.character >= gCharListCount)
        return -1;
    const uint16_t icon = gCharList[item.character].icon;
    // 0xFFFF marks a character without an icon; as -1 it makes DrawIcon do nothing.
    return icon == 0xFFFF ? -1 : int32_t(icon);
}

const StatusCounterEntry* FindCounter(const StatusCounterSet& set, int32_t levelKey, int32_t characterKey)
{
    for (int32_t i = 0; i < set.counterCount; ++i)
        if (set.counters[i].levelKey == levelKey && set.counters[i].characterKey == characterKey)
            return &set.counters[i];
    return nullptr;
}

// A missing entry counts as not met, so callers can pass a failed search straight in.
bool Meets(const StatusCounterEntry* e, uint32_t mask) { return e && (e->flags & mask) != 0; }

} // namespace

// Draws each status item's icon with its count or completed mark. Counts come from the area's
// super counters if it has them, otherwise from the set's own entries.
void StatusCounters_Draw(const StatusCounterSet* set, float fade, float scale)
{
    if (!set || set->counterCount <= 0 || !set->counters || !(fade > 0.0f) || !set->items)
        return;
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    // The first row is the fallback when the current level is not in the set.
    const StatusLevelEntry* row = set->levelCount > 0 && set->levels ? &set->levels[0] : nullptr;
    for (int32_t i = 0; level && row && i < set->levelCount; ++i)
        if (set->levels[i].level == level->index) {
            row = &set->levels[i];
            break;
        }
    const int32_t levelKey = row ? row->level : -1;
    const AreaRecord* area =
        level && gAreas && level->areaIndex < gAreaCount ? &gAreas[level->areaIndex] : nullptr;
    const bool superCounters = area && area->superCounters && area->superCounterCount > 0;

    // The fade slides the group in from the lower right: x0, y0 go from (1.275, -1.255) at 0 to
    // (0.775, -0.67) at 1.
    const float p = RySin16(int32_t(fade * 16384.0f));
    const float x0 = 1.275f - 0.5f * p, y0 = 0.585f * p - 1.255f;
    // The second place is left of the first and the third above it.
    const float slots[3][2] = {{x0, y0}, {x0 - 0.17f, y0}, {x0, y0 + 0.225f}};
    const int32_t a = TurnAngle();
    for (int32_t k = 0; k < set->itemCount; ++k) {
        const StatusItem& item = set->items[k];
        const float x = slots[k % 3][0], y = slots[k % 3][1];
        const int32_t icon = ItemIcon(item);
        DrawIcon(icon, x, y, scale * gHubCounterLayout.iconScale, int32_t(RySin16(2 * a) * kTiltUnits), a);

        const StatusCounterEntry* own = FindCounter(*set, levelKey, item.type);
        int32_t have = 0, need = 0;
        uint8_t colour[3] = {255, 0, 127};
        const SuperCounterRecord* counter = nullptr;
        // The loop runs to the end, so the last record with a matching save id is used.
        for (int32_t c = 0; superCounters && own && c < area->superCounterCount; ++c)
            if (area->superCounters[c].saveId == own->keys[1])
                counter = &area->superCounters[c];
        // If the area has super counters but none matches, the item keeps 0/0 and the default
        // colour.
        if (counter) {
            have = counter->collected;
            need = counter->entryCount;
            std::memcpy(colour, counter->colour, sizeof colour);
        } else if (!superCounters) {
            need = 0; // the game keeps no required count for an area without super counters
            // Items sharing an icon count together, under the first one's key.
            int32_t key = item.type;
            // If item 2 has the same icon as item 0, both count entries under item 0's type and
            // show the same number.
            for (int32_t j = 0; j < k; ++j)
                if (ItemIcon(set->items[j]) == icon) {
                    key = set->items[j].type;
                    break;
                }
            // Counts met entries of all levels in the set, not just the current one.
            for (int32_t c = 0; c < set->counterCount; ++c)
                if (set->counters[c].characterKey == key && Meets(&set->counters[c], set->completionMask))
                    ++have;
        }
        char text[32];
        if (Meets(own, set->completionMask))
            std::snprintf(text, sizeof text, "$"); // the completed mark
        else
            std::snprintf(text, sizeof text, "%d/%d", have, need);
        // Alpha is fixed at 128, so the text does not fade; it only moves with its slot.
        HubPanel_Print(text, x, y - 0.1f, 0.4f * scale, 0.4f * scale, colour[0], colour[1], colour[2], 128,
                       kHubLineFactor);
    }
}
