/*
 * Connects the game framework to the engine's sound layer and holds the sound settings of a level.
 * The constructor installs the memory and update hooks and publishes the object through globals,
 * which the destructor withdraws. Level events choose the current SoundLevelManager, and the
 * in-game frame event runs the engine update, which calls back to pass on that level's
 * environment. Update separately steps the music and its ducking. SoundInterface_InitMusic fills
 * the music player and enters its tracks in the sound table.
 */
#include "gameapi/sound/SoundInterface.h"

#include "gameapi/framework/GameFrameworkOptions.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/sound/SoundCallbacks.h"
#include "ry2api/rycore/rylang.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "ry2api/rysound3/rysoundsystem.h"

#include <algorithm>

SoundInterface* gSoundSystem = nullptr;
SoundInterface* gSfxGroupTable = nullptr;

void SoundBlockList_Clear(SoundBlockList* list)
{
    for (SoundBlockNode* node = list->first; node;) {
        // Read before the node is freed, since the link lives in it. Blocks and nodes both go back
        // to heap 0, so both must come from there.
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
    // Sample memory from the framework's sound-sample heap, and the
    // environment refreshed at every sound update.
    RySoundLayerHooks hooks;
    hooks.allocate = SoundCb_Realloc;
    hooks.release = SoundCb_Free;
    hooks.update = SoundInterface_EngineCallback;
    RySoundLayerInstall(hooks);
    gSoundSystem = this;
    rySoundEnvironment = &environmentState;
    thingFlags = 1;
}

SoundInterface::~SoundInterface()
{
    // Each global is cleared only while it still points at this object, so a newer sound thing
    // keeps its own hooks and environment.
    if (gSoundSystem == this) {
        gSoundSystem = nullptr;
        RySoundLayerInstall(RySoundLayerHooks{});
    }
    if (rySoundEnvironment == &environmentState)
        rySoundEnvironment = nullptr;
    if (gSfxGroupTable == this)
        gSfxGroupTable = nullptr;
    SoundBlockList_Clear(&ownedBlocks);
    // The table lives until the sound thing goes at shutdown.
    if (samples)
        for (int32_t i = 0; i < sampleCount; ++i)
            RyMemFree(0, samples[i].name);
    RyMemFree(0, samples);
    RyMemFree(0, buckets);
    if (RyMusicCurrent == &music)
        RyMusicCurrent = nullptr;
    RyMemFree(0, musicBlock);
}

int32_t SoundInterface::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    // Only thing events carry a level container.
    LevelContainer* level =
        (type & kEventContainerBit) && event ? static_cast<ThingEventData*>(event)->levelContainer : nullptr;
    switch (type) {
    case kEventLevelStarted:
        // The pointer is borrowed; a start event without a container or settings leaves it null.
        levelManager = level ? static_cast<SoundLevelManager*>(level->soundManager) : nullptr;
        break;
    case kEventLevelEnding:
        levelManager = nullptr;
        break;
    case kEventContainerUnloading:
        // Clears the settings of the container the event names, which need not be the current
        // level's; the manager itself stays alive and attached.
        if (level && level->soundManager)
            static_cast<SoundLevelManager*>(level->soundManager)->Clear();
        break;
    case kEventInGameFrame:
        RySoundUpdate();
        break;
    default:
        break;
    }
    return 1;
}

void SoundInterface::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    ++frameCounter;
    if (RyMusicCurrent == &music)
        RyMusicUpdate(&music, data ? data->frameTime : 0.0f);
    // A finished voice ends the duck request, which sends the level back towards 1.0 below.
    if (!RyVoiceIsPlaying(duck.voice))
        duck.requested = duck.positionValid = 0;
    float rate = duck.attack;
    if (!duck.requested) {
        rate = duck.decay;
        duck.target = 1.0f;
    }
    // The rate is a step per call, not per second; min and max stop the last step from passing the
    // target.
    if (duck.level < duck.target)
        duck.level = std::min(duck.level + rate, duck.target);
    else if (duck.level > duck.target)
        duck.level = std::max(duck.level - rate, duck.target);
    musicOutput = duck.level;
    RySoundListener* listener = nullptr;
    if (duck.positionValid && RySoundFindListener(&listener, duck.position, 4.0f)) {
        const float d = RySoundListenerDistance(listener, duck.position, 4.0f);
        // The weight falls with the square of the distance and is 1 up to one unit, zero included.
        // With level 0.2 at distance 2 the weight is 0.25, giving 0.05 + 0.75 = 0.8.
        const float w = d > 0.0f ? std::clamp(1.0f / (d * d), 0.0f, 1.0f) : 1.0f;
        musicOutput = w * duck.level + (1.0f - w);
    }
}

