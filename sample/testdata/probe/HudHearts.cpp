// The HUD's player rows as the window shows them: the colour at the middle of
// a player's icon and of each heart its row holds, read from a frame taken
// once the HUD has slid fully in.
#include "sample/testdata/probe/Probe.h"

#include "game/hud/GamePanel.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"

#include <cstdio>

namespace probe {
namespace {

// Where GamePanel::DrawPlayers puts a player's row, on the panel's slid
// height (screen space is -1 to 1 across and up): its icon at its corner, the
// first player's on the left, and its hearts from beside the icon towards the
// screen's middle.
void HeartPixel(float x, float y, UINT* px, UINT* py)
{
    *px = UINT((x + 1.0f) * 0.5f * float(gShotWidth));
    *py = UINT((1.0f - y) * 0.5f * float(gShotHeight));
}

std::string Pixel(float x, float y)
{
    UINT px = 0, py = 0;
    HeartPixel(x, y, &px, &py);
    char text[16];
    std::snprintf(text, sizeof text, "%06x", px < gShotWidth && py < gShotHeight ? gShot[size_t(py) * gShotWidth + px] : 0);
    return text;
}

} // namespace

std::string HudRowText(int32_t player)
{
    const CharacterInstance* c = player == 0 || player == 1 ? gPanelHudCharacters[player] : nullptr;
    if (!c)
        return "no HUD character";
    const float side = player == 0 ? -1.0f : 1.0f, y = GamePanel_Height();
    const float rowX = side * (gPanelLayout.narrow ? 0.67f : 0.65f);
    const float step = -side * kPanelHeartSize * kPanelHeartSpacingX * (gPanelLayout.narrow ? 0.85f : 1.0f);
    std::string text = "icon " + Pixel(side * 0.775f, y) + " of " + std::to_string(c->maxHitPoints) + " hit points " +
                       std::to_string(c->hitPoints) + ":";
    for (int32_t i = 0; i <= c->maxHitPoints; ++i)
        text += (i == c->maxHitPoints ? " past " : " ") + Pixel(rowX + float(i) * step, y);
    // How much of the icon's blue lies about its middle.
    UINT ix = 0, iy = 0;
    HeartPixel(side * 0.775f, y, &ix, &iy);
    int blue = 0;
    for (UINT row = iy > 12 ? iy - 12 : 0; row <= iy + 12 && row < gShotHeight; ++row)
        for (UINT column = ix > 12 ? ix - 12 : 0; column <= ix + 12 && column < gShotWidth; ++column) {
            const uint32_t rgb = gShot[size_t(row) * gShotWidth + column];
            const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
            blue += b > r + 15 && g > r + 8;
        }
    char where[120];
    std::snprintf(where, sizeof where, " at height %.3f slide %.2f of %u %u icon blue %d", double(y),
                  double(gGameHud.slide), unsigned(gShotWidth), unsigned(gShotHeight), blue);
    return text + where;
}

bool HudHeartsSeen(const char* what)
{
    static uint32_t waited = 0;
    const CharacterInstance* c = gPanelHudCharacters[0];
    if (!c || ++waited > 600) {
        Saw(what, c ? "the HUD never slid in" : "no HUD character");
        waited = 0;
        return true;
    }
    // The row is read where the panel stands once its slide is over.
    if (gGameHud.slide < 1.0f || !PlayerViewShotReady())
        return false;
    Saw(what, HudRowText(0));
    waited = 0;
    return true;
}

} // namespace probe
