#pragma once

// The sample's vehicle level, "yard": a wide floor with a wall at its far
// end, the player's start, and a cart parked ahead of it that the player
// gets into, drives across the floor, crashes into the wall, rams a second
// cart parked at the wall into it, and leaves.
// The cart is a character the level's spawner makes; its tuning, damage
// class, body and wheel model are the vehicle files the writer makes beside
// the level.

#include "sample/SampleData.h"

#include <string>
#include <vector>

namespace sample {

inline constexpr const char* kYardScenePath = "levels\\yard\\yard_ruv.gsc";
inline constexpr const char* kYardPhysicsPath = "levels\\yard\\yard.kne";
inline constexpr const char* kYardLightingPath = "levels\\yard\\yard.led";
inline constexpr const char* kYardFlowPath = "levels\\yard\\yard.git";
inline constexpr const char* kYardGizmoPath = "levels\\yard\\yard.giz";

// The layout, in world units: the floor's half size, the start, the cart's
// place (facing +z, as the start does) and the wall the cart meets when
// driven straight on.
inline constexpr float kYardFloorHalf = 20.0f;
inline constexpr float kYardStart[3] = {0.0f, 0.0f, -14.0f};
inline constexpr float kYardCart[3] = {0.0f, 0.0f, -11.0f};
// A second cart parked nose to the wall, left of where the driven cart meets
// it: rammed from behind it is knocked into the wall.
inline constexpr float kYardParkedCart[3] = {0.0f, 0.0f, 10.0f};
inline constexpr float kYardWall[3] = {0.0f, 1.0f, 12.0f};
inline constexpr float kYardWallHalf[3] = {10.0f, 1.0f, 0.5f};

// The camera's track along the floor in two zones, each a sock from one z
// to the next whose camera stands that high above the cart and
// kYardCameraBack behind it. The far zone's camera is higher, so the camera
// blends up as the driven cart crosses into it.
struct YardSock {
    float from, to, height;
};
inline constexpr YardSock kYardSocks[] = {{-20.0f, -2.0f, 3.0f}, {-2.0f, 20.0f, 6.0f}};
inline constexpr float kYardCameraBack = 6.0f;

// The cart: its character name (which names its setup file too), its
// spawner, its body in the vehicles' physics file and its wheels' model.
inline constexpr const char* kYardCartType = "cart";
inline constexpr const char* kYardSpawnerName = "cart_spawner";
inline constexpr const char* kYardParkedSpawnerName = "parked_cart_spawner";
inline constexpr const char* kYardCartBody = "cart_body";
inline constexpr const char* kYardCartWheel = "cart_wheel";
inline constexpr float kYardCartHalf[3] = {0.6f, 0.25f, 1.0f};
inline constexpr float kYardCartMass = 400.0f;
// Its top speed (the setup's MAXVELOCITY) and its damage class.
inline constexpr float kYardCartTopSpeed = 8.0f;
inline constexpr int kYardCartDamageClass = 1;

// The level's text tables, the files made in memory (its scene, physics
// and scripts) and the vehicle files, appended in writing order.
void SampleYard_MemoryFiles(std::vector<SampleFile>* files);

// The level's editor data: the lights and the cart's spawner on a
// one-cell navigation graph over the floor; false when the classes or the
// stream cannot be made.
bool SampleYard_EditorData(std::string* out);

} // namespace sample
