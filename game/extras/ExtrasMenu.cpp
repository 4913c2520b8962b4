/*
 * Runs the extras page on the global extras list and keeps no state of its own. Update and Draw
 * both build the shown rows with ExtrasMenu_Rows, so item i of the page means the same list row in
 * either. Update turns the selected item into a row, refuses locked or blocked extras, flips the
 * row's on byte and refreshes the effect mask. Draw has two passes: while the menu text is
 * counting it only emits placeholder entries, otherwise it prints the lines that ExtrasMenu_Lines
 * lays out around the selected one.
 */
#include "game/extras/ExtrasMenu.h"

#include "game/characters/HitPoints.h"
#include "game/front-end/GameMenus.h"
#include "game/front-end/MenuPages.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/extras/Extras.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/MenuText.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

// Size of the local row and line arrays; a shown extra past the 64th would be neither counted,
// drawn nor selectable.
constexpr int32_t kMaxLines = 64;
constexpr uint8_t kAlwaysColour[3] = {255, 0, 191};
constexpr uint8_t kBrickColour[3] = {223, 63, 0};

const char* Text(int32_t id)
{
    const char* t = GameText_Get(id);
    // The result goes straight to a %s, so an id without text must give an empty string, not null.
    return t ? t : "";
}

bool Available(int32_t row)
{
    return Extras_IsUnlocked(row) || (gExtras.list[row].definition->effectMask & kExtraAlwaysAvailable);
}

bool ScoreExtra(int32_t row) { return (gExtras.list[row].definition->effectMask & kExtraScoreExtra) != 0; }

MenuPageInput Input(MenuState* state)
{
    MenuPageInput in;
    // The cast brings a stored 0xFFFF back as -1, which Update refuses as no line.
    if (state)
        in.item = int16_t(state->items[1]);
    GameMenus_ReadInput(state, &in);
    return in;
}

} // namespace

int32_t ExtrasMenu_Rows(int32_t* rows, int32_t capacity)
{
    int32_t n = 0;
    for (int32_t i = 0; i < gExtras.count && n < capacity; ++i)
        if (!(gExtras.list[i].definition->effectMask & (kExtraHidden | kExtraHiddenGroup)))
            rows[n++] = i;
    return n;
}

int32_t ExtrasMenu_Lines(ExtrasMenuLine* lines, int32_t capacity, int32_t selected, int32_t area)
{
    int32_t rows[kMaxLines];
    const int32_t n = std::min(ExtrasMenu_Rows(rows, kMaxLines), capacity);
    const bool blocked = Extras_ScoreExtrasBlocked(area) != 0;
    for (int32_t i = 0; i < n; ++i) {
        ExtrasMenuLine& l = lines[i];
        const int32_t row = rows[i];
        const ExtraRecord& r = gExtras.list[row];
        const char* name = r.definition->displayText ? r.definition->displayText : r.definition->key;
        // Clears what an earlier call left in the caller's array.
        l = ExtrasMenuLine{};
        l.row = row;
        float alpha = 0.5f;
        if (Available(row)) {
            std::snprintf(l.text, sizeof l.text, "%s: %s", name, Text(r.on ? kExtrasTextOn : kExtrasTextOff));
            // A blocked score extra keeps its on/off text and is only dimmed, to look like a
            // locked one.
            alpha = blocked && ScoreExtra(row) ? 0.5f : 1.0f;
        } else if (Extras_IsBrickFound(row)) {
            std::snprintf(l.text, sizeof l.text, "%s: %s", name, Text(kExtrasTextBrickFound));
        } else {
            // Brick numbers start at 0 and are printed from 1. The name stays hidden until the
            // brick is found.
            std::snprintf(l.text, sizeof l.text, "%s %i: %s", Text(kExtrasTextBrick),
                          Extras_BrickNumber(r.brickNumber, 0) + 1, Text(kExtrasTextBrickMissing));
        }
        // The always-available colour wins over the brick colour when a row qualifies for both.
        const uint8_t* colour = (r.definition->effectMask & kExtraAlwaysAvailable) ? kAlwaysColour
                                : (r.area >= 0 || r.level >= 0)                    ? kBrickColour
                                                                                   : gMenuText.normal;
        std::copy_n(colour, 3, l.colour);
        l.y = float(i - selected) * kExtrasMenuLineHeight;
        const float distance = std::fabs(l.y);
        // The fade is linear: 0.375 from the centre is halfway between 0.15 and 0.6, so a full
        // line drops from 128 to 64. The max stops a far line from going negative before the
        // conversion to a byte.
        if (distance > kExtrasMenuFadeStart)
            alpha *= std::max(0.0f, 1.0f - (distance - kExtrasMenuFadeStart) /
                                               (kExtrasMenuFadeEnd - kExtrasMenuFadeStart));
        l.alpha = uint8_t(alpha * 128.0f);
    }
    return n;
}

void ExtrasMenu_Update(MenuState* state)
{
    const MenuPageInput in = Input(state);
    // Back is handled first, so a frame with both buttons closes the page and toggles nothing.
    if (in.back) {
        Menu_Pop();
        gMenuPages.menuSound = kSoundBack;
        return;
    }
    if (!in.accept)
        return;
    int32_t rows[kMaxLines];
    const int32_t n = ExtrasMenu_Rows(rows, kMaxLines);
    if (in.item < 0 || in.item >= n) {
        gMenuPages.menuSound = kSoundRefused;
        return;
    }
    const int32_t row = rows[in.item];
    // The block works both ways: a score extra that is already on can't be switched off here
    // either.
    if (!Available(row) || (ScoreExtra(row) && Extras_ScoreExtrasBlocked(gCurrentAreaIndex))) {
        gMenuPages.menuSound = kSoundRefused;
        return;
    }
    ExtraRecord& r = gExtras.list[row];
    r.on = r.on ? 0 : 1;
    // The mask is stored apart from the on bytes and would keep the old effects without this.
    Extras_RecomputeMask();
    // Runs for switching on and off alike. If the list lacks the name, the -1 matches no row.
    if (row == Extras_FindByName("CHEAT_EXTRAHEARTS"))
        Players_ApplyHeartLimit();
    gMenuPages.menuSound = kSoundAccept;
}

void ExtrasMenu_Draw(MenuState* state)
{
    if (!state)
        return;
    if (gMenuText.counting) {
        // The stack counts the page's items from its entries.
        int32_t rows[kMaxLines];
        // Only the number of entries counts here, so they carry no text.
        for (int32_t i = ExtrasMenu_Rows(rows, kMaxLines); i > 0; --i)
            Menu_DrawEntry(state, "", 0);
        return;
    }
    ExtrasMenuLine lines[kMaxLines];
    const int32_t n = ExtrasMenu_Lines(lines, kMaxLines, int16_t(state->items[1]), gCurrentAreaIndex);
    // A text size of zero on the page means the global one.
    const float size = state->textSize != 0.0f ? state->textSize : gMenuText.textSize;
    for (int32_t i = 0; i < n; ++i)
        if (lines[i].alpha)
            GUIText_PrintAlpha(lines[i].text, 0.0f, lines[i].y, 1.0f, size, size, size, 0, lines[i].colour[0],
                               lines[i].colour[1], lines[i].colour[2], lines[i].alpha);
}
