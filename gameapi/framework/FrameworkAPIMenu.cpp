/*
 * Moves the system menu from page to page and gives the save pages a camera view taken from
 * markers in the title scene. A page change is a request kept in requestedPage. ApplySelection
 * takes it, and StartFadeTransition may first park it in pendingPage until the fade event hands it
 * back for another pass. A page taken directly is announced with kEventMenuStateEntered, from
 * which SaveGameUISkinning picks a marker set and places the group and camera that
 * SaveGameUISkinning_Setup found. The press-start routines set movieEnded, which turns menu fades
 * off, limits which pages impose a state and lets the skin act.
 */
#include "gameapi/framework/FrameworkAPIMenu.h"

#include "ry2api/rycore/ryframeworkwords.h"

#include "gameapi/framework/FrameworkEngine.h"
#include "gameapi/framework/FrameworkSystemPages.h"
#include "gameapi/framework/FrameworkWorldDraw.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/framework/FrameworkListOps.h"
#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObject.h"
#include "gameapi/gui/GUIMenu.h"
#include "gameapi/gui/GUIString.h"
#include "gameapi/gui/PlayEngine.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/lights/PostEffectObjects.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryscenequery.h"
#include "ry2api/rycore/ryaccessors.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/levels/LevelContainer.h"

#include <cmath>
#include <cstdio>
#include <cstring>

FrameworkAPIMenu::APIMenuFlow* gAPIMenuFlow = nullptr;
GameFrontend* gGameFrontend = nullptr;

namespace FrameworkAPIMenu {

APIMenuFlow::APIMenuFlow() : IFrameworkEventListener(0x1040000, 0)
{
    thingFlags |= kThingRunsUnderPages;
    // Set before the dispatch, so a listener of kEventMenuFlowExists already finds the flow
    // through the global.
    gAPIMenuFlow = this;
    if (gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventMenuFlowExists, &gFrameworkEventData);
}

APIMenuFlow::~APIMenuFlow()
{
    APIMenuFlow_DeleteImplementations(this);
    // The pages' handler list must not keep the flow's members.
    for (int i = 0; i < kPageCount; ++i)
        for (GUIPageHandler* h = gGUIPageHandlers.First(); h; h = CSListHeader<GUIPageHandler>::Next(h))
            if (h == Page(i)) {
                // The search stops right after the unlink, so Next is not asked of a handler that
                // has just left the list.
                gGUIPageHandlers.Unlink(h);
                break;
            }
    // The framework goes: its own state leaves the list quietly.
    if (imposedState && gGameFramework) {
        // The list and its current pointer must let go of the state before the delete, or the
        // framework would keep a dangling pointer. The -1 is the value ApplySelection writes when
        // no state is imposed.
        FrameworkImpose& impose = gGameFramework->impose;
        if (impose.current == imposedState)
            impose.current = nullptr;
        impose.states.Unlink(imposedState);
        imposedState->ownerSlot = nullptr;
        delete imposedState;
        g_frameworkMenuState = -1;
    }
    // Another flow may have taken the global since, so it is cleared only while it still names
    // this one.
    if (gAPIMenuFlow == this)
        gAPIMenuFlow = nullptr;
}

int32_t APIMenuFlow::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    (void)event;
    if (type == kEventSaveSystemNotice) {
        ImposeState();
        TakeOutLogo();
    } else if (type == kEventMenuFade) {
        // The parked state becomes the request again, so ApplySelection runs a second time for it.
        // A request made during the fade wins over the parked one, which is then dropped; a parked
        // page 1 is the exception and replaces it.
        if (pendingPage != -1 && (requestedPage == -1 || pendingPage == 1)) {
            requestedPage = pendingPage;
            requestedPagePointer = pendingPage >= 0 && pendingPage < kPageArraySize ? pages[pendingPage] : nullptr;
        }
        pendingPage = -1;
    }
    return 1;
}

void SendToFramework(uint32_t type, FrameworkEventData* data)
{
    if (gGameFramework)
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, type, data);
}

