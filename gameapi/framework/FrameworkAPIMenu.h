#pragma once

// The system-menu flow the framework owns, with its fifteen page objects,
// the front-end routines that report to it and the game's front-end listener.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/ISerialise.h"
#include "gameapi/levels/ResourceRef.h"

#include <cstdint>

class GUIPage;

namespace FrameworkAPIMenu {

class APIMenuPage : public GUIPageHandler {
public:
    APIMenuPage() : GUIPageHandler("APIMenuPage") {}
    int32_t minusOne = -1;
    uint32_t words[2] = {};
    uint32_t tail[3] = {};
    uint8_t tailByte = 0;
};

class APISaveSlotsPage : public GUIPageHandler {
public:
    APISaveSlotsPage() : GUIPageHandler("SaveSlotsPage") {}
    int32_t minusOne = -1;
    int32_t four = 4;
    uint32_t words[2] = {};
    int32_t minusOne2 = -1;
};

class APIPage_PressStartScreen : public GUIPageHandler {
public:
    APIPage_PressStartScreen() : GUIPageHandler("PressStartScreen") {}
    int32_t minusOne = -1;
    uint32_t words[2] = {};
};

class APIPage_MainMenuScreen : public GUIPageHandler {
public:
    APIPage_MainMenuScreen() : GUIPageHandler("MainMenuScreen") {}
    int32_t minusOne = -1;
    uint32_t words[9] = {};
};

class APIPage_NetworkMenuScreen : public GUIPageHandler {
public:
    APIPage_NetworkMenuScreen() : GUIPageHandler("NetworkMenuScreen") {}
    int32_t minusOne = -1;
    int32_t one = 1;
    uint32_t words[9] = {};
};

class APIPage_AnimatingSaveLogo : public GUIPageHandler {
public:
    APIPage_AnimatingSaveLogo() : GUIPageHandler("AnimatingSaveLogo") {}
    uint32_t word = 0;
    void* logo = nullptr;
    uint32_t word2 = 0;
};

class APIMenuFadePageHandler : public GUIPageHandler {
public:
    APIMenuFadePageHandler() : GUIPageHandler("APIMenuFadePage") {}
    uint32_t words[2] = {};
};

class APILeaderboardPage : public GUIPageHandler {
public:
    APILeaderboardPage() : GUIPageHandler("LeaderboardPage") {}
    int32_t minusOne = -1;
    uint32_t words[2] = {};
    uint8_t byte = 0;
};

class APIServerListPage : public GUIPageHandler {
public:
    APIServerListPage() : GUIPageHandler("ServerList") {}
    int32_t minusOne = -1;
    uint8_t byte = 0;
    uint32_t word = 0;
};

class APISplashPage : public GUIPageHandler {
public:
    APISplashPage() : GUIPageHandler("SplashScreen") {}
    int32_t minusOne = -1;
};

class APIPage_Trailers : public GUIPageHandler {
public:
    APIPage_Trailers() : GUIPageHandler("TrailerPage") {}
    int32_t minusOne = -1;
    uint32_t word = 0;
};

class APIPage_LevelSelect : public GUIPageHandler {
public:
    APIPage_LevelSelect() : GUIPageHandler("LevelSelectPage") {}
    int32_t minusOne = -1;
    uint32_t word = 0;
};

class APIMenuPromptsPageHandler : public GUIPageHandler {
public:
    APIMenuPromptsPageHandler() : GUIPageHandler("PromptsPage") {}
    uint32_t words[6] = {};
};

class APIMenuCompositePageHandler : public GUIPageHandler {
public:
    APIMenuCompositePageHandler() : GUIPageHandler("APIMenuComposite") {}
    int32_t minusOne = -1;
    uint32_t words[7] = {};
};

class APIPage_Options : public GUIPageHandler {
public:
    APIPage_Options() : GUIPageHandler("OptionsMenu") {}
    int32_t minusOne = -1;
    uint32_t words[5] = {};
};

constexpr int kPageCount = 15;
constexpr int kPageArraySize = 62;

class APIMenuFlow : public BaseThing, public IFrameworkEventListener {
public:
    APIMenuFlow();
    ~APIMenuFlow() override;
    const char* GetName() const override { return "APIMenuFlow"; }
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    // The fifteen page objects in construction order.
    GUIPageHandler* Page(int index);
    // Stores a request for the page unless one is pending; false when one was.
    bool RequestPage(int32_t page);
    // 1 while a system menu page (index above 14) is showing.
    int32_t IsMenuActive() const;
    // Requests the page unless a request is pending (page 1 replaces one).
    void SetSelection(int32_t page);
    // The blocker's answer while a blocking page is the current page, else 0.
    int32_t IsBlockingPageShowing() const;
    // Takes the requested state: directly, or through the menu fade, which
    // brings the pending state back with its fade event (0x40009).
    void ApplySelection();
    // True when the change waits for the fade.
    bool StartFadeTransition(GUIPageHandler* handler, int32_t state);

