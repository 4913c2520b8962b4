#pragma once

// The system-menu flow the framework owns, with its fifteen page objects,
// the front-end routines that report to it and the game's front-end listener.

#include "gameapi/framework/BaseThing.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkImpose.h"
#include "gameapi/gui/ISerialise.h"
#include "gameapi/levels/ResourceRef.h"

#include <cstdint>

class GUIObject;
class GUIPage;
class GUIDrawObject;
class PageCollection;

class GUIMenu;
class GUIMenuEntry;
namespace GameGUI {
class GUIText;
}

namespace FrameworkAPIMenu {

// One message state's page: it fills the message page and decides, from the
// player's choice or the save system's events, where the flow goes next.
class APIMenuPageImplementation {
public:
    APIMenuPageImplementation() = default;
    APIMenuPageImplementation(const APIMenuPageImplementation&) = delete;
    APIMenuPageImplementation& operator=(const APIMenuPageImplementation&) = delete;
    virtual ~APIMenuPageImplementation() = default;
    virtual int32_t GetTransition() { return 2; }
    // The page is working and input is dropped.
    virtual bool IsBusy() { return false; }
    virtual void Setup() {}
    // "abouttoplay" runs Setup.
    virtual void HandleGUIEvent(GUIDrawObject* object, uint32_t code, void* record);
    virtual void PageFinished() {}
    virtual void Select(int32_t index) { (void)index; }
    // While the cancel prompt shows: the state of the current handler's result.
    virtual void Back();
    virtual int32_t GetResult() { return result; }
    virtual void SetResult(int32_t value) { result = value; }

    int32_t result = -1;
};

// A flow page whose result is the state the flow goes to when it is left.
class APIFlowPageHandler : public GUIPageHandler {
public:
    using GUIPageHandler::GUIPageHandler;
    int32_t NextPage() override { return result; }
    virtual void SetResult(int32_t value) { result = value; }
    int32_t result = -1;
};

// Menu kinds of the message page.
enum APIMenuKind : int32_t { kMenuOK = 0, kMenuYesNo = 1, kMenuTri = 2, kMenuNone = 3, kMenuNoneFocusPage = 4 };
constexpr int32_t kPromptsUnchanged = 16;

// The message page: a text, one of three menus and the button prompts.
class APIMenuPage : public GUIPageHandler {
public:
    enum Layout { kTop, kMiddle, kBottom, kFullScreen, kTopHalf, kBottomHalf, kTitle, kQuarter1, kQuarter3, kLayouts };
    APIMenuPage() : GUIPageHandler("APIMenuPage") {}
    int32_t GetTransition(int32_t state) override;
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    // Finds the clip, the layout objects, the menus and their entries below the page.
    void BindClip();
    // Copies the text into "FullScreen" with the string-table entry of that key.
    void SetText(const char* text);
    // The default labels, then the first `count` of the kind's menu.
    void SetMenuLabels(int32_t kind, int32_t count, const char* const* labels);
    int32_t GetResult() { return implementation ? implementation->GetResult() : -1; }
    void SetResult(int32_t value)
    {
        if (implementation)
            implementation->SetResult(value);
    }

