/*
 * Walks a table of steps in row order, testing each row's condition just before its turn, so a
 * step that changes the cutscene flag affects the rows after it.
 */
#include "game/app/GameSteps.h"

#include "game/builder/BuilderModes.h"
#include "game/levels/GameWorld.h"

bool (*gGameStepObserver)(const char* name) = nullptr;

namespace {
int32_t CurrentBuilderPlay() { return Builder_IsPlayActive(nullptr); }
} // namespace

int32_t (*gBuilderIsPlayActive)() = CurrentBuilderPlay;

bool GameSteps_Runs(const char* name) { return !gGameStepObserver || gGameStepObserver(name); }

void GameSteps_Run(const GameStep* rows, size_t count)
{
    for (size_t i = 0; i < count; ++i) {
        const GameStep& row = rows[i];
        switch (row.when) {
        case StepWhen::Always: break;
        case StepWhen::NoCutscene:
            if (gCutscenePlaying)
                continue;
            break;
        case StepWhen::NotBuilderPlay:
            if (gBuilderIsPlayActive && gBuilderIsPlayActive())
                continue;
            break;
        case StepWhen::Cutscene:
            if (!gCutscenePlaying)
                continue;
            break;
        }
        // The observer is asked only once the condition holds, but before the null check, so a row
        // without a routine is still reported to it.
        if (!GameSteps_Runs(row.name))
            continue;
        if (row.run)
            row.run();
    }
}
