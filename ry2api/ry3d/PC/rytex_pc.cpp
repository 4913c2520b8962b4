/*
 * Builds, sizes, rebuilds and frees the Direct3D objects behind texture records. RyTexHwCreate
 * takes a hardware record from a locked free list, fills it from the texture and has
 * RyTexHwCreateDevice create the objects; resizing and rebuilding reach that same function through
 * Recreate. Creation overwrites the object pointers and adds to ryTexMemoryBytes, so the old
 * objects must first go through RyTexHwReleaseDevice. Render targets are found by walking the
 * handle table, released before a device reset and rebuilt after it from the back-buffer size in
 * ryDeviceRecord.
 */
#include "ry2api/ry3d/PC/rytex_pc.h"

#include "ry2api/ry3d/PC/rydevice_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/rytexinit.h"
#include "ry2api/ry3d/rytexture.h"
#include "ry2api/rycore/ryassert.h"

#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DSurface.h"
#include "Tevra/Source/Direct3D/TvrDirect3DTexture9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DVolumeTexture9.h"

#include <cstring>
#include <mutex>

uint32_t ryTexMemoryBytes = 0;
uint32_t ryTexHwSerial = 0;

namespace {

constexpr const char* kSource = "ry3d/PC/rytex_pc";
// Indexed by the device record's multisampleLevel, in step with its multisampleQualities.
constexpr uint32_t kMultisampleSamples[RY_MULTISAMPLE_LEVELS] = {0, 2, 4, 8, 16};

std::mutex g_poolLock;
RyTexHardware* g_poolHead = nullptr;

bool IsCube(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_CUBE) != 0; }
bool IsVolume(const RyTexture* t) { return (t->flags & RY_TEX_FLAG_VOLUME) != 0; }

// The requested count wins because levels is overwritten with what the device delivered; a rebuild
// then starts from the request again. Zero means no request, and the current count is used.
uint32_t RequestedLevels(const RyTexture* t) { return t->requestedLevels ? t->requestedLevels : t->levels; }

bool IsDepthUsageFormat(uint32_t format)
{
    return (format >= 105 && format <= 108) || format == 112 || format == 114;
}

// Taking the pointer by reference lets it be nulled, so a second release of the same field does
// nothing.
template <typename T>
void ReleaseAndClear(T*& object)
{
    if (object)
        object->Release();
    object = nullptr;
}

} // namespace

void RyTexHwPoolPush(RyTexHardware* record)
{
    if (!record)
        return;
    std::lock_guard<std::mutex> lock(g_poolLock);
    record->poolNext = g_poolHead;
    g_poolHead = record;
}

// The popped record still carries its old poolNext and contents; RyTexHwCreate zeroes it before
// use.
RyTexHardware* RyTexHwPoolPop()
{
    std::lock_guard<std::mutex> lock(g_poolLock);
    RyTexHardware* record = g_poolHead;
    if (record)
        g_poolHead = record->poolNext;
    return record;
}

// The two outputs are written on success alone, so a caller must not read them after false.
// Formats that set no bit count use 32.
bool RyTexFormatLookup(uint32_t engineFormat, D3DFORMAT* format, uint32_t* bits)
{
    D3DFORMAT f = 0;
    uint32_t b = 32;
    switch (engineFormat) {
    case 1:
    case 2: f = D3DFMT_DXT1; b = 4; break;
    case 6: f = D3DFMT_DXT5; b = 8; break;
    case 7:
    case 103: f = D3DFMT_A8R8G8B8; break;
    case 8: f = D3DFMT_A16B16G16R16F; b = 64; break;
    case 9: f = D3DFMT_A32B32G32R32F; b = 128; break;
    case 11: f = D3DFMT_A2R10G10B10; break;
    case 16:
    case 115: f = D3DFMT_L8; b = 8; break;
    case 102: f = D3DFMT_X8R8G8B8; break;
    case 105: f = D3DFMT_D24S8; break;
    case 110: f = D3DFMT_A16B16G16R16; b = 64; break;
    case 111: f = D3DFMT_R32F; break;
    case 112:
    case 113:
    // 112, 113 and 114 map to entries 0, 1 and 2. An entry the device record left at zero falls
    // into the check below and counts as unsupported.
    case 114: f = ryDeviceRecord.depthTextureFormats[engineFormat - 112]; break;
    default: return false;
    }
    if (f == 0)
        return false;
    *format = f;
    *bits = b;
    return true;
}

