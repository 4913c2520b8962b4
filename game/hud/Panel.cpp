/*
 * Turns character state, caller-supplied values, gPanelLayout and the HUD timers into draw calls
 * at screen positions centred on zero. The player icon path reads a character into a
 * PanelHeartView, takes its heights from Panel_GetIconAnchor, draws the prepared icon slots and
 * hands over to Panel_DrawHearts, which also records what it draws. Panel_SetHudCharacters has to
 * prepare those slots first. Icons, icon rows, grids and prompts draw nothing while the screen
 * fade has any level, whereas hearts, times and number pairs make no such check and leave it to
 * their caller.
 */
#include "game/hud/Panel.h"

#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharList.h"
#include "game/hud/GameTimers.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/app/GameDrawing.h"
#include "game/levels/LevelSelection.h"
#include "game/hud/ButtonGlyphs.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/basics/GameAngles.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rypad.h"

#include <cmath>
#include <cstdio>
#include <cstring>

PanelHeartRecord gPanelHeartBuffers[4];
PanelHeartRecord gPanelIconHearts;
PanelLayout gPanelLayout;
const CharacterInstance* gPanelHudCharacters[2] = {};

namespace {

using namespace GUITextAlign;

// No horizontal flag means centred on x; kLeft and kRight are added where text must start or end
// at x instead.
constexpr uint32_t kCentred = kTop;
// The class flag of a character type whose hearts may take two rows.
constexpr uint32_t kCharKindTwoHeartRows = 0x20;
// The draw mode (state bits 16-17) of a character that is not drawn.
constexpr uint32_t kCharDrawHidden = 2;


// Maps a fade to the printer's alpha, where 1.0 gives 128 and 0.375 gives 48. Values above 1 go on
// rising until they stop at 255, and the clamp comes before the cast because converting an
// out-of-range float to uint8_t is undefined.
uint8_t Alpha128(float a)
{
    const float v = 128.0f * a;
    return static_cast<uint8_t>(v <= 0.0f ? 0.0f : (v >= 255.0f ? 255.0f : v));
}

// The player's port has a connected pad.
bool PadConnected(int32_t player) { return RyPadGetSlot(static_cast<uint32_t>(player), 0) >= 0; }
float CoverLevel() { return ScreenFade_GetLevel(&gScreenFadeTable); }
// An unknown id becomes an empty string, so the result can go straight to snprintf's %s or to the
// printer.
const char* Text(int32_t id)
{
    const char* t = gKuboapiText.GetText(id);
    return t ? t : "";
}
// The special level is the titles level, the first the game names.
bool SpecialLevel() { return gCurrentWorld && gTitlesLevel && gCurrentWorld->level == gTitlesLevel; }
void Print(const char* text, float x, float y, float scale, uint32_t flags, uint8_t r, uint8_t g, uint8_t b,
           uint8_t alpha)
{
    GUIText_PrintAlpha(text, x, y, 1.0f, scale, scale, scale, flags, r, g, b, alpha);
}
// The 1 after the width is the line limit, so a prompt is held to a single line within its box.
void PrintBox(const char* text, float x, float y, float scale, uint32_t flags, const uint8_t* rgb, float width,
              uint8_t alpha)
{
    GUIText_PrintBox(text, x, y, 1.0f, scale, scale, scale, flags, rgb[0], rgb[1], rgb[2], width, 1, nullptr, false,
                     alpha, false);
}

} // namespace

// The hearts and the bar's segments are the current world's loaded things.
void Panel_DrawThing(int32_t thing, float x, float y, float z, float scale, float alpha)
{
    // A null world argument stands for the current world here.
    if (const RyHSpecial* object = Game_ThingObject(nullptr, thing))
        Game_DrawScreenObjectAlpha(x, y, z, scale, scale, scale, 0, 0, 0, object, 2, alpha);
}

