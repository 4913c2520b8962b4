#include "game/cutscenes/CutscenePlay.h"

#include "game/levels/GameWorld.h"
#include "game/transitions/FrameFx.h"
#include "game/levels/LevelTable.h"
#include "gameapi/gui/GUITextPrint.h"

#include <cmath>

namespace {

constexpr float kOpaque = 128.0f;
constexpr float kPromptAlpha = 96.0f;
constexpr float kPromptEdge = 0.3f;
constexpr float kPromptFull = 2.3f;

int32_t Alpha(float a) { return a <= 0.0f ? -1 : static_cast<int32_t>(std::fmin(a, 1.0f) * kOpaque); }

} // namespace

int32_t Cutscene_ScreenFadeAlpha(const LevelCutscene* c, float f, float endFrame)
{
    if (!c)
        return -1;
    // The frame-based fades need a frame rate; without one nothing is drawn.
    const bool rated = c->fps > 0.0f;
    if (c->fadeOutTime > 0.0f && rated) {
        const float T = c->fadeOutTime * c->fps;
        if (endFrame - T < f)
            return Alpha((f - (endFrame - T)) / T);
    }
    if (c->fadeInTime > 0.0f && rated) {
        const float T = c->fadeInTime * c->fps;
        if (f < T + 1.0f)
            return Alpha(1.0f - (f - 1.0f) / T);
    }
    for (int32_t w = 0; w < kCutsceneFadeWindows; ++w) {
        const float* v = c->fadeWindows[w];
        if (c->fadeKinds[w] != 0 || v[0] < 1.0f || v[1] < v[0] || v[2] < v[1] || v[3] < v[2])
            continue;
        if (f < v[0] || f > v[3])
            continue;
        if (f < v[1] && v[1] > v[0])
            return Alpha((f - v[0]) / (v[1] - v[0]));
        if (f < v[2] && v[2] > v[1])
            return static_cast<int32_t>(kOpaque);
        if (f < v[3] && v[3] > v[2])
            return Alpha(1.0f - (f - v[2]) / (v[3] - v[2]));
        return -1;
    }
    return -1;
}

int32_t Cutscene_SubtitleAlpha(const CutsceneSubtitle* s, float t)
{
    if (!s || t < s->startTime || t > s->endTime)
        return -1;
    float factor = 1.0f;
    if (s->fadeTime > 0.0f) {
        if (t < s->startTime + s->fadeTime)
            factor = (t - s->startTime) / s->fadeTime;
        else if (t > s->endTime - s->fadeTime)
            factor = 1.0f - (t - (s->endTime - s->fadeTime)) / s->fadeTime;
    }
    return static_cast<int32_t>(s->a * factor);
}

int32_t Cutscene_SkipPromptAlpha(float t)
{
    if (!(t > 0.0f))
        return -1;
    if (t > kPromptFull)
        return static_cast<int32_t>((1.0f - (t - kPromptFull) / kPromptEdge) * kPromptAlpha);
    if (t >= kPromptEdge)
        return static_cast<int32_t>(kPromptAlpha);
    return static_cast<int32_t>(t / kPromptEdge * kPromptAlpha);
}

namespace {

// In a box of the given width, with no line limit.
void PrintText(const char* text, float x, float y, float xScale, float yScale, uint8_t alignment, uint8_t r, uint8_t g,
               uint8_t b, float width, int32_t alpha)
{
    GUIText_PrintBox(text, x, y, 1.0f, xScale, yScale, 1.0f, alignment, r, g, b, width, 0, nullptr, false,
                     static_cast<uint8_t>(alpha < 0 ? 0 : alpha > 255 ? 255 : alpha), false);
}

} // namespace

void Cutscene_DrawScreenFade(const LevelCutscene* c)
{
    // Without the game's fade material (before the permanent load) no fade is drawn.
    if (!c || !c->instance || !FrameFx_Materials().fade)
        return;
    const int32_t a = Cutscene_ScreenFadeAlpha(c, c->instance->time, c->instance->frames - 1.0f);
    if (a > 0)
        Cutscene_DrawFadeRect(a);
}

void Cutscene_DrawSubtitles()
{
    const LevelCutscene* c = gCutscenes.current;
    if (!c || !c->subtitles)
        return;
    for (uint16_t i = 0; i < c->subtitleCount; ++i) {
        const CutsceneSubtitle& t = c->subtitles[i];
        const int32_t a = Cutscene_SubtitleAlpha(&t, c->runTime);
        if (a >= 0 && t.text)
            PrintText(t.text, t.x, t.y, t.xScale, t.yScale, t.alignment, t.r, t.g, t.b, t.fitWidth, a);
    }
}

void Cutscene_DrawSkipPrompt()
{
    const LevelCutscene* c = gCutscenes.current;
    if (!c || !gCutscenes.skipText)
        return;
    const int32_t a = Cutscene_SkipPromptAlpha(c->skipPromptTime);
    if (a > 0)
        PrintText(gCutscenes.skipText, 0.775f, -0.745f, 0.5f, 0.5f, 8, 255, 255, 255, 1.7f, a);
}

CutsceneShadowState gCutsceneShadows;

void Cutscene_SetupShadows(WorldInfo* world, void (*updateLighting)(WorldInfo* world))
{
    LevelCutsceneSet* set = world ? world->cutscenes : nullptr;
    if (!set || gCutscenes.playingCount < 1)
        return;
    if (updateLighting)
        updateLighting(world);
    CutsceneShadowState& s = gCutsceneShadows;
    if (const LevelCutscene* c = gCutscenes.current) {
        s.alpha = c->blobShadowAlpha;
        s.fadeNear = c->blobShadowFadeNear;
        s.fadeFar = c->blobShadowFadeFar;
        s.reflectRange = c->reflectRange;
    } else if (const LevelRecord* l = world->level) {
        s.alpha = l->blobShadowAlpha;
        s.fadeNear = l->blobShadowFade[0];
        s.fadeFar = l->blobShadowFade[1];
        s.reflectRange = l->reflectRange;
    }
    s.reflectRangeSquared = s.reflectRange * s.reflectRange;
    set->attachmentsUsed = 0;
    set->effectsUsed = 0;
    if (gCutscenes.drawWorld && updateLighting)
        updateLighting(world);
}
