/*
 * Updates and draws the in-game panel: queued notices, timed HUD elements, the players' row with
 * icons, hearts and spells, the stud counter and the purchaser card. Update advances timers, spins
 * and fades, and Draw reads the results; the spell fades advance while drawing, so a second Draw
 * in one frame would speed them up. The first panel in gGamePanels also drives shared state such
 * as the HUD characters and the price panel. A cutscene cuts Draw short, and a screen fade hides
 * the players' row.
 */
#include "game/hud/GamePanel.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderHud.h"
#include "game/chartypes/CharIcon.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/front-end/Credits.h"
#include "game/hud/CharacterHud.h"
#include "game/hud/GameTimers.h"
#include "game/hub/HubScreens.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/hud/PlayerHud.h"
#include "game/spells/SpellSelect.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/levels/AreaTable.h"
#include "gameapi/framework/FrameworkText.h"
#include "ry2api/ry3d/rydisplaysettings.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelDescriptors.h"
#include "game/controls/ControlsOverlay.h"
#include "game/levels/WorldLoad.h"
#include "game/gizmos/GizmoSys.h"
#include "game/levels/LevelTable.h"
#include "game/transitions/FrameFx.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/hud/PricePanel.h"
#include "game/hud/TitleLogo.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/hud/Hints.h"
#include "game/characters/Players.h"
#include "game/transitions/ScreenFade.h"
#include "game/levels/FightGroups.h"
#include "game/basics/GameAngles.h"
#include "game/basics/GameMaths.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/FrameworkGlobals.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUITextPrint.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

void (*gGamePanelHudHook)(float x, float y) = nullptr;

namespace {
// A full turn is 65536 units, so 90 degrees gives 16384. The cast goes through a signed integer
// because converting a negative float straight to unsigned is undefined; -90 degrees wraps to
// 0xFFFFC000.
uint32_t DegreesTo16(float degrees) { return static_cast<uint32_t>(static_cast<int32_t>(degrees * 65536.0f / 360.0f)); }
} // namespace

namespace {
void Sound(int32_t sound) { GameSound_Play(sound); }
} // namespace

NoticePanel::NoticePanel() { std::fill(std::begin(queue), std::end(queue), kNoNotice); }

// Appends at the tail and returns 1, or returns 0 and drops the id when the queue is full. Equal
// ids are not merged, so a notice queued twice is shown twice.
int32_t NoticePanel_Queue(NoticePanel* panel, uint16_t id)
{
    if (!panel || panel->count >= kNoticeQueue)
        return 0;
    panel->queue[panel->count++] = id;
    return 1;
}

// The tween and hold values may stay stale here, because NoticePanel_SetState sets each one on
// entering the state that uses it.
void NoticePanel_Reset(NoticePanel* panel)
{
    std::fill(std::begin(panel->queue), std::end(panel->queue), kNoNotice);
    panel->count = 0;
    panel->state = 0;
}

// Cubic ease-out: fast at first, slow at the end. For t = 0.5 the remainder is 0.5 cubed, or
// 0.125, and the result is 0.875.
float NoticePanel_Ease(float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}

// Runs the entry actions of a state; NoticePanel_Update decides when to leave it. A notice passes
// through 1 (in), 2 (held for 1 second), 3 (out), 4 (drop) and 5 (a gap of half a second), then
// the panel returns to 1 or to idle 0.
void NoticePanel_SetState(NoticePanel* panel, int32_t state)
{
    panel->state = state;
    panel->tween = 0.0f;
    switch (state) {
    case 1:
        Sound(kNoticeSoundIn);
        break;
    case 2:
        panel->hold = 1.0f;
        break;
    case 3:
        Sound(kNoticeSoundOut);
        break;
    case 5:
        // The notice stays at the head of the queue through states 1 to 4 and is removed only
        // here. The others move up one place, and the freed last entry is marked empty.
        if (panel->count > 0) {
            std::copy(panel->queue + 1, panel->queue + kNoticeQueue, panel->queue);
            panel->queue[kNoticeQueue - 1] = kNoNotice;
            --panel->count;
        }
        panel->hold = 0.5f;
        break;
    default:
        break;
    }
}

