/*
 * Draws menu entries, the help line and button prompts through the print functions held in
 * gMenuText, which also holds the shared sizes, colours and spacing. Menu_DrawEntry steps the
 * entry number and pen in the MenuState after each entry, drawn or not, so entries have to be
 * passed in screen order. One-shot settings apply to the next entry and are then reset.
 */
#include "gameapi/gui/MenuText.h"

#include "gameapi/framework/FrameworkText.h"
#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/MenuStack.h"
#include "gameapi/gui/GUIStringTable.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rypad.h"

#include <algorithm>
#include <cstdio>

MenuTextSettings::MenuTextSettings() : printer{&GUIText_PrintEx, &GUIText_PrintBoxEx} {}

MenuTextSettings gMenuText;

namespace {

constexpr int32_t kAcceptLabel = 34; // "GEN_SELECT"
constexpr int32_t kBackLabel = 35;   // "GEN_BACK"
constexpr float kPromptScale = 0.8f;

const char* Label(int32_t slot)
{
    const char* text = FrameworkLabelTable[slot];
    // The result goes to "%s" in the prompts, which must not get a null pointer.
    return text ? text : "";
}

void ResetOneShots()
{
    gMenuText.oneShotHorizontal = 1.0f;
    gMenuText.oneShotSize = 1.0f;
    gMenuText.oneShotOverride = 0;
    gMenuText.oneShotFlags = 0;
}

} // namespace

float MenuText_LineSpacing(const MenuState& state)
{
    // A spacing of 0 in the state means that it has none of its own.
    return state.lineSpacing != 0.0f ? state.lineSpacing : gMenuText.lineSpacing;
}

void Menu_ItemColour(int32_t current, uint8_t out[3])
{
    const MenuTextSettings& m = gMenuText;
    if (!current) {
        std::copy_n(m.normal, 3, out);
    } else if (m.blend > 0.0f) {
        // The weights add up to 1: with blend 0.25, 200 in A and 100 in B give 50 + 75 = 125. The
        // blend must not go above 1, or the result may not fit a byte.
        for (int i = 0; i < 3; ++i)
            out[i] = uint8_t(m.highlightA[i] * m.blend + m.highlightB[i] * (1.0f - m.blend));
    } else {
        std::copy_n(m.blink ? m.highlightA : m.highlightB, 3, out);
    }
}

void Menu_DrawEntry(MenuState* state, const char* text, uint8_t alpha)
{
    if (!state) return;
    MenuTextSettings& m = gMenuText;
    const float sizeFactor = m.oneShotSize;
    // While counting, nothing is printed, but the entry number and pen still move and the
    // one-shots are used up, so the layout comes out as in a drawn pass.
    if (!m.counting) {
        if (!text) text = "";
        // Alpha is capped at 128, which makes the marker copy's alpha 32 at most.
        const uint8_t a = std::min<uint8_t>(alpha, 128);
        const float size = sizeFactor * (state->textSize != 0.0f ? state->textSize : m.textSize);
        const float width = m.oneShotHorizontal * size;
        const float x = state->pen[1], y = state->pen[2], z = state->pen[3];
        GUITextState& fonts = GUIText_State();
        if (state->marker && fonts.clones[0]) {
            // The font override is shared by other text, so it is put back after this one print.
            RyQFnt* kept = fonts.overrideFont;
            fonts.overrideFont = fonts.clones[0];
            m.printer.print(text, x + state->marker[0] * state->markerScale, y + state->marker[1] * state->markerScale,
                            z, width, size, size, m.oneShotFlags, 0, 0, 0, uint8_t(a >> 2), -1, '\0');
            fonts.overrideFont = kept;
        }
        // Both limits are inclusive. An entry outside them does not print its main text but still
        // takes up its line.
        if (state->entry >= state->limits[1] && state->entry <= state->limits[3]) {
            uint8_t c[3];
            const bool current = state->entry == int16_t(state->items[1]);
            // The current entry keeps its highlight even when a one-shot colour is set.
            if (current || !m.oneShotOverride)
                Menu_ItemColour(current, c);
            else
                std::copy_n(m.overrideColour, 3, c);
            if (state->marker)
                m.printer.print(text, x, y, z, width, size, size, m.oneShotFlags, c[0], c[1], c[2], a, -1, '\0');
            else
                m.printer.printBox(text, x, y, z, width, size, size, m.oneShotFlags, c[0], c[1], c[2],
                                   m.entryBoxWidth, 1, nullptr, false, a, -1, '\0', false);
        }
    }
    ++state->entry;
    // The one-shot size stretches the step too: spacing 0.1 with size 1.5 moves the pen by 0.15.
    // The reset has to come after this.
    state->pen[2] += MenuText_LineSpacing(*state) * sizeFactor;
    ResetOneShots();
}

