/*
 * Keeps, for each of two player slots, which list entry is selected, with the entries divided into
 * eight groups that form a wheel's sectors. The current entry is a list index derived from the
 * slot's group and that group's 1-based counter, so these must change together.
 * Character_UpdateChoose drives it by frame time: a tap or step button moves the selection at
 * once, while a long hold starts the Choose action, in which SpellWheel_UpdateInput reads the
 * stick until the button is released. The drawing reads the same state, faded by values that the
 * update raises.
 */
#include "game/spells/SpellSelect.h"
#include "game/front-end/SpellWheel.h"

#include "game/actions/ActionAsks.h"
#include "game/actions/ActionTypes.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/characters/CharacterRelease.h"
#include "game/characters/Players.h"
#include "game/sound/GameSfx.h"
#include "ry2api/rycore/rystringbank.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"
#include "game/actions/CharAction.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePads.h"
#include "game/app/PlayModes.h"
#include "gameapi/framework/FrameworkAPIMenu.h"

#include <cmath>

SpellSelectState* gSpellSelect = nullptr;
void (*gAIChooserCallback)(CharacterInstance* character) = nullptr;
ChooseServices gChooseServices;

namespace {

// Seconds the button must be held before the wheel opens, and also the shortest time the opened
// wheel keeps taking input.
constexpr float kHoldForWheel = 0.25f;
// The hold timer is raised to this after a refusal, which marks the hold as already answered.
constexpr float kRefusedHold = 0.5f;
// Seconds the stick must rest on a crowded sector before that sector opens for cycling.
constexpr float kPendingHold = 1.0f;
constexpr float kStepDelay = 0.05f;
// Bit in an action type's flags2: while such an action runs, a long hold is refused.
constexpr uint32_t kNoWheelAction = 0x80000;

ChooseServices& S() { return gChooseServices; }

bool ValidSlot(int32_t slot) { return slot == 0 || slot == 1; }

// Any slot other than 0 and 1 reads the shared list, here and in List, so the two must agree on
// which slots are valid.
int32_t Count(const SpellSelectState* s, int32_t slot)
{
    return ValidSlot(slot) ? s->counts[slot] : s->sharedCount;
}
const SelectEntry* List(const SpellSelectState* s, int32_t slot) { return ValidSlot(slot) ? s->lists[slot] : s->shared; }

bool Usable(const SelectEntry& e) { return e.state == 1 || e.state == 2; }

// Counts entries whatever their state, so a group with a count above zero may still have nothing
// usable. Entries with a group of 8 or more are left out, which keeps the write inside out.
void GroupCounts(const SpellSelectState* s, int32_t slot, int32_t out[kSelectGroups])
{
    for (int32_t g = 0; g < kSelectGroups; ++g)
        out[g] = 0;
    const SelectEntry* list = List(s, slot);
    for (int32_t i = 0; list && i < Count(s, slot); ++i)
        if (list[i].group < kSelectGroups)
            out[list[i].group]++;
}

// The k-th (1-based) entry of a group in list order, -1 when it has fewer.
int32_t NthOfGroup(const SpellSelectState* s, int32_t slot, int32_t group, int32_t k)
{
    const SelectEntry* list = List(s, slot);
    // k drops only on entries of the group, because the group test comes first. With groups 2, 5,
    // 2 and k = 2, index 0 lowers k to 1 and index 2 lowers it to 0, so 2 is returned. A k of 0,
    // as in counters not yet set by SetList, gives the first entry just like 1.
    for (int32_t i = 0; list && i < Count(s, slot); ++i)
        if (list[i].group == group && --k <= 0)
            return i;
    return -1;
}

// A player slot uses the group's own counter, so each group keeps its place while others are
// visited. The shared list has no counters and gives the group's first entry.
int32_t Chosen(const SpellSelectState* s, int32_t slot, int32_t group)
{
    if (!ValidSlot(slot))
        return NthOfGroup(s, slot, group, 1);
    return NthOfGroup(s, slot, group, s->counters[slot][group]);
}

// The second modulo is needed for negative input, since C++ keeps the sign: -1 % 8 is -1, plus 8
// is 7.
int32_t Wrap8(int32_t g) { return ((g % kSelectGroups) + kSelectGroups) % kSelectGroups; }

void Step(SpellSelectState* s, int32_t slot, int32_t dir)
{
    if (!s || !ValidSlot(slot))
        return;
    int32_t counts[kSelectGroups];
    GroupCounts(s, slot, counts);
    const int32_t start = s->group[slot];
    // From "none" the walk starts at group 0 (next) or 7 (prev).
    const int32_t from = start < 0 ? (dir > 0 ? -1 : kSelectGroups) : start;
    // From an existing group seven steps visit the other seven and leave out the start; from none,
    // all eight are tried.
    const int32_t steps = start < 0 ? kSelectGroups : kSelectGroups - 1;
    for (int32_t i = 1; i <= steps; ++i) {
        const int32_t g = Wrap8(from + dir * i);
        s->group[slot] = g;
        if (counts[g] == 0) {
            s->current[slot] = -1;
            continue;
        }
        // The current index must be written before the test, because SpellSelect_IsCurrentUsable
        // reads it from the state.
        s->current[slot] = Chosen(s, slot, g);
        if (SpellSelect_IsCurrentUsable(s, slot)) {
            s->shown[slot] = s->showTime;
            return;
        }
    }
    if (start >= 0)
        s->group[slot] = start;
    s->current[slot] = -1;
}

float FrameTime() { return Game_FrameTime; }

// Maps a raw axis of 0, 127.5 and 255 to -1, 0 and 1, with y turned round so that a raw 0 becomes
// +1. Without a pad both stay 0, which the wheel reads as a stick at rest.
void Stick(const GamePadState* pad, float* x, float* y)
{
    *x = *y = 0.0f;
    if (!pad || !pad->enginePad)
        return;
    *x = (pad->enginePad->stickX - 127.5f) / 127.5f;
    *y = -(pad->enginePad->stickY - 127.5f) / 127.5f;
}

// A zero mask means the button is not assigned and never counts as pressed.
bool Pressed(const GamePadState* pad, uint32_t mask) { return mask && pad && (pad->requested & mask); }

} // namespace

