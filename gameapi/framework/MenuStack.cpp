/*
 * Keeps the table of registered menus and the stack of open ones, all in gMenuSystem. A push finds
 * a menu by id, saves the covered selection and initialises a level; a pop runs the leave
 * callback, saves the selection and initialises the revealed level again. Both go through
 * Menu_Init, which counts the rows with the draw callback and chooses the starting row. Both also
 * reset the fade and switch the input step off through gMenuInput, and that step in turn opens
 * delayed sub-menus through Menu_Push.
 */
#include "gameapi/framework/MenuStack.h"

#include "gameapi/framework/MenuInput.h"
#include "gameapi/framework/OptionsMenu.h"
#include "gameapi/framework/OptionsSnapshot.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/MenuText.h"
#include "gameapi/gui/OptionsPages.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>
#include <iterator>

MenuSystem gMenuSystem = [] {
    MenuSystem s{};
    s.count = kMenuBuiltIn;
    // kMenuNone here means the menu does not remember that axis. Menu_SaveSelection leaves such an
    // entry alone, so a menu remembers only if it is registered with another value.
    for (MenuRegistration& r : s.registrations) r.savedItems[0] = r.savedItems[1] = kMenuNone;
    // The built-in options menus: video (1000), effects (1001) and the timed
    // confirmation of a changed setting (1002, as OptionsMenu_Register makes it).
    for (int32_t i = 0; i < kMenuBuiltIn; ++i) s.registrations[i].id = uint32_t(1000 + i);
    s.registrations[0].enter = &OptionsPage_EnterGraphics;
    s.registrations[1].enter = &OptionsPage_EnterRender;
    s.registrations[0].draw = &OptionsMenu_DrawVideo;
    s.registrations[0].frame = &OptionsMenu_UpdateVideo;
    s.registrations[1].draw = &OptionsMenu_DrawEffects;
    s.registrations[1].frame = &OptionsMenu_UpdateEffects;
    s.registrations[2].enter = &OptionsMenu_EnterKeepOrRevert;
    s.registrations[2].draw = &OptionsMenu_DrawKeepOrRevert;
    s.registrations[2].frame = &OptionsMenu_Frame;
    s.registrations[2].leave = &GUI_OptionsMenuExit;
    s.stack.levels[0].menuIndex = kMenuNone;
    s.stack.second = -1;
    return s;
}();

