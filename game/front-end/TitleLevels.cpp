/*
 * Loads the scene that accompanies a title, demo or credits level, finds the named objects in it
 * and drives their fades frame by frame. The load functions put a scene in world->screenScene, so
 * they must run before the level-start and reset functions, which look objects up there. Found
 * handles live in gFrontEndTitle, and gTitleLogo receives pointers to two of them. The title and
 * the credits share gTitleLogo.titleTime as their fade level, each moving it towards
 * gFrontEndTitle.titleTarget. The credits also keep a picture list, filled at level start and
 * drawn as a timed cross-fading sequence.
 */
#include "game/front-end/TitleLevels.h"

#include "game/characters/Players.h"
#include "game/front-end/AreaCharacters.h"
#include "game/front-end/Credits.h"
#include "game/front-end/LangText.h"
#include "game/front-end/LevelEnd.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/gizmos/GizmoDoorNetworks.h"
#include "game/hud/TitleLogo.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelHelpers.h"
#include "game/progress/ProgressCounters.h"
#include "game/transitions/ScreenFade.h"
#include "game/basics/GameMaths.h"
#include "game/transitions/FrameFx.h"
#include "gameapi/framework/FrameworkAPIMenu.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rysound3/rymusicplayer.h"
#include "ry2api/ry3d/PC/ryrndr_pc.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"

#include <cstdio>
#include <cstring>

FrontEndTitleState gFrontEndTitle;
// Indexed by area, 0 to 5, and used as the prefix of the object names: set 2 looks for charlie_1
// to charlie_8.
const char* const kCreditsPictureSets[6] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot"};

namespace {

struct TitleNames {
    int32_t language;
    const char* first;
    const char* second;
};
// A language without a row here keeps the UK names that Title_GetSceneNames starts from.
const TitleNames kTitleNames[] = {
    {3, "titles_us", "titles2_us"},           {4, "titles_german", "titles2_german"},
    {5, "titles_french", "titles2_french"},   {6, "titles_spanish", "titles2_spanish"},
    {7, "titles_italian", "titles2_italian"}, {10, "titles_danish", "titles2_danish"},
    {15, "titles_czech", "titles2_czech"},    {16, "titles_polish", "titles2_polish"},
    {17, "titles_russian", "titles2_russian"},
};

int32_t DemoMode() { return gLevelFlow.demoFlag; }
int32_t TopMenu() { return Menu_GetCurrentId(); }

// The scene object of that name in the level scene, else in the second scene.
void FindTitleObject(WorldInfo* world, const char* name, RyHSpecial* out)
{
    RySpecialClear(out);
    if (world->levelScene && RySpecialFind(world->levelScene, out, name))
        return;
    RySpecialClear(out);
    if (world->screenScene && RySpecialFind(world->screenScene, out, name))
        return;
    // When neither scene has the object the handle ends up cleared, which PublishTitleObjects
    // turns into a null pointer.
    RySpecialClear(out);
}

// gTitleLogo points into gFrontEndTitle rather than holding copies, so call this after every
// change to the two handles; otherwise a pointer could stay set for a cleared handle.
void PublishTitleObjects()
{
    gTitleLogo.logo = RySpecialIsValid(&gFrontEndTitle.logo) ? &gFrontEndTitle.logo : nullptr;
    gTitleLogo.second = RySpecialIsValid(&gFrontEndTitle.second) ? &gFrontEndTitle.second : nullptr;
}

// The scene file into the world's own region (a missing file: null).
RyGScene* LoadFromRegion(WorldInfo* world, const char* path)
{
    return world->bufferCursor && world->bufferEnd ? RySceneLoad(&world->bufferCursor, world->bufferEnd, path)
                                                   : nullptr;
}

void LoadSecond(WorldInfo* world, const char* path, bool skin)
{
    // The scene comes from the world's region, 4-byte aligned.
    if (world->bufferCursor) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(world->bufferCursor);
        // Rounds up to the next multiple of 4; the outer mask keeps an aligned cursor in place. An
        // address ending in 1 moves by 3, one ending in 0 by (4 - 0) & 3 = 0.
        world->bufferCursor += (4 - (at & 3)) & 3;
    }
    RyGScene* scene = LoadFromRegion(world, path);
    // Stored even when the load gave null, so a failed load does not leave an earlier scene in the
    // slot.
    world->screenScene = scene;
    if (skin && scene && gGameFrontend)
        SaveGameUISkinning_Setup(&gGameFrontend->skinning, scene);
}

