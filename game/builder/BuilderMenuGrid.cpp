/*
 * Draws the builder's icon grids and works out what a single command shows: its icon, dimming,
 * character and label. Builder_DrawMenuGrid lays out a command list and asks Builder_WheelItemInfo
 * about the cells whose look depends on the builder's state, then again for the highlighted
 * entry's label. The change and palette pages list pieces instead and share DrawPieceGrid. Both
 * kinds of grid take spacing and pulse from the same helpers, so they look alike. A page title is
 * held per player between calls: it must be posted before the grid that shows it, and that grid
 * uses it up.
 */
#include "game/builder/BuilderMenuGrid.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderHud.h"
#include "game/builder/BuilderItemTable.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPalettePage.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharIcon.h"
#include "game/chartypes/CharIcons.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/hud/Panel.h"
#include "game/levels/GameWorld.h"
#include "ry2api/ry3d/ryscene.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

// One waiting title per player slot. The pointer is stored, not the text, so the string has to
// outlive the next Builder_DrawMenuGrid call for that player.
const char* gPostedTitle[kBuilderPlayers] = {};

// Empty needs both pointers null. A handle with a scene but no special is not empty here, yet
// Builder_DrawIcon still draws nothing for it.
bool Empty(const BuilderIconHandle& h) { return !h.scene && !h.special; }

const BuilderIconHandle* Icons(const WorldInfo* w, bool highlighted)
{
    // The result is an array indexed by command, not a single icon. It is null without a world, so
    // callers test it before indexing.
    return w ? (highlighted ? w->builderIconsHighlighted : w->builderIcons) : nullptr;
}

const char* RowText(int32_t command)
{
    // Out-of-range commands and rows without text give "", never null, so the result can go
    // straight to a "%s".
    return command >= 0 && command < kBuilderItemRows && gBuilderItemTable[command].text
               ? gBuilderItemTable[command].text
               : "";
}

void Append(char* label, size_t size, const char* text)
{
    // Writes over the old terminator and cuts the text to the room left. With size 10 and a
    // 7-character label, two more characters fit; a full label stays as it is.
    const size_t n = std::strlen(label);
    if (n + 1 < size)
        std::snprintf(label + n, size - n, "%s", text);
}

// The 0.5-second pulse of the highlights over the game clock.
float Pulse()
{
    const float t = Builder_HudTimer(1);
    // Maps the half second onto 0 to 1, which the next line turns into one full 16-bit turn. At
    // clock 0.625 the remainder is 0.125, f is 0.25 and the angle is 16384, a quarter turn.
    const float f = std::fmod(t, 0.5f) * 2.0f;
    // Swings around 0.9 by 0.1, so an enlarged cell of 1.25 times the size stays between 1.0 and
    // 1.25 times and is never smaller than its neighbours.
    return 0.9f + 0.1f * RySin16(static_cast<int32_t>(f * 65536.0f) & 0xFFFF);
}

// The option a toggle command reads: 0-3 the option parts, 4 the ledges;
// -1 for any other command.
int32_t ToggleState(int32_t command, GizmoBase* g)
{
    static constexpr int32_t kOptions[4] = {kOptionBlowUp, kOptionBuildIt, kOptionDigIt, kOptionSpellIt};
    // The range test also protects kOptions, which has entries for commands 0 to 3 only; command 4
    // takes the ledges branch below.
    if (!g || command < 0 || command > kCmdLedges)
        return -1;
    return command == kCmdLedges ? g->GetLedges() : g->GetOption(kOptions[command]);
}

// The layer page's row of a surface layer (rows 76-80 are layers 0, 1, 4, 3, 2).
int32_t LayerRow(uint8_t layer)
{
    static constexpr uint8_t kRows[5] = {76, 77, 80, 79, 78};
    // A layer of 5 or more falls back to entry 0, so 9 gives row 76, while layer 4 gives row 78.
    return kRows[layer < 5 ? layer : 0];
}

