#pragma once

// A fixed sequence of neighbour steps as rows {name, step, condition}, walked
// by one helper. An observer, when set, sees each row whose condition holds
// and says whether its step runs (tests record the order and keep the
// neighbours' steps out).

#include <cstddef>
#include <cstdint>

enum class StepWhen : uint8_t {
    Always,
    NoCutscene,     // only while no cutscene plays
    NotBuilderPlay, // only while the level builder's play is not active
    Cutscene,       // only while a cutscene plays
};

struct GameStep {
    const char* name;
    void (*run)();
    StepWhen when = StepWhen::Always;
};

extern bool (*gGameStepObserver)(const char* name);
// Whether the level builder's play is active for the current world.
extern int32_t (*gBuilderIsPlayActive)();

void GameSteps_Run(const GameStep* rows, size_t count);
// Whether the named neighbour step runs: always, unless the observer keeps it out.
bool GameSteps_Runs(const char* name);
template <size_t N> void GameSteps_Run(const GameStep (&rows)[N]) { GameSteps_Run(rows, N); }