// Returns true when the change has to wait, with the wanted state in pendingPage. Example: page 3,
// whose handler answers 0 for its transition, is asked for at frame 0, so the fade starts and 3 is
// parked. When the event brings 3 back with the clip at frame 15, neither case applies, the result
// is false and the caller shows page 3.
bool APIMenuFlow::StartFadeTransition(GUIPageHandler* handler, int32_t r)
{
    // Without a fade page every change is direct.
    if (!gGameFramework || !gGameFramework->menuFade || gGameFramework->movieEnded || !fadeClip)
        return false;
    const int32_t f = int32_t(fadeClip->CurrentFrame());
    // Phase 0 is frame 0, 1 is frames 1 to 14, 2 is exactly frame 15, 3 is frames 16 to 29 and 4
    // is frame 30 onwards. A new fade starts only in phase 0 or 4, so a running one is not
    // restarted.
    const int32_t phase = f == 0 ? 0 : (f < 15 ? 1 : (f == 15 ? 2 : (f < 30 ? 3 : 4)));
    // States 0, 5 and 10 are held back once more at the covered frame: the clip is sent on, and
    // the state waits for the next fade event.
    const bool mid = (r == 0 || r == 5 || r == 10) && phase == 2;
    if (handler && handler->GetTransition(r) == 0 && (phase == 0 || phase == 4)) {
        pendingPage = r;
        requestedPage = 1;
        requestedPagePointer = pages[1];
        PlayEngine::DoPageAction(fadeClip, 1);
        return true;
    }
    if (!mid)
        return false;
    pendingPage = r;
    requestedPage = 1;
    requestedPagePointer = nullptr;
    if (f >= 1 && f <= 15) {
        PlayEngine::DoPageAction(fadeClip, 2);
        EventData resume;
        PlayEngine::PostEvent(fadeClip, kGUIEventResume, &resume, 0.0f, false);
    } else {
        FrameworkEventAPIMenuFadeData fade;
        fade.value = 1;
        HandleEvent(kEventMenuFade, &fade);
    }
    return true;
}

// Takes the waiting request, if there is one. The direct path shows the page and announces it; the
// deferred path clears the display and leaves both to the pass that follows the fade event.
void APIMenuFlow::ApplySelection()
{
    // A copy is needed because StartFadeTransition overwrites requestedPage with 1.
    const int32_t r = requestedPage;
    if (r == -1)
        return;
    CDebugLog::GetInstance()->Log("FrontEnd", kLogInfo, "page %d", int(r));
    // While a page is up the keyboard works the menus by their keys (Return
    // accepts, Escape goes back, the arrows move); in play it is a pad again.
    // Page 1 is the fade between two pages.
    if (r != 1)
        RyInputSetMode(r == 0 ? 0 : 1);
    TakeOutLogo();
    bool wanted = true;
    if (r != 1 && r != 2) {
        // Pages 1 and 2 impose the flow's state in every case. Of the others, 0 to 14 never do,
        // and higher ones do so unless movieEnded is set or page 26 shows during save state 1.
        // Page 20 therefore imposes it during play but not in the front end.
        const bool frontEnd = gGameFramework && gGameFramework->movieEnded;
        const bool saving = r == 26 && gGameFramework && gGameFramework->save.state == 1;
        wanted = !(r == 0 || frontEnd || saving || r <= 14);
    }
    if (wanted) {
        ImposeState();
    } else if (imposedState) {
        imposedState->removal = 1; // the impose list removes it
        // The flow drops its pointer at once, so its own tests of imposedState read none even
        // while the old state still waits on the list for removal.
        imposedState->ownerSlot = nullptr;
        imposedState = nullptr;
    }
    // Read before the fade is tried, since StartFadeTransition replaces requestedPagePointer too.
    GUIPageHandler* handler = requestedPagePointer;
    const bool deferred = StartFadeTransition(handler, r);
    // The framework's system-menu word: the state while the flow's page is over the game.
    g_frameworkMenuState = imposedState ? r : -1;
    bool announce = false;
    if (r == 0) {
        currentPage = 0;
        requestedPage = -1;
        requestedPagePointer = nullptr;
        if (!deferred) {
            PlayEngine::ClearDisplay(-1);
            announce = true;
        }
    } else {
        // The new state becomes current even when the change is deferred, so CurrentHandler can
        // name a page that is not on display yet.
        currentPage = r;
        requestedPage = -1;
        requestedPagePointer = nullptr;
        if (!deferred) {
            // The fade page is neither displayed nor announced here, so listeners of
            // kEventMenuStateEntered do not see a 1 from this path.
            if (r == 1)
                return;
            if (handler && handler->page)
                PlayEngine::SetDisplay(handler->page, false, 2, false);
            FrameworkEventAPIMenuData entered;
            entered.value = r;
            SendToFramework(kEventMenuStateEntered, &entered);
            return;
        }
    }
    if (deferred) {
        // Slot 1 holds the fade.
        for (int32_t slot : {0, 2, 3, 4})
            PlayEngine::ClearDisplay(slot);
    }
    // Reached for state 0 and for deferred changes; a page shown directly has returned above and
    // keeps its focus. State 0 is announced only on a pass that was not deferred, so closing
    // through a fade does not announce it early.
    PlayEngine::ClearFocus();
    if (r == 0 && announce)
        SendToFramework(kEventSaveErrorAcknowledged, &gFrameworkEventData);
}

