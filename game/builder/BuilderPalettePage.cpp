/*
 * Runs the palette page frame by frame: it gathers the menu's pieces, clamps the cursor, sets the
 * prompts, then handles back, menu stepping, select and navigation in that order. Back and select
 * end the frame, so navigation and the cursor-following choice at the end run only when neither
 * was pressed. The per-player arrays of the editor carry everything from one frame to the next,
 * while the piece list is rebuilt on each call. Buying spends the shared studs and sets a bit in
 * the unlock set that the lock test reads on the next frame. The play menu and the player reset
 * work on the same per-player arrays.
 */
#include "game/builder/BuilderPalettePage.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPalette.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/basics/GameRandom.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderPlayerUpdate.h"
#include "game/builder/BuilderWheels.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoBase.h"
#include "game/levels/GameWorld.h"
#include "game/pickups/PickupHooks.h"

#include <cstring>

uint32_t gBuilderPageMasks[2] = {};

namespace {

// True in tutorial 7 up to step 0. Choose and Builder_ResetPlayer then leave copyEntry and
// lastEntry as they are.
bool EarlyBasics(const BuilderEditor* b) { return b->tutorialActive && b->tutorialNumber == 7 && b->tutorialStep <= 0; }

void Choose(BuilderEditor* b, int32_t p, void* node)
{
    b->menuEntry[p] = node;
    if (!EarlyBasics(b))
        b->copyEntry[p] = b->lastEntry[p] = node;
}

// One bit per index, low bit first: index 9 sets bit 1 of byte 1. Index 0 means no lock, and 511
// is the last bit of a 64-byte set.
void Unlock(int32_t index)
{
    if (index >= 1 && index <= 511 && gBuilderUnlockSet)
        gBuilderUnlockSet[index >> 3] = static_cast<uint8_t>(gBuilderUnlockSet[index >> 3] | (1u << (index & 7)));
}

// One 3-byte entry, whose first byte is the command Builder_PlayMenuUpdate waits for. The editor
// keeps a pointer to this array, so it must outlive the page.
const uint8_t kPlayMenu[] = {17, 255, 1};

} // namespace

int32_t Builder_MenuPieces(BuilderEditor* b, WorldInfo* w, int32_t menu, BuilderPiece** out, int32_t capacity)
{
    if (!w)
        w = gCurrentWorld;
    int32_t n = 0;
    for (BuilderPiece* piece = w ? w->builderPieces : nullptr; piece; piece = piece->next) {
        // The template must also be on the builder's list, because the page later stores its list
        // node as the chosen entry.
        if ((menu != -1 && piece->menu != menu) || !piece->templateGizmo || !Builder_TemplateNode(b, piece->templateGizmo))
            continue;
        if (out && n < capacity)
            out[n] = piece;
        // Counts on past capacity. A call without out gets the full number, one with out gets no
        // more than was written.
        ++n;
    }
    return out && n > capacity ? capacity : n;
}

int32_t Builder_StepPaletteMenu(int32_t menu, int32_t step)
{
    struct Group {
        int32_t low, high;
    };
    static constexpr Group kGroups[] = {{2, 8}, {11, 13}, {16, 18}};
    for (const Group& g : kGroups)
        if (menu >= g.low && menu <= g.high) {
            const int32_t size = g.high - g.low + 1;
            // Adding size - 1 steps down without a negative remainder: menu 2 in the group 2 to 8
            // gives 2 + (0 + 6) % 7 = 8, and menu 8 stepping up gives 2 + 7 % 7 = 2.
            return g.low + ((menu - g.low + (step > 0 ? 1 : size - 1)) % size);
        }
    return menu;
}

// Two separate locks, the unlock index and the piece's character, and either is enough. A negative
// character means the piece names none.
int32_t Builder_PaletteLocked(const BuilderEditor* b, const BuilderPiece* piece)
{
    if (!piece || (b && b->tutorialActive))
        return 0;
    if (piece->unlock >= 1 && piece->unlock <= 511 && !Builder_IsPieceUnlocked(piece->unlock))
        return 1;
    if (piece->character >= 0 && !Builder_CharacterAvailable(piece->character))
        return 1;
    return 0;
}

