/*
 * Plays placed sounds by running a small state machine per object, and keeps the objects of a
 * level container in a doubly linked list. CreateObject fills an object from a start block,
 * appends it and runs one update at once, so a sound without a delay starts before the caller gets
 * it back. RunFrame then updates the objects and, under the sound lock, counts down loops and
 * removes those that reached kSoundDestroy. Removal goes through Destroy, which detaches voice
 * slots and list links before freeing the object.
 */
#include "gameapi/sound/SoundObject.h"

#include "gameapi/editor/EdClassRegistry.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/rythread_gen.h"
#include "ry2api/rysound3/rysamplebank.h"
#include "ry2api/rysound3/rysound3d.h"
#include "ry2api/rysound3/rysoundsystem.h"
#include "gameapi/levels/LevelContainer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

const float kSoundNonPositional[4] = {1.0e30f, 1.0e30f, 1.0e30f, 1.0f};

namespace {

constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Clamps while still in floating point, because converting an out-of-range double to an integer is
// undefined. NaN and both infinities give the low bound, so 20000.7 with bounds 0 and 16383 gives
// 16383, but infinity gives 0.
int32_t Truncated(double value, int32_t low, int32_t high)
{
    if (!std::isfinite(value))
        return low;
    return int32_t(std::clamp(value, double(low), double(high)));
}

} // namespace

int32_t Sound_CriticalSection()
{
    static int32_t id = -1;
    if (id < 0)
        id = RyCriticalSectionCreate();
    return id;
}

// ---- the object

SoundObject::SoundObject(const EdCreationContext* context) : Placeable(context ? context->sceneSlot : -1)
{
    // A null context gives scene slot -1. The system's default falloff replaces the one in the
    // sample defaults only when its priority is above zero.
    std::memcpy(matrix, kIdentity, sizeof matrix);
    sample = SfxSample_Defaults();
    sample.flags &= ~kSfxNoReverb;
    const SfxFalloff* falloff = gSoundSystem ? SoundInterface_DefaultFalloff(gSoundSystem) : nullptr;
    if (falloff && falloff->priority > 0)
        sample.falloff = *falloff;
}

SoundObject::~SoundObject()
{
    // Only a looping voice is stopped here, since it would not end by itself; a one-shot is left
    // to play out after its object is gone.
    if (voice >= 0 && (sample.flags & kSfxLoop))
        RyVoiceStop(voice);
}

void SoundObject::GetMatrix(float* out)
{
    std::memcpy(out, matrix, sizeof matrix);
}

void SoundObject::SetMatrix(const float* in)
{
    std::memcpy(matrix, in, sizeof matrix);
}

void SoundObject::SetPosition(const float* position)
{
    matrix[12] = position[0];
    matrix[13] = position[1];
    matrix[14] = position[2];
    matrix[15] = 1.0f;
}

void SoundObject::TakeSample(const SfxSample& record)
{
    // The falloff already held survives unless the new record's priority is strictly higher, so
    // equal priorities keep the old one. Everything else, the name included, comes from the
    // record.
    const SfxFalloff kept = sample.falloff;
    sample = record;
    if (record.falloff.priority <= kept.priority)
        sample.falloff = kept;
    // The rate and volume restart from the record without any pitch or volume factor, so
    // SetVolumeAndPitch has to come after this call to have an effect.
    playbackRate = record.sampleRate;
    initVolume = currentVolume = int16_t(record.volume);
}

void SoundObject::SetVolumeAndPitch(float factor, float pitch)
{
    volumeFactor = factor;
    // Scales the sample's own volume, not the current one, so repeated calls do not compound:
    // factor 0.5 on 16383 gives 8191.
    currentVolume = Truncated(double(factor) * double(int16_t(sample.volume)), 0, 16383);
    currentPitch = pitch;
    playbackRate = Truncated(double(pitch) * double(sample.sampleRate), 0, 0x7FFFFFFF);
}