void SpellSelect_Reset(SpellSelectState* s)
{
    if (!s)
        return;
    for (auto& row : s->itemHandles)
        for (void*& h : row)
            h = nullptr;
    s->itemScale = 1.35f;
    s->wheelScale = 1.0f;
    s->scales[0] = s->scales[1] = 1.0f;
    // Zero counts make the lists and memories read as empty, so the list pointers, stored memories
    // and selection indices can stay as they are.
    s->sharedCount = 0;
    s->counts[0] = s->counts[1] = 0;
    s->memoryCounts[0] = s->memoryCounts[1] = 0;
}

void SpellSelect_SetList(SpellSelectState* s, int32_t slot, const SelectEntry* list, int32_t count)
{
    if (!s)
        return;
    // The count is stored in a byte, so it is clamped first: 300 becomes 255 rather than wrapping
    // to 44.
    const uint8_t n = static_cast<uint8_t>(count < 0 ? 0 : count > 255 ? 255 : count);
    if (slot == -1) {
        s->shared = list;
        s->sharedCount = n;
        return;
    }
    if (!ValidSlot(slot))
        return;
    // The pointer is kept, not a copy, so the caller's array must outlive its use here.
    s->lists[slot] = list;
    s->counts[slot] = n;
    // These refer to positions in the old list and would pick unrelated entries in the new one.
    // Every counter goes back to 1, the first entry of its group.
    s->current[slot] = s->pending[slot] = s->lastDirection[slot] = s->group[slot] = -1;
    for (int32_t& c : s->counters[slot])
        c = 1;
    s->shown[slot] = 0.0f;
}

void SpellSelect_Set(SpellSelectState* s, int32_t slot, int32_t group)
{
    if (!s || !ValidSlot(slot) || group < 0 || group >= kSelectGroups)
        return;
    // The counter is reset along with the index so that a later Chosen gives the same entry.
    // Usability is not checked, and an empty group leaves the index at -1.
    s->counters[slot][group] = 1;
    s->group[slot] = group;
    s->current[slot] = NthOfGroup(s, slot, group, 1);
}

void SpellSelect_Next(SpellSelectState* s, int32_t slot) { Step(s, slot, 1); }
void SpellSelect_Prev(SpellSelectState* s, int32_t slot) { Step(s, slot, -1); }

int32_t SpellSelect_IsCurrentUsable(const SpellSelectState* s, int32_t slot)
{
    if (!s || !ValidSlot(slot))
        return 0;
    const int32_t i = s->current[slot];
    // The index is checked against the present count, since SpellSelect_Reset can empty a list
    // while an old index remains.
    return i >= 0 && i < Count(s, slot) && List(s, slot) && Usable(List(s, slot)[i]) ? 1 : 0;
}

