#pragma once

// The network game camera: a third-person orbit camera that follows the
// first player's character with the right stick, swings back behind it,
// can lock onto a target character and pulls in when scenery blocks the
// view. It is active only while the network camera distance setting is
// above 0 (default 0, off). Main thread only.

#include "gameapi/framework/BaseThing.h"
#include "ry2api/rycore/rycamera.h"

#include <cstdint>

struct NetCamParams {
    float targetPoint[4];
    float lockPoint[4];
    float cameraPosition[4];
    float lookAt[4];
    float smoothedSpeed;
    float yaw;
    float heading;
    float pitch;
    float heightOffset;
    float distance;
    float currentDistance;
    float smoothedDistance;
    float yawSpeed;
    float pitchSpeed;
    float stickCopy[2];
    float stickX, stickY;
    float lockBlend;
    float pitchHoldTimer;
    float eyeHeightOffset;
    float yawInputTimer;
    float followGain, followScale;
    float followLimit;
    float manualTimer;
    float lockFraction;
    float lockMemory;
    void* targetCharacter;
    float recentreTimer, recentreYaw;
    float recentreLimit;
    uint32_t flags; // bit 1 lock on, bit 2 rides or drives something
};

struct NetCamRecord {
    RYCAMERA engineCamera;
    float matrix[16];
    NetCamParams* active;
    NetCamParams params[4];
};

// What the camera reads of the first player each frame.
struct NetCamInput {
    int32_t hasCharacter;
    int32_t hasPad;
    int32_t padConnected;
    float bodyPosition[3];
    float referencePoint[3];
    float horizontalSpeed;
    uint16_t heading;
    int32_t hasRiderLink;
    float rightStick[2]; // -1..1
    float stickWords[2];
    uint32_t buttons;    // pressed this frame: 0x400 re-centre, 0x2000 lock toggle
    // The locked target character's reference point; the caller steps the
    // target through the target list on button 0x4.
    int32_t hasTarget;
    float targetPoint[3];
};

class cNetWorkGameCameraMgr : public BaseThing {
public:
    cNetWorkGameCameraMgr();
    const char* GetName() const override { return "NetWorkGameCamera"; }
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    void Render(ThingRenderData*, const int32_t*, int32_t) override {}
    virtual void Added() {}

    // One frame over the given input (the Update operation reads the game's).
    void Step(const NetCamInput& input, float dt);
    void ResetRecord(int32_t index);

    NetCamRecord records[4];
    uint8_t active = 0;
};

// Plain settings; nothing in the game writes them.
void NetWorkGameCamera_SetDistance(float distance);
float NetWorkGameCamera_GetDistance();
void NetWorkGameCamera_SetModeByte(uint8_t mode); // bit 1 the follow switch (on by default)
uint8_t NetWorkGameCamera_GetModeByte();

// The input source of the Update operation (null: no character).
extern int32_t (*gNetCamInputSource)(NetCamInput* out);

extern cNetWorkGameCameraMgr* gNetWorkGameCamera;
// Creates the manager at game start-up (active when the distance is above 0).
cNetWorkGameCameraMgr* NetWorkGameCamera_Create();
void NetWorkGameCamera_Destroy();
int32_t NetWorkGameCamera_IsActive(const cNetWorkGameCameraMgr* manager);
// The record's eye and look-at point.
void NetWorkGameCamera_GetView(float* eye, float* lookAt);
