/*
 * Draws the builder's on-screen text, meter and piece markers, mostly as immediate calls that take
 * their state from the editor. Pulsing sizes and opacities come from one sine helper that reads
 * the game timers. Piece markers take a longer path: showing one posts a world text and fills the
 * player's marker record, and the world text's callback later draws from that record. The record
 * must therefore stay in step with the gizmo, and switching a gizmo's markers off resets it.
 * Screen elements for the second player generally mirror those of the first.
 */
#include "game/builder/BuilderHud.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerMenu.h"
#include "game/builder/BuilderRunEnd.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoBase.h"
#include "game/hud/GamePanel.h"
#include "game/hud/GameTimers.h"
#include "game/hud/WorldText.h"
#include "game/app/GameDrawing.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/framework/FrameworkText.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cmath>
#include <cstdio>
#include <cstring>

// One record per player: written when a marker is shown, read by the draw callback and reset by
// Builder_PieceMarkersOff.
BuilderPieceMarker gBuilderPieceMarkers[2];
BuilderMarkerObjects gBuilderMarkerObjects;

namespace {

int32_t IsGamepad(int32_t player) { return RyPadGetSlot(static_cast<uint32_t>(player), 0) < 4 ? 1 : 0; }
// The first panel's meter (the panel only travels with the call).
void Meter(int32_t value, int32_t maximum, float y, float flash)
{
    // Negative values become 0 before the unsigned cast, which would otherwise turn them into huge
    // numbers.
    const auto u = [](int32_t v) { return static_cast<uint64_t>(v < 0 ? 0 : v); };
    GamePanel_DrawMeter(gGamePanels[0], 0.0f, y, u(value), u(maximum), 0, 1.0f, 1.0f, flash, 0);
}
void MarkerCallback(void*, WorldTextEntry* entry, const float* position, float size)
{
    // An owner outside the player range becomes -1, for which the draw function uses a blank
    // record.
    const int32_t owner = entry && entry->owner < kBuilderPlayers ? entry->owner : -1;
    Builder_DrawPieceMarker(theBuilderEditor, owner, position[0], position[1], position[2], size);
}
void ScreenObject(const RyHSpecial* object, float x, float y, float z, float size, float alpha)
{
    if (RySpecialIsValid(object))
        Game_DrawScreenObjectAlpha(x, y, z, size, size, size, 0, 0, 0, object, 2, alpha);
}
// The player's own ring when it is loaded, else the shared one.
void Ring(int32_t player, float x, float y, float z, float size, float alpha)
{
    const BuilderMarkerObjects& o = gBuilderMarkerObjects;
    const RyHSpecial* own = player >= 0 && player < 2 ? &o.rings[player] : nullptr;
    ScreenObject(RySpecialIsValid(own) ? own : &o.sharedRing, x, y, z, size, alpha);
}
void Glow(float x, float y, float z, float size, float alpha)
{
    ScreenObject(&gBuilderMarkerObjects.glow, x, y, z, size, alpha);
}
// Hours, minutes and hundredths; the text lives until the next call.
const char* TimeText(float seconds)
{
    static char text[32];
    FormatTime(seconds, 1, 1, 1, text, sizeof text);
    return text;
}

// A pulse over period seconds of a timer: sin of the fraction of the period in turns.
float Pulse(int32_t timer, float period)
{
    // Dropping the whole turns keeps the sine's argument within one turn of 65536. At 1.125
    // seconds with period 0.5 there are 2.25 turns, so the argument is 16384 and the pulse is at
    // its peak of 1.
    const float t = Builder_HudTimer(timer);
    const float turns = t / period - std::floor(t / period);
    return RySin16(static_cast<int32_t>(turns * 65536.0f));
}

uint8_t Alpha(float a)
{
    // 128 is the ceiling for opacity here, so callers scale by 128 rather than 255.
    a = a < 0.0f ? 0.0f : a > 128.0f ? 128.0f : a;
    return static_cast<uint8_t>(a);
}

struct Glyph {
    uint32_t mask;
    const char* text;
};
// The index is the prompt slot: entry i is drawn beside promptText[p][i], so reordering this table
// changes which button a prompt shows.
constexpr Glyph kGlyphs[4] = {{0x10, "[[triangle]]"}, {0x20, "[[circle]]"}, {0x80, "[[square]]"}, {0x40, "[[cross]]"}};
constexpr uint8_t kHintColours[5][3] = {{255, 31, 63}, {63, 255, 0}, {63, 127, 255}, {255, 223, 0}, {191, 63, 255}};

} // namespace

