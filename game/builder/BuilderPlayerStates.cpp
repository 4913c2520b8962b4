/*
 * Keeps the builder state of each player and drives what hangs on it: the open menu page, the
 * character's action and animation, and its walking velocity. A page opener puts a table of
 * three-byte entries into the player's slot of BuilderEditor, enters the page's state, which also
 * ends the character's action and sets the menu anchor, and then places the cursor or the wheel
 * rows, on most pages from the player's page history. Builder_UpdatePlayerAnim chooses an
 * animation from the state and the stick, and Builder_ActionHandler takes its speed from the
 * animation that is playing. The state lives in arrays indexed by player slot, so a character has
 * to pass Builder_PlayerSlot before they are touched.
 */
#include "game/builder/BuilderPlayerStates.h"
#include "game/builder/BuilderLevelFile.h"
#include "game/characters/ControlSwap.h"

#include "game/actions/ActionTypes.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderGrid.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPages.h"
#include "game/builder/BuilderPlayerServices.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/gizmos/GizmoBase.h"
#include "game/characters/ActionBlock.h"
#include "game/actions/ActionYaw.h"

#include <cmath>
#include <cstring>

namespace {

// The column of entries on pages that are plain lists. Builder_RestorePageMemory looks at columns
// 0 to 7 only, so such an entry belongs to no wheel column.
constexpr uint8_t kList = 255;
// A bit of the action type's flags: a character whose action type has it loses the action once the
// player roams.
constexpr uint32_t kBuilderActionRow = 0x1000;
// A bit of the running action's own flag word, not of the action type's flags as above.
constexpr uint32_t kActionPickUpBit = 0x200;

// Page layouts: {command, column, 1}.
#define E(command, column) command, column, 1
// The last three commands run downwards. Builder_OpenLayerPage finds the row by its command, so a
// record's layer is not itself the row rule.
const uint8_t kLayerPage[] = {E(76, kList), E(77, kList), E(80, kList), E(79, kList), E(78, kList)};
const uint8_t kCategoryWheel[] = {E(153, 0), E(157, 6), E(158, 2), E(159, 4), E(22, 7), E(23, 1)};
const uint8_t kPaletteWheel[] = {E(153, 0), E(146, 1), E(147, 2), E(148, 3),
                                 E(149, 4), E(150, 5), E(151, 6), E(152, 7)};
// The save command (19) comes last so that the first 8 entries are the wheel without it.
const uint8_t kOptionsWheel[] = {E(29, 5), E(15, 2), E(16, 2), E(21, 6), E(27, 3),
                                 E(17, 0), E(22, 7), E(23, 1), E(19, 4)};
const uint8_t kAIMovementPage[] = {E(135, kList), E(136, kList), E(137, kList),
                                   E(138, kList), E(139, kList), E(140, kList)};
const uint8_t kAIReactionPage[] = {E(141, kList), E(142, kList), E(143, kList), E(144, kList)};
const uint8_t kBasePlateWheel[] = {E(153, 0), E(154, 6), E(155, 2), E(156, 4), E(22, 7), E(23, 1)};
// Several entries may share a column: column 2 holds commands 65 to 68, which become its rows 1 to
// 4 in table order.
const uint8_t kLandscapeWheel[] = {E(65, 2), E(66, 2), E(67, 2), E(68, 2), E(69, 6), E(70, 6), E(71, 6),
                                   E(72, 6), E(73, 4), E(74, 3), E(75, 5), E(22, 7), E(23, 1), E(153, 0)};
#undef E

constexpr int32_t Count(const uint8_t* layout, size_t bytes) { return layout ? static_cast<int32_t>(bytes / 3) : 0; }
// Expands to two arguments, the table and its entry count: the 15 bytes of kLayerPage give 5. It
// needs the array itself, since sizeof of a pointer would count the pointer's bytes.
#define LAYOUT(table) table, Count(table, sizeof table)


int32_t Anim(int32_t role) { return Builder_AnimId(role); }
bool HasAnim(CharacterInstance* c, int32_t anim) { return Builder_HasAnim(c, anim); }
void PlayAnim(CharacterInstance* c, int32_t anim, float) { Builder_PlayAnim(c, anim); }

// Keeps the pointer, not a copy, so a layout has to outlive the page that shows it; the static
// tables do. The whole availability row goes back to 1, which wipes what the filter left for an
// earlier page.
void SetLayout(BuilderEditor* b, int32_t p, const uint8_t* layout, int32_t count)
{
    b->menuLayout[p] = layout;
    b->menuCount[p] = count;
    std::memset(b->available[p], 1, sizeof b->available[p]);
}

// Works on the layout, count and availability that SetLayout stored, so it has to run after it.
void Filter(BuilderEditor* b, int32_t p)
{
    const int32_t n = Builder_FilterWheel(b, p, b->menuLayout[p], b->menuCount[p], b->available[p], 0,
                                          b->pageScratch[p], &b->pageCursor[p]);
    (void)n; // the icon-menu record that shows the filtered wheel is not part of this game yet
}

} // namespace

