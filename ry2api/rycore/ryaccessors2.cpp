/*
 * Keeps the engine-wide words in one global struct behind thin setters and getters, with a few
 * small routines beside them. Setters that hand back the old value let a caller restore it later.
 * Pool entries leave through a free list and come back when the whole pool is reset. The rectangle
 * clipper and the particle routines work directly in memory the caller owns.
 */
#include "ry2api/rycore/ryaccessors2.h"

#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rysavecore.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <utility>

RyEngineWords2 ryEngineWords2;

uint32_t RySetLoadMode(uint32_t mode)
{
    return std::exchange(ryEngineWords2.loadMode, mode);
}

uint8_t RySetLoadingFinished(uint8_t value)
{
    return std::exchange(ryEngineWords2.loadingFinished, value);
}

void RySetViewHook(void (*hook)(RYVIEW* view))
{
    ryEngineWords2.viewHook = hook;
}

void RySetSkyMaterial(RYMTL* material, float a, float b, float c, float d)
{
    ryEngineWords2.skyMaterial = material;
    ryEngineWords2.skyFactors[0] = a;
    ryEngineWords2.skyFactors[1] = b;
    ryEngineWords2.skyFactors[2] = c;
    ryEngineWords2.skyFactors[3] = d;
}

void RySetLayerMask(uint32_t mask)
{
    // The old mask must be read before it is overwritten, since both difference words come from
    // it. Repeating the same mask leaves both at 0.
    const uint32_t old = ryEngineWords2.layerMask;
    ryEngineWords2.layerMaskSet = mask & ~old;
    ryEngineWords2.layerMaskCleared = old & ~mask;
    ryEngineWords2.layerMask = mask;
}

namespace {
RyPoolA FreshPoolA()
{
    // Value initialisation puts freeHead at 0, so the chain runs 0, 1, ... 62 and ends with -1.
    RyPoolA pool{};
    for (int32_t i = 0; i < RY_POOL_A_ENTRIES; ++i)
        pool.next[i] = static_cast<int16_t>(i + 1 < RY_POOL_A_ENTRIES ? i + 1 : -1);
    return pool;
}
} // namespace

RyPoolA ryPoolA = FreshPoolA();
RyPoolB ryPoolB;

void RyResetPoolA()
{
    ryPoolA = FreshPoolA();
}

void RyResetPoolB()
{
    ryPoolB = RyPoolB{};
}

int32_t RyPoolATake()
{
    const int32_t entry = ryPoolA.freeHead;
    if (entry < 0)
        return -1;
    ryPoolA.freeHead = ryPoolA.next[entry];
    // The taken entry is cut from the chain; an empty pool has returned before this, so used never
    // passes 63 here.
    ryPoolA.next[entry] = -1;
    ++ryPoolA.used;
    return entry;
}

uint8_t RySetLoadFlagByte(uint8_t value)
{
    return std::exchange(ryEngineWords2.loadFlagByte, value);
}

uint32_t RyBuilderSetWord(uint32_t value)
{
    return std::exchange(ryEngineWords2.builderWord, value);
}

uint32_t RyBuilderSetLoading(uint32_t value)
{
    return std::exchange(ryEngineWords2.builderLoading, value);
}

uint32_t RyBuilderIsLoading()
{
    return ryEngineWords2.builderLoading;
}

void RySetFrameValueA(uint32_t value)
{
    ryEngineWords2.frameValueA = value;
}

void RySetWorldValueA(uint32_t value)
{
    ryEngineWords2.worldValueA = value;
}

void RySetWorldValueB(uint32_t value)
{
    ryEngineWords2.worldValueB = value;
}

void RyResetWorldPair()
{
    ryEngineWords2.worldPair[0] = 1;
    ryEngineWords2.worldPair[1] = 0;
}

void RySetParticleLayerData(void* data)
{
    ryEngineWords2.particleLayerData = data;
}

void RySoundSetCallbackA(void (*callback)())
{
    ryEngineWords2.soundCallbacks[0] = callback;
}

void RySoundSetCallbackB(void (*callback)())
{
    ryEngineWords2.soundCallbacks[1] = callback;
}

void RySoundSetCallbackC(void (*callback)())
{
    ryEngineWords2.soundCallbacks[2] = callback;
}

void RySoundSetCallbackValue(uint32_t value)
{
    ryEngineWords2.soundCallbackValue = value;
}