// Needs a non-null character, which both callers check beforehand. It fills only some of the
// fields, so the view should arrive freshly constructed with its defaults.
void Panel_ReadHearts(const CharacterInstance* c, PanelHeartView* v)
{
    v->maxHearts = c->maxHitPoints;
    // Only the lower end is clamped; hit points above the maximum pass through as they are.
    v->hearts = c->hitPoints < 0 ? 0 : c->hitPoints;
    v->twoRows = (c->entry && (c->entry->kindFlags & kCharKindTwoHeartRows)) ? 1 : 0;
    v->rides = c->riding & 1;
    v->playerControlled = (c->stateFlags & kCharPlayerControlled) ? 1 : 0;
    v->hidden = ((c->flags4548 >> 16) & 3u) == kCharDrawHidden ? 1 : 0;
    // The cast keeps the low byte, so an index of -1 reads as 255, the view's default, and matches
    // neither player 0 nor 1.
    v->playerByte = static_cast<uint8_t>(c->playerIndex);
    // hiddenState and drainFraction stay 0: the character keeps no heart drain, so none is shown.
}

Panel::Panel() { flags &= ~1u; }

// Moves from one x to the other along a quarter sine of t. The alternative layout flips the sign
// and also drops the 0.045 shift, so the two results are not exact mirrors.
float Panel_SlideX(float t, float from, float to)
{
    const float v = from + (to - from) * Angle_SinQuarter(t);
    return gPanelLayout.alternative ? -v : v + 0.045f;
}

// The same curve between fixed ends: a sine of 0 gives 1.255, beyond the resting place, and a sine
// of 1 gives 0.745, each before the shift or the flip.
float Panel_SlideEdge(float t)
{
    const float v = 1.255f - 0.51f * Angle_SinQuarter(t);
    return gPanelLayout.alternative ? -v : v + 0.045f;
}

float Panel_Pulse() { return 0.5f + 0.2f * GameTimers_Wave(gGameTimers.hud.fraction); }

// Returns whether the level's kind setting applies, even when y is null, so it also serves as a
// plain test. When it applies, y is raised by up to 0.1 with the HUD slide.
int32_t Panel_AddLevelBob(float* y)
{
    if (!Level_TestKindSetting(gCurrentWorld))
        return 0;
    if (y)
        *y += 0.1f * Angle_SinQuarter(gGameHud.slide);
    return 1;
}

// Half a cosine wave that falls as the slide grows: 0 gives 1, 0.5 gives 0.5 and 1 gives 0.
float Panel_IconEase(float slide) { return 0.5f * (1.0f + std::cos(3.14159265f * slide)); }

// Moves icons and hearts by one common amount, so their distance stays 0.1425. Normally that
// amount is 0.745 - 0.6125 = 0.1325, giving 0.745 and 0.6025; on the titles level it is -0.0125,
// giving 0.6 and 0.4575. Either pointer may be null.
void Panel_GetIconAnchor(float* iconY, float* heartY)
{
    // No level gives the icon row a mode of its own, so the row rests where it is raised to.
    const float add = (SpecialLevel() ? 0.6f : kPanelIconRestY) - kPanelIconRowY;
    if (iconY)
        *iconY = kPanelIconRowY + add;
    if (heartY)
        *heartY = kPanelHeartRowY + add;
}

// Slots 2 and 3 are the ones Panel_DrawPlayerIcons draws, so the two must agree. A null character
// clears its pointer but leaves its slot as it was. Only the pointers are kept, so the characters
// must outlive their use here.
void Panel_SetHudCharacters(const CharacterInstance* first, const CharacterInstance* second)
{
    if (first)
        CharIcon_PrepareSlot(first, 2);
    if (second)
        CharIcon_PrepareSlot(second, 3);
    gPanelHudCharacters[0] = first;
    gPanelHudCharacters[1] = second;
}