void Builder_EnterPage(BuilderEditor* b, CharacterInstance* c, int32_t p, int32_t state, const float* anchorPoint)
{
    // Ends the running action; Builder_UpdatePlayerAnim starts none while a page state (2 to 16)
    // lasts.
    Builder_SetCharacterAction(c, -1);
    Builder_SetPlayerState(b, c, state);
    b->editRamp[p] = 0.0f;
    if (anchorPoint) {
        float screen[3] = {};
        // When the player has no view, the anchor keeps the value it had before.
        if (Builder_ProjectToView(p, anchorPoint, screen))
            std::memcpy(b->menuAnchor[p], screen, sizeof screen);
    } else {
        Builder_MenuPoint(c, b->menuAnchor[p]);
    }
    // Has to follow Builder_SetPlayerState, which clears this very bit.
    b->menuOpenBits = static_cast<uint16_t>(b->menuOpenBits | (1u << p));
}

namespace {

// Searches only the used part of the player's history and returns a pointer into it, so writing
// through the result changes the remembered page. Null means the page was never recorded.
BuilderPageMemory* FindMemory(BuilderEditor* b, int32_t p, int32_t pageId)
{
    for (int32_t i = 0; i < b->historyCount[p]; ++i)
        if (b->history[p][i].pageId == pageId)
            return &b->history[p][i];
    return nullptr;
}

} // namespace

// Turns remembered commands back into rows. For each column it walks the current layout, counts
// the entries of that column and stops at the remembered command: with the landscape layout and 67
// remembered for column 2, it passes 65 and 66 and gives row 3. The layout must already be set.
void Builder_RestorePageMemory(BuilderEditor* b, int32_t p, int32_t pageId)
{
    const BuilderPageMemory* memory = FindMemory(b, p, pageId);
    b->pageCursor[p] = -1;
    for (int32_t& w : b->wheelSelection[p])
        w = -1;
    b->wheelHover[p] = 0;
    for (int32_t column = 0; column < 8; ++column) {
        // Rows count from 1. The first row also serves when nothing is remembered or the
        // remembered command is not in this column.
        int32_t row = 1;
        if (memory) {
            int32_t position = 0;
            for (int32_t i = 0; i < b->menuCount[p]; ++i) {
                const uint8_t* e = b->menuLayout[p] + 3 * i;
                if (e[1] != column)
                    continue;
                ++position;
                if (e[0] == memory->columns[column]) {
                    row = position;
                    break;
                }
            }
        }
        b->wheelRows[p][column] = row;
    }
}

namespace {

// The rumble comes even when the sound is -1, so a caller that wants neither has to skip the call.
void Feedback(CharacterInstance* c, int32_t sound)
{
    Builder_Sound(sound);
    Builder_Rumble(c, 2);
}

// The wheel pages that share every opening step.
void OpenWheel(BuilderEditor* b, CharacterInstance* c, int32_t state, const uint8_t* layout, int32_t count,
               int32_t pageId, int32_t sound)
{
    const int32_t p = Builder_PlayerSlot(c);
    if (!b || p < 0)
        return;
    // The layout goes in first because the filter and the page memory both read it from the
    // editor. The memory comes after the filter, which is handed the same cursor, and leaves that
    // cursor at -1.
    SetLayout(b, p, layout, count);
    Filter(b, p);
    Builder_EnterPage(b, c, p, state, nullptr);
    Builder_RestorePageMemory(b, p, pageId);
    Feedback(c, sound);
}

} // namespace