RyTexHardware* RyTexHwCreate(RyTexture* texture)
{
    if (!texture)
        return nullptr;
    RyTexHardware* hw = RyTexHwPoolPop();
    if (!hw)
        return nullptr;
    std::memset(hw, 0, sizeof(*hw));
    hw->serial = ryTexHwSerial++;
    texture->hardwareRecord = hw;
    // One above the record's own serial: the record with serial 0 gives the texture 1.
    texture->hardwareSerial = hw->serial + 1;
    hw->format = texture->format;
    hw->width = texture->width;
    hw->height = texture->height;
    hw->depth = uint16_t(texture->depth > 0 ? texture->depth : 0);
    hw->levels = uint8_t(RequestedLevels(texture));
    hw->kindBits = uint8_t((IsCube(texture) ? 1 : 0) | (IsVolume(texture) ? 2 : 0));
    hw->referenceCount = 0;
    if (!RyTexHwCreateDevice(texture)) {
        // A record without device objects goes back to the pool.
        texture->hardwareRecord = nullptr;
        RyTexHwPoolPush(hw);
        return nullptr;
    }
    return hw;
}

// Expects a record without live objects, since the pointers are replaced without a release. Reads
// size, format, usage and requested levels from the texture, so a caller changes those first.
// Bytes are counted on the success paths alone, and a false return leaves the counter as it was.
bool RyTexHwCreateDevice(RyTexture* texture)
{
    RyTexHardware* hw = texture ? texture->hardwareRecord : nullptr;
    if (!hw)
        return false;
    RYDEVICE& record = ryDeviceRecord;
    hw->spare[0] = hw->spare[1] = 0;
    hw->surface = nullptr;
    uint32_t levels = RequestedLevels(texture);
    texture->levels = uint8_t(levels);

    D3DFORMAT format;
    uint32_t bits;
    if (!RyTexFormatLookup(texture->format, &format, &bits))
        return false;
    // The device record's device comes first; the global one serves while the record has none.
    Tevra::IDirect3DDevice9* device = record.device ? record.device : ryDevice;
    if (!device)
        return false;
    uint32_t width = texture->width, height = texture->height;

    // The vendor's depth surface in place of a depth texture.
    if (record.depthSamplingMode != 2 && format == D3DFMT_D24S8 && record.gpuVendorId == RY_GPU_VENDOR_ATI) {
        if (IsCube(texture)) {
            RyAssertFail(kSource, __LINE__, "!nt->generic_hdr.isCubeMap");
            return false;
        }
        texture->levels = 1;
        // A level outside the table falls back to entry 0, no multisampling, so neither array is
        // read past its end.
        uint32_t level = record.multisampleLevel < RY_MULTISAMPLE_LEVELS ? record.multisampleLevel : 0;
        Tevra::IDirect3DSurface9* surface = nullptr;
        RyRenderLock();
        ryLastResult = device->CreateDepthStencilSurface(width, height, format, kMultisampleSamples[level],
                                                         record.multisampleQualities[level], FALSE, &surface,
                                                         nullptr);
        RyRenderUnlock();
        if (!surface)
            return false;
        hw->surface = surface;
        // Four bytes per pixel for the 32-bit depth-stencil format, without counting samples: 64 x
        // 64 gives 16384.
        hw->byteSize = width * height * 4;
        ryTexMemoryBytes += hw->byteSize;
        hw->screenDivisor = 0;
        hw->samplerPair[0] = RY_SAMPLER_DEFAULT;
        hw->samplerPair[1] = 0;
        return true;
    }

    // Direct3D restores managed textures itself after a reset. Default-pool ones must be released
    // before it and created again, so the target walks below handle only textures with the target
    // usage bit.
    DWORD usage = 0, pool = D3DPOOL_MANAGED;
    if (texture->usage & RY_TEX_USAGE_TARGET) {
        pool = D3DPOOL_DEFAULT;
        usage = IsDepthUsageFormat(texture->format) ? D3DUSAGE_DEPTHSTENCIL : D3DUSAGE_RENDERTARGET;
    }

    uint64_t texels = 0;
    uint32_t actualLevels = levels;
    bool created = false;
    RyRenderLock();
    // The cube flag is tested first and wins over the volume flag. A cube face is square, so the
    // height is ignored.
    if (IsCube(texture)) {
        Tevra::IDirect3DCubeTexture9* cube = nullptr;
        ryLastResult = device->CreateCubeTexture(width, levels, usage, format, pool, &cube, nullptr);
        hw->deviceTexture = cube;
        created = cube != nullptr;
        texels = uint64_t(width) * width * 6;
    } else if (IsVolume(texture)) {
        const uint32_t depth = texture->depth > 0 ? uint32_t(texture->depth) : 1u;
        Tevra::IDirect3DVolumeTexture9* volume = nullptr;
        ryLastResult =
            device->CreateVolumeTexture(width, height, depth, levels, usage, format, pool, &volume, nullptr);
        hw->deviceTexture = volume;
        created = volume != nullptr;
        // The device may build a different number of levels than asked, for instance a full chain
        // for 0, so the real count is read back for the size estimate and the records.
        if (created)
            actualLevels = volume->GetLevelCount();
        texels = uint64_t(width) * height * depth;
    } else {
        Tevra::IDirect3DTexture9* t2d = nullptr;
        ryLastResult = device->CreateTexture(width, height, levels, usage, format, pool, &t2d, nullptr);
        hw->deviceTexture = t2d;
        created = t2d != nullptr;
        // Both objects must exist: if the system-memory surface fails, created turns false and the
        // texture is released too.
        if (created && (texture->usage & RY_TEX_USAGE_READBACK)) {
            ryLastResult = device->CreateOffscreenPlainSurface(width, height, format, D3DPOOL_SYSTEMMEM,
                                                               &hw->readBackSurface, nullptr);
            created = hw->readBackSurface != nullptr;
        }
        if (created)
            actualLevels = hw->deviceTexture->GetLevelCount();
        if (format == D3DFMT_L8)
            hw->rowPitch = bits * width / 8;
        texels = uint64_t(width) * height;
    }
    RyRenderUnlock();
    // Clears whatever was half built, so the record holds no objects when it returns to the pool
    // or waits for another attempt.
    if (!created) {
        ReleaseAndClear(hw->readBackSurface);
        ReleaseAndClear(hw->deviceTexture);
        return false;
    }
    texture->levels = uint8_t(actualLevels);
    hw->levels = uint8_t(actualLevels);
    // A mip chain is estimated at one and a half times level 0. A 256 x 256 texture at 4 bits per
    // pixel has 32768 bytes in level 0 and counts as 49152 with nine levels.
    double bytes = double(texels * bits / 8) * (actualLevels == 1 ? 1.0 : 1.5);
    hw->byteSize = uint32_t(bytes);
    ryTexMemoryBytes += hw->byteSize;
    hw->screenDivisor = 0;
    hw->samplerPair[0] = RY_SAMPLER_DEFAULT;
    hw->samplerPair[1] = 0;
    return true;
}