// Palette menus 11-13 hold the creature, vehicle and enemy pieces.
int32_t CycledCharacter(const WorldInfo* w, int32_t command)
{
    // Commands 157, 158 and 159 become menus 11, 12 and 13.
    const int32_t menu = command - 157 + 11;
    const BuilderPiece* listed[256];
    int32_t n = 0;
    // Collects the menu's pieces that have a character, in list order. The walk stops at 256
    // entries, the size of the array.
    for (const BuilderPiece* p = w ? w->builderPieces : nullptr; p && n < 256; p = p->next)
        if (p->menu == menu && p->character != -1)
            listed[n++] = p;
    if (n == 0)
        return -1;
    const float t = Builder_HudTimer(1);
    // Each piece gets half a second. With three pieces the period is 1.5 seconds: at clock 1.2 the
    // fraction is 0.8, 3 * 0.8 is 2.4, and the third piece shows.
    const float period = static_cast<float>(n) * 0.5f;
    int32_t k = static_cast<int32_t>(static_cast<float>(n) * (std::fmod(t, period) / period));
    // Keeps k inside the list even if rounding brings the product up to n or a negative clock
    // makes it negative.
    k = k < 0 ? 0 : k >= n ? n - 1 : k;
    return listed[k]->character;
}

} // namespace

void Builder_DrawIcon(const BuilderIconHandle* icon, float x, float y, float size, float alpha)
{
    if (!icon || !icon->special)
        return;
    const RyHSpecial h{static_cast<RyGScene*>(icon->scene), static_cast<RySpecial*>(icon->special)};
    CharIcon_Draw(nullptr, -1, nullptr, x, y, 0.0f, size, -1, alpha, 0.0f, 1, &h);
}

void Builder_DrawCharacterIcon(int32_t id, float x, float y, float size, float alpha)
{
    CharIcon_Draw(id, 0, x, y, size, alpha, 0);
}

// Posting again before the grid is drawn replaces the earlier title, and a null text withdraws it.
// Slots outside the player range are ignored.
void Builder_PostPageTitle(int32_t p, const char* text)
{
    if (p >= 0 && p < kBuilderPlayers)
        gPostedTitle[p] = text;
}

