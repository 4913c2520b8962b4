#pragma once

// Player portrait models: four slots, each an animated character model drawn
// into its own render texture for the HUD. They run only on the render
// device's highest shader level; below it every call does nothing.

#include <cstdint>

constexpr int32_t kPortraitSlots = 4;

struct PortraitSlot {
    void* texture = nullptr; // 128 x 128 render target (RyRenderTarget) drawn by Portrait_Render
    void* model = nullptr;   // the character's animation state
    int32_t characterId = -1;
};

// How a portrait is framed: the head and settings records are optional
// (models carry none yet).
struct PortraitServices {
    // The model's head height and depth offset (its skeleton record); false
    // when the model has none.
    bool (*headOf)(void* model, float* height, float* depthOffset) = nullptr;
    // The character's portrait settings (its game data record); false without them.
    bool (*settingsOf)(int32_t characterId, struct PortraitSettings* out) = nullptr;
};
extern PortraitServices gPortraitServices;

// A character's portrait record: the head offset and turn (degrees), and the
// head-height selector (negative: frame the whole model).
struct PortraitSettings {
    float headOffset[3] = {};
    float angle = 0.0f;
    int8_t headHeightSelector = 0;
    uint8_t mirror = 0; // a second, mirrored mask quad
};
// The portrait camera's translation for the slot: the base offset moved by
// the model's head height against the height it frames (the tall step per
// unit above it, the short step below), or set to frame the whole model;
// then through the head record's turn and offset.
void Portrait_GetCamera(const PortraitSlot* slot, float aspect, float out[3]);
// The default models: the character's animation state made from the
// definition the character table holds for the level, playing its idle loop.
void* PortraitModel_Create(int32_t characterId);
void PortraitModel_Release(void* model);
void PortraitModel_Advance(void* model, float time);
void PortraitModel_Draw(void* model);
PortraitServices PortraitServices_Defaults();

struct PortraitState {
    uint8_t on = 0;
    PortraitSlot slots[kPortraitSlots];
};
extern PortraitState gPortraits;

// Made once, at the first permanent load with portraits on.
struct RYMTL;
struct PortraitMaterials {
    RYMTL* mask = nullptr;  // "stuff\\icons\\Icon_TemplateMask"
    RYMTL* blend = nullptr; // what the textures are drawn with
};
extern PortraitMaterials gPortraitMaterials;

// At the permanent load: on only above shader level 5, then the mask and
// blend materials.
void Portraits_Init();
// Places the texture of the slot showing the character: a quad of half the
// size each side of (x, y, z), fading over the time. 0 when no slot shows it.
int32_t Portrait_Place(int32_t characterId, float x, float y, float z, float size, float time);
// Sets or clears a bit (0-31; others ignored) of the part mask of the model
// showing the character; 0 when no slot shows it.
int32_t Portrait_SetPartMask(int32_t characterId, int32_t bit, int32_t on);
// Shows a character in a slot (-1 empties it); the same character keeps its model.
void Portrait_SetCharacter(PortraitSlot* slot, int32_t characterId);
// The same by slot index; 4 and above are ignored.
void Portrait_SetCharacterInSlot(int32_t characterId, int32_t slot);
void Portraits_Clear();
// In the play modes: slots 0 and 1 follow the two players' characters (their
// mount's when riding); every model advances by the time.
void Portraits_Update(float time);
// The render callback of a slot's texture (its owner is the slot): the slot's model under the
// portrait camera; the frame's camera is current again afterwards.
void Portrait_Render(void* slot);
