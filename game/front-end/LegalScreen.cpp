/*
 * Runs the start-up sequence as a small state machine, one step for each LegalScreen_Update call,
 * from setting up the GUI to switching the game to its start mode. State 2 has no way out of its
 * own: the page event moves the sequence on to 3 or 4. State 3 needs a cutscene object or loaded
 * data, and state 4 needs loaded data. The loading text reads the same state and draws only in 2,
 * 4 and 5.
 */
#include "game/front-end/LegalScreen.h"

#include "game/front-end/FrontEndSteps.h"
#include "game/front-end/LoadingCauldron.h"
#include "game/basics/GameAngles.h"
#include "game/app/GameIdentity.h"
#include "game/app/GameModes.h"
#include "game/app/GameServices.h"
#include "game/app/PermData.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/hud/KuboapiText.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/rycore/rymathsconv.h"

#include <cmath>

int32_t gLegalScreenState = 0;
uint8_t gLogoMoviePlayed = 0;
std::atomic<StartupCutscene*> gStartupCutscene{nullptr};
uint8_t gStartupCutsceneFlag = 1;
uint8_t gStillRenderFlag = 0;
float gLoadingTextPhase = 0.0f;
float gLoadingTextHeight = -0.745f;
void* gActiveLevelObject = nullptr;

namespace {
constexpr uint32_t kCutsceneMayStart = 2;

// The loading text in white at the screen's centre line, in the 640 x 224 screen units.
void LoadingText_Print(int32_t textId, float height, int32_t alpha)
{
    RyViewStackPush(0, 1);
    RyScreenCoordPush(3);
    GUIText_PrintAlpha(GameText_Get(textId), 0.0f, height, 1.0f, 0.5f, 0.5f, 0.5f, 0, 255, 255, 255,
                       static_cast<uint8_t>(alpha));
    RyScreenCoordPop();
    RyViewStackPop(0);
}
} // namespace

void LegalScreen_Update()
{
    KuboGameThing* thing = KuboGameThing_Instance();
    switch (gLegalScreenState) {
    case 0:
        PlayEngine_SetLanguagePlatform(-1, 7);
        gLegalScreenState = 1;
        break;
    case 1:
        // The page may be stored by the loading thread; the acquire load makes its contents
        // visible here before it is shown.
        if (thing && thing->legalPage.load(std::memory_order_acquire)) {
            PlayEngine::ShowPage("Legal", false, false, 2, false);
            gLegalScreenState = 2;
        }
        break;
    case 2:
        // Tried again on each update until an OpenGL context exists. If the page event comes
        // first, state 2 is over and the movie is skipped.
        if (!gLogoMoviePlayed && gGameServices.frameworkHasGLContext()) {
            gGameServices.playLogoMovie("orvex");
            gLogoMoviePlayed = 1;
        }
        break;
    case 3:
        if (StartupCutscene* cut = gStartupCutscene.load(std::memory_order_acquire)) {
            cut->flags.fetch_or(kCutsceneMayStart);
            gLegalScreenState = 4;
        } else if (PermData_IsLoaded()) {
            // Without a start-up cutscene the loaded data is enough.
            gLegalScreenState = 4;
        }
        break;
    case 4:
        if (PermData_IsLoaded()) {
            if (gPermBackgroundLoad)
                gStillRenderFlag = 0;
            Game_SetMode(thing, kModeStartGame);
            gLegalScreenState = 5;
        }
        break;
    default: break;
    }
}

void LegalScreen_OnPageEvent() { gLegalScreenState = gStartupCutsceneFlag ? 3 : 4; }

int32_t LoadingText_Alpha(float phase)
{
    const float p = std::fmod(phase, 0.5f);
    // One pulse of 0.5 covers a full turn of 65536. Phase 0.125 gives 16384, sine 1 and alpha 64;
    // phase 0.375 gives 49152, sine -1 and alpha 32.
    const uint32_t a = static_cast<uint32_t>(RyTruncToInt64((p + p) * 65536.0f)) & 0xFFFFu;
    const float s = Angle_Sin16(a);
    return static_cast<int32_t>(RyTruncToInt64((s * 0.25f + 0.75f) * 64.0f) & 0xFF);
}

int32_t LoadingText_Draw()
{
    const int32_t s = gLegalScreenState;
    // The icon is tried only after the state and cutscene tests pass, and when it draws, the text
    // stays away.
    if ((s != 2 && s != 4 && s != 5) || gStartupCutscene.load(std::memory_order_acquire) ||
        GameLoadingIcon_Draw() || GameId_Index == 1 || GameId_Index == 2)
        return 0;
    if (gGameFramework)
        gLoadingTextPhase += gGameFramework->frame.frameTime;
    const int32_t alpha = LoadingText_Alpha(gLoadingTextPhase);
    LoadingText_Print(17, gLoadingTextHeight, alpha);
    return 1;
}

void FrontEnd_OnGameStart() {}

void Level_OnUnloadHook() {}

void Framework_SetActiveLevelObject(GameFramework* framework, void* object)
{
    (void)framework;
    gActiveLevelObject = object;
}

void Framework_ClearActiveLevelObject(GameFramework* framework, void* object)
{
    (void)framework;
    // Clearing with an object that is no longer the active one leaves the newer one in place.
    if (gActiveLevelObject == object)
        gActiveLevelObject = nullptr;
}