void RySoundDataReady()
{
    ryEngineWords2.soundDataReady = 1;
}

void RySoundDataNotReady()
{
    ryEngineWords2.soundDataReady = 0;
}

uint32_t RyGetAIWord()
{
    return ryEngineWords2.aiWord;
}

void RyStringBankSetTextMode(uint32_t mode)
{
    ryEngineWords2.stringBankTextMode = mode;
}

void RySetColourVectorParams(const uint32_t* vector, uint32_t colour, uint32_t first, uint32_t second)
{
    // A null vector keeps the one stored before; the colour and the two words are still replaced.
    if (vector) std::memcpy(ryEngineWords2.colourVector, vector, sizeof ryEngineWords2.colourVector);
    // The masks drop bits that slide into a neighbouring channel: 0x40804020 becomes 0x80402010.
    // An alpha of 0x80 or more loses its top bit, so 0x80 is stored as 0.
    ryEngineWords2.colourPacked = ((colour >> 1) & 0x007F7F7Fu) | ((colour << 1) & 0xFE000000u);
    ryEngineWords2.colourWords[0] = first;
    ryEngineWords2.colourWords[1] = second;
}

int32_t RySaveIsBusy()
{
    // Unequal indexes mean a request is still queued; with an empty queue the answer rests on the
    // busy flag, and a null core counts as idle.
    if (RySave.readIndex.load(std::memory_order_acquire) != RySave.writeIndex.load(std::memory_order_acquire))
        return 1;
    return RySave.core && RySave.core->busy.load(std::memory_order_acquire) ? 1 : 0;
}

void RyFileGetRootDir(char* buffer)
{
    if (!buffer) return;
    const char* root = RyFileGetRootDir();
    std::snprintf(buffer, 1024, "%s", root ? root : "");
}

int32_t RyChainCount(const RyGScene* scene)
{
    int32_t n = 0;
    // Bounded: a chain that loops back is counted once round.
    for (const RyGScene* at = scene; at && n < (1 << 20); at = at->nextSkeleton) {
        ++n;
        // Stops a ring through the starting scene, so two scenes linked to each other give 2. A
        // ring that never returns to the start ends at the loop's bound of 1048576.
        if (at->nextSkeleton == scene) break;
    }
    return n;
}

namespace {

int32_t DownTo(int32_t v, int32_t a)
{
    // The double remainder makes negative values round down too: -5 with alignment 8 has remainder
    // 3 and gives -8. An alignment of 1 or less changes nothing.
    return a > 1 ? v - ((v % a) + a) % a : v;
}

int32_t UpTo(int32_t v, int32_t a)
{
    return a > 1 ? DownTo(v + a - 1, a) : v;
}

// The edge's x (pixels) at row y; the edge is not horizontal.
float EdgeXAt(float x0, float y0, float x1, float y1, float y)
{
    return x0 + (x1 - x0) * (y - y0) / (y1 - y0);
}

int32_t Truncated(float v)
{
    // Negative positions, left of the screen, become 0.
    return v > 0.0f ? int32_t(v) : 0;
}

} // namespace

