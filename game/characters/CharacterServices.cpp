#include "game/characters/CharacterServices.h"

#include "game/chartypes/CharRecords.h"
#include "game/support/Extras.h"

CharacterServices gCharacterServices = [] {
    CharacterServices s;
    s.hasLocator = CharDef_HasLocator;
    s.hasAnim = CharDef_HasAnim;
    s.extrasMaskFlags = Extras_MaskFlags;
    return s;
}();
