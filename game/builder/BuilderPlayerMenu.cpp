/*
 * Draws one player's open builder menu and picks the page from that player's state in the editor.
 * Builder_DrawPlayerMenu is the outer step: it turns the player's edit ramp into a size and a
 * position, then hands both to the palette page, the change page or Builder_DrawMenuPage. That
 * function either draws a complete page and returns, or settles on a title and finishes with
 * Builder_DrawWheel for the centre icon. Apart from the title flags and the wheel centre scale,
 * the code reads its state from the editor and the current world, so a menu's look follows from
 * those.
 */
#include "game/builder/BuilderPlayerMenu.h"

#include "game/builder/BuilderDefaultSet.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderMenuGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharLoading.h"
#include "game/gizmos/GizmoBase.h"
#include "game/hud/Panel.h"
#include "game/levels/GameWorld.h"
#include "game/hub/CollectionGrid.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdio>

namespace {

// The title visibility kept between frames, per player.
bool gTitleShown[kBuilderPlayers] = {true, true};

// The result swings between 0.8 and 1.0, one full sine turn for each 0.5 of timer time. A timer at
// 0.625 leaves 0.125, doubled to 0.25, which is angle 16384, the sine's peak, and gives 1.0; at
// 0.375 the angle is 49152 and the result 0.8.
float Pulse(int32_t timer)
{
    const float t = Builder_HudTimer(timer);
    const float f = std::fmod(t, 0.5f) * 2.0f;
    return 0.9f + 0.1f * RySin16(static_cast<int32_t>(f * 65536.0f) & 0xFFFF);
}

// Falls back to an empty string for a row outside the table or without text, so callers always get
// a printable pointer.
const char* RowText(int32_t row)
{
    return row >= 0 && row < kBuilderItemRows && gBuilderItemTable[row].text ? gBuilderItemTable[row].text : "";
}

const char* CharacterName(int32_t id)
{
    const char* n = id >= 0 ? Builder_CharacterName(id) : nullptr;
    return n ? n : "";
}

void PrintPulsing(const char* text, float x, float y, float s, float a)
{
    if (!text)
        return;
    const float scale[3] = {0.6f * s, 0.6f * s, 0.6f * s};
    // With a at 1 the alpha byte moves between 102 and 128.
    Builder_PrintBox(text, x, y, scale, 0, 255, 255, 255, 0.85f, 1, static_cast<uint8_t>(Pulse(1) * 128.0f * a));
}

// The level's character table as the character grid, the page's row text
// above it and the highlighted character's name below (the locked label
// when the page would refuse it).
void DrawCharacterPage(BuilderEditor* b, int32_t p, float x, float y, float s, float a)
{
    const WorldInfo* w = gCurrentWorld;
    const int32_t at = b->pageCursor[p];
    const int32_t id =
        w && w->builderCharacters && at >= 0 && at < w->builderCharacterCount ? w->builderCharacters[at] : -1;
    // The grid gives an entry to the player of its list position.
    CharIdItem highlight[3];
    // The entry's position selects the player, so the slot before player 1 needs a filler. For p =
    // 1 the list is filler, id, end; for p = 0 it is id, end, and the last slot is left over.
    highlight[0].id = highlight[1].id = -2;
    highlight[p].id = static_cast<int16_t>(id);
    highlight[p + 1].id = kCharIdListEnd;
    CollectionView* table = gBuilderLevelObjects.characterTable;
    float top = y, bottom = y;
    // The grid's layout is read only after a successful draw; otherwise both texts stay at y. With
    // a top of 0.3, cells 0.1 high and 4 rows, the texts land at 0.2 and 0.7.
    if (table && table->count && CollectionGrid_Draw(table, x, y, 0.75f * s, highlight, a, false, 0)) {
        top = gGridLayout.top - gGridLayout.cellHeight;
        bottom = gGridLayout.top + static_cast<float>(gGridLayout.rows) * gGridLayout.cellHeight;
    }
    PrintPulsing(RowText(b->menuCommand[p]), x, top, s, a);
    // Declared at function level because name may point into it until the last print.
    char locked[96];
    const char* name = CharacterName(id);
    if (Builder_CharacterRefused(w, id)) {
        std::snprintf(locked, sizeof locked, "~1%s", Builder_Text("BUILDER_LOCKED", "BUILDER_LOCKED"));
        name = locked;
    }
    PrintPulsing(name, x, bottom, s, a);
}

} // namespace

