#pragma once

#include "host/cf/MacTypes.h"
#include "platform/shell/ApplicationEvents.h"
#include "platform/foundation/files/CFile.h"
#include "platform/foundation/files/CMacFilePath.h"
#include "platform/foundation/strings/CString.h"
#include "platform/foundation/system/CMsgBroadcaster.h"
#include "platform/media/display/DisplayManager.h"
#include "platform/shell/CGameRanger.h"
#include "platform/shell/DisplaySettings.h"

#include <map>
#include <vector>

struct OpaqueWindowPtr;
typedef OpaqueWindowPtr* WindowRef;

class COpenGLContext;
class COptionsDialog;
class COptionsPanel;
class CAdvancedOptionsPanel;
class CSplashWindow;
class CImage;

UInt32 GetGameSelected();
void SetGameSelected(UInt32 value);

// Start-up statuses of the shell's own steps.
enum : OSStatus {
    kStartupRefused = -27,  // a refused check or a cancelled options dialog
    kStartupQuit = -128,    // the updater asked to quit, or permission repair was declined
};

// The application: one object per process, built by main. Running it is a
// fixed chain of start-up steps (each a virtual operation returning 0 to go
// on), the main event loop whose first timer calls the game's entry function,
// and the shutdown operations, which run whatever start-up did. The port's
// game class overrides the operations that make this game; everything else
// reaches the object through GetInstance.
class CMacGame : public CMsgListener {
public:
    // The display mode the shell records: refresh rate, height, width, depth.
    struct DisplayModeState {
        float refresh = 0;
        SInt32 height = 0;
        SInt32 width = 0;
        SInt32 depth = 0;
    };
    // What CaptureDisplays keeps for ReleaseDisplays.
    static constexpr size_t kDisplaySaveAreaSize = 64;

    typedef void (*FunctionProperty)();

    CMacGame();
    ~CMacGame() override;
    CMacGame(const CMacGame&) = delete;
    CMacGame& operator=(const CMacGame&) = delete;

    // The single instance; null before construction and after destruction.
    static CMacGame* GetInstance();

    // Start-up, the main loop and shutdown; 0 after a normal end of the main
    // loop, else the status of the step that stopped start-up.
    OSStatus Run();

    CGameRanger& GetGameRanger() { return fGameRanger; }
    WindowRef GetMainWindow() const { return fMainWindow; }
    COpenGLContext* GetGLContext() const { return fGLContext; }
    bool IsFullScreen() const { return fFullScreen; }
    // Stores the framework's current OpenGL context (the game's first screen is up).
    void RecordGLContext();

    // The base table, asked directly (the constructor cannot use the virtual query).
    static const char* GetBaseStringProperty(UInt32 code);
    static SInt32 GetBaseIntProperty(UInt32 code);

    // CMsgListener.
    void ListenToMessage(UInt32 message, void* parameter) override;