void NoticePanel_Update(NoticePanel* panel, float dt)
{
    switch (panel->state) {
    case 0:
        if (panel->count > 0)
            NoticePanel_SetState(panel, 1);
        break;
    case 1:
    case 3:
    case 4:
        panel->tween += dt;
        // Time beyond the tween's length is not carried over, since each state change starts the
        // tween at zero. At most one state change happens per call, however large dt is.
        if (panel->tween >= kNoticeTween) {
            if (panel->state == 4)
                Sound(kNoticeSoundDrop);
            NoticePanel_SetState(panel, panel->state == 1 ? 2 : panel->state + 1);
        }
        break;
    case 2:
    case 5:
        panel->hold -= dt;
        if (panel->hold <= 0.0f) {
            // After the gap the next queued notice starts at once, without passing through idle,
            // so the side's timer in GamePanel_UpdateNotices does not delay it.
            if (panel->state == 2)
                NoticePanel_SetState(panel, 3);
            else
                NoticePanel_SetState(panel, panel->count > 0 ? 1 : 0);
        }
        break;
    default:
        panel->state = 0;
        break;
    }
}

// Advances both sides independently. A pause freezes the timers as well as the notices, so a
// waiting notice does not come up early afterwards.
void GamePanel_UpdateNotices(GamePanelNotices* notices, float dt, int32_t paused)
{
    if (!notices || paused)
        return;
    for (int32_t side = 0; side < 2; ++side) {
        NoticePanel& panel = notices->sides[side];
        float& timer = notices->timers[side];
        timer = std::max(0.0f, timer - dt);
        // An idle side waits for its timer before it shows a queued notice.
        if (panel.state == 0 && (timer > 0.0f || panel.count == 0))
            continue;
        NoticePanel_Update(&panel, dt);
    }
}

int32_t HudElement_ShouldShow(const HudElement* element, const HudElementScene* scene)
{
    // These three conditions win over both the show timer and pinning.
    if (scene->transitionLevel != 0.0f || scene->cutscene || scene->freezeForce)
        return 0;
    return (element->showTimer > 0.0f || scene->pinned) ? 1 : 0;
}

void HudElement_Update(HudElement* element, const HudElementScene* scene, float dt, float rate)
{
    // The target is taken before the timer counts down, so an element still counts as shown in the
    // frame in which its timer runs out.
    const float target = HudElement_ShouldShow(element, scene) ? 1.0f : 0.0f;
    element->visibility = Math_Approach(element->visibility, target, rate * dt);
    element->showTimer = std::max(0.0f, element->showTimer - dt);
}

void GamePanel_FrameRateText(float frameTime, char* out, size_t size)
{
    if (!out || size == 0)
        return;
    // Adding 0.5 rounds to the nearest whole number: a frame time of 0.016 gives 62.5 + 0.5 and
    // prints 63. A zero or negative frame time prints 0 instead of dividing.
    const int32_t fps = frameTime > 0.0f ? static_cast<int32_t>(1.0f / frameTime + 0.5f) : 0;
    std::snprintf(out, size, "fps: %d", fps);
}

const float kPanelOffsets[10][4] = {
    {0.0f, -0.4f, 0.0f, 1.0f},   {0.0f, -0.45f, 0.0f, 1.0f},  {0.0f, -1.2f, 0.0f, 1.0f}, {0.0f, -0.45f, 0.0f, 1.0f},
    {0.0f, -0.45f, 0.0f, 1.0f},  {0.0f, -1.5f, 0.0f, 1.0f},   {0.0f, -0.745f, 0.0f, 1.0f}, {0.0f, 0.3f, 0.0f, 1.0f},
    {0.8f, -0.75f, 1.0f, 1.0f},  {0.8f, -0.8f, 1.0f, 1.0f},
};
const float kPanelItemOffset = -0.775f;

// Shared by every bar drawn: the layout switches and the phase that moves the pattern of a full
// bar.
GamePanelBarState gGamePanelBar;

