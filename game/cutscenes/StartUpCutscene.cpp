/*
 * Runs the start-up cutscene from its settings file to its teardown. StartUpCutscene_Create reads
 * the names, loads the scenes and leaves the object in state 1. Calls to StartUpCutscene_Update
 * then take it through 1 (wait for the game, then start), 2 (playing), 3 (skipped, fading out) and
 * 4 (finished), where it frees the object. StartUpCutscene_DrawOverlay reads the same instance for
 * its camera and fades. StartUpCutscene_Release undoes the level loading, and StartUpCutscene_Free
 * calls it before dropping the rest.
 */
#include "game/cutscenes/StartUpCutscene.h"

#include "game/cutscenes/CutsceneInternal.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneCameraView.h"
#include "game/camera/CameraUtilities.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/rycore/rycamera.h"
#include "ry2api/rycore/rymaths.h"
#include "game/app/KuboGameFramework.h"
#include "game/levels/KuboIrradianceModifier.h"
#include "game/basics/PermBuffer.h"
#include "gameapi/charsys/CharSysEngine.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/levels/LevelContainerManager.h"
#include "gameapi/levels/LevelContainerSchedule.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/levels/LevelEditorData.h"
#include "gameapi/lights/RTLLights.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "gameapi/framework/GameFramework.h"
#include "game/transitions/ScreenFade.h"
#include "game/cutscenes/CutsceneNeighbours.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/rymusic.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rysound3/rymusicplayer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

uint8_t gStartUpCutsceneConfigured = 0;
StartUpCutscene* gStartUpCutscene = nullptr;

namespace {

// Used for two limits on the same clock: the longest wait for the music, and the time before a pad
// press can skip.
constexpr float kSkipDelay = 3.0f;
constexpr uint32_t kMusicKind = 16;

// The music helpers give a failure value when there is no current music object, so the cutscene
// plays on without music.
int32_t MusicFind(const char* name) { return RyMusicCurrent && name ? RyMusicFindTrack(RyMusicCurrent, kMusicKind, name) : -1; }
bool MusicSetTrack(int32_t track) { return RyMusicCurrent && RyMusicSetKindTrack(RyMusicCurrent, kMusicKind, track) != 0; }
int32_t MusicPlay() { return RyMusicCurrent ? RyStreamPlayTrack(RyMusicCurrent, kMusicKind, 0) : 0; }
void MusicVolumeNow()
{
    if (RyMusicCurrent)
        RyMusicFadeVolume(RyMusicCurrent, 1.0f, 0.0f);
}
uint32_t InputPadsPressed() { return Cutscene_PadsPressed(false); }

// "<folder>\\<name>_LIGHTING.LED" for "<folder>\\<name>.<ext>".
bool LightingPath(const char* levelFile, char* out, size_t size)
{
    // The dot is looked for after the last backslash, so a dot in a folder name is not taken for
    // an extension: "a.b\\intro" becomes "a.b\\intro_LIGHTING.LED". The result is false when the
    // path does not fit.
    const char* slash = std::strrchr(levelFile, '\\');
    const char* dot = std::strrchr(slash ? slash : levelFile, '.');
    const size_t stem = dot ? size_t(dot - levelFile) : std::strlen(levelFile);
    return std::snprintf(out, size, "%.*s_LIGHTING.LED", int(stem), levelFile) < int(size);
}

char* Dup(const char* s) { return RyStrDup(0, s, "StartUpCutscene"); }
void Replace(char*& field, const char* value)
{
    // The old text is freed before the copy is made, so value must not point into the field's own
    // string.
    if (field)
        RyMemFree(0, field);
    field = Dup(value);
}

} // namespace

