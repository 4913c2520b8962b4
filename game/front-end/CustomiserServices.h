#pragma once

// The customiser's pad buttons, and its own helpers over the definitions,
// the party, the level's specials, the drawn view and the level's scene,
// which its units call directly.

#include <cstdint>

struct CharDefinition;
struct CharacterInstance;
struct WorldInfo;
class KuboSpecial;

struct CustomiserServices {
    // Pad buttons: up, down, left, right, accept, back, action, tag.
    uint32_t buttons[8] = {0x1000, 0x4000, 0x8000, 0x2000, 0x40, 0x20, 0x80, 0x10};
};
extern CustomiserServices gCustomiserServices;

// A character of the type at the point, facing ahead, on the default script.
CharacterInstance* Customiser_CreateCharacter(int32_t type, const float* position);
// A special's position (zero without one), the matrix handed to its engine
// object over a frame time, and its body's collision-group bits 8 to 11 set
// to a value (0 clears; the broad-phase entry refreshed when they changed).
void Customiser_SpecialPosition(KuboSpecial* special, float* out);
void Customiser_SetEngineMatrix(KuboSpecial* special, const float* matrix, float frameTime);
void Customiser_SetGroupBits(KuboSpecial* special, uint32_t value);
// The pad's bounding-box corners in the horizontal plane, in the world; 0 without.
int32_t Customiser_PadCorners(KuboSpecial* pad, float corners[4][3]);
// The definition of a type in the character table's bound context; null for none.
CharDefinition* Customiser_FindDefinition(int32_t type);
// A definition's visibility mask (the word and the per-context copies), its
// cape flag, and the refresh of every model instance of it with a mask.
uint32_t Customiser_DefinitionMask(const CharDefinition* definition);
void Customiser_SetDefinitionMask(CharDefinition* definition, uint32_t mask);
int32_t Customiser_HasCape(const CharDefinition* definition);
void Customiser_RefreshModels(CharDefinition* definition, uint32_t mask);
// The party: the level's default player types (negative ends the list) and
// the start point of each entry.
int32_t Customiser_PartyType(int32_t index);
void Customiser_PartyStart(int32_t index, float* position);
// The box a character rides, and its blend time onto it (1000: already there).
KuboSpecial* Customiser_Support(CharacterInstance* character);
void Customiser_SetSupport(CharacterInstance* character, KuboSpecial* support, float time);
// A character's body leaves or rejoins the world's physics scene; its
// out-of-scene bit follows.
void Customiser_RemoveBody(WorldInfo* world, CharacterInstance* character);
void Customiser_AddBody(WorldInfo* world, CharacterInstance* character);
// The split-screen view of the character's player; -1 (every view) for none.
int32_t Customiser_ViewOf(CharacterInstance* character);
// The view being drawn, its camera's position, and the camera's orientation
// in the world (4 x 4).
int32_t Customiser_DrawnView();
void Customiser_CameraPosition(float* out);
void Customiser_CameraRotation(float* matrix);
// World text at a point: alpha byte; view -1 shows it in every view.
void Customiser_WorldText(const char* text, const float* point, float size, uint8_t red, uint8_t green,
                          uint8_t blue, uint8_t alpha, int32_t view);
// A named spline of the level's scene: its point count (up to max points
// copied), -1 when there is none.
int32_t Customiser_FindSpline(WorldInfo* world, const char* name, float (*points)[3], int32_t max);
// The return marker at a point of the pad, at a pulse scale.
void Customiser_Marker(const float* point, float scale);
// The world matrix of a character's mover when it is a box of the current
// level's customiser; 0 for any other mover.
int32_t Customiser_MoverMatrix(void* mover, float* matrix);
// The registry of the character's level (the current one for none) counts its type's uses.
void Customiser_RegistryAdd(WorldInfo* world, CharacterInstance* character);
void Customiser_RegistryRemove(CharacterInstance* character);
// Whether it may step back into its wheel: not in either booth-excluded
// action, state bit 6 clear, attached to nothing.
int32_t Customiser_MayReenter(CharacterInstance* character);
// An animal form keeps a character off the booth pads.
int32_t Customiser_InAnimalForm(CharacterInstance* character);
// A wheel's character: frozen, flagged as in the customiser, and its pose.
void Customiser_SetFrozen(CharacterInstance* character, int32_t on);
void Customiser_SetInCustomiser(CharacterInstance* character, int32_t on);
void Customiser_SetAnimation(CharacterInstance* character, int16_t id);
// The pose in a wheel: the carried item type's, the game's own without one.
int16_t Customiser_ItemAnimation(CharacterInstance* character);
