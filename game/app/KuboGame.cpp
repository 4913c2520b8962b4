#include "game/app/KuboGame.h"

#include "game/actions/SwarmManager.h"
#include "game/characters/CharacterInstance.h"
#include "game/chartypes/CharDefAnims.h"
#include "game/actions/FixedActionIds.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/levels/GameWorld.h"
#include "game/shop/SpellShop.h"
#include "game/specials/KuboSpecial.h"
#include "game/chartypes/CharCollection.h"
#include "game/app/DovanConfig.h"
#include "game/levels/DovanHandlerTables.h"
#include "game/levels/AreaTable.h"
#include "game/app/GameGlue.h"
#include "game/progress/GameProgress.h"
#include "game/progress/SaveData.h"
#include "game/app/GameRuleHooks.h"
#include "game/app/PlayModes.h"
#include "game/gizmos/GizmoMagicInterface.h"
#include "game/characters/LinkTraversal.h"
#include "gameapi/ai/AIGraphLinks.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/shell/CMacGame.h"

#include <new>

IKuboGame* gKuboGame = nullptr;

namespace {

void FillBudgets(MemoryBudgets* a, MemoryBudgets* b, const MemoryBudgets& values)
{
    // Both records are written, even when they are the same record.
    if (a)
        *a = values;
    if (b)
        *b = values;
}

constexpr MemoryBudgets kDefaultBudgets{{0x2900000, 0x2800000, 0, 0, 0x1E00000, 0xC8000}};
constexpr MemoryBudgets kDovanBudgets{{0x2200000, 0x2800000, 0, 0, 0x2000000, 0x12C000}};

struct LinkFlagRow {
    const char* name;
    const char* shortName;
    uint32_t bit;
};
constexpr LinkFlagRow kDovanLinkFlags[] = {
    {"Jump", "Jump", 1},
    {"Double Jump", "DoubleJump", 2},
    {"Big Jump", "BigJump", 4},
    {"Climb", "Climb", 8},
    {"LedgeMove", "LedgeMove", 128},
    {"NoDestinationCheck", "NoDestCheck", 16},
    {"Jump Now", "JumpNow", 32},
    {"Dont Jump Now", "DontJumpNow", 64},
    {"Door", "Door", 256},
    {"For Goodies", "ForGoodies", 512},
    {"For Baddies", "ForBaddies", 1024},
    {"Skarn Powder", "SkarnPowder", 2048},
};
constexpr LinkFlagRow kDefaultLinkFlags[] = {
    {"Jump", "Jump", 1},
    {"Double Jump", "DoubleJump", 2},
    {"High Jump", "HighJump", 4},
    {"Big Jump", "BigJump", 8},
    {"Grapple", "Grapple", 16},
    {"Whip Swing", "WhipSwing", 32},
    {"Climb", "Climb", 64},
    {"Ledge Move", "LedgeMove", 128},
    {"Use Hatch", "UseHatch", 256},
    {"NoDestinationCheck", "NoDestCheck", 512},
    {"Jump Now", "JumpNow", 1024},
    {"Dont Jump Now", "DontJumpNow", 2048},
    {"For Goodies", "ForGoodies", 4096},
    {"For Baddies", "ForBaddies", 8192},
};

template <size_t N> void RegisterLinkFlagRows(const LinkFlagRow (&rows)[N])
{
    for (const LinkFlagRow& r : rows)
        AI_RegisterLinkFlag(r.name, r.shortName, r.bit);
}

// The capability word's inputs. Every word starts with the always-present bit; the side gives the
// baddie or goodie bit (neutrals have neither).
constexpr uint32_t kAICapAlways = 0x20000000;
constexpr int32_t kAnimJump = 6;
constexpr int32_t kAnimClimb = 230;
constexpr uint32_t kKindMagic = 1u << 3;           // "magic"
constexpr uint32_t kKindTeleport = 1u << 18;       // "teleport"
constexpr uint32_t kKindZipUp = 1u << 20;          // "zipup"
constexpr uint32_t kKindCannotBigJump = 1u << 21;  // "cannotbigjump"
constexpr uint32_t kParamsHasWhip = 1u << 9;       // flag word C, "has_whip"
constexpr uint32_t kSchedCanHighJump = 1u << 19;   // +4542 bit 3
constexpr uint32_t kStateNoWhipSwing = 1u << 30;   // +4547 bit 6
constexpr uint32_t kStateUsesDoors = 1u << 17;     // +4558 bit 1

uint32_t SideCapability(const CharacterInstance& c, uint32_t baddie, uint32_t goodie)
{
    if (c.sideFlags & kCharSideBaddie)
        return baddie;
    return (c.sideFlags & kCharSideNeutral) ? 0 : goodie;
}
bool HasAnim(const CharacterInstance& c, int32_t action) { return action >= 0 && c.record && CharDef_HasAnim(c.record, action); }
uint32_t KindFlags(const CharacterInstance& c) { return c.entry ? c.entry->kindFlags : 0; }
uint32_t ParamsFlagWordC(const CharacterInstance& c)
{
    return c.entry && c.entry->params ? c.entry->params->flagWords[kFlagWordC] : 0;
}

constexpr GizmoTypeEntry kNoGizmoTypes[] = {{nullptr, nullptr}};

// Level things are made while their level's container is the current one.
void* CreateSwarmManager() { return VadadazManager_Create(gCurrentLevelContainer); }
constexpr LevelThingType kDovanLevelThingTypes[] = {{"VadadazManager", CreateSwarmManager}, {nullptr, nullptr}};

// The settings-store keys of this game.
constexpr const char* kPublisherKey = "Software\\Orvex Interactive";
constexpr const char* kProductName = "KUBO Dovan Brenik";
constexpr const char* kProductKeyPath = "Software\\Orvex Interactive\\KUBO Dovan Brenik";

// Replaces an owned interface object with a new one of type T.
template <typename T, typename Base> void Replace(Base*& field)
{
    delete field;
    field = new T;
}

} // namespace