void Builder_Print(const char* text, float x, float y, float scale, uint8_t r, uint8_t g, uint8_t b, uint8_t alpha)
{
    GUIText_PrintAlpha(text, x, y, scale, scale, scale, scale, 0, r, g, b, alpha);
}

float Builder_PrintBox(const char* text, float x, float y, const float scale[3], uint32_t justify, uint8_t r,
                       uint8_t g, uint8_t b, float width, int32_t lines, uint8_t alpha)
{
    GUITextBoxMetrics m{};
    GUIText_PrintBox(text, x, y, scale[2], scale[0], scale[1], scale[2], justify, r, g, b, width, lines, &m, false,
                     alpha, false);
    // The measured width lets a caller place things beside the text, as the page title does with
    // its shoulder glyphs.
    return m.width;
}

// Any number other than 1 reads the first unpaused timer, so a wrong index still gives a running
// value.
float Builder_HudTimer(int32_t which) { return which == 1 ? gGameTimers.play.time : gGameTimers.unpaused[0].time; }

bool Builder_PostMarker(const float* position, const uint8_t colour[4], uint32_t flags, float extra, int32_t owner)
{
    WorldTextRequest r;
    // The marker is drawn by its callback; a bank without the key's text
    // must not make the world text refuse it.
    const char* text = Builder_Text("BUILDER_MARKER", nullptr);
    r.text = text && text[0] ? text : nullptr;
    r.position = position;
    r.size = r.endSize = 2.5f + extra;
    for (int32_t i = 0; i < 4; ++i)
        r.colour[i] = colour[i];
    r.flags = flags;
    // The owner is narrowed to a byte, so -1 would be sent as 255, outside the range the callback
    // accepts as a player.
    r.owner = static_cast<uint8_t>(owner);
    r.category = kBuilderMarkerKind;
    r.draw = MarkerCallback;
    return WorldText_Add(&r) != nullptr;
}

float Builder_BannerFade(float e, float d)
{
    if (d <= 0.0f || e >= d)
        return 0.0f;
    float f = 1.0f;
    if (e < 0.5f)
        f = 2.0f * e;
    else if (e >= d - 0.5f)
        f = 1.0f - 2.0f * (e - (d - 0.5f));
    return f > 0.0f ? f : 0.0f;
}

// Steady until the time passes zero, then blinks for two seconds, 0.2 on and 0.2 off, and stays
// hidden. At 0.5 the remainder is 0.1, so it shows; at 0.3 it does not.
bool Builder_TitleShown(float t)
{
    if (t <= 0.0f)
        return true;
    return t < 2.0f && std::fmod(t, 0.4f) < 0.2f;
}