    int32_t minusOne = -1;
    GUIDrawObject* shownObject = nullptr;
    GUIDrawObject* clip = nullptr;
    GUIDrawObject* layout[kLayouts] = {};
    GUIMenu* triMenu = nullptr;
    GUIMenu* yesNoMenu = nullptr;
    GUIMenu* okMenu = nullptr;
    GUIDrawObject* triEntries[3] = {};
    GUIDrawObject* yesNoEntries[2] = {};
    GUIDrawObject* okEntry = nullptr;
    APIMenuPageImplementation* implementation = nullptr;
    int32_t menuKind = kMenuNone;
    int32_t promptFlags = kPromptsUnchanged;
    uint8_t ready = 0;

private:
    void PickEntries();
    GUIMenu* MenuOfKind() const;
    void ShowStep();
    void FocusStep();
};

// The list of save slots the player saves to or loads from.
class APISaveSlotsPage : public GUIPageHandler {
public:
    APISaveSlotsPage() : GUIPageHandler("SaveSlotsPage") {}
    int32_t GetTransition(int32_t state) override;
    // "play" titles the list, shows its prompts, puts a load's cursor on the
    // last-used slot and gives the slot menu the focus.
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    // Looks up the page (the skinned one when the flow is skinned) and its
    // clip, menus and title again; false when the page is missing.
    bool BindList();
    int32_t minusOne = -1;
    int32_t four = 4;
    uint32_t words[2] = {};
    int32_t minusOne2 = -1;
    GUIDrawObject* clip = nullptr;
    GameGUI::GUIText* title = nullptr;
};
// The slot menu and the save-options menu of the bound list.
extern GUIMenu* gAPISaveSlotsMenu;
extern GUIMenu* gAPISaveOptionsMenu;
// The slot menu's event functions: its count, one slot's texts, and its input.
int32_t APISaveSlots_OnGetCount(GUIObject* object, uint32_t code, void* data);
int32_t APISaveSlots_OnEntry(GUIObject* object, uint32_t code, void* data);
int32_t APISaveSlots_OnMenu(GUIObject* object, uint32_t code, void* data);
// The save-options row below the slot list: accept, back, and up to the list.
int32_t APISaveOptions_OnMenu(GUIObject* object, uint32_t code, void* data);

class APIPage_PressStartScreen : public GUIPageHandler {
public:
    APIPage_PressStartScreen() : GUIPageHandler("PressStartScreen") {}
    // "init" keeps the page and finds its menu, "time" is the start step,
    // "abouttoplay" ends the start-screen movie.
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    int32_t minusOne = -1;
    uint32_t words[2] = {}; // words[0]: the screen's state word
    GUIMenu* startScreenMenu = nullptr;
};

class APIPage_MainMenuScreen : public APIFlowPageHandler {
public:
    APIPage_MainMenuScreen() : APIFlowPageHandler("MainMenuScreen") {}
    enum Entry { kContinueGame, kNewGame, kFreePlay, kViewTrailer, kLoadGame, kOnlineGame, kOptions, kQuitGame, kEntries };
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    GUIMenu* menu = nullptr;
    GUIMenuEntry* entries[kEntries] = {};
};

class APIPage_NetworkMenuScreen : public APIFlowPageHandler {
public:
    APIPage_NetworkMenuScreen() : APIFlowPageHandler("NetworkMenuScreen") {}
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    int32_t one = 1;
    GUIMenu* menu = nullptr;
    GUIMenuEntry* quickPlay = nullptr;
    GUIMenuEntry* joinGame = nullptr;
};

class APIPage_AnimatingSaveLogo : public GUIPageHandler {
public:
    APIPage_AnimatingSaveLogo() : GUIPageHandler("AnimatingSaveLogo") {}
    GUIPage* logoPage = nullptr;
    GUIDrawObject* logo = nullptr; // "SaveLogoClip", played on its own while a save runs
    uint32_t takenOut = 0;         // the clip was taken out of the logo page
};

// The fade page is a clip of 30 frames: covered at 15, over at 30.
class APIMenuFadePageHandler : public GUIPageHandler {
public:
    APIMenuFadePageHandler() : GUIPageHandler("APIMenuFadePage") {}
    // "FadedIn" and "FadedOutEnd" send the fade event with 0 and 1.
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    GUIDrawObject* fadePoly = nullptr;
    GUIPage* shown = nullptr;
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
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    int32_t minusOne = -1;
};

class APIPage_Trailers : public APIFlowPageHandler {
public:
    APIPage_Trailers() : APIFlowPageHandler("TrailerPage") {}
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    GUIMenu* menu = nullptr;
};

class APIPage_LevelSelect : public APIFlowPageHandler {
public:
    APIPage_LevelSelect() : APIFlowPageHandler("LevelSelectPage") {}
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    GUIMenu* menu = nullptr;
};

// Prompt flags: bit 0 select, 1 cancel, 2 other, 3 adjust; 16 leaves them.
class APIMenuPromptsPageHandler : public GUIPageHandler {
public:
    enum Prompt { kSelect, kCancel, kOther, kAdjust, kPrompts };
    APIMenuPromptsPageHandler() : GUIPageHandler("PromptsPage") {}
    // Finds the four prompts below the page (the plain names when none of the "API" ones exist).
    void Bind();
    GUIDrawObject* promptClip = nullptr;
    GUIDrawObject* prompts[kPrompts] = {};
    int32_t promptFlags = 0;
};

// The page every message state and the save-slot list are shown on.
class APIMenuCompositePageHandler : public GUIPageHandler {
public:
    enum Mode : int32_t { kNone = 0, kMessage = 1, kSaveSlots = 2 };
    APIMenuCompositePageHandler() : GUIPageHandler("APIMenuComposite") {}
    int32_t GetTransition(int32_t state) override;
    // Gathers the message and save-slot clips under its "PageClip".
    void Bind();
    // "abouttoplay" shows the clips of the mode; every event goes on to the mode's page.
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    int32_t minusOne = -1;
    GUIDrawObject* pageClip = nullptr;
    GUIDrawObject* messageClip = nullptr;
    GUIDrawObject* slotClip = nullptr;
    GUIDrawObject* skinnedClip = nullptr;
    int32_t mode = kNone;
    int32_t pendingMode = kNone;
};

class APIPage_Options : public APIFlowPageHandler {
public:
    APIPage_Options() : APIFlowPageHandler("OptionsMenu") {}
    void Handle(GUIDrawObject* object, uint32_t code, void* data) override;
    GUIMenu* menu = nullptr;
    GUIMenuEntry* video = nullptr;
    GUIMenuEntry* effects = nullptr;
    GUIMenuEntry* controls = nullptr;
    int32_t subPage = 0; // for the options sub-page: 0 controls, 1 video, 2 effects
};

constexpr int kPageCount = 15;
constexpr int kStateCount = 31;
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
    // Once per frame: the save's step, the composite's mode, the request.
    void Update(ThingProcessData* data, const int32_t* registration, int32_t parameter) override;
    // The state table's handlers and the pages' objects, once the GUI files are read.
    void BuildPages();
    // Adds the handlers to the pages' handler list and registers the flow's GUI functions.
    void RegisterPageHandlers();
    // Appends the splash page's handler to the play engine's list unless it is listed.
    void ListSplashHandler();
    // Back to no state; every slot cleared and the fade page shown from frame 0.
    void Reset();
    // Where many pages leave to: the warning, the main menu, the device change or none.
    int32_t ReturnState() const;
    // Imposes the flow's own state (priority 0, not pausing) when it is not imposed.
    void ImposeState();
    void SetSkinned(uint8_t skinned) { skinFlag = skinned; }
    // Takes the save logo out of the system page.
    void TakeOutLogo();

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
    // 0 none, 1 start-up check and load, 2 create save data, 3 save, 4 load,
    // 6 the external save utility, 7 play without saving.
    int32_t saveOperation = 0;
    GUIPageHandler* requestedPagePointer = nullptr;
    uint8_t byte1 = 0; // the HUD's byte
    uint32_t word1 = 0;
    uint8_t byte2 = 0;
    uint32_t word2 = 0;
    int32_t pendingPage = -1; // the state the fade brings back
    GUIPage* fadeClip = nullptr;
    uint8_t skinFlag = 0;
    PageCollection* frontEndCollection = nullptr;
    uint8_t deviceChanged = 0;
    ImposedState* imposedState = nullptr;
    // The message states' pages, owned by the flow.
    APIMenuPageImplementation* implementations[kStateCount] = {};
    // The handler of the current state (null when none).
    GUIPageHandler* CurrentHandler() const
    {
        return currentPage >= 0 && currentPage < kStateCount ? pages[currentPage] : nullptr;
    }
    // The current handler's result (the composite and the message page give their page's).
    int32_t CurrentResult() const;
    void SetCurrentResult(int32_t value);
    // The game leaves the front end (with or without saving).
    void StartGame();
    // The main menu's new game: through the save checks when saving is possible.
    void NewGame();
};

