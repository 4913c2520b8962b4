#include "game/levels/LevelServices.h"

#include "game/chartypes/CharLoading.h"
#include "game/support/LevelSets.h"

LevelServices gLevelServices = [] {
    LevelServices s{};
    s.preScanCharLists = CharLists_PreScan;
    s.findNamedPosition = [](WorldInfo* world, const char* name, RyHSpecial* out) {
        return Level_FindNamedPosition(nullptr, world, out, name, 0) != 0;
    };
    return s;
}();
