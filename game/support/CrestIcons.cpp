/*
 * Merges the crests held in the save data with those found in the current level, and draws them as
 * icons for one area or as a completed/total text for the overview. Token collection shares the
 * same state: it either records a character in gLevelStatus or sets its unlock bit through
 * gCrests. Calls into the engine go through function pointers in gCrests, which are tested for
 * null first, so an unbound service is skipped.
 */
#include "game/support/CrestIcons.h"

#include "game/levels/GameWorld.h"
#include "game/support/GameAngles.h"
#include "game/support/GameMaths.h"
#include "game/support/GameRandom.h"
#include "game/support/SaveData.h"

#include <cstdio>

LevelStatus gLevelStatus;
CrestServices gCrests;

namespace {

// Byte 10 of an area's save entry: crests A-D found in that area.
uint8_t AreaCrests(int32_t area)
{
    // The sign test must come before the cast, and an absent save or an area outside the table
    // reads as no crests.
    if (!gSaveData.areas || area < 0 || static_cast<uint32_t>(area) >= SaveLayout::kAreaCapacity)
        return 0;
    // The mask drops the upper four bits, which lets the overview compare the result with 0x0F for
    // a complete area.
    return gSaveData.areas[static_cast<uint32_t>(area) * SaveLayout::kAreaEntryBytes + 10] & 0x0F;
}

// Bit 0 is not a crest, hence k + 1: crest D (k = 3) is bit 4, so flags of 0x10 give true.
bool LevelHasCrest(int k) { return (gLevelStatus.flags >> (k + 1) & 1) != 0; }

void Draw(int32_t object, float x, float y, float scale)
{
    if (gCrests.drawObject && object >= 0)
        gCrests.drawObject(object, x, y, 1.0f, scale);
}

// An unbound crest must stay -1; adding 1 would turn it into object 0, which Draw accepts.
int32_t EmptySlot(int k) { return gCrests.crestObjects[k] < 0 ? -1 : gCrests.crestObjects[k] + 1; }

} // namespace

bool Crest_ScreenTarget(int32_t kind, float out[3])
{
    // The four slots of a 2 x 2 block.
    static const float kSlots[4][2] = {{0.68f, -0.665f}, {0.7f, -0.665f}, {0.7f, -0.645f}, {0.68f, -0.645f}};
    if (kind < 12 || kind > 15)
        return false;
    out[0] = kSlots[kind - 12][0];
    out[1] = kSlots[kind - 12][1];
    out[2] = 1.0f;
    return true;
}

int32_t Pickup_KindAllowed(void*, int32_t kind)
{
    if (kind != 17 && kind != 18)
        return 1;
    return !gCrests.currentAreaHistory || gCrests.currentAreaHistory() == -1 ? 1 : 0;
}

void TokenPickup_Collect(WorldInfo* world, int32_t character)
{
    CrestServices& s = gCrests;
    // Cleared before the range check, so a negative character leaves no token pending from an
    // earlier pickup.
    s.pendingToken = -1;
    if (character < 0)
        return;
    const AreaRecord* area = world ? world->area : nullptr;
    // The slot is range-checked before its address is formed, and the level is matched by address.
    const bool bossLevel = world && world->level && gLevels && s.bonusBossLevel >= 0 &&
                           s.bonusBossLevel < gLevelCount && world->level == &gLevels[s.bonusBossLevel];
    if ((area && (area->flags & kAreaTrueHero)) || bossLevel) {
        if (gLevelStatus.count < 16)
            gLevelStatus.characters[gLevelStatus.count++] = static_cast<int16_t>(character);
        s.pendingToken = 0;
        return;
    }
    // Character 9 sets bit 1 of byte 1. An id beyond unlockedBytes writes nothing, but still
    // becomes the pending token below.
    if (s.unlockedCharacters && character / 8 < s.unlockedBytes)
        s.unlockedCharacters[character / 8] |= static_cast<uint8_t>(1u << (character & 7));
    s.pendingToken = character;
    s.pendingStatusPage = 37;
    if (s.pushStatusScreen)
        s.pushStatusScreen();
}

void Crest_DrawCounter(WorldInfo* world, int32_t areaIndex, float slide, float scale)
{
    CrestServices& s = gCrests;
    if (slide <= 0.0f) {
        s.spinSpeed = Math_Approach(s.spinSpeed, 0.01f, Game_FrameTime);
        return;
    }
    // A slide of 1 gives 16384, a quarter turn, so c is 0 and the icons rest at x 0.7; near 0, c
    // approaches 1 and x approaches 1.3.
    const float c = 1.0f - Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(slide * 16384.0f)));
    const bool overview = areaIndex == -1;
    const float x = c * 0.6f + 0.7f;
    const float y = overview ? c * -0.885f - 0.47f : c * -0.71f - 0.645f;
    const float iconScale = scale * 0.275f * (overview ? 0.75f : 1.0f);
    const int32_t areaCount = gAreas ? gAreaCount : 0;
    const int32_t needed = overview ? 4 * areaCount : 4;
    const int32_t current = world && world->area && gAreas ? static_cast<int32_t>(world->area - gAreas) : -1;
    int32_t count = 0;
    for (int k = 0; k < 4; ++k) {
        if (!overview) {
            if ((AreaCrests(areaIndex) >> k & 1) || LevelHasCrest(k)) {
                ++count;
                Draw(s.crestObjects[k], x, y, iconScale);
            } else {
                // Each slot pulses a quarter turn behind the one before it, between half and full
                // iconScale. The signed step lets a negative phase wrap when it becomes unsigned.
                const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(s.clock * 65536.0f) - k * 16384);
                Draw(EmptySlot(k), x, y, iconScale * (Angle_Sin16(angle) * 0.25f + 0.75f));
            }
            continue;
        }
        for (int32_t a = 0; a < areaCount; ++a)
            if ((gAreas[a].flags & kAreaTrueHero) && ((AreaCrests(a) >> k & 1) || (a == current && LevelHasCrest(k))))
                ++count;
        Draw(s.crestObjects[k], x, y, iconScale);
    }
    if (!overview) {
        if (needed >= 1 && count >= needed)
            Draw(kCrestEmblemObject, x, y, iconScale);
        return;
    }
    int32_t total = 0, complete = 0;
    for (int32_t a = 0; a < areaCount; ++a) {
        // kAreaNotCounted is a mask of several bits, and having one of them set is enough to leave
        // the area out.
        if (!(gAreas[a].flags & kAreaTrueHero) || (gAreas[a].flags & kAreaNotCounted))
            continue;
        ++total;
        // Only saved crests count here; those found in the current level do not complete an area
        // in this text.
        if (AreaCrests(a) == 0x0F)
            ++complete;
    }
    if (s.debugTotals)
        total = 24;
    char text[32];
    snprintf(text, sizeof text, "%i/%i", static_cast<int>(complete), static_cast<int>(total));
    static const uint8_t kHudColour[3] = {191, 127, 255};
    if (s.print)
        s.print(text, x, y, scale * s.hudTextScale, kHudColour, 128);
}
