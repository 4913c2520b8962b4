/*
 * Sets and advances a clock record, ignoring a null one.
 */
#include "game/app/GameTimer.h"

#include "ry2api/rycore/rymaths.h"

void GameTimer_Set(GameTimer* t, float value)
{
    if (!t)
        return;
    t->time = value;
    t->previousTime = value;
    // The remainder keeps the value's sign: -0.25 stays -0.25.
    t->fraction = RyFMod(value, 1.0f);
    t->frames = 0;
    t->seconds = 0;
}

void GameTimer_Advance(GameTimer* t, float frameTime)
{
    if (!t)
        return;
    t->previousTime = t->time;
    t->time += frameTime;
    t->fraction += frameTime;
    // A loop, because one long frame can cross several seconds: 0.25 plus 2.0 gives 2.25, which
    // adds 2 to seconds and leaves 0.25.
    while (t->fraction >= 1.0f) {
        t->fraction -= 1.0f;
        if (t->seconds != -1)
            ++t->seconds;
    }
    if (t->frames != -1)
        ++t->frames;
}
