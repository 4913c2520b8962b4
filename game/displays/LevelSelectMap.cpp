/*
 * Runs the hub's level-select board, a pointer over a map whose pins stand for levels. LevelLoad
 * ties the table's entries to the world's pins, paths and levels and adds hotspots whose user
 * value is the entry's index. Update refreshes the hotspots, lets the base class handle the
 * pointer, then sets the camera centre and the glow; DrawWorld and DrawOverlay draw from that
 * state. The selection is mirrored in two globals, and since unloading frees the hotspots, the
 * pointers to them are cleared there.
 */
#include "game/displays/LevelSelectMap.h"
#include "game/app/GameModes.h"

#include "game/camera/GameCamera.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/displays/DisplaySteps.h"
#include "game/displays/InteractiveDisplayManager.h"
#include "game/hub/HubHud.h"
#include "game/hub/HubMenuDraw.h"
#include "game/hud/Panel.h"
#include "game/hub/HubPanels.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryscenelitdraw.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/rymaths.h"
#include "game/basics/PermBuffer.h"
#include "game/shop/Shop.h"
#include "game/specials/KuboSpecial.h"
#include "game/app/PlayModes.h"
#include "game/progress/StoryYears.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;
constexpr float kPointerStart = 0.25f;
// Below one half, so a coordinate replaced by it lands in the first quadrant: int(2 * 0.4) is 0.
constexpr float kLockedCoordinate = 0.4f;
constexpr float kCameraBlend = 0.85f;
constexpr float kZoom = 0.52f;
constexpr int32_t kMenuShop = 17;
constexpr int32_t kMenuLevelOptions = 21;
constexpr int32_t kMenuCharacterSelect = 25;