// Loads the scenes, the characters, the level and its lighting, and fills the object's handles.
// True means the cutscene instance exists; a level or character that fails to load does not change
// the result.
bool StartUpCutscene_LevelContainer(StartUpCutscene* o)
{
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t* end = *PermBuffer_End();
    if (!o || !*cursor || !end)
        return false;
    CutSceneData* data = nullptr;
    if (o->sceneFileName)
        o->instance = CutsceneScene_LoadInstance(o->sceneFileName, 30.0f, cursor, end, &data);
    o->cutsceneScene = data;
    StartUpCutscene_BindActors(o, data);
    char path[256];
    for (StartUpCutsceneChar& c : o->characters) {
        // A character needs both names; without them its scene is not loaded. Folder "hero" and
        // file "hero_cut" load chars\hero\hero_cut.ghg.
        if (!c.dir || !c.file)
            continue;
        if (std::snprintf(path, sizeof path, "chars\\%s\\%s.ghg", c.dir, c.file) < int(sizeof path))
            c.scene = RySceneLoad(cursor, end, path);
    }
    // Made before the level is loaded because both the scene request and the lighting load below
    // take the container.
    o->levelContainer = LevelContainer_Create("StartUpCutscene::LevelContainer", o);
    auto* container = static_cast<LevelContainer*>(o->levelContainer);
    if (o->levelFileName) {
        auto* scene = RySceneLoad(cursor, end, o->levelFileName);
        o->levelScene = scene;
        // The table entry is named after the level file with "_scene" added. If that name is too
        // long the scene gets no slot, but levelScene still holds it for the release.
        if (scene && std::snprintf(path, sizeof path, "%s_scene", o->levelFileName) < int(sizeof path)) {
            SceneAddRequest add;
            add.name = path;
            add.path = o->levelFileName;
            add.scene = reinterpret_cast<RYSCENE*>(scene);
            add.container = container;
            o->levelSceneSlot = SceneTable_AddScene(&gLevelEditor, &add);
        }
        // The cutscene's actors find their objects in the level scene too.
        if (data && scene)
            CutScene_BindActors(data, scene);
        // The lighting: the level file with its extension replaced.
        if (LightingPath(o->levelFileName, path, sizeof path) && RyFilePathExists(path)) {
            LevelEditorDataSource source;
            LevelEditorFiles_LoadPerClass(path, &source);
            source.path = path;
            int32_t slot = -1;
            LevelEditorData_Load(&gLevelEditor, &source, container, nullptr, 0, 0, &slot);
            LevelEditorFiles_Free(&source);
            o->lightingSlot = slot;
            // The object keeps the light set of this slot, so it must be dropped before the slot
            // is removed; StartUpCutscene_Release does it in that order.
            if (slot >= 0 && RTLHelper_HasLightSet(RTLHelper_Get(), slot))
                o->lightSet = RTLHelper_GetLightSet(RTLHelper_Get(), slot);
        }
    }
    return o->instance != nullptr;
}

bool StartUpCutscene_LightingPath(const char* levelFile, char* out, size_t size)
{
    return LightingPath(levelFile, out, size);
}

// Makes the loaded slots active and visible, hands over the light set and activates the container.
// StartUpCutscene_Update calls it on leaving state 1, so the level is not switched on while the
// game is still getting ready.
void StartUpCutscene_Begin(StartUpCutscene* o)
{
    if (!o)
        return;
    // A slot of -1 was not filled and is passed over, as is one without a slot state.
    for (int32_t slot : {o->levelSceneSlot, o->lightingSlot, o->instance ? o->instance->sceneSlot : -1})
        if (SceneSlot* s = slot >= 0 ? SceneTable_GetSlotState(&gLevelEditor, slot) : nullptr)
            s->flags |= kSceneSlotActive | kSceneSlotVisible;
    if (o->lightSet)
        Framework_SetLevelLightSet(&gKuboGameFramework, static_cast<RTLBlock*>(o->lightSet));
    if (auto* container = static_cast<LevelContainer*>(o->levelContainer)) {
        LevelContainer::SetThingsBit1(container, 1);
        LevelContainer::SetThingsBit2(container, 1);
        if (gLevelContainerManager)
            LevelContainerManager_Activate(gLevelContainerManager, container);
    }
}

// Detaches the container but leaves the pointer set, because StartUpCutscene_Release still has to
// delete it.
void StartUpCutscene_RemoveContainer(StartUpCutscene* o)
{
    if (o && o->levelContainer && gLevelContainerManager)
        LevelContainerManager_Detach(gLevelContainerManager, static_cast<LevelContainer*>(o->levelContainer));
}

