// The pause walk, back in the sample level: the level clock and the area
// challenge clock over a second of play frames; the pad's Start opens the
// pause page (its lines read back from the frame), both clocks stand under
// it, and Start again resumes play, from the page or from the options page
// over it; then the same with each of the keyboard's pause keys, Escape and
// Backspace.
#include "sample/testdata/probe/Probe.h"

#include "game/app/PlayModes.h"
#include "game/basics/GameMaths.h"
#include "game/controls/GamePadPlayers.h"
#include "game/front-end/MenuPages.h"
#include "game/front-end/PausePage.h"
#include "game/hud/GameTimers.h"
#include "game/levels/AreaTable.h"
#include "game/levels/GameWorld.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/framework/MenuStack.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrendercontext_gen.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace probe {
namespace {

enum class PauseStep { Request, Loading, Playing, Press, Paused, Shot, Release, Resumed, Gone, PressAgain, ToOptions,
                       Options, FromOptions, AfterOptions, KeyPress, KeyPaused, KeyRelease, KeyResumed };
PauseStep gStep = PauseStep::Request;
uint32_t gFrom = 0;
int32_t gLevel = -1;
// Whether this walk turned the area into a challenge area, to put it back at the end.
bool gMadeChallengeArea = false;

// The clocks and the game's frame steps summed since the span began.
GameTimerSet gClocksFrom;
float gSteps = 0.0f;
uint32_t gSpanFrames = 0;

void SpanBegins()
{
    gClocksFrom = gGameTimers;
    gSteps = 0.0f;
    gSpanFrames = 0;
}

// One frame of the span: the frame step the game's update moves the clocks by.
void SpanFrame()
{
    gSteps += Game_FrameTime;
    ++gSpanFrames;
}

// How far the level clock and the area challenge clock moved over the span
// of frames, beside the frame steps of those frames and the pause clock.
std::string ClocksMoved()
{
    const GameTimerSet& t = gGameTimers;
    char text[200];
    std::snprintf(text, sizeof text, "frames %u steps %.3f level %.3f challenge %.3f pause %.3f", gSpanFrames, gSteps,
                  t.levelClock.time - gClocksFrom.levelClock.time,
                  t.areaChallenge.time - gClocksFrom.areaChallenge.time, t.pause.time - gClocksFrom.pause.time);
    return text;
}

bool PausePageUp()
{
    return gGameFramework && gGameFramework->frame.paused && Menu_GetCurrentWord() == uint32_t(kPagePause);
}

// The page as its state holds it: its lines and the row the cursor stands on.
std::string PageState()
{
    PauseItem items[5];
    const int32_t n = PausePage_Items(items);
    std::string text = "menus " + std::to_string(Menu_Depth()) + " row " +
                       std::to_string(Menu_Top() ? Menu_Top()->items[1] : -1) + ":";
    for (int32_t i = 0; i < n; ++i) {
        const char* line = PausePage_ItemText(items[i]);
        text += std::string(i ? " / " : " ") + (line && line[0] ? line : "(none)");
    }
    return text;
}

// Each line's width as the game's font measures its words, in the font's units.
std::string WordWidths()
{
    PauseItem items[5];
    const int32_t n = PausePage_Items(items);
    std::string text;
    for (int32_t i = 0; i < n; ++i) {
        const char* line = PausePage_ItemText(items[i]);
        RyQFnt* font = GUIText_State().mainFont;
        char one[32];
        std::snprintf(one, sizeof one, "%s%.4f", i ? " " : "", font && line ? RyQFontTextWidthUtf8(font, line) : 0.0f);
        text += one;
    }
    return text;
}

// The menu's two entry colours: the current line's purple (127, 0, 255) and
// the other lines' blue (0, 127, 255), as blending leaves them.
bool Purple(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return b >= 0x60 && r * 100 >= b * 30 && r * 100 <= b * 70 && g * 4 < b;
}
bool Blue(uint32_t rgb)
{
    const int r = int(rgb >> 16 & 0xFF), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
    return b >= 0x60 && g * 100 >= b * 30 && g * 100 <= b * 70 && r * 4 < b;
}

// The lines of menu text in the middle of the shot, where the page stands
// (a hint may flash in any colour near the edges): runs of rows holding the
// entry colours (a gap of a few rows still one line), each named by its
// colour, "current" or "other", with its rows and the columns its text spans.
std::string TextLines()
{
    struct Line {
        UINT top, bottom, left, right;
        int purple, blue;
    };
    std::vector<Line> lines;
    constexpr UINT kGap = 3;
    for (UINT y = gShotHeight * 3 / 10; y < gShotHeight * 7 / 10; ++y) {
        int purple = 0, blue = 0;
        UINT left = gShotWidth, right = 0;
        for (UINT x = gShotWidth * 3 / 10; x < gShotWidth * 7 / 10; ++x) {
            const uint32_t p = gShot[size_t(y) * gShotWidth + x];
            const bool isPurple = Purple(p), isBlue = Blue(p);
            purple += isPurple;
            blue += isBlue;
            if (isPurple || isBlue)
                left = std::min(left, x), right = std::max(right, x);
        }
        if (purple + blue < 2)
            continue;
        if (!lines.empty() && y <= lines.back().bottom + kGap) {
            Line& l = lines.back();
            l.bottom = y;
            l.left = std::min(l.left, left), l.right = std::max(l.right, right);
            l.purple += purple;
            l.blue += blue;
        } else {
            lines.push_back({y, y, left, right, purple, blue});
        }
    }
    std::string text = std::to_string(lines.size()) + " lines of " + std::to_string(gShotWidth) + " " +
                       std::to_string(gShotHeight) + ":";
    for (const Line& l : lines) {
        char one[96];
        std::snprintf(one, sizeof one, " %s rows %u-%u columns %u-%u;", l.purple > l.blue ? "current" : "other",
                      l.top, l.bottom, l.left, l.right);
        text += one;
    }
    return text;
}

// A shot once ready holds; true once it is taken.
bool ShotWhen(bool ready)
{
    if (gShotTaken.load(std::memory_order_acquire)) {
        gShotTaken.store(false, std::memory_order_relaxed);
        return true;
    }
    if (ready && !ryFrameEndCallback)
        ryFrameEndCallback = TakeShot;
    return false;
}

// The keyboard's pause keys in play while no keyboard slot plays as a pad
// (the pad is plugged in): each pauses and resumes as the pad's Start does.
struct PauseKey {
    const char* name;
    SDL_Scancode code;
    SDL_Keycode symbol;
};
constexpr PauseKey kPauseKeys[] = {
    {"escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE},
    {"backspace", SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE},
};
size_t gKey = 0;

void PressKey(size_t key, bool down) { Key(kPauseKeys[key].code, kPauseKeys[key].symbol, down); }
// A line's name for the key: "<what> <key>".
std::string KeyLine(const char* what) { return std::string(what) + " " + kPauseKeys[gKey].name; }

// A second of frames at the probe's fixed sixtieth of a second.
constexpr uint32_t kSpan = 60;
// Frames a press is held before it is let go.
constexpr uint32_t kHeld = 3;

} // namespace

bool PauseWalk(uint32_t in)
{
    const uint32_t at = in - gFrom;
    const auto step = [&](PauseStep next) {
        gStep = next;
        gFrom = in;
    };
    WorldInfo* world = gCurrentWorld;
    switch (gStep) {
    case PauseStep::Request:
        gLevel = LevelIndex("sample");
        if (gLevel < 0) {
            Saw("pause walk", "the sample level is not in the level list");
            return true;
        }
        RequestLevel(gLevel);
        SpanBegins();
        step(PauseStep::Loading);
        return false;
    case PauseStep::Loading:
        SpanFrame();
        if (LevelPlaying(gLevel) && world->area) {
            // Nothing in the sample set starts a challenge: the walk begins one
            // as the game's own challenge start does, in an area made a challenge area.
            gMadeChallengeArea = !(world->area->flags & kAreaZorezir);
            world->area->flags |= kAreaZorezir;
            Challenge_Begin();
            char text[160];
            std::snprintf(text, sizeof text, "level %s level clock %d challenge area %d challenge %d keyboard port %d",
                          world->level->name, (world->level->flags & kLevelFlagLevelClock) ? 1 : 0,
                          (world->area->flags & kAreaFlagChallengeClock) ? 1 : 0, gPlayState.challengeMode,
                          PadPlayers_KeyboardPort());
            Saw("pause walk", text);
            // The level clock as the level begins, beside the game's frame steps since it was
            // asked for and the clock the level before left.
            std::snprintf(text, sizeof text, "%.3f after %.3f from %.3f", gGameTimers.levelClock.time, gSteps,
                          gClocksFrom.levelClock.time);
            Saw("level clock at the start", text);
            SpanBegins();
            step(PauseStep::Playing);
        } else if (at > 1500) {
            Saw("pause walk", "the sample level never played");
            return true;
        }
        return false;
    case PauseStep::Playing:
        if (at > 0)
            SpanFrame();
        if (at < kSpan)
            return false;
        Saw("clocks over play", ClocksMoved());
        PadButton(SDL_CONTROLLER_BUTTON_START, true);
        step(PauseStep::Press);
        return false;
    case PauseStep::Press:
        if (at == kHeld)
            PadButton(SDL_CONTROLLER_BUTTON_START, false);
        if (at > kHeld && PausePageUp()) {
            Saw("start paused", PageState());
            Saw("start pause words", WordWidths());
            SpanBegins();
            step(PauseStep::Paused);
        } else if (at > 300) {
            Saw("start paused", "never: paused " + std::to_string(gGameFramework ? int(gGameFramework->frame.paused) : -1) +
                                    " menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case PauseStep::Paused:
        if (at > 0)
            SpanFrame();
        if (at < kSpan)
            return false;
        Saw("clocks under start's pause", ClocksMoved());
        step(PauseStep::Shot);
        return false;
    case PauseStep::Shot:
        // The page's title fade is over by now: its lines are read back.
        if (ShotWhen(true)) {
            Saw("start pause page", TextLines());
            PadButton(SDL_CONTROLLER_BUTTON_START, true);
            step(PauseStep::Release);
        } else if (at > 300) {
            Saw("start pause page", "no frame read back");
            return true;
        }
        return false;
    case PauseStep::Release:
        if (at == kHeld)
            PadButton(SDL_CONTROLLER_BUTTON_START, false);
        if (at > kHeld && gGameFramework && !gGameFramework->frame.paused) {
            Saw("start resumed", "menus " + std::to_string(Menu_Depth()));
            SpanBegins();
            step(PauseStep::Resumed);
        } else if (at > 300) {
            Saw("start resumed", "never, menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case PauseStep::Resumed:
        if (at > 0)
            SpanFrame();
        if (at < kSpan)
            return false;
        Saw("clocks after start's resume", ClocksMoved());
        step(PauseStep::Gone);
        return false;
    case PauseStep::Gone:
        if (ShotWhen(true)) {
            Saw("after start's resume", TextLines());
            PadButton(SDL_CONTROLLER_BUTTON_START, true);
            step(PauseStep::PressAgain);
        } else if (at > 300) {
            Saw("after start's resume", "no frame read back");
            return true;
        }
        return false;
    case PauseStep::PressAgain:
        // Paused again, the cursor goes down to the options line and Return opens its page.
        if (at == kHeld)
            PadButton(SDL_CONTROLLER_BUTTON_START, false);
        if (at > kHeld && PausePageUp()) {
            step(PauseStep::ToOptions);
        } else if (at > 300) {
            Saw("start on the options page", "the pause page never opened again");
            return true;
        }
        return false;
    case PauseStep::ToOptions:
        // Down pressed and let go every few frames until the cursor stands on the
        // second line: the page takes no keys while it opens.
        if (at % 10 == 1 && !(Menu_Top() && Menu_Top()->items[1] == 1))
            Key(SDL_SCANCODE_DOWN, SDLK_DOWN, true);
        if (at % 10 == 1 + kHeld)
            Key(SDL_SCANCODE_DOWN, SDLK_DOWN, false);
        if (at % 10 > kHeld + 1 && Menu_Top() && Menu_Top()->items[1] == 1) {
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, true);
            step(PauseStep::Options);
        } else if (at > 300) {
            Saw("start on the options page", "the cursor never reached the options line");
            return true;
        }
        return false;
    case PauseStep::Options:
        // Over the options page, the pad's Start resumes play straight away.
        if (at == kHeld)
            Key(SDL_SCANCODE_RETURN, SDLK_RETURN, false);
        if (at > kHeld && Menu_GetCurrentWord() == uint32_t(kPageOptions)) {
            Saw("options over the pause", "page " + std::to_string(Menu_GetCurrentWord()) + " menus " +
                                              std::to_string(Menu_Depth()));
            PadButton(SDL_CONTROLLER_BUTTON_START, true);
            step(PauseStep::FromOptions);
        } else if (at > 300) {
            Saw("start on the options page", "the options page never opened, menu " +
                                                 std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case PauseStep::FromOptions:
        if (at == kHeld)
            PadButton(SDL_CONTROLLER_BUTTON_START, false);
        if (at > kHeld && gGameFramework && !gGameFramework->frame.paused) {
            Saw("start on the options page", "resumed, menus " + std::to_string(Menu_Depth()) + " menu " +
                                                 std::to_string(Menu_GetCurrentWord()));
            step(PauseStep::AfterOptions);
        } else if (at > 300) {
            Saw("start on the options page", "never resumed, menu " + std::to_string(Menu_GetCurrentWord()) +
                                                 " menus " + std::to_string(Menu_Depth()));
            return true;
        }
        return false;
    case PauseStep::AfterOptions:
        // A few frames of play before the keys' round, as a player's next press would come.
        if (at == 10)
            step(PauseStep::KeyPress);
        return false;
    case PauseStep::KeyPress:
        // The next frame after the step began: the key goes down, and is let go a few frames on.
        if (at == 1)
            PressKey(gKey, true);
        if (at == 1 + kHeld)
            PressKey(gKey, false);
        if (at > 1 + kHeld && PausePageUp()) {
            Saw(KeyLine("paused by").c_str(), PageState());
            SpanBegins();
            step(PauseStep::KeyPaused);
        } else if (at > 300) {
            Saw(KeyLine("paused by").c_str(), "never, menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case PauseStep::KeyPaused:
        if (at > 0)
            SpanFrame();
        if (at < kSpan)
            return false;
        Saw(KeyLine("clocks under the pause of").c_str(), ClocksMoved());
        PressKey(gKey, true);
        step(PauseStep::KeyRelease);
        return false;
    case PauseStep::KeyRelease:
        if (at == kHeld)
            PressKey(gKey, false);
        if (at > kHeld && gGameFramework && !gGameFramework->frame.paused) {
            Saw(KeyLine("resumed by").c_str(), "menus " + std::to_string(Menu_Depth()));
            SpanBegins();
            step(PauseStep::KeyResumed);
        } else if (at > 300) {
            Saw(KeyLine("resumed by").c_str(), "never, menu " + std::to_string(Menu_GetCurrentWord()));
            return true;
        }
        return false;
    case PauseStep::KeyResumed:
        if (at > 0)
            SpanFrame();
        if (at < kSpan)
            return false;
        Saw(KeyLine("clocks after the resume of").c_str(), ClocksMoved());
        if (++gKey < std::size(kPauseKeys)) {
            step(PauseStep::KeyPress);
            return false;
        }
        // The challenge and the area's flag end with the walk.
        gPlayState.challengeMode = 0;
        if (gMadeChallengeArea && world && world->area)
            world->area->flags &= ~kAreaZorezir;
        return true;
    }
    return true;
}

} // namespace probe