void SoundObject::Update(SoundInterface* sound, float frameTime)
{
    // The volume and distances this frame: the level's scales are applied to
    // the object's own distances, never stored back.
    double volume = double(currentVolume) * (sound && !rySoundOff ? sound->effectsVolume : 0.0f);
    float nearDist = sample.falloff.nearDist, farDist = sample.falloff.farDist;
    const SoundLevelManager* level = sound ? sound->levelManager : nullptr;
    // Only positional sounds take the 3D and level scales. A current volume of 8000 with effects
    // at 0.5, a 3D scale of 1 and a level scale of 0.5 ends as 2000.
    if (!nonPositional && sound) {
        volume *= sound->volumeScale3D;
        if (level) {
            volume *= level->volumeScale;
            nearDist *= level->nearScale;
            farDist *= level->farScale;
        }
    }
    const int32_t level16 = Truncated(volume, 0, 16383);
    const uint32_t handle = sample.Handle();
    const bool loops = (sample.flags & kSfxLoop) != 0;
    const float* position = &matrix[12];
    // The play calls carry no falloff arguments, so the distances and mode are put into these
    // globals ahead of them.
    auto positional = [&] {
        rySound3DNear = nearDist;
        rySound3DFar = farDist;
        rySound3DRollOff = sample.falloff.mode;
        playedNear = nearDist;
        playedFar = farDist;
    };
    // A sample rate of zero means not yet known: it is looked up by handle and kept in the
    // object's own copy of the sample. The playback rate is then worked out again from the current
    // pitch.
    auto rate = [&] {
        if (sample.sampleRate == 0)
            sample.sampleRate = RySampleRate(handle);
        playbackRate = Truncated(double(currentPitch) * double(sample.sampleRate), 0, 0x7FFFFFFF);
    };

    switch (state) {
    case kSoundPlaying:
        playTime += frameTime;
        // A one-shot ends when its voice does, while a loop ends when keepAlive reaches zero.
        // RunFrame lowers only positive counts, so a negative count keeps a loop playing.
        if (!loops) {
            if (!RyVoiceIsPlaying(voice))
                state = kSoundStopped;
        } else if (keepAlive == 0) {
            if (voice >= 0)
                RyVoiceStop(voice);
            voice = -1;
            state = kSoundStopped;
        } else {
            rate();
            positional();
            // A positional loop is played again on every update with its present position and
            // distances, and the voice returned replaces the old one. A non-positional loop only
            // needs its volume and rate refreshed.
            if (nonPositional)
                RyVoiceSetVolumeAndRate(voice, level16, playbackRate);
            else
                voice = RySound3DPlay(position, handle, level16, level16, playbackRate);
        }
        break;
    case kSoundStopped:
        // The first play is not counted as a repeat, so numRepeats 2 gives three plays, 0 gives
        // one and -1 repeats without limit. A finished object that is not marked for destruction
        // stays stopped.
        if (numRepeats != -1 && repeatsDone >= numRepeats) {
            if (destroyWhenFinished)
                state = kSoundDestroy;
        } else {
            ++repeatsDone;
            countdown = repeatDelay;
            state = kSoundWaiting;
        }
        break;
    case kSoundWaiting:
        countdown -= frameTime;
        // A NaN countdown keeps the object waiting, as the plain comparison alone would let it
        // start.
        if (countdown > 0.0f || std::isnan(countdown))
            break;
        positional();
        rate();
        if (loops) {
            keepAlive = keepAliveFrames;
            voice = nonPositional ? RySoundPlayLooping(nullptr, handle, level16, playbackRate)
                                  : RySound3DPlay(position, handle, level16, level16, playbackRate);
        } else {
            voice = RySoundPlay(nonPositional ? nullptr : position, handle, level16, level16, playbackRate);
        }
        playTime = 0.0f;
        // A one-shot that got no voice counts as finished and uses up its turn. A loop stays in
        // the playing state without one, so a positional loop can get its voice on a later update.
        state = !loops && voice < 0 ? kSoundStopped : kSoundPlaying;
        break;
    default:
        break;
    }
}

// ---- the manager

SoundObjectManager::SoundObjectManager(LevelContainer* owner) : container(owner)
{
    // Called for its side effect: the lock is created on first use, before this manager's loops
    // enter it.
    Sound_CriticalSection();
    thingFlags = 1;
}

SoundObjectManager::~SoundObjectManager()
{
    while (first)
        Destroy(first);
}

void* SoundObjectManager::CreateObject(const void* parameters, int32_t parameterSize, uint32_t, uint32_t,
                                       const EdCreationContext* context)
{
    auto* object = new (std::nothrow) SoundObject(context);
    if (!object)
        return nullptr;
    const auto* block = static_cast<const SoundStartBlock*>(parameters);
    // A missing or short block, or one without a sample, still yields an object, with default
    // values and no volume.
    if (block && parameterSize >= int32_t(sizeof(SoundStartBlock)) && block->sample) {
        // The sample has to be in place first, because SetVolumeAndPitch multiplies its volume and
        // rate.
        object->TakeSample(*block->sample);
        object->basePitch = block->basePitch;
        object->SetVolumeAndPitch(block->volumeFactor, block->basePitch * block->pitchFactor);
        object->byte53 = block->byte53;
        object->environment = block->environment;
        object->samplePlayed = block->samplePlayed;
        object->sampleAsked = block->sampleAsked;
        object->keepAliveFrames = block->keepAliveFrames;
        object->userWord = block->userWord;
        // Only x, y and z are compared with the marker; the fourth component is ignored.
        if (block->position[0] == kSoundNonPositional[0] && block->position[1] == kSoundNonPositional[1] &&
            block->position[2] == kSoundNonPositional[2])
            object->nonPositional = 1;
        else
            object->SetPosition(block->position);
        if (block->destroyWhenFinished)
            object->destroyWhenFinished = 1;
    }
    object->prev = last;
    if (last)
        last->next = object;
    else
        first = object;
    last = object;
    ++count;
    // The countdown starts at zero, so this update with no elapsed time already tries to start the
    // voice.
    object->Update(gSoundSystem, 0.0f);
    return object;
}

