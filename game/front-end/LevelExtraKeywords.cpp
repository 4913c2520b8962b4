#include "game/front-end/LevelExtraKeywords.h"

#include "game/actions/SwarmManager.h"

#include "gameapi/framework/ConfigPlatform.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstddef>

namespace {

// The file is the user's: a limit outside its field's range is held at the
// nearest end rather than wrapped.
uint8_t U8(RyParser* p)
{
    const int32_t v = RyParGetInt(p);
    return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v);
}
uint16_t U16(RyParser* p)
{
    const int32_t v = RyParGetInt(p);
    return static_cast<uint16_t>(v < 0 ? 0 : v > 65535 ? 65535 : v);
}

template <uint8_t LevelRecord::*Field>
void Byte(RyParser* p, LevelRecord* r)
{
    r->*Field = U8(p);
}
template <float LevelRecord::*Field>
void Float(RyParser* p, LevelRecord* r)
{
    r->*Field = RyParGetFloat(p);
}

void GameAntinodes(RyParser* p, LevelRecord* r) { r->maxGameAntinodes = U16(p); }
void SlideScale(RyParser* p, LevelRecord* r)
{
    const float v = RyParGetFloat(p);
    r->slideScale = v > 0.0f ? v : 0.0f; // a NaN reads as 0 too
}

// Level records keep no sound settings: the fall-off and the sample and group
// lines are passed over.
void SoundSetting(RyParser*, LevelRecord*) {}

// Accepted and dropped: a platform's seven pack words, or the rest of the line.
void SoundPak(RyParser* p, LevelRecord*)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word) || !RyStrIStr(word, "PC"))
        return;
    for (int i = 0; i < 7 && RyParReadWord(p, word, sizeof word); ++i) {
    }
}

// A fresh record with its defaults takes the line's values.
void GlobalReverb(RyParser* p, LevelRecord* r)
{
    r->globalReverb = RyGlobalReverb{};
    RyReverbParse(&r->globalReverb, p);
    r->globalReverb.present = 1;
}

void IfPlatform(RyParser* p, LevelRecord*) { Config_IfPlatformCommand(p); }

} // namespace

const LevelExtraKeyword LevelExtraKeywords[] = {
    {"max_tightropes", Byte<&LevelRecord::maxTightropes>},
    {"max_zipups", Byte<&LevelRecord::maxZipups>},
    {"max_shards", Byte<&LevelRecord::maxShards>},
    {"max_securitydoors", Byte<&LevelRecord::maxSecurityDoors>},
    {"max_gameantinodes", GameAntinodes},
    {"max_torpmachines", Byte<&LevelRecord::maxTorpMachines>},
    {"max_railcreatures", Byte<&LevelRecord::maxRailCreatures>},
    {"max_flocks", Byte<&LevelRecord::maxFlocks>},
    {"max_flock_creatures", Byte<&LevelRecord::maxFlockCreatures>},
    {"max_flock_antinodes", Byte<&LevelRecord::maxFlockAntinodes>},
    {"max_dynamic_flocks", Byte<&LevelRecord::maxDynamicFlocks>},
    {"max_dynamic_flock_creatures", Byte<&LevelRecord::maxDynamicFlockCreatures>},
    {"max_dynamic_flock_antinodes", Byte<&LevelRecord::maxDynamicFlockAntinodes>},
    {"flock_extras", Byte<&LevelRecord::maxDynamicFlockAntinodes>},
    {"slide_speed", Float<&LevelRecord::slideSpeed>},
    {"lateral_slide_speed", Float<&LevelRecord::lateralSlideSpeed>},
    {"lsv_scale", SlideScale},
    {"Sound_FallOff", SoundSetting},
    {"Sound_Volume_Scale", Float<&LevelRecord::soundVolumeScale>},
    {"Sound_Near_Scale", Float<&LevelRecord::soundNearScale>},
    {"Sound_Far_Scale", Float<&LevelRecord::soundFarScale>},
    {"Sound_PAK", SoundPak},
    {"SampleOverride", SoundSetting},
    {"GroupOverride", SoundSetting},
    {"SampleUngroup", SoundSetting},
    {"SampleDisable", SoundSetting},
    {"GlobalReverb", GlobalReverb},
    {"IfPlatform", IfPlatform},
    {"VadadazManager", VadadazManager_LevelKeyword},
    {nullptr, nullptr},
};

void LevelExtraKeywords_Install() { LevelTable_SetExtraKeywords(LevelExtraKeywords); }
