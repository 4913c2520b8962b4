/*
 * Creates and destroys the global sound thing and keeps a level's sound settings: scales, an
 * environment, a falloff and overrides by sample. Memory handed to a block list belongs to that
 * list and is released with RyMemFree, so it must come from the matching allocator. When a level
 * manager is attached, its falloff is used in place of the sound thing's own.
 */
#include "gameapi/SoundInterface.h"

#include "platform/foundation/system/Pending.h"
#include "ry2api/rycore/rymemorymanager.h"

SoundInterface* gSoundSystem = nullptr;
SoundInterface* gSfxGroupTable = nullptr;

void SoundBlockList_Clear(SoundBlockList* list)
{
    for (SoundBlockNode* node = list->first; node;) {
        // Read before the node is freed. The list is reset afterwards, so it can be cleared again
        // or refilled.
        SoundBlockNode* next = node->next;
        RyMemFree(0, node->block);
        RyMemFree(0, node);
        node = next;
    }
    *list = SoundBlockList{};
}

SoundInterface::SoundInterface() : IFrameworkEventListener(0xFFFFFFFFu)
{
    gSfxGroupTable = this;
    // The engine's sample bank keeps its own sample memory here, so there are
    // no allocation callbacks to install.
    gSoundSystem = this;
    thingFlags = 1;
}

SoundInterface::~SoundInterface()
{
    // Each global is cleared only if it still points here, so destroying an older object leaves a
    // newer one registered.
    if (gSoundSystem == this)
        gSoundSystem = nullptr;
    if (gSfxGroupTable == this)
        gSfxGroupTable = nullptr;
    SoundBlockList_Clear(&ownedBlocks);
    // The table lives until the sound thing goes at shutdown.
    if (samples)
        for (int32_t i = 0; i < sampleCount; ++i)
            RyMemFree(0, samples[i].name);
    // Freed after the names, which are reached through this array.
    RyMemFree(0, samples);
    RyMemFree(0, buckets);
}

int32_t SoundInterface::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)type;
    (void)event;
    PENDING("SoundInterface::HandleEvent");
    return 1;
}

void SoundInterface_EngineCallback()
{
    PENDING("SoundInterface_EngineCallback");
}

void SoundInterface_InitMusic(SoundInterface* sound)
{
    (void)sound;
    PENDING("SoundInterface_InitMusic");
}

const SfxFalloff* SoundInterface_DefaultFalloff(const SoundInterface* sound)
{
    if (sound->levelManager && sound->levelManager->defaultFalloff)
        return sound->levelManager->defaultFalloff;
    return &sound->defaultFalloff;
}

// ---- the level's sound settings

SoundLevelManager::SoundLevelManager(uint32_t name) : nameWord(name)
{
    Reset();
}

SoundLevelManager::~SoundLevelManager()
{
    Reset();
}

void SoundLevelManager::Reset()
{
    volumeScale = nearScale = farScale = 1.0f;
    SoundBlockList_Clear(&overrides);
    RyMemFree(0, environment);
    // Set to null after freeing, since the destructor runs Reset again.
    environment = nullptr;
    RyMemFree(0, defaultFalloff);
    defaultFalloff = nullptr;
    for (SoundBlockList& list : extra)
        SoundBlockList_Clear(&list);
}

const SoundLevelOverride* SoundLevelManager::FindOverride(int32_t sampleIndex) const
{
    // The first match wins: of two overrides for one sample, the one added earlier applies.
    for (const SoundBlockNode* node = overrides.first; node; node = node->next) {
        const auto* record = static_cast<const SoundLevelOverride*>(node->block);
        if (record->sampleIndex == sampleIndex)
            return record;
    }
    return nullptr;
}

void SoundLevelManager::AddOverride(SoundLevelOverride* record)
{
    auto* node = static_cast<SoundBlockNode*>(RyMemAlloc(0, sizeof(SoundBlockNode), 8, "SoundLevelManager"));
    // The record belongs to this manager even on failure, so it is freed here and the caller must
    // not free it.
    if (!node) {
        RyMemFree(0, record);
        return;
    }
    node->next = nullptr;
    node->block = record;
    // Appending at the end keeps the order that FindOverride depends on.
    if (overrides.last)
        overrides.last->next = node;
    else
        overrides.first = node;
    overrides.last = node;
    ++overrides.count;
}
