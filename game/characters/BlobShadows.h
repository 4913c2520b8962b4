#pragma once

// Blob shadows: soft discs queued as billboards on the ground under a
// character's shadow locators, with one game-wide material.

#include <cstdint>

struct CharacterInstance;
struct CharShadowPoint;
struct RYMTL;

// The per-frame shadow settings of every active character.
void Characters_PrepareShadows();
// The five shadow points, rays cast at most once a frame.
CharShadowPoint* Character_GetShadowPoints(CharacterInstance* character);
// Queues the shadow quads of all characters.
void Characters_QueueShadows();
// Builds the shadow material (the cursor aligned up to 4); also known as
// CharShadows_InitMaterial.
void ShadowMaterial_Create(uint8_t** cursor);
extern RYMTL* gShadowMaterial;
