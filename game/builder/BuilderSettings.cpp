/*
 * Runs the options wheel and the camera, layer and AI pages for one player at a time. Each page
 * function finds the player's slot, lets Builder_PageFrame handle the menu and acts on the row
 * number it returns. Opening the camera or character page from the wheel records the options state
 * in returnState, and going back from a page reads that field to decide which menu reopens. Camera
 * and layer choices go straight into the level record, while AI choices go into the gizmo the
 * player has targeted.
 */
#include "game/builder/BuilderSettings.h"

#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderKeyboard.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPieceOps.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderSurface.h"
#include "game/builder/BuilderUndo.h"
#include "game/builder/BuilderWheels.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoObstacle.h"
#include "game/levels/GameWorld.h"

#include <cstring>

namespace {

constexpr int32_t kCameraRows = 12;
// Indexed by row minus 81, so row 81 stands for option 7 and row 85 for option 3. Each option from
// 0 to 11 appears once, which lets the two lookups below undo each other.
constexpr uint8_t kCameraOptions[kCameraRows] = {7, 6, 8, 4, 3, 5, 1, 0, 2, 10, 9, 11};

uint8_t* CameraLayout()
{
    // Static because menuLayout keeps a pointer to it after this returns. Every call writes the
    // same bytes, so players can share it.
    static uint8_t layout[3 * kCameraRows];
    for (int32_t i = 0; i < kCameraRows; ++i) {
        layout[3 * i] = static_cast<uint8_t>(81 + i);
        layout[3 * i + 1] = 255;
        layout[3 * i + 2] = 1;
    }
    return layout;
}

BuilderLevelRecord* Record(WorldInfo* w) { return Builder_LevelRecord(w); }

void Feedback(CharacterInstance* c, int32_t sound)
{
    Builder_Sound(sound);
    Builder_Rumble(c, 2);
}

void OpenCameraPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p)
{
    b->menuCommand[p] = 27;
    b->returnState[p] = kBuilderStateOptions;
    Builder_EnterPage(b, c, p, kBuilderStateCamera, nullptr);
    b->menuLayout[p] = CameraLayout();
    b->menuCount[p] = kCameraRows;
    std::memset(b->available[p], 1, sizeof b->available[p]);
    b->layoutShape[p][0] = 0;
    b->layoutShape[p][1] = 3;
    const BuilderLevelRecord* r = Record(w);
    // The cursor counts entries from 0: stored option 3 is row 85, giving cursor 4. An option
    // missing from the table falls back to row 88, cursor 7.
    b->pageCursor[p] = r ? Builder_CameraRowOfOption(r->levelOption) - 81 : 0;
    Feedback(c, 69);
}

// The player-character page over the level's character table, its cursor on
// the record's character of that player (0 when not listed).
void OpenCharacterPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c, int32_t p, int32_t row)
{
    b->menuLayout[p] = nullptr; // the page's entries are the table's characters, not item rows
    b->menuCount[p] = w ? w->builderCharacterCount : 0;
    b->layoutShape[p][0] = 0;
    b->layoutShape[p][1] = 0;
    // Row 15 or 16 is kept as the page's command, so the page still knows which player's character
    // is being chosen.
    b->menuCommand[p] = static_cast<uint8_t>(row);
    b->returnState[p] = kBuilderStateOptions;
    Builder_EnterPage(b, c, p, kBuilderStateCharacters, nullptr);
    const BuilderLevelRecord* r = Record(w);
    const int32_t at = r ? Builder_LevelCharacterPosition(w, row == 15 ? r->player1Character : r->player2Character) : -1;
    b->pageCursor[p] = at < 0 ? 0 : at;
    Feedback(c, 69);
    Builder_BlendCamera(c, 0.75f);
}

// Both test characters must be set for the level to be tried.
bool CharactersChosen(const BuilderLevelRecord* r) { return r && r->player1Character >= 0 && r->player2Character >= 0; }

} // namespace

// A row outside 81 to 92 gives option 0, the same option as row 88.
int32_t Builder_CameraOptionOfRow(int32_t row) { return row >= 81 && row <= 92 ? kCameraOptions[row - 81] : 0; }

int32_t Builder_CameraRowOfOption(int32_t option)
{
    for (int32_t i = 0; i < kCameraRows; ++i)
        if (kCameraOptions[i] == option)
            return 81 + i;
    return 88;
}

