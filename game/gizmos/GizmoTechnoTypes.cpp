// The game's techno rows: a turning-key lock and a crank winch.

#include "game/gizmos/GizmoTechno.h"

#include "game/sound/GameSfx.h"
#include "game/app/NeighbourSteps.h"

namespace {
// Indices into the game's shared part-object names.
constexpr int16_t kWinchBase = 29, kCrank = 30, kLockBase = 31, kCog1 = 32, kCog2 = 33, kKey = 34, kKeyGlow = 35;
// Object -1 marks an unused part slot; both rows below fill their moving slots 4 and 5 with it.
constexpr TechnoPart kNoPart = {-1, 0, 0, 0, {0.0f, 0.0f, 0.0f}};

// Not const, because the sound ids start at -1 and are filled in at start-up. Row order matters:
// an unknown name falls back to the first row. Flags 0x7A and 0x78 differ only in 0x02, so the
// lock needs the ability and the winch does not.
TechnoType gGameTechnoTypes[] = {
    {"TolmarikLock", 0, {0.0f, 0.0f, -0.325f}, 252, 0x7A, 2, kKeyGlow, 0xC000,
     {{kLockBase, 0, 0, 0, {0.0f, 0.1829f, -0.0792f}},
      {kCog1, -3, 1, 0, {0.0f, 0.1829f, -0.0792f}},
      {kCog2, 3, 2, 0, {0.0f, 0.1829f, -0.0792f}},
      {kKey, -3, 1, 0, {0.0f, 0.1829f, -0.0792f}},
      kNoPart, kNoPart},
     "KuboClicks2", "GrapWindLp", -1, -1},
    {"Winch", 1, {0.0f, 0.0f, -0.275f}, 254, 0x78, 255, 0xFFFF, 0xC000,
     {{kWinchBase, 0, 0, 0, {0.0f, 0.0f, 0.0f}},
      {kCog1, -3, 1, 0, {0.0f, 0.1753f, 0.0f}},
      {kCog2, 3, 2, 0, {0.0f, 0.3277f, 0.0f}},
      {kCrank, -3, 1, 0, {0.0f, 0.1753f, -0.0792f}},
      kNoPart, kNoPart},
     "KuboClicks2", "GrapWindLp", -1, -1},
    {nullptr, 0, {}, 0, 0, 0, 0, 0, {}, nullptr, nullptr, -1, -1},
};
} // namespace

// Until TechnoGizmo_InitTables has run, the rows returned here still carry sound ids of -1.
const TechnoType* GizmoTechno_GameTypes() { return gGameTechnoTypes; }

void TechnoGizmo_InitTables()
{
    // Stops at the null name, so new rows must go before that last row.
    for (TechnoType* t = gGameTechnoTypes; t->name; ++t) {
        t->sound1 = static_cast<int16_t>(GameSfx_FindSample(t->sound1Name));
        t->sound2 = static_cast<int16_t>(GameSfx_FindSample(t->sound2Name));
    }
    GizmoTechno_SetTypeTable(gGameTechnoTypes);
}
