// The game configuration's sound keywords over arbitrary text: sound
// parameter words, "GroupOverride", "SampleDisable" and platform sections,
// then the same text as level settings ("SampleOverride", "SampleUngroup"),
// against a small sample table; every record freed afterwards.
#include "gameapi/ai/AIScript.h"
#include "gameapi/framework/ConfigPlatform.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "gameapi/sound/SoundParams.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryparse.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// Parses each input twice: first with kConfig, then with kLevelSettingsSoundCommands and a local
// SoundLevelManager. Both passes run with gSoundConfig.sound pointing to the interface that
// Sound() builds on its first call and keeps for later inputs. That pointer is set before any
// parsing, and the configuration is cleared at the end so that its settings do not carry over into
// the next input.
void Params(RyParser* p)
{
    SoundOverride record{};
    SoundParams_Read(&record, p);
}

// The pair of nulls ends the table, since RyParRunCommands is given no count.
const RyParCommand kConfig[] = {
    {"GroupOverride", Config_GroupOverrideCommand},
    {"SampleDisable", Config_SampleDisableCommand},
    {"IfPlatform", Config_IfPlatformCommand},
    {"Params", Params},
    {nullptr, nullptr},
};

SoundInterface* Sound()
{
    static std::unique_ptr<SoundInterface> sound;
    if (!sound) {
        sound = std::make_unique<SoundInterface>();
        SoundInterface_InitSampleTable(sound.get());
        for (const char* name : {"step", "jump", "LAND", "a_very_long_sample_name_of_more_than_32_chars"}) {
            SfxSample record = SfxSample_Defaults();
            // Counts the terminator, so the copy below is a complete string: "step" takes 5 bytes.
            // The name goes into an allocated block because the field is a writable pointer and a
            // literal is not.
            const size_t n = std::strlen(name) + 1;
            record.name = static_cast<char*>(RyMemAlloc(0, uint32_t(n), 1, "fuzz"));
            std::memcpy(record.name, name, n);
            Sfx_AddSample(sound.get(), record);
        }
    }
    return sound.get();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > (1u << 20))
        return 0;
    gSoundConfig.sound = Sound();
    std::vector<uint8_t> text(data, data + size);
    RyParser* p = RyParOpenMem("game.cfg", text.data(), static_cast<uint32_t>(text.size()));
    if (p) {
        RyParRunCommands(p, kConfig);
        RyParCloseFile(p);
    }
    // The level settings: the parser's argument is the level's manager.
    p = RyParOpenMem("level.txt", text.data(), static_cast<uint32_t>(text.size()));
    if (p) {
        SoundLevelManager level;
        // The pop belongs inside this branch, as it must match a push that added commands.
        if (RyParPushCommandsEx(p, kLevelSettingsSoundCommands) > 0) {
            while (RyParNextLine(p)) {
                RyParNextWord(p);
                RyParDoCommandEx(p, &level);
            }
            RyParPopCommands(p);
        }
        RyParCloseFile(p);
    }
    SoundConfig_Clear(&gSoundConfig);
    // Clearing comes first, while the record still holds what it has to release. The assignment
    // then returns every field to its default, including sound, which the next call sets again.
    gSoundConfig = SoundConfigRecord{};
    return 0;
}
