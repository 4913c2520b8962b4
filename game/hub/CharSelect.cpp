/*
 * Runs the character chooser as a small state machine held in gCharSelect, which the functions
 * here share. CharSelect_Open fills that state, PlayerInput and PlayerMove change one player's
 * pick and cursor, and CharSelect_Step advances the timers and states. The usual path is intro,
 * choosing, line-up, starting, closing; an ordinary area goes from line-up straight to closing,
 * with the picks already put into the player slots. Companion candidates are built on opening and
 * again from the final picks, and CharSelect_LineUp merges them with the players' characters.
 * CharType_FindSpare stands apart and uses none of this state.
 */
#include "game/hub/CharSelect.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/CharRecords.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/MenuPages.h"
#include "game/hub/CharSelectDraw.h"
#include "game/hub/HubLevels.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/characters/CharacterSlot.h"
#include "game/hub/CollectionGrid.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/sound/GameSfx.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/MenuStack.h"

#include <algorithm>
#include <utility>

CharSelectState gCharSelect;

namespace {

constexpr float kRefusalJolt = 0.05f;
constexpr uint32_t kAreaBonusMask = 0x5; // vehicle (0x1) and bonus (0x4): a vehicle bonus area
constexpr uint32_t kAreaLineUp = 0x40;   // the picks start the level after a line-up

// A live instance wins over the player record, so the record's type counts only while the slot is
// empty. Returns -1 when neither exists.
int16_t SlotCharacter(int32_t player)
{
    if (player < 0 || player >= kMaxPlayers)
        return -1;
    if (const CharacterInstance* c = PlayerSlots[player])
        return int16_t(c->typeId);
    if (player < gPlayerTable.count && gPlayerTable.records)
        return int16_t(gPlayerTable.records[player].currentType);
    return -1;
}

} // namespace

// Where the picks go straight into the players' slots, each ready player's
// slot takes the picked character and an absent player's slot is refreshed.
void CharSelect_SwitchSlots()
{
    // Elsewhere the slots stay untouched here, because the picks travel through the line-up
    // instead.
    if (!CharSelect_OrdinaryArea())
        return;
    for (int32_t i = 0; i < 2; ++i) {
        const CharSelectPlayer& p = gCharSelect.players[i];
        if (!p.present)
            CharacterSlot_RefreshSwitch(i, -1);
        else if (p.pick == kPickReady)
            CharacterSlot_RefreshSwitch(i, p.character);
    }
}


int16_t CharSelect_SlotCharacter(int32_t player) { return SlotCharacter(player); }
bool CharSelect_Available(int16_t id) { return CharType_IsAvailable(id, -1, 1) != 0; }
bool CharSelect_PlayerPresent(int32_t player) { return player >= 0 && player < kMaxPlayers && PlayerSlots[player]; }

// An ordinary area (no line-up flag) or hub level 2: the picks go straight
// into the players' slots and no line-up is shown.
bool CharSelect_OrdinaryArea()
{
    const int32_t a = gCharSelect.area;
    // An area of -1 or a missing area table gives no line-up flag, so it counts as ordinary.
    const bool lineUp = gAreas && a >= 0 && a < gAreaCount && (gAreas[a].flags & kAreaLineUp);
    const LevelRecord* current =
        gLevels && gCurrentLevelIndex >= 0 && gCurrentLevelIndex < gLevelCount ? &gLevels[gCurrentLevelIndex] : nullptr;
    return !lineUp || (current && current == gHubLevels[2]);
}

namespace {

constexpr int32_t kShuffleSwaps = 64;

void Sound(int32_t id) { GameSfx_Play(id, nullptr, 0); }
// Timer and delay restart together, so each state entered through here waits its full delay.
// CharSelect_Step sometimes sets the state directly instead, to keep the running timer.
void Enter(int32_t state, float delay)
{
    gCharSelect.state = state;
    gCharSelect.timer = 0.0f;
    gCharSelect.delay = delay;
}

} // namespace

