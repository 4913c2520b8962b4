#include "game/characters/CharacterServices.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/chartypes/CharRecords.h"
#include "game/support/Extras.h"
#include "game/support/GamePads.h"

CharacterServices gCharacterServices = [] {
    CharacterServices s;
    s.hasLocator = CharDef_HasLocator;
    s.hasAnim = CharDef_HasAnim;
    s.findAnimActionByName = CharAnim_FindActionByName;
    s.extrasMaskFlags = Extras_MaskFlags;
    s.allocPad = GamePad_AllocSlot;
    return s;
}();