// Undoes StartUpCutscene_LevelContainer except for the instance and its scene data, which
// StartUpCutscene_Free handles. Handles go back to null or -1 as they are released, so a second
// call finds nothing to release.
void StartUpCutscene_Release(StartUpCutscene* o)
{
    if (!o)
        return;
    for (StartUpCutsceneChar& c : o->characters) {
        // The draw's jointed model of the scene goes before the scene.
        if (c.scene) {
            CharSysEngine_ForgetScene(static_cast<RyGScene*>(c.scene));
            RySceneRelease(static_cast<RyGScene*>(c.scene));
        }
        c.scene = nullptr;
    }
    // The slot refers to the scene, so it leaves the table before the scene is released.
    if (o->levelSceneSlot >= 0)
        SceneTable_RemoveScene(&gLevelEditor, o->levelSceneSlot, nullptr);
    o->levelSceneSlot = -1;
    if (o->levelScene)
        RySceneRelease(static_cast<RyGScene*>(o->levelScene));
    o->levelScene = nullptr;
    if (o->lightSet)
        Framework_ClearLevelLightSet(&gKuboGameFramework, static_cast<RTLBlock*>(o->lightSet));
    o->lightSet = nullptr;
    if (o->lightingSlot >= 0)
        SceneTable_RemoveScene(&gLevelEditor, o->lightingSlot, nullptr);
    o->lightingSlot = -1;
    StartUpCutscene_RemoveContainer(o);
    delete static_cast<LevelContainer*>(o->levelContainer);
    o->levelContainer = nullptr;
}


StartUpCutsceneServices StartUpCutsceneServices_Defaults()
{
    return {InputPadsPressed};
}
// A table of function pointers so that the pad input can be replaced. With a null padsPressed the
// cutscene cannot be skipped.
StartUpCutsceneServices gStartUpCutsceneServices = StartUpCutsceneServices_Defaults();

// Reports the configured flag, not whether an object exists: gStartUpCutscene may be null while
// this is true.
bool StartUpCutscene_IsPresent() { return gStartUpCutsceneConfigured != 0; }

// Reads the settings word by word, with open telling whether the words belong to the cutscene or
// to a character block. Keys match in any case, unknown words are passed over, and a repeated name
// key replaces the earlier value.
void StartUpCutscene_ReadFile(StartUpCutscene* o, RyParser* p)
{
    if (!o || !p)
        return;
    char w[RY_PAR_BUFFER_BYTES], v[RY_PAR_BUFFER_BYTES];
    StartUpCutsceneChar* open = nullptr;
    StartUpCutsceneChar block;
    struct Key {
        const char* name;
        char* StartUpCutscene::*field;
    };
    static const Key kKeys[] = {{"CutSceneFileName", &StartUpCutscene::sceneFileName},
                                {"LevelFileName", &StartUpCutscene::levelFileName},
                                {"InstName", &StartUpCutscene::instanceName},
                                {"MusicName", &StartUpCutscene::musicName}};
    while (RyParNextLine(p) > 0) {
        while (RyParReadWord(p, w, sizeof w)) {
            if (!open) {
                if (RyStrICmp(w, "char_start") == 0) {
                    // Starts from a fresh block: the strings of the one before now belong to the
                    // characters list and must not be freed or reused here.
                    block = StartUpCutsceneChar{};
                    open = &block;
                    continue;
                }
                for (const Key& k : kKeys)
                    if (RyStrICmp(w, k.name) == 0 && RyParReadWord(p, v, sizeof v))
                        Replace(o->*k.field, v);
                continue;
            }
            if (RyStrICmp(w, "dir") == 0 && RyParReadWord(p, v, sizeof v)) {
                Replace(open->dir, v);
            } else if (RyStrICmp(w, "file") == 0 && RyParReadWord(p, v, sizeof v)) {
                Replace(open->file, v);
            } else if (RyStrICmp(w, "layerbits") == 0) {
                // Takes the rest of the line and ORs the values together, so "0x1 0x4" sets bits 0
                // and 2. Base 0 accepts hex and decimal, and a leading 0 means octal. No other key
                // can follow on the same line.
                while (RyParReadWord(p, v, sizeof v))
                    open->layerMask |= static_cast<uint32_t>(strtoul(v, nullptr, 0));
            } else if (RyStrICmp(w, "char_end") == 0) {
                // The list entry copies the block's pointers and so takes over its strings, which
                // StartUpCutscene_Free later releases.
                o->characters.push_back(block);
                open = nullptr;
            }
        }
    }
    // A block still open at the end is not added.
    if (open) {
        if (open->dir)
            RyMemFree(0, open->dir);
        if (open->file)
            RyMemFree(0, open->file);
    }
}

