/*
 * Draws the character selection screen from gCharSelect, whose players, state and timer it reads
 * without changing them. CharSelect_Draw first updates gCharSelectZoom, then chooses the pieces to
 * draw by the state. CharSelect_PlayerFlight turns a player's lock cooldown into one value that
 * places the flying icon, fades the name and sizes the cursor, so the three move together. The
 * grid draw leaves the cells' places in the grid's records, and the cursors and the line-up read
 * them back from there, so the grid has to be drawn first.
 */
#include "game/hub/CharSelectDraw.h"

#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharLoading.h"
#include "game/hub/CharSelect.h"
#include "game/hub/HubHud.h"
#include "game/hub/HubMenuDraw.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubPanels.h"
#include "game/hud/KuboapiText.h"
#include "game/hud/Panel.h"
#include "game/levels/AreaTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/hub/CollectionGrid.h"
#include "game/app/GameIdentity.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/gui/MenuText.h"

#include <algorithm>
#include <cmath>
#include <cstring>

CharSelectDrawSettings gCharSelectDrawSettings;
CharSelectZoom gCharSelectZoom;

namespace {

constexpr float kPi = 3.14159265f;
constexpr float kCornerX = 0.775f, kCornerY = 0.745f;
constexpr float kCentreX = 0.4f, kCentreY = 0.4f, kCentreScale = 0.275f;
constexpr float kNameY = 0.2f;
constexpr float kWideScale = 0.875f;
constexpr float kPanWeight = 1.085f, kZoomWeight = 0.575f, kWidePanWeight = 0.6f, kWideZoomWeight = 0.425f;
constexpr float kZoomRate = 8.0f;
constexpr float kCursorGrow = 1.25f;
// Two players and the companions, with one place to spare.
constexpr int32_t kLineUpCapacity = kCharSelectCompanions + 3;
constexpr uint32_t kAreaTokenPanel = 0x100;

// A picked character's name: white, at scale 0.45 and line factor 0.75.
void PrintName(const char* text, float x, float y, float alpha)
{
    // Full alpha is 128 here, not 255, so 0.5 prints with 64. The clamp keeps the product within
    // uint8_t.
    HubPanel_Print(text, x, y, 0.45f, 0.45f, 255, 255, 255, uint8_t(std::clamp(alpha, 0.0f, 1.0f) * 128.0f), 0.75f);
}
const char* Name(int32_t character)
{
    // The buffer is shared by all calls, so a returned name has to be printed before the next
    // call.
    static char buffer[64];
    return Character_GetDisplayName(character, nullptr, buffer, int32_t(sizeof buffer), 0);
}
bool Wide() { return Hub_Widescreen(); }
float WideScale() { return Wide() ? kWideScale : 1.0f; }
float Clock() { return HubPanel_Clock(); }
void Icon(int32_t character, float x, float y, float scale, float alpha)
{
    // Callers rely on this test: they pass negative ids for empty places and let alpha or scale
    // fall to 0 to hide an icon.
    if (character >= 0 && alpha > 0.0f && scale > 0.0f)
        CharIcon_Draw(character, 0, x, y, scale, alpha, 0);
}
bool Available(int32_t character)
{
    return character >= 0 && CharSelect_Available(int16_t(character));
}
// An unavailable character shown marks the map's locked-character flag.
void NoteLocked(int32_t character)
{
    // The flag is raised here and not lowered again by this drawing code.
    if (character >= 0 && !Available(character))
        gHubLockedCharacterShown = 1;
}
// Eases 0 to 1 with a slow start and a slow end: 0.25 gives about 0.15, 0.5 gives 0.5.
float Cosine(float t) { return (1.0f - std::cos(t * kPi)) * 0.5f; }
// The name's pulse: one cycle each half second.
float Pulse() { return 0.9f + 0.1f * std::sin(std::fmod(Clock(), 0.5f) / 0.5f * 2.0f * kPi); }
float CornerX(int32_t player) { return player == 0 ? -kCornerX : kCornerX; }
float CentreX(int32_t player)
{
    // A lone player's icon and name stand in the middle. The player must be 0 or 1, as 1 - player
    // indexes the other one.
    if (!gCharSelect.players[1 - player].present)
        return 0.0f;
    return player == 0 ? -kCentreX : kCentreX;
}
float GridIconScale(const CollectionView* grid) { return grid ? grid->scales[0] : 1.0f; }
int32_t SlotCharacter(int32_t player)
{
    return CharSelect_SlotCharacter(player);
}
// Reads the place that the last grid draw wrote into the record, x at byte 8 and y at byte 12 of
// its code. On false, x and y are left unset, so the caller must not use them.
bool CellPlace(const CollectionView* grid, int32_t cell, float* x, float* y)
{
    if (!grid || !grid->records || cell < 0 || cell >= grid->count)
        return false;
    std::memcpy(x, grid->records[cell].code + 8, sizeof *x);
    std::memcpy(y, grid->records[cell].code + 12, sizeof *y);
    return true;
}

// Pan and zoom towards the present players' cursors.
void UpdateZoom()
{
    CharSelectZoom& z = gCharSelectZoom;
    // With the switch off the view is reset at each update, so nothing remains of an earlier pan.
    // The fresh flag is left as it is.
    if (!gCharSelectDrawSettings.gridZoom) {
        z.pan = 0.0f;
        z.zoom = 1.0f;
        return;
    }
    const CollectionView* grid = gCharSelect.grid;
    const int32_t count = grid ? grid->count : 0;
    int32_t lo = 100, hi = -100;
    bool anyone = false;
    // The count is tested before the modulo, so an empty grid does not divide by zero.
    for (const CharSelectPlayer& p : gCharSelect.players)
        if (p.present && count > 0) {
            anyone = true;
            lo = std::min(lo, p.cursor % count);
            hi = std::max(hi, p.cursor % count);
        }
    float pan = 0.0f, zoom = 1.0f;
    // A single cell has its middle at c = 0, and the pan divides by c.
    if (anyone && count > 1) {
        const float c = float(count - 1) * 0.5f;
        const float wp = Wide() ? kWidePanWeight : kPanWeight;
        const float wz = Wide() ? kWideZoomWeight : kZoomWeight;
        // The cursors' midpoint, measured from the grid's middle as a share of half its width,
        // moves the grid the opposite way. With five cells and cursors on 0 and 1, c is 2 and the
        // midpoint 0.5, so without widescreen and with a caller word of 1 the pan is 1.085 * 0.75,
        // about 0.81.
        pan = -wp * float(grid->callerWords[0]) * ((float(lo + hi) * 0.5f) - c) / c;
        // The further apart the cursors, the smaller the grid: cells 0 and 4 of five give 1 -
        // 0.575 * 4 / 5 = 0.54. One player, or two on the same cell, keep the zoom at 1.
        if (hi > lo)
            zoom = 1.0f - wz * float(grid->callerWords[1]) * float(hi - lo) / float(count);
    }
    // The first update jumps to the targets, so the screen does not open drifting from old values.
    if (z.fresh) {
        z.pan = pan;
        z.zoom = zoom;
        z.fresh = false;
        return;
    }
    z.pan = Math_LerpFrameScaled(z.pan, pan, kZoomRate);
    z.zoom = Math_LerpFrameScaled(z.zoom, zoom, kZoomRate);
}

// The hub panel of the area: its token panel, its episode records or its summary.
void AreaPanel(int32_t area, float fade)
{
    const AreaRecord* r = gAreas && area >= 0 && area < gAreaCount ? &gAreas[area] : nullptr;
    // The token panel is tested first, so an area with both flags gets it and not the episode
    // records. Without a valid record the summary is drawn with the area number as given.
    if (r && (r->flags & kAreaTokenPanel)) {
        HubPanel_DrawBonusArea(r, fade);
        EpisodeSpecial_DrawList(false, fade);
    } else if (r && (r->flags & kAreaBonus)) {
        HubPanel_DrawEpisodeRecords(area, gEpisodeSpecial.episode, -1, fade);
        EpisodeSpecial_DrawList(false, fade);
    } else {
        HubPanel_DrawAreaSummary(fade, area);
    }
}

// The intro's panel of the hub area over the first half of the delay.
void IntroPanel()
{
    const CharSelectState& s = gCharSelect;
    // With a delay of 1 the panel is at half strength at 0.25 and gone from 0.5. The test on half
    // also guards the division below.
    const float half = s.delay * 0.5f;
    if (half <= 0.0f || s.timer >= half)
        return;
    AreaPanel(s.area, 1.0f - s.timer / half);
}

// The corner icons of states 0 to 2.
void CornerIcons()
{
    const CharSelectState& s = gCharSelect;
    for (int32_t p = 0; p < 2; ++p) {
        const CharSelectPlayer& pl = s.players[p];
        const bool picked = pl.pick != kPickChoosing;
        // The corner keeps the slot's character until the flying icon has landed, then shows the
        // pick.
        const int32_t character = picked && pl.cooldown <= 0.0f ? pl.character : SlotCharacter(p);
        float alpha = pl.present ? 1.0f : 0.5f;
        // The fade ends 0.1 before the delay does: with a delay of 0.6, the timer at 0.25 gives
        // 0.5. A delay of 0.1 or less hides the icons at once instead of dividing by zero or less.
        if (s.state == kSelectClosing) {
            const float end = s.delay - 0.1f;
            alpha *= s.timer >= end || end <= 0.0f ? 0.0f : 1.0f - s.timer / end;
        }
        // After a pick the slot's character fades out as the cooldown falls; after going back to
        // choosing it fades in again.
        if (pl.cooldown > 0.0f)
            alpha *= picked ? pl.cooldown / kCharSelectLock : 1.0f - pl.cooldown / kCharSelectLock;
        Icon(character, CornerX(p), kCornerY, gCharSelectDrawSettings.iconScale, alpha);
    }
}

// State 1: each present player's own icon between the centre place and its
// corner, and the character's name while it is not picked.
void FlyingIcons()
{
    const CharSelectDrawSettings& g = gCharSelectDrawSettings;
    for (int32_t p = 0; p < 2; ++p) {
        const CharSelectPlayer& pl = gCharSelect.players[p];
        if (!pl.present)
            continue;
        const float v = CharSelect_PlayerFlight(p);
        // While choosing, v is 1 and e is 0, the centre place; once picked, v reaches 0 and e is
        // 1, the corner.
        const float e = Cosine(1.0f - v);
        const float cx = CentreX(p);
        const float x = cx + (CornerX(p) - cx) * e;
        const float y = kCentreY + (kCornerY - kCentreY) * e;
        const float from = kCentreScale * WideScale();
        const float scale = from + (g.iconScale - from) * e;
        // Alpha stays 0 for a pick that has landed, because CornerIcons draws that character in
        // the same place from then on.
        float alpha = 0.0f;
        if (pl.cooldown > 0.0f)
            alpha = 1.0f;
        else if (pl.pick == kPickChoosing)
            alpha = pl.highlight;
        NoteLocked(pl.character);
        Icon(pl.character, x, y, scale, alpha);
        // The name stays at the centre place and fades with v while the icon flies away from it.
        if (pl.character >= 0 && Available(pl.character) && v > 0.0f)
            if (const char* name = Name(pl.character))
                PrintName(name, cx, kNameY, Pulse() * alpha * v);
    }
}

void Grid(float y, float scale, const CharIdItem* marked, float alpha)
{
    if (gCharSelect.grid)
        CollectionGrid_Draw(gCharSelect.grid, gCharSelectZoom.pan, y, scale, marked, alpha, false, 0);
}

// The marks: both players' characters, then (closing) the companions.
int32_t Marks(CharIdItem* out, int32_t capacity, bool companions)
{
    // One entry is kept back for the end mark, so the list is closed even when it is full. The
    // players go first because the grid highlights their entries and not the companions that
    // follow.
    int32_t n = 0;
    for (const CharSelectPlayer& p : gCharSelect.players)
        if (n < capacity - 1)
            out[n++].id = p.character;
    for (int32_t i = 0; companions && i < gCharSelect.companionCount && n < capacity - 1; ++i)
        out[n++].id = gCharSelect.companions[i];
    out[n].id = kCharIdListEnd;
    return n;
}

void Prompts()
{
    PanelPrompts players[2];
    for (int32_t p = 0; p < 2; ++p) {
        // An id of -1 stands for no prompt. An absent player's ids are filled in too, but active
        // is 0.
        int32_t ids[3];
        CharSelect_Prompts(p, ids);
        players[p].active = gCharSelect.players[p].present ? 1 : 0;
        players[p].accept = ids[0];
        players[p].circle = ids[1];
        players[p].fifth = ids[2];
    }
    Panel_DrawButtonPrompts(players, 0);
}

// States 3 and 4: the picks and the companions in a row that flies in and,
// at the start, slides off to the right.
void LineUp()
{
    const CharSelectState& s = gCharSelect;
    const CharSelectDrawSettings& g = gCharSelectDrawSettings;
    int16_t ids[kLineUpCapacity];
    const int32_t n = CharSelect_LineUp(ids, kLineUpCapacity);
    // A delay of 0 counts as finished, which avoids the division.
    const float t = s.delay > 0.0f ? std::min(s.timer / s.delay, 1.0f) : 1.0f;
    // The grid is gone 0.2 before the line-up is complete: with a delay of 1, the timer at 0.4
    // gives a fade of 0.5. After that the records keep their last places, and companions still fly
    // from them.
    if (s.state == kSelectLineUp && s.delay > 0.2f) {
        const float fade = 1.0f - s.timer / (s.delay - 0.2f);
        if (fade > 0.0f) {
            CharIdItem marked[kLineUpCapacity + 1];
            int32_t m = 0;
            for (; m < n; ++m)
                marked[m].id = ids[m];
            marked[m].id = kCharIdListEnd;
            Grid(g.gridY, GridIconScale(s.grid) * gCharSelectZoom.zoom, marked, fade);
        }
    }
    const float size = CharSelect_LineUpSize(n);
    float spacing = size / g.iconScale * g.lineUpSpacing;
    if (Wide())
        spacing *= Hub_DisplayFactor(gPanelLayout.aspectSetting, gPanelLayout.displayAspect);
    const float raise = size / g.iconScale * g.lineUpRaise * 0.5f * kWideScale;
    const float e = Cosine(t);
    for (int32_t k = 0; k < n; ++k) {
        // Centres the row on x = 0 with neighbours half a spacing apart: four icons stand at -3,
        // -1, 1 and 3 quarters of it.
        const float px = float(2 * k - (n - 1)) * spacing / 4.0f;
        // Neighbours alternate in height. The default lineUpRaise is negative, so even places then
        // get the positive y.
        const float py = k % 2 == 0 ? -raise : raise;
        const float ps = size * WideScale();
        if (s.state == kSelectStarting) {
            // Starts from the finished row and speeds up: the shift is about 0.59 at half time and
            // 2 at the end.
            const float slide = 2.0f * (1.0f - std::cos(t * kPi * 0.5f));
            Icon(ids[k], px + slide, py, ps, 1.0f);
            continue;
        }
        float fx, fy, fs, fa = 1.0f;
        // The first two places fly from the players' corners, but just when the id is that
        // player's pick; otherwise the icon starts from its grid cell like a companion.
        if (k < 2 && ids[k] == s.players[k].character) {
            fx = CornerX(k);
            fy = kCornerY;
            fs = g.iconScale;
            fa = s.players[k].present ? 1.0f : 0.5f;
        } else {
            const int32_t cell = CollectionView_IndexOf(ids[k], s.grid);
            if (!CellPlace(s.grid, cell, &fx, &fy))
                continue; // a companion off the grid is not drawn
            fs = GridIconScale(s.grid) * g.iconScale * WideScale();
        }
        // Place, scale and alpha share one eased value, so at e = 0 the icon matches what the
        // corner or the cell showed.
        Icon(ids[k], fx + (px - fx) * e, fy + (py - fy) * e, fs + (ps - fs) * e, fa + (1.0f - fa) * e);
    }
}

} // namespace

