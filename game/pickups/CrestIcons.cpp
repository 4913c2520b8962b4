/*
 * Turns a collected crest or character token into a recorded result plus an icon flight on screen,
 * and computes and draws the crest counter. A crest pickup starts a world-text entry towards a
 * fixed screen slot, and the crest's bit is set in gLevelStatus when that entry arrives, not at
 * the moment of pickup. A token is recorded first, and its flight starts only if it was recorded
 * in the level. Ownership is read from two places, the area's save entry and gLevelStatus. gCrests
 * holds the clock, camera yaw and panel timers that these steps share.
 */
#include "game/pickups/CrestIcons.h"

#include "game/pickups/GizmoPickup.h"
#include "game/pickups/PickupKinds.h"
#include "game/camera/GameCamera.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharRecords.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/SpecialNames.h"
#include "game/levels/EffectSlots.h"
#include "game/app/GameDrawing.h"
#include "game/app/GameHooks.h"
#include "game/controls/GamePads.h"
#include "game/sound/GameSfx.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryspecial.h"

#include "game/hud/WorldText.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameAngles.h"
#include "game/app/GameRuleHooks.h"
#include "game/basics/GameMaths.h"
#include "game/basics/GameRandom.h"
#include "game/progress/SaveData.h"

#include <cmath>
#include <cstdio>

LevelStatus gLevelStatus;
CrestServices gCrests;

namespace {

// Byte 10 of an area's save entry: crests A-D found in that area.
uint8_t AreaCrests(int32_t area)
{
    // Without save data, or with an index outside the saved range, the area counts as having no
    // crests. Callers can therefore pass -1.
    if (!gSaveData.areas || area < 0 || static_cast<uint32_t>(area) >= SaveLayout::kAreaCapacity)
        return 0;
    return gSaveData.areas[static_cast<uint32_t>(area) * SaveLayout::kAreaEntryBytes + 10] & 0x0F;
}

// Crest k sits at bit k + 1 here but at bit k in the save byte. Flags of 0x04 mean crest 1, while
// a save byte of 0x04 means crest 2.
bool LevelHasCrest(int k) { return (gLevelStatus.flags >> (k + 1) & 1) != 0; }

// A scene object of the current world fixed on the screen.
void DrawOnScreen(int32_t object, const float* at, float scale, uint16_t pitch, uint16_t yaw, uint16_t roll)
{
    // An object the current world does not have is skipped, so callers may pass ids that are not
    // loaded.
    if (const RyHSpecial* special = World_SceneObject(gCurrentWorld, object))
        Game_DrawScreenObject(at[0], at[1], at[2], scale, scale, scale, pitch, yaw, roll, special, 2);
}

void Draw(int32_t object, float x, float y, float scale)
{
    const float at[3] = {x, y, 1.0f};
    DrawOnScreen(object, at, scale, 0, 0, 0);
}

// A pickup kind's icon: its row's scene object, -1 while that is not loaded.
int32_t KindObject(int32_t kind)
{
    const PickupKind* row = Pickups_Kind(kind);
    // The row's id is returned only if the current world has the object. Crest_IconObject makes no
    // such check.
    return row && World_SceneObject(gCurrentWorld, row->modelId) ? row->modelId : -1;
}

// The pickup-collect particle effect of a kind, where its row has one.
void CollectEffect(int32_t kind, const float* position)
{
    const PickupKind* row = Pickups_Kind(kind);
    if (row && row->collectEffect >= 0 && position)
        Effect_Spawn(row->collectEffect, position, 1);
}


} // namespace

bool Crest_IsOwned(int32_t area, int32_t k)
{
    // The range test comes first because both later tests shift by k.
    return k >= 0 && k < 4 && ((AreaCrests(area) >> k & 1) || LevelHasCrest(k));
}

int32_t Crest_IconObject(int32_t k)
{
    const PickupKind* row = k >= 0 && k < 4 ? Pickups_Kind(kPickupCrest1 + k) : nullptr;
    return row ? row->modelId : -1;
}

namespace {
int32_t EmptySlot(int k)
{
    // The missing-icon value is passed on as -1. Adding one to it would give 0, which the counter
    // accepts as an object.
    const int32_t icon = Crest_IconObject(k);
    return icon < 0 ? -1 : icon + 1;
}
} // namespace

