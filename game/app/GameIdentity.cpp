/*
 * Keeps the chosen position in the id table and turns it into the one global game object.
 * Selection only stores an index, which creation reads later, so the choice has to come first.
 */
#include "game/app/GameIdentity.h"

#include "game/app/KuboGame.h"
#include "ry2api/rycore/rystring.h"

int32_t GameId_Index = 0;
// Entries 2 to 5 are the other titles built on the same core.
const char* const kGameIdTable[7] = {"kubo", "dovan", "brickport", "stackwell", "blockmoor", "tilehaven", nullptr};
float Game_TargetFrameRate = 30.0f;

void GameId_Reset() { GameId_Index = 1; }

int32_t GameId_Select(const char* token)
{
    if (!token)
        return 0;
    for (int32_t i = 0; kGameIdTable[i]; ++i) {
        if (RyStrICmp(token, kGameIdTable[i]) == 0) {
            GameId_Index = i;
            return 1;
        }
    }
    return 0;
}

IKuboGame* GameId_CreateGame(const char** gameName)
{
    delete gKuboGame;
    gKuboGame = GameId_Index == 1 ? static_cast<IKuboGame*>(new DovanGame) : new DefaultGame;
    // Indices 2 to 5 pair their own name with a DefaultGame; an index outside 0 to 5 takes entry
    // 1's name.
    if (gameName)
        *gameName = GameId_Index >= 0 && GameId_Index < 6 ? kGameIdTable[GameId_Index] : kGameIdTable[1];
    Game_TargetFrameRate = 60.0f;
    gKuboGame->Initialise();
    return gKuboGame;
}
