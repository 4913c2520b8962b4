/*
 * Fills the options pages' shared working block from the engine's display settings when a page is
 * entered. Both enter handlers do the same work, so entering either page overwrites edits still in
 * the block.
 */
#include "gameapi/gui/OptionsPages.h"

#include "gameapi/framework/OptionsSnapshot.h"

#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/ry3d/rydisplaysettings.h"

OptionsPageBlock gOptionsPageBlock{};

namespace {

// Turns a multi-valued setting into 0 or 1, so 4 becomes 1.
uint32_t Switch(uint32_t v) { return v != 0 ? 1u : 0u; }

void Snapshot()
{
    RyDisplaySettings& s = ryDisplaySettings;
    // Must come first, since the copies below read what it updates.
    RyDisplaySettings_Refresh(&s);
    OptionsPageBlock& b = gOptionsPageBlock;
    b.width = s.width;
    b.shadows = s.option;
    b.height = s.height;
    for (int i = 0; i < 3; ++i)
        b.features[i] = Switch(s.switches[i]);
    b.textureQuality = static_cast<uint8_t>(s.switches[3]);
    b.refresh = s.mode;
    b.moreFeatures[0] = Switch(s.switches[4]);
    b.moreFeatures[1] = Switch(s.moreSwitches[0]);
    b.moreFeatures[2] = Switch(s.moreSwitches[1]);
    b.brightness = s.brightness;
    // The setting is in tenths: 15 applies 1.5.
    RySetBrightness(b.brightness / 10.0f, 1);
    // The menus edit their own snapshot of the engine settings.
    OptionsMenu_EnterSettings(nullptr);
}

} // namespace

void OptionsPage_EnterGraphics(MenuState* state)
{
    (void)state;
    Snapshot();
}

void OptionsPage_EnterRender(MenuState* state)
{
    (void)state;
    Snapshot();
}
