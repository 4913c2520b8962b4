/*
 * Computes where the per-player HUD parts stand and how visible they are, and draws the spell
 * icon's fade. PlayerHud_UpdateIconPoints moves the stored points towards the targets from
 * PlayerHud_IconTarget, which projects a character into its player's view. The flash, name and
 * pulse functions depend only on the time passed in. For spells, PlayerHud_UpdateSpellFade
 * advances the state that PlayerHud_DrawSpellFade then reads, so the update comes first in a
 * frame.
 */
#include "game/hud/PlayerHud.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/hub/HubHud.h"
#include "game/hud/GameTimers.h"
#include "game/extras/Extras.h"
#include "game/basics/GameMaths.h"
#include "game/spells/SpellSelect.h"
#include "gameapi/framework/FrameworkGameHooks.h"
#include "gameapi/splitview/VirtualSplitScreen.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rymaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

PlayerHudPoints gPlayerHudPoints;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kFollowRate = 6.0f;
constexpr float kIconRest[2][2] = {{-0.5f, 0.5f}, {0.5f, 0.5f}};
constexpr float kCorner[2][2] = {{-0.775f, 0.745f}, {0.775f, 0.745f}};
constexpr float kFlashPeriod = 0.4f, kFlashOn = 0.2f, kFlashSeconds = 2.0f;

// Into the player's split view, or through the engine view when the framework has no split screen.
void Project(int32_t player, const float* world, float* screen)
{
    float out[3] = {};
    if (VirtualSplitScreen* split = Framework_GetSplitScreen())
        VirtualSplitScreen_ProjectToPlayerView(split, player, world, out);
    else
        RyVecTransformProject(out, world, ryFrameState.currentCamera.viewProj);
    screen[0] = out[0];
    screen[1] = out[1];
}
// Draws nothing while no spell selection exists, so callers need no check of their own.
void DrawSpell(int32_t spell, float x, float y, float scale, float alpha)
{
    if (gSpellSelect)
        SpellWheel_DrawItem(gSpellSelect, spell, x, y, scale, alpha);
}

} // namespace

int32_t PlayerHud_WideLayout() { return Hub_Widescreen() ? 1 : 0; }
uint64_t PlayerHud_StudMultiplier() { return Extras_ScoreMultiplier(1); }
float PlayerHud_WheelOpen(int32_t player)
{
    // The open amount grows to its most while the Choose action holds the wheel open; the
    // HUD blends by the fraction of it, so a wheel held open sits wholly at the icon point.
    if (!gSpellSelect || player < 0 || player > 1)
        return 0.0f;
    return std::clamp(gSpellSelect->openAmount[player] / kWheelOpenMax, 0.0f, 1.0f);
}

// The player must be 0 or 1, since it indexes the tables unchecked and 1 - player picks the other
// one. The rest point is written first, so out holds a valid position even for an empty slot.
void PlayerHud_IconTarget(int32_t player, float* out)
{
    const CharacterInstance* c = PlayerSlots[player];
    const CharacterInstance* other = PlayerSlots[1 - player];
    out[0] = kIconRest[player][0];
    out[1] = kIconRest[player][1];
    if (c && other && c == other) {
        out[0] = kCorner[player][0];
        out[1] = kCorner[player][1];
        return;
    }
    if (!c)
        return;
    const float at[3] = {c->position[0], c->position[1] + 0.75f * c->bodyHeight, c->position[2]};
    float screen[2] = {out[0], out[1]};
    Project(player, at, screen);
    // The wide layout lets the icon travel further sideways, to 0.625 instead of 0.555. The clamp
    // also keeps the icon on screen when the character is outside the view.
    const float across = PlayerHud_WideLayout() ? 0.625f : 0.555f;
    out[0] = std::clamp(screen[0], -across, across);
    out[1] = std::clamp(screen[1], -0.45f, 0.45f);
}

void PlayerHud_UpdateIconPoints(PlayerHudPoints* points, int32_t gameState)
{
    // Leaving state 2 snaps the points to rest at once, so the next game starts gliding from there
    // and not from an old position.
    if (gameState != 2) {
        *points = PlayerHudPoints{};
        return;
    }
    for (int32_t p = 0; p < 2; ++p) {
        float target[2];
        PlayerHud_IconTarget(p, target);
        for (int32_t i = 0; i < 2; ++i)
            points->point[p][i] = Math_LerpFrameScaled(points->point[p][i], target[i], kFollowRate);
    }
}

