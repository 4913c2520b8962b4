/*
 * Keeps the installed prompt routine and font as bare, unowned pointers in file-wide variables;
 * both start null, and drawing checks for that.
 */
#include "ry2api/rycore/ryprompt.h"

namespace {
RyPromptDrawFn gPromptDraw = nullptr;
RyQFnt* gPromptFont = nullptr;
} // namespace

void RySetPromptDrawHook(RyPromptDrawFn hook) { gPromptDraw = hook; }
RyPromptDrawFn RyGetPromptDrawHook() { return gPromptDraw; }

int RyPromptDraw()
{
    if (!gPromptDraw)
        return 0;
    gPromptDraw();
    return 1;
}

void RySetPromptFont(RyQFnt* font) { gPromptFont = font; }
RyQFnt* RyGetPromptFont() { return gPromptFont; }
