#pragma once

// The printers of the code-driven menus: one entry line at the level's pen,
// the help line and the button prompts; and the stack's per-frame drawing and
// sound ids.

#include <cstdint>

struct MenuState;
struct GUITextBoxMetrics;

// Where the menu printers send their text (tests record it).
struct MenuTextPrinter {
    void (*print)(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                  float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                  int32_t limit, char endCharacter);
    void (*printBox)(const char* text, float x, float y, float z, float horizontalScale, float verticalScale,
                     float thirdScale, uint32_t flags, uint8_t red, uint8_t green, uint8_t blue, float boxWidth,
                     int32_t maxLines, GUITextBoxMetrics* metrics, bool measureOnly, uint8_t alpha, int32_t limit,
                     char endCharacter, bool keepAspect);
};

void Menu_DrawHelpLine();

struct MenuTextSettings {
    int32_t counting = 0;               // set while Menu_Init counts the entries
    float textSize = 0.5f;
    float lineSpacing = -0.10664f;
    uint8_t normal[3] = {0, 127, 255};
    uint8_t highlightA[3] = {0, 255, 255};
    uint8_t highlightB[3] = {127, 0, 255};
    float blend = 0.0f;                 // above 0: the current item blends A and B
    int32_t blink = 0;                  // chooses A over B
    int32_t hideText = 0;               // set: the pages leave their titles and lines undrawn
    uint8_t overrideColour[3] = {};
    // One-shot settings of the next entry only.
    float oneShotHorizontal = 1.0f;
    float oneShotSize = 1.0f;
    int32_t oneShotOverride = 0;
    uint32_t oneShotFlags = 0;
    float entryBoxWidth = 1.25f;
    int32_t helpOff = 0;
    float helpY = 0.8f;
    uint8_t helpAlpha = 0;
    char helpText[256] = {};
    MenuTextPrinter printer;
    MenuTextSettings();
};
extern MenuTextSettings gMenuText;

// An entry's colour: the current item's highlight (A or B by the blink flag,
// or their blend while the blend is above 0), else the normal colour.
void Menu_ItemColour(int32_t current, uint8_t out[3]);
// Prints one entry (or, while counting, only counts it) and advances the pen.
void Menu_DrawEntry(MenuState* state, const char* text, uint8_t alpha);
// The accept, back and left/right prompts in the bottom corner, the last
// shown one lowest.
void Menu_DrawPrompts(int32_t showAccept, int32_t showBack, int32_t showLeftRight, int32_t rightAligned, uint8_t red,
                      uint8_t green, uint8_t blue, uint8_t alpha);
void Menu_DrawPromptsNoLeftRight(int32_t showAccept, int32_t showBack, int32_t rightAligned, uint8_t red,
                                 uint8_t green, uint8_t blue, uint8_t alpha);
// A menu's line spacing: its own, else the menu text's.
float MenuText_LineSpacing(const MenuState& state);
// The prompts show once the title fade reaches the threshold, their alpha
// rising along a quarter sine from 0 there to 128 at a full fade.
constexpr float kMenuPromptThreshold = 0.3f;
uint8_t Menu_PromptAlpha(float fade);
