#pragma once

// The game's framework object: its option parsing, one-time start-up,
// framework events, scene-slot hooks and the player queries the framework
// asks of the game. One instance, built at static initialisation.

#include "game/app/KuboGame.h"
#include "game/levels/KuboIrradianceModifier.h"
#include "gameapi/framework/GameFramework.h"

#include <cstdint>

class KuboGameFramework : public GameFramework {
public:
    KuboGameFramework();
    ~KuboGameFramework() override;

    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;
    int32_t ParseCommandLine() override;
    void InitOnce() override;
    void SelectVariant() override;
    LevelContainer* CreateSystemContainer() override;
    LevelContainer* CreateGlobalContainer() override;
    void UpdateSceneSlot(int32_t slot, float time) override;
    void DrawSceneSlot(int32_t slot, float time) override;
    uint8_t CanPlayerJoinByte() override;
    // The game's IsInPlayMode, GetPlayerFlag9 and HasPlayer.
    int32_t QueryGameMode() override;
    int32_t QueryPlayerFlag(int32_t player) override;
    int32_t IsPlayerPresent(int32_t player) override;
    int32_t CanPlayerJoin() override;
    virtual int32_t IsTitlesLevel();
    // The lighting refresh, run by the game thing at render stage 800 and by
    // the game's lighting update.
    void UpdateLighting() { KuboIrradianceModifier_Update(irradianceModifier); }
    void UpdateIrradiance() { UpdateLighting(); }

    int32_t IsInPlayMode() { return QueryGameMode(); }
    int32_t GetPlayerFlag9(int32_t player) { return QueryPlayerFlag(player); }
    int32_t HasPlayer(int32_t player) { return IsPlayerPresent(player); }

    uint8_t offeredLanguagesFlag = 0;
    const int32_t* offeredLanguages = nullptr;
    const char* gameName = nullptr;
    const char* productCode = nullptr;
    uint32_t flags = 1;
    int32_t pathMode = 2;
    uint32_t gameObjectFigures[4] = {};
    uint8_t startUpBytes[2] = {1, 1};
    int32_t startUpWords[4] = {0, 101, 0, 1};
    int32_t frontEndWord = 0;
    const char* vfxScenePath = "stuff\\vfx\\vfx.gsc";
    const char* vfxConfigPath = "stuff\\vfx\\vfx.cfg";
    uint32_t sizeWord = 1638400;
    uint32_t settingsWord = 2;
    uint8_t noSkipFrontEnd = 0;
    KuboIrradianceModifier* irradianceModifier = nullptr;
    uint32_t sizeWords[2] = {512, 512};
    uint8_t regionFlag = 0;
    uint8_t gameOptionByte = 0;
    SettingsKeyRecord settingsKeys;
    int32_t initOnceRuns = 0;
    // The game's front end and its save-screen skinning, listening from start-up.
    GameFrontend frontEnd;
};

// One-time start-up steps the tests reach alone.
// In the alternate front-end mode (gAlternateFrontEnd): pad port 0 comes up and the system menu opens.
void KuboGameFramework_StartAlternateFrontEnd(KuboGameFramework* framework);
// The platform's start-up: the fixed time step, product code and size words.
void KuboGameFramework_PlatformStartUp(KuboGameFramework* framework);
// Brings up the save core for the game's save block (once it is set up).
void KuboGameFramework_StartSaves(KuboGameFramework* framework);

// The one framework object of the program.
extern KuboGameFramework gKuboGameFramework;

// The permanent buffer is the game's memory budget sum times this on a 64-bit build.
constexpr uint32_t kPermBufferFactor = 2;
// The game-wide language-page flag (0 for territory 2).
extern uint8_t gLanguagePageFlag;
