#include "gameapi/framework/FrameworkScreens.h"

#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/MenuText.h"
#include "ry2api/ry3d/ryframewords.h"

#include <cmath>
#include <numbers>

FrameworkScreens gFrameworkScreens;

namespace {

constexpr int32_t kScreenRenderStage = 3;

bool Imposed()
{
    return gFrameworkImpose && gFrameworkImpose->current;
}

} // namespace

uint8_t FrameworkScreens_PromptAlpha(float progress, float threshold)
{
    if (progress < threshold)
        return 0;
    if (threshold >= 1.0f || progress >= 1.0f)
        return 128;
    const float t = (progress - threshold) / (1.0f - threshold);
    return static_cast<uint8_t>(128.0f * std::sin(t * std::numbers::pi_v<float> * 0.5f));
}

void FrameworkThing_DrawScreen(int32_t paused)
{
    FrameworkScreens& s = gFrameworkScreens;
    if (s.active < 0 || s.active >= s.count || !s.records || Imposed())
        return;
    FrameworkScreen& screen = s.records[s.active];
    if (screen.type == kFrameworkScreenNoType)
        return;
    RyRenderStage.current = kScreenRenderStage;
    screen.running = 1;
    screen.runStart = screen.start;
    screen.runEnd = screen.end;
    screen.rate = s.rate;
    screen.paused = paused ? 1 : 0;
    const FrameworkScreenType* type = s.types && screen.type < s.typeCount ? &s.types[screen.type] : nullptr;
    if (type && type->start)
        type->start(&screen);
    if (s.afterStart)
        s.afterStart(&screen);
    if (!type || s.progress < s.promptThreshold)
        return;
    Menu_DrawPromptsNoLeftRight(type->acceptPrompt, type->backPrompt, 1, s.promptColour[0], s.promptColour[1],
                                s.promptColour[2], FrameworkScreens_PromptAlpha(s.progress, s.promptThreshold));
}