// Choosing a character takes two accepts: choosing to picked, then picked to ready. Back undoes
// one stage at a time, and from choosing it leaves the menu. Input counts only in the choosing
// state.
void CharSelect_PlayerInput(int32_t player, bool accept, bool back)
{
    if (player < 0 || player > 1 || gCharSelect.state != kSelectChoosing)
        return;
    CharSelectPlayer& p = gCharSelect.players[player];
    const CharSelectPlayer& other = gCharSelect.players[1 - player];
    if (!p.present)
        return;
    const bool ready = p.cooldown <= 0.0f;
    if (accept) {
        if (p.pick == kPickChoosing && ready) {
            if (CharSelect_Available(p.character)) {
                p.pick = kPickPicked;
                // The lock holds off the second accept, and an undo, for 0.75 seconds, so one
                // press cannot run through two stages.
                p.cooldown = kCharSelectLock;
                Sound(kSoundAccept);
            } else {
                Sound(kSoundRefused);
                GameCam_Jolt(gGameCamDefault, kRefusalJolt, 0, nullptr);
            }
        } else if (p.pick == kPickPicked && ready) {
            p.pick = kPickReady;
            Sound(kSoundAccept);
        }
        // Accept takes precedence: with both buttons down, back is ignored even if the accept had
        // no effect.
        return;
    }
    if (!back)
        return;
    if (p.pick == kPickPicked && ready) {
        p.pick = kPickChoosing;
        p.cooldown = kCharSelectLock;
        p.highlight = 0.0f;
        Sound(kSoundBack);
    } else if (p.pick == kPickReady) {
        // Ready can be taken back only while another present player is still undecided. A lone
        // player, or the last one to get ready, is committed. No cooldown is checked, since
        // becoming ready sets none.
        if (other.present && other.pick != kPickReady) {
            p.pick = kPickPicked;
            Sound(kSoundBack);
        }
    } else if (p.pick == kPickChoosing && ready) {
        Enter(kSelectClosing, kCharSelectClose);
        // Leaving without a selection empties the companion list and drops the second destination,
        // so neither outlives the cancelled choice.
        gCharSelect.companionCount = 0;
        gCharSelect.companions[0] = -1;
        gHub.secondDestination = -1;
        Sound(kSoundBack);
        Menu_Pop();
    }
}

namespace {

void ChoosingStep()
{
    // The categories under the choosing players' cursors cycle slower.
    if (const CollectionView* grid = gCharSelect.grid; grid && grid->records && (grid->flags & kViewOnePerCategory))
        for (const CharSelectPlayer& p : gCharSelect.players)
            if (p.present && p.cursor >= 0 && p.cursor < grid->count) {
                const int8_t category = grid->records[p.cursor].category;
                if (category >= 0 && category < kCollectionCategories)
                    gCharSelect.groupMarks[category] = 1;
            }
    // Absent players don't hold up the start, but at least one must be present; otherwise the
    // initial value of all would pass for everyone being ready.
    bool anyone = false, all = true;
    for (const CharSelectPlayer& p : gCharSelect.players) {
        if (!p.present)
            continue;
        anyone = true;
        all = all && p.pick == kPickReady;
    }
    if (!anyone || !all)
        return;
    // The list from CharSelect_Open was built before the players chose, so it is built anew for
    // the final characters.
    CharSelect_BuildCompanions(gCharSelect.players[0].character, gCharSelect.players[1].character);
    // Only a line-up that is shown waits the longer delay.
    Enter(kSelectLineUp, CharSelect_OrdinaryArea() ? kCharSelectClose : kCharSelectLineUp);
    gHub.secondDestination = -1;
    Sound(kSoundBack);
    CharSelect_SwitchSlots();
}

int32_t GridIndexOf(int16_t id)
{
    return id >= 0 ? CollectionView_IndexOf(id, gCharSelect.grid) : -1;
}

// The cursors start on the players' characters, never on the same cell.
void IntroEnds()
{
    CharSelectState& s = gCharSelect;
    Enter(kSelectChoosing, 0.0f);
    const int32_t count = s.grid ? s.grid->count : 0;
    int32_t& c1 = s.players[0].cursor;
    int32_t& c2 = s.players[1].cursor;
    // A character not in the grid puts the first cursor on cell 0. The second then falls back to
    // cell 1, or to 0 if the first is on 1.
    c1 = std::max(GridIndexOf(s.players[0].character), 0);
    c2 = GridIndexOf(s.players[1].character);
    if (c2 < 0)
        c2 = c1 == 1 ? 0 : 1;
    // On a clash the second cursor steps on and wraps: both on cell 4 of 5 puts it on 0.
    if (c1 == c2 && count > 0)
        c2 = (c2 + 1) % count;
}

} // namespace

