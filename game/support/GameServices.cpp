/*
 * Builds the table of function pointers through which the game core calls its neighbours, and
 * defines the shared gGameServices with those entries. Some entries point straight at a
 * neighbour's routine, others at small local functions that give it the signature the table asks
 * for. Callers go through the table at the time of each call, so replacing an entry takes effect
 * from the next call on. GameServices_Defaults builds a fresh table each time and leaves the
 * shared one alone, which lets a caller restore it by assigning the result.
 */
#include "game/support/GameServices.h"

#include "game/camera/CameraSteps.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/support/SupportSteps.h"
#include "game/levels/SuperCounter.h"
#include "game/support/Extras.h"
#include "game/support/GameMusic.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "platform/foundation/system/Pending.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryfile/rypakfile.h"

namespace {

void WorldMapUpdate(KuboGameThing*) { PENDING("WorldMap_Update"); }
void LoadingScreenUpdate(KuboGameThing*, int32_t) { PENDING("LoadingScreen_Update"); }
void FrontEndAreaStart(KuboGameThing*) { PENDING("FrontEnd_AreaStart"); }
void PadsCheckPorts() { PENDING("GamePads_CheckPorts"); }
void PauseBegin(int32_t, uint8_t) { PENDING("Pause_Begin"); }
void PauseEnd(int32_t, int32_t) { PENDING("Pause_End"); }
int32_t IntroMusicReady()
{
    PENDING("GameMusic_IntroReady");
    return 0;
}
int32_t RequestSave()
{
    PENDING("FrameworkSave::RequestKind3");
    return 0;
}
void GuiSetLanguagePlatform(int32_t, int32_t) { PENDING("PlayEngine::SetLanguagePlatform"); }
void GuiStartPage(const char*, int32_t, int32_t, int32_t, int32_t) { PENDING("PlayEngine::StartPage"); }
int32_t FrameworkHasGLContext()
{
    PENDING("Framework_HasGLContext");
    return 0;
}
int32_t LoadingIconDrew()
{
    PENDING("GameLoadingIcon::Draw");
    return 0;
}
void DrawLoadingText(int32_t, float, int32_t) { PENDING("GUIText_PrintAlpha"); }
// The entry takes the job alone, so the other three arguments are fixed here as null, null and 0.
// A caller that needs to hand data along with its job cannot do so through this entry.
void BgProcPost(void (*job)(RyBgProcMessage*)) { RyBgProcPost(job, nullptr, nullptr, 0); }
// gSoundSystem is read when the entry is called, not when the table is built, so the table may be
// filled before the sound system is set.
void RequestResidentSamples() { RySoundRequestResidentSamples(gSoundSystem); }
void* GuiLoadPageCollection(const char*)
{
    PENDING("GameGUIThing::LoadPageCollection");
    return nullptr;
}
StartupCutscene* CreateStartupCutscene(const char* path) { return StartUpCutscene_Create(path); }
// Narrows the pak loader to the three arguments the core supplies. The cursor goes on by address,
// so the loader works on the caller's own pointer and not on a copy.
RYPAKFILE* PakLoadStatic(const char* path, uint8_t** cursor, uint8_t* end)
{
    // The last three arguments are the same for every load made through the table; a load that
    // needs others has to call RyPakLoadStatic itself.
    return RyPakLoadStatic(path, cursor, end, 16, nullptr, 0);
}

void BeginPlayerDrawPass() { PENDING("Render_BeginPlayerPass"); }
void DrawCameraView(const RYCAMERA*) { PENDING("Render_DrawCameraView"); }

} // namespace

// Returns the table by value and changes nothing shared. An entry replaced in gGameServices stays
// replaced until someone assigns this result, or the single entry, back.
GameServices GameServices_Defaults()
{
    // The braces clear the members that have no initialiser of their own, so an entry not assigned
    // below starts as null and not as a random address. HookTables can then report it by name for
    // as long as it stays null, provided its row lists the entry.
    GameServices s{};
    // A plain function pointer accepts only a function with the same parameters and result.
    // Routines that match go in directly, as here; one with extra parameters, such as
    // RyBgProcPost, goes in through its local adapter. A new entry needs its assignment here to be
    // filled from the start.
    s.extrasMaskFlags = Extras_MaskFlags;
    s.extrasIsOn = Extras_IsOn;
    s.superCounterParseLine = SuperCounter_ParseLine;
    s.musicFindTrack = GameMusic_FindTrack;
    s.worldMapUpdate = WorldMapUpdate;
    s.loadingScreenUpdate = LoadingScreenUpdate;
    s.frontEndAreaStart = FrontEndAreaStart;
    s.padsCheckPorts = PadsCheckPorts;
    s.padsDropInTest = GamePads_CanPlayerJoin;
    s.cameraResetForPlay = GameCam_ResetForPlay;
    s.pauseBegin = PauseBegin;
    s.pauseEnd = PauseEnd;
    s.introMusicReady = IntroMusicReady;
    s.gizmosRefusePause = Gizmos_RefusePause;
    s.systemMenuResult = SystemMenu_Result;
    s.requestSave = RequestSave;
    s.guiSetLanguagePlatform = GuiSetLanguagePlatform;
    s.guiStartPage = GuiStartPage;
    s.frameworkHasGLContext = FrameworkHasGLContext;
    s.playLogoMovie = KDBMac::PlayMovie;
    s.loadingIconDrew = LoadingIconDrew;
    s.drawLoadingText = DrawLoadingText;
    s.bgProcPost = BgProcPost;
    s.requestResidentSamples = RequestResidentSamples;
    s.guiLoadPageCollection = GuiLoadPageCollection;
    s.createStartupCutscene = CreateStartupCutscene;
    s.fileSize = RyFilePathSize;
    s.pakLoadStatic = PakLoadStatic;
    s.pakRelease = RyPakRelease;
    s.beginPlayerDrawPass = BeginPlayerDrawPass;
    s.drawCameraView = DrawCameraView;
    return s;
}

// Filled by a function call while the program's globals are initialised. The order of such
// initialisers between source files is not fixed, so another global's constructor must not count
// on the entries being set yet.
GameServices gGameServices = GameServices_Defaults();