void RyTexHwReleaseDevice(RyTexHardware* hw)
{
    if (!hw)
        return;
    // Subtracts at most what the counter holds, so the unsigned total cannot wrap. With byteSize
    // zeroed afterwards, a repeated call takes nothing off.
    ryTexMemoryBytes -= hw->byteSize < ryTexMemoryBytes ? hw->byteSize : ryTexMemoryBytes;
    hw->byteSize = 0;
    ReleaseAndClear(hw->surface);
    ReleaseAndClear(hw->readBackSurface);
    ReleaseAndClear(hw->deviceTexture);
}

RyTexture* RyTexCreateTarget(uint32_t width, uint32_t height, uint32_t levels, uint32_t usage, uint32_t format,
                             RyTexture* reuse)
{
    (void)reuse; // the texture table's creation takes no reuse record yet
    RyTexture* texture = RyTexCreate(format, width, height, levels, 0, usage);
    if (texture && texture->hardwareRecord) {
        texture->hardwareRecord->samplerPair[0] = RY_SAMPLER_DEFAULT;
        texture->hardwareRecord->samplerPair[1] = 0;
    }
    return texture;
}

// Returns the texture id, or 0 when creation fails. The size follows target texture 1 if there is
// one, otherwise the back buffer.
int32_t RyTexCreateScreenTarget()
{
    RyTexture* first = ryDeviceRecord.targetTextures[1];
    uint32_t width = first ? first->width : uint32_t(ryDeviceRecord.backBufferWidth);
    uint32_t height = first ? first->height : uint32_t(ryDeviceRecord.backBufferHeight);
    RyTexture* texture = RyTexCreate(102, width, height, 1, 0, RY_TEX_USAGE_TARGET);
    if (!texture)
        return 0;
    if (texture->hardwareRecord) {
        texture->hardwareRecord->samplerPair[0] = RY_SAMPLER_DEFAULT;
        texture->hardwareRecord->samplerPair[1] = 0;
        // A divisor of 1 makes RyTexRecreateTargets give this texture the full back-buffer size.
        texture->hardwareRecord->screenDivisor = 1;
    }
    return texture->id;
}

namespace {

// Creates the device objects again into the same record, keeping the sampler pair.
bool Recreate(RyTexture* texture, uint32_t width, uint32_t height, int32_t levels)
{
    RyTexHardware* hw = texture->hardwareRecord;
    if (!hw)
        return false;
    // Successful creation resets the sampler pair and the divisor, so they are saved here and put
    // back whatever the outcome.
    uint32_t pair[2] = {hw->samplerPair[0], hw->samplerPair[1]};
    uint32_t divisor = hw->screenDivisor;
    texture->width = uint16_t(width);
    texture->height = uint16_t(height);
    // Zero or less keeps the earlier request; RyTexRecreateTargets passes 0 for this.
    if (levels >= 1)
        texture->requestedLevels = uint16_t(levels);
    hw->width = uint16_t(width);
    hw->height = uint16_t(height);
    bool ok = RyTexHwCreateDevice(texture);
    hw->samplerPair[0] = pair[0];
    hw->samplerPair[1] = pair[1];
    hw->screenDivisor = divisor;
    return ok;
}

} // namespace