// Returns null only when the allocation fails. A null path or a file that does not open still
// gives an object, with no names read; without an instance it goes from state 2 straight to 4.
StartUpCutscene* StartUpCutscene_Create(const char* path)
{
    auto* o = new (std::nothrow) StartUpCutscene();
    if (!o)
        return nullptr;
    StartUpCutscene_InstallHooks();
    if (RyParser* p = path ? RyParOpenFile(path) : nullptr) {
        StartUpCutscene_ReadFile(o, p);
        RyParCloseFile(p);
    }
    StartUpCutscene_LevelContainer(o);
    o->rate = 30.0f;
    if (o->instance) {
        o->instance->speed = 30.0f * Cutscene_FrameTime();
        // Plays once: state 2 leaves when the ended bit is set or the animating bit is off.
        o->instance->state &= ~kSceneAnimRepeat;
    }
    o->musicTrack = -1;
    o->stateTime = 0.0f;
    gCutsceneJointOutputActive = 0;
    o->state = 1;
    o->framesInState = 0;
    gStartUpCutscene = o;
    return o;
}

namespace {

// Restarts the frame count but not stateTime, which keeps running from state 2 into state 3.
void SetState(StartUpCutscene* o, int32_t state)
{
    o->state = state;
    o->framesInState = 0;
}

// States 2 and 3: lights, the music wait and the step.
void Play(StartUpCutscene* o, float dt)
{
    if (o->lightSet)
        Cutscene_AnimateLights(o->lightSet, dt);
    o->stateTime += dt;
    // The animation is held until the music state reads 4, for three seconds at most. After that
    // it runs without waiting, so music that does not get going cannot stall the cutscene.
    const bool waiting = (o->flags & kStartUpWaitingMusic) && CutsceneMusic_State(o->musicTrack) != 4 &&
                         o->stateTime < kSkipDelay;
    if (o->instance) {
        if (waiting) {
            o->instance->speed = 0.0f;
        } else {
            // Clearing the flag makes the end of the wait final. Speed follows the frame time: a
            // dt of 1/60 at rate 30 gives 0.5.
            o->flags &= ~kStartUpWaitingMusic;
            o->instance->speed = dt * o->rate;
        }
    }
    SceneAnim_UpdateAll(0, 0, 1.0f);
}

} // namespace

// One step of the state machine. State 1 runs on into state 2 in the same call, while the other
// changes take effect on the next one. The object may be freed inside this call, so a caller must
// read gStartUpCutscene again afterwards.
void StartUpCutscene_Update(StartUpCutscene* o)
{
    if (!o || !(o->flags & kStartUpActive))
        return;
    StartUpCutsceneServices& s = gStartUpCutsceneServices;
    ++o->framesInState;
    const float dt = Cutscene_FrameTime();
    if (o->state == 1) {
        if (!Cutscene_GameReady())
            return;
        SceneAnim_Reset(o->instance);
        SceneAnim_Start(o->instance, 1.0f);
        StartUpCutscene_Begin(o);
        SetState(o, 2);
        o->musicTrack = MusicFind(o->musicName);
        // A missing name, an unknown track or a failed start clears the waiting flag, so the
        // animation begins at once.
        if (o->musicTrack < 0 || !MusicSetTrack(o->musicTrack)) {
            o->flags &= ~kStartUpWaitingMusic;
        } else if (MusicPlay() == 1) {
            MusicVolumeNow();
            // Held at the start until Play sees the music running.
            if (o->instance)
                o->instance->speed = 0.0f;
            o->flags |= kStartUpWaitingMusic;
        } else {
            o->flags &= ~kStartUpWaitingMusic;
        }
    }
    if (o->state == 2) {
        Play(o, dt);
        // Covers a missing instance as well as a finished one. The container is detached now and
        // the object is freed in state 4 on the next update.
        if (!o->instance || (o->instance->state & kSceneAnimEnded) || !(o->instance->state & kSceneAnimAnimating)) {
            SetState(o, 4);
            StartUpCutscene_RemoveContainer(o);
            return;
        }
        if (o->stateTime < kSkipDelay)
            return;
        o->skipTime += dt;
        // Presses count only once stateTime has reached three seconds, and only for pads in the
        // request mask. The skip stops the music and starts the fade; the animation keeps playing
        // beneath it.
        if (s.padsPressed && (s.padsPressed() & gCutscenes.requestMask)) {
            CutsceneMusic_Stop(true);
            ScreenFade_StartKind(6, 2, 0.0f);
            SetState(o, 3);
        }
        return;
    }
    if (o->state == 3) {
        Play(o, dt);
        // The scene stays until the fade level is exactly 1.0, so it is not cut off while still
        // partly visible.
        if (ScreenFade_CurrentLevel() == 1.0f) {
            SceneAnim_Finish(o->instance);
            Cutscene_ForgetCamera(o->instance);
            SetState(o, 4);
            StartUpCutscene_RemoveContainer(o);
        }
        return;
    }
    if (o->state == 4) {
        ScreenFade_StartKind(6, 2, 1.0f);
        // Nothing else holds the cutscene's scenes once its container is detached: it goes at once.
        StartUpCutscene_Free(o);
    }
}

