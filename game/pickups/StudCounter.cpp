/*
 * Draws a number with its digits grouped, centred on the screen, and works out where an icon sits
 * on either side of it. The text is measured at the size it was printed, so the icon positions
 * follow its width as digits are added. When asked, it stores those positions in gStatusDisplay,
 * where flying stud icons read them as their target.
 */
#include "game/hud/Panel.h"
#include "game/app/GameDrawing.h"
#include "game/hud/StatusDisplay.h"
#include "game/pickups/PickupHooks.h"
#include "game/pickups/StudValues.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITextPrint.h"

#include <algorithm>

namespace {

uint8_t Alpha128(float a) { return static_cast<uint8_t>(std::clamp(a, 0.0f, 1.0f) * 128.0f); }

} // namespace

void Pickups_DrawStudCounter(uint64_t value, float y, float scale, int32_t storePositions, float fade, uint8_t red,
                             uint8_t green, uint8_t blue)
{
    // The counter fades out as the screen fade comes in: a level of 0.25 leaves three quarters of
    // the requested fade.
    const float cover = std::clamp(ScreenFade_GetLevel(&gScreenFadeTable), 0.0f, 1.0f);
    fade *= 1.0f - cover;
    char text[kGroupedNumberBytes];
    FormatNumberGrouped(value, text);
    const float size = 0.5f * scale;
    const float textY = y - 0.006f;
    GUIText_PrintAlpha(text, 0.0f, textY, 1.0f, size, size, size, GUITextAlign::kTop, red, green, blue, Alpha128(fade));
    const float width = Pickups_MeasureText(text, size);
    // Half the text width plus a margin: width 0.4 at scale 1 puts the icons at -0.25 and 0.25.
    const float side = 0.5f * width + 0.05f * scale;
    const float iconX[2] = {-side, side};
    if (storePositions) {
        gStatusDisplay.counterIconX[0] = iconX[0];
        gStatusDisplay.counterIconX[1] = iconX[1];
    }
    // The status display keeps no stud icon map: no player has an icon model to draw beside the value.
}

float Pickups_MeasureText(const char* text, float scale)
{
    GUITextBoxMetrics m{};
    GUIText_PrintBox(text, 0.0f, 0.0f, 1.0f, scale, scale, scale, GUITextAlign::kTop, 255, 255, 255, 100.0f, 1, &m,
                     true, 128, false);
    return m.width;
}