float gBuilderWheelCentreScale = 0.0f;

// The count n is only a gate: zero or less draws nothing and leaves the centre scale as it was.
// The player comes from the character, not from the caller.
void Builder_DrawWheel(BuilderEditor* b, CharacterInstance* c, float x, float y, float size, int32_t n, float a,
                       GizmoBase* g)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0 || n <= 0)
        return;
    gBuilderWheelCentreScale = 1.325f;
    WorldInfo* w = gCurrentWorld;
    float iconSize = size;
    if (gPanelLayout.narrow)
        iconSize *= 0.875f;
    const float alpha = Pulse(2) * a;
    const int32_t state = b->playerState[p];
    if (state == kBuilderStateActionMenu && g) {
        BuilderPiece* piece = Builder_PieceOfTemplate(w, g, false);
        if (piece && piece->character != -1) {
            Builder_DrawCharacterIcon(piece->character, x, y, iconSize, alpha);
        } else if (piece) {
            // The piece's own icon stands unless the world's list holds a piece with the same item
            // list; the first match wins, so list order decides the icon.
            const BuilderIconHandle* icon = &piece->icon;
            // Pieces that share an item list show the first one's icon.
            if (piece->items != -1)
                for (const BuilderPiece* q = w ? w->builderPieces : nullptr; q; q = q->next)
                    if (q->items == piece->items) {
                        icon = &q->icon;
                        break;
                    }
            Builder_DrawIcon(icon, x, y, iconSize, alpha);
        }
    } else if (state == kBuilderStateLandscape || state == kBuilderStatePaletteWheel ||
               state == kBuilderStateBasePlates || state == kBuilderStateCategories) {
        Builder_DrawCharacterIcon(c->typeId, x, y, iconSize, alpha);
    } else if (state == kBuilderStateOptions && w && w->builderIcons) {
        Builder_DrawIcon(&w->builderIcons[153], x, y, iconSize, alpha);
    }
    // The icon menu keeps no wheel artwork of its own: the wheel draws nothing
    // beyond its centre icon, the builder's title and prompts.
}

