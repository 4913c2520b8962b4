#pragma once

// Frame capture: one grabbed screen per engine frame, written as
// uncompressed AVI files "<base>_NNN.avi" through the engine file calls.

#include <cstdint>

namespace Tevra {
class IDirect3DDevice9;
}

constexpr uint32_t RY_CAPTURE_NAME_BYTES = 256;
constexpr uint32_t RY_CAPTURE_MAX_FRAMES = 72000;
constexpr uint32_t RY_CAPTURE_MOVI_AT = 2036; // the "movi" list; frames from 2048
constexpr int RY_RIFF_DEPTH = 3;

struct CaptureFrameDescriptor {
    int32_t width;
    int32_t height;
    int32_t bytesPerPixel;
    uint8_t* pixels;
};

struct RyCaptureState {
    int32_t enabled = 0;
    CaptureFrameDescriptor frame = {};
    int32_t frameCounter = 0;
    char* baseName = nullptr;      // 256 bytes once capture support is set up
    int32_t fileIndex = 0;
    uint32_t file = 0;             // engine file handle, 0 none
    uint32_t* frameOffsets = nullptr; // RY_CAPTURE_MAX_FRAMES entries
    uint32_t* frameSizes = nullptr;
    int32_t depth = 0;
    int64_t chunkSizeAt[RY_RIFF_DEPTH] = {};
    int64_t avihAt = 0;
    int64_t strhAt = 0;
    int32_t width = 720;
    int32_t height = 480;
    int32_t framesPerSecond = 30;
    int32_t framesPerFile = 1200;
};
extern RyCaptureState ryCapture;

// Capture support: the empty base-name buffer and the frame offset and size tables.
void RyCapturePrepare();
void RyCaptureSetEnabled(int32_t enabled);
// Once per engine frame; 1 when a frame was written.
int32_t RyCaptureFrameStep();
void RyCaptureFrame();
// Opens the next free "<base>_NNN.avi" and writes its header; 0 when a file is
// already open or nothing could be started.
int32_t RyCaptureStart();
// Writes the index, patches the headers and closes the file.
void RyCaptureFinish();

// RIFF chunks over an engine file handle; a form type of null writes none.
int32_t RyRiffBeginChunk(uint32_t file, const char* id, const char* formType);
void RyRiffEndChunk(uint32_t file);
void RyRiffWriteChunkHeader(uint32_t file, const char* id, const char* formType, uint32_t size);

// The back buffer as a BMP block (engine heap, freed with RyMemFree(0, ...));
// its size, or 0 and no block.
uint32_t RyScreenGrab(Tevra::IDirect3DDevice9* device, uint32_t width, uint32_t height, uint8_t** out);
// Fills the descriptor's pixels (bottom-up B, G, R) from a grab; 0 keeps them.
int32_t RyCaptureGrabFrame(CaptureFrameDescriptor* frame);

// Closes the engine file whose handle is the record's second word unless that
// file is a memory block (kind 2), and then clears the word.
struct RyFileHolder {
    uint32_t first;
    uint32_t handle;
};
void RyFileHolderClose(RyFileHolder* holder);