// Alpha of the fade at frame t, or -1 for none. It falls from 128 at frame 1 to 4 at frame 29.
// With 300 frames e is 210, so the closing fade gives 64 at frame 225 and stays at 128 from frame
// 240, sixty frames before the end.
int32_t StartUpCutscene_OverlayAlpha(float t, float frames)
{
    if (t < 30.0f)
        return static_cast<int32_t>((1.0f - (t - 1.0f) / 29.0f) * 128.0f);
    const float e = frames - 30.0f - 60.0f;
    if (t <= e)
        return -1;
    return static_cast<int32_t>(std::fmin((t - e) / 30.0f, 1.0f) * 128.0f);
}

void StartUpCutscene_DrawOverlay(StartUpCutscene* o)
{
    if (!o || !(o->flags & kStartUpActive) || (o->state != 2 && o->state != 3) || !o->instance)
        return;
    // The view follows the cutscene's camera once a camera track has placed it.
    const SceneAnimCameraLens& lens = o->instance->cameraLens;
    if (lens.tracked) {
        // Static so that the address given to RyCameraSet outlives this call; it is reset on every
        // draw so nothing carries over from the frame before.
        static RYCAMERA camera;
        camera = RYCAMERA{};
        std::memcpy(camera.world, lens.matrix, sizeof camera.world);
        // The track's matrix is relative to the scene, so a placed instance needs its origin
        // applied to it as well.
        if (o->instance->state & kSceneAnimPlaced)
            RyMtxMul(camera.world, camera.world, o->instance->origin);
        CameraLens film{lens.focalLength, kCutsceneFilmWidth, kCutsceneFilmHeight, 0};
        camera.fov = Camera_FovFromLens(&film, &camera);
        camera.nearDist = 0.01f;
        camera.farDist = 2000.0f;
        RyCameraSet(&ryFrameState, &camera, 0);
    }
    const int32_t a = StartUpCutscene_OverlayAlpha(o->instance->time, o->instance->frames);
    // Skips both -1 and an alpha that rounded down to 0.
    if (a > 0)
        Cutscene_DrawFadeRect(a);
}

// Releases the level side first, then the instance, then its data, and last the strings and the
// object. The pointer is invalid afterwards.
void StartUpCutscene_Free(StartUpCutscene* o)
{
    if (!o)
        return;
    StartUpCutscene_Release(o);
    if (o->instance)
        SceneAnim_Destroy(o->instance);
    // The scene goes after the instance that played it.
    if (o->cutsceneScene)
        CutScene_ReleaseData(static_cast<CutSceneData*>(o->cutsceneScene));
    o->cutsceneScene = nullptr;
    for (StartUpCutsceneChar& c : o->characters) {
        if (c.dir)
            RyMemFree(0, c.dir);
        if (c.file)
            RyMemFree(0, c.file);
    }
    // These strings came from RyStrDup, so they go back through RyMemFree.
    for (char* f : {o->sceneFileName, o->levelFileName, o->instanceName, o->musicName})
        if (f)
            RyMemFree(0, f);
    // Two separate globals, whose names differ in the case of one letter, can point at this
    // object. Both are cleared before the delete, but only if they hold this one, so another
    // cutscene stays registered.
    if (gStartUpCutscene == o)
        gStartUpCutscene = nullptr;
    if (gStartupCutscene.load() == o)
        gStartupCutscene.store(nullptr);
    delete o;
}