// The index is the place in construction order, not the state number that indexes pages[]. Page(0)
// is the message page, while pages[0] belongs to state 0.
GUIPageHandler* APIMenuFlow::Page(int index)
{
    GUIPageHandler* const order[kPageCount] = {
        &menuPage,     &saveSlotsPage,   &pressStartScreen, &mainMenuScreen, &networkMenuScreen,
        &animatingSaveLogo, &fadePage,   &leaderboardPage,  &serverListPage, &splashPage,
        &trailersPage, &levelSelectPage, &promptsPage,      &compositePage,  &optionsPage,
    };
    return index >= 0 && index < kPageCount ? order[index] : nullptr;
}

// The first request wins: a second one is refused until ApplySelection has taken the first. A
// number outside 0 to 61 is stored with a null handler.
bool APIMenuFlow::RequestPage(int32_t page)
{
    if (requestedPage != -1)
        return false;
    requestedPage = page;
    requestedPagePointer = page >= 0 && page < kPageArraySize ? pages[page] : nullptr;
    return true;
}

// Both directions are announced to the listeners. Closing also moves the flow on to the page the
// current handler names as next, so a handler whose result is still -1 leaves no request behind.
void SetControlsMenuOpen(APIMenuFlow* flow, int32_t open)
{
    if (gGameFramework) {
        FrameworkEventControlsMenuData data;
        data.open = open ? 1 : 0;
        FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventControlsMenu, &data);
    }
    if (open || !flow)
        return;
    GUIPageHandler* current =
        flow->currentPage >= 0 && flow->currentPage < kPageArraySize ? flow->pages[flow->currentPage] : nullptr;
    if (!current)
        return;
    const int32_t next = current->NextPage();
    // A request already waiting stands, unless the next page is 1, which replaces it.
    if (flow->requestedPage != -1 && next != 1)
        return;
    flow->requestedPage = next;
    flow->requestedPagePointer = next >= 0 && next < kPageArraySize ? flow->pages[next] : nullptr;
}

} // namespace FrameworkAPIMenu

static void SendMovie(int32_t value)
{
    if (!gGameFramework)
        return;
    FrameworkEventMovieData data;
    data.value = value;
    FrameworkListenerList_Dispatch(&gGameFramework->listeners, kEventFrontEndMovie, &data);
}

// Set once the front-end movie has ended; read by the next movie start.
uint8_t gPressStartReady = 0;
uint8_t gPressStartBytes[2] = {};
uint8_t gFrontEndMoviePlaying = 0;

// Before the first PressStartScreen_EndMovie this does no more than send the event. Afterwards, an
// accepted start request leads to page 5 on a short boot, or otherwise to page 14 with the
// start-up check as the save operation. While that operation is 1, the skin leaves scenes and
// camera alone.
void PressStartScreen_SendMovieStart()
{
    SendMovie(1);
    if (!gPressStartReady || !PressStartScreen_SendStartPressedRequest(0))
        return;
    FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow;
    if (!flow)
        return;
    if (RyGetShortBoot()) {
        flow->RequestPage(5);
    } else {
        flow->saveOperation = 1;
        flow->RequestPage(14);
    }
}