// A width or height below 1 keeps the current one. The pixels are not carried over. If creation
// fails, the texture stays with an empty hardware record, and for a render target
// RyTexRecreateTargets will try again.
void RyTexResize(RyTexture* texture, int32_t width, int32_t height, int32_t levels)
{
    if (!texture || !texture->hardwareRecord)
        return;
    RyTexHardware* hw = texture->hardwareRecord;
    RyTexHwReleaseDevice(hw);
    uint32_t w = width >= 1 ? uint32_t(width) : texture->width;
    uint32_t h = height >= 1 ? uint32_t(height) : texture->height;
    Recreate(texture, w, h, levels);
}

void RyTexRecreateTargets()
{
    RyTexSystem& table = ryTexSystem;
    if (!table.handles)
        return;
    for (uint32_t i = 0; i < table.capacity; ++i) {
        RyTexture* texture = table.handles[i];
        if (!texture || !(texture->usage & RY_TEX_USAGE_TARGET) || !texture->hardwareRecord)
            continue;
        RyTexHardware* hw = texture->hardwareRecord;
        // Live objects are left alone, so repeating the walk is harmless and a hardware record
        // shared by clones is built just once.
        if (hw->deviceTexture || hw->surface)
            continue;
        uint32_t width = texture->width, height = texture->height;
        if (!IsCube(texture) && hw->screenDivisor) {
            // Integer division: a 128 x 96 back buffer with divisor 2 gives 64 x 48. Divisor 0
            // keeps the recorded size.
            width = uint32_t(ryDeviceRecord.backBufferWidth) / hw->screenDivisor;
            height = uint32_t(ryDeviceRecord.backBufferHeight) / hw->screenDivisor;
        }
        if (IsCube(texture))
            height = width;
        Recreate(texture, width, height, 0);
    }
}

// Clones may bring the same hardware record round twice; the second pass finds null pointers and
// zero bytes. The textures keep their records, sizes and sampler pairs for the rebuild.
void RyTexReleaseTargetObjects()
{
    RyTexSystem& table = ryTexSystem;
    if (!table.handles)
        return;
    for (uint32_t i = 0; i < table.capacity; ++i) {
        RyTexture* texture = table.handles[i];
        if (texture && (texture->usage & RY_TEX_USAGE_TARGET) && texture->hardwareRecord)
            RyTexHwReleaseDevice(texture->hardwareRecord);
    }
}

// Returns null when no free texture record is left. The clone shares the hardware record and its
// pixels; no device object is created. The table lock covers the free list, the reference count
// and the slot search.
RyTexture* RyTexClone(RyTexture* texture)
{
    if (!texture)
        return nullptr;
    RyTexSystem& table = ryTexSystem;
    RyTexLock();
    RyTexture* clone = table.freeRecords;
    if (clone) {
        // The list head must move on before the copy below, which overwrites the clone's next
        // link.
        table.freeRecords = clone->next;
        *clone = *texture;
        clone->next = nullptr;
        clone->id = 0;
        if (RyTexHardware* hw = clone->hardwareRecord)
            if (hw->referenceCount < 65535)
                ++hw->referenceCount;
        for (uint32_t i = 0; i < table.capacity; ++i) {
            if (!table.handles[i]) {
                table.handles[i] = clone;
                // Ids are the slot index plus one, so slot 1 gives id 2 and 0 stays free to mean
                // no slot.
                clone->id = int32_t(i + 1);
                break;
            }
        }
    }
    RyTexUnlock();
    return clone;
}

// Frees the texture at index (0 to 7) and its partner eight entries later. The first depends on
// its id being positive, the second on flags[1].
void RyTexReleasePair(RyTexPairHolder* holder, int index)
{
    if (!holder || index < 0 || index >= 8)
        return;
    auto destroy = [](int32_t& id) {
        RyTexSystem& table = ryTexSystem;
        if (id > 0 && table.handles && uint32_t(id) <= table.capacity && table.handles[id - 1])
            RyTexDestroy(table.handles[id - 1]);
        // The id becomes -1 even when it matched no live handle, so a later call will not look it
        // up again.
        id = -1;
    };
    if (holder->ids[index] > 0) {
        destroy(holder->ids[index]);
        holder->flags[0] = 0;
    }
    if (holder->flags[1]) {
        destroy(holder->ids[index + 8]);
        holder->flags[1] = 0;
    }
}