// Sends the event to the framework's listeners (nothing without a framework).
void SendToFramework(uint32_t type, FrameworkEventData* data);

// The framework's GUI functions and the flow's handlers, once the GUI exists.
void RegisterGUICallbacks();

// Binds the flow's page handlers to their GUI pages once the system menu
// file has loaded.
void APIMenuFlow_BuildPages(APIMenuFlow* flow);

// Opens (1) or closes (0) the controls menu.
void SetControlsMenuOpen(APIMenuFlow* flow, int32_t open);
// Shows the flow's prompts page with the prompts of the flag bits (bit 0
// select, 1 cancel, 2 other, 3 adjust).
void ShowPrompts(int32_t flags);

} // namespace FrameworkAPIMenu

extern FrameworkAPIMenu::APIMenuFlow* gAPIMenuFlow;

struct RyGScene;
struct RyPostEffectSet;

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

    // The marker sets read from the title scene: camera position and target,
    // the clip's centre and scale (x, y, 1).
    static constexpr int kMarkerSets = 5;
    float cameraPositions[kMarkerSets][4] = {};
    float cameraTargets[kMarkerSets][4] = {};
    float centres[kMarkerSets][4] = {};
    float clipScales[kMarkerSets][4] = {};
    uint8_t groupShown = 0;   // the page's clip is in the 3-D group
    int32_t cameraSet = -1;   // the marker set the camera was last sent to
    uint8_t cameraDepth = 0;  // ... with depth of field
    // The system menu's page the group was made on, its clip, the group (the
    // page's "APIMenuCam" owns it) and the GUI's menu camera; null: none.
    GUIDrawObject* page = nullptr;
    GUIDrawObject* pageClip = nullptr;
    GUIDrawObject* group = nullptr;
    GUIDrawObject* menuCamera = nullptr;
    // The title scene the markers were read from, the "DepthOfField" post
    // effect last found (null: none) and the view last handed to the camera.
    RyGScene* titleScene = nullptr;
    RyPostEffectSet* depthOfField = nullptr;
    float view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