void PressStartScreen_EndMovie()
{
    gFrontEndMoviePlaying = 0;
    GameFramework* framework = gGameFramework;
    if (framework) {
        framework->impose.movieByte = 0;
        framework->save.saveFlags &= ~((1u << 5) | (1u << 3));
        for (uint32_t& word : framework->startRequest)
            word = 0;
        // From here on StartFadeTransition refuses every fade, and the skin starts to follow page
        // changes.
        framework->movieEnded = 1;
    }
    if (FrameworkAPIMenu::APIMenuFlow* flow = gAPIMenuFlow) {
        // The screen starts over from state 0: its menu shows, and the page
        // takes its display slot unless it holds it already.
        FrameworkAPIMenu::APIPage_PressStartScreen& screen = flow->pressStartScreen;
        screen.words[0] = 0;
        if (screen.startScreenMenu)
            FrameworkGUIObject_SetShown(screen.startScreenMenu, true);
        if (screen.page)
            PlayEngine::SetDisplay(screen.page, false, 2, true);
    }
    gPressStartBytes[0] = 1;
    gPressStartBytes[1] = 1;
    SendMovie(0);
    // Set after the event, so at the first movie end its listeners still read 0.
    gPressStartReady = 1;
}

SaveGameUISkinning::SaveGameUISkinning() : IFrameworkEventListener(0x40000, 0)
{
    // The index is the page number. The value is a marker set from 0 to 4, -1 to hide the group
    // and the title, or -2 to leave both as they are. Page 24, for instance, uses set 2.
    for (int32_t& skin : skins)
        skin = -2;
    skins[4] = skins[5] = -1;
    skins[16] = skins[20] = skins[21] = skins[29] = 1;
    skins[23] = 0;
    skins[24] = 2;
    skins[25] = skins[28] = 3;
    skins[26] = skins[27] = 4;
}

SaveGameUISkinning::~SaveGameUISkinning()
{
    resources[0].Release();
    resources[1].Release();
}

// All hooks start null, which keeps the skin off until skinningEnabled is filled in.
GameFrontendHooks gGameFrontendHooks = {};

// Points 0 and 1 are opposite corners of the clip, point 2 is the camera position and point 3 the
// camera target. With only three points the camera looks at the middle between the corners.
void SaveSkin_SetMarkers(SaveGameUISkinning* s, int32_t set, const float (*p)[3], int32_t count)
{
    if (!s || !p || count < 3 || set < 0 || set >= SaveGameUISkinning::kMarkerSets)
        return;
    const float* a = p[0];
    const float* b = p[1];
    const float centre[3] = {(a[0] + b[0]) / 2.0f, (a[1] + b[1]) / 2.0f, (a[2] + b[2]) / 2.0f};
    const float* target = count > 3 ? p[3] : centre;
    for (int i = 0; i < 3; ++i) {
        s->cameraTargets[set][i] = target[i];
        s->centres[set][i] = centre[i];
        s->cameraPositions[set][i] = p[2][i];
    }
    // The scale keeps the sign of the corner difference, so the order of the corners matters.
    // Corners 2 apart in x and 1 apart in y, the first being the larger, give 3.8 and -2.575.
    s->clipScales[set][0] = (a[0] - b[0]) * 1.9f;
    s->clipScales[set][1] = -(a[1] - b[1]) * 2.575f;
    s->clipScales[set][2] = 1.0f;
}

int32_t SaveSkin_ReadMarkers(SaveGameUISkinning* s, RyGScene* titleScene)
{
    if (!s || !titleScene)
        return 0;
    int32_t read = 0;
    for (int32_t n = 0; n < SaveGameUISkinning::kMarkerSets; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "SaveCameraMarkers%d", int(n));
        const RySceneSpline* marker = RySceneFindSpline(titleScene, name);
        const uint32_t count = marker && marker->points.data ? marker->points.count : 0;
        if (count < 3)
            break;
        float points[4][3];
        // Points after the fourth are ignored. With three, the last row of the array stays unset,
        // and passing the count keeps SaveSkin_SetMarkers from reading it.
        const uint32_t used = count < 4 ? count : 4;
        for (uint32_t i = 0; i < used; ++i) {
            points[i][0] = marker->points.data[i].x;
            points[i][1] = marker->points.data[i].y;
            points[i][2] = marker->points.data[i].z;
        }
        SaveSkin_SetMarkers(s, n, points, int32_t(used));
        ++read;
    }
    return read;
}

