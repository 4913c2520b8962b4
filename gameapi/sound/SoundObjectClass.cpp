// The "SoundObject" editor class: its properties, with the keyed ones read
// and written through the sound holder reference.
#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundObject.h"

#include <algorithm>
#include <cstring>

namespace {

// The untyped pointer is taken to be a Placeable, so the cast goes through that base before
// stepping down to the sound object.
SoundObject* AsSound(void* object)
{
    return static_cast<SoundObject*>(static_cast<Placeable*>(object));
}

// Gives reads and writes one shared mapping from key to field. The sample key gives null here,
// because it is text and both callers handle it first.
int32_t* KeyedField(SoundObject* o, uint32_t key)
{
    switch (key) {
    case kSoundKeyState:
        return &o->state;
    case kSoundKeyStateAtInit:
        return &o->stateAtInit;
    case kSoundKeyFalloff:
        return &o->sample.falloff.mode;
    default:
        return nullptr;
    }
}

} // namespace

EdRefSoundHolder::EdRefSoundHolder(EdClassRegistry* registry, const char* typeName, const char* name, uint32_t key,
                                   int32_t size, uint32_t flags)
    : EdRef(registry, typeName, name, 0, size, flags)
{
    // The base gets offset 0 because the key, not an offset, selects the field.
    extra = key;
}

int32_t EdRefSoundHolder::GetValue(void* object, int32_t typeId, void* destination, int32_t limit) const
{
    if (!object || !destination)
        return 0;
    SoundObject* o = AsSound(object);
    if (extra == kSoundKeySample)
        return CopyText(o->sample.name, destination, limit);
    const int32_t* field = KeyedField(o, extra);
    // A key without a field returns 0 and leaves the destination untouched.
    return field ? WriteInt(typeId, destination, *field) : 0;
}

int32_t EdRefSoundHolder::SetValue(void* object, int32_t typeId, const void* source, int32_t limit)
{
    if (!object || !source)
        return 0;
    SoundObject* o = AsSound(object);
    if (extra == kSoundKeySample) {
        char name[kSfxNameCompare + 1] = {};
        // A limit of zero or less falls back to the property's size, and the buffer caps both. One
        // byte is held back for the terminator, which the zeroed buffer supplies: a limit of 5
        // copies at most four characters, enough for "LOOP".
        const int32_t capacity = std::min<int32_t>(limit > 0 ? limit : size, int32_t(sizeof name));
        std::strncpy(name, static_cast<const char*>(source), size_t(capacity - 1));
        const int32_t index = Sfx_FindSampleIndex(gSoundSystem, name);
        if (index < 0)
            return 0;
        // This also resets the initial and current volume and the playback rate, and may replace
        // the falloff.
        o->TakeSample(gSoundSystem->samples[index]);
        return 1;
    }
    int32_t* field = KeyedField(o, extra);
    if (!field)
        return 0;
    *field = ReadInt(typeId, source);
    return 1;
}

void SoundObject_DefineClass(EdClassRegistry* registry)
{
    SoundHelper* helper = SoundHelper_Get();
    EdClassRecord* record =
        EdClassRegistry_AddClass(registry, "SoundObject", helper, 0, nullptr, "Level Editor.Placeable", 1.0f);
    if (!record)
        return;
    // GetClass and the destroy event in RunFrame read the record from the helper.
    helper->classRecord = record;
    EdClassRegistry_AddPlaceableHelper(registry, helper);
    // Serves only to measure member offsets. It never starts a voice, so its destructor has
    // nothing to stop.
    const SoundObject probe(nullptr);
    // The placeable base, once its class is known.
    if (EdClassRegistry_FindClassIndex(registry, "Placeable") >= 0)
        EdClass_AddProperty(record, new EdRef(registry, "Placeable", "Placeable", 0, 0, 0));
    // Setting the sample can overwrite the falloff and InitVolume, so values applied in list order
    // leave the later properties the last word.
    EdClass_AddProperty(record, new EdRefSoundHolder(registry, "String", "Sfx", kSoundKeySample, kSfxNameCompare, 0));
    EdClass_AddProperty(record, new EdRefSoundHolder(registry, "Int", "Falloff", kSoundKeyFalloff, 4, 0));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "InitVolume", EdMemberOffset(probe, probe.initVolume), 4, 0));
    EdClass_AddProperty(record, new EdRef(registry, "Int", "NumRepeats", EdMemberOffset(probe, probe.numRepeats), 4, 0));
    EdClass_AddProperty(record,
                        new EdRef(registry, "Float", "StartDelay", EdMemberOffset(probe, probe.startDelay), 4, 0));
    EdClass_AddProperty(record,
                        new EdRef(registry, "Float", "RepeatDelay", EdMemberOffset(probe, probe.repeatDelay), 4, 0));
    EdClass_AddProperty(record, new EdRefSoundHolder(registry, "Int", "StateAtInit", kSoundKeyStateAtInit, 4, 0));
    // Left out of saved data because it changes as the sound runs; StateAtInit holds the value
    // that ResetState goes back to.
    EdClass_AddProperty(record,
                        new EdRefSoundHolder(registry, "Int", "State", kSoundKeyState, 4, ED_REF_NOT_SAVED));
}
