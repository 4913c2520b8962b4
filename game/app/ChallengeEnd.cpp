/*
 * Plays a sound once between 1.5 and 5 seconds on the caller's timer, then hands over to the level
 * exit.
 */
#include "game/app/ChallengeEnd.h"

#include "game/app/NeighbourSteps.h"
#include "game/app/PlayModes.h"
#include "game/levels/LevelExit.h"

namespace {

constexpr int32_t kChallengeEndSound = 64;

} // namespace

void Challenge_EndUpdate(const float* timer)
{
    if (!timer)
        return;
    if (*timer < 5.0f) {
        // The flag keeps later calls from repeating the sound.
        if (*timer > 1.5f && !gPlayState.challengeEndSound) {
            GameSound_Play(kChallengeEndSound);
            gPlayState.challengeEndSound = 1;
        }
        return;
    }
    gLevelExit.endWord = 1;
    Level_MarkFinishedAndChooseNext();
}