void Panel_DrawNumberPair(float y, int32_t bright, int32_t brightSecond, float alpha, const int32_t* pair)
{
    Print(":", 0.0f, y, 0.7f, kCentred, 255, 191, 0, Alpha128(alpha));
    // The colon is already printed, so a blink or a missing pair hides the numbers alone.
    if (gGameHud.blink || !pair)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%d", pair[0]);
    // Right-aligned just left of the colon, so more digits grow outwards. A number that is not
    // bright keeps a quarter of the alpha: 32 instead of 128.
    Print(text, -0.015f, y, 0.7f, kTop | kRight, 255, 255, 255, bright ? Alpha128(alpha) : Alpha128(alpha / 4.0f));
    std::snprintf(text, sizeof text, "%d", pair[1]);
    Print(text, 0.015f, y, 0.7f, kTop | kLeft, 255, 255, 255,
          brightSecond ? Alpha128(alpha) : Alpha128(alpha / 4.0f));
}

// Returns 0 when nothing could be shown, 1 when hearts were drawn without a record and 2 when out
// was filled. The 0 cases leave before out is touched, so check the result before reading the
// record.
int32_t Panel_DrawHearts(Panel* panel, const CharacterInstance* character, float x, float y, float size, float scale,
                         int32_t alignment, float alpha, int32_t beat, PanelHeartRecord* out)
{
    if (!character)
        return 0;
    PanelHeartView v;
    Panel_ReadHearts(character, &v);
    const int32_t special = gPanelLayout.heartSpecials[v.rides ? 1 : 0];
    // No level forbids a rider's hearts.
    if (special < 0 || !Game_ThingLoaded(nullptr, special))
        return 0;

    int32_t max = v.maxHearts, filled = v.hearts;
    // A character without a maximum still shows one full heart.
    if (max == 0)
        max = filled = 1;
    const int32_t unhalvedMax = max;
    // One heart stands for two hit points here, with the maximum rounded up. 3 of 6 points become
    // 2 filled of 3, while a full odd count rounds down, so 5 of 5 becomes 2 filled of 3.
    if (gPanelLayout.halfHearts && v.playerControlled && !v.rides) {
        const bool oddFull = filled == max && (max & 1);
        max = (max + 1) / 2;
        filled = oddFull ? filled / 2 : (filled + 1) / 2;
    }
    bool twoRows = false;
    // The request lasts for one draw: it is cleared here whether or not there were enough hearts
    // for two rows, and must be set again for the next.
    if (v.twoRows && panel) {
        twoRows = panel->secondRowRequest != 0 && max >= 2;
        panel->secondRowRequest = 0;
    }
    if (max >= 2 && v.hiddenState && (v.playerByte == 0 || v.playerByte == 1) && v.drainFraction > 0.0f &&
        v.drainFraction < 1.0f) {
        filled = static_cast<int32_t>(static_cast<float>(unhalvedMax) * (1.0f - v.drainFraction));
        beat = 0;
    }

    // At size 0.2 the step is 0.06, or 0.051 in the narrow layout.
    float dx = size * kPanelHeartSpacingX * (gPanelLayout.narrow ? 0.85f : 1.0f);
    // An odd count puts the extra heart in the second row: 5 hearts split into 2 and 3. Both rows
    // start at the same x0, so centring follows the first row only.
    const int32_t firstRow = twoRows ? max / 2 : max;
    float x0 = x;
    // Alignment 0 centres the row on x, so 4 hearts at a step of 0.06 start 0.09 to its left. With
    // 8 the row grows leftwards from x, and with other values rightwards.
    if (alignment == 0)
        x0 -= static_cast<float>(firstRow - 1) * dx / 2.0f;
    else if (alignment == 8)
        dx = -dx;

    // A record outside the panel's own buffers is only filled, which leaves the drawing to whoever
    // owns it.
    const bool drawNow = !out || out == &gPanelIconHearts ||
                         (out >= gPanelHeartBuffers && out < gPanelHeartBuffers + 4);
    if (out)
        out->count = 0;
    // These factors apply to the drawn position only; the record keeps unscaled coordinates. Panel
    // starts scaleA at zero, so it must be set before hearts spread out from the centre.
    const float fx = panel ? panel->scaleA[0] : 1.0f, fy = panel ? panel->scaleA[1] : 1.0f;
    for (int32_t i = 0; i < max; ++i) {
        const bool second = twoRows && i >= firstRow;
        const float hx = x0 + static_cast<float>(second ? i - firstRow : i) * dx;
        const float hy = second ? y - size * kPanelHeartSpacingY : y;
        float s = scale, depth = 1.001f;
        // The last filled heart beats twice per timer cycle, shrinking from 1.2 to 1.0 times its
        // scale, or from 1.5 when it is the only one left. With none filled, no index matches and
        // nothing beats.
        if (beat && i == filled - 1) {
            const float p = filled == 1 ? 0.5f : 0.2f;
            s *= 1.0f + p - 2.0f * p * RyFMod(gGameTimers.hud.fraction, 0.5f);
            depth = 0.999f;
        }
        float a = (i < filled ? 1.0f : 0.5f) * alpha;
        if (a > 0.99f)
            a = 0.99f;
        // Hearts past the record's 16 places are dropped from it but can still be drawn below.
        if (out && out->count < kPanelHeartRecordCapacity)
            out->hearts[out->count++] = PanelHeart{hx, hy, depth, s, a, special};
        if (drawNow)
            Panel_DrawThing(special, hx * fx, hy * fy, depth, s, a);
    }
    return out ? 2 : 1;
}

