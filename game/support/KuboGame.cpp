/*
 * Answers the framework's game-specific questions, such as memory budgets, interfaces, level data,
 * handler tables, area texts and settings keys. The default game holds the common start-up
 * sequence, and the Dovan game redefines the creation steps and adds its own rules and progress
 * set-up. Level data is created, then initialised once a swarm definition has been filled in, then
 * freed with its node list. Interfaces and the game configuration are owned through raw pointers,
 * so each replacement deletes the old object first.
 */
#include "game/support/KuboGame.h"

#include "game/actions/SwarmManager.h"
#include "game/gizmos/GameGizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/shop/SpellShop.h"
#include "game/specials/KuboSpecial.h"
#include "game/support/DovanConfig.h"
#include "game/support/DovanHandlerTables.h"
#include "game/levels/AreaTable.h"
#include "game/support/GameGlue.h"
#include "game/support/GameProgress.h"
#include "game/support/SaveData.h"
#include "game/support/GameRuleHooks.h"
#include "game/support/GizmoMagicInterface.h"
#include "gameapi/ai/AIRegistration.h"
#include "gameapi/framework/GameFramework.h"
#include "platform/foundation/system/Pending.h"
#include "platform/shell/CMacGame.h"

#include <new>

IKuboGame* gKuboGame = nullptr;

namespace {

// Either pointer may be null and is then skipped.
void FillBudgets(MemoryBudgets* a, MemoryBudgets* b, const MemoryBudgets& values)
{
    // Both records are written, even when they are the same record.
    if (a)
        *a = values;
    if (b)
        *b = values;
}

constexpr MemoryBudgets kDefaultBudgets{{0x2900000, 0x2800000, 0, 0, 0x1E00000, 0xC8000}};
// Against the defaults, the first entry is 0x700000 smaller, the fifth 0x200000 larger and the
// sixth 0x64000 larger; the other three are equal.
constexpr MemoryBudgets kDovanBudgets{{0x2200000, 0x2800000, 0, 0, 0x2000000, 0x12C000}};

// Link traversal looks bits up by the short spelling, such as "NoDestCheck", so a changed
// shortName must be changed there too.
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
// The same name can have another bit here than in the Dovan table: Climb is 64 here and 8 there.
// Code must therefore ask the registry for a bit and not hard-code it.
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

// The array size is deduced, so these tables need no closing row, unlike the gizmo and level thing
// tables.
template <size_t N> void RegisterLinkFlagRows(const LinkFlagRow (&rows)[N])
{
    for (const LinkFlagRow& r : rows)
        AI_RegisterLinkFlag(r.name, r.shortName, r.bit);
}

// A lone null pair is just the end marker, which makes this an empty table.
constexpr GizmoTypeEntry kNoGizmoTypes[] = {{nullptr, nullptr}};

// Level things are made while their level's container is the current one.
void* CreateSwarmManager() { return VadadazManager_Create(gCurrentLevelContainer); }
// Both arguments are ignored; the manager goes into whichever level container is current at the
// time of the call.
void* CreateNamedSwarmManager(WorldInfo*, const char*) { return CreateSwarmManager(); }
constexpr LevelThingType kDovanLevelThingTypes[] = {{"VadadazManager", CreateSwarmManager}, {nullptr, nullptr}};

// The settings-store keys of this game.
constexpr const char* kPublisherKey = "Software\\Orvex Interactive";
constexpr const char* kProductName = "KUBO Dovan Brenik";
// Must stay equal to the publisher key, a backslash and the product name.
constexpr const char* kProductKeyPath = "Software\\Orvex Interactive\\KUBO Dovan Brenik";

// Replaces an owned interface object with a new one of type T.
template <typename T, typename Base> void Replace(Base*& field)
{
    // A null field is fine on first use, as deleting null does nothing. Base needs a virtual
    // destructor, because the old object may be of a derived type.
    delete field;
    field = new T;
}

} // namespace

// InitLevelData calls through this table; a null entry leaves the level without a swarm manager.
DovanLevelDataServices gDovanLevelDataServices{CreateNamedSwarmManager};

void DefaultAI::RegisterLinkFlags() { RegisterLinkFlagRows(kDefaultLinkFlags); }
void DefaultAI::SetCharacterAIFlags(CharacterInstance* character)
{
    (void)character;
    PENDING("DefaultAI::SetCharacterAIFlags");
}
void DovanAI::RegisterLinkFlags() { RegisterLinkFlagRows(kDovanLinkFlags); }
void DovanAI::SetCharacterAIFlags(CharacterInstance* character)
{
    (void)character;
    PENDING("DovanAI::SetCharacterAIFlags");
}