int32_t SpellSelect_IsGroupUsable(const SpellSelectState* s, int32_t slot, int32_t group)
{
    if (!s)
        return 0;
    // The group's first entry alone decides, whatever the states of the others or the slot's
    // counter.
    const int32_t i = NthOfGroup(s, slot, group, 1);
    return i >= 0 && Usable(List(s, slot)[i]) ? 1 : 0;
}

int32_t SpellSelect_HasMultipleUsableGroups(const SpellSelectState* s, int32_t slot)
{
    int32_t usable = 0;
    for (int32_t g = 0; g < kSelectGroups; ++g)
        usable += SpellSelect_IsGroupUsable(s, slot, g);
    return usable > 1 ? 1 : 0;
}

int32_t SpellSelect_CurrentId(const SpellSelectState* s, int32_t slot)
{
    if (!s || !ValidSlot(slot))
        return -1;
    const int32_t i = s->current[slot];
    return i >= 0 && i < Count(s, slot) && List(s, slot) ? List(s, slot)[i].id : -1;
}

void* SpellSelect_ItemHandles(const SpellSelectState* s, int32_t id)
{
    return s && id >= 0 && id < kSelectItems ? s->itemHandles[0][id] : nullptr;
}

int32_t SpellSelect_Remember(SpellSelectState* s, int32_t slot, uint16_t key)
{
    if (!s || !ValidSlot(slot))
        return 0;
    SelectMemory* m = nullptr;
    // An existing key is looked for first, so its record can be overwritten even when all sixteen
    // are taken.
    for (int32_t i = 0; i < s->memoryCounts[slot] && !m; ++i)
        if (s->memories[slot][i].key == key)
            m = &s->memories[slot][i];
    if (!m) {
        if (s->memoryCounts[slot] >= kSelectMemories)
            return 0;
        m = &s->memories[slot][s->memoryCounts[slot]++];
    }
    m->key = key;
    // An index of -1 is stored as 0xFFFF in the unsigned field; a reader must turn that value back
    // into "none".
    m->current = static_cast<uint16_t>(s->current[slot]);
    for (int32_t g = 0; g < kSelectGroups; ++g) {
        const int32_t i = Chosen(s, slot, g);
        // Ids are stored rather than list positions, with 0xFFFF for a group without a chosen
        // entry. An index of 0 or more implies a list, as NthOfGroup finds nothing without one.
        m->ids[g] = i >= 0 ? s->lists[slot][i].id : 0xFFFF;
    }
    return 1;
}

int32_t SpellSelect_FindMemory(const SpellSelectState* s, int32_t slot, uint16_t key, SelectMemory* out)
{
    if (!s || !ValidSlot(slot))
        return 0;
    for (int32_t i = 0; i < s->memoryCounts[slot]; ++i)
        if (s->memories[slot][i].key == key) {
            // A null out is allowed and turns the call into a plain test for the key.
            if (out)
                *out = s->memories[slot][i];
            return 1;
        }
    return 0;
}

namespace {
// The string bank's text of a key; null when the bank lacks it.
const char* Text(const char* key)
{
    const char* t = key ? RyStringBankFind(key) : nullptr;
    // The bank reports a missing key with a marker string, recognised by its address and not by
    // its text.
    return t == RyStringBankMissing ? nullptr : t;
}

void* FindObject(void* scene, const char* name)
{
    return name && *name && S().findObject ? S().findObject(scene, name) : nullptr;
}
} // namespace

void SpellSelect_LoadWheelObjects(SpellSelectState* s, void* scene, const char* name, const char* secondName)
{
    if (!s)
        return;
    s->wheelObjects[0] = FindObject(scene, name);
    s->wheelObjects[1] = FindObject(scene, secondName);
}