float CharSelect_PlayerFlight(int32_t player)
{
    if (player < 0 || player > 1)
        return 0.0f;
    const CharSelectPlayer& p = gCharSelect.players[player];
    // With a quarter of the lock left, a pick gives 0.25 and a return to choosing gives 0.75. The
    // clamp covers a cooldown longer than the lock.
    const float share = std::clamp(p.cooldown / kCharSelectLock, 0.0f, 1.0f);
    if (p.cooldown <= 0.0f)
        return p.pick == kPickChoosing ? 1.0f : 0.0f;
    return p.pick != kPickChoosing ? share : 1.0f - share;
}

int32_t CharSelect_TextId(const char* key)
{
    if (!key)
        return 0;
    // The first table wins when a key is in both.
    for (const KuboTextKey& k : kKuboApiKeys)
        if (k.key && std::strcmp(k.key, key) == 0)
            return k.id;
    // Entries with id 0 are passed over here, so such a key ends at the 0 below unless a later
    // entry has an id.
    for (const KuboTextKey& k : kKuboExtraKeys)
        if (k.id != 0 && k.key && std::strcmp(k.key, key) == 0)
            return k.id;
    return 0;
}

void CharSelect_Prompts(int32_t player, int32_t out[3])
{
    // Set before any return, so the caller can read all three ids even for a player out of range.
    out[0] = out[1] = out[2] = -1;
    if (player < 0 || player > 1)
        return;
    const CharSelectPlayer& p = gCharSelect.players[player];
    const CharSelectPlayer& other = gCharSelect.players[1 - player];
    // No prompt shows while the icon is in flight.
    if (p.cooldown > 0.0f)
        return;
    const char* keys[3] = {};
    if (p.pick == kPickChoosing) {
        keys[0] = "SELECT", keys[1] = "EXIT", keys[2] = "SELECTING";
    } else if (p.pick == kPickPicked) {
        // A pick still has to be confirmed, so the player is asked yes or no.
        keys[0] = "YES", keys[1] = "NO", keys[2] = "SELECTED";
    } else if (other.present && other.pick != kPickReady) {
        // A ready player can cancel while the other present player is not ready yet. The first
        // prompt has no key and stays -1.
        keys[1] = "CANCEL", keys[2] = "CONFIRMED";
    } else {
        return;
    }
    // A key without a text id puts 0 in its place, not -1.
    for (int32_t i = 0; i < 3; ++i)
        if (keys[i])
            out[i] = CharSelect_TextId(keys[i]);
}

