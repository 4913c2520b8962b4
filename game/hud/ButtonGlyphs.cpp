/*
 * Turns a bracketed button tag into a glyph id by a table search, and the id into a button name
 * through Text_PlayerLabel. The players counted are the slots held by player-controlled characters
 * or, with none of those, the first port that reports a pad. Separately, the default action masks
 * are written into gPadMasks, one of them chosen by the current language.
 */
#include "game/hud/ButtonGlyphs.h"

#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/controls/GamePads.h"
#include "gameapi/framework/FrameworkText.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

namespace {

bool PlayerPresent(int32_t slot)
{
    const CharacterInstance* c = PlayerSlots[slot];
    return c && Character_IsPlayerControlled(c);
}

} // namespace

int32_t ButtonGlyph_ForTag(const char* tag)
{
    static const struct {
        const char* tag;
        int32_t glyph;
    } kTags[] = {{"[TAG]", kGlyphTriangle},     {"[TRIANGLE]", kGlyphTriangle}, {"[T]", kGlyphTriangle},
                 {"[ACTION]", kGlyphSquare},    {"[SQUARE]", kGlyphSquare},     {"[S]", kGlyphSquare},
                 {"[SPECIAL]", kGlyphCircle},   {"[CIRCLE]", kGlyphCircle},     {"[O]", kGlyphCircle},
                 {"[JUMP]", kGlyphCross},       {"[CROSS]", kGlyphCross},       {"[X]", kGlyphCross},
                 {"[TOGGLELEFT]", kGlyphToggleLeft}, {"[TOGGLERIGHT]", kGlyphToggleRight}};
    if (!tag)
        return -1;
    for (const auto& t : kTags)
        if (RyStrICmp(tag, t.tag) == 0)
            return t.glyph;
    return -1;
}

int32_t ButtonGlyph_Substitute(const char* tag, char* out, int32_t size, int32_t who)
{
    const int32_t glyph = ButtonGlyph_ForTag(tag);
    if (glyph < 0 || !out || size <= 0)
        return 0;
    bool player1 = PlayerPresent(0), player2 = PlayerPresent(1);
    if (!player1 && !player2) {
        // No player yet: whichever port has a pad shows.
        if (RyPadGetSlot(0, 1) >= 0)
            player1 = true;
        else if (RyPadGetSlot(1, 1) >= 0)
            player2 = true;
    }
    // The filter runs after the pad fallback, so asking for a player who is absent leaves both
    // flags false and the label is built for nobody.
    if (who == 1)
        player1 = false;
    else if (who == 0)
        player2 = false;
    const char* name = Text_PlayerLabel(glyph, player1, player2);
    const size_t n = std::strlen(name);
    // One byte is kept for the terminator: a 17-character name with size 6 copies 5 characters,
    // and the zero goes to out[5].
    const size_t keep = n < size_t(size) ? n : size_t(size) - 1;
    std::memcpy(out, name, keep);
    out[keep] = 0;
    return 1;
}

void PadActionMasks_SetDefaults()
{
    gPadMasks[2] = 0x40;  // Cross: jump
    gPadMasks[3] = 0x80;  // Square: action
    gPadMasks[4] = 0x20;  // Circle: special
    gPadMasks[5] = 0x10;  // Triangle: tag
    gPadMasks[12] = 0x840; // Start or Cross
    gPadMasks[19] = RyLangGetCurrent() != 0 ? 0x40 : 0x20;
    gPadMasks[20] = 0x120; // Select or Circle
}