// Guards the per-player arrays: a null character, index -1 and index 2 all come out as -1, and
// callers stop there.
int32_t Builder_PlayerSlot(const CharacterInstance* character)
{
    if (!character)
        return -1;
    const int32_t p = character->playerIndex;
    return p >= 0 && p < kBuilderPlayers ? p : -1;
}

// These ids are looked up by name on each call, and a row that is absent gives -1, the same value
// as a character without an action. Comparisons have to rule out -1 first.
int32_t Builder_ActionBuilder() { return ActionType_FindByName("Builder"); }
int32_t Builder_ActionPlace() { return ActionType_FindByName("Builder_Place"); }
int32_t Builder_ActionTarget() { return ActionType_FindByName("Builder_Action_Target"); }
int32_t Builder_ActionPushWall() { return ActionType_FindByName("BuilderPushWall"); }

int16_t Builder_CurrentAction(const CharacterInstance* character) { return character ? character->typeBlock.action.id : -1; }

void Builder_SetCharacterAction(CharacterInstance* character, int32_t action)
{
    if (character)
        Character_SetAction(&character->typeBlock.action, static_cast<int16_t>(action));
}

// Sets the state and clears what belonged to the former one. It leaves the character's action
// running, which Builder_EnterPage ends separately, and it changes nothing for a character without
// a slot.
void Builder_SetPlayerState(BuilderEditor* builder, CharacterInstance* character, int32_t state)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    builder->playerState[p] = static_cast<uint8_t>(state);
    if (state == kBuilderStateRoaming)
        Character_ResetControlFlags(character);
    // The other states keep the target, which the AI page and the pick-up still work on.
    if (state == kBuilderStateOptions || state == kBuilderStatePlayMenu) {
        builder->targetGizmo[p] = nullptr;
        builder->targetPiece[p] = nullptr;
        builder->hoverGizmo[p] = nullptr;
        builder->hoverFade[p][0] = builder->hoverFade[p][1] = 0.0f;
    }
    // The character's use word goes, and it is marked as no longer using anything.
    character->actionGizmo = nullptr;
    // Flags 0x0A00 become 0x1200: bit 0x800 goes, 0x1000 comes, and the rest, such as the pick-up
    // bit 0x200, stays.
    character->typeBlock.action.flags = (character->typeBlock.action.flags & ~0x800u) | 0x1000u;
    builder->menuOpenBits = static_cast<uint16_t>(builder->menuOpenBits & ~(1u << p));
}

// An active tutorial gives 0 before anything else. In mode 1 the wheel pages 8, 13, 14 and 15 give
// 2 and the other pages 0; beyond that, 1 means roaming or a character whose index is -1. The
// character must not be null, since its index is read directly.
int32_t Builder_PlayerStateClass(BuilderEditor* builder, CharacterInstance* character)
{
    if (builder && builder->tutorialActive)
        return 0;
    const int32_t p = Builder_PlayerSlot(character);
    const int32_t state = p >= 0 && builder ? builder->playerState[p] : -1;
    if (gBuilderMode == 1 && state >= 2 && state <= 16)
        return state == 8 || state == 13 || state == 14 || state == 15 ? 2 : 0;
    return character->playerIndex == -1 || state == kBuilderStateRoaming ? 1 : 0;
}

// Busy in mode 1 means a menu page, an adjusting state (19 to 22) or the target action. Carrying
// alone is not busy, and an active tutorial makes no difference here.
int32_t Builder_IsPlayerBusy(const BuilderEditor* builder, const CharacterInstance* character)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0 || gBuilderMode != 1)
        return 0;
    const int32_t state = builder->playerState[p];
    if (state >= 2 && state <= 16)
        return 1;
    // Without the first test, a character with no action would match a target action that is
    // absent from the table.
    if (character->typeBlock.action.id != -1 && character->typeBlock.action.id == Builder_ActionTarget())
        return 1;
    return state >= kBuilderStateRaise && state <= kBuilderStateStretch ? 1 : 0;
}

