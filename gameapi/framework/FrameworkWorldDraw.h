#pragma once

// Framework drawing in world space: the frozen frame behind imposed pages,
// the textured quads of GUI panels (with welding of coincident corners) and
// text placed in 3-D.

#include <cstdint>

struct RYMTL;
struct RyQFnt;
class FrameworkScreenGrabThing;

// The weld table of panel corners.
constexpr int32_t GUI_WELD_POINTS = 127;
struct GUIWeldTable {
    float points[GUI_WELD_POINTS][3];
    int32_t count;
    int32_t largest;
    uint8_t on;
};
extern GUIWeldTable g_guiWeld;
// Sets the weld switch from a GUI object's flags (bit 0x40); turning it on
// empties the table.
void GUIObject_SetWeldMode(uint32_t objectFlags);

// A GUI panel's image record: nothing is drawn while the count is 0.
struct GUIPanelTextureSet {
    uint32_t count;
    RYMTL** materials;
    uint32_t materialCount;
};

// The framework's menu state word (-1: no system menu runs) and the current
// camera slot the framework draws with.
extern int32_t g_frameworkMenuState;
extern int32_t g_frameworkCameraSlot;

void FrameworkScreenGrab_Draw(FrameworkScreenGrabThing* grab);
// uv: {ua, va, ub, vb}; colours: four caller-form corner colours.
void GUIPanel_DrawQuad(const GUIPanelTextureSet* set, const float* matrix, const float uv[4],
                       const uint32_t colours[4], uint32_t horizontal, uint32_t vertical, uint32_t materialIndex,
                       RYMTL* material);
void WorldText_Draw(RyQFnt* font, const char* text, float x, float y, uint32_t z, float scaleX, float scaleY,
                    uint32_t flags, uint32_t colour, const float* matrix, int viewRelative);
// Where text of the given size starts for the alignment flags.
void WorldText_Place(float width, float height, float x, float y, uint32_t flags, float* outX, float* outY);