bool Crest_ScreenTarget(int32_t kind, float out[3])
{
    // The four slots of a 2 x 2 block.
    static const float kSlots[4][2] = {{0.68f, -0.665f}, {0.7f, -0.665f}, {0.7f, -0.645f}, {0.68f, -0.645f}};
    // The kind indexes the table after subtracting 12, so kind 14 gives slot 2 at (0.7, -0.645).
    // For other kinds out is left untouched.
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
    return Area_GetCurrentId() == -1 ? 1 : 0;
}

// Decides between recording the token in the level and unlocking the character at once. The return
// value tells TokenPickup_OnCollect whether to start a flight. A negative character leaves
// pendingToken at -1 and changes nothing else.
int32_t TokenPickup_Collect(WorldInfo* world, int32_t character)
{
    CrestServices& s = gCrests;
    s.pendingToken = -1;
    if (character < 0)
        return 0;
    const AreaRecord* area = world ? world->area : nullptr;
    // The level is identified by its address in the level table, so the slot is checked against
    // gLevelCount before the element's address is taken.
    const bool bossLevel = world && world->level && gLevels && s.bonusBossLevel >= 0 &&
                           s.bonusBossLevel < gLevelCount && world->level == &gLevels[s.bonusBossLevel];
    if ((area && (area->flags & kAreaTrueHero)) || bossLevel) {
        // The list holds 16 characters. When it is full the character is not added, yet the call
        // still reports the token as recorded in the level.
        if (gLevelStatus.count < 16)
            gLevelStatus.characters[gLevelStatus.count++] = static_cast<int16_t>(character);
        s.pendingToken = 0;
        return 1;
    }
    SaveData_UnlockCharacter(character);
    s.pendingToken = character;
    // The status page waits as pending: no status screen menu push is built.
    s.pendingStatusPage = 37;
    return 0;
}

// Fills out with what to draw and leaves drawing to Crest_DrawCounter. With area -1 it adds the
// four crest icons regardless of ownership and writes a completed-areas text. With a real area it
// shows an owned crest as its icon and a missing one as a pulsing empty slot. out is cleared
// first, so it is empty when the result is false.
bool Crest_CounterView(WorldInfo* world, int32_t areaIndex, float slide, float scale, CrestCounterView* out)
{
    CrestServices& s = gCrests;
    *out = CrestCounterView{};
    if (slide <= 0.0f) {
        s.spinSpeed = Math_Approach(s.spinSpeed, 0.01f, Game_FrameTime);
        return false;
    }
    // A slide of 1 gives 16384, a quarter turn, whose sine is 1, so c is 0 and the counter rests
    // at x 0.7. Near slide 0, c is close to 1 and it starts around (1.3, -1.355) in both modes.
    const float c = 1.0f - Angle_Sin16(static_cast<uint32_t>(static_cast<int32_t>(slide * 16384.0f)));
    const bool overview = areaIndex == -1;
    const float x = c * 0.6f + 0.7f;
    const float y = overview ? c * -0.885f - 0.47f : c * -0.71f - 0.645f;
    const float iconScale = scale * 0.275f * (overview ? 0.75f : 1.0f);
    // Negative objects are dropped here, so callers need not test for a missing icon. Five entries
    // are enough for four crests and the emblem, and all of them share one position.
    const auto add = [&](int32_t object, float size) {
        if (object >= 0 && out->iconCount < 5)
            out->icons[out->iconCount++] = {object, x, y, size};
    };
    const int32_t areaCount = gAreas ? gAreaCount : 0;
    const int32_t needed = overview ? 4 * areaCount : 4;
    // The world's area pointer becomes its table index. It stays -1 without an area, which matches
    // no index in the loop below.
    const int32_t current = world && world->area && gAreas ? static_cast<int32_t>(world->area - gAreas) : -1;
    int32_t count = 0;
    for (int k = 0; k < 4; ++k) {
        if (!overview) {
            if ((AreaCrests(areaIndex) >> k & 1) || LevelHasCrest(k)) {
                ++count;
                add(Crest_IconObject(k), iconScale);
            } else {
                // The slots pulse a quarter turn apart, once per unit of the clock. The sine
                // scales the icon between 0.5 and 1.0 of iconScale. The signed cast comes first
                // because the angle can be negative, as for k = 3 at clock 0, and then wraps.
                const uint32_t angle = static_cast<uint32_t>(static_cast<int32_t>(s.clock * 65536.0f) - k * 16384);
                add(EmptySlot(k), iconScale * (Angle_Sin16(angle) * 0.25f + 0.75f));
            }
            continue;
        }
        for (int32_t a = 0; a < areaCount; ++a)
            if ((gAreas[a].flags & kAreaTrueHero) && ((AreaCrests(a) >> k & 1) || (a == current && LevelHasCrest(k))))
                ++count;
        add(Crest_IconObject(k), iconScale);
    }
    if (!overview) {
        // The emblem joins as the fifth icon once all four crests of the area are owned.
        if (needed >= 1 && count >= needed)
            add(kCrestEmblemObject, iconScale);
        return true;
    }
    int32_t total = 0, complete = 0;
    for (int32_t a = 0; a < areaCount; ++a) {
        // kAreaNotCounted is a mask of several bits, and any one of them takes the area out of
        // both totals.
        if (!(gAreas[a].flags & kAreaTrueHero) || (gAreas[a].flags & kAreaNotCounted))
            continue;
        ++total;
        // Completion is judged by the save entry alone, so crests held only in the level status do
        // not complete an area here.
        if (AreaCrests(a) == 0x0F)
            ++complete;
    }
    // Only the total is replaced. Three complete areas then read "3/24".
    if (s.debugTotals)
        total = 24;
    snprintf(out->text, sizeof out->text, "%i/%i", static_cast<int>(complete), static_cast<int>(total));
    out->x = x;
    out->y = y;
    out->textScale = scale * s.hudTextScale;
    return true;
}