void SpellSelect_LoadItems(SpellSelectState* s, void* scene)
{
    if (!s || !s->items)
        return;
    for (int32_t i = 0; i < s->itemCount; ++i) {
        SelectItemDef& d = s->items[i];
        // Definitions past the 256 handles still get their texts below, but no scene objects.
        if (i < kSelectItems) {
            s->itemHandles[0][i] = FindObject(scene, d.iconName);
            s->itemHandles[1][i] = FindObject(scene, d.secondName);
        }
        // This check comes after the object lookup, so a later call with another scene renews the
        // handles while the texts stay as first resolved.
        if (d.textsResolved)
            continue;
        auto resolve = [](const char* key) -> const char* {
            const char* t = Text(key);
            return t ? t : key;
        };
        d.nameText = resolve(d.nameKey);
        if (d.noHelp) {
            d.helpText = nullptr;
        } else {
            const char* t = Text(d.helpKey);
            // A missing help text falls back to the general hint instead of the item's own key.
            d.helpText = t ? t : resolve("MENUITEM_HINT");
        }
        d.textsResolved = 1;
    }
}

void SpellSelect_SetThrob(SpellSelectState* s, int32_t index, int32_t on)
{
    if (s && index >= 0 && index < kSelectGroups)
        s->throb[index] = on ? 1 : 0;
}

int32_t SpellWheel_UpdateInput(SpellSelectState* s, GamePadState* pad, int32_t slot)
{
    if (!s || !ValidSlot(slot))
        return 0;
    int32_t counts[kSelectGroups];
    GroupCounts(s, slot, counts);
    int32_t& group = s->group[slot];
    // With no group selected, the last direction is forgotten so that a stick already held counts
    // as a new direction.
    if (group == -1)
        s->lastDirection[slot] = -1;

    float x, y;
    Stick(pad, &x, &y);
    int32_t dir = -1;
    // The stick counts from half deflection on, as 0.5 squared is 0.25. Adding 0x1000, half a
    // sector, centres each sector on its direction: yaw 0x0FFF gives 0, 0x1000 gives 1, and 0xF000
    // wraps round to 0 again.
    if (x * x + y * y > 0.25f)
        dir = static_cast<int32_t>(((Action_YawTowards(x, y) + 0x1000u) & 0xFFFFu) >> 13);
    if (dir != -1 && group != -1 && dir != group) {
        // Finds the shorter way round, from -3 to 4. From group 1 to direction 7 the wrapped
        // difference is 6, which becomes -2.
        int32_t diff = Wrap8(dir - group);
        if (diff > 4)
            diff -= 8;
        if (diff >= -2 && diff <= 2) {
            // Near sectors are stepped through one at a time.
            if (s->stepTimer[slot] < 0.0f) {
                // A negative step timer is the wait between near steps, and a positive one is the
                // hold on a crowded sector. While waiting, the direction is replaced by the
                // current group, so nothing moves on.
                s->stepTimer[slot] += FrameTime();
                dir = group;
            } else {
                // Moving the stick from sector 0 to 2 therefore selects 1 first and 2 after about
                // 0.05 seconds, while a sector three or four away is taken at once.
                dir = Wrap8(group + (diff > 0 ? 1 : -1));
                s->stepTimer[slot] = -kStepDelay;
            }
        }
    }

    if (s->buttonStepping && (Pressed(pad, S().prevMask) || Pressed(pad, S().nextMask))) {
        if (Pressed(pad, S().prevMask))
            SpellSelect_Prev(s, slot);
        else
            SpellSelect_Next(s, slot);
        return 1;
    }
    // The select button opens a crowded sector for cycling without the one-second hold, provided
    // the stick rests or points at that sector.
    if (group != -1 && Pressed(pad, S().selectMask) && (dir == -1 || dir == group) && counts[group] > 1)
        s->pending[slot] = group;
    if (dir == -1) {
        // Letting the stick return to the centre makes the same direction count as new next time.
        // The pending group stays, so repeated flicks keep cycling it.
        s->lastDirection[slot] = -1;
        s->stepTimer[slot] = 0.0f;
        return 0;
    }
    if (dir == s->lastDirection[slot]) {
        // Only a timer already started above zero runs on; a sector with a single entry leaves it
        // at zero or below and never opens for cycling.
        if (s->stepTimer[slot] > 0.0f) {
            s->stepTimer[slot] += FrameTime();
            if (s->stepTimer[slot] > kPendingHold) {
                s->pending[slot] = group;
                s->stepTimer[slot] = 0.0f;
            }
        }
        return 0;
    }
    s->lastDirection[slot] = dir;
    const int32_t pending = s->pending[slot];
    if (pending != -1) {
        const int32_t n = counts[pending];
        int32_t& counter = s->counters[slot][pending];
        // Pushing towards the pending sector goes forward and pushing to the opposite one goes
        // back, with the counter wrapping within 1 to n: for three entries 3 goes to 1, and 1 back
        // to 3. Other directions are ignored while a group is pending.
        if (dir == pending)
            counter = counter >= n ? 1 : counter + 1;
        else if (dir == (pending + 4) % kSelectGroups)
            counter = counter <= 1 ? n : counter - 1;
        else
            return 0;
        group = pending;
        s->current[slot] = Chosen(s, slot, pending);
        s->shown[slot] = s->showTime;
        return 1;
    }
    // The stick may rest on an empty or unusable sector; Character_UpdateChoose moves on to a
    // usable one when the wheel closes.
    group = dir;
    if (counts[dir] == 0) {
        s->current[slot] = -1;
    } else {
        s->current[slot] = Chosen(s, slot, dir);
        // A crowded sector starts its hold: held there, it opens for cycling.
        if (counts[dir] > 1)
            s->stepTimer[slot] = 0.01f;
    }
    s->shown[slot] = s->showTime;
    return 1;
}

