/*
 * Copies the engine's screen, quality, post-effect and brightness settings into a plain record on
 * each refresh; nothing here writes back to the engine, so the record shows the values of the last
 * refresh only.
 */
#include "ry2api/ry3d/rydisplaysettings.h"

#include "ry2api/rycore/rysettings.h"

RyDisplaySettings ryDisplaySettings;
uint32_t RenderDisplayMode = 0;
uint32_t SaveDisplaySetting = 0;

void RyDisplaySettings_Refresh(RyDisplaySettings* settings)
{
    if (!settings)
        return;
    const RySettings& s = RyEngineSettings;
    // Negative settings become 0 instead of wrapping to huge unsigned numbers: -1 gives 0.
    auto word = [](int32_t v) { return v < 0 ? 0u : uint32_t(v); };
    settings->width = word(s.screenWidth);
    settings->height = word(s.screenHeight);
    settings->mode = word(s.screenRefreshRate);
    settings->switches[0] = s.verticalSync;
    settings->switches[1] = word(s.fsaa);
    settings->switches[2] = word(s.aspectRatio);
    settings->switches[3] = word(s.textureQuality);
    settings->switches[4] = s.softParticles;
    settings->option = s.shadowsEnabled;
    settings->word = word(s.desiredShadowMethod);
    settings->moreSwitches[0] = RyPostEffects.bloomEnabled;
    settings->moreSwitches[1] = RyPostEffects.dofEnabled;
    settings->brightness = s.brightness;
}
