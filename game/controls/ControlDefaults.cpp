#include "game/controls/ControlDefaults.h"

#include "game/sound/AudioOptions.h"
#include "game/progress/SaveData.h"
#include "ry2api/rycore/rypad.h"
#include "ry2api/rycore/rysettings.h"

#include <cstring>

namespace {
constexpr uint16_t U = kKeyUnbound;
// The settings file's volumes are 0-10; anything else is kept in range.
uint8_t Volume(int32_t v) { return uint8_t(v < 0 ? 0 : v > 10 ? 10 : v); }
} // namespace

const uint16_t kKeyboardLayouts[2][kKeyboardLayoutSlots] = {
    // A D W S, -, 1 2 Q E J H Y G, -, Return
    {30, 32, 17, 31, U, U, U, U, 2, 3, 16, 18, 36, 35, 21, 34, U, U, U, 28, U, U, U, U, U},
    // the arrows, -, minus equals P ] \ ' [ ;, -, Backspace
    {203, 205, 200, 208, U, U, U, U, 12, 13, 25, 27, 43, 40, 26, 39, U, U, U, 14, U, U, U, U, U},
};

const uint8_t kPadButtonOrder[22] = {0, 1, 2, 3, 12, 13, 14, 15, 16, 18, 17, 19, 23, 4, 5, 6, 7, 8, 10, 11, 9, 0xFF};

void Game_InitControlsAndOptions()
{
    // The first layout is keyboard pad kind 3, the second kind 4; kinds 1 and 2 keep theirs.
    RyPadSetKeyboardLayouts(kKeyboardLayouts[0], nullptr, kKeyboardLayouts[1], nullptr, kPadButtonOrder);
    const RyLoadedBlock& block = gSaveData.block;
    if (!block.data)
        return;
    const RySettings& s = RyEngineSettings;
    block.SetU8(8, Volume(s.sfxVolume));
    block.SetU8(9, Volume(s.musicVolume));
    block.SetU8(10, Volume(s.masterVolume));
    block.SetU8(11, s.musicEnabled);
    uint32_t brightness;
    std::memcpy(&brightness, &s.brightness, sizeof brightness);
    block.SetU32(20, brightness);
    const auto* audio = reinterpret_cast<const AudioOptions*>(gSaveData.options + kAudioOptionsOffset);
    Audio_ApplyOptionsVolumes(audio);
    Audio_ApplyMusicVolume(audio);
}
