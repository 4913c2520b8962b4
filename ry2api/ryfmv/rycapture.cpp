/*
 * Writes the screen to numbered uncompressed AVI files, one frame per engine step.
 * RyCaptureFrameStep drives it: it opens a file through RyCaptureStart, grabs the back buffer,
 * appends the pixels as a chunk, and calls RyCaptureFinish when capture is switched off, the file
 * is full or a write fails. The header goes out first as zeros, because the frame count is known
 * only at the end, and is then overwritten in place. The steps share ryCapture, whose stack of
 * open chunk positions ties the RIFF helpers together. RyCapturePrepare has to run first, since no
 * file starts without its buffers.
 */
#include "ry2api/ryfmv/rycapture.h"

#include "Tevra/Source/Direct3D/TvrD3DX.h"
#include "Tevra/Source/Direct3D/TvrDirect3DDevice9.h"
#include "Tevra/Source/Direct3D/TvrDirect3DXBuffer.h"
#include "ry2api/ry3d/PC/rydevicecreate_pc.h"
#include "ry2api/ry3d/PC/rystatecache_pc.h"
#include "ry2api/ry3d/ryfilevalues.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstdio>
#include <cstring>
#include <vector>

RyCaptureState ryCapture;

namespace {
constexpr DWORD kLinearFilter = 2; // D3DTEXF_LINEAR
}

namespace {

bool Swapped()
{
    // The setter hands back the previous flag, so the flag is read by clearing it and is put back
    // at once.
    const uint32_t on = RyFileSetByteSwap(0);
    RyFileSetByteSwap(on);
    return on != 0;
}

// Numbers in the file's byte order (big-endian while the engine swaps).
struct Writer {
    std::vector<uint8_t> bytes;
    // Read once, when the writer is made, so one block never mixes byte orders.
    bool swap = Swapped();
    Writer() { bytes.reserve(256); } // a header's worth: no growth while it is written
    void U32(uint32_t v)
    {
        // 0x01020304 comes out as 04 03 02 01, or as 01 02 03 04 when swapping, whatever the
        // host's own order.
        for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (swap ? 24 - 8 * i : 8 * i)));
    }
    void U16(uint16_t v)
    {
        bytes.push_back(uint8_t(swap ? v >> 8 : v));
        bytes.push_back(uint8_t(swap ? v : v >> 8));
    }
    void Id(const char* id) { bytes.insert(bytes.end(), id, id + 4); }
};

bool Put(uint32_t file, const void* data, size_t n)
{
    return n == 0 || RyFileWrite(file, data, int32_t(n)) == int32_t(n);
}

bool Put(uint32_t file, const Writer& w)
{
    return Put(file, w.bytes.data(), w.bytes.size());
}

// While the engine is quitting the block is not handed back to the heap, but the pointer is
// cleared either way, so a second call does nothing.
void FreeFrame()
{
    if (ryCapture.frame.pixels && !RyEngineQuitting) RyMemFree(0, ryCapture.frame.pixels);
    ryCapture.frame.pixels = nullptr;
}

// Rows are packed without padding: 8 by 4 gives 96. RyCaptureStart refuses sizes that would
// overflow this product.
int32_t FrameBytes()
{
    return ryCapture.frame.width * ryCapture.frame.height * 3;
}

// Must come to exactly 56 bytes, fourteen numbers, because it is written over the zeros
// WriteHeader left at avihAt; one more would run into the next chunk.
void MainHeader(Writer& w, uint32_t frames)
{
    const uint32_t W = uint32_t(ryCapture.width), H = uint32_t(ryCapture.height), F = uint32_t(ryCapture.framesPerSecond);
    // Microseconds per frame: 30 frames a second give 33333, and a rate of 0 gives 0 instead of a
    // division by zero.
    w.U32(F ? 1000000 / F : 0);
    w.U32(W * F * 3 * H);
    w.U32(0);
    w.U32(0x810);
    w.U32(frames);
    w.U32(0);
    w.U32(1);
    w.U32(W * H * 4);
    w.U32(W);
    w.U32(H);
    for (int i = 0; i < 4; ++i) w.U32(0);
}

// Also exactly 56 bytes, to fit the space at strhAt: two names, ten numbers and four 16-bit
// values.
void StreamHeader(Writer& w, uint32_t frames)
{
    const uint32_t W = uint32_t(ryCapture.width), H = uint32_t(ryCapture.height);
    w.Id("vids");
    w.Id("DIB ");
    w.U32(0);
    w.U32(0);
    w.U32(0);
    w.U32(1);
    w.U32(uint32_t(ryCapture.framesPerSecond));
    w.U32(0);
    w.U32(frames);
    w.U32(W * H * 4);
    w.U32(1);
    w.U32(0);
    w.U16(0);
    w.U16(0);
    w.U16(uint16_t(W));
    w.U16(uint16_t(H));
}

