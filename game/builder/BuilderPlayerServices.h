#pragma once

// What the builder's player routines reach outside the builder: the
// animation of a builder role and the definition's ground-focus flag (an
// empty entry gives the neutral answer).

#include <cstdint>

struct WorldInfo;
struct CharacterInstance;
struct BuilderPiece;
struct BuilderIconHandle;
struct ItemType;
struct BuilderObstacleGroup;
class GizmoBase;
class BuilderEditor;

// The builder character's animations, by role.
enum BuilderAnim : int32_t {
    kBuilderAnimStand,
    kBuilderAnimWalk,
    kBuilderAnimJog,
    kBuilderAnimRun,
    kBuilderAnimCarryStand,
    kBuilderAnimCarryWalk,
    kBuilderAnimPickUp,
    kBuilderAnimPutDown,
    kBuilderAnimCount,
};

// The game's animation of a builder role, found by its name in the game's
// animation table (-1 none).
int32_t Builder_AnimId(int32_t role);

struct BuilderPlayerServices {
    // The character definition's ground-focus flag (no definition keyword sets it: empty).
    int32_t (*groundFocus)(const CharacterInstance* character) = nullptr;
};
extern BuilderPlayerServices gBuilderPlayerServices;

// The definition's walk, jog and run speeds, and the pad's stick magnitude (0 without a pad).
void Builder_Speeds(CharacterInstance* character, float out[3]);
float Builder_StickMagnitude(CharacterInstance* character);
// The buttons the character's pad pressed this frame (0 without a pad).
uint32_t Builder_PadPressed(CharacterInstance* character);
// The pad's held bits in the builder's repeat order (kBuilderHeld*; 0 without a pad).
uint32_t Builder_PadHeld(CharacterInstance* character);
// The character of a player slot (null: none).
CharacterInstance* Builder_PlayerCharacter(int32_t slot);
// A world point in the player's view of the framework's split screen (the
// main view when not split): out gets screen x, y and depth; false when the
// player has no view.
bool Builder_ProjectToView(int32_t playerSlot, const float* point, float* out);
// The character's menu point in its player's view (the screen's centre without one).
void Builder_MenuPoint(CharacterInstance* character, float* out);
// The character's no-turn flag.
bool Builder_YawLocked(CharacterInstance* character);
// The creature's two AI option values, its hold-back flag (an enemy that does
// not react) and the level's AI object of its name (null: none).
void Builder_ConfigureCreature(CharacterInstance* character, float movement, float reaction, bool holdBack,
                               void* aiObject);
const char* Builder_IconName(const BuilderIconHandle* icon);
// The palette's template entries on offer for a menu (selected: the entry kept selected).
int32_t Builder_OfferedTemplateEntries(BuilderEditor* builder, WorldInfo* world, int32_t menu, void* selected);
// Whether the character's action lets it use things now.
int32_t Builder_ActionAllowsUse(CharacterInstance* character);
// The resting height of a gizmo at a pivot and yaw in plates (9001 and above:
// unsupported, 10000 added; 20000 nowhere).
int32_t Builder_RestHeight(BuilderEditor* builder, GizmoBase* gizmo, const float* pivot, uint16_t yaw);
// The time of key frame 0 or 1 of the character's current animation; a
// negative answer when that key frame does not count.
float Builder_KeyFrameTime(CharacterInstance* character, int32_t keyFrame);
// The index of the item type of that name (-1: none), as ItemType_GetByIndex takes it.
int32_t Builder_ItemIndexByName(WorldInfo* world, const char* name);

// The creature AI flag bits the builder sets: in the first word the bit of a
// character that follows a level AI object (and clears its own-brain bit),
// in the second the hold-back bit of an enemy that does not react.
constexpr uint32_t kCreatureFollowsObject = 0x8000000;
constexpr uint32_t kCreatureOwnBrain = 0x10000000;
constexpr uint32_t kCreatureHoldBack = 0x100;

// Held bits the adjusting states read.
constexpr uint32_t kBuilderHeldForward = 0x1;
constexpr uint32_t kBuilderHeldBack = 0x2;
constexpr uint32_t kBuilderHeldLeft = 0x4;
constexpr uint32_t kBuilderHeldRight = 0x8;
constexpr uint32_t kBuilderHeldCircle = 0x10;
constexpr uint32_t kBuilderHeldSquare = 0x20;
constexpr uint32_t kBuilderHeldRotateLeft = 0x40;
constexpr uint32_t kBuilderHeldRotateRight = 0x80;
constexpr uint32_t kBuilderHeldRaise = 0x100;
constexpr uint32_t kBuilderHeldLower = 0x200;
constexpr int32_t kBuilderHeldBits = 10;

// Whether the character's definition has the animation (none for -1), and
// the one its action plays from now on (-1 keeps its own).
bool Builder_HasAnim(CharacterInstance* character, int32_t animation);
void Builder_PlayAnim(CharacterInstance* character, int32_t animation);
// The builder character's animations: whether one loops, its time (its
// blend-out taken off) and Z speed, and the one playing (-1 none).
int32_t Builder_AnimLoops(CharacterInstance* character, int32_t animation);
float Builder_AnimTime(CharacterInstance* character, int32_t animation);
float Builder_AnimZSpeed(CharacterInstance* character, int32_t animation);
int32_t Builder_CurrentAnim(CharacterInstance* character);
// False while the character's animation controller has no frame for its action's animation.
bool Builder_AnimHasFrame(CharacterInstance* character);
// A character-list entry's bottom (a creature's height above its pivot), its
// flag word, and whether progress makes it available (an undefined id is).
float Builder_CharacterHeightOffset(int32_t character);
uint32_t Builder_CharacterFlags(int32_t character);
int32_t Builder_CharacterAvailable(int32_t character);
// The number of pieces of every menu the character's builder class may place.
int32_t Builder_PieceCount(BuilderEditor* builder, WorldInfo* world, CharacterInstance* character);
// The character's display name (kept until the next call).
const char* Builder_DisplayName(CharacterInstance* character);
// The gizmo a socket is linked to (null: none or not a socket).
GizmoBase* Builder_SocketLinked(GizmoBase* socket);
// The level rebuilt from the block the load step filled; 1 when it was.
int32_t Builder_BuildFromBlock(BuilderEditor* builder, WorldInfo* world);
// The capacity count's special objects: all, linked shown, shown, indexed.
void Builder_CountSpecials(WorldInfo* world, int32_t out[4]);
// The game's loading flag.
int32_t Builder_Loading();

// A sound every player hears (-1: none); the character's pad rumbled for some frames.
void Builder_Sound(int32_t sound);
void Builder_Rumble(CharacterInstance* character, int32_t frames);
// Jolts the camera of the character's player (the first player's without one).
void Builder_JoltCamera(CharacterInstance* character, float amount);
// A refusal: sound 71 (when sound is set) and a jolt of 0.2 with a random sign.
void Builder_Refuse(CharacterInstance* character, bool sound);
void Builder_BlendCamera(CharacterInstance* character, float seconds);