// A timer of 0 or less gives 1, so the flag is set when nothing is flashing. During the two
// seconds it alternates every 0.2: 0.3 gives 0, and 0.5 wraps to 0.1 and gives 1. From 2 seconds
// up it is 0.
int32_t PlayerHud_FlashFlag(float timer)
{
    if (timer >= kFlashSeconds)
        return 0;
    if (timer > 0.0f && std::fmod(timer, kFlashPeriod) >= kFlashOn)
        return 0;
    return 1;
}

// Shares the flash rhythm but is 0 for an idle timer, so the name appears only during a flash.
int32_t PlayerHud_NameShown(float timer)
{
    return timer > 0.0f && timer < kFlashSeconds && std::fmod(timer, kFlashPeriod) < kFlashOn ? 1 : 0;
}

float PlayerHud_Pulse(float clock)
{
    // One full wave takes half a second; a clock of 0.125 gives the peak, 0.875. Negative clocks
    // are treated as 0.
    const float phase = std::fmod(std::max(clock, 0.0f), 0.5f);
    return 0.75f + 0.125f * std::sin(2.0f * 2.0f * kPi * phase);
}

const uint8_t kWheelSlotColours[8][3] = {{255, 15, 31},  {31, 255, 15},  {255, 0, 255},  {191, 191, 191},
                                         {0, 159, 255},  {255, 223, 0},  {255, 255, 255}, {255, 127, 31}};

void PlayerHud_WheelSlots(float x, float y, float iconScale, float currentAngle, int32_t wide, WheelSlotPlace out[8])
{
    const float rx = wide ? 0.06f : 0.065f, ry = wide ? 0.105f : 0.09f;
    for (int32_t i = 0; i < 8; ++i) {
        // Slot 0 is straight above the point and the angle grows towards positive x, so slot 2
        // lies to the side.
        const float angle = 45.0f * float(i);
        const float r = angle * kPi / 180.0f;
        out[i].x = x + std::sin(r) * rx * iconScale;
        out[i].y = y + std::cos(r) * ry * iconScale;
        // Takes the shorter way round the circle: slot 0 against a current angle of 350 gives 350,
        // then 10, and is hidden. Between 15 and 30 degrees the slot fades in, so 22.5 gives 0.5.
        float gap = std::fabs(std::fmod(angle - currentAngle, 360.0f));
        if (gap > 180.0f)
            gap = 360.0f - gap;
        out[i].alpha = gap < 15.0f ? 0.0f : gap < 30.0f ? (gap - 15.0f) / 15.0f : 1.0f;
    }
}

int32_t PlayerHud_MultiplierText(uint64_t multiplier, char* out, int32_t size)
{
    // Returns before touching out, so the caller must not read the buffer after a 0. Longer text
    // is cut to size and still ends in a terminator.
    if (multiplier <= 1 || !out || size <= 0)
        return 0;
    std::snprintf(out, size_t(size), "x%llu", static_cast<unsigned long long>(multiplier));
    return 1;
}

PlayerSpellFade gPlayerSpellFades[2];

void PlayerHud_UpdateSpellFade(PlayerSpellFade* f, int32_t spell, float dt)
{
    // A change in the middle of a fade drops the older icon, as only one previous spell is kept.
    // The new fade already advances in this call and is complete after a quarter of a second.
    if (spell != f->shown) {
        f->previous = f->shown;
        f->shown = spell;
        f->fade = 0.0f;
    }
    f->fade = std::min(1.0f, f->fade + kSpellFadeRate * dt);
}

void PlayerHud_DrawSpellFade(const PlayerSpellFade* f, float x, float y, int32_t wide, float alpha)
{
    const float at = y - (wide ? 0.235f : 0.21f);
    // The old icon is drawn first so the new one lies over it. Their alphas sum to the given
    // alpha: at fade 0.25 they take 0.75 and 0.25 of it. A spell of -1 draws nothing, so the old
    // icon simply fades out.
    if (f->previous >= 0 && f->fade < 1.0f)
        DrawSpell(f->previous, x, at, 1.0f, alpha * (1.0f - f->fade));
    if (f->shown >= 0)
        DrawSpell(f->shown, x, at, 1.0f, alpha * f->fade);
}
