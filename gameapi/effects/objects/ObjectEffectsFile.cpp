// The level's effect-link file: link records read field by field, run-time
// words (emitters, resolved types) started empty, sound names resolved.

#include "gameapi/effects/objects/ObjectEffects.h"

#include "gameapi/levels/BufferedDataFile.h"
#include "gameapi/sound/SfxSampleTable.h"

#include <cstring>

namespace {

// Exactly 16 bytes; a name may fill them all.
void ReadName(char* out) { BufferedDataFile_Read(out, 16); }

void ReadVec3(float* out)
{
    for (int i = 0; i < 3; ++i)
        out[i] = BufferedDataFile_ReadF32();
}

// One record; false when its counts or scene slot are out of range.
bool ReadLink(ObjectEffectLink& l, SoundInterface* sound)
{
    // The whole record is read before its ranges are judged, so a refused record still leaves the
    // reader at the start of the next one. The reads below must add up to
    // OBJECT_EFFECT_LINK_BYTES: 420 bytes through lastAnimTime, 320 for the sound arrays and 2 for
    // the scene bytes make 742.
    l = ObjectEffectLink{};
    l.objectIndex = BufferedDataFile_ReadS32();
    (void)BufferedDataFile_ReadU32(); // the special: found at run time
    l.particleCount = BufferedDataFile_ReadS32();
    l.soundCount = BufferedDataFile_ReadS32();
    l.action = BufferedDataFile_ReadS32();
    l.triggerSlot = BufferedDataFile_ReadS32();
    l.radius = BufferedDataFile_ReadF32();
    l.carried = BufferedDataFile_ReadS32();
    for (auto& n : l.particleNames)
        ReadName(n);
    // The stored word is still read to keep the position in the file; the comma then puts -1 in
    // the slot.
    for (int32_t& t : l.particleTypes)
        (void)BufferedDataFile_ReadS32(), t = -1; // resolved by name on first use
    for (int32_t& r : l.particleRates)
        r = BufferedDataFile_ReadS32();
    for (int32_t& w : l.whilePlaying)
        w = BufferedDataFile_ReadS32();
    for (int32_t& e : l.emitters)
        (void)BufferedDataFile_ReadS32(), e = -1; // no emitter survives a load
    for (auto& o : l.offsets)
        ReadVec3(o);
    for (int16_t& a : l.angleZ)
        a = BufferedDataFile_ReadS16();
    for (int16_t& a : l.angleY)
        a = BufferedDataFile_ReadS16();
    l.lastAnimTime = BufferedDataFile_ReadF32();
    for (auto& n : l.soundNames)
        ReadName(n);
    for (int32_t& s : l.soundSamples)
        (void)BufferedDataFile_ReadS32(), s = -1;
    for (int32_t& m : l.soundModes)
        m = BufferedDataFile_ReadS32();
    for (float& t : l.soundTimes)
        t = BufferedDataFile_ReadF32();
    for (auto& o : l.soundOffsets)
        ReadVec3(o);
    l.sceneSlot = BufferedDataFile_ReadS8();
    l.sceneKind = BufferedDataFile_ReadU8();

    // Later loops run up to these counts over arrays of eight, and the slot indexes the scene
    // tables. An index of -1 passes: it is a free record, not a refused one.
    if (l.objectIndex < -1 || l.particleCount < 0 || l.particleCount > OBJECT_EFFECT_ENTRIES || l.soundCount < 0 ||
        l.soundCount > OBJECT_EFFECT_ENTRIES || l.sceneSlot < 0 || l.sceneSlot >= OBJECT_EFFECT_SCENES)
        return false;
    // A named sound without a sample is dropped by the first update.
    for (int32_t i = 0; i < l.soundCount; ++i)
        if (l.soundNames[i][0]) {
            // A name that fills its 16 bytes has no terminator, so the lookup gets a copy with one
            // added.
            char name[17];
            std::memcpy(name, l.soundNames[i], 16);
            name[16] = '\0';
            l.soundSamples[i] = Sfx_FindSampleIndex(sound, name);
        }
    return true;
}

} // namespace

int32_t ObjectEffects_ReadLinks(SoundInterface* sound)
{
    if (!BufferedDataFile_IsOpen())
        return -1;
    // Slots beyond the end of a short file must not keep the last level's links. Scenes and
    // triggers stay, which lets the load register scenes first.
    for (ObjectEffectLink& l : objectEffects.links)
        l = ObjectEffectLink{};
    objectEffects.refusedRecords = 0;
    int32_t read = 0;
    // Record r goes to slot r, so a refused record leaves a gap and later links keep their index.
    // A 1500-byte file gives two records and 16 trailing bytes.
    for (int32_t r = 0; r < OBJECT_EFFECT_LINKS && BufferedDataFile_BytesLeft() >= OBJECT_EFFECT_LINK_BYTES; ++r) {
        ObjectEffectLink& l = objectEffects.links[r];
        if (!ReadLink(l, sound)) {
            // ReadLink has already filled the slot with the refused values.
            l = ObjectEffectLink{};
            ++objectEffects.refusedRecords;
            continue;
        }
        if (l.objectIndex != -1)
            ++read;
    }
    const int64_t left = BufferedDataFile_BytesLeft();
    // After 64 records a full record or more may remain; that is not a cut record and reports 0.
    objectEffects.trailingBytes = left > 0 && left < OBJECT_EFFECT_LINK_BYTES ? uint32_t(left) : 0;
    return read;
}

int32_t ObjectEffects_Load(const ObjectEffectsLevelData* level)
{
    // Nothing has been changed yet when this fails, whereas a file that does not open leaves the
    // new scenes registered.
    if (!level || !level->path)
        return -1;
    ObjectEffectsState& st = objectEffects;
    for (int32_t s = 0; s < OBJECT_EFFECT_SCENES; ++s) {
        st.scenes[0][s] = level->scenes[0][s];
        st.scenes[1][s] = level->scenes[1][s];
        st.loaded[s] = (level->scenes[0][s] || level->scenes[1][s]) ? 1 : 0;
    }
    BufferedDataFile_SetSource(BDF_SOURCE_FILE);
    if (!BufferedDataFile_Open(level->path, 0))
        return -1;
    const int32_t read = ObjectEffects_ReadLinks(level->sound);
    BufferedDataFile_Close();
    return read;
}
