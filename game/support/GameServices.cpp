#include "game/support/GameServices.h"

#include "game/levels/SuperCounter.h"
#include "game/support/Extras.h"
#include "game/support/GameMusic.h"

GameServices GameServices_Defaults()
{
    GameServices s{};
    s.extrasMaskFlags = Extras_MaskFlags;
    s.extrasIsOn = Extras_IsOn;
    s.superCounterParseLine = SuperCounter_ParseLine;
    s.musicFindTrack = GameMusic_FindTrack;
    return s;
}

GameServices gGameServices = GameServices_Defaults();
