#pragma once

#include "gameapi/BaseThing.h"
#include "gameapi/FrameworkEvent.h"

#include <cstdint>

// The framework sound thing: the sample table, the level sound manager and
// the music player; built by the framework when its options ask for it.
class SoundInterface : public BaseThing, public IFrameworkEventListener {
public:
    SoundInterface();
    ~SoundInterface() override;
    const char* GetName() const override { return "SoundInterface"; }
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    // Filled by the set-up.
    void* soundEngineCallback = nullptr;
    uint16_t* bucketTable = nullptr; // 256 entries
    uint8_t* workBuffer = nullptr;   // kWorkBufferSize bytes

    static constexpr uint32_t kWorkBufferSize = 140000;
};

// The callback the sound engine calls the sound thing through.
void SoundInterface_EngineCallback();

inline BaseThing* SoundInterface_AsThing(SoundInterface* sound)
{
    return sound;
}
