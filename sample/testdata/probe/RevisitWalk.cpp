// The courtyard's second start and the levels about it: the walker goes to
// the arena and back to the courtyard, which its world kept loaded starts
// again without its opening cutscene (it is played once), then to the arena
// again and on from there to the cellar, each level playing in turn.
#include "sample/testdata/probe/Probe.h"

#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/GameWorld.h"
#include "sample/SampleCutscene.h"

#include <cstdio>
#include <string>

namespace probe {
namespace {

enum class RevisitStep { Away, AwayLoading, Courtyard, CourtyardLoading, Arena, ArenaLoading, Leave, Leaving };
RevisitStep gRevisitStep = RevisitStep::Away;
uint32_t gRevisitFrom = 0;
int32_t gRevisitLevel = -1;
uint32_t gCutsceneFrames = 0; // frames of the second start's load and start with a cutscene playing

bool Ask(const char* name)
{
    gRevisitLevel = LevelIndex(name);
    if (gRevisitLevel < 0) {
        Saw("revisit", std::string("no ") + name + " in the level list");
        return false;
    }
    RequestLevel(gRevisitLevel);
    return true;
}

// False while the level is loading; the line says when it never plays.
bool Playing(const char* name, uint32_t at, bool* stop)
{
    if (gCutscenes.current)
        ++gCutsceneFrames;
    if (LevelPlaying(gRevisitLevel))
        return true;
    if (at > 3000) {
        const WorldInfo* world = gCurrentWorld;
        Saw("revisit", std::string(name) + " never played, level " +
                           std::to_string(world ? int(world->levelIndex) : -1) + " cutscene " +
                           (gCutscenes.current ? "playing" : "none"));
        *stop = true;
    }
    return false;
}

} // namespace

bool RevisitWalk(uint32_t in)
{
    const uint32_t at = in - gRevisitFrom;
    const auto step = [&](RevisitStep next) {
        gRevisitStep = next;
        gRevisitFrom = in;
    };
    bool stop = false;
    switch (gRevisitStep) {
    case RevisitStep::Away:
        if (!Ask("arena"))
            return true;
        step(RevisitStep::AwayLoading);
        return false;
    case RevisitStep::AwayLoading:
        if (!Playing("arena", at, &stop))
            return stop;
        Saw("revisit away", "arena playing");
        step(RevisitStep::Courtyard);
        return false;
    case RevisitStep::Courtyard:
        if (!Ask("courtyard"))
            return true;
        gCutsceneFrames = 0;
        step(RevisitStep::CourtyardLoading);
        return false;
    case RevisitStep::CourtyardLoading: {
        if (!Playing("courtyard", at, &stop))
            return stop;
        // The level's start chose its opening cutscene in the frame it started.
        char text[160];
        std::snprintf(text, sizeof text, "second start cutscene frames %u playing %d played %d", gCutsceneFrames,
                      int(gCutscenes.current != nullptr),
                      int(Cutscene_IsPlayed(Cutscene_FindByName(sample::kCourtyardCutsceneName))));
        Saw("revisit courtyard", text);
        step(RevisitStep::Arena);
        return false;
    }
    case RevisitStep::Arena:
        if (!Ask("arena"))
            return true;
        step(RevisitStep::ArenaLoading);
        return false;
    case RevisitStep::ArenaLoading:
        if (!Playing("arena", at, &stop))
            return stop;
        Saw("revisit arena", "playing");
        step(RevisitStep::Leave);
        return false;
    case RevisitStep::Leave:
        if (!Ask("cellar"))
            return true;
        step(RevisitStep::Leaving);
        return false;
    case RevisitStep::Leaving:
        if (!Playing("cellar", at, &stop))
            return stop;
        Saw("revisit cellar", "playing");
        return true;
    }
    return true;
}

} // namespace probe