// Fills in the parts of a command's look that depend on the level, the target piece and the gizmo.
// Output pointers may be null when the caller has no use for them. alpha is multiplied rather than
// set, so a fade the caller passed in is kept, and the label is extended or replaced from what the
// caller put there. Later steps rely on earlier ones: option and ownIcon decide the fallback icon,
// and the character id decides whether the option's text is added.
void Builder_WheelItemInfo(BuilderEditor* b, int32_t command, GizmoBase* g, CharacterInstance* c, int32_t* characterId,
                           int32_t* optionCommand, float* alpha, BuilderIconHandle* icon, BuilderIconHandle* itemIcon,
                           char* label, size_t labelSize)
{
    WorldInfo* w = gCurrentWorld;
    const int32_t p = Builder_PlayerSlot(c);
    int32_t option = -1;
    bool ownIcon = false;
    const BuilderIconHandle* icons = Icons(w, false);
    const BuilderIconHandle* lit = Icons(w, true);
    // The category commands cycle through characters only while the world has no icon of its own
    // for them. If the menu holds no such piece, *characterId keeps the caller's value.
    if (command >= 157 && command <= 159 && (!icons || Empty(icons[command])) && characterId) {
        const int32_t id = CycledCharacter(w, command);
        if (id != -1)
            *characterId = id;
    }
    const BuilderLevelRecord* r = Builder_LevelRecord(w);
    if (r) {
        if (command == kCmdPlayer1 && characterId)
            *characterId = r->player1Character;
        else if (command == kCmdPlayer2 && characterId)
            *characterId = r->player2Character;
        else if (command == 18)
            option = LayerRow(r->sessionOption);
    }
    // Undo levels count from 0, the newest, to undoCount - 1, the oldest. With three levels, step
    // 2 dims undo, step 0 dims redo and step 1 dims neither; a single level dims both.
    if (b && alpha) {
        // Undo has a step while the shown level is not the oldest; redo while it is not the newest.
        if (command == 22 && b->undoCount - 1 == b->undoStep)
            *alpha *= 0.5f;
        if (command == 23 && b->undoStep == 0)
            *alpha *= 0.5f;
    }
    // A character without a player slot has p below 0 and so no target. The test must come before
    // the array is indexed.
    BuilderPiece* target = b && p >= 0 ? b->targetPiece[p] : nullptr;
    if (target && command == kCmdChange) {
        if (icon)
            *icon = target->icon;
        // Marks the icon as chosen, so that the row 163 fallback further down does not replace it.
        ownIcon = true;
        if (label)
            std::snprintf(label, labelSize, "%s", RowText(kCmdChange));
    } else if (target && command == kCmdSocket && (target->flags & (kPieceWireFrom | kPieceWireTo))) {
        // The wire-from flag selects the output socket's piece and is tested first, so a piece
        // with both flags shows the output socket.
        const BuilderPiece* socket =
            w ? w->builderSpecialPieces[(target->flags & kPieceWireFrom) ? kSpecialSocketOutput : kSpecialSocketInput]
              : nullptr;
        if (icon && socket)
            *icon = socket->icon;
        else if (icon && option >= 0 && icons)
            *icon = icons[option];
        ownIcon = true;
        if (label)
            std::snprintf(label, labelSize, "%s", RowText(kCmdSocket));
    }
    if (command == kCmdItems) {
        BuilderIconHandle found;
        const int32_t item = b && p >= 0 ? Builder_CurrentItemCommand(b, w, b->targetGizmo[p], target, &found) : -1;
        // A result below 0 means there is no current item. The handle is then blanked, so an old
        // icon in the caller's variable is not drawn.
        if (itemIcon)
            *itemIcon = item >= 0 ? found : BuilderIconHandle{};
        if (label)
            std::snprintf(label, labelSize, "%s", RowText(kCmdItems));
    }
    // -1 means the command is not a toggle or has no gizmo to read; 0 is off. The label step below
    // uses the same value, so icon and suffix agree.
    const int32_t state = ToggleState(command, g);
    // An off toggle is shown in one of two ways: by the highlighted icon set at unchanged alpha if
    // that has an entry, otherwise by half alpha.
    if (state == 0) {
        if (lit && !Empty(lit[command])) {
            if (icon)
                *icon = lit[command];
            ownIcon = true;
        } else if (alpha) {
            *alpha *= 0.5f;
        }
    }
    // Row 163's icon stands in when the command found neither an option nor an icon of its own.
    // Any branch above that picks an icon has to set ownIcon, or its choice would be overwritten
    // here.
    if (option == -1 && !ownIcon && icon && icons)
        *icon = icons[163];
    if (optionCommand)
        *optionCommand = option;
    // Callers that want only the icon pass a null label and size 0. Leaving here also keeps
    // labelSize - 1 below from wrapping round.
    if (!label)
        return;
    // On and off differ in the digit of the "~" code as well as in the word, as in "
    // (~2BUILDER_ON~~)" and " (~1BUILDER_OFF~~)".
    if (state != -1) {
        char suffix[96];
        std::snprintf(suffix, sizeof suffix, state ? " (~2%s~~)" : " (~1%s~~)",
                      Builder_Text(state ? "BUILDER_ON" : "BUILDER_OFF", state ? "BUILDER_ON" : "BUILDER_OFF"));
        Append(label, labelSize, suffix);
    } else if (command == 22 || command == 23 || command == 27 || (command == 29 && r && r->levelName[0])) {
    } else if (option != -1 && ((characterId && *characterId == -1) || (command >= 157 && command <= 159))) {
        // Names the chosen option after the command, so command 18 on layer 4 ends in " - " and
        // row 78's text. Commands that already show a character get the name from the grid
        // instead.
        Append(label, labelSize, " - ");
        Append(label, labelSize, RowText(option));
    }
    // On a keyboard row the typed text replaces the whole label, including anything appended
    // above.
    if (command >= 0 && command < kBuilderItemRows && gBuilderItemTable[command].key && b && p >= 0) {
        const size_t n = strnlen(b->keyboardField[p], sizeof b->keyboardField[p] - 1);
        // Cuts the text to the label's room with one byte kept for the terminator, which needs
        // labelSize to be at least 1.
        const size_t m = n < labelSize - 1 ? n : labelSize - 1;
        for (size_t i = 0; i < m; ++i)
            label[i] = b->keyboardField[p][i] == ' ' ? '_' : b->keyboardField[p][i];
        label[m] = 0;
    }
}