    APIMenuPage menuPage;
    APISaveSlotsPage saveSlotsPage;
    APIPage_PressStartScreen pressStartScreen;
    APIPage_MainMenuScreen mainMenuScreen;
    APIPage_NetworkMenuScreen networkMenuScreen;
    APIPage_AnimatingSaveLogo animatingSaveLogo;
    APIMenuFadePageHandler fadePage;
    APILeaderboardPage leaderboardPage;
    APIServerListPage serverListPage;
    APISplashPage splashPage;
    APIPage_Trailers trailersPage;
    APIPage_LevelSelect levelSelectPage;
    APIMenuPromptsPageHandler promptsPage;
    APIMenuCompositePageHandler compositePage;
    APIPage_Options optionsPage;

    GUIPageHandler* pages[kPageArraySize] = {};
    int32_t currentPage = -1;
    int32_t requestedPage = -1;
    int32_t minusOne = -1;
    int32_t afterMinusOne = 0;
    GUIPageHandler* requestedPagePointer = nullptr;
    uint8_t byte1 = 0;
    uint32_t word1 = 0;
    uint8_t byte2 = 0;
    uint32_t word2 = 0;
    int32_t pendingPage = -1; // the state the fade brings back
    GUIPage* fadeClip = nullptr;
};

// Binds the flow's page handlers to their GUI pages once the system menu
// file has loaded.
void APIMenuFlow_BuildPages(APIMenuFlow* flow);

// Opens (1) or closes (0) the controls menu.
void SetControlsMenuOpen(APIMenuFlow* flow, int32_t open);

} // namespace FrameworkAPIMenu

extern FrameworkAPIMenu::APIMenuFlow* gAPIMenuFlow;

// Save-screen skin of the game's front end.
class SaveGameUISkinning : public IFrameworkEventListener {
public:
    static constexpr int kSkinCount = 31;

    SaveGameUISkinning();
    ~SaveGameUISkinning() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    uint32_t word = 0;
    ResourceRef resources[2];
    uint32_t word2 = 0;
    uint32_t block[3] = {};
    int32_t skins[kSkinCount];
    uint32_t tail[2] = {};
};

class GameFrontend : public IFrameworkEventListener {
public:
    GameFrontend();
    ~GameFrontend() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    SaveGameUISkinning skinning;
    uint32_t word = 0;
};

extern GameFrontend* gGameFrontend;

// A settings entry of the options pages.
struct SettingEntry {
    SettingEntry* next;
    uint32_t word;
    const char* key;
    int32_t value;
};

// Registers each entry's key with the address of its value.
class SettingsSerialiser {
public:
    virtual ~SettingsSerialiser() = default;
    virtual void RegisterProperty(const char* key, int32_t* value) = 0;
};

class PlatformSettings : public ISerialise {
public:
    void RegisterProperties(SettingsSerialiser* serialiser);
    SettingEntry* entries = nullptr;
};

class LanguageSettings : public ISerialise {
public:
    void RegisterProperties(SettingsSerialiser* serialiser);
    SettingEntry* entries = nullptr;
};

// The press-start state: ready once the front-end movie has ended.
extern uint8_t gPressStartReady;
extern uint8_t gPressStartBytes[2];
extern uint8_t gFrontEndMoviePlaying;

// The front-end routines of the press-start page.
void PressStartScreen_SendMovieStart();
void PressStartScreen_EndMovie();