// One column or one row is taken as given, then a fixed row count of two or more, then a fixed
// column count if there are enough items. With neither, the columns are the whole part of the
// square root: 5 items give 2 columns and 3 rows.
void SpellWheel_Layout(const SpellSelectState*, int32_t count, int32_t* columns, int32_t* rows, int32_t c, int32_t r)
{
    int32_t cols = 1, rws = 1;
    if (count < 1) {
        cols = rws = 1;
    } else if (c == 1) {
        cols = 1;
        rws = count;
    } else if (r == 1) {
        cols = count;
        rws = 1;
    } else if (r >= 2) {
        rws = r;
        cols = (count + r - 1) / r;
    } else {
        cols = c >= 2 && count >= c ? c : static_cast<int32_t>(std::sqrt(static_cast<double>(count)));
        if (cols < 1)
            cols = 1;
        rws = (count + cols - 1) / cols;
        // At most five rows, even if this overrides the columns asked for: 30 items start as 5 by
        // 6 and end as 6 columns by 5 rows.
        if (rws >= 6) {
            rws = 5;
            cols = (count + 4) / 5;
        }
    }
    if (columns)
        *columns = cols;
    if (rows)
        *rows = rws;
}

void SpellWheel_DrawItem(const SpellSelectState* s, int32_t id, float x, float y, float scale, float alpha)
{
    void* icon = SpellSelect_ItemHandles(s, id);
    if (icon && S().drawObject && alpha > 0.0f)
        S().drawObject(icon, x, y, scale * s->itemScale, alpha);
}

void SpellWheel_Draw(const SpellSelectState* s, int32_t slot, float x, float y, float scale, float alpha)
{
    if (!s || !ValidSlot(slot) || !S().drawObject)
        return;
    const float a = alpha * s->fade[slot];
    if (a <= 0.0f)
        return;
    for (void* background : s->wheelObjects)
        if (background)
            S().drawObject(background, x, y, scale * s->wheelScale, a);
    // Sectors round the centre, sector 0 at the top, clockwise.
    constexpr float kRadius = 0.3f, kCell = 0.06f;
    const SelectEntry* list = List(s, slot);
    int32_t counts[kSelectGroups];
    GroupCounts(s, slot, counts);
    for (int32_t g = 0; g < kSelectGroups; ++g) {
        if (!counts[g])
            continue;
        // A full turn is 0x10000, so each sector is 0x2000. Sector 2 is at 0x4000, a quarter turn,
        // which puts it to the right of the centre. The cosine is subtracted because y grows
        // downwards.
        const uint32_t angle = static_cast<uint32_t>(g) * 0x2000u;
        const float cx = x + Angle_Sin16(angle) * kRadius * scale, cy = y - Angle_Cos16(angle) * kRadius * scale;
        int32_t columns = 1, rows = 1;
        SpellWheel_Layout(s, counts[g], &columns, &rows, 0, 0);
        const float sa = a * s->sectorFade[slot][g];
        const int32_t chosen = Chosen(s, slot, g);
        // i is the position in the whole list, compared with the chosen index, while k counts this
        // sector's items and gives the grid cell.
        for (int32_t i = 0, k = 0; list && i < Count(s, slot); ++i) {
            if (list[i].group != g)
                continue;
            // Half the grid's extent is taken off to centre it: two columns lie at -0.5 and +0.5
            // cells. Icons are also divided by the column count, so a wider grid has smaller ones.
            const float ix = cx + (static_cast<float>(k % columns) - 0.5f * static_cast<float>(columns - 1)) * kCell * scale;
            const float iy = cy + (static_cast<float>(k / columns) - 0.5f * static_cast<float>(rows - 1)) * kCell * scale;
            const float grow = counts[g] > 1 && i == chosen ? 1.25f : 1.0f;
            SpellWheel_DrawItem(s, list[i].id, ix, iy, scale * grow / static_cast<float>(columns), sa);
            ++k;
        }
    }
    // The entry's id, not its list position, indexes the definitions, so it is checked against
    // itemCount.
    const int32_t id = SpellSelect_CurrentId(s, slot);
    if (id >= 0 && id < s->itemCount && s->items && s->items[id].nameText && S().drawText)
        S().drawText(s->items[id].nameText, x, y + (kRadius + kCell * 2.0f) * scale, scale, a);
}

