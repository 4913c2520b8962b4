#pragma once

// Replacement materials of the character system: a copy of a model's
// material with another texture.

#include <cstdint>

struct RYMTL;

// A new material with the source's blend mode, flags and parameters whose
// texture is the given one (-1 keeps the source's), brought up to date by
// the render core; without a source the engine's default material with the
// texture. Null when the pool has no free record.
RYMTL* CharSys_MaterialCopy(const RYMTL* source, int32_t textureId);