void CharSelect_DrawCursors(const CollectionView* grid, float alpha, float zoom)
{
    if (alpha <= 0.0f || zoom < 0.0f || !grid)
        return;
    // The pulse runs between 0.8 and 1 times the alpha.
    const float pulse = Pulse() * alpha;
    const float gridScale = GridIconScale(grid);
    // Player 1 is drawn last and so lies on top when both cursors share a cell.
    for (int32_t p = 1; p >= 0; --p) {
        const CharSelectPlayer& pl = gCharSelect.players[p];
        float x, y;
        if (!CellPlace(grid, pl.cursor, &x, &y))
            continue;
        // An absent player's cursor shows the cell's own character at the plain grid size.
        // CellPlace has already checked that the cursor is a valid index.
        if (!pl.present) {
            const int32_t under = grid->records[pl.cursor].type;
            NoteLocked(under);
            Icon(under, x, y, gridScale * kGridIconSize * zoom, pulse);
            continue;
        }
        // Full size while choosing, shrinking to nothing as the picked icon flies to its corner;
        // half the lock gives half the size.
        const float grow = Cosine(CharSelect_PlayerFlight(p));
        NoteLocked(pl.character);
        Icon(pl.character, x, y,
             gCharSelectDrawSettings.iconScale * gridScale * zoom * kCursorGrow * WideScale() * grow, pulse);
    }
}