void Builder_DrawPromptRow(BuilderEditor* b, int32_t p, float y, float x1, float x2, int32_t, uint32_t justify,
                           float a)
{
    if (!b || p < 0 || p >= kBuilderPlayers)
        return;
    int32_t n = 0;
    for (const char* t : b->promptText[p])
        n += t != nullptr;
    if (n == 0)
        return;
    const float k = 0.5f + 0.05f * Pulse(1, 0.5f);
    // A single prompt sits exactly at y; two or more start 0.045 higher because the rows below
    // step down from there.
    float row = n == 1 ? y : y + 0.045f;
    const bool gamepad = IsGamepad(p);
    for (int32_t i = 0; i < 4; ++i) {
        const char* text = b->promptText[p][i];
        if (!text)
            continue;
        // A flagged prompt is drawn at half the opacity of the others.
        const uint8_t alpha = Alpha((b->promptFlag[p][i] ? 64.0f : 128.0f) * a);
        // Without a gamepad the glyph and the text form one line at x1, with the glyph on the
        // outer side for either player. With one they are printed apart, at x1 and x2.
        if (!gamepad) {
            char line[160];
            if (p == 0)
                std::snprintf(line, sizeof line, "%s %s", kGlyphs[i].text, text);
            else
                std::snprintf(line, sizeof line, "%s %s", text, kGlyphs[i].text);
            const float scale[3] = {0.35f, k, 0.35f};
            Builder_PrintBox(line, x1, row, scale, justify, 255, 255, 255, 0.5f, 1, alpha);
        } else {
            Builder_Print(kGlyphs[i].text, x1, row, k, 255, 255, 255, alpha);
            const float scale[3] = {0.35f, 0.35f, 0.35f};
            Builder_PrintBox(text, x2, row, scale, justify, 255, 255, 255, 0.5f, 1, alpha);
        }
        // Reached only for slots that hold text, so empty slots leave no gap.
        row -= 0.1f;
    }
}

void Builder_DrawHintBox(BuilderEditor* b, int32_t, int32_t p, float a)
{
    // Written as not greater than zero, so a fade that is not a number is turned away too.
    if (!b || p < 0 || p >= kBuilderPlayers || !b->hintText[p] || !(b->hintFade[p] > 0.0f))
        return;
    // The pulse moves the opacity between 0.8 and 1.0 of the faded value.
    const uint8_t alpha = Alpha((0.9f + 0.1f * Pulse(1, 0.5f)) * b->hintFade[p] * 128.0f * a);
    const uint8_t* c = kHintColours[b->hintVariant[p] < 5 ? b->hintVariant[p] : 0];
    const float x = p == 0 ? -0.705f : 0.705f;
    const uint32_t justify = p == 0 ? 2 : 8;
    const CharacterInstance* other = PlayerSlots[1 - p];
    const bool alone = !other;
    float scale = 0.5f, width = 1.555f;
    int32_t lines = 2;
    // An ordinary hint, with no message or unfinished tutorial, takes two wide lines, or three
    // narrow, smaller ones when the other player's slot is empty.
    if (!b->hintMessage && (!b->tutorialActive || b->tutorialComplete)) {
        if (alone) {
            scale = 0.4f;
            width = 0.65f;
            lines = 3;
        }
    } else {
        // For messages and tutorial text, player 2's box is dropped when player 1's slot is empty.
        if (p == 1 && !PlayerSlots[0])
            return;
        lines = 3;
    }
    const float s[3] = {scale, scale, scale};
    Builder_PrintBox(b->hintText[p], x, -0.7125f, s, justify, c[0], c[1], c[2], width, lines, alpha);
}

void Builder_DrawCapacityMeter(BuilderEditor* b, WorldInfo*, float slide, float flashTime)
{
    if (!b || gBuilderMode != 1 || b->tutorialActive)
        return;
    // The slide is a quarter sine, fast at first and slowing at the end: 0 puts the meter at 1.255
    // and 1 brings it to 0.745.
    const float y = 1.255f - 0.51f * RySin16(static_cast<int32_t>(slide * 16384.0f));
    // Falls from 1 to 0 over 0.6 seconds; 0.3 gives 0.5.
    const float flash = flashTime < 0.6f ? (0.6f - flashTime) / 0.6f : 0.0f;
    // Shows what is left: a capacity of 30 draws 70 of 100. Above 100 the difference is negative
    // and the meter helper draws it as 0.
    Meter(100 - b->capacity, 100, y, flash);
}

void Builder_DrawHud(BuilderEditor* b, WorldInfo* w, float slide, float alpha)
{
    if (!b || !Builder_IsEditorActive(w))
        return;
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        if (!PlayerSlots[p])
            continue;
        // Player 1's elements stand at the left edge, reading rightwards; player 2's mirror them.
        const float side = p == 0 ? -1.0f : 1.0f;
        Builder_DrawPromptRow(b, p, -0.35f, side * 0.92f, side * 0.85f, 0, p == 0 ? 2u : 8u, alpha);
        Builder_DrawPlayerMenu(b, w, p, side * 0.45f, 0.1f, 1.0f, alpha);
    }
    // A flash time of 1.0 is past the 0.6 second limit, so the meter never flashes when drawn from
    // here.
    Builder_DrawCapacityMeter(b, w, slide, 1.0f);
}