// LEVEL_MAP_YEAR(2) expands to the entries Y2_E1 to Y2_E6. A year's entries must stay together,
// because LevelLoad takes each change of year as the next year's first entry.
#define LEVEL_MAP_YEAR(y)                                                                                   \
    {"Y" #y "_E1", "", "", "SN_ParticleCurve_Y" #y "_E1", kLevelMapStory, y, nullptr, nullptr, nullptr, -1}, \
    {"Y" #y "_E2", "", "", "SN_ParticleCurve_Y" #y "_E2", kLevelMapStory, y, nullptr, nullptr, nullptr, -1}, \
    {"Y" #y "_E3", "", "", "SN_ParticleCurve_Y" #y "_E3", kLevelMapStory, y, nullptr, nullptr, nullptr, -1}, \
    {"Y" #y "_E4", "", "", "SN_ParticleCurve_Y" #y "_E4", kLevelMapStory, y, nullptr, nullptr, nullptr, -1}, \
    {"Y" #y "_E5", "", "", "SN_ParticleCurve_Y" #y "_E5", kLevelMapStory, y, nullptr, nullptr, nullptr, -1}, \
    {"Y" #y "_E6", "", "", "SN_ParticleCurve_Y" #y "_E6", kLevelMapStory, y, nullptr, nullptr, nullptr, -1}

// Moves by at most step and lands on the target without passing it: from 0.95 towards 1 with step
// 0.1 gives 1. The step must not be negative.
float Approach(float value, float target, float step)
{
    if (value < target)
        return value + step > target ? target : value + step;
    return value - step < target ? target : value - step;
}

// Null for a missing hotspot or an index outside the table, so callers test the result instead of
// the index.
LevelMapEntry* EntryOf(const PointerHotspot* hotspot)
{
    const uint32_t i = hotspot ? hotspot->userValue : 0;
    return hotspot && i < uint32_t(kLevelMapEntries) ? &gLevelMapEntries[i] : nullptr;
}

void ClearSelection(LevelSelectMap* map)
{
    map->selectedHotspot = nullptr;
    gLevelMapSelection = gLevelMapPreviousSelection = nullptr;
}

} // namespace

LevelMapEntry gLevelMapEntries[kLevelMapEntries] = {
    LEVEL_MAP_YEAR(1), LEVEL_MAP_YEAR(2), LEVEL_MAP_YEAR(3), LEVEL_MAP_YEAR(4),
    {"", "", "", "", kLevelMapBonus, -1, nullptr, nullptr, nullptr, -1},
};
LevelMapEntry* gLevelMapYearStart[kLevelMapYears] = {};
PointerHotspot* gLevelMapSelection = nullptr;
PointerHotspot* gLevelMapPreviousSelection = nullptr;
namespace {
// The board reads the world's shop and the menu on top itself.
bool WorldHasShop() { return gCurrentWorld && gCurrentWorld->shop; }
// Gives -1 with an empty menu stack, which equals none of the menu constants.
int32_t TopMenu()
{
    const uint32_t id = Menu_GetCurrentWord();
    return Menu_Top() ? int32_t(id) : -1;
}
void BlendDefaultCamera(float seconds)
{
    if (gGameCamDefault)
        GameCam_StartBlend(gGameCamDefault, seconds, 0.0f, 0);
}
const CharacterInstance* Player(int32_t player)
{
    return player >= 0 && player < kMaxPlayers ? PlayerSlots[player] : nullptr;
}
// Either free-play flag.
bool FreePlay() { return gPlayState.freePlay != 0 || gPlayState.freePlay2 != 0; }
// Bit 21 of the area's progress flags word.
bool AreaUnlocked(int32_t area) { return AreaSave_IsOpened(area) != 0; }
// A player's character, -1 for an empty slot.
int32_t PlayerCharacter(int32_t player)
{
    const CharacterInstance* c = Player(player);
    return c ? int32_t(c->typeId) : -1;
}
bool PlayerControlled(int32_t player)
{
    const CharacterInstance* c = Player(player);
    return c && (c->stateFlags & kCharacterPlayerControlled);
}
// The pins are specials of the world (instanced objects skipped), the paths splines of its main scene.
KuboSpecial* FindPin(WorldInfo* world, const char* name)
{
    return world && world->specialSystem ? SpecialSystem_FindSpecial(world->specialSystem, name, 1) : nullptr;
}
void* FindPath(WorldInfo* world, const char* name)
{
    return world && world->levelScene ? RySceneFindSpline(world->levelScene, name) : nullptr;
}
// A level the area lists has its completed progress bit.
bool AreaHasCompletedLevel(int32_t area)
{
    // The record stays null without a table or for an index out of range, and the loop tests it
    // first. The second bound keeps a large level count from reading past kAreaMaxLevels.
    const AreaRecord* a = gAreas && area >= 0 && area < gAreaCount ? &gAreas[area] : nullptr;
    for (int32_t i = 0; a && i < a->levelCount && i < kAreaMaxLevels; ++i)
        if (const LevelRecord* level = Level_FindByIndex(a->levels[i]))
            if (Level_ProgressFlags(level) & kLevelProgressCompleted)
                return true;
    return false;
}
bool LevelSelectCategory() { return gCurrentWorld && Shop_IsLevelSelect(gCurrentWorld->shop) != 0; }
// The state bits the board's camera view sets on the players (17 and 19,
// 16 cleared); a character holding bit 18 keeps them.
constexpr uint32_t kPlayerBoardBits = (1u << 16) | (1u << 17) | (1u << 19);
constexpr uint32_t kPlayerKeepsBoardBits = 1u << 18;
void ReleasePlayers()
{
    for (int32_t player = 0; player < 2; ++player)
        if (CharacterInstance* c = PlayerSlots[player]; c && !(c->stateFlags & kPlayerKeepsBoardBits))
            c->stateFlags &= ~kPlayerBoardBits;
}
// A pin is drawn lit at its own matrix.
void DrawPin(KuboSpecial* pin)
{
    const float* at = pin && pin->object ? pin->GetMatrix() : nullptr;
    if (!at)
        return;
    alignas(16) float m[16];
    std::memcpy(m, at, sizeof m);
    SceneInstance_DrawLit(&pin->object->drawn, m, 0, nullptr, nullptr);
}
// The glow object stands at the pin's position.
void DrawGlowAt(const RyHSpecial* glow, KuboSpecial* pin, float opacity)
{
    const float* at = pin ? pin->GetPosition() : nullptr;
    if (!at)
        return;
    // Only the translation is taken from the pin, so the glow ignores the pin's rotation and
    // scale.
    alignas(16) float m[16];
    RyMtxSetIdentity(m);
    m[12] = at[0], m[13] = at[1], m[14] = at[2];
    RySpecialDrawFaded(glow, m, opacity, nullptr);
}
} // namespace

InteractiveDisplay* LevelSelectMap_CreateDisplay(uint8_t** cursor, uint8_t* const* end)
{
    // Constructing in place needs a block aligned for the class; the build stops if the class ever
    // asks for more than 16 bytes.
    static_assert(alignof(LevelSelectMap) <= 16);
    void* block = Game_BumpAlloc(cursor, end, sizeof(LevelSelectMap));
    return block ? new (block) LevelSelectMap : nullptr;
}

void InteractiveDisplays_RegisterLevelSelectMap()
{
    InteractiveDisplays_RegisterType("LevelSelectMap", "LSM", LevelSelectMap_CreateDisplay);
}

// Rises along a cosine, holds at 1 and falls along a sine while p runs from 0 to 2. At p = 2/3 the
// angle is 90 degrees, so the rise ends at 1 - 0 = 1, and at p = 2 the fall ends at 1 - 1 = 0; the
// parts join without a jump.
float LevelMap_GlowAt(float p)
{
    if (p < 2.0f / 3.0f)
        return 1.0f - std::cos(135.0f * kDegrees * p);
    if (p <= 4.0f / 3.0f)
        return 1.0f;
    return 1.0f - std::sin(135.0f * kDegrees * (p - 4.0f / 3.0f));
}

void LevelSelectMap::Init(const char* configName, uint8_t** cursor, uint8_t* const* end)
{
    PointerDisplay::Init(configName, cursor, end);
    if (!screenObjectName[0])
        std::snprintf(screenObjectName, sizeof screenObjectName, "NoticeBoardDummy");
    pointerStyle = 3;
    pointerSize = 0.07f;
    pointerWidth = pointerHeight = 0.05f;
    snapRadius = 0.08f;
    maxSpeed = 0.25f;
    drag = 1.2f;
    pointer[0] = pointer[1] = kPointerStart;
    flags &= ~kPointerDarkBackground;
    // Flips the value the base left, so it has to come after the base Init.
    mirrored = !mirrored;
}

void LevelSelectMap::LevelLoad(WorldInfo* w)
{
    InteractiveDisplay::LevelLoad(w);
    // The board's level is the hub room the board stands in.
    if (w && !OwnedBy(w))
        return;
    // A null world gets this far too: the finds below then return null, which leaves the entries
    // without pins.
    world = w;
    ClearSelection(this);
    pointer[0] = pointer[1] = kPointerStart;
    // Each change of year starts the next year.
    int32_t year = 0;
    // With six entries a year, the starts become entries 0, 6, 12 and 18.
    for (LevelMapEntry& e : gLevelMapEntries) {
        if (e.kind == kLevelMapBonus)
            continue;
        if (e.year != year && e.year >= 1 && e.year <= kLevelMapYears) {
            year = e.year;
            gLevelMapYearStart[year - 1] = &e;
        }
    }
    for (int32_t i = 0; i < kLevelMapEntries; ++i) {
        LevelMapEntry& e = gLevelMapEntries[i];
        if (e.kind == kLevelMapBonus)
            continue;
        e.path = FindPath(w, e.pathName);
        e.pin = FindPin(w, e.pinName);
        if (!e.pin)
            continue;
        // Hidden in the scene, because DrawWorld draws the pins itself and only those of opened
        // areas.
        e.pin->SetVisible(0);
        int32_t index = -1;
        e.level = e.levelName && e.levelName[0] ? Level_FindByName(e.levelName, &index) : nullptr;
        e.levelIndex = e.level ? int16_t(index) : -1;
        if (e.level) {
            // Update later moves the hotspot from zero to its pin's place on the display.
            const float at[4] = {};
            AddHotspot(e.levelName, at, uint32_t(i));
        }
    }
    RyGScene* const scene = w ? w->levelScene : nullptr;
    for (int32_t y = 0; y < kLevelMapYears; ++y) {
        char name[16];
        std::snprintf(name, sizeof name, "Y%d", y + 1);
        yearButtons[y] = FindPin(w, name);
        // The year labels and the glow are objects of the board room's scene.
        RyHSpecial& label = yearLabels[y];
        RySpecialClear(&label);
        if (scene && RySpecialFind(scene, &label, name))
            RySpecialSetVisible(&label, 1, 0);
        // Locked until Update asks the hub for the year's completion.
        yearUnlocked[y] = 0;
    }
    RySpecialClear(&glowObject);
    if (scene)
        RySpecialFind(scene, &glowObject, "LevelselectGlowObject");
    pointerObjectCount = 2;
    glowingHotspot = selectedHotspot;
}

void LevelSelectMap::LevelUnload(WorldInfo* w)
{
    // The selection, glow and fade pointers name hotspots that are freed here, so they are cleared
    // below before Update or DrawWorld can follow them.
    FreeHotspots();
    InteractiveDisplay::LevelUnload(w);
    ClearSelection(this);
    glowingHotspot = fadingHotspot = nullptr;
    for (LevelMapEntry& e : gLevelMapEntries) {
        e.pin = nullptr;
        e.level = nullptr;
    }
    world = nullptr;
}

bool LevelSelectMap::IsVisible() const
{
    return PointerDisplay::IsVisible() && Game_CurrentMode() == kModePlay;
}

// The players are released on each inactive call, not just on a change, while the pointer returns
// to its start only when the board becomes engaged.
void LevelSelectMap::SetActive(bool on)
{
    if (!on)
        ReleasePlayers();
    if (on != IsEngaged()) {
        if (on)
            pointer[0] = pointer[1] = kPointerStart;
        SetEngaged(on);
    }
}

// The board is engaged just while its shop, level options or character select menu is on top, in a
// level-select shop and outside free play.
void LevelSelectMap::UpdateEngagement()
{
    bool on = false;
    if (world && LevelSelectCategory() && !FreePlay()) {
        const int32_t menu = TopMenu();
        on = menu == kMenuShop || menu == kMenuLevelOptions || menu == kMenuCharacterSelect;
    }
    SetActive(on);
}

// Maps the pointer to a half of the board on each axis, pulling it back from a locked year: year 1
// is top left, 2 top right, 3 bottom left and 4 bottom right. With year 4 locked and 3 open, (0.7,
// 0.8) becomes (0.4, 0.8) and gives quadrant (0, 1). A coordinate of 1 would give 2 and is capped
// at 1.
void LevelSelectMap::CameraQuadrant(int32_t* qu, int32_t* qv) const
{
    float u = pointer[0], v = pointer[1];
    const bool right = u > 0.5f, bottom = v > 0.5f;
    const bool y2 = yearUnlocked[1], y3 = yearUnlocked[2], y4 = yearUnlocked[3];
    if (right && !bottom && !y2) {
        u = kLockedCoordinate;
    } else if (!right && bottom && !y3) {
        v = kLockedCoordinate;
    } else if (right && bottom && !y4) {
        if (y3)
            u = kLockedCoordinate;
        else if (y2)
            v = kLockedCoordinate;
        else
            u = v = kLockedCoordinate;
    }
    *qu = int32_t(2.0f * u) > 1 ? 1 : int32_t(2.0f * u);
    *qv = int32_t(2.0f * v) > 1 ? 1 : int32_t(2.0f * v);
}

void LevelSelectMap::Update(float dt)
{
    if (Game_CurrentMode() != kModePlay || !WorldHasShop()) {
        stateTime = kDisplayIdleStateTime;
        ClearSelection(this);
        return;
    }
    // The glow pulses over two seconds; the previous pin's glow fades out.
    glowPeriod = 2.0f;
    // The phase before the step is used, so a pin whose phase was just set to 0 starts dark. The
    // wrap keeps it within 0 to 2, the range LevelMap_GlowAt covers.
    const float p = glowPhase;
    glowPhase = p + dt;
    if (glowPhase > glowPeriod)
        glowPhase = 0.0f;
    glowIntensity = LevelMap_GlowAt(p);
    fadingGlow = Approach(fadingGlow, 0.0f, 2.0f * dt);

    // Previous and current differ only during the update that picks up a changed selection. The
    // fade then climbs from 0 at 3 per second, reaching 1 after a third of a second.
    gLevelMapPreviousSelection = gLevelMapSelection;
    if (selectedHotspot == gLevelMapSelection) {
        selectionFade = Approach(selectionFade, 1.0f, 3.0f * dt);
    } else {
        gLevelMapSelection = selectedHotspot;
        selectionFade = 0.0f;
    }
    // Unlocking goes one way: a year once open stays open until the next LevelLoad.
    for (int32_t y = 0; y < kLevelMapYears; ++y)
        if (!yearUnlocked[y] && Hub_GetYearCompletion(y) != 0)
            yearUnlocked[y] = 1;
    for (PointerHotspot* h = hotspots.First(); h; h = CSListHeader<PointerHotspot>::Next(h)) {
        const LevelMapEntry* e = EntryOf(h);
        if (!e || !e->pin)
            continue;
        // Done before the base Update, so the base works with this frame's pin positions.
        if (const float* at = e->pin->GetPosition()) {
            float uv[2];
            WorldToDisplay(at, uv);
            h->position[0] = uv[0];
            h->position[1] = uv[1];
        }
        // Through int8_t a stored 255 reads as -1, meaning no area, and the hotspot is then
        // disabled.
        const int32_t area = e->level ? int8_t(e->level->areaIndex) : -1;
        h->enabled = area >= 0 && AreaUnlocked(area) ? 1 : 0;
    }
    UpdateEngagement();
    const int32_t menu = TopMenu();
    // These two menus hold back the base's pointer update, while glow and camera go on.
    if (menu != kMenuLevelOptions && menu != kMenuCharacterSelect)
        PointerDisplay::Update(dt);
    zoom = kZoom;
    int32_t qu = 0, qv = 0;
    CameraQuadrant(&qu, &qv);
    // Blending starts only on a change of quadrant, so it is not restarted on each update.
    if (qu != lastQuadrant[0] || qv != lastQuadrant[1]) {
        BlendDefaultCamera(kCameraBlend);
        lastQuadrant[0] = qu;
        lastQuadrant[1] = qv;
    }
    // The middle of the quadrant: 0 gives 0.25 and 1 gives 0.75.
    centre[0] = qu / 2.0f + 0.25f;
    centre[1] = qv / 2.0f + 0.25f;

    // Glow hand-over: a new pin starts from 0, the old one fades.
    if (!selectedHotspot) {
        // The fade starts from the intensity the glow had reached, so there is no jump; at 2 per
        // second a full glow is gone in half a second.
        if (glowingHotspot) {
            fadingHotspot = glowingHotspot;
            fadingGlow = glowIntensity;
            glowingHotspot = nullptr;
            glowPhase = glowIntensity = 0.0f;
        }
    } else if (selectedHotspot != glowingHotspot) {
        if (glowingHotspot) {
            fadingHotspot = glowingHotspot;
            fadingGlow = glowIntensity;
        }
        glowPhase = glowIntensity = 0.0f;
        glowingHotspot = selectedHotspot;
    }
}

// Drops input that would carry the pointer past the left or top edge or into a locked year. With
// just year 1 open, a push right counts until u passes 0.4; with year 4 alone locked, right is
// barred in the bottom half and down in the right half. The chain takes the years to open in
// order, and with all four open it drops nothing.
void LevelSelectMap::ClampInput(float* x, float* y) const
{
    PointerDisplay::ClampInput(x, y);
    const float u = pointer[0], v = pointer[1];
    const bool y2 = yearUnlocked[1], y3 = yearUnlocked[2], y4 = yearUnlocked[3];
    bool dropX = false, dropY = false;
    const float ix = x ? *x : 0.0f, iy = y ? *y : 0.0f;
    if (!y2) {
        dropX = (ix < 0 && u < 0.1f) || (ix > 0 && u > 0.4f);
        dropY = (iy < 0 && v < 0.1f) || (iy > 0 && v > 0.4f);
    } else if (!y3) {
        dropX = ix < 0 && u < 0.1f;
        dropY = (iy < 0 && v < 0.1f) || (iy > 0 && v > 0.4f);
    } else if (!y4) {
        dropX = (ix < 0 && u < 0.1f) || (v > 0.5f && ix > 0 && u > 0.4f);
        dropY = (iy < 0 && v < 0.1f) || (u > 0.5f && iy > 0 && v > 0.4f);
    }
    if (x && dropX)
        *x = 0.0f;
    if (y && dropY)
        *y = 0.0f;
}

namespace {

constexpr float kIconX = 0.775f, kIconY = 0.745f, kIconScale = 0.16f;

int32_t AreaOf(const LevelMapEntry* e) { return e && e->level ? int8_t(e->level->areaIndex) : -1; }

void DrawGlow(const RyHSpecial* glow, const PointerHotspot* hotspot, float intensity)
{
    const LevelMapEntry* e = EntryOf(hotspot);
    if (!RySpecialIsValid(glow) || !e || !e->pin)
        return;
    DrawGlowAt(glow, e->pin, intensity);
    DrawGlowAt(glow, e->pin, 0.5f * intensity);
}

} // namespace

void LevelSelectMap::DrawWorld()
{
    // An open or played year's button shows for the frame: drawn lit at its own matrix, as the pins are.
    if (gAreas) {
        for (int32_t y = 0; y < kLevelMapYears; ++y) {
            // A year without a start entry gives -1, so its button then depends on the unlocked
            // flag alone.
            const int32_t area = AreaOf(gLevelMapYearStart[y]);
            const bool played = area >= 0 && AreaHasCompletedLevel(area);
            if (yearButtons[y] && (yearUnlocked[y] || played))
                DrawPin(yearButtons[y]);
        }
    }
    for (PointerHotspot* h = hotspots.First(); h; h = CSListHeader<PointerHotspot>::Next(h)) {
        const LevelMapEntry* e = EntryOf(h);
        const int32_t area = AreaOf(e);
        if (e && e->pin && area >= 0 && AreaUnlocked(area))
            DrawPin(e->pin);
    }
    if (selectedHotspot)
        DrawGlow(&glowObject, selectedHotspot, glowIntensity);
    if (fadingHotspot && fadingGlow > 0.0f)
        DrawGlow(&glowObject, fadingHotspot, fadingGlow);
    PointerDisplay::DrawWorld();
}

void LevelSelectMap::DrawOverlay()
{
    if (!IsEngaged() || TopMenu() == kMenuCharacterSelect)
        return;
    const int32_t characters[2] = {PlayerCharacter(0), PlayerCharacter(1)};
    // An empty slot reads as -1, so nothing is drawn unless both players have a character.
    if (characters[0] < 0 || characters[1] < 0)
        return;
    // Both players' prompts (choose a level, back out), faded as their icons are.
    PanelPrompts prompts[2];
    for (int32_t player = 0; player < 2; ++player) {
        const bool controlled = PlayerControlled(player);
        CharIcon_Draw(characters[player], 0, player == 0 ? -kIconX : kIconX, kIconY, kIconScale,
                      controlled ? 1.0f : 0.5f, 0);
        prompts[player].active = 1;
        prompts[player].alpha = controlled ? 1.0f : 0.5f;
        prompts[player].accept = kPromptSelect;
        prompts[player].circle = kPromptBack;
    }
    Panel_DrawButtonPrompts(prompts, 0);
    // This is -1 with no selection, which leaves the area panel out. selectionFade restarts at 0
    // on a new selection, so the panel is handed a rising value.
    const int32_t area = AreaOf(EntryOf(selectedHotspot));
    if (area >= 0)
        HubPanel_DrawAreaInfo(world, area, selectionFade);
}