// Leaves two chunks open on the stack, RIFF at depth 0 and movi at depth 1; RyCaptureFinish closes
// them.
bool WriteHeader(uint32_t f)
{
    RyRiffBeginChunk(f, "RIFF", "AVI ");
    RyRiffBeginChunk(f, "LIST", "hdrl");
    RyRiffWriteChunkHeader(f, "avih", nullptr, 56);
    ryCapture.avihAt = RyFileGetPos(f);
    const uint8_t scratch[56] = {};
    bool ok = Put(f, scratch, 56);
    RyRiffBeginChunk(f, "LIST", "strl");
    RyRiffWriteChunkHeader(f, "strh", nullptr, 56);
    ryCapture.strhAt = RyFileGetPos(f);
    ok = ok && Put(f, scratch, 56);
    RyRiffWriteChunkHeader(f, "strf", nullptr, 40);
    Writer bih;
    const uint32_t W = uint32_t(ryCapture.width), H = uint32_t(ryCapture.height);
    bih.U32(40);
    bih.U32(W);
    // A positive height marks the rows as stored bottom-up, the order in which the grab delivers
    // them.
    bih.U32(H);
    bih.U16(1);
    bih.U16(24);
    bih.U32(0);
    bih.U32(W * H * 3);
    bih.U32(1);
    bih.U32(1);
    bih.U32(0);
    bih.U32(0);
    ok = ok && Put(f, bih);
    RyRiffEndChunk(f); // strl
    RyRiffEndChunk(f); // hdrl
    const int64_t at = RyFileGetPos(f);
    // The headers end at 212, so 2036 - 212 - 8 = 1816 bytes of filler bring the movi list to its
    // fixed place.
    const uint32_t filler = uint32_t(RY_CAPTURE_MOVI_AT - at - 8);
    RyRiffWriteChunkHeader(f, "JUNK", nullptr, filler);
    const std::vector<uint8_t> junk(filler, 0);
    ok = ok && Put(f, junk.data(), junk.size());
    RyRiffBeginChunk(f, "LIST", "movi");
    // The chunk helpers do not report failed writes, so the end position is checked as well: 2036
    // plus the twelve bytes of the list header.
    return ok && RyFileGetPos(f) == RY_CAPTURE_MOVI_AT + 12;
}

} // namespace

int32_t RyRiffBeginChunk(uint32_t file, const char* id, const char* formType)
{
    Writer w;
    w.Id(id);
    Put(file, w);
    const int32_t depth = ryCapture.depth;
    // Taken between the name and the size, so this is the position of the size field itself. A
    // chunk nested deeper than the table still counts in depth, which keeps begin and end paired,
    // but its size stays 0.
    if (depth < RY_RIFF_DEPTH) ryCapture.chunkSizeAt[depth] = RyFileGetPos(file);
    ryCapture.depth = depth + 1;
    Writer rest;
    rest.U32(0);
    if (formType) rest.Id(formType);
    Put(file, rest);
    return depth;
}

// Closes the innermost open chunk, then returns to the end of the file so that writing can go on.
void RyRiffEndChunk(uint32_t file)
{
    if (ryCapture.depth <= 0) return;
    const int32_t depth = --ryCapture.depth;
    if (depth >= RY_RIFF_DEPTH) return;
    const int64_t end = RyFileGetPos(file);
    const int64_t at = ryCapture.chunkSizeAt[depth];
    Writer w;
    // The name and the size field are not counted: a movi list with three 96-byte frames ends at
    // 2360 and has its size field at 2040, which gives 316.
    w.U32(uint32_t(end - at - 4));
    RyFileSeek(file, at, 0);
    Put(file, w);
    RyFileSeek(file, end, 0);
}

// For chunks whose size is known beforehand: nothing goes on the stack, so no RyRiffEndChunk
// belongs to it.
void RyRiffWriteChunkHeader(uint32_t file, const char* id, const char* formType, uint32_t size)
{
    Writer w;
    w.Id(id);
    w.U32(size);
    if (formType) w.Id(formType);
    Put(file, w);
}

void RyCapturePrepare()
{
    if (!ryCapture.baseName) {
        ryCapture.baseName = static_cast<char*>(RyMemAlloc(0, RY_CAPTURE_NAME_BYTES, 4, "CaptureName"));
        if (ryCapture.baseName) ryCapture.baseName[0] = 0;
    }
    if (!ryCapture.frameOffsets)
        ryCapture.frameOffsets = static_cast<uint32_t*>(RyMemAlloc(0, RY_CAPTURE_MAX_FRAMES * 4, 4, "CaptureOffsets"));
    if (!ryCapture.frameSizes)
        ryCapture.frameSizes = static_cast<uint32_t*>(RyMemAlloc(0, RY_CAPTURE_MAX_FRAMES * 4, 4, "CaptureSizes"));
}