void Panel_DrawTimeWithTarget(Panel* panel, float y, float time, float target, int32_t side, int32_t format,
                              float alpha)
{
    char text[32];
    FormatTime(time, format, 1, 1, text, sizeof text);
    // Reaching the target exactly counts: 60 against 60 turns the time red, 59 leaves it orange. A
    // target of zero or less means there is none.
    const bool reached = target > 0.0f && time >= target;
    Print(text, 0.0f, y, 0.5f, kCentred, 255, reached ? 31 : 191, 0, Alpha128(alpha));
    if (target <= 0.0f)
        return;
    char formatted[32], bracketed[40];
    FormatTime(target, format, 1, 1, formatted, sizeof formatted);
    std::snprintf(bracketed, sizeof bracketed, "(%s)", formatted);
    // The default offset is negative, so a non-zero side puts the target 0.1 below the time and
    // zero puts it 0.1 above.
    const float offset = panel ? panel->targetOffset : -0.1f;
    Print(bracketed, 0.0f, side ? y + offset : y - offset, 0.35f, kCentred, 255, 255, 255,
          Alpha128(alpha * 48.0f / 128.0f));
}

// Serves characters no player controls. The hearts belong to the first character even when two
// icons are shown, and the result is 1 even if Panel_DrawHearts drew none.
int32_t Panel_DrawPlayerIcons(Panel* panel, const CharacterInstance* character, const CharacterInstance* second)
{
    if (!character)
        return 0;
    PanelHeartView v;
    Panel_ReadHearts(character, &v);
    if (v.hidden || v.playerControlled)
        return 0;
    if (CoverLevel() != 0.0f) {
        // Panel_DrawHearts is not reached while covered, so the request is dropped here; otherwise
        // it would linger until the cover lifts.
        if (panel)
            panel->secondRowRequest = 0;
        return 0;
    }
    // Both fades start at zero, so a new panel's icons are invisible until they are raised.
    const float alpha = panel ? panel->fades[0] * panel->fades[2] : 1.0f;
    float iconY = 0.0f, heartY = 0.0f;
    Panel_GetIconAnchor(&iconY, &heartY);
    if (gPanelLayout.narrow)
        heartY -= 0.02f;
    if (second) {
        CharIcon_DrawSlot(2, -kPanelIconSize / 2.0f, iconY, kPanelIconSize, alpha);
        CharIcon_DrawSlot(3, kPanelIconSize / 2.0f, iconY, kPanelIconSize, alpha);
    } else {
        CharIcon_DrawSlot(2, 0.0f, iconY, kPanelIconSize, alpha);
    }
    Panel_DrawHearts(panel, character, 0.0f, heartY, kPanelHeartSize, 1.0f, 0, alpha, 1, &gPanelIconHearts);
    return 1;
}