namespace {

// Replaces one bit field and keeps the rest; a value too wide is cut to the field. Value 3 in 2
// bits at shift 22 sets 0xC00000. bits must stay below 32.
uint32_t SetField(uint32_t word, int shift, int bits, uint32_t value)
{
    const uint32_t mask = ((1u << bits) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

// Also returns an empty level, so callers must test menuIndex before using it as an index.
MenuState* Top()
{
    MenuStack& s = gMenuSystem.stack;
    if (s.current < 0 || s.current >= kMenuStackLevels) return nullptr;
    return &s.levels[s.current];
}

} // namespace

void Menu_RegisterGameMenus(const MenuRegistration* registrations, int32_t count, int32_t a, int32_t, int32_t c)
{
    // A null table counts as no game menus, and a count above kMenuMaxGame is cut. The game's
    // menus follow the built-in ones, so registering again replaces only the game's.
    const int32_t n = registrations ? std::clamp(count, 0, kMenuMaxGame) : 0;
    std::copy(registrations, registrations + n, gMenuSystem.registrations + kMenuBuiltIn);
    gMenuSystem.count = n + kMenuBuiltIn;
    char trace[32];
    RyStrFormat(trace, "Menus used: %d", gMenuSystem.count);
    gMenuSystem.argA = a;
    gMenuSystem.argC = c;
    gMenuSystem.stack.flag = 0;
    // Copies the third of the six colours now; a later Menu_SetColours does not reach drawColour.
    for (int i = 0; i < 3; ++i) gMenuSystem.drawColour[i] = gMenuSystem.colours[6 + i];

    RYMTL* material = RyMtlCreatePlainDefault(1);
    gMenuSystem.material = material;
    // Without a material the menus are still registered.
    if (!material) return;
    uint32_t state = material->stateA;
    state = SetField(state, 8, 4, 1);
    state = SetField(state, 12, 2, 1);
    state = SetField(state, 16, 2, 1);
    state = SetField(state, 18, 2, 1);
    state = SetField(state, 22, 2, 3);
    state = SetField(state, 24, 2, 2);
    state |= 1u << 26;
    material->stateA = state;
    RyMtlUpdate(material);
}

// Empties the stack at once: no leave callback runs and no selection is saved.
void Menu_ResetStack()
{
    MenuStack& s = gMenuSystem.stack;
    s = MenuStack{};
    s.levels[0].menuIndex = kMenuNone;
    s.second = -1;
    s.current = 0;
}

void Menu_SaveSelection(int32_t level)
{
    if (level < 0 || level >= kMenuStackLevels) return;
    const MenuState& state = gMenuSystem.stack.levels[level];
    if (state.menuIndex == kMenuNone || state.menuIndex >= kMenuMaxRegistrations) return;
    MenuRegistration& r = gMenuSystem.registrations[state.menuIndex];
    // Column and row are remembered separately, each only if its entry is in use.
    for (int i = 0; i < 2; ++i)
        if (r.savedItems[i] != kMenuNone) r.savedItems[i] = state.items[i];
}

void Menu_RememberSelection(const MenuState* state)
{
    const MenuState* levels = gMenuSystem.stack.levels;
    // The level comes from the pointer's place in the stack; a state kept elsewhere is ignored.
    if (state >= levels && state < levels + kMenuStackLevels)
        Menu_SaveSelection(int32_t(state - levels));
}

uint32_t Menu_GetCurrentWord()
{
    const MenuState* top = Top();
    if (!top || top->menuIndex >= kMenuMaxRegistrations) return 0;
    return gMenuSystem.registrations[top->menuIndex].id;
}

void Menu_SetColours(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2,
                     uint8_t b2, uint8_t r3, uint8_t g3, uint8_t b3, uint8_t r4, uint8_t g4, uint8_t b4, uint8_t r5,
                     uint8_t g5, uint8_t b5)
{
    // Six colours of three bytes each, packed without padding so that colour n starts at byte 3n.
    const uint8_t c[18] = {r0, g0, b0, r1, g1, b1, r2, g2, b2, r3, g3, b3, r4, g4, b4, r5, g5, b5};
    std::memcpy(gMenuSystem.colours, c, sizeof c);
}

void Menu_SetLayout(int32_t a, int32_t b, int32_t c, int32_t d)
{
    gMenuSystem.layout[0] = a;
    gMenuSystem.layout[1] = b;
    gMenuSystem.layout[2] = c;
    gMenuSystem.layout[3] = d;
}

int32_t Menu_Depth()
{
    const MenuState* top = Top();
    if (!top) return 0;
    // current is 0 both for an empty stack and for one open menu, so menuIndex decides: 0 or 1.
    // With current at 2 and a menu there, the depth is 3.
    return gMenuSystem.stack.current + (top->menuIndex != kMenuNone ? 1 : 0);
}

MenuState* Menu_Top()
{
    MenuState* top = Top();
    return top && top->menuIndex < kMenuMaxRegistrations ? top : nullptr;
}

namespace {

int32_t FindRegistration(uint32_t id)
{
    // The first match wins, so a game menu that reuses a built-in id is not found.
    for (int32_t i = 0; i < gMenuSystem.count && i < kMenuMaxRegistrations; ++i)
        if (gMenuSystem.registrations[i].id == id) return i;
    return -1;
}

// A push or pop restarts the title fade and holds input back until the next draw.
void Restart()
{
    gMenuInput.fade = 0.0f;
    gMenuInput.brightness = 0;
    gMenuInput.pulse = 0.0f;
    gMenuInput.pulsePhase = 0;
    gMenuInput.active = 0;
}

bool Within(int32_t v, const MenuState& s) { return v >= s.limits[1] && v <= s.limits[3]; }

int16_t Clamped(int16_t v, int16_t low, int16_t high)
{
    // The low end is tested first: an empty range (high below low) ends at high.
    if (v < low) v = low;
    if (v > high) v = high;
    return v;
}

// With enter false, the revealed menu's enter callback and the back sound are both skipped.
// Returns 0 when nothing is open.
int32_t PopTop(bool enter)
{
    const int32_t depth = Menu_Depth();
    if (depth == 0) return 0;
    const int32_t level = depth - 1;
    MenuState& state = gMenuSystem.stack.levels[level];
    const MenuRegistration& r = gMenuSystem.registrations[state.menuIndex];
    // Runs while the level is still intact, so what the callback changes in the selection is saved
    // next. The save needs menuIndex and must come before it is cleared.
    if (r.leave) r.leave(&state);
    Menu_SaveSelection(level);
    state.menuIndex = kMenuNone;
    state.closeWords[0] = 0;
    state.closeWords[1] = 1;
    state.closeWords[2] = 0;
    gMenuSystem.stack.current = level > 0 ? level - 1 : 0;
    if (level > 0) {
        MenuState& revealed = gMenuSystem.stack.levels[level - 1];
        // The revealed menu counts its rows anew and keeps its own row if that still exists.
        Menu_Init(&revealed, int16_t(revealed.items[1]), enter ? 1 : 0);
    }
    // A sound queued earlier, for example by a callback, takes precedence.
    if (enter && gMenuInput.pendingSound < 0) gMenuInput.pendingSound = gMenuInput.sounds[1];
    Restart();
    return 1;
}

} // namespace

int32_t Menu_Push(uint32_t id, int32_t item)
{
    const int32_t index = FindRegistration(id);
    const int32_t depth = Menu_Depth();
    if (depth > 0) Menu_SaveSelection(depth - 1);
    Restart();
    if (index < 0) {
        if (depth > 0) gMenuSystem.stack.levels[depth - 1].menuIndex = kMenuNone;
        return 0;
    }
    // A full stack reuses its top level; the covered menu's exit callback is not run.
    const int32_t level = depth >= kMenuMaxDepth ? depth - 1 : depth;
    const MenuState* below = level > 0 ? &gMenuSystem.stack.levels[level - 1] : nullptr;
    // Set before the level is initialised, so callbacks that ask for the top menu already get the
    // new one.
    gMenuSystem.stack.current = level;
    Menu_InitLevel(&gMenuSystem.stack.levels[level], static_cast<uint16_t>(index),
                   below ? static_cast<uint8_t>(below->menuIndex) : 0xFF, item);
    return 1;
}

// 1 while a push fills its level, draw and enter callbacks included; a level revealed by a pop is
// initialised without it.
uint8_t gMenuInitialising = 0;

void Menu_InitLevel(MenuState* state, uint16_t index, uint8_t previous, int32_t item)
{
    gMenuInitialising = 1;
    *state = MenuState{};
    state->menuIndex = index;
    state->previousMenu = previous;
    state->subMenuRequest = 255;
    state->closeWords[1] = 1;
    state->pen[0] = state->pen[3] = 1.0f;
    // As if no direction were held: the first repeat comes half a second after a press.
    for (float& timer : state->repeatTimers)
        timer = 0.5f;
    Menu_Init(state, item, 1);
    gMenuInitialising = 0;
}

// Prepares a level for display, and serves both a new menu and a revealed one. A requested row
// within the limits wins over the remembered one; otherwise the remembered row is used, fitted to
// the limits.
void Menu_Init(MenuState* state, int32_t item, int32_t enter)
{
    const bool holds = state->menuIndex < gMenuSystem.count && state->menuIndex < kMenuMaxRegistrations;
    if (holds && gMenuSystem.registrations[state->menuIndex].id == 0xFFFFFFFFu) return;
    state->menuTime = state->moveTime = 0.0f;
    std::fill(std::begin(state->limits), std::end(state->limits), int16_t(0));
    state->columnMode = 0;
    state->entry = 0;
    state->outputs[7] = 0;
    if (!holds) return;
    const MenuRegistration& r = gMenuSystem.registrations[state->menuIndex];

    gMenuText.counting = 1;
    // Called to count the rows through entry, not for the picture: 5 entries make row 4 the last,
    // and none leaves the empty range 0 to -1.
    if (r.draw) r.draw(state);
    gMenuText.counting = 0;
    state->limits[3] = int16_t(state->entry - 1);

    // A provisional selection, so the enter callback finds a valid one; it may still change it or
    // the limits.
    state->items[1] = uint16_t(Within(item, *state) ? item : 0);
    state->items[0] = 0;
    if (enter && r.enter) r.enter(state);

    if (r.savedItems[0] != kMenuNone) state->items[0] = r.savedItems[0];
    state->items[0] = uint16_t(Clamped(int16_t(state->items[0]), state->limits[0], state->limits[2]));
    // Tested again because the enter callback may have changed the limits. With rows 0-4, item -1
    // falls through to the remembered row, and a remembered 7 becomes 4.
    if (Within(item, *state)) {
        state->items[1] = uint16_t(item);
    } else {
        if (r.savedItems[1] != kMenuNone) state->items[1] = r.savedItems[1];
        state->items[1] = uint16_t(Clamped(int16_t(state->items[1]), state->limits[1], state->limits[3]));
    }
    // Cleared after the callbacks, so a sub-menu request or delay set while entering does not
    // survive.
    state->menuTime = state->moveTime = 0.0f;
    state->openTimer = state->openDelay = 0.0f;
    state->subMenuRequest = 255;
}

int32_t Menu_Pop() { return PopTop(true); }

int32_t Menu_PopNoEnter() { return PopTop(false); }