void SpellWheel_ResetDisplay()
{
    SpellSelectState* s = gSpellSelect;
    if (!s)
        return;
    for (int32_t p = 0; p < 2; ++p) {
        s->fade[p] = 0.0f;
        s->openAmount[p] = 0.0f;
        for (float& f : s->sectorFade[p])
            f = 0.0f;
    }
}

namespace {

void Rumble(GamePadState* pad)
{
    if (pad && pad->engineRecord)
        GamePad_RumbleFrames(pad->engineRecord, 1);
}

void Refuse(GamePadState* pad)
{
    GameSfx_Play(kChooseRefuseSound, nullptr, 0);
    Rumble(pad);
}

// The choose button is the second of the character's tap controls: the frame's start counts
// how long it is held and marks a short press on its release.
constexpr int32_t kChooseTap = 1;

bool ChooseHeld(const GamePadState* pad) { return pad && (pad->words[1] & kTapControls[kChooseTap]); }

// Returned by reference, because a refusal and Players_SuppressChooseTap write the timer as well
// as read it.
float& HoldTimer(CharacterInstance* c) { return c->tapTimers[kChooseTap]; }

} // namespace

void Character_UpdateChoose(CharacterInstance* c, GamePadState* pad)
{
    const ChooseServices& sv = S();
    if (!c || sv.chooseAction == -1 || gBuilderMode == 1 || (gAPIMenuFlow && gAPIMenuFlow->IsBlockingPageShowing()))
        return;
    SpellSelectState* s = gSpellSelect;
    const int32_t slot = c->playerIndex;
    const float dt = Game_FrameTime;
    if (s && ValidSlot(slot)) {
        // At 5 per second, a fade cleared by SpellWheel_ResetDisplay is full again after 0.2
        // seconds.
        s->fade[slot] = std::fmin(1.0f, s->fade[slot] + 5.0f * dt);
        for (float& f : s->sectorFade[slot])
            f = std::fmin(1.0f, f + 5.0f * dt);
    }
    CharActionBlock& a = c->typeBlock.action;
    if (a.id == sv.chooseAction) {
        // While the character has the animation but its frame data cannot be had yet, the action
        // waits with its timers stopped. The idle animation is exempt from the wait.
        if (a.animation != sv.idleAnim && ActionAsk_HasAnim(c, a.animation) &&
            !CharAnim_GetFramePtr(&c->animation, a.animation, 1, 1))
            return;
        a.timer += dt;
        a.remaining -= dt;
        const bool held = ChooseHeld(pad);
        if (s && ValidSlot(slot)) {
            // The wheel stays open for its minimum time even if the button is released at once,
            // and after that as long as it is held.
            if (a.remaining > 0.0f || held) {
                SpellWheel_UpdateInput(s, pad, slot);
                s->openAmount[slot] = std::fmin(kWheelOpenMax, s->openAmount[slot] + dt);
                return;
            }
            // The stick may have left the selection on an empty or unusable sector, so a usable
            // one is sought before the choice is taken.
            if (!SpellSelect_IsCurrentUsable(s, slot))
                SpellSelect_Next(s, slot);
            // Closing runs at twice the opening speed: a fully open 0.5 takes 0.25 seconds. The
            // action ends once the amount reaches zero.
            s->openAmount[slot] -= 2.0f * dt;
            if (s->openAmount[slot] > 0.0f)
                return;
            s->openAmount[slot] = 0.0f;
        } else if (a.remaining > 0.0f || held) {
            return;
        }
        Character_SetAction(&a, -1);
        // The wheel has closed on the player's choice: it becomes the character's spell.
        SpellWheel_Choose(c);
        return;
    }
    if (!(c->stateFlags & kCharPlayerControlled) || !s || !pad)
        return;
    // Without the game's may-choose hook (none is given) every player's character may choose.
    const bool canChoose = true;
    const bool several = canChoose && ValidSlot(slot) && SpellSelect_HasMultipleUsableGroups(s, slot);
    bool longHold = HoldTimer(c) >= kHoldForWheel;
    if (!canChoose && !sv.alternativeLayout && ChooseHeld(pad))
        longHold = true;
    const bool inAlterEgo = sv.alterEgoAction != -1 && a.id == sv.alterEgoAction;
    // The id is checked first so that -1, no action, is not looked up as a type.
    const bool blockingAction = a.id != -1 && (ActionType_Get(a.id)->flags2 & kNoWheelAction);

    // Stepping with the previous and next buttons, or a short press of the choose button (its
    // tap mark, which a press that closed a menu does not leave).
    const bool plain = Game_IsPlainPlay() != 0;
    // Outside plain play the alternative pair applies, if enabled; otherwise both masks are 0,
    // which Pressed treats as not pressed.
    const uint32_t prev = plain ? sv.prevMask : sv.alternativeStepping ? sv.altPrevMask : 0;
    const uint32_t next = plain ? sv.nextMask : sv.alternativeStepping ? sv.altNextMask : 0;
    const bool tap = (c->actionMarks & kTapMarks[kChooseTap]) != 0;
    if (Pressed(pad, prev) || Pressed(pad, next) || tap) {
        if (several && !inAlterEgo && ValidSlot(slot)) {
            GameSfx_Play(kChooseStepSound, nullptr, 0);
            Rumble(pad);
            // A tap steps forward, and next wins if both step buttons are pressed. The choice
            // takes effect at once, as no wheel is open to confirm it.
            if (tap || Pressed(pad, next))
                SpellSelect_Next(s, slot);
            else
                SpellSelect_Prev(s, slot);
            SpellWheel_Choose(c);
        } else {
            Refuse(pad);
        }
        return;
    }
    if (longHold) {
        // Zone 255 passes without a further test; any other zone must satisfy
        // Character_InFlaggedZone.
        const bool zoneOk = c->zone.zone == 255 || Character_InFlaggedZone(c);
        // Characters keep no use record, so a use never forbids the wheel.
        if (canChoose && several && !blockingAction && !inAlterEgo && zoneOk) {
            Character_DetachFromGizmos(c, 0);
            Character_SetAction(&a, sv.chooseAction);
            int32_t anim = sv.alternativeLayout && Character_InFlaggedZone(c) ? sv.swimChooseAnim : sv.chooseAnim;
            // A character without the choose animation falls back to the idle one, which the
            // running action does not wait for.
            if (!ActionAsk_HasAnim(c, anim))
                anim = sv.idleAnim;
            a.animation = static_cast<int16_t>(anim);
            a.remaining = kHoldForWheel;
            return;
        }
        // One refusal per hold.
        if (HoldTimer(c) < kRefusedHold) {
            // Raising the timer to 0.5 makes the test above fail on later frames of the same hold,
            // so the sound and rumble do not repeat.
            HoldTimer(c) = kRefusedHold;
            Refuse(pad);
        }
        return;
    }
    // The shown timer runs out; the game installs no wheel-closed nor wheel-idle hook to tell.
    if (canChoose && ValidSlot(slot) && s->shown[slot] > 0.0f) {
        // Reached only on frames without a step, tap or long hold, so the display time runs down
        // while the button is left alone.
        s->shown[slot] -= Game_FrameTime;
        if (s->shown[slot] <= 0.0f)
            s->shown[slot] = 0.0f;
    }
}

void Players_SuppressChooseTap(CharacterInstance* c)
{
    auto suppress = [](CharacterInstance* ch) {
        if (!ch || !(ch->stateFlags & kCharPlayerControlled))
            return;
        HoldTimer(ch) = kHoldForWheel;
        // Character_UpdateChoose takes this mark as a short press and would step the selection.
        ch->actionMarks &= ~kTapMarks[kChooseTap];
    };
    if (c) {
        suppress(c);
        return;
    }
    // Without a character, both player slots are handled; an empty slot is passed over by the null
    // check in the lambda.
    for (int32_t i = 0; i < 2; ++i)
        suppress(ActionAsk_PlayerSlot(i));
}