// Draws ten segments centred on x. With value 37 of 100, f is 3.7: segments 0 to 2 are full,
// segment 3 uses the partial object 6 places after the empty one (0.7 * 9 = 6.3), and the rest are
// empty. A total of 0 draws nothing, which also avoids the division.
void GamePanel_DrawBar(float x, float y, uint64_t value, uint64_t total, float size, float scale, float alpha,
                       uint32_t angle)
{
    if (total == 0)
        return;
    if (gGamePanelBar.builderPlayMode != 1 && gGamePanelBar.wideLayout) {
        scale *= 1.125f;
        y -= 0.05f;
    }
    // Computed in double because the 64-bit counts can be larger than a float holds exactly, and
    // multiplying by 10 as integers could overflow.
    const double f = 10.0 * static_cast<double>(value) / static_cast<double>(total);
    const int32_t n = static_cast<int32_t>(f);
    const float r = static_cast<float>(f - n);
    // Only the spacing follows the cosine of the angle, so a turned bar draws its segments closer
    // together while their size stays the same.
    const float step = scale * 0.02975f * Angle_Cos16(angle);
    const float segment = size * 0.085f * scale;
    const bool full = value >= total;
    const int32_t shift = static_cast<int32_t>(10.0f * gGamePanelBar.phase);
    for (int32_t i = 0; i < 10; ++i) {
        int32_t object;
        // A full bar cycles through ten objects, shifted by the phase. At shift 3, segment 0 takes
        // offset 6 and segment 4 wraps to offset 0. The second modulo keeps the offset at 0 to 9
        // when the shift exceeds 9 and the first result is negative.
        if (full)
            object = kBarSegmentEmpty + ((((9 - shift + i) % 10) + 10) % 10);
        else if (i < n)
            object = kBarSegmentFull;
        else if (i == n)
            object = kBarSegmentEmpty + static_cast<int32_t>(r * 9.0f);
        else
            object = kBarSegmentEmpty;
        // Each later segment gets a slightly smaller third coordinate, from 1.009 down to 1.000,
        // so neighbours that overlap do not share one depth.
        Panel_DrawThing(object, x - 4.5f * step + static_cast<float>(i) * step, y,
                        1.0f + static_cast<float>(9 - i) * 0.001f, segment, alpha);
    }
}

void GamePanel_DrawMeter(const GamePanel*, float x, float y, uint64_t value, uint64_t maximum, uint32_t angle,
                         float size, float alpha, float flash, int32_t)
{
    GamePanel_DrawBar(x, y, value, maximum, size, 1.0f, alpha, angle);
    // The flash is a second bar over the first, fading with its strength. Values above 1 count as
    // 1, and 0 or less leaves just the plain bar.
    flash = flash > 1.0f ? 1.0f : flash;
    if (flash > 0.0f)
        GamePanel_DrawBar(x, y, value, maximum, size, 1.0f, alpha * flash, angle);
}

void GamePanel_DrawPurchaser(float fade, const PurchaserView* view)
{
    if (fade <= 0.0f || !view)
        return;
    const float s = Angle_SinQuarter(fade);
    // The card rises from y = -1.255 to -0.6 as the sine goes from 0 to 1; the clamp keeps it
    // within that path. Every line below is placed relative to this y, so the card moves as one
    // piece.
    const float y = s < 0.0f ? -1.255f : -1.255f + 0.655f * (s < 1.0f ? s : 1.0f);
    // A missing text becomes an empty string, because the price line passes it to a %s format,
    // where null is undefined.
    auto text = [](int32_t id) {
        const char* t = gKuboapiText.GetText(id);
        return t ? t : "";
    };
    auto print = [](const char* t, float px, float py, float scale) {
        GUIText_PrintAlpha(t, px, py, 1.0f, scale, scale, scale, GUITextAlign::kTop, 255, 255, 255, 128);
    };
    print(view->vehicle ? "Vehicle Purchaser" : text(261), 0.0f, y, 0.32f);
    CharIcon_Draw(view->characterId, 0, -0.2f, y - 0.15f, kPanelIconSize, 1.0f, 0);
    print(view->displayName ? view->displayName : "", -0.1f, y - 0.11f, 0.25f);
    char price[128];
    std::snprintf(price, sizeof price, "%s: %d", text(262), view->price);
    print(price, -0.1f, y - 0.16f, 0.25f);
    print(text(263), 0.0f, y - 0.25f, 0.28f);
}