void Builder_PalettePageUpdate(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    BuilderPiece* list[kBuilderListCapacity];
    const int32_t count = Builder_MenuPieces(b, w, b->paletteMenu[p], list, kBuilderListCapacity);
    // Must come before the clamp, which would turn the cursor into -1 for an empty list.
    if (count == 0) {
        b->menuEntry[p] = nullptr;
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        return;
    }
    // The list can be shorter than on the last frame, so the stored cursor is brought back into
    // range before it indexes the list.
    int32_t cursor = b->pageCursor[p] < 0 ? 0 : b->pageCursor[p] >= count ? count - 1 : b->pageCursor[p];
    b->pageCursor[p] = cursor;
    BuilderPiece* piece = list[cursor];
    void* node = Builder_TemplateNode(b, piece->templateGizmo);
    if (!node) {
        b->menuEntry[p] = nullptr;
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        return;
    }
    const bool locked = Builder_PaletteLocked(b, piece) != 0;
    if (!locked && !b->tutorialActive)
        b->hintText[p] = piece->hintText;
    const uint64_t studs = gPickupGame.sharedStuds;
    const uint64_t price = piece->cost > 0 ? static_cast<uint64_t>(piece->cost) : 0;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_BACK");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_SELECT");
    // The hook is asked only for locked pieces, and any answer but 0 blocks the purchase whatever
    // the player owns.
    const bool hookRefuses = locked && Builder_PieceUnlockHook && Builder_PieceUnlockHook(piece->unlock) != 0;
    // A locked piece without a price keeps the select prompt, since it can't be bought. The flag
    // marks the buy prompt when the studs don't exceed the price, the same test the purchase makes
    // below.
    if (locked && price > 0)
        Builder_SetPrompt(b, p, kPromptCross, "BUILDER_BUY", studs <= price || hookRefuses);
    else if (hookRefuses)
        b->promptFlag[p][kPromptCross] = 1;

    const uint32_t pressed = Builder_PadPressed(c);
    if (pressed & gBuilderButtonMasks[0]) {
        b->menuEntry[p] = nullptr;
        // Goes back to the wheel or menu the page was opened from; any other return state leads to
        // roaming, with the sound and rumble made here.
        switch (b->returnState[p]) {
        case kBuilderStatePaletteWheel: Builder_OpenPaletteMenu(b, c); break;
        case kBuilderStateBasePlates: Builder_OpenBasePlateMenu(b, c, 70); break;
        case kBuilderStateCategories: Builder_OpenCategoryPage(b, c, 70); break;
        case kBuilderStateLandscape: Builder_OpenLandscapeMenu(b, c, 70); break;
        default:
            Builder_SetPlayerState(b, c, kBuilderStateRoaming);
            Builder_Sound(70);
            Builder_Rumble(c, 2);
            break;
        }
        return;
    }
    if (!b->tutorialActive) {
        const bool left = (pressed & gBuilderPageMasks[0]) != 0, right = (pressed & gBuilderPageMasks[1]) != 0;
        // Both shoulders pressed in one frame cancel out.
        if (left != right) {
            const int32_t menu = Builder_StepPaletteMenu(b->paletteMenu[p], right ? 1 : -1);
            // Menus outside the groups come back unchanged, so for them the page isn't entered
            // again and no sound plays. The list was gathered before this point, so the new menu's
            // pieces are read from the next call on.
            if (menu != b->paletteMenu[p]) {
                Builder_EnterPage(b, c, p, b->playerState[p], nullptr);
                b->paletteMenu[p] = static_cast<uint8_t>(menu);
                Builder_Rumble(c, 2);
                Builder_Sound(right ? 55 : 54);
            }
        }
    }
    if (pressed & gBuilderButtonMasks[3]) {
        Builder_Rumble(c, 2);
        if (locked) {
            // The price must be strictly below the studs: at a price of 100, a total of 100 is
            // refused and 101 leaves 1.
            if (!hookRefuses && price > 0 && studs > price) {
                Builder_Sound(278);
                Unlock(piece->unlock);
                gPickupGame.sharedStuds = studs - price;
            } else {
                Builder_Refuse(c, true);
            }
            // A purchase ends the frame without choosing the piece; it takes another press to pick
            // it up.
            return;
        }
        Builder_SetPlayerState(b, c, kBuilderStateRoaming);
        Builder_SetPlayerState(b, c, kBuilderStateCarrying);
        b->adjustValue[p] = 0.0f;
        Choose(b, p, node);
        Builder_Sound(69);
        return;
    }
    if (Builder_PageNavigate(b, c, p, count)) {
        Builder_Sound(68);
        Builder_Rumble(c, 1);
        BuilderPageMemory* memory = nullptr;
        // Cursors are remembered per character type, so each type a player uses has its own slot.
        const int32_t pageId = c ? c->typeId : 0;
        for (int32_t i = 0; i < b->historyCount[p]; ++i)
            if (b->history[p][i].pageId == pageId)
                memory = &b->history[p][i];
        // Once all the slots are taken, a new type's cursor is simply not remembered.
        if (!memory && b->historyCount[p] < kBuilderHistory)
            memory = &b->history[p][b->historyCount[p]++];
        if (memory) {
            memory->pageId = pageId;
            memory->cursor = b->pageCursor[p];
            for (uint16_t& column : memory->columns)
                column = 0xFFFF;
        }
    }
    // Read again because navigation may have moved the cursor since the piece at the top was
    // taken.
    cursor = b->pageCursor[p];
    BuilderPiece* shown = list[cursor];
    // The chosen entry follows the cursor without a press. Over a locked piece it stays at the
    // last one that could be chosen.
    if (void* followed = Builder_TemplateNode(b, shown->templateGizmo); followed && !Builder_PaletteLocked(b, shown))
        Choose(b, p, followed);
}