class GameFrontend : public IFrameworkEventListener {
public:
    GameFrontend();
    ~GameFrontend() override;
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override;

    SaveGameUISkinning skinning;
    uint32_t word = 0;
    uint8_t controlsMenuOpen = 0;
    uint8_t menuFlag = 0; // cleared when the system menu reaches page 4 or is closed
};

extern GameFrontend* gGameFrontend;

// What the front end's listeners reach in the game (null: skipped; the
// skinning is off without its enable query).
struct GameFrontendHooks {
    void (*openControllerPrompt)(int32_t a, int32_t b, int32_t c, int32_t d);
    bool (*skinningEnabled)();
    // The game's side of showing the title: the world's level scene and its
    // cutscene (the title-tech scene and the depth of field are the skin's own).
    void (*showScenes)(int32_t titleShown);
};
extern GameFrontendHooks gGameFrontendHooks;

// One marker set from its points (at least three: the clip's two corners and
// the camera position; a fourth is the camera target).
void SaveSkin_SetMarkers(SaveGameUISkinning* skinning, int32_t set, const float (*points)[3], int32_t count);
// The marker sets from the title scene's point lists "SaveCameraMarkers0"
// to "SaveCameraMarkers4", stopping at the first missing one (or one with
// fewer than three points); the sets not read keep their values. The number read.
struct RyGScene;
int32_t SaveSkin_ReadMarkers(SaveGameUISkinning* skinning, RyGScene* titleScene);
// Moves the page's clip into the group (show) or back onto its page; whether
// it was in the group. Nothing without a group.
int32_t SaveSkin_ShowGroup(SaveGameUISkinning* skinning, int32_t show);
// On the system menu's current page: a group named "group" under its
// "APIMenuCam" (the one made before when it is still there), the page's
// "PageClip" moved into it. False when the page lacks either.
bool SaveSkin_CreateGroup(SaveGameUISkinning* skinning);
// After the title scene is loaded, with skinning on: the group, the marker
// sets and the GUI's "APIMenuCam".
void SaveGameUISkinning_Setup(SaveGameUISkinning* skinning, RyGScene* titleScene);
// n: -2 nothing, -1 hide the group, 0..4 show it at that marker set.
void SaveSkin_SetCamera(SaveGameUISkinning* skinning, int32_t set, int32_t depthOfField);

// The scene table slot of "titles_tech", found at the skin's set-up (-1: none).
extern int32_t gSaveSkinTitleScene;
// Whether the title-tech scene's slot is visible.
bool SaveSkin_TitleShown();
// The title-tech scene visible exactly when shown (the game's level scene and
// cutscene through its hook), and the "DepthOfField" post effect of the
// title-tech scene's container found and switched on exactly when not shown.
void SaveSkin_ShowScenes(SaveGameUISkinning* skinning, int32_t titleShown);
// The post-effect object named "DepthOfField" among the post effects of the
// scene slot's level container; null when there is none.
RyPostEffectSet* SaveSkin_FindDepthOfField(int32_t sceneSlot);
// The group at the set's centre and clip scale; the current view moved to the
// set's camera position and turned toward its target becomes the menu
// camera's view, with the depth-of-field parameters when asked and found.
void SaveSkin_PlaceCamera(SaveGameUISkinning* skinning, int32_t set, int32_t depthOfField);
// Each frame: the markers read again and the skin's view handed to the menu camera.
void SaveSkin_UpdateCamera(SaveGameUISkinning* skinning);
// Rotation rows turned toward the target from the matrix's own position,
// keeping the matrix's up row as the up hint (world up when it is degenerate).
void SaveSkin_LookMatrix(float matrix[16], const float target[3]);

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

// The start-up warning shown before the game starts (-1 none).
extern int32_t gAPIStartupWarning;
// Set (1) when quitting went to the splash page; -1 at start.
extern int32_t gAPIQuitThroughSplash;
// The engine's front-end GUI switch: the game runs its own front end.
extern uint8_t gEngineFrontEndGUI;
// The least time the saving page stays up, in seconds.
extern float gAPISavingMinimumTime;

// The press-start state: ready once the front-end movie has ended.
extern uint8_t gPressStartReady;
extern uint8_t gPressStartBytes[2];
extern uint8_t gFrontEndMoviePlaying;

// The front-end routines of the press-start page.
void PressStartScreen_SendMovieStart();
void PressStartScreen_EndMovie();