GamePanel* gGamePanels[2] = {};

namespace {
// The panel's height by the HUD slide, shared by the prompt and the players' row.
float WrapDegrees(float a) { return a >= 360.0f ? a - 360.0f * static_cast<float>(static_cast<int32_t>(a / 360.0f)) : a; }
// The colour comes from r, g and b; the one scale is used for all three scale arguments.
void PrintWhite(const char* t, float x, float y, float scale, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
{
    GUIText_PrintAlpha(t, x, y, 1.0f, scale, scale, scale, GUITextAlign::kTop, r, g, b, alpha);
}
} // namespace

// Goes from 1.255 when the sine of the slide is 0 to 0.745 when it is 1. The prompt and the
// players' row both take their height from here, so they slide together.
float GamePanel_Height() { return 1.255f - 0.51f * Angle_SinQuarter(gGameHud.slide); }

GamePanel::GamePanel()
{
    // Takes the first free place only; the break stops one panel from filling both. With both
    // places taken the panel still works but is not registered, so it is never the first panel
    // that drives the shared state.
    for (GamePanel*& slot : gGamePanels)
        if (!slot) {
            slot = this;
            break;
        }
    Panel_SetLayoutFactors(this, 0);
    // The player rows' hearts stand where the row puts them: the base's
    // factors of 0 would draw every heart at the screen's middle.
    scaleA[0] = scaleA[1] = scaleA[2] = 1.0f;
}

void Panel_GetAnchor(float* y, float* x)
{
    Panel_GetIconAnchor(y, nullptr);
    if (x)
        *x = 0.0f;
}

// Keeps bare pointers and takes no ownership; either may be null.
void Panel_SetTrackedCharacters(GamePanel* panel, const CharacterInstance* first, const CharacterInstance* second)
{
    if (!panel)
        return;
    panel->tracked[0] = first;
    panel->tracked[1] = second;
}

void Panel_ShowCharacterPrompt(GamePanel* panel, int32_t characterId)
{
    if (!panel)
        return;
    panel->promptValue = 1.0f;
    panel->promptCharacter = characterId;
}

void Panel_HideCharacterPrompt(GamePanel* panel, int32_t characterId)
{
    // Hiding needs the matching id. If character 12's prompt has been replaced by character 30's,
    // a late hide for 12 leaves the new prompt in place.
    if (panel && panel->promptCharacter == characterId)
        panel->promptValue = 0.0f;
}

// A flag of 0 gives a fixed pair whatever the display mode. Otherwise display mode 2, or mode 3
// with a saved setting of 2, selects its own pair. GamePanel::Update passes 1 every time, so a
// change of mode is picked up at the next update.
void Panel_SetLayoutFactors(GamePanel* panel, int32_t flag)
{
    if (!panel)
        return;
    float a = 0.6055647f, b = 0.3384280f;
    if (!flag) {
        a = 0.5237316f;
        b = 0.3912664f;
    } else if (RenderDisplayMode == 2 || (RenderDisplayMode == 3 && SaveDisplaySetting == 2)) {
        a = 0.5728314f;
        b = 0.3554585f;
    }
    panel->layoutFactors[0] = a;
    panel->layoutFactors[1] = b;
}

GamePanel::~GamePanel()
{
    // Clearing the place lets a later panel take it. The other panel is not moved up.
    for (GamePanel*& slot : gGamePanels)
        if (slot == this)
            slot = nullptr;
}

// Returns the panel's timed state to its start, together with the shared icon points and spell
// fades. The registration in gGamePanels, the layout factors and the spins are kept.
void GamePanel::Reset()
{
    for (HudElement& e : elements)
        e = HudElement{};
    purchaserFade = 0.0f;
    for (NoticePanel& side : notices.sides)
        NoticePanel_Reset(&side);
    notices.timers[0] = notices.timers[1] = 0.0f;
    gPlayerHudPoints = PlayerHudPoints{};
    gPlayerSpellFades[0] = gPlayerSpellFades[1] = PlayerSpellFade{};
    // Forgetting the characters makes the next ShowChangedHearts only note their hearts, so a new
    // start does not count as a hit.
    seenHeartsOf[0] = seenHeartsOf[1] = nullptr;
}

void Panel_ResetForPlay(GamePanel* panel)
{
    if (!panel)
        return;
    panel->Reset();
    CharacterHud_Reset();
}

// The HUD characters are set before ShowChangedHearts, which reads them, and the price panel moves
// before its values are copied for Draw. A pause stops the notices here, while the spins and
// elements go on with the frame time.
void GamePanel::Update(ThingProcessData*, const int32_t*, int32_t)
{
    const float dt = Game_FrameTime;
    Panel_SetLayoutFactors(this, 1);
    // The HUD follows the characters in the first two player slots.
    if (this == gGamePanels[0] && (gPanelHudCharacters[0] != PlayerSlots[0] || gPanelHudCharacters[1] != PlayerSlots[1]))
        Panel_SetHudCharacters(PlayerSlots[0], PlayerSlots[1]);
    if (this == gGamePanels[0])
        ShowChangedHearts();
    // Wrapping keeps the angle small, so float precision does not fade over a long session: at 60
    // frames a second, 359 + 2.25 becomes 1.25.
    spins[0] = WrapDegrees(spins[0] + 135.0f * dt);
    spins[1] = WrapDegrees(spins[1] + 90.0f * dt);
    const int32_t paused = gGameFramework && gGameFramework->frame.paused ? 1 : 0;
    // A requested still holds the freeze fade for the frame after it.
    if (StillScreen_IsRequested())
        captureHold = 1;
    else if (captureHold > 0)
        --captureHold;
    FrameFx_UpdateFreezeFade(captureHold);
    GamePanel_UpdateNotices(&notices, dt, paused);
    UpdateElements(dt);
    // The buy points' price panel slides the purchaser in and out; the first panel moves it.
    if (this == gGamePanels[0] || !gGamePanels[0])
        PricePanel_Update(&gPricePanel, dt);
    purchaserFade = gPricePanel.appearance;
    purchaser.characterId = gPricePanel.characterId;
    purchaser.price = gPricePanel.price;
}

// A hit or a heal shows the HUD for a while; a new character in the slot
// (a level start, a tag) is only noted.
void GamePanel::ShowChangedHearts()
{
    for (int32_t player = 0; player < 2; ++player) {
        const CharacterInstance* c = gPanelHudCharacters[player];
        const int32_t hearts = c ? c->hitPoints : -1;
        // Same character and a different count means a hit or a heal, such as 4 hearts falling to
        // 3. Taking the maximum never shortens a longer time already running.
        if (c && c == seenHeartsOf[player] && hearts != seenHearts[player])
            gGameHud.showTimer = std::max(gGameHud.showTimer, kHeartsShownSeconds);
        seenHeartsOf[player] = c;
        seenHearts[player] = hearts;
    }
}

void GamePanel::UpdateElements(float dt)
{
    // Only the transition and the cutscene are filled in here; the other scene fields keep their
    // defaults.
    HudElementScene scene;
    scene.transitionLevel = ScreenFade_GetLevel(&gScreenFadeTable);
    scene.cutscene = gCutscenePlaying ? 1 : 0;
    // The kHudElementAll element changes visibility at five times the rate of the others.
    for (int32_t i = 0; i < kHudElements; ++i)
        HudElement_Update(&elements[i], &scene, dt, i == kHudElementAll ? 5.0f : 1.0f);
}

// Gives every entry the same fixed colour; no player data is consulted.
void GamePanel::ReadPlayerColours()
{
    for (float* c : playerColours) {
        c[0] = 0.8f;
        c[1] = 0.2f;
        c[2] = 0.8f;
    }
}

// A null or empty label draws nothing, and a label too long for the buffer is cut by snprintf.
void GamePanel::DrawPrompt()
{
    if (!promptLabel || !promptLabel[0])
        return;
    const float y = GamePanel_Height();
    char text[kGUITextBytes];
    std::snprintf(text, sizeof text, "(%s)", promptLabel);
    PrintWhite(text, 0.0f, y, 0.7f, 255, 255, 255, 128);
}

void GamePanel::PlayPanelSound(int32_t sound) { Sound(sound); }

void GamePanel::Draw()
{
    // The purchaser card and the frame rate are drawn before the cutscene check, so they remain
    // visible during a cutscene.
    if (purchaserFade > 0.0f)
        GamePanel_DrawPurchaser(purchaserFade, &purchaser);
    if (frameRateShown) {
        char text[32];
        GamePanel_FrameRateText(Game_FrameTime, text, sizeof text);
        PrintWhite(text, 0.85f, -0.85f, 0.4f, 255, 255, 255, 128);
    }
    // A cutscene shows its screen fades, its bars and captions, its skip
    // prompt (the credits their title card) and none of the HUD.
    if (gCutscenePlaying) {
        Cutscene_DrawScreenFade(gCutscenes.current);
        FrameFx_DrawLetterbox(PlayerHud_WideLayout());
        Cutscene_DrawSkipPrompt();
        // The test of gCreditsLevel keeps a world without a level from matching when no credits
        // level is set, since null would equal null.
        if (gCurrentWorld && gCreditsLevel && gCurrentWorld->level == gCreditsLevel)
            Credits_DrawTitleCard(gCurrentWorld);
        return;
    }
    // In attract mode the title logo draws itself into the world first.
    if (gLevelFlow.demoFlag != 0)
        TitleLogo_DrawWorld(Game_FrameTime);
    DrawPlayers();
    Hint_Draw(0);
    // The fight groups' kill icons: one row for every spawning group of the area.
    FightGroupManager_DrawIcons(gFightGroupManager);
    DrawWorldHud(gCurrentWorld);
}

// The area's and the level's own HUD, the gizmos' and, with the debug
// overlay on, the streaming lines.
void GamePanel::DrawWorldHud(WorldInfo* world)
{
    if (!world)
        return;
    // The controls overlay's fade is passed only while it is open; a closed overlay counts as 0.
    Level_DrawTitle(world, ScreenFade_GetLevel(&gScreenFadeTable),
                    ControlsOverlay_IsOpen() ? ControlsOverlay_GetFade() : 0.0f);
    LevelDescriptors_Call(world, kSlotDrawHud);
    HubScreens_Draw();
    if (world->gizmoSys)
        GizmoSys_DrawHud(world->gizmoSys, world, 0);
    Level_DrawStreamCandidate(world, gGameTimers.play.time);
    Level_DrawLoadStatus(gLoadingLevel, gGameTimers.play.time);
}

namespace {

// The wheel's slots are round marks in their colours around the player's icon; the selected
// one sits at the wheel's current angle.
constexpr const char* kWheelSlotGlyph = "o";
constexpr float kWheelSlotGlyphScale = 0.4f;

} // namespace

// Needs gSpellSelect to be set, which DrawPlayers checks before calling. A negative group means no
// selection: the wheel then stands at angle 0 and no selected mark is drawn.
void GamePanel::DrawWheelSlots(int32_t player, float x, float y, int32_t wide, float alpha, float pulse)
{
    const int32_t selected = gSpellSelect->group[player];
    const float angle = selected >= 0 ? 45.0f * static_cast<float>(selected) : 0.0f;
    WheelSlotPlace slots[8];
    PlayerHud_WheelSlots(x, y, kPanelIconSize / 0.16f, angle, wide, slots);
    for (int32_t i = 0; i < 8; ++i) {
        if (slots[i].alpha <= 0.0f)
            continue;
        const uint8_t* rgb = kWheelSlotColours[i];
        // The clamp comes before the cast, because converting a float outside 0 to 255 to a byte
        // is undefined.
        PrintWhite(kWheelSlotGlyph, slots[i].x, slots[i].y, kWheelSlotGlyphScale, rgb[0], rgb[1], rgb[2],
                   static_cast<uint8_t>(std::clamp(255.0f * alpha * slots[i].alpha, 0.0f, 255.0f)));
    }
    // Guards the colour table, which is read next with this index.
    if (selected < 0 || selected > 7)
        return;
    const uint8_t* rgb = kWheelSlotColours[selected];
    // Angle 0 lies straight along +y and grows towards +x. Group 2 stands at 90 degrees, so its
    // mark is offset by 0.065 * scale in x and by about nothing in y when the layout is not wide.
    const float r = angle * 3.14159265f / 180.0f;
    const float scale = kPanelIconSize / 0.16f;
    const float gx = x + std::sin(r) * (wide ? 0.06f : 0.065f) * scale;
    const float gy = y + std::cos(r) * (wide ? 0.105f : 0.09f) * scale;
    // With a pulse between 0 and 1 the selected mark's alpha stays between about 115 and 128, so
    // it shimmers slightly and never vanishes.
    PrintWhite(kWheelSlotGlyph, gx, gy, kWheelSlotGlyphScale, rgb[0], rgb[1], rgb[2],
               static_cast<uint8_t>(std::clamp(128.0f * (0.9f + 0.1f * pulse) * alpha, 0.0f, 255.0f)));
}

// Draws the row for both HUD characters, then the shared stud counter and the hook's own HUD. An
// empty player place is skipped, but the counter still adds both stud records.
void GamePanel::DrawPlayers()
{
    if (ScreenFade_GetLevel(&gScreenFadeTable) != 0.0f)
        return;
    const float y0 = GamePanel_Height();
    // A level being built shows the builder's elements first.
    Builder_DrawHud(theBuilderEditor, gCurrentWorld, gGameHud.slide, 1.0f);
    // The game keeps no state number for the HUD: the icon points stay at their rests.
    PlayerHud_UpdateIconPoints(&gPlayerHudPoints, 0);
    const float pulse = PlayerHud_Pulse(gGameTimers.free.time);
    const uint64_t multiplier = PlayerHud_StudMultiplier();
    const int32_t wide = PlayerHud_WideLayout();
    for (int32_t player = 0; player < 2; ++player) {
        const CharacterInstance* c = gPanelHudCharacters[player];
        if (!c)
            continue;
        const float side = player == 0 ? -1.0f : 1.0f;
        const int32_t isPlayer = Character_IsPlayerControlled(c);
        const float alpha = isPlayer ? 1.0f : 0.5f;
        // An opening spell wheel draws the icon out of its corner to the icon point.
        const float open = std::clamp(PlayerHud_WheelOpen(player), 0.0f, 1.0f);
        const float* point = gPlayerHudPoints.point[player];
        // With the wheel shut the icon sits at x = -0.775 or 0.775 on the row; fully open it
        // reaches the icon point, and at 0.5 it is halfway.
        const float x = side * 0.775f + (point[0] - side * 0.775f) * open;
        const float y = y0 + (point[1] - y0) * open;
        CharIcon_DrawSlot(2 + player, x, y, kPanelIconSize, alpha);
        if (open > 0.0f && gSpellSelect)
            DrawWheelSlots(player, x, y, wide, alpha, pulse);
        // The builder's piece characters are not built, so every character's name may show.
        if (PlayerHud_NameShown(c->flashTime) && namePlaces[player][2] > 0.0f) {
            char name[64];
            const char* text = Character_GetDisplayName(c->typeId, c, name, sizeof name, 0);
            if (text)
                PrintWhite(text, namePlaces[player][0], namePlaces[player][1], 0.35f, 255, 255, 255, 0x80);
        }
        PlayerSpellFade& spell = gPlayerSpellFades[player];
        // A stored spell of 255 stands for none and is passed on as -1. The fade advances here,
        // even for a character that no player controls.
        PlayerHud_UpdateSpellFade(&spell, c->hudSpell == 255 ? -1 : c->hudSpell, Game_FrameTime);
        PlayerHud_DrawSpellFade(&spell, x, y, wide, alpha);
        // With more than one kind of spell to choose from and the wheel shut,
        // the button that opens it pulses beside the spell icon.
        if (isPlayer && open == 0.0f && gSpellSelect && SpellSelect_HasMultipleUsableGroups(gSpellSelect, player)) {
            char hint[32];
            // The player index 0 or 1 serves directly as the choice of whose button name is built.
            // If no name is made, the raw tag is printed.
            if (!ButtonGlyph_Substitute("[O]", hint, static_cast<int32_t>(sizeof hint), player))
                std::snprintf(hint, sizeof hint, "[O]");
            const float clock = gGameTimers.free.time;
            // The size swings between 0.45 and 0.55, one cycle per unit of the free clock.
            const float scale = 0.5f + 0.05f * std::sin(6.2831853f * clock);
            PrintWhite(hint, x - side * 0.07f, y - (wide ? 0.235f : 0.21f), scale, 255, 255, 255,
                       static_cast<uint8_t>(128.0f * alpha));
        }
        // The hearts use y0 and a fixed x, so they keep their place when the icon moves out for
        // the wheel.
        Panel_DrawHearts(this, c, side * (gPanelLayout.narrow ? 0.67f : 0.65f), y0, kPanelHeartSize, 1.0f,
                         player == 0 ? 2 : 8, 1.0f, 1, nullptr);
        char text[32];
        if (isPlayer && PlayerHud_MultiplierText(multiplier, text, sizeof text)) {
            // The multiplier fades away as the wheel opens and is gone when it is fully open.
            const float a = std::clamp(128.0f * pulse * (1.0f - open), 0.0f, 255.0f);
            PrintWhite(text, side * 0.775f, y0 - multiplierOffset, 0.3f, 255, 0, 255, static_cast<uint8_t>(a));
        }
    }
    // Both players' studs in one counter, the million mark faint beneath it.
    const float counter = elements[kHudElementStuds].visibility;
    const uint64_t studs = gPlayerStudRecords[0].studs + gPlayerStudRecords[1].studs;
    Pickups_DrawStudCounter(studs, 0.79f, 0.75f, 1, 0.7f * counter, 255, 191, 0);
    char number[kGroupedNumberBytes];
    FormatNumberGrouped(1000000, number);
    char mark[kGroupedNumberBytes + 2];
    std::snprintf(mark, sizeof mark, "(%s)", number);
    PrintWhite(mark, 0.0f, 0.745f, 0.7f, 255, 255, 255, 0x30);
    // An area with a stud target shows how far the players are towards it.
    const AreaRecord* area = gCurrentWorld ? gCurrentWorld->area : nullptr;
    // The area's coinTotal decides whether the bar appears, but the length is measured against
    // gPickupGame.studTarget. The bar fades with the stud counter.
    if (area && area->coinTotal)
        GamePanel_DrawBar(0.0f, 0.79f, studs, gPickupGame.studTarget, 1.0f, 1.0f, counter, 0);
    // The game's own HUD, a little unsettled by the panel's two spins.
    if (gGamePanelHudHook)
        gGamePanelHudHook(0.01f * Angle_Sin16(DegreesTo16(spins[0])),
                          -0.3465f + 0.01f * Angle_Sin16(DegreesTo16(spins[1])));
}

// Level flag bit 11 keeps the panel away; no level gives the panel zones of its own, so no
// player stands outside them.
int32_t GamePanel::IsBlocked(int32_t)
{
    const LevelRecord* level = gCurrentWorld ? gCurrentWorld->level : nullptr;
    return level && (level->flags & (1u << 11)) ? 1 : 0;
}

void GamePanel::DrawMultiplierText(int32_t value, float alpha)
{
    char text[16];
    std::snprintf(text, sizeof text, "x%d", value);
    const float a = 128.0f * alpha;
    // The alpha is limited before the cast: 1.0 gives 128, while 3.0 would give 384 and is held at
    // 255.
    PrintWhite(text, 0.0f, 0.0f, 0.3f, 255, 0, 255, static_cast<uint8_t>(a < 0.0f ? 0.0f : (a > 255.0f ? 255.0f : a)));
}

