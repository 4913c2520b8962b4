#include "gameapi/framework/MenuStack.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstring>

MenuSystem gMenuSystem = [] {
    MenuSystem s{};
    s.count = kMenuBuiltIn;
    for (MenuRegistration& r : s.registrations) r.savedItems[0] = r.savedItems[1] = kMenuNone;
    s.stack.levels[0].menuIndex = kMenuNone;
    s.stack.second = -1;
    return s;
}();

namespace {

uint32_t SetField(uint32_t word, int shift, int bits, uint32_t value)
{
    const uint32_t mask = ((1u << bits) - 1u) << shift;
    return (word & ~mask) | ((value << shift) & mask);
}

MenuState* Top()
{
    MenuStack& s = gMenuSystem.stack;
    if (s.current < 0 || s.current >= kMenuStackLevels) return nullptr;
    return &s.levels[s.current];
}

} // namespace

void Menu_RegisterGameMenus(const MenuRegistration* registrations, int32_t count, int32_t a, int32_t, int32_t c)
{
    const int32_t n = registrations ? std::clamp(count, 0, kMenuMaxGame) : 0;
    std::copy(registrations, registrations + n, gMenuSystem.registrations + kMenuBuiltIn);
    gMenuSystem.count = n + kMenuBuiltIn;
    char trace[32];
    RyStrFormat(trace, "Menus used: %d", gMenuSystem.count);
    gMenuSystem.argA = a;
    gMenuSystem.argC = c;
    gMenuSystem.stack.flag = 0;
    for (int i = 0; i < 3; ++i) gMenuSystem.drawColour[i] = gMenuSystem.colours[6 + i];

    RYMTL* material = RyMtlCreatePlainDefault(1);
    gMenuSystem.material = material;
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
    for (int i = 0; i < 2; ++i)
        if (r.savedItems[i] != kMenuNone) r.savedItems[i] = state.items[i];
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
    return gMenuSystem.stack.current + (top->menuIndex != kMenuNone ? 1 : 0);
}

int32_t Menu_Push(uint32_t id, int32_t item)
{
    int32_t index = -1;
    for (int32_t i = 0; i < gMenuSystem.count && i < kMenuMaxRegistrations; ++i)
        if (gMenuSystem.registrations[i].id == id) {
            index = i;
            break;
        }
    if (index < 0) return 0;
    const int32_t depth = Menu_Depth();
    if (depth >= kMenuStackLevels) return 0;
    const MenuState* below = depth > 0 ? &gMenuSystem.stack.levels[depth - 1] : nullptr;
    gMenuSystem.stack.current = depth;
    Menu_InitLevel(&gMenuSystem.stack.levels[depth], static_cast<uint16_t>(index),
                   below ? static_cast<uint8_t>(below->menuIndex) : 0xFF, item);
    return 1;
}

void Menu_InitLevel(MenuState* state, uint16_t index, uint8_t previous, int32_t item)
{
    *state = MenuState{};
    state->menuIndex = index;
    state->previousMenu = previous;
    state->subMenuRequest = 255;
    state->closeWords[1] = 1;
    // As if no direction were held: the first repeat comes half a second after a press.
    for (float& timer : state->repeatTimers)
        timer = 0.5f;
    const MenuRegistration& r = gMenuSystem.registrations[index];
    state->items[0] = r.savedItems[0] != kMenuNone ? r.savedItems[0] : 0;
    state->items[1] = r.savedItems[1] != kMenuNone ? r.savedItems[1] : static_cast<uint16_t>(std::max(item, 0));
    if (r.enter) r.enter(state);
}

int32_t Menu_Pop()
{
    const int32_t depth = Menu_Depth();
    if (depth == 0) return 0;
    const int32_t level = depth - 1;
    MenuState& state = gMenuSystem.stack.levels[level];
    const MenuRegistration& r = gMenuSystem.registrations[state.menuIndex];
    if (r.leave) r.leave(&state);
    Menu_SaveSelection(level);
    state.menuIndex = kMenuNone;
    state.closeWords[0] = 0;
    state.closeWords[1] = 1;
    state.closeWords[2] = 0;
    gMenuSystem.stack.current = level > 0 ? level - 1 : 0;
    return 1;
}
