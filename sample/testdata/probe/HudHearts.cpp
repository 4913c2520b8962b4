// The HUD's player row as the window shows it: the colour at the middle of the
// first player's icon and of each heart its row holds, read from a frame taken
// once the HUD has slid fully in.
#include "sample/testdata/probe/Probe.h"

#include "game/hud/GamePanel.h"
#include "game/hud/GameTimers.h"
#include "game/hud/Panel.h"

#include <cstdio>

namespace probe {
namespace {

// Where GamePanel::DrawPlayers puts the first player's hearts: from x -0.65
// rightwards, 0.06 apart, on the panel's slid height; screen space is -1 to 1
// across and up.
constexpr float kRowX = -0.65f, kHeartStep = kPanelHeartSize * kPanelHeartSpacingX;
// The player's icon at its corner, on the same height.
constexpr float kIconX = -0.775f;

void HeartPixel(float x, float y, UINT* px, UINT* py)
{
    *px = UINT((x + 1.0f) * 0.5f * float(gShotWidth));
    *py = UINT((1.0f - y) * 0.5f * float(gShotHeight));
}

std::string RowText(const CharacterInstance* c)
{
    const float y = GamePanel_Height();
    UINT ix = 0, iy = 0;
    HeartPixel(kIconX, y, &ix, &iy);
    char icon[16];
    std::snprintf(icon, sizeof icon, "%06x", ix < gShotWidth && iy < gShotHeight ? gShot[size_t(iy) * gShotWidth + ix] : 0);
    std::string text = "icon " + std::string(icon) + " of " + std::to_string(c->maxHitPoints) + " hit points " +
                       std::to_string(c->hitPoints) + ":";
    for (int32_t i = 0; i <= c->maxHitPoints; ++i) {
        UINT x = 0, yy = 0;
        HeartPixel(kRowX + float(i) * kHeartStep, y, &x, &yy);
        char one[16];
        const uint32_t rgb = x < gShotWidth && yy < gShotHeight ? gShot[size_t(yy) * gShotWidth + x] : 0;
        std::snprintf(one, sizeof one, " %06x", rgb);
        text += (i == c->maxHitPoints ? " past" : "") + std::string(one);
    }
    return text;
}

} // namespace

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
    Saw(what, RowText(c));
    waited = 0;
    return true;
}

} // namespace probe