int16_t gSkarnPowderActions[2] = {-1, -1};

namespace {
// The link re-check's jump kinds: the plain, double and big jump bits.
void SetJumpBits()
{
    gAIJumpBit = 1;
    gAIDoubleJumpBit = 2;
    gAIBigJumpBit = 4;
}
} // namespace

void DefaultAI::RegisterLinkFlags()
{
    RegisterLinkFlagRows(kDefaultLinkFlags);
    SetJumpBits();
    LinkTraversal_InstallDefaultTables();
}
void DefaultAI::SetCharacterAIFlags(CharacterInstance* character)
{
    if (!character)
        return;
    const CharacterInstance& c = *character;
    const uint32_t kind = KindFlags(c);
    uint32_t word = kAICapAlways | SideCapability(c, 0x2000, 0x1000);
    if (HasAnim(c, kAnimJump))
        word |= 3;
    if (c.sched & kSchedCanHighJump)
        word |= 4;
    if (!(kind & kKindCannotBigJump))
        word |= 8;
    if (kind & kKindZipUp)
        word |= 16;
    if ((ParamsFlagWordC(c) & kParamsHasWhip) && !(c.flags4544 & kStateNoWhipSwing))
        word |= 32;
    if (HasAnim(c, kAnimClimb))
        word |= 64;
    if (HasAnim(c, gFixedActions.ledge))
        word |= 128;
    if (kind & kKindTeleport)
        word |= 0x100;
    AICreature_SetCapability(character->ai.creature, word);
}
void DovanAI::RegisterLinkFlags()
{
    RegisterLinkFlagRows(kDovanLinkFlags);
    SetJumpBits();
    LinkTraversal_InstallDovanTables();
}
void DovanAI::SetCharacterAIFlags(CharacterInstance* character)
{
    if (!character)
        return;
    const CharacterInstance& c = *character;
    const uint32_t kind = KindFlags(c);
    uint32_t word = kAICapAlways | SideCapability(c, 0x400, 0x200);
    if (HasAnim(c, kAnimJump))
        word |= 3;
    if (!(kind & kKindCannotBigJump))
        word |= 4;
    if (HasAnim(c, kAnimClimb))
        word |= 8;
    if (HasAnim(c, gFixedActions.ledge) || HasAnim(c, gFixedActions.ledgeTerrain))
        word |= 128;
    if (c.flags4556 & kStateUsesDoors)
        word |= 0x100;
    if (HasAnim(c, gSkarnPowderActions[0]) && HasAnim(c, gSkarnPowderActions[1]) && (kind & kKindMagic))
        word |= 0x800;
    AICreature_SetCapability(character->ai.creature, word);
}