    virtual CString GetVersionTitle();
    virtual void GetBuildInfo(const CString& label, std::vector<CString>* lines);
    virtual void ReadBuildTagFile(const CFile& file, std::vector<CString>& lines, const CString& prefix);
    virtual FunctionProperty GetFunctionProperty(UInt32 code);
    virtual const char* GetStringProperty(UInt32 code);
    virtual SInt32 GetIntProperty(UInt32 code);
    virtual void SetFullScreen(bool fullScreen);
    virtual void ReadDisplaySettings(DisplaySettings& settings, const CString& suffix);
    virtual void WriteDisplaySettings(const DisplaySettings& settings, const CString& suffix);
    virtual void CaptureDisplays();
    virtual void ReleaseDisplays();
    virtual void SetGamma(float gamma);
    virtual void WriteDefaultDisplaySettings(bool reset);
    virtual CFile GetSupportFolder(const CString& name, bool create);
    virtual CFile GetResourcesFolder(const CString& name, bool create);
    virtual std::vector<CString> GetPreferencesFiles();
    virtual std::vector<CString> GetTestPanelOptions();
    virtual CAdvancedOptionsPanel* NewAdvancedOptionsPanel(WindowRef window, const Rect& bounds);
    virtual void AddAdvancedOptions(COptionsPanel* panel);
    virtual const char* GetAdvancedOptionsKey();
    virtual void AddGameOptions(COptionsPanel* panel);
    virtual void PumpWhileSplash();
    virtual bool IsQuitAllowed();
    virtual bool SetQuitAllowed(bool allowed);
    virtual bool GetPauseOnSuspend();
    virtual CString GetDeveloperWarning();
    virtual void OpenHelpPage();
    virtual SInt32 GetDeliveryType();
    virtual std::vector<CString>& GetAboutLines();
    virtual std::vector<CString>& GetDocumentationList();
    virtual CString GetUpdateFeedBase();
    virtual CString GetUpdateFeedName();
    virtual void OpenDocument(const CFile& file);
    virtual CFile GetSubfolder(const CString& name, const CString& subname, bool create);
    // A renderer the product refuses on the systems between the bounds
    // (0xFFFFFFFF: no bound on that side).
    struct RendererBlacklistEntry {
        UInt32 rendererID = 0;
        UInt32 lowestSystem = 0xFFFFFFFF;
        UInt32 highestSystem = 0xFFFFFFFF;
    };
    virtual void DisplayCheckHook(std::vector<RendererBlacklistEntry>& blacklist);
    virtual bool FillNameMap(CMacFilePath::NameMap& map);
    virtual bool FillExtensionMap(CMacFilePath::NameMap& map);
    virtual bool FillPathMap(CMacFilePath::NameMap& map);
    virtual bool FillFolderLinks(CMacFilePath::NameMap& map);
    // The items to make writable: path below the root folder (colon form) to chmod mode.
    virtual bool PermissionRepairHook(std::map<CString, CString>& items);
    virtual OSStatus PrepareSettings();
    virtual OSStatus MountDataImage();
    virtual OSStatus MergeDefaultSettings();
    virtual OSStatus InstallMenuBar();
    virtual OSStatus ApplyGameCommandLine();
    virtual OSStatus OpenExtraResources();
    virtual OSStatus InitLanguage();
    virtual OSStatus SelectDisplayAndShowOptions();
    virtual void WriteGameVersion();
    virtual COptionsDialog* BuildOptionsDialog();
    virtual OSStatus CheckSystem();
    virtual OSStatus RunUpdater();
    virtual OSStatus ReadSuspendOptions();
    virtual OSStatus LinkFolders();
    virtual OSStatus RepairPermissions();
    virtual OSStatus StartupHook();
    virtual OSStatus RegisterDisplayModule();
    virtual OSStatus CheckDisplaySetup();
    virtual OSStatus CheckDesktopResolution();
    virtual OSStatus CheckVideoMemory(const CDisplayRef& display);
    virtual OSStatus CheckDisplayExtra(const CDisplayRef& display);
    virtual OSStatus ResetVBOSetting();
    virtual OSStatus SetMouseModifiers();
    virtual OSStatus ConnectLauncherLobby(CGameRanger& launcher);
    virtual OSStatus PauseOtherApplications();
    virtual OSStatus OnQuitCommand();
    virtual SInt32 OnSuspendEvent();
    virtual SInt32 OnResumeEvent();
    virtual bool IsDisplayModeAllowed(SInt32 width, SInt32 height);
    virtual bool IsDepthAllowed(SInt32 depth);
    virtual bool IsDisplayModeAllowedAlt(SInt32 width, SInt32 height);
    virtual bool IsDepthAllowedAlt(SInt32 depth);
    virtual bool IsAntialiasLevelAllowed(SInt32 level);
    virtual void ShowSplash();
    virtual void CloseSplash();
    virtual void CallGameEntry();
    virtual void OnResume(bool displayChanged);
    virtual void OnSuspend();
    virtual bool CanQuit();
    virtual void SetCursorCaptured(bool captured);
    virtual void OnLanguageChanged();
    virtual void OnShutdownBegin();
    virtual void RestoreDisplaysAtExit();
    virtual void OnDisplaysRestored();
    virtual void ExitQuickTime();
    virtual void CloseResourceFile();
    virtual void ShutdownCleanup();
    virtual void TakeScreenshot();
    virtual void PlayShutterSound();
    virtual void ShowGameInDockTile();
    virtual bool IsBuildWithinLimit();

