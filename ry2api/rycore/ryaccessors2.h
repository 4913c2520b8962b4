#pragma once

// Engine words the game sets and reads, empty entry points, and a few short
// routines of the render core that belong to no larger module: the scene
// chain count, the tightening of clear rectangles to a convex polygon, the
// particle buffer blocks and the engine's byte cursor.

#include "ry2api/rycore/rylz2kcodec.h"

#include <cstdint>

struct RyGScene;
struct RYVIEW;
struct RYMTL;

struct RyEngineWords2 {
    uint32_t loadMode;
    uint32_t frameValueA;
    uint32_t worldValueA;
    uint32_t worldValueB;
    uint32_t worldPair[2];
    uint8_t loadFlagByte;
    void* particleLayerData;
    void (*soundCallbacks[3])();
    uint32_t soundCallbackValue;
    uint8_t soundDataReady;
    uint32_t builderWord;
    uint32_t builderLoading;
    uint32_t aiWord = 0xFFFFFFFFu;
    uint8_t* byteCursor;
    uint32_t stringBankTextMode; // 0, the one mode the string-bank loader has
    uint32_t colourVector[3];
    uint32_t colourPacked;
    uint32_t colourWords[2];
    uint8_t loadingFinished;
    // The view set-up routine the engine calls when it sets up a view.
    void (*viewHook)(RYVIEW* view);
    // The layer mask and, since the last call, the bits set and cleared.
    uint32_t layerMask;
    uint32_t layerMaskSet;
    uint32_t layerMaskCleared;
    // The material and factors of the renderer's sky effects.
    RYMTL* skyMaterial;
    float skyFactors[4];
};
extern RyEngineWords2 ryEngineWords2;

// Stores the loading-finished byte; the previous value.
uint8_t RySetLoadingFinished(uint8_t value);
// Installs the view set-up routine (null: none).
void RySetViewHook(void (*hook)(RYVIEW* view));
// Hands the renderer the material and the four factors of its sky effects.
void RySetSkyMaterial(RYMTL* material, float a, float b, float c, float d);
// Stores the mask with the bits it sets (new AND NOT old) and clears.
void RySetLayerMask(uint32_t mask);

// Two fixed engine pools: A hands out its 63 entries through a free list, B
// is a counted block; the resets make every entry free again.
constexpr int32_t RY_POOL_A_ENTRIES = 63;
struct RyPoolA {
    int16_t next[RY_POOL_A_ENTRIES]; // -1 ends the list
    int16_t freeHead;
    int16_t used;
};
struct RyPoolB {
    int32_t used;
    uint32_t words[64];
};
extern RyPoolA ryPoolA;
extern RyPoolB ryPoolB;
void RyResetPoolA();
void RyResetPoolB();
// The next free entry of pool A, or -1 when all are taken.
int32_t RyPoolATake();

// Setters that give back the old value.
uint32_t RySetLoadMode(uint32_t mode);
uint8_t RySetLoadFlagByte(uint8_t value);
uint32_t RyBuilderSetWord(uint32_t value);
uint32_t RyBuilderSetLoading(uint32_t value);
uint32_t RyBuilderIsLoading();
void RySetFrameValueA(uint32_t value);
void RySetWorldValueA(uint32_t value);
void RySetWorldValueB(uint32_t value);
// The pair becomes {1, 0}.
void RyResetWorldPair();
void RySetParticleLayerData(void* data);
void RySoundSetCallbackA(void (*callback)());
void RySoundSetCallbackB(void (*callback)());
void RySoundSetCallbackC(void (*callback)());
void RySoundSetCallbackValue(uint32_t value);
void RySoundDataReady();
void RySoundDataNotReady();
uint32_t RyGetAIWord();
void RyStringBankSetTextMode(uint32_t mode);
// Stores the vector, the colour with red, green and blue halved and alpha
// doubled (its ninth bit dropped), and the two words.
void RySetColourVectorParams(const uint32_t* vector, uint32_t colour, uint32_t first, uint32_t second);
// 1 while a save request is queued or the save thread works on one.
int32_t RySaveIsBusy();
// 1 while the LZ2K compressor's work areas are set up.
inline int32_t Lz2kEncoderIsOpen()
{
    return RyLz2kReady() ? 1 : 0;
}
// Forgets the compressor's work areas (a caller's region is left as it is,
// heap areas are freed); the next set-up makes them again.
inline void Lz2kEncoderForget()
{
    RyLz2kDrop();
}
// Copies the data root (empty when none is set) into buffer (1024 bytes).
void RyFileGetRootDir(char* buffer);

// 0 for null, else 1 plus the scenes linked after it.
int32_t RyChainCount(const RyGScene* scene);

// Tightens each rectangle {left, top, right, bottom} to the convex polygon
// (points of 4 floats, x and y in -1..1): edges on the screen border change
// nothing; a horizontal edge moves tops or bottoms to its row, another edge
// moves lefts or rights to where it crosses the rectangle's rows.
void RyClipRectsToPolygon(const float* polygon, int32_t points, int32_t* rects, int32_t count, int32_t alignment,
                          int32_t width, int32_t height);

constexpr uint32_t RY_PARTICLE_BLOCK_BYTES = 4272;
// Writes a block at buffer rounded up to 16: marker 'R', a cleared word and 12
// cleared bytes, 32 copies of eight floats, a cleared word; *size = the bytes
// used from buffer.
uint8_t* RyParticleBlockCreate(uint8_t* buffer, uint32_t* size);
uint8_t* RyParticleBlockAlign(uint8_t* address, uint32_t* size);
// Links the blocks in order: 'N' and the next block's address, the last 'R' and null.
void RyParticleBlockLink(uint8_t** blocks, int32_t count);
// Stores the byte at the engine's byte cursor; the next position.
uint8_t* RyByteStreamPut(uint8_t value);

// Entry points that do nothing (D and E answer 1, X answers 0).
void RyStubHookA();
void RyStubHookC();
int32_t RyStubHookD();
int32_t RyStubHookE();
void RyStubHookF();
void RyStubHookG();
void RyStubHookH();
void RyStubHookI();
void RyStubHookJ();
void RyStubHookK();
void RyStubHookL();
void RyStubHookM();
void RyStubHookN();
void RyStubHookO();
void RyStubHookP();
void RyStubHookQ();
void RyStubHookR();
void RyStubHookS();
void RyStubHookT();
void RyStubHookU();
void RyStubHookV();
void RyStubHookW();
int32_t RyStubHookX();
// The music configuration's handler for words that match nothing.
struct RyParser;
void RyMusicIgnoreWord(RyParser* parser);

// The particle box around the camera is the render core's (ryparticlebox).
void RyParticleCameraBox(const float* size);

// The render core lists a light into a view (rycamerapool); the engine knows
// the same function by a second name.
struct RYVIEW;
class RyDynamicLight;
int32_t RyViewAddLight(RYVIEW* view, RyDynamicLight* light);
inline int32_t RyViewAddDynamicLight(RYVIEW* view, RyDynamicLight* light)
{
    return RyViewAddLight(view, light);
}