const GizmoTypeEntry* DefaultGizmo::GetGizmoTypeTable() { return kNoGizmoTypes; }
const GizmoTypeEntry* DovanGizmo::GetGizmoTypeTable() { return GameGizmoTypes_Table(); }
// The magic and locomote answers live as long as the gizmo interface that installed them.
void DovanGizmo::Install()
{
    ReleaseInterfaces();
    magic = new Dovan_GizmoMagicInterface;
    locomote = new Dovan_LocomoteInterface;
    gGizmoMagicInterface = magic;
    gLocomoteInterface = locomote;
}
void DovanGizmo::ReleaseInterfaces()
{
    if (gGizmoMagicInterface == magic)
        gGizmoMagicInterface = nullptr;
    if (gLocomoteInterface == locomote)
        gLocomoteInterface = nullptr;
    delete magic;
    delete locomote;
    magic = nullptr;
    locomote = nullptr;
}
DovanGizmo::~DovanGizmo() { ReleaseInterfaces(); }

DefaultGame::~DefaultGame()
{
    delete gizmo;
    delete ai;
    gizmo = nullptr;
    ai = nullptr;
}

void DefaultGame::Initialise()
{
    CreateGizmoInterface();
    CreateAIInterface();
    if (gizmo)
        gizmo->Install();
}

void DefaultGame::GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) { FillBudgets(a, b, kDefaultBudgets); }

void DefaultGame::CreateGizmoInterface() { Replace<DefaultGizmo>(gizmo); }

void DefaultGame::CreateAIInterface() { Replace<DefaultAI>(ai); }

DovanGame::~DovanGame()
{
    if (gGameConfigObject) {
        delete gGameConfigObject;
        gGameConfigObject = nullptr;
    }
}

void DovanGame::Initialise()
{
    DefaultGame::Initialise();
    SpellShop_BuildLessonIndex();
    GameProgress_CreateInterface();
}

void DovanGame::InstallGameConfig()
{
    delete gGameConfigObject;
    gGameConfigObject = nullptr;
    cKuboApiConfig* config = new cDovanConfig;
    DovanConfig_InstallHooks(config);
    gGameConfigObject = config;
    config->Reset();
}

void DovanGame::GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) { FillBudgets(a, b, kDovanBudgets); }