// Brings the action in line with the state first, and only then picks an animation, since only the
// "Builder" action is animated here.
void Builder_UpdatePlayerAnim(BuilderEditor* builder, CharacterInstance* character)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    int32_t state = builder->playerState[p];
    if (state == kBuilderStateUnset) {
        Builder_SetCharacterAction(character, -1);
        builder->playerState[p] = kBuilderStateRoaming;
        state = kBuilderStateRoaming;
    }
    const int16_t action = character->typeBlock.action.id;
    if (state == kBuilderStateRoaming && action != -1 && (ActionType_Get(action)->flags & kBuilderActionRow))
        Builder_SetCharacterAction(character, -1);
    const bool menu = state >= 2 && state <= 16;
    const int32_t builderAction = Builder_ActionBuilder();
    // Reads the action id afresh, as the steps above may have just ended it. A player with a
    // target gets no "Builder" action from here.
    if (state != kBuilderStateRoaming && !menu && character->typeBlock.action.id == -1 && !builder->targetGizmo[p])
        Builder_SetCharacterAction(character, builderAction);
    // A character in another action, such as the one Builder_PickUpPiece starts, keeps its
    // animation. The -1 test stops a missing row from matching a character with no action.
    if (builderAction == -1 || character->typeBlock.action.id != builderAction)
        return;
    const float m = Builder_StickMagnitude(character);
    if (state != kBuilderStateCarrying) {
        if (m <= 0.0f) {
            PlayAnim(character, Anim(kBuilderAnimStand), 1.0f);
            return;
        }
        float speeds[3] = {};
        Builder_Speeds(character, speeds);
        const int32_t walk = Anim(kBuilderAnimWalk), jog = Anim(kBuilderAnimJog);
        // The changes lie halfway between neighbouring speeds. With speeds 1, 3 and 5 the walk
        // lasts up to 2, the jog up to 4 and the run takes over beyond; an exact half stays with
        // the slower one. An animation the definition lacks passes the choice on to the next
        // faster one.
        if (HasAnim(character, walk) && m <= (speeds[0] + speeds[1]) * 0.5f)
            PlayAnim(character, walk, 1.0f);
        else if (HasAnim(character, jog) && m <= (speeds[1] + speeds[2]) * 0.5f)
            PlayAnim(character, jog, 1.0f);
        else
            PlayAnim(character, Anim(kBuilderAnimRun), 1.0f);
    } else if (character->typeBlock.action.subState == 0) {
        // While carrying, the stick only decides between walking and standing. In a substate other
        // than 0 the animation already playing is left alone.
        PlayAnim(character, Anim(m > 0.0f ? kBuilderAnimCarryWalk : kBuilderAnimCarryStand), 1.0f);
    }
}

uint32_t Builder_ActionHandler(CharacterInstance* character, uint16_t yaw, GamePadState*, float speed, float*)
{
    // Cleared before any test, so that each early return leaves the character without horizontal
    // speed. The vertical part is not touched.
    character->desiredVelocity[0] = character->desiredVelocity[2] = 0.0f;
    if (speed <= 0.0f)
        return kActionHandled;
    const int32_t p = Builder_PlayerSlot(character);
    BuilderEditor* builder = theBuilderEditor;
    float speeds[3] = {};
    Builder_Speeds(character, speeds);
    float v = speed;
    uint16_t heading = yaw;
    if (builder && p >= 0 && builder->playerState[p] == kBuilderStateCarrying) {
        if (character->typeBlock.action.subState == 2)
            return kActionHandled;
        v = Builder_AnimZSpeed(character, Anim(kBuilderAnimCarryWalk));
        // A carry walk without a speed of its own moves at the run speed.
        if (!(v > 0.0f))
            v = speeds[2];
        // While carrying, the character moves along its own target yaw and not along the yaw
        // passed in.
        heading = character->targetYaw;
    } else {
        const int32_t current = Builder_CurrentAnim(character);
        // With no animation playing (-1) the speed passed in stays; any animation other than walk
        // and jog moves at the run speed.
        if (current >= 0)
            v = current == Anim(kBuilderAnimWalk) ? speeds[0] : current == Anim(kBuilderAnimJog) ? speeds[1] : speeds[2];
    }
    if (v <= 0.0f)
        return kActionHandled;
    // A full turn is 65536: yaw 0 points along +Z, 0x4000 along +X and 0x8000 along -Z.
    const float angle = static_cast<float>(heading) * (6.2831853f / 65536.0f);
    character->desiredVelocity[0] = std::sin(angle) * v;
    character->desiredVelocity[2] = std::cos(angle) * v;
    return kActionHandled;
}

