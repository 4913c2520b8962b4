#pragma once

// Drawing characters: the per-frame draw state (model, mirror and ground
// matrices and the visibility test), the draw passes, a type's model draw
// with its blob shadow and ground light, and the extras drawn beside a
// character's model.

#include <cstdint>

struct CharacterInstance;
struct CharRecord;
struct CharInst;

// The bounding box of the record's loaded model (its first scene) for the view test; 0 when it has none.
int32_t CharRecord_ModelBounds(CharRecord* record, float* min, float* max);

// The far distance of the visibility test and of the near pass: 50 in a
// vehicle area, 20 elsewhere.
float Characters_DrawDistance();

// Whether a mirror image is wanted: an axis, a plane, and the viewer's camera
// distance below the level's reflection range.
bool Character_WantsMirror(const CharacterInstance* character, const CharacterInstance* viewer);

// Builds every character's model, mirror and ground matrices and decides
// whether it can be seen this frame; 0.
int32_t Characters_UpdateDrawState();

// The draw passes: pass 0 to 3 over the instance table, the main scene's pass
// with the camera's far distance limited, and one character.
// The model draw's instance draw through the character system: the instance
// at the matrix and, when given, at its mirror matrix; whether either drew.
int32_t CharRecord_DrawInstance(CharRecord* record, CharInst* instance, const float* matrix, const float* mirror,
                                float* joints, uint32_t layerMask, const float* alpha);

void Characters_Draw(int32_t pass);
void Characters_DrawNear();
void Character_Draw(CharacterInstance* character);
// The cast character the split passes draw with the non-players (-1 none).
extern int16_t gSplitPassCastId;
// Whether the game draws its characters' extras.
extern int32_t gCharacterExtrasOn;

// A type's model: drawn through its instance with an optional mirror image
// and blob shadow at the shadow matrix's translation; whether it was drawn.
int32_t CharRecord_DrawModel(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                             const float* mirror, float* joints, CharacterInstance* character, uint32_t layerMask,
                             int32_t flags, const float* alpha);
// The same names the other callers use: the faded form passes the alpha.
int32_t Character_DrawModel(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                            const float* mirror, float* joints, CharacterInstance* character, uint32_t layerMask,
                            int32_t flags, const float* alpha);
int32_t Character_DrawModelFaded(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                                 const float* mirror, float* joints, CharacterInstance* character,
                                 uint32_t layerMask, int32_t flags, const float* alpha);
// The see-through form: also answers whether the model's bounds are in view.
int32_t CharRecord_DrawModelTested(CharRecord* record, CharInst* instance, const float* matrix, const float* shadow,
                                   const float* mirror, float* joints, CharacterInstance* character,
                                   uint32_t layerMask, int32_t flags, const float* alpha);
// The blob shadow of a drawn model, queued when every condition holds.
void Character_QueueModelShadow(CharacterInstance* character, const float* shadow);

// The engine's ground light for the character, reset by null.
void Character_SetGroundLight(CharacterInstance* character);
void Character_UpdateLocatorGlow(CharacterInstance* character, int32_t mirror, float amount);

