#pragma once

// The piece action menu (builder state 4): the wheel of commands over the
// piece a player points at, and the item lists it opens.

#include <cstdint>

struct BuilderPiece;

constexpr uint32_t kPieceCanContainItem = 0x40000;
constexpr uint32_t kPieceItemContainer = 0x20000;

// The item list of a piece by its flags (15, 14 or 13 entries of 3 bytes),
// count in *count.
const uint8_t* Builder_ItemListFor(const BuilderPiece* piece, int32_t* count);
// The base-plate cell (0-15) of a world coordinate along x or z.
int32_t Builder_BasePlateCell(float coordinate);