// At scale 1 the spacing is 0.15 and the icon 0.16, so neighbouring icon cells overlap slightly.
// Either output may be null.
void Builder_GridMetrics(float s, float* spacing, float* iconSize)
{
    float dx = 0.15f * s, size = 0.16f * s;
    if (gPanelLayout.narrow) {
        dx *= Panel_NarrowAspectFactor();
        size *= 0.875f;
    }
    if (spacing)
        *spacing = dx;
    if (iconSize)
        *iconSize = size;
}

// Draws the cells first and the highlighted entry's label last. Layout commands index the icon
// arrays, the availability row and the item table without a range check, so they must be valid
// rows. A null availability row means that all commands are available.
void Builder_DrawMenuGrid(BuilderEditor* b, CharacterInstance* c, float x, float y, float s, uint32_t flags,
                          const uint8_t* layout, int32_t count, const uint8_t* available, const uint8_t shape[2],
                          int32_t highlighted, float alpha, GizmoBase* g)
{
    const int32_t p = Builder_PlayerSlot(c);
    const char* title = nullptr;
    if (p >= 0) {
        // The title is taken before the early returns, so one posted for a grid that cannot be
        // drawn is dropped instead of turning up over a later page.
        title = gPostedTitle[p];
        gPostedTitle[p] = nullptr;
    }
    if (!b || !layout || count <= 0)
        return;
    WorldInfo* w = gCurrentWorld;
    // Player states 2 to 16 count as an open menu page. Without a player slot, either player
    // having a page open is enough.
    auto inMenu = [&](int32_t q) { return b->playerState[q] >= 2 && b->playerState[q] <= 16; };
    const bool menuOpen = p >= 0 ? inMenu(p) : inMenu(0) || inMenu(1);
    if (!(gBuilderMode == 1 && menuOpen)) {
        // Outside a menu page the grid stands on its point and grows upwards. A caller's kGridTop
        // still wins, because it is tested first when the top is worked out.
        flags |= kGridBottom;
        if (g) {
            // Over a piece: the first row half a row below the point, columns centred.
            flags = kGridTop;
            y -= 0.1f * s;
        }
    }
    int32_t columns = 0, rows = 0;
    Builder_GridLayout(count, &columns, &rows, shape ? shape[0] : 0, shape ? shape[1] : 0);
    if (columns <= 0 || rows <= 0)
        return;
    float dx = 0.0f, size = 0.0f;
    Builder_GridMetrics(s, &dx, &size);
    const float rowStep = 0.2f * s;
    // top and left are the centre of the first cell. Four entries in a 2 by 2 shape at scale 1,
    // centred on the origin, start at x -0.075 and y 0.1. Top is tested before bottom and left
    // before right if both are set.
    const float top = (flags & kGridTop)      ? y
                      : (flags & kGridBottom) ? y + static_cast<float>(rows - 1) * rowStep
                                              : y + static_cast<float>(rows - 1) * rowStep * 0.5f;
    const float left = (flags & kGridLeft)    ? x
                       : (flags & kGridRight) ? x - static_cast<float>(columns - 1) * dx
                                              : x - static_cast<float>(columns - 1) * dx * 0.5f;
    if (title)
        Builder_DrawPageTitle(c, 0.0f, title, false, x, top + rowStep, 0.2f * s, s);
    const float pulse = Pulse();
    // The cast gives null both for no gizmo and for a gizmo of another type, so aiPage covers the
    // two cases with one test.
    auto* obstacle = dynamic_cast<GizmoObstacle*>(g);
    const bool aiPage = p >= 0 && (b->menuCommand[p] == kCmdAIMovement || b->menuCommand[p] == kCmdAIReaction) &&
                        obstacle && obstacle->kind == 10;
    // Commands are read from bytes, so -1 can match no cell.
    int32_t marked = -1;
    // The current behaviour is an offset from the page's first row: a movement byte of 2 marks
    // command 137, a reaction byte of 2 marks 143.
    if (aiPage)
        marked = b->menuCommand[p] == kCmdAIMovement ? 135 + obstacle->kind10Bytes[0] : 141 + obstacle->kind10Bytes[1];
    const BuilderIconHandle* icons = Icons(w, false);
    const BuilderIconHandle* lit = Icons(w, true);
    for (int32_t i = 0; i < count; ++i) {
        // Only the first byte of an entry is used here; the cell's place comes from its index.
        // With two columns, entry 3 lands in the second column of the second row.
        const int32_t command = layout[3 * i];
        const float cx = left + static_cast<float>(i % columns) * dx;
        const float cy = top - static_cast<float>(i / columns) * rowStep;
        const bool high = i == highlighted;
        const float cell = high ? 1.25f * size * pulse : size;
        float a = alpha;
        const bool free = !available || available[command];
        const BuilderIconHandle* shown = icons ? &icons[command] : nullptr;
        // An unavailable command is not asked about its state: it shows its highlighted icon, or
        // its normal one at half alpha.
        if (!free) {
            if (lit && !Empty(lit[command]))
                shown = &lit[command];
            else
                a *= 0.5f;
        } else if (command <= kCmdLedges || command == kCmdChange || command == kCmdSocket || command == kCmdItems ||
                   command == 22 || command == 23) {
            int32_t id = -1, option = -1;
            BuilderIconHandle own = shown ? *shown : BuilderIconHandle{}, item{};
            // May change both the icon and a. The key text further down uses the same a, so it
            // fades together with the icon.
            Builder_WheelItemInfo(b, command, g, c, &id, &option, &a, &own, &item, nullptr, 0);
            // The current item's icon is drawn at half the cell's size, before the command's own
            // icon.
            if (!Empty(item))
                Builder_DrawIcon(&item, cx, cy, cell * 0.5f, a);
            Builder_DrawIcon(&own, cx, cy, cell, a);
            // This cell is already drawn; clearing the pointer stops the shared draw below from
            // drawing it again.
            shown = nullptr;
        }
        if (shown)
            Builder_DrawIcon(shown, cx, cy, cell, a);
        if (command == 32 && p >= 0 && b->targetPiece[p] && b->targetPiece[p]->character != -1)
            Builder_DrawCharacterIcon(b->targetPiece[p]->character, cx, cy, cell, a);
        // The mark sits to the lower right of the icon: at scale 1 it is moved by 0.048 across and
        // 0.064 down.
        if (command == marked)
            Builder_Print("$", cx + 2.0f * dx * size, cy - 2.0f * rowStep * size, 4.0f * size, 0, 255, 0,
                          static_cast<uint8_t>(a * 128.0f));
        if (const char key = gBuilderItemTable[command].key; key) {
            // Space as "_", keys orange, the two arrows white, return green.
            const char text[2] = {key == ' ' ? '_' : key, 0};
            uint8_t r = 255, gr = 191, bl = 0;
            if (key == '<' || key == '>')
                gr = bl = 255;
            else if (key == '$')
                r = bl = 0, gr = 255;
            Builder_Print(text, cx, cy, 3.5f * cell, r, gr, bl, static_cast<uint8_t>(a * 128.0f));
        }
    }
    // No label is printed without a valid highlighted entry, nor in the play menu state, where the
    // cells alone are drawn.
    if (highlighted < 0 || highlighted >= count || (p >= 0 && b->playerState[p] == kBuilderStatePlayMenu))
        return;
    const int32_t command = layout[3 * highlighted];
    char label[160];
    std::snprintf(label, sizeof label, "%s",
                  available && !available[command] ? Builder_Text("BUILDER_NOTAVAILABLE", "BUILDER_NOTAVAILABLE")
                                                   : RowText(command));
    if (!available || available[command]) {
        const BuilderLevelRecord* r =
            Builder_LevelRecord(w);
        int32_t id = -1, option = -1;
        // Takes the dimming from Builder_WheelItemInfo and is then dropped, so the label keeps the
        // grid's alpha even when undo or redo has no step left.
        float a = alpha;
        Builder_WheelItemInfo(b, command, g, c, &id, &option, &a, nullptr, nullptr, label, sizeof label);
        char more[96] = {};
        // Counts the steps left in each direction. With five levels at step 1, undo has 5 - 1 - 1
        // = 3 and redo has 1.
        if (command == 22)
            std::snprintf(more, sizeof more, " (%d)", b->undoCount - b->undoStep - 1);
        else if (command == 23)
            std::snprintf(more, sizeof more, " (%d)", b->undoStep);
        else if (command == 29 && r && r->levelName[0])
            std::snprintf(more, sizeof more, " - %s", r->levelName);
        else if (id != -1)
            if (const char* name = Builder_CharacterName(id))
                std::snprintf(more, sizeof more, " - %s", name);
        Append(label, sizeof label, more);
    }
    // One row step under the last row: with two rows at scale 1 this is 0.4 below the first.
    const float below = top - static_cast<float>(rows) * rowStep;
    Builder_Print(label, x, below, 0.5f * s, 255, 255, 255, static_cast<uint8_t>(alpha * 128.0f));
}