int32_t SaveSkin_ShowGroup(SaveGameUISkinning* s, int32_t show)
{
    if (!s || !s->group || !s->pageClip || !s->page)
        return 0;
    // Taken before the move, so the result tells where the clip was, not where it is now. A clip
    // already in the right place is not moved again.
    const bool inGroup = s->pageClip->parent == s->group;
    if (show && !inGroup)
        GUIDrawObject_MoveUnder(s->pageClip, s->group);
    else if (!show && inGroup)
        GUIDrawObject_MoveUnder(s->pageClip, s->page);
    return inGroup ? 1 : 0;
}

bool SaveSkin_CreateGroup(SaveGameUISkinning* s)
{
    if (!s)
        return false;
    // The page comes from the flow's current handler, so the group can only be made while a state
    // with a bound page is current.
    const GUIPageHandler* handler = gAPIMenuFlow ? gAPIMenuFlow->CurrentHandler() : nullptr;
    GUIDrawObject* page = handler ? handler->page : nullptr;
    GUIDrawObject* clip = page ? GUIDrawObject_FindByName(page, "PageClip") : nullptr;
    GUIDrawObject* camera = page ? GUIDrawObject_FindByName(page, "APIMenuCam") : nullptr;
    if (!clip || !camera)
        return false;
    // A title scene loaded again finds its page's group still there.
    GUIDrawObject* group = GUIDrawObject_FindByName(camera, "group");
    // A hit on the camera itself counts as no group; otherwise SaveSkin_PlaceCamera would move and
    // scale the camera object as if it were the group.
    if (!group || group == camera) {
        auto* made = new GUIGroup();
        GUIString_Assign(&made->name, "group", 5);
        GUIDrawObject_MoveUnder(made, camera);
        group = made;
    }
    // All three pointers must be set before SaveSkin_ShowGroup, which does nothing while one of
    // them is null.
    s->page = page;
    s->pageClip = clip;
    s->group = group;
    SaveSkin_ShowGroup(s, 1);
    s->groupShown = 1;
    return true;
}

int32_t gSaveSkinTitleScene = -1;

void SaveGameUISkinning_Setup(SaveGameUISkinning* s, RyGScene* titleScene)
{
    if (!s || !gGameFrontendHooks.skinningEnabled || !gGameFrontendHooks.skinningEnabled())
        return;
    gSaveSkinTitleScene = SceneTable_FindByName(&gLevelEditor, "titles_tech");
    // A failure here does not stop the set-up: markers and menu camera are still fetched, and
    // SaveSkin_PlaceCamera skips the group when there is none.
    SaveSkin_CreateGroup(s);
    s->titleScene = titleScene;
    SaveSkin_ReadMarkers(s, titleScene);
    s->menuCamera = GUI_FindDrawObject("APIMenuCam");
}

bool SaveSkin_TitleShown()
{
    const SceneSlot* slot = SceneTable_GetSlotState(&gLevelEditor, gSaveSkinTitleScene);
    return gSaveSkinTitleScene >= 0 && slot && (slot->flags & kSceneSlotVisible);
}

// Goes from the slot to its container's post-effect manager, and gives null as soon as one step is
// missing. The name is compared without regard to case, and an object without a record is passed
// over.
RyPostEffectSet* SaveSkin_FindDepthOfField(int32_t sceneSlot)
{
    const SceneSlot* slot = sceneSlot >= 0 ? SceneTable_GetSlotState(&gLevelEditor, sceneSlot) : nullptr;
    auto* manager = slot && slot->container ? dynamic_cast<PostEffectManager*>(LevelContainer_GetManager(
                                                  slot->container, kManagerPostEffect))
                                            : nullptr;
    if (!manager)
        return nullptr;
    for (PostEffectObject* o = manager->objects.First(); o; o = CSListHeader<PostEffectObject>::Next(o)) {
        const char* name = o->GetName();
        if (name && o->record && RyStrICmp(name, "DepthOfField") == 0)
            return o->record;
    }
    return nullptr;
}

void SaveSkin_ShowScenes(SaveGameUISkinning* s, int32_t titleShown)
{
    const int32_t shown = titleShown ? 1 : 0;
    if (gSaveSkinTitleScene >= 0)
        SceneTable_SetVisible(&gLevelEditor, gSaveSkinTitleScene, shown);
    if (gGameFrontendHooks.showScenes)
        gGameFrontendHooks.showScenes(shown);
    // Looked up on each call and stored even when null, so SaveSkin_PlaceCamera does not use an
    // effect from an earlier search that is no longer found.
    RyPostEffectSet* effect = SaveSkin_FindDepthOfField(gSaveSkinTitleScene);
    if (s)
        s->depthOfField = effect;
    if (effect)
        effect->enabled = shown ? 0 : 1;
}