void SoundInterface_EngineCallback()
{
    SoundInterface* sound = gSoundSystem;
    if (!sound)
        return;
    const SoundLevelManager* level = sound->levelManager;
    // Taken anew at each update, so a level change or a Reset reaches the layer with the next one.
    sound->environmentState.levelEnvironment = level ? level->environment : nullptr;
    ++sound->environmentState.updates;
}

const char* Sound_MusicLanguageSuffix(int32_t language)
{
    switch (language) {
    case 2:
    case 3:
    case 5:
        return "FRE";
    case 4:
        return "GER";
    case 6:
        return "SPA";
    case 7:
        return "ITA";
    case 8:
        return "DUT";
    case 17:
        return "RUS";
    default:
        return "";
    }
}

void SoundInterface_InitMusic(SoundInterface* sound)
{
    if (!sound || gFrameworkEngineFlags.noMusic)
        return;
    // Cleared first, so every early return below leaves the music marked as not loaded.
    sound->musicLoaded = 0;
    if (!sound->musicBlock)
        sound->musicBlock =
            static_cast<uint8_t*>(RyMemAlloc(0, SoundInterface::kMusicBlockBytes, 16, "SoundInterface"));
    if (!sound->musicBlock)
        return;
    const char* suffix = Sound_MusicLanguageSuffix(RyLangGetCurrent());
    uint8_t* cursor = sound->musicBlock;
    RyMusicLoadList(&sound->music, "audio\\music.cfg", &cursor, sound->musicBlock + SoundInterface::kMusicBlockBytes,
                    *suffix ? suffix : nullptr);
    // The tracks go into the sound table before any sample, as music; one it
    // refuses ends the music part without its end marker.
    RyMusicPlayer& music = sound->music;
    // A null path0 also ends the list, even before trackCount is reached.
    for (uint32_t t = 0; music.tracks && t < music.trackCount && music.tracks[t].path0; ++t) {
        RyMusicTrack& track = music.tracks[t];
        const int32_t entry = RySampleLoad(track.path0, 1, 0);
        if (entry < 0)
            return;
        track.sample0 = entry;
        if (music.streams && t < music.streamCount)
            music.streams[t].sample0 = entry;
        RySoundStreamSetPair(int32_t(t), uint32_t(track.sample0), uint32_t(track.sample1));
    }
    RySampleLoad(nullptr, 1, 0);
    sound->musicLoaded = 1;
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

// Pointers are nulled after their blocks are freed, so the destructor can run this again without
// freeing twice. The excluded lists and nameWord are left alone.
void SoundLevelManager::Reset()
{
    volumeScale = nearScale = farScale = 1.0f;
    SoundBlockList_Clear(&overrides);
    RyMemFree(0, environment);
    environment = nullptr;
    RyMemFree(0, defaultFalloff);
    defaultFalloff = nullptr;
    for (SoundBlockList& list : extra)
        SoundBlockList_Clear(&list);
    SoundBlockList_Clear(&ungrouped);
}

const SoundLevelOverride* SoundLevelManager::FindOverride(int32_t sampleIndex) const
{
    // AddOverride appends, so of two records for one sample the older one wins.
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
    // The record is owned from the call on: with no node to hold it, it is freed here, and the
    // caller must not use it again.
    if (!node) {
        RyMemFree(0, record);
        return;
    }
    node->next = nullptr;
    node->block = record;
    if (overrides.last)
        overrides.last->next = node;
    else
        overrides.first = node;
    overrides.last = node;
    ++overrides.count;
}