// Sets the flag alone; the next RyCaptureFrameStep opens or finishes the file.
void RyCaptureSetEnabled(int32_t enabled)
{
    ryCapture.enabled = enabled;
}

int32_t RyCaptureStart()
{
    RyCaptureState& c = ryCapture;
    if (c.file) return 0;
    if (!c.baseName || !c.frameOffsets) return 0;
    c.frame.bytesPerPixel = 3;
    const RyDisplayDevice& d = ryDisplayDevice;
    const int32_t mode = (d.modeInUse >= 0 && d.modeInUse < d.modeCount) ? d.modeInUse : -1;
    const int32_t w = mode >= 0 ? int32_t(d.modes[mode].width) : 0;
    const int32_t h = mode >= 0 ? int32_t(d.modes[mode].height) : 0;
    // Multiplied in 64 bits, so the test itself cannot overflow. Below the limit the 32-bit
    // products and the extra 60 bytes fit, and framesPerFile is at least 1.
    if (w <= 0 || h <= 0 || int64_t(w) * h * 3 > 0x7FFFF800) return 0;
    if (!RyMemHeapTable[0]) RyMemInit();
    c.frame.width = w;
    c.frame.height = h;
    c.frame.pixels = static_cast<uint8_t*>(RyMemAlloc(0, uint32_t(w * h * 3 + 60), 4, "CaptureFrame"));
    if (!c.frame.pixels) return 0;
    std::memset(c.frame.pixels, 0, size_t(w) * h * 3 + 60);
    c.width = w;
    c.height = h;
    // At 1280 by 720 a frame takes 2764800 bytes, so 776 frames fit in one file.
    c.framesPerFile = int32_t(0x7FFFF800u / uint32_t(w * h * 3));
    c.depth = 0;
    c.frameCounter = 0;

    char name[RY_CAPTURE_NAME_BYTES];
    // A name that opens for reading is taken. The index is kept between captures, so the search
    // goes on from the last number.
    for (;;) {
        if (std::snprintf(name, sizeof name, "%s_%03d.avi", c.baseName, c.fileIndex) >= int(sizeof name)) {
            // A name that does not fit would write somewhere else: stop capturing.
            FreeFrame();
            c.enabled = 0;
            return 0;
        }
        const uint32_t existing = RyFileOpen(name, 0);
        if (!existing) break;
        RyFileClose(existing);
        ++c.fileIndex;
    }
    c.file = RyFileOpen(name, 1);
    if (!c.file) {
        FreeFrame();
        return 0;
    }
    if (!WriteHeader(c.file)) {
        // A file that cannot take its header is given up at once.
        RyFileClose(c.file);
        c.file = 0;
        c.depth = 0;
        FreeFrame();
        return 0;
    }
    return 1;
}

void RyCaptureFinish()
{
    RyCaptureState& c = ryCapture;
    if (!c.file) return;
    FreeFrame();
    const uint32_t f = c.file;
    const uint32_t n = uint32_t(c.frameCounter);
    // This brings the depth back to 1, so idx1 reuses the slot of movi; the frame offsets must all
    // be recorded by now.
    RyRiffEndChunk(f); // movi
    RyRiffBeginChunk(f, "idx1", nullptr);
    Writer index;
    for (uint32_t i = 0; i < n; ++i) {
        index.Id("00db");
        index.U32(0x10);
        index.U32(c.frameOffsets[i]);
        index.U32(uint32_t(c.width * c.height * 3));
    }
    Put(f, index);
    RyRiffEndChunk(f); // idx1
    RyRiffEndChunk(f); // RIFF
    Writer main, stream;
    MainHeader(main, n);
    StreamHeader(stream, n);
    RyFileSeek(f, c.avihAt, 0);
    Put(f, main);
    RyFileSeek(f, c.strhAt, 0);
    Put(f, stream);
    RyFileClose(f);
    c.file = 0;
    c.depth = 0;
}