// Elements 0 to 2 hold the right row, 4 to 6 up, 8 to 10 forward and 12 to 14 the position, which
// is left unchanged. Example: an identity matrix with the target at (5, 0, 0) gets forward (1, 0,
// 0), right (0, 0, -1) and up (0, 1, 0).
void SaveSkin_LookMatrix(float m[16], const float target[3])
{
    float f[3] = {target[0] - m[12], target[1] - m[13], target[2] - m[14]};
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    // Written as a negated test so that a length that is not a number also returns here, before
    // the division.
    if (!(fl > 0.0f))
        return; // at the target: no direction to turn to
    for (float& v : f)
        v /= fl;
    const auto cross = [](float o[3], const float a[3], const float b[3]) {
        o[0] = a[1] * b[2] - a[2] * b[1];
        o[1] = a[2] * b[0] - a[0] * b[2];
        o[2] = a[0] * b[1] - a[1] * b[0];
    };
    float up[3] = {m[4], m[5], m[6]};
    float r[3];
    cross(r, up, f);
    float rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(rl > 1e-6f)) {
        // The old up lies along the new forward: world up, or z when looking straight up or down.
        const float worldUp[3] = {0, 1, 0};
        const float worldZ[3] = {0, 0, 1};
        // World up gives no usable cross product with a nearly vertical forward, hence the switch
        // to z. Forward (0, 1, 0) then yields right (-1, 0, 0).
        cross(r, std::fabs(f[1]) < 0.999f ? worldUp : worldZ, f);
        rl = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    }
    for (float& v : r)
        v /= rl;
    float u[3];
    // Forward and right are unit vectors at right angles, so their product already has length 1.
    cross(u, f, r);
    for (int i = 0; i < 3; ++i) {
        m[i] = r[i];
        m[4 + i] = u[i];
        m[8 + i] = f[i];
    }
    m[3] = m[7] = m[11] = 0.0f;
    m[15] = 1.0f;
}

void SaveSkin_PlaceCamera(SaveGameUISkinning* s, int32_t set, int32_t depthOfField)
{
    if (!s || set < 0 || set >= SaveGameUISkinning::kMarkerSets)
        return;
    if (s->group) {
        for (int i = 0; i < 3; ++i) {
            s->group->position[i] = s->centres[set][i];
            s->group->scale[i] = s->clipScales[set][i];
        }
    }
    // The current camera supplies the up row that SaveSkin_LookMatrix takes as its hint, and its
    // whole rotation stays when position and target coincide. That is why the copy comes first and
    // the position is replaced before the turn.
    std::memcpy(s->view, ryFrameState.currentCamera.world, sizeof s->view);
    for (int i = 0; i < 3; ++i)
        s->view[12 + i] = s->cameraPositions[set][i];
    SaveSkin_LookMatrix(s->view, s->cameraTargets[set]);
    auto* camera = dynamic_cast<GUICamera*>(s->menuCamera);
    if (!camera)
        return;
    std::memcpy(camera->controller.viewMatrix, s->view, sizeof s->view);
    camera->controller.hasDepthOfField = depthOfField && s->depthOfField ? 1 : 0;
    // The parameters are copied only when the effect is on; otherwise the camera keeps the old
    // ones with the flag at 0.
    if (camera->controller.hasDepthOfField)
        camera->controller.depthOfField = s->depthOfField->dof;
}

void SaveSkin_UpdateCamera(SaveGameUISkinning* s)
{
    if (!s)
        return;
    // This refreshes the marker sets but not the view, which stays as SaveSkin_PlaceCamera left
    // it. Changed markers take effect the next time a set is placed.
    SaveSkin_ReadMarkers(s, s->titleScene);
    if (auto* camera = dynamic_cast<GUICamera*>(s->menuCamera)) {
        GUICamera::Controller& c = camera->controller;
        // The base is reloaded from the stored view on each call, and the output is not written
        // back to it, so one frame's result does not become the next frame's start.
        std::memcpy(c.drift.base, s->view, sizeof s->view);
        Camera_PlaceUnder(&c.drift, RyMtxIdentity);
        std::memcpy(c.viewMatrix, c.drift.output, sizeof c.viewMatrix);
    }
}

