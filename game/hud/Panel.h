#pragma once

// The base of the game's heads-up display panel and its drawing routines:
// hearts, player icons, icon rows and grids, times, counters and the button
// prompt columns, slid in and out at the screen edges by the HUD slide.

#include "gameapi/framework/BaseThing.h"

#include <cstdint>

struct CharacterInstance;
struct FrameworkProcessData;

class Panel : public BaseThing {
public:
    Panel();
    ~Panel() override = default;
    const char* GetName() const override { return "Panel"; }
    void Update(ThingProcessData*, const int32_t*, int32_t) override {}
    void Render(ThingRenderData*, const int32_t*, int32_t) override {}
    // The operations every derived panel supplies.
    virtual void ReadPlayerColours() = 0;
    virtual void DrawPrompt() = 0;
    virtual void PlayPanelSound(int32_t sound) = 0;
    virtual void Draw() = 0;
    virtual void UpdateElements(float dt) = 0;
    virtual void DrawPlayers() = 0;
    virtual int32_t IsBlocked(int32_t player) = 0;
    virtual void DrawMultiplierText(int32_t value, float alpha) = 0;

    int32_t word1 = 0;
    float scaleA[3] = {}; // x and y factors of the hearts
    int32_t words[2] = {};
    float scaleB[3] = {};
    int32_t word2 = 0;
    float fades[4] = {}; // the first and third scale the player icons' alpha
    float pairs[2][2] = {};
    float targetOffset = -0.1f;
    float farValue = 2000000.0f;
    int32_t secondRowRequest = 0;
    uint32_t flags = 0;
    int32_t word3 = 0;
    int32_t index = -1;
    float scales[2] = {1.0f, 1.0f};
    float position[2] = {0.375f, -0.285f};
};

// Layout of the panel's items.
constexpr float kPanelHeartSpacingX = 0.3f, kPanelHeartSpacingY = 0.14f, kPanelHeartSize = 0.2f;
constexpr float kPanelHeartRowY = 0.47f, kPanelIconRowY = 0.6125f, kPanelIconSize = 0.16f;
constexpr float kPanelIconRestY = 0.745f;

// One heart of a recorded row.
struct PanelHeart {
    float x, y, depth, scale, alpha;
    int32_t special;
};
constexpr int32_t kPanelHeartRecordCapacity = 16;
struct PanelHeartRecord {
    int32_t count = 0;
    PanelHeart hearts[kPanelHeartRecordCapacity];
};
// The panel's own recording buffers and the icon buffer: hearts written
// there are drawn at once as well.
extern PanelHeartRecord gPanelHeartBuffers[4];
extern PanelHeartRecord gPanelIconHearts;

// What the hearts read of a character (Panel_ReadHearts).
struct PanelHeartView {
    int32_t maxHearts = 0;
    int32_t hearts = 0;
    int32_t twoRows = 0;          // the character asks for two rows
    int32_t rides = 0;            // rides something (another heart model)
    int32_t playerControlled = 0;
    int32_t hidden = 0;           // not drawn: no icons
    int32_t hiddenState = 0;      // draining
    int32_t playerByte = 255;
    float drainFraction = 0.0f;
};

// The heart counts and switches the panel reads of a character.
void Panel_ReadHearts(const CharacterInstance* character, PanelHeartView* out);
// Draws a loaded thing of the current world fixed on the screen at a point with a scale, faded by
// the alpha; nothing for a thing the world has not loaded.
void Panel_DrawThing(int32_t thing, float x, float y, float z, float scale, float alpha);

// Layout switches and shared values.
struct PanelLayout {
    int32_t narrow = 0;      // split screen or a 4:3 display
    int32_t alternative = 0; // mirrors the slide curves
    int32_t halfHearts = 0;
    float iconSlide = 1.0f;
    float displayAspect = 16.0f / 9.0f;
    int32_t aspectSetting = 0; // 0 4:3, 1 16:9, 2 16:10, 3 from the screen
    // The things of the built-in special names the hearts show: "heart" for
    // a walking character, "silver_heart" for one that rides something.
    int32_t heartSpecials[2] = {200, 202};
};
extern PanelLayout gPanelLayout;
extern const CharacterInstance* gPanelHudCharacters[2];

float Panel_SlideX(float t, float from, float to);
float Panel_SlideEdge(float t);
float Panel_Pulse();
// The icon row's spacing factor of the narrow layout by the aspect setting.
float Panel_NarrowAspectFactor();
int32_t Panel_AddLevelBob(float* y);
float Panel_IconEase(float slide);
void Panel_GetIconAnchor(float* iconY, float* heartY);

void Panel_SetHudCharacters(const CharacterInstance* first, const CharacterInstance* second);
void Panel_DrawNumberPair(float y, int32_t bright, int32_t brightSecond, float alpha, const int32_t* pair);
int32_t Panel_DrawHearts(Panel* panel, const CharacterInstance* character, float x, float y, float size, float scale,
                         int32_t alignment, float alpha, int32_t beat, PanelHeartRecord* out);
void Panel_DrawTimeWithTarget(Panel* panel, float y, float time, float target, int32_t side, int32_t format,
                              float alpha);
int32_t Panel_DrawPlayerIcons(Panel* panel, const CharacterInstance* character, const CharacterInstance* second);

// One player's prompt column.
struct PanelPrompts {
    int32_t active = 0;
    float alpha = 1.0f;
    int32_t accept = 0, square = 0, circle = 0, triangle = 0, fifth = 0;
};
void Panel_DrawButtonPrompts(const PanelPrompts* players, int32_t blink);
void Panel_DrawIconRow(const int32_t* ids, const uint8_t* greyed, const float* alphas, int32_t count,
                       int32_t variant, int32_t alternativeVariant, float size, int32_t limit, float yOffset,
                       int32_t moving);
void Panel_DrawIconGrid(const int32_t* ids, const uint8_t* greyed, const float* alphas, int32_t count);