const GizmoTypeEntry* DefaultGizmo::GetGizmoTypeTable() { return kNoGizmoTypes; }
const GizmoTypeEntry* DovanGizmo::GetGizmoTypeTable() { return GameGizmoTypes_Table(); }
// The magic and locomote answers live as long as the gizmo interface that installed them.
void DovanGizmo::Install()
{
    // Frees the pair from an earlier Install, so a second call does not leak it.
    ReleaseInterfaces();
    magic = new Dovan_GizmoMagicInterface;
    locomote = new Dovan_LocomoteInterface;
    gGizmoMagicInterface = magic;
    gLocomoteInterface = locomote;
}
void DovanGizmo::ReleaseInterfaces()
{
    // The globals are cleared only while they still point at this object's pair, so answers
    // installed by another gizmo interface stay in place. This comes before the deletes so that no
    // global is left pointing at freed memory.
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
    // Both interfaces exist before Install runs. Calling Initialise again replaces them.
    CreateGizmoInterface();
    CreateAIInterface();
    if (gizmo)
        gizmo->Install();
}

void DefaultGame::GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) { FillBudgets(a, b, kDefaultBudgets); }

void DefaultGame::CreateGizmoInterface() { Replace<DefaultGizmo>(gizmo); }

void DefaultGame::CreateAIInterface() { Replace<DefaultAI>(ai); }

// Runs before the base destructor, so the configuration goes while the gizmo and AI interfaces
// still exist.
DovanGame::~DovanGame()
{
    if (gGameConfigObject) {
        delete gGameConfigObject;
        gGameConfigObject = nullptr;
    }
}

void DovanGame::Initialise()
{
    // The base step comes first, so the interfaces are there when the rules and progress are set
    // up.
    DefaultGame::Initialise();
    SpellShop_BuildLessonIndex();
    Game_SetUpRules();
    GameProgress_CreateInterface();
}

void DovanGame::InstallGameConfig()
{
    delete gGameConfigObject;
    // The global stays null while the new configuration is built and hooked, so nobody can reach a
    // half-prepared one.
    gGameConfigObject = nullptr;
    cKuboApiConfig* config = new cDovanConfig;
    DovanConfig_InstallHooks(config);
    gGameConfigObject = config;
    // Reset runs last, with the hooks in place and the global already set.
    config->Reset();
}

void DovanGame::GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) { FillBudgets(a, b, kDovanBudgets); }

void DovanGame::CreateLevelData(WorldInfo* world)
{
    if (!world)
        return;
    // Drops data left from an earlier call. If the allocation then fails, gameLevelData is null,
    // which the other level data functions accept.
    FreeLevelData(world);
    world->gameLevelData = new (std::nothrow) DovanLevelData;
}
void DovanGame::InitLevelData(WorldInfo* world)
{
    DovanLevelData* data = world ? world->gameLevelData : nullptr;
    // Without a definition there is nothing to make, and an existing manager is kept, so repeated
    // calls create only one.
    if (!data || !data->swarmDefinition || data->swarmManager)
        return;
    data->swarmManager = gDovanLevelDataServices.createSwarmManager
                             ? gDovanLevelDataServices.createSwarmManager(world, data->swarmDefinition)
                             : nullptr;
}
void DovanGame::FreeLevelData(WorldInfo* world)
{
    DovanLevelData* data = world ? world->gameLevelData : nullptr;
    if (!data)
        return;
    for (DovanLevelNode* node = data->first; node;) {
        // The link is read before the node that holds it is deleted.
        DovanLevelNode* next = node->next;
        delete node->special; // the node's special object goes first
        delete node;
        node = next;
    }
    data->first = data->last = nullptr;
    data->count = 0;
    delete data;
    // Clearing the pointer turns a second call into a no-op.
    world->gameLevelData = nullptr;
}
// The list takes ownership, since FreeLevelData deletes each node; pass one made with new that is
// in no other list. For an empty list, first and last both become the node and the count becomes
// 1.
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
// The first prologue area names its own texts until one of its levels is flagged; the bonus area
// always has its own title.
int32_t DovanGame::GetAreaTextOverride(const AreaRecord* area, int32_t kind)
{
    // Zero means no override.
    if (!area)
        return 0;
    const auto* prologue = static_cast<const AreaRecord*>(gDovanAreaWords[kDovanPrologueArea]);
    if (prologue && prologue->index == area->index) {
        if (Area_AnyLevelFlagged(&gSaveData, area->index))
            return 0;
        // With no level flagged, kind 2 gives 38, kind 7 gives 42 and other kinds give 0.
        return kind == 2 ? 38 : kind == 7 ? 42 : 0;
    }
    // The kind is not looked at here: the bonus area answers 80 for each one.
    return area == gDovanAreaWords[kDovanBonusArea] ? 80 : 0;
}
void* DovanGame::GetAreaExitLevel(const AreaRecord* area)
{
    (void)area;
    PENDING("DovanGame::GetAreaExitLevel");
    return nullptr;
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
    // The condition groups as (app && started) ? 0 : 1, so a missing application object also gives
    // 1.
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

int32_t GameInterface_CountCharacters()
{
    PENDING("GameInterface_CountCharacters");
    return 0;
}
int32_t GameInterface_CharacterUnlocked(int32_t)
{
    PENDING("GameInterface_CharacterUnlocked");
    return 0;
}
