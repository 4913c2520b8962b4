#pragma once

// The character side of locomote constructions: choosing a piece, beginning
// and ending the "Locomote" action, and the per-frame levitation update.
// The character code fills a LocomoteCaster view of the character and takes
// back what changed.

#include "game/locomote/GizmoLocomote.h"

#include <cstdint>

struct LocomoteCaster {
    void* character = nullptr;
    bool playerDriven = false;
    int32_t actionId = -1;
    uint32_t definitionFlags = 0; // 0x2010 excludes the character
    LocomotePiece* carried = nullptr;
    float holdTimer = 0.0f;
    uint8_t latch = 0;
    uint8_t behaviourFlags = 0; // bit 4 chooses the alternative button while levitating
    // The gizmo-use record.
    GizmoLocomote* useGizmo = nullptr;
    int32_t useKind = 0;
    int32_t useSlot = -1;
    uint32_t buttonsHeld = 0;
    uint32_t buttonsPressed = 0;
    int32_t lastEngineObject = -1;
    void* controller = nullptr; // the levitation controller
    float position[3] = {};
    float facing[3] = {0.0f, 0.0f, 1.0f}; // the facing matrix's forward axis
    float actionFloat = 0.0f;
    uint8_t reach = 0;
    float screenAim[2] = {}; // the aim point on the character's player view
};

constexpr int32_t kLocomoteUseKind = 6;
constexpr uint32_t kLocomoteButton = 0x20;
constexpr uint32_t kLocomoteAltButton = 0x80;
constexpr uint32_t kLocomoteCancelButton = 0x40;
constexpr float kLocomoteHoldGrace = 0.2f;

// What the character side needs of the levitation controller and the game.
struct LocomoteCasterHooks {
    int32_t locomoteAction = -1;   // "Locomote", 128
    int32_t superCarryAction = -1; // "SuperCarry", 84
    int32_t forceAnim = -1;        // "force"
    float frameTime = 1.0f / 60.0f;
};
extern LocomoteCasterHooks gLocomoteCaster;

// Player p's character (0 or 1) is in the Locomote action; the special of the piece it holds, null without one.
bool Locomote_PlayerLevitating(int32_t player, KuboSpecial** held);
// The construction whose piece the character can take up from where it stands.
GizmoLocomote* GizmoLocomoteManager_FindForCharacter(GizmoLocomoteManager* manager, LocomoteCaster* c);
LocomotePiece* GizmoLocomote_ChoosePiece(GizmoLocomote* gizmo, LocomoteCaster* c);
// Starts the Locomote action holding the piece; the start point is returned through `start` when given.
void Character_BeginLocomote(GizmoLocomoteManager* manager, LocomoteCaster* c, GizmoLocomote* gizmo,
                             LocomotePiece* piece, int32_t reach, int32_t mark, float* start);
void LocomotePiece_StartLevitate(GizmoLocomoteManager* manager, LocomoteCaster* c, LocomotePiece* piece);
// The controller's speed for the shared lift ramp: (600 boosted, else 300) x the lift speed factor x the ramp,
// and its acceleration (20.0); the attach hook gives them to the controller.
float LocomotePiece_LiftSpeed(GizmoLocomote* gizmo);
float LocomotePiece_LiftAcceleration();
void Character_EndLocomote(LocomoteCaster* c, int32_t blend);
int32_t Character_IsUsingLocomote(GizmoLocomoteManager* manager, LocomoteCaster* c, GizmoLocomote* gizmo);
// The held piece's point while the character holds one; nothing is written otherwise.
void Character_GetLocomoteHoldPoint(LocomoteCaster* c, void* ignored, float* out);
// Where the camera looks for a piece: its position, drawn toward the held point by its
// highlight level when a character and the blend flag are given.
void GizmoLocomote_GetPieceViewPoint(GizmoLocomote* gizmo, LocomotePiece* piece, LocomoteCaster* c, float* out,
                                     int32_t blend);
// The visible piece nearest the character's screen aim point, within 1 of it in x and y.
LocomotePiece* GizmoLocomote_FindScreenPiece(GizmoLocomote* gizmo, LocomoteCaster* c, GizmoPieceNode** node,
                                             float* screen);
// Over every active and visible construction: the piece in front of the view within (maxDx,
// maxDy) of the aim point, nearest on the screen; inRange says whether the character stands
// within that construction's use radius.
LocomotePiece* GizmoLocomoteManager_FindScreenPiece(GizmoLocomoteManager* manager, LocomoteCaster* c, float maxDx,
                                                    float maxDy, GizmoPieceNode** node, int32_t* inRange);
// The per-frame update of one character.
void Character_UpdateLocomote(WorldInfo* level, LocomoteCaster* c);
// Puts the characters' and the game's routines into the caster hooks still empty (start-up).
void LocomoteCharacter_InstallHooks();
// The character action update's locomote step: the character's view (its action, the piece it carries in the
// action's object, the hold timer in the action timer, its use record, pad and placement) through
// Character_UpdateLocomote, and what changed back into the character.
void Character_LocomoteStep(WorldInfo* level, CharacterInstance* character);
