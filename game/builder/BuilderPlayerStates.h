#pragma once

// The builder state of each player (1 roaming, 2-16 menu pages, 17 carrying,
// 18 pointing, 19-22 adjusting, 23 waiting for the commit, 24 reloading),
// the tests the character code makes of it, the builder character's action
// and animation, and the openers of the menu pages.

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct GamePadState;
struct BuilderLevelRecord;
class BuilderEditor;

enum BuilderState : uint8_t {
    kBuilderStateUnset = 0,
    kBuilderStateRoaming = 1,
    kBuilderStatePalette = 2,
    kBuilderStateChange = 3,
    kBuilderStateActionMenu = 4,
    kBuilderStateItems = 5,
    kBuilderStateCharacters = 6,
    kBuilderStateOptions = 7,
    kBuilderStateLandscape = 8,
    kBuilderStateLayer = 9,
    kBuilderStateKeyboard = 10,
    kBuilderStateCamera = 11,
    kBuilderStateAI = 12,
    kBuilderStatePaletteWheel = 13,
    kBuilderStateBasePlates = 14,
    kBuilderStateCategories = 15,
    kBuilderStatePlayMenu = 16,
    kBuilderStateCarrying = 17,
    kBuilderStatePointing = 18,
    kBuilderStateRaise = 19,
    kBuilderStateNudge = 20,
    kBuilderStateRotate = 21,
    kBuilderStateStretch = 22,
    kBuilderStateCommitWait = 23,
    kBuilderStateReload = 24,
};

// The character's builder slot, 0 or 1; -1 for anything else.
int32_t Builder_PlayerSlot(const CharacterInstance* character);
// Action ids of the builder rows, by name in the action table (-1 absent).
int32_t Builder_ActionBuilder();
int32_t Builder_ActionPlace();
int32_t Builder_ActionTarget();
int32_t Builder_ActionPushWall();
int16_t Builder_CurrentAction(const CharacterInstance* character);
void Builder_SetCharacterAction(CharacterInstance* character, int32_t action);

void Builder_SetPlayerState(BuilderEditor* builder, CharacterInstance* character, int32_t state);
// 0, 1 or 2 (a wheel page) for the player-slot code.
int32_t Builder_PlayerStateClass(BuilderEditor* builder, CharacterInstance* character);
int32_t Builder_IsPlayerBusy(const BuilderEditor* builder, const CharacterInstance* character);
void Builder_UpdatePlayerAnim(BuilderEditor* builder, CharacterInstance* character);
// The handler of the "Builder" action row.
uint32_t Builder_ActionHandler(CharacterInstance* character, uint16_t yaw, GamePadState* pad, float speed,
                               float blendRates[3]);
// Takes the player's target piece up (mode 1 itself, 3 a copy); 0 for mode 0.
int32_t Builder_PickUpPiece(BuilderEditor* builder, CharacterInstance* character, uint8_t mode);

// The opening steps every page shares: the character's action ends, the
// state is set, the anchor is the character's menu point (or anchorPoint
// projected into the player's view) and the player's opening bit is set.
void Builder_EnterPage(BuilderEditor* builder, CharacterInstance* character, int32_t playerSlot, int32_t state,
                       const float* anchorPoint);
// The wheel's selection from the history entry of the page (every column on
// its first row when the page was never left).
void Builder_RestorePageMemory(BuilderEditor* builder, int32_t playerSlot, int32_t pageId);

// Page openers.
void Builder_OpenLayerPage(BuilderEditor* builder, CharacterInstance* character, const uint8_t* fromLayout,
                           const BuilderLevelRecord* record);
void Builder_OpenCategoryPage(BuilderEditor* builder, CharacterInstance* character, int32_t sound);
void Builder_OpenListPage(BuilderEditor* builder, CharacterInstance* character, int32_t pageId, int32_t count,
                          int32_t cursor, uint8_t menu, int32_t sound);
void Builder_OpenPaletteMenu(BuilderEditor* builder, CharacterInstance* character);
void Builder_OpenOptionsMenu(BuilderEditor* builder, CharacterInstance* character, int32_t cursor, int32_t sound);
void Builder_OpenAIPage(BuilderEditor* builder, CharacterInstance* character);
void Builder_OpenBasePlateMenu(BuilderEditor* builder, CharacterInstance* character, int32_t sound);
void Builder_OpenLandscapeMenu(BuilderEditor* builder, CharacterInstance* character, int32_t sound);
