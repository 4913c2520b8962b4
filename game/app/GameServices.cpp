#include "game/app/GameServices.h"

#include "game/camera/CameraSteps.h"
#include "game/chartypes/CharRecords.h"
#include "game/cutscenes/StartUpCutscene.h"
#include "game/front-end/AreaLoading.h"
#include "game/front-end/FrontEndSteps.h"
#include "game/gizmos/GizmoSteps.h"
#include "game/app/NeighbourSteps.h"
#include "game/levels/SuperCounter.h"
#include "game/extras/Extras.h"
#include "game/front-end/LoadingCauldron.h"
#include "game/controls/PadJoin.h"
#include "game/app/Pause.h"
#include "game/app/PlayFrameSteps.h"
#include "game/sound/GameMusic.h"
#include "game/hud/KuboapiText.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/gui/GUIThing.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "platform/foundation/system/OpenGLHooks.h"
#include "platform/foundation/system/Pending.h"
#include "platform/shell/CMacGame.h"
#include "platform/shell/KDBMac.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/ry3d/ryqfonttext.h"
#include "ry2api/ry3d/ryrenderlock.h"
#include "ry2api/ry3d/ryviewstack.h"
#include "ry2api/rycore/PC/bgproc_pc.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "game/displays/InteractiveDisplayManager.h"

namespace {

// The framework's OpenGL context, as the caller gets it with the render
// lock: the render thread holds it between frames, so outside the lock it
// may be current nowhere.
int32_t FrameworkHasGLContext()
{
    RyRenderLock();
    const bool has = GetCurrentGLContext() != nullptr;
    RyRenderUnlock();
    return has ? 1 : 0;
}
// The movie is drawn with the context the application recorded: it is
// handed over first.
void PlayLogoMovie(const char* name)
{
    if (CMacGame* game = CMacGame::GetInstance()) {
        RyRenderLock();
        game->RecordGLContext();
        RyRenderUnlock();
    }
    KDBMac::PlayMovie(name);
}

} // namespace

GameServices GameServices_Defaults()
{
    GameServices s{};
    s.frameworkHasGLContext = FrameworkHasGLContext;
    s.playLogoMovie = PlayLogoMovie;
    return s;
}

GameServices gGameServices = GameServices_Defaults();
