/*
 * Turns transition names into type numbers and wraps the shared screen-fade table in calls that
 * need no table argument. The type, direction and level live in gScreenFadeTable, so the wrappers
 * hold no copy that could fall out of step with it.
 */
#include "game/transitions/Fade.h"

#include "game/transitions/ScreenFade.h"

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

float gTransitionSpeedFactors[2] = {1.0f, 1.0f};
uint8_t gGameFading = 0;
uint8_t gGameFadeInPending = 0;
uint8_t gGameLoading = 0;

void Transition_Start(int32_t type, int32_t direction, float level) { ScreenFade_StartKind(type, direction, level); }
int32_t Transition_Type() { return ScreenFade_GetState(&gScreenFadeTable); }
int32_t Transition_Direction() { return ScreenFade_GetDirection(&gScreenFadeTable); }
float Transition_Level() { return ScreenFade_GetLevel(&gScreenFadeTable); }
void Transition_SetLevel(float level) { ScreenFade_SetLevel(&gScreenFadeTable, level); }
bool Transition_TableExists() { return gScreenFadeTable.kinds[kStandardTransition] != nullptr; }

void Transition_LevelStart()
{
    const int32_t type = Transition_Type();
    // Other types stay current whatever their direction; a type 3 fading out, for example, is
    // simply started again in direction 1 below. The choice must come before the start, which acts
    // on the current transition.
    if (type < 0 || (type == 5 && Transition_Direction() != 1))
        ScreenFade_SetCurrent(&gScreenFadeTable, &kStandardTransition, 0);
    ScreenFade_Start(&gScreenFadeTable, 1);
    gTransitionSpeedFactors[0] = gTransitionSpeedFactors[1] = 1.0f;
}

bool Transition_IsFadingOut() { return Transition_Direction() == 2; }

// Both tests are needed: a covered screen in direction 1 is fading in, not out.
bool Transition_IsFullyFadedOut() { return Transition_Direction() == 2 && Transition_Level() >= 1.0f; }