void Crest_DrawCounter(WorldInfo* world, int32_t areaIndex, float slide, float scale)
{
    CrestCounterView view;
    if (!Crest_CounterView(world, areaIndex, slide, scale, &view))
        return;
    for (int32_t i = 0; i < view.iconCount; ++i)
        Draw(view.icons[i].object, view.icons[i].x, view.icons[i].y, view.icons[i].scale);
    static const uint8_t kHudColour[3] = {191, 127, 255};
    const float size = view.textScale;
    // The text stays empty for a single area, so that view draws icons only.
    if (view.text[0])
        GUIText_PrintAlpha(view.text, view.x, view.y, 1.0f, size, size, size, 0, kHudColour[0], kHudColour[1],
                           kHudColour[2], 128);
}

namespace {

// The item's yaw faces the camera from the given yaw; its spin runs with the second clock.
void SetUpSpin(WorldTextEntry* e, uint16_t yaw)
{
    // The yaw must be set before extraSpin, which is measured from it.
    e->yaw = static_cast<uint16_t>(Angle_Diff16(gCrests.cameraYaw, yaw));
    // One full turn takes 4 units of the clock. At clock 7 the remainder is 3, giving 0.75 of a
    // turn, or 49152.
    const uint32_t clockTurn = static_cast<uint32_t>(std::fmod(gCrests.clock, 4.0f) * 0.25f * 65536.0f) & 0xFFFFu;
    e->extraSpin = static_cast<int16_t>(Angle_Diff16(e->yaw, clockTurn));
}

// Common setup for the flights: constant size and FlyingIcon_Spin as the update. The result can be
// null, so callers test it before setting the category and spin. An object of -1 survives the
// narrowing to 16 bits.
WorldTextEntry* Fly(const float* from, const float* to, float scale, uint32_t flags, float time, int32_t object,
                    WorldTextCallback arrive, WorldTextDrawCallback draw)
{
    WorldTextRequest r;
    r.position = from;
    r.endPosition = to;
    r.size = r.endSize = scale;
    r.flags = flags;
    r.duration = time;
    r.objectId = static_cast<int16_t>(object);
    r.update = FlyingIcon_Spin;
    r.draw = draw;
    r.end = arrive;
    return WorldText_Add(&r);
}

void Acknowledge()
{
    GamePad_RumbleAllPlayers(0.6f, 0.0f, 0);
    GameCam_Jolt(gGameCamDefault, -0.2f, 0, nullptr);
}

// Draws two objects with the same position, scale and angles, so the second follows the first
// through its spin.
void DrawWith(const WorldTextEntry* e, const float* position, float scale, int32_t second)
{
    if (!e || !position)
        return;
    DrawOnScreen(e->objectId, position, scale, e->pitch, e->yaw, e->roll);
    DrawOnScreen(second, position, scale, e->pitch, e->yaw, e->roll);
}

} // namespace

