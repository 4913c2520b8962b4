/*
 * Runs the level's looping ambience and the idle chatter's cooldown from one per-frame call. The
 * pause state is read once and governs both, while a cutscene holds back the ambience alone.
 */
#include "game/sound/LevelAmbient.h"

#include "game/characters/CharacterSounds.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/basics/GameMaths.h"
#include "game/app/GameRuleHooks.h"
#include "game/sound/GameSfx.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/framework/GameFramework.h"

void Level_PlayAmbientSfx(WorldInfo* world, int32_t paused)
{
    if (paused || gCutscenePlaying || !world || !world->level)
        return;
    LevelRecord* level = world->level;
    // 0xFFFF in the level record means the level has no ambient sound.
    if (level->ambientSound == 0xFFFF)
        return;
    if (gRuleSlots.ambientSoundAllowed && !gRuleSlots.ambientSoundAllowed(world))
        return;
    GameSfx_PlaySound(level->ambientSound, nullptr, &level->ambientVoice, 0);
}

// The frame's world sounds: the ambient loop, and the idle chatter's
// cooldown running down while play runs.
void Level_PlayAmbientSfx()
{
    // Without a framework object the frame counts as running.
    const int32_t paused = gGameFramework && gGameFramework->frame.paused ? 1 : 0;
    Level_PlayAmbientSfx(gCurrentWorld, paused);
    if (!paused)
        IdleChatter_Update(Game_FrameTime);
}