void CharSelect_Draw()
{
    const CharSelectState& s = gCharSelect;
    // Returning before UpdateZoom leaves pan, zoom and the fresh flag untouched while the screen
    // is hidden.
    if (GameId_Index != 1 || gMenuText.hideText || ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f)
        return;
    const CharSelectDrawSettings& g = gCharSelectDrawSettings;
    // Has to come before the drawing, as the grid and the cursors must use the same zoom.
    UpdateZoom();
    const float zoom = gCharSelectZoom.zoom;
    const float scale = GridIconScale(s.grid) * zoom;
    if (s.state == kSelectIntro)
        IntroPanel();
    // Relies on the order of the state values: intro, choosing and closing come before the
    // line-up.
    if (s.state <= kSelectClosing)
        CornerIcons();
    CharIdItem marked[kCharSelectCompanions + 4];
    switch (s.state) {
    case kSelectIntro: {
        // The start height mirrors the setting's distance from the edge: a gridY of -0.5 starts at
        // -1.5. The sine then slows the grid as it arrives, about -1.12 at a quarter of the delay.
        const float y0 = -(2.0f - std::fabs(g.gridY));
        const float t = s.delay > 0.0f ? std::min(s.timer / s.delay, 1.0f) : 1.0f;
        Grid(y0 + (g.gridY - y0) * std::sin(t * kPi * 0.5f), scale, nullptr, 1.0f);
        break;
    }
    case kSelectChoosing:
        FlyingIcons();
        Marks(marked, int32_t(sizeof marked / sizeof marked[0]), false);
        Grid(g.gridY, scale, marked, 1.0f);
        // Comes after Grid, which has just refreshed the cell places the cursors stand on.
        CharSelect_DrawCursors(s.grid, 1.0f, zoom);
        Prompts();
        break;
    case kSelectClosing: {
        // The same end as in CornerIcons, so grid and corner icons vanish together.
        const float end = s.delay - 0.1f;
        const float fade = s.timer >= end || end <= 0.0f ? 0.0f : 1.0f - s.timer / end;
        Marks(marked, int32_t(sizeof marked / sizeof marked[0]), true);
        Grid(g.gridY, scale, marked, fade);
        // The fade goes into the zoom, so the cursors shrink away instead of turning transparent.
        CharSelect_DrawCursors(s.grid, 1.0f, zoom * fade);
        break;
    }
    case kSelectLineUp:
    case kSelectStarting:
        LineUp();
        break;
    default:
        break;
    }
}