void SoundObjectManager::Destroy(SoundObject* object)
{
    // Slots that name the object are cleared before the delete, so that none is left with a
    // dangling pointer.
    if (gSoundSystem)
        for (SfxVoiceSlot& slot : gSoundSystem->voices)
            if (slot.object == object) {
                slot.object = nullptr;
                slot.generation = 0;
            }
    (object->prev ? object->prev->next : first) = object->next;
    (object->next ? object->next->prev : last) = object->prev;
    --count;
    delete object;
}

void SoundObjectManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    // The pointer is compared with the list members and never dereferenced, so an address that is
    // not in this list does nothing.
    for (SoundObject* o = first; o; o = o->next)
        if (o == object) {
            Destroy(o);
            return;
        }
}

int32_t SoundObjectManager::CountObjects(EdClassRecord*)
{
    return count;
}

EdClassRecord* SoundObjectManager::GetClass(int32_t index)
{
    return index == 0 ? SoundHelper_Get()->classRecord : nullptr;
}

// A null current gives the first object, and the last object gives null, which ends the walk.
void* SoundObjectManager::NextObject(EdClassRecord*, void* current)
{
    if (!current)
        return first;
    return static_cast<SoundObject*>(static_cast<Placeable*>(current))->next;
}

void SoundObjectManager::Update(ThingProcessData* data, const int32_t*, int32_t)
{
    RunFrame(data ? data->frameTime : 0.0f, data && data->paused);
}

void SoundObjectManager::RunFrame(float frameTime, bool paused)
{
    // A pause holds back only the updates; the keep-alive countdown and the removal below still
    // run.
    if (!paused)
        for (SoundObject* o = first; o; o = o->next)
            o->Update(gSoundSystem, frameTime);
    const int32_t lock = Sound_CriticalSection();
    RyCriticalSectionEnter(lock, 1);
    for (SoundObject* o = first; o;) {
        // Read before the object can be deleted, since its links go with it.
        SoundObject* next = o->next;
        if ((o->sample.flags & kSfxLoop) && o->keepAlive > 0)
            --o->keepAlive;
        if (o->state == kSoundDestroy) {
            if (gGameFramework) {
                // The event goes out while the object still exists, so listeners can look at it.
                // The class index is -1 when the class has no registry.
                FrameworkContextRecord context{1, int8_t(o->sceneSlot), 0};
                const EdClassRecord* record = SoundHelper_Get()->classRecord;
                const int32_t classIndex =
                    record && record->registry ? EdClassRegistry_IndexOf(record->registry, record) : -1;
                gGameFramework->SendDestroyEvent(o, classIndex, 0, 0, 0, &context);
            }
            gLevelEditor.destroying = 1;
            Destroy(o);
            gLevelEditor.destroying = 0;
        }
        o = next;
    }
    RyCriticalSectionLeave(lock);
}

void SoundObjectManager::DestroySceneSlot(int32_t sceneSlot)
{
    DestroyWhere(false, sceneSlot);
}

void SoundObjectManager::DestroyAll()
{
    DestroyWhere(true, 0);
}

// Unlike RunFrame, this sends no destroy event. The slot is narrowed to a signed byte before the
// comparison, so a stored 255 would match -1.
void SoundObjectManager::DestroyWhere(bool all, int32_t sceneSlot)
{
    const int32_t lock = Sound_CriticalSection();
    RyCriticalSectionEnter(lock, 1);
    for (SoundObject* o = first; o;) {
        SoundObject* next = o->next;
        if (all || int8_t(o->sceneSlot) == sceneSlot) {
            gLevelEditor.destroying = 1;
            Destroy(o);
            gLevelEditor.destroying = 0;
        }
        o = next;
    }
    RyCriticalSectionLeave(lock);
}

void SoundObjects_DestroySceneSlot(SoundObjectManager* manager, int32_t sceneSlot)
{
    if (manager)
        manager->DestroySceneSlot(sceneSlot);
}

void SoundObjects_DestroyLevelSounds()
{
    if (!gSoundSystem)
        return;
    if (auto* manager = static_cast<SoundObjectManager*>(
            LevelContainer_GetManager(EdContainer_ForSceneSlot(-1), kManagerSoundObject)))
        manager->DestroyAll();
}

void SoundObjects_DestroyAll() { SoundObjects_DestroyLevelSounds(); }

// ---- the helper

SoundHelper* SoundHelper_Get()
{
    static SoundHelper helper;
    return &helper;
}

void SoundHelper::UnloadScene(int32_t sceneSlot)
{
    // Rejects a slot outside the range before it is used to look up a container, which also keeps
    // out -1, the slot used for the level's own sounds.
    if (sceneSlot < 0 || sceneSlot >= kSceneSlotCount)
        return;
    auto* manager = static_cast<SoundObjectManager*>(
        LevelContainer_GetManager(EdContainer_ForSceneSlot(sceneSlot), kManagerSoundObject));
    SoundObjects_DestroySceneSlot(manager, sceneSlot);
}

EdClassManager* SoundObjectManager_Create(LevelContainer* container)
{
    return new (std::nothrow) SoundObjectManager(container);
}