void Builder_OpenPlayMenu(BuilderEditor* b, CharacterInstance* c, GizmoBase* startPoint)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    Builder_SetPrompt(b, p, kPromptTriangle, "BUILDER_BACK");
    Builder_SetPrompt(b, p, kPromptCross, "BUILDER_SELECT");
    b->menuCommand[p] = 17;
    b->returnState[p] = 255;
    Builder_EnterPage(b, c, p, kBuilderStatePlayMenu, nullptr);
    b->menuLayout[p] = kPlayMenu;
    b->menuCount[p] = 1;
    // Marks every command of the row available, so the single entry isn't filtered out.
    std::memset(b->available[p], 1, sizeof b->available[p]);
    b->layoutShape[p][0] = b->layoutShape[p][1] = 0;
    b->pageCursor[p] = 0;
    // The start point's position wins over the character's. With neither given, the old saved
    // position stays.
    if (startPoint)
        std::memcpy(b->savedPosition[p], startPoint->position, sizeof b->savedPosition[p]);
    else if (c)
        std::memcpy(b->savedPosition[p], c->position, sizeof b->savedPosition[p]);
    Builder_Sound(69);
    Builder_Rumble(c, 2);
}

void Builder_PlayMenuUpdate(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    const int32_t row = Builder_PageFrame(b, c, p, 0, false, "BUILDER_BACK", "BUILDER_SELECT");
    if (row == kBuilderPageBack) {
        Builder_CloseMenu(b, c, p, 0, true);
    } else if (row == 17) {
        Builder_StartTestPlay(b, w, nullptr, 1);
        Builder_BlendCamera(c, 0.75f);
    }
}

void Builder_ResetPlayer(BuilderEditor* b, CharacterInstance* c)
{
    // Both bits of 0x202 must be set and the top byte clear; the index is checked because it
    // addresses the per-player arrays below.
    if (!b || !c || (c->stateFlags & 0x202u) != 0x202u || (c->stateFlags & 0xFF000000u) || c->playerIndex < 0 ||
        c->playerIndex >= kBuilderPlayers)
        return;
    const int32_t p = c->playerIndex;
    Builder_SetPlayerState(b, c, kBuilderStateRoaming);
    Builder_SetCharacterAction(c, -1);
    b->menuEntry[p] = nullptr;
    if (!EarlyBasics(b))
        b->copyEntry[p] = b->lastEntry[p] = nullptr;
    b->targetGizmo[p] = nullptr;
    b->targetPiece[p] = nullptr;
    b->lastPiece[p] = nullptr;
    b->hoverGizmo[p] = nullptr;
    b->hoverFade[p][0] = b->hoverFade[p][1] = 0.0f;
    b->hintText[p] = nullptr;
    b->hintFade[p] = 0.0f;
    // A new colour for the hint box, never the one it had.
    for (int32_t tries = 0; tries < 64; ++tries) {
        // Splits draws of 0 to 65535 into five nearly equal ranges: 26216 gives 2 and 65535 gives
        // 4. Anything outside 0 to 4 is drawn again.
        const int32_t r = static_cast<int32_t>(Game_Random()) / 13108;
        if (r >= 0 && r <= 4 && r != b->hintVariant[p]) {
            b->hintVariant[p] = static_cast<uint8_t>(r);
            break;
        }
        // After 64 misses the next variant is taken, so the loop ends with a changed one even if
        // the generator keeps repeating itself.
        if (tries == 63)
            b->hintVariant[p] = static_cast<uint8_t>((b->hintVariant[p] + 1) % 5);
    }
    b->menuSelection[p] = 255;
}

void Builder_OnCharacterSwapped(CharacterInstance* c, int32_t, int32_t)
{
    if (Builder_CharacterClassWord(c) != 0)
        Builder_ResetPlayer(theBuilderEditor, c);
}