// Everything drawn beside a character's model.
void Character_DrawExtras(CharacterInstance* character);
// The frozen block's scale and offset for the frozen time t (the kept value
// updated outside vehicle areas).
void Character_FrozenBlockScale(CharacterInstance* character, float t, float* scale, float* shakeX);
extern float gFreezeTime;
extern float gThawTime;
// Prints the character's number label into text (at least 12 bytes).
void Character_FormatNumberLabel(int32_t number, char* text, int32_t size);
// The tool's matrix from its joint matrix and the tool scale.
void Character_ToolMatrix(const float* joint, float scale, float* out);
// The items in the character's item list, each at its slot's locator with
// its type's extra things; away slots only stop their effects.
void Character_DrawItems(CharacterInstance* character, int32_t mirror);
// The passengers of the cart the cart-driving type drives (none for any other).
void Character_DrawCartPassengers(CharacterInstance* character, int32_t mirror);
// The cart-driving type (-1 none) and the drawing of a type's loaded record at
// a character's locator, through the model draw.
extern int16_t gCartDriverType;
// The two extras under which items show the level's boost and effect objects
// in place of their own (null: none).
extern const char* gItemBoostExtra;
extern const char* gItemEffectExtra;
// The cart passenger the item code gives the spade to: its type (-1 none),
// type record and loaded record.
extern int32_t gCartPassengerType;
extern const struct CharacterParams* gCartPassengerParams;
extern CharRecord* gCartPassengerRecord;
// The game's hat offset: where a hat being picked up sits on the hat locator.
extern float gHatOffsetMatrix[16];
// The grapple hook's animation (-1 none: the hook is drawn by the game's
// placement) and the flag set when it was.
extern int16_t gGrappleHookAnimation;
extern int32_t gGrappleHookDrawn;
// The rings: the animation of a character forced back that shows the full
// ring (-1 none), the push action (-1 none) and the two switches under which
// a push shows its own progress (the first for use kinds 0 and 47, the
// second for kind 6), and the three colours (0xAABBGGRR).
extern int16_t gRingAnimation;
extern int16_t gPushAction;
extern int32_t gPushRingSwitches[2];
extern uint32_t gFullRingColour;
extern uint32_t gProgressRingColour;
extern uint32_t gAltProgressRingColour;
// The two cast types the game's cast hook is called for (-1 none; the second
// only while its controller plays animation 21), and the hook, with the centre
// point, the base radius twice, 2 and 0; the game installs none.
extern int16_t gCastHookTypes[2];
extern void (*gCastCharacterHook)(const float* centre, float radiusA, float radiusB, int32_t mode, int32_t flag);
// The loaded record of a character type (null: not loaded).
extern CharRecord* (*gCharTypeRecord)(int32_t type);
extern void (*gDrawCharTypeAtLocator)(CharacterInstance* character, int32_t type, int32_t locator,
                                      const float* joints, void* animation, int32_t mirror, float scale);
// The special-move victim's matrix: the yaw of the joint's third row turned
// half a turn, at the attacker's position plus the victim's offset.
void Character_VictimMatrix(const float* joint, const float* position, const float* offset, float* out);
// The carried target's matrix without a carry locator: a quarter turn back
// about X, the yaw, 1.75 radii in front at 60 percent of the body's height.
void Character_CarriedTargetMatrix(uint16_t yaw, const float* position, float radius, float bottom, float top,
                                   float* out);
// The shield sparkle's scale for a frame (0: not drawn this frame).
float Character_SparkleScale(float shield, float sparkle, uint8_t shieldHitPoints, uint8_t typeShieldPoints,
                             uint32_t frame);
// The frames the picked-up detonator reads: the exit frame, the hit, end and
// breakout frames and the current frame (0: no animation).
extern int32_t (*gCharacterPickUpFrames)(CharacterInstance* character, float* exitFrame, float* hit, float* end,
                                         float* breakout, float* current);
// The balloon's turn per second of the game clock (65536 a turn) by which of
// things 258, 259 and 260 are loaded.
float Balloon_TurnRate(int32_t loaded258, int32_t loaded259, int32_t loaded260);
// A level object held at a character's locator, growing between the current
// action's key frames 0 and 1 (or its exit frame); drawn by the game's
// placement at the locator, with its mirror image when asked.
void Character_DrawLocatorObject(CharacterInstance* character, int32_t objectSlot, int32_t secondSlot,
                                 int32_t locator, int32_t mirror, int32_t normalise);
// The growth scale at a frame (1.0 at or after the end); 0 before the start.
float LocatorObject_Scale(float frame, float start, float end);
// The animation frames the locator object reads: key frames 0 and 1, the
// exit frame and the current frame (0: no animation).
extern int32_t (*gCharacterActionFrames)(CharacterInstance* character, float* key0, float* key1, float* exitFrame,
                                         float* current);
