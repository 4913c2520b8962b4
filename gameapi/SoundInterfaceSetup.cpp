#include "gameapi/GameFramework.h"
#include "gameapi/SoundInterface.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <cstring>

// The shared most-significant-bit-first CRC-32 table of polynomial 0x04C11DB7.
uint32_t gSoundCrcTable[256];

static void BuildCrcTable()
{
    static bool built = false;
    if (built)
        return;
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t crc = i << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80000000u) ? (crc << 1) ^ 0x04C11DB7u : crc << 1;
        gSoundCrcTable[i] = crc;
    }
    built = true;
}

void SoundInterface_Setup(SoundInterface* sound)
{
    if (!sound)
        return;
    if (gGameFramework)
        CMListBase::PushBack(&gGameFramework->listeners, static_cast<IFrameworkEventListener*>(sound));
    sound->soundEngineCallback = reinterpret_cast<void*>(&SoundInterface_EngineCallback);
    sound->bucketTable = static_cast<uint16_t*>(RyMemAlloc(0, 256 * sizeof(uint16_t), 4, "SoundInterface"));
    sound->workBuffer = static_cast<uint8_t*>(RyMemAlloc(0, SoundInterface::kWorkBufferSize, 4, "SoundInterface"));
    if (sound->workBuffer)
        std::memset(sound->workBuffer, 0, SoundInterface::kWorkBufferSize);
    BuildCrcTable();
    // A table that could not be had stays null; the sound thing then finds no samples.
    if (sound->bucketTable)
        for (int i = 0; i < 256; ++i)
            sound->bucketTable[i] = 0xFFFF;
}
