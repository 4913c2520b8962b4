#pragma once

// The game object through which the shared game code talks to the title it
// runs, and its interface objects. The Default classes answer neutrally; the
// Dovan classes are this game's answers.

#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct CharacterInstance;
struct WorldInfo;
struct AreaRecord;

// Six sizes in bytes, filled identically into both records.
struct MemoryBudgets {
    uint32_t words[6] = {};
};

// The settings-store keys the launcher and the options read.
struct SettingsKeyRecord {
    const char* publisherKey = nullptr;
    const char* productName = nullptr;
    const char* productKeyPath = nullptr;
    const char* productName2 = nullptr;
    uint8_t flag = 0;
};

struct WorldInfo;
struct LevelRecord;
// A row of the area and level descriptor tables: the name it binds by, the
// variable that receives the bound record (null: the row is skipped) and the
// ten callbacks copied into the record's slots. A null name ends a table.
struct GameHandlerEntry {
    const char* name;
    void** result;
    void (*handlers[10])(WorldInfo*);
};

// Level-thing types by name; a null name ends the table.
struct LevelThingType {
    const char* name;
    void* (*factory)();
};

class IKuboAI {
public:
    IKuboAI() = default;
    IKuboAI(const IKuboAI&) = delete;
    IKuboAI& operator=(const IKuboAI&) = delete;
    virtual ~IKuboAI() = default;
    virtual void RegisterLinkFlags() = 0;
    virtual void SetCharacterAIFlags(CharacterInstance* character) = 0;
};
class DefaultAI : public IKuboAI {
public:
    void RegisterLinkFlags() override;
    void SetCharacterAIFlags(CharacterInstance* character) override;
};
class DovanAI : public DefaultAI {
public:
    void RegisterLinkFlags() override;
    void SetCharacterAIFlags(CharacterInstance* character) override;
};

// The zero-terminated {registration routine, name} table of gizmo types.
using GizmoTypeEntry = GizmoTypeTableRow;

class IKuboGizmo {
public:
    IKuboGizmo() = default;
    IKuboGizmo(const IKuboGizmo&) = delete;
    IKuboGizmo& operator=(const IKuboGizmo&) = delete;
    virtual ~IKuboGizmo() = default;
    virtual const GizmoTypeEntry* GetGizmoTypeTable() = 0;
    virtual void Install() = 0;
};
class DefaultGizmo : public IKuboGizmo {
public:
    const GizmoTypeEntry* GetGizmoTypeTable() override;
    void Install() override {}
};
class GizmoMagicInterface;
class LocomoteInterface;
class DovanGizmo : public DefaultGizmo {
public:
    ~DovanGizmo() override;
    const GizmoTypeEntry* GetGizmoTypeTable() override;
    // Creates the game's magic and locomote answers into their globals.
    void Install() override;

private:
    void ReleaseInterfaces();
    GizmoMagicInterface* magic = nullptr;
    LocomoteInterface* locomote = nullptr;
};

class cKuboApiConfig;

class IKuboGame {
public:
    IKuboGame() = default;
    IKuboGame(const IKuboGame&) = delete;
    IKuboGame& operator=(const IKuboGame&) = delete;
    virtual ~IKuboGame() = default;
    virtual void Initialise() = 0;
    virtual void InstallGameConfig() {}
    virtual void GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) = 0;
    virtual int32_t OnPermDataLoaded() = 0;
    virtual void CreateLevelData(WorldInfo* world) = 0;
    virtual void InitLevelData(WorldInfo* world) = 0;
    virtual void FreeLevelData(WorldInfo* world) = 0;
    virtual const GameHandlerEntry* GetAreaHandlers() = 0;
    virtual const GameHandlerEntry* GetLevelHandlers() = 0;
    virtual int32_t GetAreaTextOverride(const AreaRecord* area, int32_t kind) = 0;
    virtual void* GetAreaExitLevel(const AreaRecord* area) = 0;
    virtual void FillSettingsKeys(SettingsKeyRecord* record) = 0;
    virtual void GetLevelThingTypes(const LevelThingType** table, void** second) = 0;
    virtual void CreateGizmoInterface() = 0;
    virtual void CreateAIInterface() = 0;
    // The four hub levels (null: none) and the start hub level, as the level
    // table binding of the game's level rows found them.
    virtual void GetHubLevels(LevelRecord** levels, LevelRecord** start) = 0;

    IKuboGizmo* gizmo = nullptr;
    IKuboAI* ai = nullptr;
};

class DefaultGame : public IKuboGame {
public:
    ~DefaultGame() override;
    void Initialise() override;
    void GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) override;
    int32_t OnPermDataLoaded() override { return 0; }
    void CreateLevelData(WorldInfo*) override {}
    void InitLevelData(WorldInfo*) override {}
    void FreeLevelData(WorldInfo*) override {}
    const GameHandlerEntry* GetAreaHandlers() override { return nullptr; }
    const GameHandlerEntry* GetLevelHandlers() override { return nullptr; }
    int32_t GetAreaTextOverride(const AreaRecord*, int32_t) override { return 0; }
    void* GetAreaExitLevel(const AreaRecord*) override { return nullptr; }
    void FillSettingsKeys(SettingsKeyRecord*) override {}
    void GetLevelThingTypes(const LevelThingType**, void**) override {}
    void CreateGizmoInterface() override;
    void CreateAIInterface() override;
    // Names no hub level.
    void GetHubLevels(LevelRecord**, LevelRecord**) override {}
};

class DovanGame : public DefaultGame {
public:
    ~DovanGame() override;
    void Initialise() override;
    void InstallGameConfig() override;
    void GetMemoryBudgets(MemoryBudgets* a, MemoryBudgets* b) override;
    void CreateLevelData(WorldInfo* world) override;
    void InitLevelData(WorldInfo* world) override;
    void FreeLevelData(WorldInfo* world) override;
    const GameHandlerEntry* GetAreaHandlers() override;
    const GameHandlerEntry* GetLevelHandlers() override;
    int32_t GetAreaTextOverride(const AreaRecord* area, int32_t kind) override;
    void* GetAreaExitLevel(const AreaRecord* area) override;
    void FillSettingsKeys(SettingsKeyRecord* record) override;
    void GetLevelThingTypes(const LevelThingType** table, void** second) override;
    void CreateGizmoInterface() override;
    void CreateAIInterface() override;
    void GetHubLevels(LevelRecord** levels, LevelRecord** start) override;
};

// The game object (null before the game-id selection).
extern IKuboGame* gKuboGame;

class KuboSpecial;
// The level data record of this game: the creature-swarm manager made for
// the level (null none), the swarm definition the level's data names (null
// none) and a list of nodes, each owning one special object.
struct DovanLevelNode {
    DovanLevelNode* next = nullptr;
    DovanLevelNode* previous = nullptr;
    KuboSpecial* special = nullptr;
};
struct DovanLevelData {
    void* swarmManager = nullptr;
    const char* swarmDefinition = nullptr;
    DovanLevelNode* first = nullptr;
    DovanLevelNode* last = nullptr;
    int32_t count = 0;
};
void DovanLevelData_Append(DovanLevelData* data, DovanLevelNode* node);
// The two actions a character needs (with the "magic" class flag) for the AI's Skarn Powder links;
// -1 none, so no character has that capability until the game names them.
extern int16_t gSkarnPowderActions[2];

// The game interface's character counter and whether its unit-th character is unlocked.
int32_t GameInterface_CountCharacters();
int32_t GameInterface_CharacterUnlocked(int32_t index);
// Whether the game object accepts a player's character this frame.
int32_t GameObject_AcceptsCharacter(CharacterInstance* character);