// Back reopens the menu named by returnState, or closes the menu when it names none of the four.
// Any other result is treated as a wheel row, and unknown rows do nothing.
void Builder_OptionsWheelPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    const int32_t row = Builder_PageFrame(b, c, p, -102, false, "BUILDER_BACK", "BUILDER_SELECT");
    if (row == kBuilderPageBack) {
        b->targetPiece[p] = nullptr;
        switch (b->returnState[p]) {
        case kBuilderStatePaletteWheel: Builder_OpenPaletteMenu(b, c); break;
        case kBuilderStateBasePlates: Builder_OpenBasePlateMenu(b, c, 70); break;
        case kBuilderStateCategories: Builder_OpenCategoryPage(b, c, 70); break;
        case kBuilderStateLandscape: Builder_OpenLandscapeMenu(b, c, 70); break;
        default: Builder_CloseMenu(b, c, p, 0, true); break;
        }
        return;
    }
    switch (row) {
    case 15:
    case 16: OpenCharacterPage(b, w, c, p, row); break;
    case 17:
        // The test starts only when a record exists and both character ids are 0 or more;
        // otherwise the press is refused and the wheel stays as it is.
        if (CharactersChosen(Record(w))) {
            Builder_StartTestPlay(b, w, nullptr, 1);
            Builder_Rumble(c, 2);
        } else {
            Builder_Refuse(c, true);
        }
        break;
    case 18: Builder_OpenLayerPage(b, c, b->menuLayout[p], Record(w)); break;
    case 19:
    case 20:
        // Rows 19 and 20 share everything but the state they enter and this request, which is
        // raised before the commit state is set.
        if (row == 19)
            b->autoRequest = 1;
        Builder_SetPlayerState(b, c, row == 19 ? kBuilderStateCommitWait : kBuilderStateReload);
        Feedback(c, 69);
        Builder_BlendCamera(c, 0.75f);
        break;
    case 21: Builder_ResetLevel(b, w); break;
    case 22: Builder_MenuUndo(b, w, c, kBuilderStateOptions); break;
    case 23: Builder_MenuRedo(b, w, c, kBuilderStateOptions); break;
    case 27: OpenCameraPage(b, w, c, p); break;
    case 29: Builder_OpenKeyboard(b, c, kBuilderNameRow, Record(w)); break;
    default: break;
    }
}

// A choice leaves the page open, so several cameras can be tried in turn; only back leaves it.
void Builder_CameraPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    const int32_t row = Builder_PageFrame(b, c, p, 0, true, "BUILDER_BACK", "BUILDER_SELECT");
    if (row == kBuilderPageBack) {
        if (b->returnState[p] == kBuilderStateOptions)
            Builder_OpenOptionsMenu(b, c, 0, 70);
        else
            Builder_CloseMenu(b, c, p, 0, true);
    } else if (row >= 81 && row <= 92) {
        Builder_Sound(69);
        // Without a record the sound still plays but nothing is stored and the camera does not
        // blend.
        if (BuilderLevelRecord* r = Record(w)) {
            r->levelOption = static_cast<uint8_t>(Builder_CameraOptionOfRow(row));
            Builder_BlendCamera(c, 0.75f);
        }
    }
}

void Builder_LayerPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    const int32_t row = Builder_PageFrame(b, c, p, 0, true, "BUILDER_BACK", "BUILDER_SELECT");
    // Nothing chosen this frame must return here, because the code after the branches leaves the
    // page.
    if (row == kBuilderPageNothing)
        return;
    if (row == kBuilderPageBack) {
        Builder_Sound(70);
    } else if (row >= 76 && row <= 80) {
        Builder_Sound(69);
        // Indexed by row minus 76, and not in numeric order: row 78 stores 4 and row 80 stores 2.
        static constexpr uint8_t kLayers[5] = {0, 1, 4, 3, 2};
        if (BuilderLevelRecord* r = Record(w)) {
            r->sessionOption = kLayers[row - 76];
            // The live surface default is changed together with the record, so the two agree
            // without a reload.
            gBuilderSurface.defaultKind = r->sessionOption;
        }
    } else {
        return;
    }
    // Back and a layer choice both arrive here, so either one returns to the menu the page was
    // opened from.
    if (b->returnState[p] == kBuilderStateOptions)
        Builder_OpenOptionsMenu(b, c, 0, 70);
    else if (b->returnState[p] == kBuilderStateLandscape)
        Builder_OpenLandscapeMenu(b, c, 70);
    else
        Builder_CloseMenu(b, c, p, 0, false);
}

void Builder_AIPage(BuilderEditor* b, WorldInfo* w, CharacterInstance* c)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    GizmoBase* target = b->targetGizmo[p];
    // With no target there is nothing to edit, so the page closes before any input is read.
    if (!target) {
        Builder_CloseMenu(b, c, p, 0, false);
        return;
    }
    const int32_t row = Builder_PageFrame(b, c, p, 0, true, "BUILDER_BACK", "BUILDER_SELECT");
    if (row == kBuilderPageBack) {
        Builder_ReopenPieceMenu(b, w, c, target, 70, b->menuCommand[p]);
        return;
    }
    if (row < 135 || row > 144)
        return;
    Builder_Sound(69);
    bool changed = false;
    auto* obstacle = dynamic_cast<GizmoObstacle*>(target);
    // The cast yields null for other gizmo types. Those, and obstacles of another kind, leave
    // changed false and end with sound 71.
    if (obstacle && obstacle->kind == 10) {
        // Rows 135 to 140 set byte 0 to 0 through 5, and rows 141 to 144 set byte 1 to 0 through
        // 3. Row 136 therefore writes 1 to byte 0.
        int8_t& value = row <= 140 ? obstacle->kind10Bytes[0] : obstacle->kind10Bytes[1];
        const auto chosen = static_cast<int8_t>(row <= 140 ? row - 135 : row - 141);
        // Compared before the write, since afterwards the two would be equal and every choice
        // would look unchanged.
        changed = value != chosen;
        value = chosen;
    }
    Builder_Refuse(c, false);
    Builder_Sound(changed ? 69 : 71);
}