    // The options dialog under the names its panels use.
    COptionsDialog* CreateOptionsDialog() { return BuildOptionsDialog(); }
    OSStatus RunOptionsDialogStep() { return SelectDisplayAndShowOptions(); }
    COptionsPanel* CreateAdvancedPanel(WindowRef window, const Rect& bounds);
    void AdvancedPanelCreated(COptionsPanel* panel) { AddGameOptions(panel); }
    virtual void DebugPanelCreated(COptionsPanel* panel);
    virtual void TestingPanelCreated(COptionsPanel* panel);
    // Keeps the current display's gamma table once.
    virtual void SaveDisplayGamma();
    // The selectable games; empty by default.
    virtual const std::vector<CString>* GetGameList();
    // Previews every alert of the two alert tables ('erst', 'gert').
    void TestErrorAlerts();
    void PreviewAlerts() { TestErrorAlerts(); }
    SInt16 ShowAlert(SInt32 code, const CString& first, const CString& second)
    {
        return ShowErrorAlert(code, first, second);
    }
    // The display mode in the settings under the name suffix; the refresh
    // word is 16.16 fixed point.
    void ReadDisplayMode(DisplayModeSpec& spec, const CString& suffix);
    void WriteDisplayMode(const DisplayModeSpec& spec, const CString& suffix);
    SInt32 GetNumberProperty(UInt32 code) { return GetIntProperty(code); }
    FunctionProperty GetPointerProperty(UInt32 code) { return GetFunctionProperty(code); }
    CString GetVersionString() { return GetVersionTitle(); }
    void GetVersionDetails(const CString& name, std::vector<CString>* lines) { GetBuildInfo(name, lines); }
    std::vector<CString>& GetDocuments() { return GetDocumentationList(); }
    std::vector<CString> GetRelaunchOptions() { return GetTestPanelOptions(); }
    SInt32 ReadGameSelected() { return SInt32(GetGameSelected()); }
    void WriteGameSelected(SInt32 game) { SetGameSelected(UInt32(game)); }
    CString GetCurrentLanguage() { return GetLanguageSetting(); }
    std::vector<CString> GetLanguageList() { return GetLanguageNames(); }
    SInt32 GetLanguageId(const CString& name) { return FindLanguageIndex(name); }
    bool IsStartedByLauncher() const { return fGameRanger.IsLaunchedByLauncher(); }
    bool IsAppStoreEdition() { return GetDeliveryType() == 2; }
    // The video panel's filters, over the shell's operations; the flag asks
    // for the second display's.
    static bool FilterDisplayMode(SInt32 width, SInt32 height, bool flag);
    static bool FilterDepth(SInt32 depth, bool flag);
    static bool FilterAntialiasLevel(SInt32 level);

    // The application's events. The handler installed on the event loop
    // passes events to HandleCarbonEvent while the instance exists.
    static OSStatus CarbonEventHandler(const host::events::LoopEvent& event, void* userData);
    OSStatus HandleCarbonEvent(const host::events::LoopEvent& event);
    OSStatus HandleAppActivated();
    OSStatus HandleAppDeactivated();
    OSStatus HandleWindowMenuCommand(const HICommand& command);
    // The event types the application handler takes.
    const CCarbonEventSpecList& GetEventSpecs() const { return fEventSpecs; }
    // Opens each document of an open-documents request; noErr, or the first
    // item's error.
    OSStatus OpenDocumentsHandler(const std::vector<CFile>& documents);
    // The About box with the version title and the about lines.
    OSStatus ShowAboutBox();

    // The engine has created the game's window.
    void AttachMainWindow(WindowRef window, bool center);
    void PlaceMainWindow(bool center);
    // Whether the next windowed placement is the first (process-wide).
    static void ResetFirstPlacement();

    // Shows alert code (below 1000 the framework's table, else the game's at
    // code - 1000) with one major and one minor parameter; the button pressed.
    SInt16 ShowErrorAlert(SInt32 code, const CString& first, const CString& second);
    // True when required is 0 or actual reaches it; else shows the alert.
    bool CheckMinimum(UInt32 actual, UInt32 required, SInt32 code, bool asVersion);