void Builder_DrawPageTitle(CharacterInstance* c, float t, const char* text, bool shoulders, float x, float y, float h,
                           float s)
{
    if (!c || !text || !Builder_TitleShown(t))
        return;
    const float scale[3] = {0.6f * s, 0.6f * s, 0.6f * s};
    // Printed before the glyphs because their positions depend on its width.
    const float width = Builder_PrintBox(text, x, y - 0.875f * h, scale, 0, 255, 255, 255, 0.85f, 1, 128);
    if (!shoulders)
        return;
    // Half the text plus a small gap: a width of 0.6 at scale 1 puts the glyphs 0.35 either side
    // of the centre.
    const float w = 0.05f * s + 0.5f * width;
    const float k = (0.5f + 0.05f * Pulse(1, 0.5f)) * s;
    const float glyph[3] = {k, k, k};
    Builder_PrintBox("[[l1]]", x - w, y - 0.875f * h, glyph, 8, 255, 255, 255, 0.5f, 1, 128);
    Builder_PrintBox("[[r1]]", x + w, y - 0.875f * h, glyph, 2, 255, 255, 255, 0.5f, 1, 128);
}

void Builder_DrawBanner(MenuState* state, const char* title, const char* text, int32_t style, float d)
{
    if (!state || d <= 0.0f || (!title && !text))
        return;
    // The elapsed time is read as the first float of the menu state, so that must remain its first
    // member; the results panel relies on the same layout.
    const float e = *reinterpret_cast<const float*>(state);
    const float f = Builder_BannerFade(e, d);
    if (f <= 0.0f)
        return;
    // The pulse takes the opacity between 0.6 and 1.0 of the fade.
    const uint8_t alpha = Alpha(f * 128.0f * (0.8f + 0.2f * Pulse(2, 0.5f)));
    if (title) {
        static constexpr uint8_t kStyles[5][3] = {{255, 255, 255}, {255, 31, 31}, {0, 127, 255}, {0, 255, 0}, {255, 191, 0}};
        // Styles outside 1 to 4 fall back to white, entry 0.
        const uint8_t* c = kStyles[style >= 1 && style <= 4 ? style : 0];
        const float s[3] = {0.75f, 0.75f, 0.75f};
        Builder_PrintBox(title, 0.0f, 0.5f, s, 0, c[0], c[1], c[2], 1.7f, 1, alpha);
    }
    if (text) {
        const float s[3] = {0.6f, 0.6f, 0.6f};
        Builder_PrintBox(text, 0.0f, -0.5f, s, 0, 255, 191, 0, 1.7f, 2, alpha);
    }
}

void Builder_DrawResultsPanel(MenuState* state)
{
    if (!state || !(gBuilderFinishingTime > 0.0f))
        return;
    const float e = *reinterpret_cast<const float*>(state);
    const uint8_t alpha = Alpha((0.8f + 0.2f * Pulse(2, 0.5f)) * 128.0f);
    // The time starts at double size and shrinks to 0.7 within a third of a second: 1.4 at 0,
    // about 1.05 halfway.
    const float scale = e < 0.333f ? (2.0f - e / 0.333f) * 0.7f : 0.7f;
    const char* time = TimeText(gBuilderFinishingTime);
    Builder_Print(time, 0.0f, -0.745f, scale, 255, 191, 0, alpha);
    const float s[3] = {0.6f, 0.6f, 0.6f};
    Builder_PrintBox(Builder_Text("BUILDER_RESULTS_TIME", "BUILDER_RESULTS_TIME"), 0.0f, -0.62f, s, 0, 255, 127, 0, 1.7f,
                 1, alpha);
}