namespace {

struct PromptColour {
    uint8_t normal[3], blink[3];
};
constexpr PromptColour kAcceptColour{{0, 255, 0}, {0, 191, 0}};
constexpr PromptColour kTriangleColour{{255, 255, 255}, {223, 223, 223}};
constexpr PromptColour kSquareColour{{255, 191, 0}, {192, 143, 0}};
constexpr PromptColour kCircleColour{{255, 0, 0}, {191, 0, 0}};
constexpr PromptColour kFifthColour{{255, 0, 255}, {196, 0, 196}};
// Start height by number of prompts. With steps of 0.1, two or more prompts end at 0.795, for
// example 0.595, 0.695 and 0.795 for three; a single one sits at 0.745.
constexpr float kPromptFirstY[5] = {0.745f, 0.695f, 0.595f, 0.495f, 0.395f};

// Player 0's column stands at the left edge and the other at the right, with text running towards
// the centre.
void DrawPromptColumn(int32_t player, const PanelPrompts& p, int32_t blinkArg)
{
    const float side = player == 0 ? -1.0f : 1.0f;
    const float glyphX = side * (gPanelLayout.narrow ? 0.67f : 0.65f);
    const float textX = side * (gPanelLayout.narrow ? 0.6375f : 0.6125f);
    const uint32_t textAlign = kTop | (player == 0 ? kLeft : kRight);
    const bool blinking = blinkArg && gGameHud.blink;
    const float glyphScale = 0.5f + 0.05f * GameTimers_Wave(gGameTimers.hud.fraction);
    const bool separate = PadConnected(player);

    struct Line {
        int32_t id;
        const char* glyph;
        const PromptColour* colour;
        bool glyphFaded, textFaded; // drawn at the player's alpha
    };
    const Line lines[4] = {
        {p.accept, "[[accept]]", &kAcceptColour, true, true},
        {p.triangle, "[T]", &kTriangleColour, false, false},
        {p.square, "[S]", &kSquareColour, false, true},
        {p.circle, "[O]", &kCircleColour, false, false},
    };
    // An id of -1 counts towards the start height although it prints nothing and does not advance
    // y; an id of 0 does neither.
    int32_t counted = 0;
    for (const Line& l : lines)
        counted += l.id != 0;
    counted += p.fifth != 0;
    if (counted == 0)
        return;
    float y = kPromptFirstY[counted - 1];

    // The empty column has already returned, so this push meets the pop at the end; a new early
    // exit in between would have to pop as well.
    RyPadPushCurrentPort(static_cast<int8_t>(player));
    const uint8_t faded = Alpha128(p.alpha), full = 128;
    for (int i = 0; i < 4; ++i) {
        const Line& l = lines[i];
        if (l.id == 0 || l.id == -1)
            continue;
        char glyph[64];
        // The accept token is printed as it stands. The others fall back to their plain token when
        // no substitute is found.
        if (i == 0 || !ButtonGlyph_Substitute(l.glyph, glyph, static_cast<int32_t>(sizeof glyph), player))
            std::snprintf(glyph, sizeof glyph, "%s", l.glyph);
        const uint8_t* rgb = blinking ? l.colour->blink : l.colour->normal;
        // Without a connected pad, text and glyph share one box at the glyph's x and fade
        // together, so the per-line fade choices do not apply.
        if (separate) {
            Print(glyph, glyphX, y, glyphScale, kCentred, 255, 255, 255, l.glyphFaded ? faded : full);
            PrintBox(Text(l.id), textX, y, 0.4f, textAlign, rgb, 0.275f, l.textFaded ? faded : full);
        } else {
            char box[kGUITextBytes];
            std::snprintf(box, sizeof box, "%s ~0%s", Text(l.id), glyph);
            PrintBox(box, glyphX, y, 0.4f, textAlign, rgb, 0.275f, faded);
        }
        y += 0.1f;
    }
    if (p.fifth != 0 && p.fifth != -1)
        PrintBox(Text(p.fifth), glyphX, y, 0.4f, textAlign, blinking ? kFifthColour.blink : kFifthColour.normal,
                 0.275f, full);
    RyPadPopCurrentPort();
}

} // namespace