    // The software-update check of the start-up chain.
    OSStatus CheckForUpdates(bool forced);

    // The chosen language index as decimal text, and the localised name of
    // the current language.
    CString GetLanguageSetting();
    CString GetCurrentLanguageName();
    // Rows index + 1 of the language-name lists: the localisation names and
    // the names shown to the user.
    CString GetLanguageName(SInt32 index);
    CString GetLanguageDisplayName(SInt32 index);
    // The index of a localisation name; -1 when it is not listed.
    SInt32 FindLanguageIndex(const CString& name);
    // The index of the user's preferred localisation as decimal text.
    CString GetPreferredLanguage(bool usePreferred);
    // Stores the chosen language (999 follows the system) and reopens the
    // localised resources; nothing in a Japanese-only build.
    void SetLanguage(const CString& index);

    // The selectable languages' names in the options dialog's order.
    std::vector<CString> GetLanguageNames();

    // The short version of 'vers' 1; empty without one.
    CString GetShortVersionString();
    // The delivery type with 3 and 4 shown as 0.
    SInt32 GetReportedDeliveryType();
    // Writes the image into the screenshot folder.
    static void SaveScreenshot(CImage* image);

    // Settings and folders.
    CFile GetUserSupportFolder(const CString& name, bool create);
    void WriteSettingDWORD(const CString& name, UInt32 value);
    UInt32 ReadSettingDWORD(const CString& name);
    // Preference callbacks of the software updater: type 0 a string (CFString),
    // 1 a DWORD, 2 binary data (CFData), 3 a double; a null value deletes.
    static void SetPreference(const char* name, SInt32 type, const void* value);
    static bool GetPreference(const char* name, SInt32 type, void* result);

    // The data image and the data folder.
    CFile AttachDataImage(const CString& name, UInt32 checksum);
    // The colon path of the data folder the folder set-up found; empty when none.
    const CString& GetDataPath() const { return fDataPath; }
    const std::vector<CString>& GetMountedImages() const { return fMountedImages; }

    // The build number of the installed data ('dbtf'); 0 when unknown.
    UInt32 GetDataBuildNumber();
    bool IsVersionChanged() const { return fVersionChanged; }

protected:
    // The application's event handlers (the first half of MountDataImage).
    OSStatus InstallEventHandlers();
    // The folder set-up of MountDataImage.
    void SetUpDataFolders();

protected:
    CGameRanger fGameRanger;
    WindowRef fMainWindow = nullptr;
    Rect fSavedDisplayBounds = {0, 0, 0, 0};
    bool fDisplaysCaptured = false;
    UInt8 fDisplaySaveArea[kDisplaySaveAreaSize];
    bool fGammaAdjusted = false;
    double fGamma = 1.0;
    DisplayModeState fModeAtSetup;
    DisplayModeState fModeBeforeSwitch;
    Point fSavedMousePosition = {0, 0};
    bool fCaptureMouse = false;
    bool fKeepCursorHidden = false;
    SInt16 fResourceFile = -1;
    bool fSuspended = false;
    bool fFullScreen = true;
    bool fCommandKeyAtLaunch = false;
    bool fVersionChanged = false;
    bool fUseUpdater = true;
    bool fPauseITunes = false;
    bool fSetIChatAway = false;
    bool fQuitAllowed = true;
    CString fIChatAwayMessage;
    std::vector<CString> fMountedImages;
    CString fDataPath;
    CSplashWindow* fSplashWindow = nullptr;
    bool fBeep = true;
    GammaTable fSavedGammaTable{};
    CCarbonEventSpecList fEventSpecs;
    host::events::HandlerId fEventHandler = 0;
    COpenGLContext* fGLContext = nullptr;

    friend class CMacGameTestAccess;
};

// The options dialog's selected game, under the single application's Setup key.
UInt32 GetGameSelected();
void SetGameSelected(UInt32 value);
// The running version: the first four bytes of 'vers' 1, little-endian; 0 without one.
UInt32 GetRunningGameVersion();
