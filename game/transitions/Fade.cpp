#include "game/transitions/Fade.h"

#include "ry2api/rycore/rystring.h"

namespace {
struct FadeName {
    const char* name;
    int32_t type;
};
constexpr FadeName kFadeNames[] = {{"blackwipe", 1},  {"stillscreenwipe", 2}, {"stillscreen", 3},
                                   {"spinwipe", 4},   {"crossfade", 5},       {"blackcrossfade", 6}};
} // namespace

int32_t Fade_TypeFromName(const char* name)
{
    if (!name)
        return 0;
    for (const FadeName& f : kFadeNames)
        if (RyStrICmp(f.name, name) == 0)
            return f.type;
    return 0;
}

ScreenTransition gTransition;
uint8_t gTransitionTableExists = 0;
uint8_t gGameFading = 0;
uint8_t gGameFadeInPending = 0;
uint8_t gGameLoading = 0;

void Transition_Start(int32_t type, int32_t direction, float level)
{
    gTransition.type = type;
    gTransition.direction = direction;
    gTransition.level = level;
    gTransition.state = 1;
}

void Transition_LevelStart()
{
    if (gTransition.state == 0 || (gTransition.state == 5 && gTransition.direction != 1))
        gTransition.type = kStandardTransition;
    Transition_Start(gTransition.type, 1, gTransition.level);
    gTransition.speedFactors[0] = gTransition.speedFactors[1] = 1.0f;
}

bool Transition_IsFadingOut() { return gTransition.direction == 2; }

bool Transition_IsFullyFadedOut() { return gTransition.direction == 2 && gTransition.level >= 1.0f; }

