#include "game/chartypes/CharTypeSteps.h"
#include "game/actions/CharActionRoutines.h"
#include "game/characters/AnimationNames.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameRandom.h"
#include "game/actions/Jumping.h"

#include "game/chartypes/AnimIndex.h"
#include "game/chartypes/CharIcons.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/DefinedLocators.h"
#include "game/chartypes/CharTable.h"
#include "game/chartypes/CharText.h"
#include "game/characters/CharacterSecurity.h"
#include "game/chartypes/CharTextSecurity.h"
#include "game/chartypes/CharLoading.h"
#include "game/characters/CharDefaultActions.h"
#include "game/characters/CharacterPool.h"
#include "game/chartypes/CharRecords.h"
#include "game/chartypes/CharSlots.h"
#include "game/chartypes/GameAnimClasses.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/editor/EdClassRegistry.h"

#include "game/chartypes/CharDefAnims.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PermData.h"
#include "gameapi/charsys/CharSysClasses.h"
#include "gameapi/charsys/CharSysRequests.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "platform/foundation/system/Pending.h"
#include "ry2api/rycore/rystring.h"

#include <vector>

void CharSlots_Step() { CharSlots_Update(&gCharSlotPool); }
void CharacterList_Configure()
{
    uint8_t* params = nullptr;
    gCharList = CharList_Load("chars\\chars.txt", PermBuffer_Cursor(), *PermBuffer_End(), 700, &gCharListCount,
                              int32_t(sizeof(CharacterParams)), &params);
    // Every type starts from the default record and the named type ids resolve
    // (none stays a real type's id) before the character files are read.
    CharTypes_InitDefaults(gNamedTypeTable);
}
void IconScenes_Init() { IconScenes_Init(nullptr, PermBuffer_Cursor(), *PermBuffer_End()); }
void CharacterSys_InitPerm()
{
    CharTable_Create(gCharListCount, kAnimationNameCount, gCharList, nullptr);
    // The character files' entries name animations; from here on they
    // resolve to the table's ids, and so do the ids the routines look up by name.
    AnimationNames_Install();
    MovementAnims_FindByName();
    CharActionRoutines_InstallIds();
}
void DefinedLocators_Init()
{
    DefinedLocators_Init("chars\\defined_locators.txt", PermBuffer_Cursor(), *PermBuffer_End());
}
void AnimIndexes_Configure() { AnimIndex_Load("chars\\animindexes.txt", PermBuffer_Cursor(), *PermBuffer_End()); }
void CharConfig_ConfigureAll()
{
    CharText_LoadAll(1, kCharTextSecurityKeywords, PermBuffer_Cursor(), *PermBuffer_End());
}
void ExtraModelList_CreateMaster()
{
    // The game has no static rules of its own: every rule comes from the types' text.
    gExtraModelRules = CharList_BuildExtraModelRules(nullptr, PermBuffer_Cursor(), *PermBuffer_End());
}

CharacterPool* gGameObjectSystem = nullptr;
void GameObject_SysInit()
{
    // The pool's records hold native pointers and constructors, so the pool
    // takes them from the heap rather than from the permanent bytes.
    if (!gGameObjectSystem)
        gGameObjectSystem = CharacterPool_Create(nullptr);
}
void** gDoraVavuTable = nullptr;
int32_t gDoraVavuCount = 0;
void DoraVavu_Init()
{
    // One mini-kit pointer per character of the list, null until a level
    // loads the kits.
    gDoraVavuTable = nullptr;
    gDoraVavuCount = 0;
    if (gCharListCount <= 0)
        return;
    void* block = Game_BumpAlloc(PermBuffer_Cursor(), PermBuffer_End(), size_t(gCharListCount) * sizeof(void*));
    if (!block)
        return;
    gDoraVavuTable = static_cast<void**>(block);
    gDoraVavuCount = gCharListCount;
}

void Particles_InitPerm()
{
    // The game's reduced-effects setting is not read yet: full block counts.
    Particles_InitPerm(PermBuffer_Cursor(), *PermBuffer_End(), "stuff\\particle", PARTICLE_NORMAL_BLOCKS,
                       PARTICLE_EMITTER_POOL, PARTICLE_TYPE_SLOTS);
}

int32_t GameObject_IsSetUp() { return gGameObjectSystem ? 1 : 0; }
namespace {

// The character files' entries name animations; the animation-name table
// numbers them (its ids index every definition's action tables).
int32_t LookUpGameAction(const char* name)
{
    return CharAnim_FindActionByName(name);
}

} // namespace

void CharacterSys_ConfigureForGame()
{
    // Every character-system file lies under the characters' folder, with
    // the characters' own text files; the file types take it when defined.
    Paths_SetCharacterFolder("chars\\");
    CharSys_CreateGlobals();
    // Characters draw, pose and find their locators through the engine's
    // model services, whether or not the character globals were made earlier.
    CharSysEngine_Install();
    CharSysConfig* config = gCharSysGlobals;
    if (!config)
        return;
    CharSysConfig_SetGameTables(config);
    config->defaultFramesPerSecond = 30;
    config->defaultBlendIn = 0.2f;
    config->defaultBlendOut = 0.2f;
    config->actionLookup = LookUpGameAction;
}
void CharIcons_SetCategoryTable() { CharIcons_SetCategories(gGameIconCategories, kCharIconCategoryCount); }
void CharSys_RegisterGameClasses() { GameAnimClasses_Register(&gEdClassRegistry); }
void AnimProgress_Reset() { GameAnimSys_RestoreProgress(gCurrentWorld); }

HatTable gHatTable;

void HatStyles_Choose()
{
    const HatTable& t = gHatTable;
    if (!t.entries || t.current < 0 || t.current >= t.count)
        return;
    const HatStyleEntry& e = t.entries[t.current];
    const int32_t count = gPlayerCount < kMaxPlayers ? gPlayerCount : kMaxPlayers;
    for (int32_t slot = 1; slot < count; ++slot) {
        CharacterInstance* c = PlayerSlots[slot];
        if (!c || !c->typeBlock.hat)
            continue;
        uint32_t style = e.style;
        if (e.randomRange)
            style += Game_Random() / (65535u / e.randomRange + 1u);
        c->typeBlock.hat->style = uint16_t(style);
    }
}