void Menu_DrawHelpLine()
{
    const MenuTextSettings& m = gMenuText;
    if (m.helpOff) return;
    const uint32_t* c = gMenuSystem.drawColour;
    m.printer.printBox(m.helpText, 0.0f, m.helpY, 1.0f, m.textSize, m.textSize, m.textSize, 0, uint8_t(c[0]),
                       uint8_t(c[1]), uint8_t(c[2]), 1.2f, 1, nullptr, false, m.helpAlpha, -1, '\0', false);
}

void Menu_DrawPrompts(int32_t showAccept, int32_t showBack, int32_t showLeftRight, int32_t rightAligned, uint8_t red,
                      uint8_t green, uint8_t blue, uint8_t alpha)
{
    const char* accept = Label(kAcceptLabel);
    char texts[3][320];
    std::snprintf(texts[0], sizeof texts[0], rightAligned ? "%s [[accept]]" : "[[accept]] %s", accept);
    std::snprintf(texts[1], sizeof texts[1], rightAligned ? "%s [[back]]" : "[[back]] %s", Label(kBackLabel));
    const int32_t slot = RyPadGetSlot(uint32_t(RyPadGetCurrentPort()), 0);
    // Slots 0 to 3 get the layout with a pad button on each side of the label.
    const bool gamepad = slot >= 0 && slot < 4;
    std::snprintf(texts[2], sizeof texts[2], gamepad ? "[[padleft]] %s [[padright]]" : "%s [[padleft]] / [[padright]]",
                  accept);

    const float line = gMenuText.lineSpacing * kPromptScale * GUIText_State().fontScale;
    const float size = gMenuText.textSize * kPromptScale;
    const float x = rightAligned ? 0.85f : -0.85f;
    const uint32_t flags = rightAligned ? 12 : 6;
    const bool shown[3] = {showAccept != 0, showBack != 0, showLeftRight != 0};
    float y = 2.0f * line - 0.9f;
    for (bool s : shown)
        if (s) y -= line;
    for (int i = 0; i < 3; ++i) {
        // A hidden prompt leaves no gap, because y does not move for it.
        if (!shown[i]) continue;
        gMenuText.printer.print(texts[i], x, y, 1.0f, size, size, size, flags, red, green, blue, alpha, -1, '\0');
        y += line;
    }
}

void Menu_DrawPromptsNoLeftRight(int32_t showAccept, int32_t showBack, int32_t rightAligned, uint8_t red,
                                 uint8_t green, uint8_t blue, uint8_t alpha)
{
    Menu_DrawPrompts(showAccept, showBack, 0, rightAligned, red, green, blue, alpha);
}

uint8_t Menu_PromptAlpha(float fade)
{
    if (fade < kMenuPromptThreshold)
        return 0;
    if (fade >= 1.0f)
        return 128;
    // Stretches the range from the threshold to 1 onto 0 to 1, so alpha starts from 0 at the
    // threshold. Halfway between them t is 0.5 and the sine gets 8192. The clamp keeps the result
    // in range for the byte.
    const float t = (fade - kMenuPromptThreshold) / (1.0f - kMenuPromptThreshold);
    return uint8_t(std::clamp(128.0f * RySin16(int32_t(t * 16384.0f)), 0.0f, 128.0f));
}
