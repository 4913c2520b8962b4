#pragma once

// What the cameras read of the game around them: the players' characters
// (read from the player slots), the level's camera settings and the
// subsystems that may take the view. Each entry is filled by the subsystem
// that owns the data; an entry left null gives the neutral answer (nothing to
// take the view, the level defaults). Main thread only.

#include "game/camera/GameCamera.h"

#include <cstdint>

// One player's character as the cameras see it.
struct CamPlayer {
    int32_t slot;       // filled by GameCamN_GetPlayer
    int32_t present;    // active flag
    int32_t inPlay;     // in-play flag
    float position[3];
    float velocity[3];
    float heightAbove, heightBelow, scale; // definition height and scale
    float radius;
    float moveSpeed;
    float speedModifier;
    int32_t action;
    int32_t subState;
    uint32_t abilityBits;
    int32_t flying;          // definition flag 0x2000
    int32_t sideViewCapable;
    int32_t mayRise; // 0: no definition keyword gives the may-rise flag
    int32_t ridesOther;
    int32_t inVehicleState;
    int32_t orientationMode; // 4: carries its own axes
    float axes[9];           // right, up, forward
    uint16_t facingYaw;
    uint16_t flightYaw;
    SockLocation* sock;      // held in the character record; may be null
    uint32_t areaMask[2];
    // Pad: present, sticks in -1..1 (right y up positive), digital or analog.
    int32_t hasPad;
    int32_t padDigital;
    float rightStick[2];
    float leftStick[2];
    int32_t lookButtons[4]; // up, down, left, right
    int32_t pointerAiming;  // the action aims with the pointer (action flag 0x2000)
    float pointerOffset[2]; // pointer minus the centre of the player's view; 0: the pad layer keeps no pointer
    float idleTime;
    int32_t padActive; // a stick deflected or one of the seven game buttons held
    int32_t pathWait;  // waiting for a held path to be released
    // Visibility: reasons not to test, and the facts the test reads.
    int32_t hidden;
    float invisibilityTimer;
    int32_t canShowSilhouette;
    int32_t fadeBlocksSilhouette; // definition flag 0x40 with a positive fade timer
    // Framing: the point the character's action, ride or held object asks
    // the camera to take in (weight 0: weighted by the distances from the
    // eye), and the thrown object it owns once its throw value reaches the
    // throw threshold (null none) with that object's position.
    int32_t hasSecondary;
    float secondary[3];
    float secondaryWeight;
    const void* thrownObject;
    float thrownPoint[3];
    // Visibility extras: the collision object of what it holds or pushes
    // (actions 38 and 39), the kind of gizmo it hangs from (0 none), and
    // the liquid and ground facts of the deep-liquid rule.
    int32_t hasHeldObject; // 0: what a character holds or pushes names no collision object
    intptr_t heldObject;
    int32_t hangGizmoKind;
    int32_t deepInLiquid;
    int32_t onFlaggedObject; // stands on an object with flag 0x10; 0: the ground record names no object
    // Free roam: the hop timer and the travel vector the hop covers.
    float hopTimer;
    float travel[3];
    // Run value over its length (action 41), blend value (action 72).
    float actionProgress;
};


// The two-point path the magic gizmo drives.
struct GameCamPath {
    float eye[3];    // point 0
    float target[3]; // point 1
    float startTime, endTime, currentTime;
    float blendIn, blendOut;
    uint16_t roll;
    uint8_t fastFollow;
    uint8_t hold;
};

// The door destination camera.
struct GameCamDoorDestination {
    uint8_t active;
    uint8_t aimAtPlayers;
    float eye[3];
    float target[3];
    float delay;
    float blendTime;
};

struct GameCamNeighbours {
    // Level settings.
    float (*maxJoltDistance)();
    // Layout x range and view-direction code of the builder's arena (0: none).
    int32_t (*builderArena)(float* minX, float* maxX, int32_t* viewCode);
    void (*builderSetCameraOffset)(const float* offset);
    // Optional: replaces the sock camera evaluation when set (recording
    // doubles); null runs the real evaluation.
    int32_t (*evaluateSocks)(SockCameraQuery* query);
    // Views that may take over.
    int32_t (*cameraZoneView)(int32_t player, float* eye, float* target);
    int32_t (*idleCamera)(float* eye, float* target);
    int32_t (*fixedCamera)(float* eye, float* target);
};

// The table the cameras call; every entry may be null.
extern GameCamNeighbours gGameCamNeighbours;
// The game's own answers (none of its entries has a routine behind it yet).
GameCamNeighbours GameCamNeighbours_Defaults();
extern GameCamPath* gGameCamPath;                  // null: no path set
extern GameCamDoorDestination gGameCamDoorDestination;

// Neutral answers when an entry is missing.
int32_t GameCamN_PlayerCount();
int32_t GameCamN_GetPlayer(int32_t slot, CamPlayer* out);
float GameCamN_MaxJoltDistance();
int32_t GameCamN_HasSocks();
int32_t GameCamN_TopMenuId();
uint32_t GameCamN_FrameCounter();
float GameCamN_RandomUnit();
// The plain camera's eye: above and behind the first player start as seen
// from the origin it looks at (the start alone is at the player's feet, so
// the floor would be edge-on).
void GameCamN_PlainEye(float* eye);

// Calls visit(slot, player) for each present player, stopping when it
// returns false. Every slot is asked: the count is of active players, and
// player two may play on after player one has dropped out.
template <typename Visit> void GameCam_ForEachPresentPlayer(Visit&& visit)
{
    for (int32_t slot = 0; slot < 8; ++slot) {
        CamPlayer p;
        if (GameCamN_GetPlayer(slot, &p) && p.present && !visit(slot, static_cast<const CamPlayer&>(p)))
            return;
    }
}

// The level's camera settings (the level record's, or the defaults).
struct GameCamLevel {
    float camPosSeek, camAngSeek;
    float camPullback, camLateral, camTilt;
    float lookRotMul[2];
};
GameCamLevel GameCam_LevelSettings();
