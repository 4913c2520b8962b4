#pragma once

// The builder's menu pages and the HUD and tutorial calls the player update
// makes. Each page handler runs one frame of its page for the character;
// those answering int32_t report whether they moved, placed or re-targeted a
// piece (the frame is then handled).

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
class GizmoBase;
class BuilderEditor;

// The radial selector's command filter: writes into out the entries of
// layout (3-byte entries) whose commands the availability row allows, sets
// *position to the filtered position of command findId (-1 absent) and
// answers the filtered count.
int32_t Builder_FilterWheel(BuilderEditor* builder, int32_t playerSlot, const uint8_t* layout, int32_t count,
                            const uint8_t* available, int32_t findId, uint8_t* out, int32_t* position);
// Enters the builder's editing for the level (reload 1: after a reload).
void Builder_Enter(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, int32_t reload);
void Builder_StartTestPlay(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character, int32_t mode);
void Builder_ShowHoldPrompt(CharacterInstance* character, int32_t kind);
void Builder_ShowPieceMarker(CharacterInstance* character, GizmoBase* gizmo, int32_t fading, float first, float second);
void Builder_TutorialHint(BuilderEditor* builder, CharacterInstance* character);
// Puts back or drops the piece the player carries.
void Builder_CancelHeldPiece(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
void Builder_OpenPlayMenu(BuilderEditor* builder, CharacterInstance* character, GizmoBase* startPoint);

// The frame time the page handlers run with (set by the player update).
extern float gBuilderPageFrameTime;

// The page handlers, by builder state.
void Builder_PalettePageUpdate(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);     // 2
int32_t Builder_ChangePageUpdate(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);   // 3
int32_t Builder_ActionMenuUpdate(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);   // 4
// 5: the item page; 1 when the target was replaced by a variant of its group
// (the new gizmo written to *replaced when given).
int32_t Builder_ItemPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character,
                         GizmoBase** replaced = nullptr);
void Builder_CharacterPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);         // 6
// The position of the character id in the level's character table (-1: absent or no table).
int32_t Builder_LevelCharacterPosition(const WorldInfo* world, int32_t id);
// Whether the character page refuses the character: one with an unlock entry,
// in a level of a listed area, that no player has and is neither area default.
bool Builder_CharacterRefused(const WorldInfo* world, int32_t id);
void Builder_OptionsWheelPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);      // 7
void Builder_LandscapeWheelPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);    // 8
void Builder_LayerPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);             // 9
void Builder_KeyboardPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);          // 10
void Builder_CameraPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);            // 11
void Builder_AIPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);                // 12
void Builder_PaletteWheelPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);      // 13
void Builder_BasePlateWheelPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);    // 14
void Builder_CategoryWheelPage(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);     // 15
void Builder_PlayMenuUpdate(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);        // 16