int32_t Builder_PickUpPiece(BuilderEditor* builder, CharacterInstance* character, uint8_t mode)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (mode == 0 || !builder || p < 0)
        return 0;
    Builder_SetCharacterAction(character, Builder_ActionPlace());
    // Written directly and not through Builder_SetPlayerState, so the opening bit and the use
    // flags stay as they are.
    builder->playerState[p] = kBuilderStateCarrying;
    GizmoBase* target = builder->targetGizmo[p];
    const int32_t stretch = target ? target->GetStretchProperty() : -1;
    // Starts from the piece's present stretch, or from 0 when it has no stretch property or there
    // is no target.
    builder->adjustValue[p] = stretch != -1 ? target->GetProperty(stretch) : 0.0f;
    const int32_t pickUp = Anim(kBuilderAnimPickUp);
    float speed = 1.0f;
    if (HasAnim(character, pickUp) && !Builder_AnimLoops(character, pickUp))
        speed = Builder_AnimTime(character, pickUp);
    PlayAnim(character, pickUp, speed);
    // Scaled by its own time, the animation lasts one second: the action's length.
    character->typeBlock.action.value = 1.0f;
    character->typeBlock.action.flags |= kActionPickUpBit;
    character->typeBlock.action.mode = mode;
    // Without a target the pick-up still succeeds, but no hold point or yaw is stored.
    if (!target)
        return 1;
    float P[3];
    Builder_GetPivot(builder, target, P);
    const uint16_t yaw = Action_YawTowards(P[0] - character->position[0], P[2] - character->position[2]);
    if (!Builder_YawLocked(character))
        character->targetYaw = yaw;
    // These three fields carry the piece's pivot here, a world position and not a velocity.
    character->typeBlock.action.velocityX = P[0];
    character->typeBlock.action.targetY = P[1];
    character->typeBlock.action.velocityZ = P[2];
    character->typeBlock.action.angles[0] = target->angleY; // the hold yaw
    character->typeBlock.action.remaining = 2.0e6f;         // held until put down
    return 1;
}

void Builder_OpenLayerPage(BuilderEditor* builder, CharacterInstance* character, const uint8_t* fromLayout,
                           const BuilderLevelRecord* record)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    // The page it is opened from is the player's current page: its count bounds the cursor.
    const int32_t cursor = builder->pageCursor[p];
    // Has to happen before SetLayout, which replaces the count that bounds the cursor. A cursor
    // outside the page leaves the former command in place.
    if (fromLayout && cursor >= 0 && cursor < builder->menuCount[p])
        builder->menuCommand[p] = fromLayout[3 * cursor];
    // Kept before Builder_EnterPage overwrites the state.
    builder->returnState[p] = builder->playerState[p];
    SetLayout(builder, p, LAYOUT(kLayerPage));
    Builder_EnterPage(builder, character, p, kBuilderStateLayer, nullptr);
    builder->layoutShape[p][0] = 1;
    builder->layoutShape[p][1] = 0;
    int32_t position = 0;
    if (record) {
        static const uint8_t kLayerCommands[5] = {76, 77, 80, 79, 78};
        const uint8_t layer = record->sessionOption;
        // Layer 4 gives command 78, which sits in row 4; layer 0 or one above 4 falls back to
        // command 76 in row 0.
        const uint8_t command = layer >= 1 && layer <= 4 ? kLayerCommands[layer] : 76;
        position = -1;
        for (int32_t i = 0; i < builder->menuCount[p]; ++i)
            if (kLayerPage[3 * i] == command)
                position = i;
    }
    builder->pageCursor[p] = position;
    Feedback(character, 69);
}

void Builder_OpenCategoryPage(BuilderEditor* builder, CharacterInstance* character, int32_t sound)
{
    OpenWheel(builder, character, kBuilderStateCategories, LAYOUT(kCategoryWheel), -105, sound);
}