void CrestPickup_OnCollect(void*, const CollectedPickup* pickup, int32_t kind, int32_t, int32_t)
{
    if (!pickup)
        return;
    if (!Pickup_KindAllowed(nullptr, kind))
        return;
    Crest_SpawnFlyingIcon(pickup->position, pickup->name, kind, pickup->yaw, pickup->spin);
}

WorldTextEntry* Crest_SpawnFlyingIcon(const float position[3], const char*, int32_t kind, uint16_t yaw, uint16_t)
{
    CrestServices& s = gCrests;
    // Stored before the kind is checked, so a kind without a screen slot is remembered too,
    // although no flight starts.
    s.lastCrestKind = kind;
    float target[3];
    if (!Crest_ScreenTarget(kind, target))
        return nullptr;
    // The object may be -1 when it is not loaded. The flight still starts, but its arrival then
    // marks no crest.
    const int32_t object = KindObject(kind);
    WorldTextEntry* e = Fly(position, target, 0.275f, kCrestIconFlags, 1.0f, object, Crest_OnIconArrived,
                            Crest_DrawFlyingIcon);
    if (e) {
        e->category = kIconTypeCrest;
        SetUpSpin(e, yaw);
    }
    // The timer and the effect do not depend on the entry having been created.
    s.collectablesShow = 1.0f;
    CollectEffect(kind, position);
    return e;
}

// Runs as the update of a flying entry. The yaw turns at a quarter turn per second plus extraSpin
// spread over the duration. With extraSpin 8192, duration 1 and a frame of 0.02, the step is
// 327.68 + 163.84, cut to 491.
void FlyingIcon_Spin(WorldTextEntry* e)
{
    if (!e)
        return;
    // A zero duration would divide by zero, so extraSpin is then ignored.
    const float perSecond = e->duration > 0.0f ? static_cast<float>(e->extraSpin) / e->duration : 0.0f;
    const int32_t step = static_cast<int32_t>(Game_FrameTime * 16384.0f + Game_FrameTime * perSecond);
    e->yaw = static_cast<uint16_t>((e->yaw + step) & 0xFFFF);
    // The pitch rocks twice per turn of yaw, by up to 1820 units or about 10 degrees either way.
    // The mask wraps negative values, so -1820 becomes 63716.
    e->pitch = static_cast<uint16_t>(static_cast<int32_t>(Angle_Sin16(2u * e->yaw) * 1820.0f) & 0xFFFF);
}

void Crest_DrawFlyingIcon(void*, WorldTextEntry* e, const float* position, float scale)
{
    DrawWith(e, position, scale, gRuleTuning.crestIconObject);
}

void Crest_OnIconArrived(WorldTextEntry* e)
{
    if (!e)
        return;
    CrestServices& s = gCrests;
    // The entry carries no crest number, so the crest is found by comparing its object with the
    // four icon ids. Icon ids must differ between crests for this to mark a single one. Nothing is
    // recorded while levelLoaded is 0.
    if (s.levelLoaded && e->objectId >= 0)
        for (int k = 0; k < 4; ++k)
            if (Crest_IconObject(k) == e->objectId)
                gLevelStatus.flags |= 1u << (k + 1);
    SetUpSpin(e, s.lastZorezirYaw);
    GameSfx_Play(59, nullptr, 0);
    Acknowledge();
    s.panelShow = 2.7f;
    s.panelHold = 2.5f;
}

// Chains a second flight from the place where the first one ended to the zorezir counter. Yaw and
// extraSpin are carried over so the turning continues without a jump. The new entry has no arrival
// callback, which ends the chain.
void Zorezir_OnIconArrived(WorldTextEntry* e)
{
    if (!e)
        return;
    CrestServices& s = gCrests;
    Acknowledge();
    const float to[3] = {s.zorezirCounter[0], s.zorezirCounter[1] + s.zorezirHeightOffset, 1.0f};
    // No zorezir kinds are built, so the second flight has no object of its kind.
    const int32_t object = -1;
    WorldTextEntry* next = Fly(e->position, to, s.zorezirScale, kZorezirIconFlags, 1.0f, object, nullptr, nullptr);
    if (next) {
        next->category = kIconTypeCrest;
        next->yaw = e->yaw;
        next->extraSpin = e->extraSpin;
    }
    s.zorezirShow = 3.0f;
}

