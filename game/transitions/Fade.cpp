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
    for (const FadeName& f : kFadeNames)
        if (RyStrICmp(f.name, name) == 0)
            return f.type;
    return 0;
}