// The fixed values are 4:3 divided by the wider shape: 0.75 for 16:9 and 0.8333 for 16:10. Setting
// 3 computes the same ratio from the display and falls back to 1 rather than divide by zero.
float Panel_NarrowAspectFactor()
{
    switch (gPanelLayout.aspectSetting) {
    case 2:
        return 0.8333f;
    case 3:
        return gPanelLayout.displayAspect > 0.0f ? (4.0f / 3.0f) / gPanelLayout.displayAspect : 1.0f;
    case 1:
        return 0.75f;
    default:
        return 1.0f;
    }
}

namespace {

void DrawOneIcon(int32_t id, uint8_t greyed, const float* alphas, int32_t i, int32_t variant, int32_t alternative,
                 float x, float y, float size, int32_t moving)
{
    // A caller's alphas take precedence over the greyed dimming, but greyed still selects the
    // alternative variant when that one is valid.
    const float alpha = alphas ? alphas[i] : (greyed ? 0.25f : 1.0f);
    int32_t v = variant;
    if (greyed && alternative >= 0 && CharIcon_IsValid(id, alternative))
        v = alternative;
    if (!alphas)
        CharIcon_Draw(id, variant, x, y, size, 1.0f, moving);
    CharIcon_Draw(id, v, x, y, size, alpha, moving);
}

} // namespace

void Panel_DrawButtonPrompts(const PanelPrompts* players, int32_t blink)
{
    if (!players)
        return;
    for (int32_t player = 0; player < 2; ++player) {
        if (!players[player].active || CoverLevel() != 0.0f)
            continue;
        DrawPromptColumn(player, players[player], blink);
    }
}

void Panel_DrawIconRow(const int32_t* ids, const uint8_t* greyed, const float* alphas, int32_t count,
                       int32_t variant, int32_t alternativeVariant, float size, int32_t limit, float yOffset,
                       int32_t moving)
{
    if (!ids || count < 1 || CoverLevel() != 0.0f)
        return;
    float dx = 0.0f;
    // Past the limit the spacing halves and the icons zigzag. At size 1 with limit 4, six icons
    // step by 0.06 from -0.15 to 0.15. A limit of -1 uses a fixed 0.12 whatever the size, and 0
    // leaves no spacing, so the icons stack at the centre.
    if (limit > 0)
        dx = 0.15f * 0.8f * size * (count > limit ? 0.5f : 1.0f);
    else if (limit == -1)
        dx = 0.12f;
    float iconSize = 0.8f * kPanelIconSize * size;
    if (gPanelLayout.narrow) {
        dx *= Panel_NarrowAspectFactor();
        iconSize *= 0.875f;
    }
    const float y = yOffset + kPanelIconRestY; // no level gives the row a mode of its own
    const bool zigzag = limit > 0 && count > limit;
    const float x0 = static_cast<float>(1 - count) * dx / 2.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float iy = zigzag ? y + ((i & 1) ? 0.175f : -0.175f) * 0.8f * size : y;
        DrawOneIcon(ids[i], greyed ? greyed[i] : 0, alphas, i, variant, alternativeVariant,
                    x0 + static_cast<float>(i) * dx, iy, iconSize, moving);
    }
}

void Panel_DrawIconGrid(const int32_t* ids, const uint8_t* greyed, const float* alphas, int32_t count)
{
    if (!ids || count < 1 || CoverLevel() != 0.0f)
        return;
    // More than four icons pack at half the step, with every second one 0.14 lower. Unlike the
    // icon row, the height comes from Panel_GetIconAnchor, so the grid moves on the titles level.
    const float dx = count > 4 ? 0.06f : 0.12f;
    float iconY = 0.0f;
    Panel_GetIconAnchor(&iconY, nullptr);
    const float x0 = static_cast<float>(1 - count) * dx / 2.0f;
    for (int32_t i = 0; i < count; ++i) {
        const float y = (count > 4 && (i & 1)) ? iconY - 0.14f : iconY;
        DrawOneIcon(ids[i], greyed ? greyed[i] : 0, alphas, i, 0, -1, x0 + static_cast<float>(i) * dx, y,
                    0.8f * kPanelIconSize, 0);
    }
}