namespace {

// One piece grid, centred on (x, y): the highlighted cell 1.25 times larger
// and pulsing. icon(i, alpha) gives piece i's icon and may change its alpha.
// Answers the y under the last row (y itself for an empty list).
template <class IconOf>
float DrawPieceGrid(float x, float y, float s, int32_t n, int32_t highlighted, float alpha, IconOf&& icon)
{
    int32_t columns = 0, rows = 0;
    Builder_GridLayout(n, &columns, &rows, 0, 0);
    // An empty list gives back y, so a caller printing under the grid still has a usable position.
    if (n <= 0 || columns <= 0 || rows <= 0)
        return y;
    float dx = 0.0f, size = 0.0f;
    Builder_GridMetrics(s, &dx, &size);
    const float rowStep = 0.2f * s;
    const float top = y + static_cast<float>(rows - 1) * rowStep * 0.5f;
    const float left = x - static_cast<float>(columns - 1) * dx * 0.5f;
    const float pulse = Pulse();
    for (int32_t i = 0; i < n; ++i) {
        float a = alpha;
        // The callback gets a fresh copy of the alpha for every piece, so a change does not carry
        // over to the next cell. Returning null leaves that cell blank without moving the others.
        const BuilderIconHandle* shown = icon(i, &a);
        const float cell = i == highlighted ? 1.25f * size * pulse : size;
        if (shown)
            Builder_DrawIcon(shown, left + static_cast<float>(i % columns) * dx,
                             top - static_cast<float>(i / columns) * rowStep, cell, a);
    }
    return top - static_cast<float>(rows) * rowStep;
}

const char* PieceName(const BuilderPiece* piece)
{
    // The name text is preferred, the piece's own name is the fallback, and a null piece gives "".
    return piece ? (piece->nameText ? piece->nameText : piece->name) : "";
}

// The text a palette menu's title shows: its category command's name, or
// null for a menu of no category (the character's name is used).
const char* PaletteTitle(int32_t menu)
{
    // Menus 2 to 8 map to commands 146 to 152, 11 to 13 to 157 to 159, and 16 to 18 to 154 to 156.
    // Menu 12, for example, takes the text of command 158.
    int32_t command = -1;
    if (menu >= 2 && menu <= 8)
        command = 146 + (menu - 2);
    else if (menu >= 11 && menu <= 13)
        command = 157 + (menu - 11);
    else if (menu >= 16 && menu <= 18)
        command = 154 + (menu - 16);
    // A category menu whose row has no text gives "" and not null, so it still counts as a listed
    // menu for the caller.
    return command >= 0 ? RowText(command) : nullptr;
}

} // namespace