bool CreditsFinished() { return gCredits.phase != 0; }

} // namespace

// Either buffer may be null or have size zero, and that name is then skipped;
// FrontEnd_LoadLevelScene asks for the first name only.
void Title_GetSceneNames(char* first, int32_t firstSize, char* second, int32_t secondSize)
{
    const char* a = "titles_uk";
    const char* b = "titles2_uk";
    for (const TitleNames& t : kTitleNames)
        if (static_cast<uint32_t>(t.language) == gGameLanguage) {
            a = t.first;
            b = t.second;
        }
    if (first && firstSize > 0)
        snprintf(first, static_cast<size_t>(firstSize), "%s", a);
    if (second && secondSize > 0)
        snprintf(second, static_cast<size_t>(secondSize), "%s", b);
}

void Title_OnLevelStarted(WorldInfo* world)
{
    char first[32];
    char second[32];
    Title_GetSceneNames(first, sizeof first, second, sizeof second);
    // Replaces the language's first name: the logo object is called titles1 in every language, and
    // only the second object's name varies.
    snprintf(first, sizeof first, "%s", "titles1");
    if (world) {
        FindTitleObject(world, first, &gFrontEndTitle.logo);
        FindTitleObject(world, second, &gFrontEndTitle.second);
    }
    PublishTitleObjects();
    gTitleLogo.introTime = 1.0f;
    gTitleLogo.logoScale = 1.0f;
    if (DemoMode())
        gLevelFlow.demoFlag = 1;
    else
        Players_SetTypes(&gPlayerTable, gPlayerCharacterTable);
    DoorDest_Clear(&theDoorSystem);
    gTitleLogo.logoFade = 1.0f;
    FrameFx_ResetFogColours();
    gSpecialRun.active = 0;
    gSpecialRun.index = -1;
}

// The game sets no title hook of its own: the title only follows the menus.
void Title_Update(WorldInfo*)
{
    const float dt = Game_FrameTime;
    const int32_t top = TopMenu();
    if (gTitleLogo.logo) {
        // The logo stays in with no menu (-1) or with menu 0 or 1 on top, and goes out under any
        // other menu.
        const float target = top == -1 || top == 0 || top == 1 ? 1.0f : 0.0f;
        gTitleLogo.introTime = Math_Approach(gTitleLogo.introTime, target, 2.0f * dt);
    }
    gTitleLogo.logoScale = Math_Approach(gTitleLogo.logoScale, 1.0f, 2.0f * dt);
    // The title shows once the front end has run four seconds.
    const float clock = gGameFramework ? gGameFramework->frame.totalTime : 0.0f;
    // Without a framework the clock reads 0, so the target stays 0.
    gFrontEndTitle.titleTarget = top == 0 && clock >= 4.0f ? 1.0f : 0.0f;
    gTitleLogo.titleTime = Math_Approach(gTitleLogo.titleTime, gFrontEndTitle.titleTarget, 2.0f * dt);
}

// Gives both the scene's file name and the name of the object inside it, for example demo_usfrench
// for language 5.
void DemoScreen_GetName(char* buffer, int32_t size)
{
    if (!buffer || size <= 0)
        return;
    // The game keeps no language-name table: the language picks the screen.
    const char* name = gGameLanguage == 5 ? "usfrench" : gGameLanguage == 6 ? "usspanish" : "us";
    snprintf(buffer, static_cast<size_t>(size), "demo_%s", name);
}

