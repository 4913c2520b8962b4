#pragma once

// The stick camera: one controller that follows a character on a critically
// damped spring and lets its player turn the view with the right stick,
// within the yaw and pitch limits, easing back when the stick is released.

#include <cstdint>

#include "ry2api/rycore/rycamera.h"

struct CharacterInstance;

struct StickCam {
    float view[16];              // rows: right, up, view direction, position
    float offset[3];             // right, up, back of the character's frame
    float velocity[3];
    float acceleration[3];
    float stiffness;             // k
    float damping;               // c
    float mass;                  // m
    float omega;                 // sqrt(k / m), 0 when k / m <= 0
    float dampingRatio;
    int32_t substeps;
    float stickX, stickY;        // the last stick values
    float yaw, pitch;            // look angles in degrees
    float yawLimit, pitchLimit;  // degrees
    int32_t player;              // player slot whose pad drives the look, -1 none
    CharacterInstance* character;
};

extern StickCam gStickCam;
// The camera record the stick camera makes current.
extern RYCAMERA gStickCamCamera;
// The game setting that lets player 1's character ask for the stick camera,
// and the latch of its start.
extern uint8_t gStickCamAllowed;
extern uint8_t gStickCamStarted;
// The control bit of the character's control flags that asks for it.
constexpr uint32_t kStickCamControlBit = 1u << 5;

// The record's initial values.
void StickCam_Init(StickCam* camera);
void StickCam_SetCharacter(StickCam* camera, CharacterInstance* character);
// The character's player slot, -1 for a character no player slot holds.
void StickCam_SetPlayer(StickCam* camera, CharacterInstance* character);
void StickCam_SetCriticalDamping(StickCam* camera);
// One frame: the spring, the stick look and the camera made current.
void StickCam_Update(StickCam* camera);