void DovanGame::CreateLevelData(WorldInfo* world)
{
    if (!world)
        return;
    FreeLevelData(world);
    world->gameLevelData = new (std::nothrow) DovanLevelData;
}
void DovanGame::InitLevelData(WorldInfo* world)
{
    DovanLevelData* data = world ? world->gameLevelData : nullptr;
    if (!data || !data->swarmDefinition || data->swarmManager)
        return;
    data->swarmManager = CreateSwarmManager();
}
void DovanGame::FreeLevelData(WorldInfo* world)
{
    DovanLevelData* data = world ? world->gameLevelData : nullptr;
    if (!data)
        return;
    for (DovanLevelNode* node = data->first; node;) {
        DovanLevelNode* next = node->next;
        delete node->special; // the node's special object goes first
        delete node;
        node = next;
    }
    data->first = data->last = nullptr;
    data->count = 0;
    delete data;
    world->gameLevelData = nullptr;
}
void DovanLevelData_Append(DovanLevelData* data, DovanLevelNode* node)
{
    if (!data || !node)
        return;
    node->next = nullptr;
    node->previous = data->last;
    if (data->last)
        data->last->next = node;
    else
        data->first = node;
    data->last = node;
    ++data->count;
}
const GameHandlerEntry* DovanGame::GetAreaHandlers() { return kDovanAreaHandlers; }
const GameHandlerEntry* DovanGame::GetLevelHandlers() { return kDovanLevelHandlers; }
// The four street-hub rows are the hub levels; the game starts its hub at the first.
void DovanGame::GetHubLevels(LevelRecord** levels, LevelRecord** start)
{
    for (int32_t i = 0; i < 4; ++i)
        levels[i] = static_cast<LevelRecord*>(gDovanLevelWords[kDovanStreetHubLevel + i]);
    *start = levels[0];
}
// The first prologue area names its own texts until one of its levels is flagged; the bonus area
// always has its own title.
int32_t DovanGame::GetAreaTextOverride(const AreaRecord* area, int32_t kind)
{
    if (!area)
        return 0;
    const auto* prologue = static_cast<const AreaRecord*>(gDovanAreaWords[kDovanPrologueArea]);
    if (prologue && prologue->index == area->index) {
        if (Area_AnyLevelFlagged(&gSaveData, area->index))
            return 0;
        return kind == 2 ? 38 : kind == 7 ? 42 : 0;
    }
    return area == gDovanAreaWords[kDovanBonusArea] ? 80 : 0;
}
// Where the world map leaves an area for: free play, a challenge and the bonus area always go back
// to the street hub; the first prologue goes to the titles until one of its levels is flagged; other
// areas go to the hub only from an episode's first area or a bonus or story-hub area.
void* DovanGame::GetAreaExitLevel(const AreaRecord* area)
{
    if (!area)
        return nullptr;
    void* const hub = gDovanLevelWords[kDovanStreetHubLevel];
    if (gPlayState.freePlay || gPlayState.challengeMode || area == gDovanAreaWords[kDovanBonusArea])
        return hub;
    const auto* prologue = static_cast<const AreaRecord*>(gDovanAreaWords[kDovanPrologueArea]);
    if (prologue && prologue->index == area->index)
        return Area_AnyLevelFlagged(&gSaveData, area->index) ? nullptr : gTitlesLevel;
    if (!Area_IsEpisodeStart(area, nullptr) && !(area->flags & kAreaBonus) && !(area->areaBits & kAreaBitStoryHub))
        return nullptr;
    return hub;
}

void DovanGame::FillSettingsKeys(SettingsKeyRecord* record)
{
    if (!record)
        return;
    record->publisherKey = kPublisherKey;
    record->productName = kProductName;
    record->productName2 = kProductName;
    record->productKeyPath = kProductKeyPath;
    const CMacGame* app = CMacGame::GetInstance();
    record->flag = app && app->IsStartedByLauncher() ? 0 : 1;
}

void DovanGame::GetLevelThingTypes(const LevelThingType** table, void** second)
{
    (void)second;
    if (table)
        *table = kDovanLevelThingTypes;
}

void DovanGame::CreateGizmoInterface() { Replace<DovanGizmo>(gizmo); }

void DovanGame::CreateAIInterface() { Replace<DovanAI>(ai); }

// The characters of the collection that count towards completion (those with an unlock
// condition, or sold in the shop); each is achieved once its type is available.
int32_t GameInterface_CountCharacters() { return Collection_IsLoaded() ? gCollection.counted : 0; }
int32_t GameInterface_CharacterUnlocked(int32_t index)
{
    for (int32_t i = 0, n = 0; index >= 0 && Collection_IsLoaded() && i < gCollection.count; ++i) {
        const CollectionRecord& r = gCollection.records[i];
        if ((r.flags & kCollectCounts) && n++ == index)
            return CharType_IsAvailable(r.type, -1, 0) ? 1 : 0;
    }
    return 0;
}
// Neither game object has an operation that takes a player's character, so
// none is accepted and the player mask stays clear.
int32_t GameObject_AcceptsCharacter(CharacterInstance*) { return 0; }