void CharSelect_Step(float dt)
{
    CharSelectState& s = gCharSelect;
    for (CharSelectPlayer& p : s.players)
        p.cooldown = std::max(0.0f, p.cooldown - dt);
    // Choosing has no time limit, so its timer stands still.
    if (s.state != kSelectChoosing)
        s.timer += dt;
    const bool due = s.timer >= s.delay;
    switch (s.state) {
    case kSelectIntro:
        if (due)
            IntroEnds();
        break;
    case kSelectChoosing:
        ChoosingStep();
        break;
    case kSelectClosing:
        if (due)
            Menu_ResetStack();
        break;
    case kSelectLineUp:
        // Only the state changes, not the timer: the 0.6 second delay set when everyone became
        // ready keeps running and ends the closing state.
        if (CharSelect_OrdinaryArea())
            s.state = kSelectClosing;
        else if (due)
            Enter(kSelectStarting, kCharSelectStart);
        break;
    case kSelectStarting:
        if (due) {
            // The next-level handle takes the selected level.
            if (LevelRecord* level = Hub_SelectedLevel())
                Level_RequestChange(level, -1, -1);
            // Timer and delay stay as they are, already due, so the next step resets the menu
            // stack without a further wait.
            s.state = kSelectClosing;
            // areas carry no start flag: a started level always starts free play.
            HubMenus_StartFreePlay();
        }
        break;
    default:
        break;
    }
    // The highlight fades in over half a second at 2 per second. It starts again after a cursor
    // move or an undone pick, and is 0 outside choosing.
    for (CharSelectPlayer& p : s.players)
        p.highlight = s.state == kSelectChoosing ? std::min(1.0f, p.highlight + kCharSelectHighlightRate * dt) : 0.0f;
    if (s.grid) {
        // The marks set by ChoosingStep must be read before they are cleared. Each lasts for one
        // step, so a category the cursor has left loses its slower pace.
        CategoryCycle_Update(s.groupMarks);
        std::fill(std::begin(s.groupMarks), std::end(s.groupMarks), uint8_t(0));
    }
}

void CharSelect_Shuffle(int16_t* ids, int32_t n)
{
    // Three or fewer ids leave at most one movable entry, and the divisions below by n - 2 and n -
    // 3 need n above 3.
    if (!ids || n <= 3)
        return;
    for (int32_t k = 0; k < kShuffleSwaps; ++k) {
        const int32_t r1 = int32_t(Game_Random() & 0xFFFFu);
        const int32_t r2 = int32_t(Game_Random() & 0xFFFFu);
        // Scales a 16-bit random number to an index from 2 to n - 1. With n = 10 the divisor is
        // 8192, so r1 = 20000 gives i = 4.
        const int32_t i = r1 / (65535 / (n - 2) + 1) + 2;
        // Steps on from i, wrapping within the same range. With n = 10, i = 4 and r2 = 30000 the
        // step is 3, so j = 7.
        const int32_t j = (r2 / (65535 / (n - 3) + 1) + i - 2) % (n - 2) + 2;
        std::swap(ids[i], ids[j]);
    }
}

float CharSelect_LineUpSize(int32_t n)
{
    // Ten icons give 0.31; from 21 icons on, the lower bound of 0.1 holds.
    return n <= 8 ? 0.35f : std::max(0.35f - 0.02f * float(n - 8), 0.1f);
}