// Puts the demo screen's object in the logo handle, so the logo code shows it. Only the second
// scene is searched, and without one the logo is published as null.
void DemoScreen_OnWorldReset(WorldInfo* world)
{
    RySpecialClear(&gFrontEndTitle.logo);
    if (world && world->screenScene) {
        char name[64];
        DemoScreen_GetName(name, sizeof name);
        if (!RySpecialFind(world->screenScene, &gFrontEndTitle.logo, name))
            RySpecialClear(&gFrontEndTitle.logo);
    }
    PublishTitleObjects();
    if (DemoMode())
        gTitleLogo.titleTime = 0.0f;
}

void FrontEnd_LoadLevelScene(WorldInfo* world)
{
    if (!world)
        return;
    char path[128];
    char name[64];
    // The titles level is tested first, so it gets its title scene even in demo mode. Language 3
    // loads levels\titles\titles_us.gsc.
    if (world->level && world->level == gTitlesLevel) {
        Title_GetSceneNames(name, sizeof name, nullptr, 0);
        snprintf(path, sizeof path, "levels\\titles\\%s.gsc", name);
        LoadSecond(world, path, true);
    } else if (DemoMode() && world->level && (world->level->flags & kLevelStatus)) {
        DemoScreen_GetName(name, sizeof name);
        snprintf(path, sizeof path, "stuff\\demoscreen\\%s.gsc", name);
        LoadSecond(world, path, false);
    }
}

void CreditsPictures_Load(WorldInfo* world)
{
    if (!world)
        return;
    // Set before the early returns, so a level without pictures leaves no set selected and
    // Credits_OnLevelStarted skips its search.
    gFrontEndTitle.pictureSet = -1;
    const LevelRecord* level = LevelTable_GetRecord(gCurrentLevelIndex);
    if (!level || level->areaIndex == 255)
        return;
    // The six areas have picture sets; no later area redirects to one of them.
    const int32_t a = level->areaIndex;
    if (a < 0 || a > 5)
        return;
    gFrontEndTitle.pictureSet = a;
    char path[96];
    // File numbers start at 1 while areas start at 0: area 2 loads pictures_3.gsc.
    snprintf(path, sizeof path, "levels\\credits\\pictures\\pictures_%i.gsc", a + 1);
    LoadSecond(world, path, false);
}

void Credits_OnLevelStarted(WorldInfo* world)
{
    Progress_BankPendingStuds();
    Credits_Reset();
    FrontEndTitleState& f = gFrontEndTitle;
    if (world && world->screenScene && f.pictureSet >= 0 && f.pictureSet < 6) {
        f.pictureCount = 0;
        // The names do not depend on the pass, so the same pictures are listed up to three times
        // in a row: five found pictures give 15 entries, capacity permitting.
        for (int pass = 0; pass < 3; ++pass)
            for (int n = 1; n <= 8 && f.pictureCount < kCreditsPictureCapacity; ++n) {
                char name[48];
                snprintf(name, sizeof name, "%s_%d", kCreditsPictureSets[f.pictureSet], n);
                RyHSpecial h = {};
                if (!RySpecialFind(world->screenScene, &h, name) || !RySpecialIsValid(&h))
                    continue;
                f.pictures[f.pictureCount++] = h;
                // The scene's own copy is hidden because CreditsPictures_Draw draws the picture
                // itself with its own matrix and fade.
                RySpecialSetVisible(&h, 0, 0);
            }
    }
    gTitleLogo.titleTime = 0.0f;
    f.titleTarget = 0.0f;
    const float scale[3] = {2.5f, 2.5f, 2.5f};
    RyMtxSetScale(f.pictureMatrix, scale);
    f.pictureMatrix[12] = 0.0f;
    f.pictureMatrix[13] = 0.0f;
    f.pictureMatrix[14] = 1.0f;
}

