#pragma once

// Game mode 0: the legal page and the logo movie while the permanent data
// loads on the background thread, the optional start-up cutscene, then game
// start. Also the pulsing loading text and the front end's tiny hooks.

#include <atomic>
#include <cstdint>

class GameFramework;

// 0..5; the foreground load sets 5.
extern int32_t gLegalScreenState;
extern uint8_t gLogoMoviePlayed;
// The start-up cutscene object (null until created); its flags word's bit 1
// lets it start.
struct StartupCutscene {
    std::atomic<uint32_t> flags{0};
};
extern std::atomic<StartupCutscene*> gStartupCutscene;
// Constants of this game: the start-up cutscene and the background load.
extern uint8_t gStartupCutsceneFlag;
extern uint8_t gStillRenderFlag;
extern float gLoadingTextPhase;
extern float gLoadingTextHeight;

void LegalScreen_Update();
void LegalScreen_OnPageEvent();
// The alpha of the loading text (32..64) for a phase, by the shared sine.
int32_t LoadingText_Alpha(float phase);
// 1 when the loading text was drawn.
int32_t LoadingText_Draw();
void FrontEnd_OnGameStart();
void Level_OnUnloadHook();
void Framework_SetActiveLevelObject(GameFramework* framework, void* object);
void Framework_ClearActiveLevelObject(GameFramework* framework, void* object);
extern void* gActiveLevelObject;