// Cases that return have drawn their whole page; cases that break share the title and wheel at the
// end. The unnamed float is ignored.
void Builder_DrawMenuPage(BuilderEditor* b, CharacterInstance* c, int32_t p, float x, float y, float s, float,
                          float a, GizmoBase* g)
{
    if (!b || p < 0 || p >= kBuilderPlayers)
        return;
    const int32_t state = b->playerState[p];
    // The title shows outside the action menu and the options wheel unless a
    // tutorial runs.
    if (state != kBuilderStateActionMenu && state != kBuilderStateOptions && !b->tutorialActive)
        gTitleShown[p] = true;
    const char* title = nullptr;
    switch (state) {
    case kBuilderStateKeyboard: Builder_DrawKeyboard(b, c, x, y, s); return;
    case kBuilderStateItems:
    case kBuilderStateLayer:
    case kBuilderStateCamera:
    case kBuilderStateAI:
    case kBuilderStatePlayMenu:
        if (gTitleShown[p])
            Builder_PostPageTitle(p, RowText(b->menuCommand[p]));
        Builder_DrawMenuGrid(b, c, x, y, s, 0, b->menuLayout[p], b->menuCount[p], b->available[p], b->layoutShape[p],
                             b->pageCursor[p], a, b->targetGizmo[p]);
        return;
    case kBuilderStateOptions: title = Builder_Text("BUILDER_OPTIONS", "BUILDER_OPTIONS"); break;
    case kBuilderStateLandscape:
    case kBuilderStatePaletteWheel:
    case kBuilderStateBasePlates:
    case kBuilderStateCategories: title = CharacterName(c ? c->typeId : -1); break;
    case kBuilderStateActionMenu:
        // The target piece's own name comes first, then the player's character name.
        title = b->targetPiece[p] && b->targetPiece[p]->nameText ? b->targetPiece[p]->nameText
                                                                 : CharacterName(c ? c->typeId : -1);
        break;
    case kBuilderStateCharacters: DrawCharacterPage(b, p, x, y, s, a); return;
    default: {
        // A piece marker's small grid of the piece's commands.
        GizmoBase* piece = g ? g : b->hoverGizmo[p] ? b->hoverGizmo[p] : b->targetGizmo[p];
        if (!piece)
            return;
        // Twenty three-byte entries, numbered in order: entry 3 fills bytes 9 to 11 with 3, 255,
        // 1. Each call writes the same values, so players can share the static array.
        static uint8_t layout[3 * 20];
        for (int32_t i = 0; i < 20; ++i) {
            layout[3 * i] = static_cast<uint8_t>(i);
            layout[3 * i + 1] = 255;
            layout[3 * i + 2] = 1;
        }
        uint8_t row[kBuilderCommands] = {};
        Builder_FillAvailability(gCurrentWorld, piece, nullptr, nullptr, row, 1);
        Builder_DrawMenuGrid(b, c, x, y, 0.5f * s, 0, layout, 20, row, nullptr, -1, a, piece);
        return;
    }
    }
    if (title && gTitleShown[p]) {
        const float scale[3] = {0.6f * s, 0.6f * s, 0.6f * s};
        Builder_PrintBox(title, x, y + 0.35f * s, scale, 0, 255, 255, 255, 0.85f, 1,
                         static_cast<uint8_t>(Pulse(1) * 128.0f * a));
    }
    // The menu count goes in as the gate, so an empty menu can show its title but gets no centre
    // icon.
    Builder_DrawWheel(b, c, x, y, s, b->menuCount[p], a, g);
}

void Builder_DrawPlayerMenu(BuilderEditor* b, WorldInfo*, int32_t p, float x, float y, float s, float alpha)
{
    if (!b || p < 0 || p >= kBuilderPlayers)
        return;
    CharacterInstance* c = PlayerSlots[p];
    // The clamp keeps both curves below within their intended part of a turn.
    const float t = b->editRamp[p] < 0.0f ? 0.0f : b->editRamp[p] > 1.0f ? 1.0f : b->editRamp[p];
    // A quarter sine turn grows the menu quickly at first: half way through the ramp it already
    // has about 0.71 of its full size.
    const float size = s * RySin16(static_cast<int32_t>(t * 16384.0f));
    float px = x, py = y;
    if (t < 1.0f && (b->menuOpenBits & (1u << p))) {
        // A half cosine turn moves the menu slowly at both ends: at t = 0.25 it has covered about
        // 15% of the way from the anchor. The value reaches 1 at t = 1, so the menu doesn't jump
        // when this branch stops applying.
        const float ease = (1.0f - RyCosAngle(static_cast<int32_t>(t * 32768.0f))) * 0.5f;
        px = b->menuAnchor[p][0] + (x - b->menuAnchor[p][0]) * ease;
        py = b->menuAnchor[p][1] + (y - b->menuAnchor[p][1]) * ease;
    }
    const int32_t state = b->playerState[p];
    if (c && state == kBuilderStatePalette)
        Builder_DrawPalettePage(b, c, px, py, size);
    else if (c && state == kBuilderStateChange)
        Builder_DrawChangePage(b, c, px, py, size);
    else if (c && state >= kBuilderStateActionMenu && state <= kBuilderStatePlayMenu)
        Builder_DrawMenuPage(b, c, p, px, py, size, s, alpha, b->targetGizmo[p]);
    // Drawn in every state, even without a character, and at the caller's alpha rather than the
    // ramp's size.
    Builder_DrawHintBox(b, 0, p, alpha);
}