void Builder_DrawChangePage(BuilderEditor* b, CharacterInstance* c, float x, float y, float s)
{
    const int32_t p = Builder_PlayerSlot(c);
    WorldInfo* w = gCurrentWorld;
    // The page needs both the target gizmo and its piece, since the piece's category decides the
    // list. Without them nothing is drawn, not even the title.
    if (!b || p < 0 || !b->targetGizmo[p] || !b->targetPiece[p])
        return;
    BuilderPiece* list[kBuilderListCapacity];
    const int32_t n = Builder_CategoryPieces(b, w, b->targetPiece[p]->category, list, kBuilderListCapacity);
    if (n == 0)
        return;
    int32_t columns = 0, rows = 0;
    Builder_GridLayout(n, &columns, &rows, 0, 0);
    // Repeats the first-row height of DrawPieceGrid, 0.1 being half its row step of 0.2, so the
    // title lands one row above the grid. A change to the row step has to be made in both places.
    const float top = y + static_cast<float>(rows - 1) * 0.1f * s;
    Builder_Print(Builder_Text("BUILDER_CHANGE", "BUILDER_CHANGE"), x, top + 0.2f * s, 0.6f * s, 255, 255, 255, 128);
    const int32_t cursor = b->pageCursor[p];
    const float below = DrawPieceGrid(x, y, s, n, cursor, 1.0f, [&](int32_t i, float*) { return &list[i]->icon; });
    // A cursor outside the list enlarges no cell and prints no name.
    if (cursor >= 0 && cursor < n)
        Builder_Print(PieceName(list[cursor]), x, below, 0.5f * s, 255, 255, 255, 128);
}

