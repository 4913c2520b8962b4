/*
 * Keeps the sound layer's memory blocks behind a small size header and idles music slots. A resize
 * allocates a new block, copies, then releases the old one through SoundCb_Free. Callers hold a
 * pointer past the header, so only blocks from SoundCb_Realloc can be measured or freed here.
 */
#include "gameapi/sound/SoundCallbacks.h"

#include "gameapi/framework/GameFrameworkRun.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rymusic.h"

#include <cstring>

namespace {

// Every block starts with its size, so a resize knows what to copy.
constexpr uint32_t kHeader = 16;

RyMemHeap* Heap()
{
    RyMemHeap* heap = gGameFrameworkStartUpState.sfxSampleHeap;
    return heap ? heap : RyMemGlobalHeap();
}

uint32_t SizeOf(const void* block)
{
    uint32_t size;
    std::memcpy(&size, static_cast<const uint8_t*>(block) - kHeader, 4);
    return size;
}

} // namespace

void* SoundCb_Realloc(void* block, uint32_t size)
{
    if (size == 0) {
        SoundCb_Free(block);
        return nullptr;
    }
    RyMemHeap* heap = Heap();
    // The header must fit on top of the size: 0xFFFFFFFF + 16 would wrap round to 15.
    if (!heap || size > UINT32_MAX - kHeader)
        return nullptr;
    auto* fresh = static_cast<uint8_t*>(RyMemHeapAlloc(heap, size + kHeader, 16, 0, 0, "SoundLayer"));
    if (!fresh)
        return nullptr;
    std::memcpy(fresh, &size, 4);
    uint8_t* data = fresh + kHeader;
    if (block) {
        const uint32_t old = SizeOf(block);
        // Growing 40 to 4000 copies 40 bytes, shrinking 4000 to 8 copies 8.
        std::memcpy(data, block, old < size ? old : size);
        SoundCb_Free(block);
    }
    return data;
}

void SoundCb_Free(void* block)
{
    if (!block)
        return;
    if (RyMemHeap* heap = Heap())
        RyMemHeapFree(heap, static_cast<uint8_t*>(block) - kHeader);
}

void SoundCb_ResetMusicPlayer(RyMusicPlayer* player)
{
    if (!player)
        return;
    for (RyMusicChannel& slot : player->channels) {
        // Tested before the state is overwritten, so a slot that is already idle keeps its timer.
        if (slot.state != RY_MUSIC_SLOT_IDLE)
            slot.timeInState = 0.0f;
        slot.state = RY_MUSIC_SLOT_IDLE;
        slot.active = 0;
        slot.fadeLevel = 0.0f;
        slot.lastVolume = 0.0f;
        slot.fadeSpeed = 0.0f;
    }
}

void SoundCb_ResetMusic()
{
    SoundCb_ResetMusicPlayer(RyMusicCurrent);
}