void TokenPickup_OnCollect(WorldInfo* world, const CollectedPickup* pickup, int32_t kind)
{
    if (!pickup) {
        return;
    }
    // Zero means the character was unlocked at once or there was none, and neither case gets a
    // flight, effect or sound.
    if (!TokenPickup_Collect(world, pickup->character))
        return;
    const int32_t object = KindObject(kind);
    WorldTextEntry* e = Fly(pickup->position, nullptr, 0.8f, kCrestIconFlags, 1.0f, object, Token_OnIconArrived,
                            Crest_DrawFlyingIcon);
    if (e) {
        e->category = kIconTypeToken;
        // The character id travels in user1 and is read back by Token_OnIconArrived. It is not
        // negative here, since TokenPickup_Collect returned 1.
        e->user1 = static_cast<uint32_t>(pickup->character);
    }
    CollectEffect(kind, pickup->position);
    GameSfx_Play(58, pickup->position, 3);
}

void Token_OnIconArrived(WorldTextEntry* e)
{
    if (!e)
        return;
    const int32_t character = static_cast<int32_t>(e->user1);
    // No crest icon of a character is built: the float keeps the arriving icon's object.
    const int32_t icon = e->objectId;
    // The icon stays where it arrived, with no update callback and so no further spin. Its
    // duration of 3.3 matches that of the name below it.
    WorldTextRequest r;
    r.position = e->position;
    r.size = r.endSize = 0.8f;
    r.flags = kTokenFloatFlags;
    r.duration = 3.3f;
    r.objectId = static_cast<int16_t>(icon);
    r.draw = Crest_DrawFlyingIcon;
    if (WorldTextEntry* floating = WorldText_Add(&r))
        floating->category = kIconTypeToken;
    GameSfx_Play(59, nullptr, 0);
    Acknowledge();
    const char* name = Character_GetDisplayName(character, nullptr, nullptr, 0, 0);
    // A character without a display name gets the floating icon but no label.
    if (name && name[0]) {
        WorldTextRequest t;
        const float below[3] = {e->position[0], e->position[1] - 0.25f, e->position[2]};
        t.text = name;
        t.position = below;
        t.size = t.endSize = 0.6f;
        t.flags = 0x7400000;
        t.duration = 3.3f;
        WorldText_Add(&t);
    }
}

void OverheadIcon_Draw(void*, WorldTextEntry* e, const float* position, float scale)
{
    DrawWith(e, position, scale, gCrests.overheadHudObject);
}

const void* CharacterIcon_Special(int32_t character)
{
    // The result points into this one static object, so the next call overwrites it. Use it before
    // asking for another character.
    static RyHSpecial found{nullptr, nullptr};
    const CharListEntry* e = CharList_Entry(character);
    RyGScene* scene = CharIcon_GetScene(character);
    // An icon value of 0xFFFF means the character has none.
    const char* name = e && e->icon != 0xFFFF ? CharIcon_Name(e->icon) : nullptr;
    // Cleared on each call so that a failed search cannot leave the previous character's special
    // in place.
    found = RyHSpecial{nullptr, nullptr};
    if (!scene || !name || !RySpecialFind(scene, &found, name) || !found.special)
        return nullptr;
    return &found;
}

void Pickup_DrawCharacterIcon(void* pickup, int32_t event, const float* matrix, float alpha)
{
    if (event != kPickupDrawEvent || !pickup || !matrix)
        return;
    // The untyped pointer must be a GizmoPickup. A negative characterId draws nothing.
    const int32_t character = static_cast<const GizmoPickup*>(pickup)->characterId;
    const void* special = character >= 0 ? CharacterIcon_Special(character) : nullptr;
    if (!special)
        return;
    // The caller's matrix is const, so the scaling works on a copy.
    float m[16];
    for (int i = 0; i < 16; ++i)
        m[i] = matrix[i];
    // Only the upper 3 x 3 part is scaled. Elements 12 to 14 hold the position and must keep their
    // size, or the icon would move away from the pickup.
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            m[row * 4 + col] *= 0.34f;
    m[14] -= 0.01f;
    RySpecialDrawFaded(static_cast<const RyHSpecial*>(special), m, alpha, nullptr);
}