// The area must be stored first, because CharSelect_BuildCompanions reads it from the state. The
// two ids are used for the players only when the grid has kGridTwoDefaults.
void CharSelect_Open(int32_t area, int16_t character1, int16_t character2)
{
    CharSelectState& s = gCharSelect;
    s.area = area;
    s.grid = CharGrid_ForArea(area);
    for (int32_t p = 0; p < 2; ++p)
        s.players[p] = CharSelectPlayer{};
    bool fromGrid = false;
    if (s.grid && s.grid->records && (s.grid->flags & kGridTwoDefaults)) {
        if (character1 < 0 && s.grid->count > 0)
            character1 = s.grid->records[0].type;
        if (character2 < 0 && s.grid->count > 1)
            character2 = s.grid->records[1].type;
        CharSelect_BuildCompanions(character1, character2);
        // Both ids are needed. If one is still missing, for instance in a grid with a single
        // record, both players get their slot characters instead.
        if (character1 >= 0 && character2 >= 0) {
            s.players[0].character = character1;
            s.players[1].character = character2;
            fromGrid = true;
        }
    } else {
        CharSelect_BuildCompanions(-1, -1);
    }
    for (int32_t p = 0; p < 2; ++p) {
        s.players[p].present = CharSelect_PlayerPresent(p);
        if (!fromGrid)
            s.players[p].character = SlotCharacter(p);
        gMenuRepeat[p] = MenuRepeatState{};
    }
    std::fill(std::begin(s.groupMarks), std::end(s.groupMarks), uint8_t(0));
    Enter(kSelectIntro, 1.0f);
    if (gCharSelectDrawSettings.gridZoom)
        gCharSelectZoom.fresh = true;
    CategoryCycle_Reset();
}

// Replaces the companion list, keeping it ended by -1. The array has one element more than
// kCharSelectCompanions, so the end mark fits even when the list is full.
void CharSelect_BuildCompanions(int16_t character1, int16_t character2)
{
    CharSelectState& s = gCharSelect;
    s.companionCount = 0;
    s.companions[0] = -1;
    AreaCharacters_Build(character1, character2, s.area);
    const AreaRecord* area = s.area >= 0 && s.area < gAreaCount && gAreas ? &gAreas[s.area] : nullptr;
    const uint32_t flags = area ? area->flags : 0;
    const auto listFlags = [](int16_t id) {
        const CharListEntry* e = CharList_Entry(id);
        return e ? e->kindFlags : 0u;
    };
    const auto add = [&](int16_t id) {
        if (s.companionCount < kCharSelectCompanions)
            s.companions[s.companionCount++] = id;
    };
    const AreaCharacterList& list = gAreaCharacters;
    // Both bits must be set; an area with just one of them takes the other branch. This scan
    // starts at entry 0, so the two players' characters have to be excluded by id.
    if (area && (flags & kAreaBonusMask) == kAreaBonusMask) {
        for (int32_t i = 0; i < list.count; ++i) {
            const int16_t id = list.entries[i].id;
            if (id >= 0 && (listFlags(id) & kCharFlagVehicleCapable) &&
                CollectionView_IndexOf(id, &gCharGrids.vehicle) >= 0 && id != character1 && id != character2 &&
                CharSelect_Available(id))
                add(id);
        }
    } else {
        // Entries are read from index 2, and skipped ones count towards the limit too. With 6 area
        // and 4 extra entries, indices 2 to 11 are examined at most.
        const int32_t limit = area ? list.areaEntries + list.extraEntries : list.count;
        for (int32_t i = 2, taken = 0; i < list.count && taken < limit; ++i, ++taken) {
            const int16_t id = list.entries[i].id;
            if (id < 0)
                break;
            const bool party = (listFlags(id) & kCharFlagParty) != 0;
            // A vehicle area keeps only entries with the party flag, other areas only those
            // without it, and no area keeps both. Availability is not tested here;
            // CharSelect_LineUp does that.
            if (!area || party == ((flags & kAreaVehicle) != 0))
                add(id);
        }
    }
    s.companions[s.companionCount] = -1;
    CharSelect_Shuffle(s.companions, s.companionCount);
}

