#pragma once

// The ledge grab search: the best point on the level's ledge pieces for a
// character's hands near a search point, with the direction to hang in, and
// the hang point a found point gives, kept in the piece's own frame so that
// it moves with an attached piece.

#include "game/gizmos/GizmoLedge.h"

#include <cstdint>

struct WorldInfo;

// What the search and the hang read and write of a character; the character
// side fills it from its record.
struct LedgeGrabber {
    bool playerControlled = false;
    // Move mode 6 with a target: the AI steers this character to that piece.
    int32_t moveMode = 0;
    GizmoLedge* moveTarget = nullptr;
    // Bit 0 of the ability record's flag word: may hold hot pieces.
    bool holdsHot = false;
    float position[3] = {};
    float hangDistance = 0.0f;
    uint16_t facing = 0;
    bool lockFacing = false;
    uint16_t yaw = 0;
    float bboxMinY = 0.0f;
    float bboxMaxY = 0.0f;
    GizmoLedge* actionObject = nullptr;
    float ledgeGrabPoint[3] = {};
    float ledgeHangPoint[3] = {};
    float ledgeHangLocal[3] = {};
    float ledgeGrabLocal[3] = {};
};

constexpr int32_t kLedgeMoveModeTarget = 6;

// Read and cleared by every search: it applies to exactly one call.
extern bool LedgeGrab_CameraCheck;
// The default game camera's yaw for the camera check; 0 without it.
extern uint16_t (*gLedgeGrabCameraYaw)();

// point in: the search point; out (on success): the grab point. outAngle gets
// the ledge direction there (the character hangs facing it + 0x8000). The
// stop outputs are cleared, then set within 0.11 of an end stop. With
// onlyLedge only that piece is tried, unfiltered.
GizmoLedge* GizmoLedge_FindGrab(LedgeGrabber* character, WorldInfo* level, float* point, const float* boxMin,
                                const float* boxMax, uint16_t* outAngle, int32_t* outEndStop, int32_t* outStartStop,
                                GizmoLedge* onlyLedge);
// The same routine under its other name.
GizmoLedge* Ledge_FindGrab(LedgeGrabber* character, WorldInfo* level, float* point, const float* boxMin,
                           const float* boxMax, uint16_t* outAngle, int32_t* outEndStop, int32_t* outStartStop,
                           GizmoLedge* onlyLedge);

// The hang of a character whose action object is already the piece.
void Character_SetLedgeHang(LedgeGrabber* character, const float* grabPoint, uint16_t facing);
// Where a hanging character's body is placed: its top at the hang point, 0.008 back.
void Character_GetLedgeBodyPos(const LedgeGrabber* character, float* out);