void Builder_DrawPalettePage(BuilderEditor* b, CharacterInstance* c, float x, float y, float s)
{
    const int32_t p = Builder_PlayerSlot(c);
    WorldInfo* w = gCurrentWorld;
    if (!b || p < 0)
        return;
    const int32_t menu = b->paletteMenu[p];
    BuilderPiece* list[kBuilderListCapacity];
    const int32_t n = Builder_MenuPieces(b, w, menu, list, kBuilderListCapacity);
    if (n == 0)
        return;
    const char* title = PaletteTitle(menu);
    // Must be recorded before the fallback below fills title, as afterwards a category name and a
    // character's name can't be told apart.
    const bool listed = title != nullptr;
    if (!title) {
        title = Builder_DisplayName(c);
    }
    int32_t columns = 0, rows = 0;
    Builder_GridLayout(n, &columns, &rows, 0, 0);
    const float top = y + static_cast<float>(rows - 1) * 0.1f * s;
    if (title)
        Builder_DrawPageTitle(c, 0.0f, title, listed && !b->tutorialActive, x, top + 0.2f * s, 0.2f * s, s);
    const int32_t cursor = b->pageCursor[p];
    const float clock = b->playerClock[p];
    // Picks a cell's icon in order: the highlighted icon for a locked piece away from the cursor,
    // then the category's current member, then the piece's own. A locked piece without a
    // highlighted icon falls through to the later choices.
    const float below = DrawPieceGrid(x, y, s, n, cursor, 1.0f, [&](int32_t i, float*) -> const BuilderIconHandle* {
        const BuilderPiece* piece = list[i];
        if (Builder_PaletteLocked(b, piece) && i != cursor && !Empty(piece->iconHighlighted))
            return &piece->iconHighlighted;
        if (piece->category >= 0) {
            BuilderPiece* members[kBuilderListCapacity];
            const int32_t m = Builder_CategoryPieces(b, w, piece->category, members, kBuilderListCapacity);
            // The index is asked for only when the category has members, so an empty category uses
            // the piece's own icon.
            if (m > 0)
                return &members[Builder_VariantIndex(m, piece->category, clock)]->icon;
        }
        return &piece->icon;
    });
    if (cursor < 0 || cursor >= n)
        return;
    const BuilderPiece* piece = list[cursor];
    Builder_Print(PieceName(piece), x, below, 0.5f * s, 255, 255, 255, 128);
    // An unlocked piece ends with its name; the second line below is for locked pieces alone.
    if (!Builder_PaletteLocked(b, piece))
        return;
    const float line = below - 0.1f * s;
    // A cost of zero or less gives the locked label instead of a price.
    if (piece->cost <= 0) {
        Builder_Print(Builder_Text("BUILDER_LOCKED", "BUILDER_LOCKED"), x, line, 0.5f * s, 255, 255, 255, 128);
        return;
    }
    char price[24];
    std::snprintf(price, sizeof price, "%d", static_cast<int>(piece->cost));
    // No stud icon model is given for the grid, so the price stands without icons beside it.
    Builder_Print(price, x, line, 0.5f * s, 255, 255, 255, 128);
}
