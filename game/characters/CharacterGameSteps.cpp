#include "game/characters/CharacterSteps.h"

#include "game/builder/BuilderPalettePage.h"
#include "game/characters/CharEffects.h"
#include "game/characters/AimTarget.h"
#include "game/characters/CharPlatforms.h"
#include "game/characters/CharacterBody.h"
#include "game/characters/CharacterDead.h"
#include "game/characters/CharacterDeath.h"
#include "game/characters/CharacterDraw.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterServices.h"
#include "game/characters/CharacterTempChange.h"
#include "game/characters/Players.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "game/levels/LevelStart.h"
#include "gameapi/framework/GameFramework.h"

uint32_t gPlayerAcceptMask = 0;
int8_t gCharacterControlTable[kCharacterPoolSize];

namespace {

bool Paused() { return gGameFramework && gGameFramework->frame.paused; }

// A character taking or losing player control gets the script group of its new role.

} // namespace

// Dying characters finish, leave or come back once per unpaused frame.
void Characters_DamageStep()
{
    if (!Paused())
        Characters_UpdateDead();
}

// The world-wide character services of the frame: camera distances, the
// platforms characters carry, the flicker of glowing items and the count of
// counted items carried, which the character update counts afresh.
void Characters_SupportSteps()
{
    Characters_UpdateCameraDistance();
    CharPlatforms_Update(gCurrentWorld ? gCurrentWorld->charPlatforms : nullptr);
    FlickerValues_Update(Game_FrameTime);
    HeldItemCount_Reset();
}

// The player records follow the slots' characters. The players' stud counts
// live through the level (the level set-up starts them at 0).
void Characters_SetSupportStep() { Players_RecordCurrentTypes(&gPlayerTable, 0); }

// A death keeps the game's fight state alive only for a while.
void Characters_DamageTimeStep()
{
    if (gFightTimer > 0.0f)
        gFightTimer -= Game_FrameTime;
}

// The character update sets the bit of each player the game object accepts this frame.
void Characters_PreStep() { gPlayerAcceptMask = 0; }

// The draw matrices and visibility of every character, after the cameras; a
// cutscene places its own.
void CharInstances_Step()
{
    if (!gCutscenePlaying)
        Characters_UpdateDrawState();
}

// A temporary change made on a player's character follows the player to the
// character it plays now.
void CharLogic_GameStep() { TempChange_RelinkPlayers(); }

// The blade clank may sound again once its timer runs out. The effects pass
// itself is the world update's last step (CharActions_Step), once a frame.
void CharLogic_EndStep()
{
    if (gBladeClankTimer > 0.0f)
        gBladeClankTimer -= Game_FrameTime;
}

// Before the level goes, the player records keep the types the players end it with.
void Players_UpdateTable() { Players_RecordCurrentTypes(&gPlayerTable, 0); }

// Bits 6-7 of each character's control word, -1 where they are 0.
void Characters_CopyControlBits()
{
    for (int8_t& entry : gCharacterControlTable)
        entry = -1;
    const int32_t count = gCharacterCount < kCharacterPoolSize ? gCharacterCount : kCharacterPoolSize;
    for (int32_t i = 0; gCharacterInstances && i < count; ++i) {
        const uint32_t bits = (gCharacterInstances[i].controlWord >> 6) & 0x3u;
        if (bits)
            gCharacterControlTable[i] = static_cast<int8_t>(bits);
    }
}

// Between areas no character loop may walk the records of the level that went;
// the next level's start binds its own pool.
void CharacterGroup_Reset()
{
    gCharacterInstances = nullptr;
    gCharacterCount = 0;
    gCharacterLevel.pool = nullptr;
    gCharacterLevel.physics = nullptr;
}

// A new level starts with no temporary change pending.
void CharLogic_LevelStart() { TempChange_ClearAll(); }

// Deaths of the last level keep no fight alive in the next.
void Characters_DamageLevelStart()
{
    gFightTimer = 0.0f;
}

// The game's answer to the character code: no switch is vetoed. An entry
// already set is kept.
