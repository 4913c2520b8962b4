/*
 * Menu queries turn stack levels into menu ids through one bounds-checked lookup, with -1 standing
 * for no menu. The title's alpha is computed from its arguments alone. Level object states are
 * kept by name in a fixed set of slots, where an empty name marks a free slot; storing and
 * restoring both rely on that.
 */
#include "game/levels/LevelHelpers.h"

#include "gameapi/framework/MenuStack.h"

#include <cmath>
#include <cstring>

namespace {

// The menu id of a stack level; -1 when the level holds no menu.
int32_t LevelMenuId(int32_t level)
{
    // Callers pass stack positions unchecked, so an empty or out-of-range level must be caught
    // before the array is read.
    if (level < 0 || level >= kMenuStackLevels)
        return -1;
    const uint16_t index = gMenuSystem.stack.levels[level].menuIndex;
    if (index == kMenuNone || index >= kMenuMaxRegistrations)
        return -1;
    return static_cast<int32_t>(gMenuSystem.registrations[index].id);
}

} // namespace

int32_t Menu_GetCurrentId() { return LevelMenuId(gMenuSystem.stack.current); }

int32_t gFixedMenuSet[kFixedMenuSetSize] = {20, 21, 24, 25};

int32_t Menu_IsInFixedSet(int32_t id)
{
    for (int32_t m : gFixedMenuSet)
        if (m >= 0 && m == id)
            return 1;
    return 0;
}

int32_t Menu_GetCoveredId()
{
    const int32_t top = gMenuSystem.stack.current;
    // A top level without a menu also gives -1, even if the level below it has one.
    return top < 1 || LevelMenuId(top) < 0 ? -1 : LevelMenuId(top - 1);
}

int32_t Menu_IsInStack(int32_t id)
{
    const int32_t top = gMenuSystem.stack.current;
    if (top >= kMenuStackLevels || LevelMenuId(top) < 0)
        return 0;
    for (int32_t level = top - 1; level >= 1; --level)
        if (LevelMenuId(level) == id)
            return 1;
    return 0;
}

uint8_t LevelTitle_AlphaByte(float timer, float transitionCover, float promptCover)
{
    if (!(timer > 0.0f))
        return 0;
    // A 16-bit angle: 16384 is a quarter turn.
    const auto angle = static_cast<uint16_t>(static_cast<int32_t>(timer * 16384.0f));
    // A timer of 1 gives angle 16384, sine 1 and byte 128. At 3 the sine is negative and the
    // result 0; at 5 the 16-bit angle has wrapped to 16384, giving 128 again.
    float alpha = std::sin(static_cast<float>(angle) * (6.28318530718f / 65536.0f));
    alpha *= (1.0f - transitionCover) * (1.0f - promptCover);
    if (!(alpha > 0.0f))
        return 0;
    const float byte = alpha * 128.0f;
    return static_cast<uint8_t>(byte > 255.0f ? 255.0f : byte);
}

namespace {

int32_t FindSlot(const LevelObjectProgress* progress, const char* name)
{
    for (int32_t i = 0; i < kLevelObjectSlots; ++i)
        if (strncmp(progress->names[i], name, sizeof progress->names[i]) == 0)
            return i;
    return -1;
}

} // namespace

void LevelObjects_StoreState(const LevelObjectEntry* entries, int32_t count, LevelObjectProgress* progress)
{
    for (int32_t e = 0; entries && progress && e < count; ++e) {
        const LevelObjectEntry& entry = entries[e];
        // An empty name would match a free slot as if it were a stored one.
        if (!entry.name[0])
            continue;
        int32_t slot = FindSlot(progress, entry.name);
        if (slot < 0) {
            // Free slots are tried only after the name was not found, so a known object reuses its
            // slot.
            slot = FindSlot(progress, "");
            if (slot < 0)
                continue;
            memcpy(progress->names[slot], entry.name, sizeof progress->names[slot]);
            progress->names[slot][sizeof progress->names[slot] - 1] = 0;
        }
        memcpy(progress->words[slot], entry.words, sizeof entry.words);
    }
}

int32_t LevelObjects_RestoreState(const LevelObjectProgress* progress, LevelObjectEntry* entry)
{
    // The same rule applies here: an empty name would otherwise restore a free slot's words. When
    // 0 is returned, the entry is unchanged.
    if (!progress || !entry || !entry->name[0])
        return 0;
    const int32_t slot = FindSlot(progress, entry->name);
    if (slot < 0)
        return 0;
    memcpy(entry->words, progress->words[slot], sizeof entry->words);
    return 1;
}