// Any failed step skips the ones after it and falls through to the releases and the unlock. The
// result is copied to the engine heap because the D3DX buffer is released here.
uint32_t RyScreenGrab(Tevra::IDirect3DDevice9* device, uint32_t width, uint32_t height, uint8_t** out)
{
    using namespace Tevra;
    *out = nullptr;
    if (!device) return 0;
    RyRenderLock();
    IDirect3DSurface9* target = nullptr;
    IDirect3DSurface9* memory = nullptr;
    IDirect3DSurface9* back = nullptr;
    ID3DXBuffer* bmp = nullptr;
    uint32_t size = 0;
    bool copied = device->CreateRenderTarget(width, height, D3DFMT_A8R8G8B8, 0, 0, FALSE, &target, nullptr) >= 0 &&
                  target &&
                  device->CreateOffscreenPlainSurface(width, height, D3DFMT_A8R8G8B8, D3DPOOL_SYSTEMMEM, &memory,
                                                      nullptr) >= 0 &&
                  memory && device->GetBackBuffer(0, 0, 0, &back) >= 0 && back;
    if (copied) {
        // A back buffer of the grab's size is read as it is: the scaled copy
        // onto the render target would only repeat its pixels.
        D3DSURFACE_DESC desc = {};
        const bool sameSize = back->GetDesc(&desc) >= 0 && desc.Width == width && desc.Height == height;
        copied = sameSize ? device->GetRenderTargetData(back, memory) >= 0
                          : device->StretchRect(back, nullptr, target, nullptr, kLinearFilter) >= 0 &&
                                device->GetRenderTargetData(target, memory) >= 0;
    }
    if (copied && D3DXSaveSurfaceToFileInMemory(&bmp, D3DXIFF_BMP, memory, nullptr, nullptr) >= 0 && bmp &&
        bmp->GetBufferPointer() && bmp->GetBufferSize()) {
        const uint32_t n = bmp->GetBufferSize();
        if (auto* block = static_cast<uint8_t*>(RyMemAlloc(0, n, 4, "ScreenGrab"))) {
            std::memcpy(block, bmp->GetBufferPointer(), n);
            *out = block;
            size = n;
        }
    }
    if (bmp) bmp->Release();
    if (back) back->Release();
    if (memory) memory->Release();
    if (target) target->Release();
    RyRenderUnlock();
    return size;
}

int32_t RyCaptureGrabFrame(CaptureFrameDescriptor* frame)
{
    if (!frame->pixels) return 0;
    uint8_t* bmp = nullptr;
    const uint32_t size = RyScreenGrab(ryDevice, uint32_t(frame->width), uint32_t(frame->height), &bmp);
    if (!bmp) return 0;
    const uint64_t pixels = uint64_t(frame->width) * uint64_t(frame->height);
    const uint32_t stated = size >= 6 ? uint32_t(bmp[2] | bmp[3] << 8 | bmp[4] << 16 | uint32_t(bmp[5]) << 24) : 0;
    // 54 header bytes and four bytes per pixel are expected: 8 by 4 needs 54 + 128 = 182. Checking
    // before the copy keeps the old pixels whole on failure.
    const bool ok = size == stated && size >= 54 && uint64_t(size) - 54 >= pixels * 4;
    if (ok)
        for (uint64_t i = 0; i < pixels; ++i) std::memcpy(frame->pixels + i * 3, bmp + 54 + i * 4, 3);
    if (!RyEngineQuitting) RyMemFree(0, bmp);
    return ok ? 1 : 0;
}

int32_t RyCaptureFrameStep()
{
    RyCaptureState& c = ryCapture;
    if (!c.file) {
        if (!c.enabled) return 0;
        RyCaptureStart();
        // A second try, skipped when the first one cleared the flag because the name was too long.
        if (!c.file && c.enabled) RyCaptureStart();
        if (!c.file) return 0;
    }
    if (!c.enabled) {
        RyCaptureFinish();
        return 0;
    }
    if (c.frameCounter >= c.framesPerFile || c.frameCounter >= int32_t(RY_CAPTURE_MAX_FRAMES)) {
        RyCaptureFinish();
        RyCaptureStart();
        if (!c.file) return 0;
    }
    const int64_t moviAt = c.chunkSizeAt[1];
    // Counted from the "movi" name and taken before the chunk header is written, so it points at
    // that header: the first frame gives 2048 - 2040 - 4 = 4.
    c.frameOffsets[c.frameCounter] = uint32_t(RyFileGetPos(c.file) - moviAt - 4);
    // A failed grab leaves the buffer alone, so the previous picture is written again and the
    // movie keeps its timing.
    RyCaptureGrabFrame(&c.frame);
    RyRiffWriteChunkHeader(c.file, "00db", nullptr, uint32_t(FrameBytes()));
    if (!RyFileFromHandle(c.file) || !Put(c.file, c.frame.pixels, size_t(FrameBytes()))) {
        // A failed write (or a file that went away) ends the file as it stands.
        RyCaptureFinish();
        return 0;
    }
    if (c.frameSizes) c.frameSizes[c.frameCounter] = uint32_t(FrameBytes());
    // Counted only after a complete write, so the index never lists a frame that was cut short.
    ++c.frameCounter;
    return 1;
}

void RyCaptureFrame()
{
    RyCaptureFrameStep();
}

void RyFileHolderClose(RyFileHolder* holder)
{
    if (!holder) return;
    RyFile* file = RyFileFromHandle(holder->handle);
    if (file && file->m_kind == RY_FILE_KIND_MEMORY) return;
    if (file) RyFileClose(holder->handle);
    holder->handle = 0;
}