void CharSelect_PlayerMove(int32_t player, uint32_t directions)
{
    CharSelectState& s = gCharSelect;
    if (player < 0 || player > 1 || s.state != kSelectChoosing || !s.grid || !s.grid->records || s.grid->count == 0)
        return;
    CharSelectPlayer& p = s.players[player];
    if (!p.present || p.pick != kPickChoosing)
        return;
    using Move = int32_t (*)(int32_t, int32_t, int32_t, int32_t, int32_t);
    // One direction is taken per call, in the order up, down, left, right: bits 5 (up and left)
    // move up.
    const Move move = (directions & kCharSelectDirUp)     ? GridCursor_Up
                      : (directions & kCharSelectDirDown) ? GridCursor_Down
                      : (directions & kCharSelectDirLeft) ? GridCursor_Left
                      : (directions & kCharSelectDirRight) ? GridCursor_Right
                                                           : nullptr;
    if (!move)
        return;
    const int32_t count = s.grid->count;
    const int32_t columns = s.grid->columns;
    // The chooser never wraps to the far side; the other screens keep their setting.
    const GridCursorState saved = gGridCursors;
    // The shared cursor state is borrowed for one move and restored right after, so an early
    // return must not come in between. An absent player's cell is -1.
    gGridCursors.cell[0] = s.players[0].present ? s.players[0].cursor : -1;
    gGridCursors.cell[1] = s.players[1].present ? s.players[1].cursor : -1;
    gGridCursors.clamp = true;
    const int32_t next = move(player, 0, count, Math_CeilDiv(count, columns), columns);
    gGridCursors = saved;
    if (next == p.cursor || next < 0 || next >= count)
        return;
    p.cursor = next;
    const CollectionRecord* record = &s.grid->records[next];
    int32_t type = record->type;
    // In a grouped grid the cell stands for the member of its group shown now.
    if (s.grid->flags & kViewOnePerCategory)
        CollectionGrid_CurrentOfCategory(&record, &type);
    p.character = int16_t(type);
    p.highlight = 0.0f;
    Sound(kSoundMove);
}

// Each loop stops one short of the capacity to leave room for the closing -1. A capacity of 1
// therefore gives an empty, ended list.
int32_t CharSelect_LineUp(int16_t* out, int32_t capacity)
{
    if (!out || capacity <= 0)
        return 0;
    int32_t n = 0;
    const auto listed = [&](int16_t id) { return std::find(out, out + n, id) != out + n; };
    // The players go first, so a full list drops companions rather than them. Two players with the
    // same character take one place.
    for (const CharSelectPlayer& p : gCharSelect.players)
        if (n < capacity - 1 && p.character >= 0 && !listed(p.character))
            out[n++] = p.character;
    for (int32_t i = 0; i < gCharSelect.companionCount && n < capacity - 1; ++i) {
        const int16_t id = gCharSelect.companions[i];
        if (id >= 0 && !listed(id) && CharSelect_Available(id))
            out[n++] = id;
    }
    out[n] = -1;
    return n;
}

namespace {
bool PlayersUse(int32_t type)
{
    for (const CharacterInstance* p : PlayerSlots)
        if (p && p->typeId == type)
            return true;
    return false;
}
bool InLevel(int32_t type)
{
    const int32_t count = std::min(gCharacterCount, kCharacterPoolSize);
    // Pool entries without kCharInUse are passed over, whatever type they still hold.
    for (int32_t i = 0; gCharacterInstances && i < count; ++i)
        if ((gCharacterInstances[i].stateFlags & kCharInUse) && gCharacterInstances[i].typeId == type)
            return true;
    return false;
}
} // namespace

// Scans the types upwards, so the lowest matching id is returned on every call until the players,
// the level or the availability change.
int32_t CharType_FindSpare()
{
    for (int32_t type = 0; type < gCharListCount; ++type) {
        const CharacterParams* params = CharList_Params(type);
        const CharListEntry* entry = CharList_Entry(type);
        if (!params || !entry || !(params->flagWords[kFlagWordC] & kSwitchWithAllCharacters) ||
            (entry->kindFlags & (kCharFlagVehicleCapable | kCharFlagParty)))
            continue;
        if (CharType_IsAvailable(type, -1, 0) && CharTable_FindRecord(nullptr, nullptr, type) && !PlayersUse(type) &&
            !InLevel(type))
            return type;
    }
    return -1;
}