void SaveSkin_SetCamera(SaveGameUISkinning* s, int32_t set, int32_t depthOfField)
{
    if (!s || set == -2 || set < -2 || set >= SaveGameUISkinning::kMarkerSets)
        return;
    const int32_t show = set >= 0 ? 1 : 0;
    SaveSkin_ShowGroup(s, show);
    s->groupShown = static_cast<uint8_t>(show);
    // Hiding leaves cameraSet, cameraDepth and the view at their last values.
    if (!show)
        return;
    s->cameraSet = set;
    s->cameraDepth = depthOfField ? 1 : 0;
    SaveSkin_PlaceCamera(s, set, s->cameraDepth);
}

int32_t SaveGameUISkinning::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    const GameFrontendHooks& h = gGameFrontendHooks;
    if (type != kEventMenuStateEntered || !event || !h.skinningEnabled || !h.skinningEnabled())
        return 1;
    const intptr_t page = static_cast<FrameworkEventAPIMenuData*>(event)->value;
    // Page numbers outside the table are treated as -2, which changes neither scenes nor camera.
    int32_t n = page >= 0 && page < kSkinCount ? skins[page] : -2;
    FrameworkAPIMenu::APIMenuFlow* flow = gGameFramework ? &gGameFramework->apiMenuFlow : nullptr;
    if (gGameFramework && gGameFramework->movieEnded) {
        if (flow)
            flow->SetSkinned(1);
    } else {
        if (flow)
            flow->SetSkinned(0);
        // Until movieEnded is set the table is overruled, so menus over the running game stay
        // unskinned.
        n = -2;
    }
    // The skinned flag has already been updated at this point; only scenes and camera are left out
    // during the start-up check.
    if (flow && flow->saveOperation == 1)
        return 1;
    // Read before the scenes are switched, and used below as the depth-of-field request. If page
    // 23 brings the title up, set 0 is placed without depth of field; page 24 after it finds the
    // title visible and asks for it with set 2.
    const bool shown = SaveSkin_TitleShown();
    if (n == -1) {
        if (shown)
            SaveSkin_ShowScenes(this, 0);
        SaveSkin_SetCamera(this, -1, 0);
    } else if (n >= 0 && n < kMarkerSets) {
        if (!shown)
            SaveSkin_ShowScenes(this, 1);
        SaveSkin_SetCamera(this, n, shown ? 1 : 0);
    }
    return 1;
}

GameFrontend::GameFrontend() : IFrameworkEventListener(0x40000, 0)
{
    gGameFrontend = this;
}

GameFrontend::~GameFrontend()
{
    if (gGameFrontend == this)
        gGameFrontend = nullptr;
}

// Each opening event calls the prompt hook, even if the menu was already marked open; a closing
// event only updates the flag.
int32_t GameFrontend::HandleEvent(uint32_t type, FrameworkEventData* event)
{
    if (type == kEventControlsMenu && event) {
        const uint8_t open = static_cast<FrameworkEventControlsMenuData*>(event)->open;
        if (open && gGameFrontendHooks.openControllerPrompt)
            gGameFrontendHooks.openControllerPrompt(2, -1, -1, 0);
        controlsMenuOpen = open;
    } else if (type == kEventMenuStateEntered && event && static_cast<FrameworkEventAPIMenuData*>(event)->value == 4) {
        menuFlag = 0;
    }
    return 1;
}

// The serialiser is given the address of the value inside the list entry, so an entry must not be
// moved or freed while the serialiser may still use that pointer. An empty list registers nothing.
static void RegisterEntries(SettingEntry* entries, SettingsSerialiser* serialiser)
{
    for (SettingEntry* entry = entries; entry; entry = entry->next)
        serialiser->RegisterProperty(entry->key, &entry->value);
}

void PlatformSettings::RegisterProperties(SettingsSerialiser* serialiser)
{
    RegisterEntries(entries, serialiser);
}

void LanguageSettings::RegisterProperties(SettingsSerialiser* serialiser)
{
    RegisterEntries(entries, serialiser);
}

void FrameworkAPIMenu::APIMenuFlow_BuildPages(APIMenuFlow* flow)
{
    if (flow)
        flow->BuildPages();
}
