#pragma once

// The per-character movement step: the body's sweep through the physics
// scene, rest, ground contact, floating carriers and the end of a Doomed fall.

#include <cstdint>

struct CharacterInstance;

// The contacts one step collects at the most.
constexpr int32_t kMoveContacts = 8;
// Time after which a Doomed character is finished even while still drawn.
constexpr float kDoomedMaxTime = 5.0f;

// The game's words of the movement step: mud was seen near a player this
// frame (raised only), the two mud hints (-1 none), the "teeter" animation
// (-1: the game has none) and the two work-split switches (both on: the
// second player looks for edges on even frames only).
extern int32_t gMudNearby;
extern int32_t gMudHintIds[2];
extern int32_t gTeeterAnimation;
extern int32_t gMoveWorkSplit[2];
// The buttons a take-over passes on to the character it rides, and the
// game's hook that may take a character dying in "kill" terrain off the
// Doomed fall (null: it falls).
extern uint32_t gTakeOverButtonMask;
extern int32_t (*gTerrainKillHook)(CharacterInstance* character);
// The snap-back switch: with no ground under it a character goes back to
// where it stood (off in this game).
extern int32_t gSnapBack;
// The game's input lock: a player moves without its buttons while it is on.
extern int32_t gMoveInputLock;

// The game's base ground mask and its three optional masks (0 in this
// game), the stud-drop id (-1: a character dying in a terrain drops its
// studs) and the level without knock-back (null: none).
extern uint8_t gGroundMaskBase;
extern uint8_t gGroundMaskOptions[3];
extern int32_t gStudDropId;
extern const struct LevelRecord* gNoKnockBackLevel;
// The level whose gliders look up the graph cell under them (null: none; the
// others follow their AI's current cell).
extern const struct LevelRecord* gGraphLookupLevel;

// The layer mask of a character's ground probes: the base mask, the options
// its type and variation allow, and the drag-bomb layer.
uint8_t Character_GroundMask(const CharacterInstance* character);

// Moves the character by its velocity for the game's frame time.
void Character_MoveStep(CharacterInstance* character);
// The pool character whose body is the entity, or null.
CharacterInstance* Characters_FindByBody(const void* body);
// The ground under a point (reach up and down) with the character's own body
// out of the scene, so the probe cannot take its capsule for ground; the body
// always goes back.
float Character_ProbeGroundClear(CharacterInstance* character, const float* point, float reach, float* normalY);
// The character's own capsule hidden from the collision queries (cheaper than
// leaving the scene and coming back); the flags to put back afterwards.
uint8_t Character_HideFromQueries(CharacterInstance* character);
void Character_ShowToQueries(CharacterInstance* character, uint8_t flags);
// The ground under the character where it stands now (a fresh probe, kept as
// its ground height and normal) and the body's slope angles from it.
void Character_AlignToGround(CharacterInstance* character);
// Puts the character's bottom on the ground height it last probed (nothing
// when there was none); modes 1 and 2 lift it 0.02 above the ground and move
// its body.
void Character_PlaceOnGround(CharacterInstance* character, int32_t mode, int32_t flag);
