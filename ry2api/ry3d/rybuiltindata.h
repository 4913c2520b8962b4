#pragma once

// Data the engine carries in its own image, made at build time: the default
// texture and the three built-in images, each a complete DDS file (DXT1).

extern const unsigned char kRyDefaultTextureDds[];
extern const unsigned int kRyDefaultTextureDdsSize;
extern const unsigned char kRyBuiltInImage32Dds[];   // 32 x 32, 6 levels
extern const unsigned int kRyBuiltInImage32DdsSize;
extern const unsigned char kRyBuiltInImage128Dds[];  // 128 x 128, 8 levels
extern const unsigned int kRyBuiltInImage128DdsSize;
extern const unsigned char kRyBuiltInImage256Dds[];  // 256 x 256, 9 levels
extern const unsigned int kRyBuiltInImage256DdsSize;

// The built-in quick font: a complete font file (description and texture).
extern const unsigned char kRyBuiltInFont[];
extern const unsigned int kRyBuiltInFontSize;