// The points must run clockwise as seen on screen, because an edge's direction decides which side
// it moves: rightward the top, leftward the bottom, downward the right, upward the left. Edges are
// applied in turn, each to the rectangles the earlier ones left.
void RyClipRectsToPolygon(const float* polygon, int32_t points, int32_t* rects, int32_t count, int32_t alignment,
                          int32_t width, int32_t height)
{
    if (!polygon || !rects || points < 2) return;
    for (int32_t i = 0; i < points; ++i) {
        const float* a = polygon + 4 * i;
        const float* b = polygon + 4 * ((i + 1) % points);
        if (a[0] == b[0] && std::fabs(a[0]) >= 0.999f) continue; // the left or right border
        if (a[1] == b[1]) {
            if (std::fabs(a[1]) >= 0.999f) continue; // the top or bottom border
            const int32_t row = std::max(0, int32_t((0.5f - 0.5f * a[1]) * float(height)));
            for (int32_t r = 0; r < count; ++r) {
                int32_t* q = rects + 4 * r;
                // Bottoms round up and tops round down, so a partly covered block stays inside:
                // row 243 with alignment 8 gives bottom 248 or top 240. The inner clamp only lets
                // a rectangle shrink, the outer one stops it at zero height instead of turning
                // over.
                if (b[0] <= a[0])
                    q[3] = std::max(std::min(UpTo(row, alignment), q[3]), q[1]);
                else
                    q[1] = std::min(std::max(DownTo(row, alignment), q[1]), q[3]);
            }
            continue;
        }
        const float x0 = (0.5f * a[0] + 0.5f) * float(width), y0 = (0.5f - 0.5f * a[1]) * float(height);
        const float x1 = (0.5f * b[0] + 0.5f) * float(width), y1 = (0.5f - 0.5f * b[1]) * float(height);
        for (int32_t r = 0; r < count; ++r) {
            int32_t* q = rects + 4 * r;
            // A straight edge reaches its extreme x at the first or last row, so two samples are
            // enough. On 640x480, an edge from pixel (320, 0) to (640, 480) crosses rows 0 and 240
            // at 320 and 480, and the right side moves to 480.
            const int32_t top = Truncated(EdgeXAt(x0, y0, x1, y1, float(q[1])));
            const int32_t bottom = Truncated(EdgeXAt(x0, y0, x1, y1, float(q[3])));
            if (a[1] > b[1])
                q[2] = std::max(std::min(UpTo(std::max(top, bottom), alignment), q[2]), q[0]);
            else
                q[0] = std::min(std::max(DownTo(std::min(top, bottom), alignment), q[0]), q[2]);
        }
    }
}

uint8_t* RyParticleBlockAlign(uint8_t* address, uint32_t* size)
{
    // The size is the fixed block size, without the padding that rounding the address up may add.
    if (size) *size = RY_PARTICLE_BLOCK_BYTES;
    return reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(address) + 15) & ~uintptr_t(15));
}

uint8_t* RyParticleBlockCreate(uint8_t* buffer, uint32_t* size)
{
    uint8_t* block = RyParticleBlockAlign(buffer, nullptr);
    uint8_t* at = block;
    *at++ = 'R';
    // From here on the fields sit at odd offsets, the float entries starting at 17, so they are
    // written with memset and memcpy rather than through typed pointers.
    std::memset(at, 0, 4 + 12);
    at += 16;
    static const float kEntry[8] = {1.0f, 2.0f, 3.0f, -1.0f, 4.0f, 5.0f, 6.0f, 128.0f};
    for (int i = 0; i < 32; ++i, at += sizeof kEntry) std::memcpy(at, kEntry, sizeof kEntry);
    std::memset(at, 0, 4);
    at += 4;
    // Counts the alignment padding as well: 1 + 16 + 1024 + 4 = 1045 bytes plus up to 15, which
    // the buffer must have room for.
    if (size) *size = uint32_t(at - buffer);
    return block;
}

void RyParticleBlockLink(uint8_t** blocks, int32_t count)
{
    for (int32_t i = 0; i < count; ++i) {
        uint8_t* b = blocks[i];
        if (!b) continue;
        // A null entry ends the chain before it: {a, null, c} leaves a marked 'R' with a null
        // link, and c starts a chain of its own.
        uint8_t* next = i + 1 < count ? blocks[i + 1] : nullptr;
        b[0] = next ? 'N' : 'R';
        // The link word follows the marker; the block holds a native pointer there.
        std::memcpy(b + 1, &next, sizeof next);
    }
}

uint8_t* RyByteStreamPut(uint8_t value)
{
    // Without a cursor nothing is written. Otherwise the caller must have left room at the cursor,
    // which carries no end.
    if (!ryEngineWords2.byteCursor) return nullptr;
    *ryEngineWords2.byteCursor++ = value;
    return ryEngineWords2.byteCursor;
}

void RyStubHookA() {}
void RyStubHookC() {}
int32_t RyStubHookD() { return 1; }
int32_t RyStubHookE() { return 1; }
void RyStubHookF() {}
void RyStubHookG() {}
void RyStubHookH() {}
void RyStubHookI() {}
void RyStubHookJ() {}
void RyStubHookK() {}
void RyStubHookL() {}
void RyStubHookM() {}
void RyStubHookN() {}
void RyStubHookO() {}
void RyStubHookP() {}
void RyStubHookQ() {}
void RyStubHookR() {}
void RyStubHookS() {}
void RyStubHookT() {}
void RyStubHookU() {}
void RyStubHookV() {}
void RyStubHookW() {}
int32_t RyStubHookX() { return 0; }
void RyMusicIgnoreWord(RyParser*) {}