void Builder_ShowPieceMarker(CharacterInstance* c, GizmoBase* g, int32_t highlight, float a, float v)
{
    // A character without a valid player index gets no marker, which also keeps the array accesses
    // below in range.
    const int32_t p = c && c->playerIndex >= 0 && c->playerIndex < kBuilderPlayers ? c->playerIndex : -1;
    if (p < 0 || !g)
        return;
    const uint32_t word = PlayerColours[p];
    // Red, green and blue come from the second, third and top bytes of the colour word; its low
    // byte is ignored and the opacity comes from a.
    const uint8_t colour[4] = {static_cast<uint8_t>(word >> 8), static_cast<uint8_t>(word >> 16),
                               static_cast<uint8_t>(word >> 24), Alpha(a * 128.0f)};
    // Works on a copy, so the drift moves the marker and not the gizmo. The three axes have
    // different periods, so the path does not repeat quickly.
    float at[3] = {g->position[0], g->position[1], g->position[2]};
    static constexpr float kPeriods[3] = {3.1f, 2.7f, 2.3f};
    for (int32_t k = 0; k < 3; ++k)
        at[k] += 0.0125f * Pulse(2, kPeriods[k]);
    // If the world text takes no entry, the player's record keeps its former contents.
    if (!Builder_PostMarker(at, colour, highlight ? 0x4007u : 0x87u, highlight ? 0.15f : 0.0f, p))
        return;
    BuilderPieceMarker& m = gBuilderPieceMarkers[p];
    m.gizmo = g;
    m.value = v;
    m.alpha = a;
    // A marker that is not highlighted is stored as fading, which later draws its ring without the
    // button glyph.
    m.fading = highlight ? 0 : 1;
}

int32_t Builder_PieceMarkersOff(const GizmoBase* g)
{
    int32_t n = 0;
    for (int32_t p = 0; p < kBuilderPlayers; ++p) {
        BuilderPieceMarker& m = gBuilderPieceMarkers[p];
        // A null gizmo matches nothing, so blank records are not counted as hits.
        if (!g || m.gizmo != g)
            continue;
        // A player's marker entries are its own world texts of the marker kind.
        n += WorldText_FindByOwner(p, 0, 1, kBuilderMarkerKind, nullptr, nullptr, 0);
        // After the reset the record names no gizmo, so a marker callback still to come for this
        // player draws nothing.
        m = BuilderPieceMarker{};
    }
    return n;
}

void Builder_DrawPieceMarker(BuilderEditor* b, int32_t p, float x, float y, float z, float s)
{
    if (p < -1 || p >= kBuilderPlayers)
        return;
    // Mixing a stored record with a temporary makes this a copy, which the reference keeps alive
    // to the end of the function.
    const BuilderPieceMarker& m = p >= 0 ? gBuilderPieceMarkers[p] : BuilderPieceMarker{};
    GizmoBase* g = m.gizmo;
    if (!g || !GizmoBase::GetRootTemplate(g))
        return;
    // 512 phase steps make one full turn, so the ring is largest at phase 128, where its size is
    // 0.3 * s.
    const float a = RySin16(m.phase * 128) * s * 0.3f;
    const float w = 0.9f + 0.1f * Pulse(2, 0.5f);
    const float h = y + 0.3f * s * 1.15f + 0.2f * s;
    Ring(p, x, h, z, a, w);
    const float alpha = m.alpha;
    // Text size grows with the marker's alpha and is full from 0.5 upwards; 0.25 gives half size.
    const float f = std::fmin(1.0f, 2.0f * alpha);
    const float t = 2.0f * (0.5f + 0.05f * Pulse(1, 0.5f)) * s * f;
    // A locked piece shows the red text in place of the button glyph, and does so even while the
    // marker is fading.
    if (b && Builder_IsPieceLocked(b, nullptr, g, nullptr)) {
        Builder_Print(Builder_Text("BUILDER_LOCKED", "BUILDER_LOCKED"), x, y + 0.2f * s * 1.4f, t, 255, 0, 0, 128);
        return;
    }
    if (m.fading)
        return;
    const float o = 0.2f * s * 0.8f;
    // Player 1's glyph sits to the left of the ring and player 2's to the right.
    const float glyphX = (p & 1) ? x + o : x - o;
    const bool menu = b && b->playerState[p] >= 2 && b->playerState[p] <= 16;
    // The player's port is current only while the glyph prints. The push and pop must stay paired,
    // so put no return between them.
    const int8_t kept = RyPadPushCurrentPort(static_cast<int8_t>(p));
    Builder_Print(menu ? "[[cross]]" : "[[square]]", glyphX, h, t, 255, 255, 255, 128);
    RyPadPopCurrentPort();
    (void)kept;
    Glow(glyphX, h, z, 0.14f * t, 1.0f);
}