// Stores the cursor in the page's history entry when one is given, then opens at whatever the
// history holds. A cursor of -1 only recalls, and a player without a copy entry stores nothing.
void Builder_OpenListPage(BuilderEditor* builder, CharacterInstance* character, int32_t pageId, int32_t count,
                          int32_t cursor, uint8_t menu, int32_t sound)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    Feedback(character, sound);
    Builder_SetPlayerState(builder, character, kBuilderStatePalette);
    builder->editRamp[p] = 0.0f;
    Builder_MenuPoint(character, builder->menuAnchor[p]);
    builder->menuOpenBits = static_cast<uint16_t>(builder->menuOpenBits | (1u << p));
    if (cursor != -1 && builder->copyEntry[p]) {
        BuilderPageMemory* memory = FindMemory(builder, p, pageId);
        // A full history takes no new page, while pages already in it can still be updated.
        if (!memory && builder->historyCount[p] < kBuilderHistory)
            memory = &builder->history[p][builder->historyCount[p]++];
        if (memory) {
            memory->pageId = pageId;
            memory->cursor = cursor;
            // No command byte equals 0xFFFF, so an entry of a list page never selects a wheel row.
            for (uint16_t& c : memory->columns)
                c = 0xFFFF;
        }
    }
    const BuilderPageMemory* memory = FindMemory(builder, p, pageId);
    int32_t remembered = memory ? memory->cursor : 0;
    // A list may have shrunk since: a remembered 7 with 5 entries opens at 0, as does an empty
    // list.
    if (remembered >= count)
        remembered = 0;
    builder->pageCursor[p] = remembered;
    builder->paletteMenu[p] = menu;
}

void Builder_OpenPaletteMenu(BuilderEditor* builder, CharacterInstance* character)
{
    OpenWheel(builder, character, kBuilderStatePaletteWheel, LAYOUT(kPaletteWheel), -103, 69);
}

void Builder_OpenOptionsMenu(BuilderEditor* builder, CharacterInstance* character, int32_t, int32_t sound)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    const bool noSave = Builder_CannotSave(builder) != 0;
    // A count of 8 cuts off the last entry of the table, the save command.
    SetLayout(builder, p, kOptionsWheel, noSave ? 8 : 9);
    Builder_EnterPage(builder, character, p, kBuilderStateOptions, nullptr);
    Builder_RestorePageMemory(builder, p, -102);
    builder->layoutShape[p][0] = builder->layoutShape[p][1] = 0;
    builder->layoutDirty = 1;
    if (sound != -1)
        Feedback(character, sound);
}

void Builder_OpenAIPage(BuilderEditor* builder, CharacterInstance* character)
{
    const int32_t p = Builder_PlayerSlot(character);
    if (!builder || p < 0)
        return;
    builder->returnState[p] = builder->playerState[p];
    // The command chosen on the former page decides: 133 opens the movement page, any other the
    // reaction page.
    if (builder->menuCommand[p] == 133)
        SetLayout(builder, p, LAYOUT(kAIMovementPage));
    else
        SetLayout(builder, p, LAYOUT(kAIReactionPage));
    float anchor[3] = {};
    if (builder->targetGizmo[p])
        Builder_GetPivot(builder, builder->targetGizmo[p], anchor);
    // With a target the page is anchored at its pivot, otherwise at the character's menu point.
    // The target is still there afterwards, since this state does not drop it.
    Builder_EnterPage(builder, character, p, kBuilderStateAI, builder->targetGizmo[p] ? anchor : nullptr);
    builder->layoutShape[p][0] = builder->layoutShape[p][1] = 0;
    builder->pageCursor[p] = 0;
    Builder_Rumble(character, 2);
    Builder_Sound(69);
}

void Builder_OpenBasePlateMenu(BuilderEditor* builder, CharacterInstance* character, int32_t sound)
{
    OpenWheel(builder, character, kBuilderStateBasePlates, LAYOUT(kBasePlateWheel), -104, sound);
}

void Builder_OpenLandscapeMenu(BuilderEditor* builder, CharacterInstance* character, int32_t sound)
{
    // Its memory is the selection wheel's own page -102, kept with the builder's.
    OpenWheel(builder, character, kBuilderStateLandscape, LAYOUT(kLandscapeWheel), -102, sound);
}
