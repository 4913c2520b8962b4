#include "game/chartypes/CharTypeSteps.h"

#include "platform/foundation/system/Pending.h"

void CharSlots_Step() { PENDING("CharSlots_Step"); }
void CharIcons_Reset() { PENDING("CharIcons_Reset"); }
void Particles_InitPerm() { PENDING("Particles_InitPerm"); }
void Debris_InitGame() { PENDING("Debris_InitGame"); }
void CharacterList_Configure() { PENDING("CharacterList_Configure"); }
void CharScenes_Init() { PENDING("CharScenes_Init"); }
void IconScenes_Init() { PENDING("IconScenes_Init"); }
void CharBits_Init() { PENDING("CharBits_Init"); }
void CharacterSys_InitPerm() { PENDING("CharacterSys_InitPerm"); }
void DefinedLocators_Init() { PENDING("DefinedLocators_Init"); }
void AnimIndexes_Configure() { PENDING("AnimIndexes_Configure"); }
void CharConfig_ConfigureAll() { PENDING("CharConfig_ConfigureAll"); }
void ExtraModelList_CreateMaster() { PENDING("ExtraModelList_CreateMaster"); }
void Characters_LoadPerm() { PENDING("Characters_LoadPerm"); }
void GameObject_SysInit() { PENDING("GameObject_SysInit"); }
void Collections_Create() { PENDING("Collections_Create"); }
void DoraVavu_Init() { PENDING("DoraVavu_Init"); }

int32_t GameObject_IsSetUp()
{
    PENDING("GameObject_IsSetUp");
    return 0;
}
void CharSys_ConfigureForGame() { PENDING("CharSys_ConfigureForGame"); }
void CharIcons_SetCategoryTable() { PENDING("CharIcons_SetCategoryTable"); }
void CharSys_RegisterGameClasses() { PENDING("CharSys_RegisterGameClasses"); }