// Picture i's opacity at the given clock, with its progress in t. One second is left free at the
// start, and neighbours overlap by one second. With n = 3 and duration 32, step is 10 and span 11:
// picture 0 rises from 1 to 2, holds until 11 and falls until 12, while picture 1 rises from 11 to
// 12, so their weights add up to 1. The last picture ends at 32, exactly the duration.
float CreditsPictures_Weight(int32_t i, int32_t n, float duration, float clock, float* t)
{
    if (t)
        *t = 0.0f;
    if (n <= 0)
        return 0.0f;
    const float step = (duration - 2.0f) / static_cast<float>(n);
    const float span = step + 1.0f;
    const float start = static_cast<float>(i) * step + 1.0f;
    const float end = start + span;
    if (!(clock > start))
        return 0.0f;
    // At clock 6.5 in that example, picture 0 has t = 5.5 / 11 = 0.5. Past the end t exceeds 1,
    // but the weight is then 0.
    if (t)
        *t = (clock - start) / (end - start);
    if (clock < start + 1.0f)
        return clock - start;
    if (clock < start + step)
        return 1.0f;
    if (clock < end)
        return 1.0f - (clock - (start + step));
    return 0.0f;
}

void CreditsPictures_Draw()
{
    FrontEndTitleState& f = gFrontEndTitle;
    if (f.pictureCount <= 0 || gTitleLogo.titleTime <= 0.0f || CreditsFinished())
        return;
    // The factor 0.5 holds the pictures at half strength when both fades are 1.
    const float alpha = gTitleLogo.titleTime * 0.5f * gCredits.fade;
    for (int32_t i = 0; i < f.pictureCount; ++i) {
        float t = 0.0f;
        const float weight = CreditsPictures_Weight(i, f.pictureCount, gCredits.duration, gCredits.elapsed, &t);
        if (weight * alpha <= 0.0f || !RySpecialIsValid(&f.pictures[i]))
            continue;
        float m[16];
        // Works on a fresh copy for each picture, so the scaling and turning do not build up in
        // the shared matrix.
        memcpy(m, f.pictureMatrix, sizeof m);
        // Over its span a picture grows from 1.1 to 1.3, turns from -546 to 546 and moves from
        // -0.075 to 0.075 in height; at t = 0.5 it is unturned and centred.
        RyMtxScaleUniform(m, 1.1f + 0.2f * t);
        RyMtxPreRotateZ(m, static_cast<int32_t>(1092.0f * t - 546.0f));
        m[13] = 0.15f * t - 0.075f;
        RySpecialDrawFaded(&f.pictures[i], m, weight * alpha, nullptr);
    }
}

void Credits_Update(WorldInfo*)
{
    // While a transition uncovers the screen the credits' scenes leave their slots' flags.
    if (ScreenFade_GetDirection(&gScreenFadeTable) == 1 && ScreenFade_GetLevel(&gScreenFadeTable) > 0.0f)
        for (int32_t slot : gFrontEndTitle.creditsSceneSlots)
            if (slot >= 0 && slot < kSceneSlotCount)
                gLevelEditor.slots[slot].flags &= ~0x9u;
    // Once the credits finish, CreditsPictures_Draw returns at once, so the falling titleTime does
    // not fade the pictures themselves.
    gFrontEndTitle.titleTarget = CreditsFinished() ? 0.0f : 1.0f;
    gTitleLogo.titleTime = Math_Approach(gTitleLogo.titleTime, gFrontEndTitle.titleTarget, 2.0f * Game_FrameTime);
}

void Credits_OnFrame(WorldInfo*)
{
    if (gSoundSystem)
        RyMusicStop(&gSoundSystem->music, 2);
    if (gCurrentLevelIndex >= 0)
        gFrontEndTitle.pendingRequest = 4;
}

void FrontEnd_ResetGlobals()
{
    FrontEndTitleState& f = gFrontEndTitle;
    RySpecialClear(&f.logo);
    RySpecialClear(&f.second);
    // Runs after the clears, so that gTitleLogo's two pointers become null.
    PublishTitleObjects();
    gTitleLogo.titleTime = 0.0f;
    f.titleTarget = 0.0f;
    for (RyHSpecial& p : f.pictures)
        RySpecialClear(&p);
    f.pictureCount = 0;
}