void Builder_DrawKeyboard(BuilderEditor* b, CharacterInstance* c, float x, float y, float scale)
{
    const int32_t p = c && c->playerIndex >= 0 && c->playerIndex < kBuilderPlayers ? c->playerIndex : -1;
    if (!b || p < 0)
        return;
    // The limit of 20 matches the 21-byte buffer below, which needs room for the terminator.
    const int32_t length = b->keyboardLength[p] > 20 ? 20 : b->keyboardLength[p];
    const char* field = b->keyboardField[p];
    const int32_t cursor = b->keyboardCursor[p];
    const uint8_t pulse = Alpha((0.9f + 0.1f * Pulse(1, 0.5f)) * 128.0f);
    Builder_Print(Builder_Text("BUILDER_NAME", "BUILDER_NAME"), x, y, 0.6f * scale, 255, 255, 255, 128);
    // The field as it would be stored: trimmed, or "?" when nothing is left.
    char shown[21] = {};
    // The length bound means the field need not be terminated. Trimming moves the two ends inward:
    // two spaces, AB and one space give start 2 and end 4.
    int32_t start = 0, end = static_cast<int32_t>(strnlen(field, static_cast<size_t>(length)));
    while (start < end && field[start] == ' ')
        ++start;
    while (end > start && field[end - 1] == ' ')
        --end;
    // The buffer was zeroed, so the copied part is already terminated.
    std::memcpy(shown, field + start, static_cast<size_t>(end - start));
    const float row = y - 0.1f * scale;
    Builder_Print(end > start ? shown : "?", x, row, 0.5f * scale, 255, 255, 255, pulse);
    const float spacing = 0.15f * scale;
    const float line = y - 0.25f * scale;
    Builder_Print("[[up]]", x - 5.5f * spacing, line, 0.5f * scale, 255, 255, 255, 128);
    Builder_Print("[[down]]", x + 5.5f * spacing, line, 0.5f * scale, 255, 255, 255, 128);
    // Each side arrow appears only while the cursor can still move that way.
    if (cursor > 0)
        Builder_Print("[[left]]", x - 5.0f * spacing, line, 0.5f * scale, 255, 255, 255, 128);
    if (cursor < length - 1)
        Builder_Print("[[right]]", x + 5.0f * spacing, line, 0.5f * scale, 255, 255, 255, 128);
    const uint32_t colour = PlayerColours[p];
    // A window of nine characters slides with the cursor, which stays at x. With the cursor at 2,
    // positions -2 and -1 are skipped and character 0 stands two spacings to the left.
    for (int32_t i = cursor - 4; i <= cursor + 4; ++i) {
        if (i < 0 || i >= length)
            continue;
        // Spaces and terminators appear as underscores so that empty positions can still be seen.
        const char ch = field[i] && field[i] != ' ' ? field[i] : '_';
        const char text[2] = {ch, 0};
        const float at = x + static_cast<float>(i - cursor) * spacing;
        // The character under the cursor is a quarter larger, pulses and takes the player's
        // colour, unpacked as for the piece marker.
        if (i == cursor)
            Builder_Print(text, at, line, 0.16f * scale * 1.25f, static_cast<uint8_t>(colour >> 8),
                      static_cast<uint8_t>(colour >> 16), static_cast<uint8_t>(colour >> 24),
                      Alpha((0.9f + 0.1f * Pulse(1, 0.5f)) * 128.0f));
        else
            Builder_Print(text, at, line, 0.16f * scale, 255, 255, 255, 128);
    }
}
