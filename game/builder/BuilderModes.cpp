/*
 * Answers the game's questions about the builder's mode, worlds, themes, unlocks and measurements,
 * and carries out the session end and the request for the builder level. The mode queries combine
 * the shared gBuilderMode word with flags on the world's area or level, and none of them changes
 * the mode. Theme lookups go through parallel tables that share one theme index, so a name
 * resolved to an index can then be used to fetch areas or music. Lengths all derive from
 * gBuilderStudScale, so changing it rescales studs, plates, blocks and the height limit together.
 */
#include "game/builder/BuilderModes.h"

#include "game/builder/BuilderEditor.h"
#include "game/camera/GameCamera.h"
#include "game/front-end/AreaLoading.h"
#include "game/hub/HubMenus.h"
#include "game/hub/HubState.h"
#include "gameapi/framework/MenuStack.h"
#include "game/characters/CharacterPool.h"
#include "game/levels/AreaTable.h"
#include "game/hud/GameTimers.h"
#include "game/sound/GameMusic.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/progress/LevelProgress.h"
#include "ry2api/rycore/rystringbank.h"

#include <strings.h>

int32_t gBuilderPendingMode = 0;
uint32_t gBuilderActiveClassMask = 0;
float gBuilderStudScale = 0.00762f;
uint8_t* gBuilderUnlockSet = nullptr;
float gBuilderLevelTime = 0.0f;
BuilderEntryWords gBuilderEntry;
uint8_t gBuilderLevelPending = 0;

namespace {

int32_t NoUnlock(int32_t) { return 0; }
void NoPlayEnd() {}

// Adapts GameMusic_FindTrack to the hook's signature, which takes the name first and a signed
// kind.
int32_t FindTrack(const char* name, int32_t kind) { return GameMusic_FindTrack(static_cast<uint32_t>(kind), name); }

// The result can still be null when there is no current world, so callers test it again.
const WorldInfo* WorldOrCurrent(const WorldInfo* world) { return world ? world : gCurrentWorld; }

bool InBuilderArea(const WorldInfo* world)
{
    world = WorldOrCurrent(world);
    return world && world->area && (world->area->flags & kAreaCanUseBuilder);
}

// Our own theme names; only their indexes are fixed.
const char* const kSetNames[kBuilderThemes] = {
    "ThemeMeadow", "ThemeCastle", "ThemeDesert", "ThemeHarbour",
    "ThemeForest", "ThemeCavern", "ThemeCity",   "ThemeStation",
};
// Scenes come in In/Out pairs in theme order: the In scene is at 2 * theme and the Out scene
// follows it, so CavernIn is 10 for theme 5. The last theme, station, has no pair, which is why
// there are 14 names for 8 themes.
const char* const kSceneNames[kBuilderScenes] = {
    "MeadowIn",  "MeadowOut",  "CastleIn", "CastleOut", "DesertIn",  "DesertOut",  "HarbourIn",
    "HarbourOut", "ForestIn", "ForestOut", "CavernIn",  "CavernOut", "CityIn",     "CityOut",
};
struct ThemePair {
    const char* builderArea;
    const char* area;
};
const ThemePair kThemePairs[kBuilderThemes] = {
    {"BuildMeadow", "Meadow"}, {"BuildCastle", "Castle"}, {"BuildDesert", "Desert"},
    {"BuildHarbour", "Harbour"}, {"BuildForest", "Forest"}, {"BuildCavern", "Cavern"},
    {"BuildCity", "City"},     {"BuildStation", "Station"},
};
struct ThemeMusicRecord {
    const char* track;
    // One slot for each kind in kTrackKinds, in the same order: -1 means not looked up yet, -2
    // looked up without success, and 0 or more is a track id.
    int32_t ids[3];
};
ThemeMusicRecord gThemeMusic[kBuilderThemes] = {
    {"meadow", {-1, -1, -1}}, {"castle", {-1, -1, -1}}, {"desert", {-1, -1, -1}},
    {"harbour", {-1, -1, -1}}, {"forest", {-1, -1, -1}}, {"cavern", {-1, -1, -1}},
    {"city", {-1, -1, -1}},   {"station", {-1, -1, -1}},
};
constexpr int32_t kTrackKinds[3] = {1, 2, 32};

// A null on either side never matches, not even another null.
bool SameName(const char* a, const char* b) { return a && b && strcasecmp(a, b) == 0; }

} // namespace

// The hooks start on real functions, so they can be called before anything replaces them.
int32_t (*Builder_PieceUnlockHook)(int32_t) = NoUnlock;
void (*Builder_PlayEndHook)() = NoPlayEnd;
int32_t (*Builder_MusicTrackLookup)(const char*, int32_t) = FindTrack;

BuilderLevelRecord* Builder_LevelRecord(WorldInfo* world) { return world ? world->builderRecord : nullptr; }

// Tests the area's flag, whereas Builder_IsPlayActive tests the level's flag under the same mode
// value.
int32_t Builder_IsEditorActive(const WorldInfo* world) { return InBuilderArea(world) && gBuilderMode == 1 ? 1 : 0; }

int32_t Builder_IsPlayActive(const WorldInfo* world)
{
    return gBuilderMode == 1 && Builder_IsBuilderLevelRecord(WorldOrCurrent(world)) ? 1 : 0;
}

int32_t Builder_IsTestPlayMode(const WorldInfo* world)
{
    return InBuilderArea(world) && (gBuilderMode == 2 || gBuilderMode == 3) ? 1 : 0;
}

int32_t Builder_IsPlayerBusy(const BuilderEditor* builder, int32_t playerSlot)
{
    if (!builder || gBuilderMode != 1)
        return 0;
    auto busy = [&](int32_t p) { return builder->playerState[p] >= 2 && builder->playerState[p] <= 16; };
    // Any negative slot asks about both players; slots from kBuilderPlayers up answer 0 without
    // reading the state array.
    if (playerSlot < 0)
        return busy(0) || busy(1) ? 1 : 0;
    return playerSlot < kBuilderPlayers && busy(playerSlot) ? 1 : 0;
}

void Builder_ClearEntryWords()
{
    gBuilderEntry.character = nullptr;
    gBuilderEntry.target = nullptr;
    gBuilderEntry.left = 1;
}

// Mode 3 marks the world's level record validated and returns it, or null if the world has none.
// Every other mode sets a progress flag and returns null. The mode word is only read here, so it
// must still hold the ending session's mode when this is called.
BuilderLevelRecord* Builder_EndSession(BuilderEditor* builder, WorldInfo* world)
{
    (void)builder;
    GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 1);
    Builder_ClearEntryWords();
    gBuilderLevelTime = 0.0f;
    if (gBuilderMode == 3) {
        Menu_Push(27, -1);
        BuilderLevelRecord* record = Builder_LevelRecord(world);
        if (record)
            record->state = kBuilderRecordValidated;
        return record;
    }
    if (uint32_t* flags = LevelProgress_Flags(world))
        *flags |= 1u << 24;
    GameCam_StartBlend(gGameCamDefault, 1.0f, 0.0f, 1);
    Menu_Push(30, -1);
    if (gBuilderMode == 0) {
        // The level keeps its time as its best when it is better.
        WorldInfo* const played = world ? world : gCurrentWorld;
        // Refills the time cleared above; without a played level it stays 0.
        gBuilderLevelTime = played && played->level ? Level_RecordTime(played->level, nullptr) : 0.0f;
    }
    return nullptr;
}

int32_t Builder_IsPieceUnlocked(int32_t unlockIndex)
{
    // Index 0 and a missing unlock set both count as locked. The upper limit keeps the byte index
    // within the 64-byte set.
    if (unlockIndex <= 0 || unlockIndex > 511 || !gBuilderUnlockSet)
        return 0;
    // Index 10, for example, reads bit 2 of byte 1.
    return (gBuilderUnlockSet[unlockIndex >> 3] >> (unlockIndex & 7)) & 1;
}

const char* Builder_SetName(const BuilderEditor*, int32_t index)
{
    return index >= 0 && index < kBuilderThemes ? kSetNames[index] : nullptr;
}

const char* Builder_SceneName(const BuilderEditor*, int32_t index)
{
    return index >= 0 && index < kBuilderScenes ? kSceneNames[index] : nullptr;
}

// Either name is enough, ignoring case, and the lowest matching theme wins. The result may be 0,
// for which Builder_ThemeAreas gives no areas.
int32_t Builder_ThemeOfNames(const char* areaName, const char* builderAreaName)
{
    for (int32_t i = 0; i < kBuilderThemes; ++i)
        if (SameName(areaName, kThemePairs[i].area) || SameName(builderAreaName, kThemePairs[i].builderArea))
            return i;
    return -1;
}

void Builder_ThemeAreas(int32_t theme, AreaRecord** builderArea, AreaRecord** area)
{
    const bool themed = theme >= 1 && theme < kBuilderThemes; // theme 0 has no areas of its own
    if (builderArea)
        *builderArea = themed ? Area_FindByName(kThemePairs[theme].builderArea, nullptr) : nullptr;
    if (area)
        *area = themed ? Area_FindByName(kThemePairs[theme].area, nullptr) : nullptr;
}

// Fills out with pointers into the shared cache, not copies, and with null for each kind that has
// no track. Returns true when at least one kind was found.
bool Builder_ThemeMusic(int32_t theme, int32_t* out[3])
{
    if (theme < 0 || theme >= kBuilderThemes || !out)
        return false;
    ThemeMusicRecord& m = gThemeMusic[theme];
    bool any = false;
    for (int32_t k = 0; k < 3; ++k) {
        if (m.ids[k] == -1) {
            const int32_t id = Builder_MusicTrackLookup ? Builder_MusicTrackLookup(m.track, kTrackKinds[k]) : -2;
            // Failure is stored as -2 rather than -1 so that a missing track is not searched for
            // on every call. A hook installed later is therefore not asked about kinds already
            // resolved.
            m.ids[k] = id < 0 ? -2 : id;
        }
        out[k] = m.ids[k] >= 0 ? &m.ids[k] : nullptr;
        any = any || out[k];
    }
    return any;
}

const char* Builder_Text(const char* key, const char* fallback)
{
    if (!key)
        return fallback;
    RySetContextName("builder");
    const char* text = RyStringBankFind(key);
    // The context is reset to null, not to whatever was set before the call.
    RySetContextName(nullptr);
    // The bank's missing marker is recognised by its address, not by its text.
    return text && text != RyStringBankMissing ? text : fallback;
}

bool Builder_IsBuilderLevelRecord(const WorldInfo* world)
{
    return world && world->level && (world->level->flags2 & kLevel2BuiltByBuilder);
}
bool Builder_IsBasePlateLevel(const WorldInfo* world)
{
    return world && world->level && (world->level->flags2 & kLevel2BaseplateBuilder);
}

float Builder_GameClock() { return gGameTimers.play.time; }

// At the initial scale a stud is 0.0762 and a plate 0.03048.
float Builder_Stud() { return 10.0f * gBuilderStudScale; }
float Builder_Plate() { return 0.4f * Builder_Stud(); }

void Builder_BlockCentre(int32_t x, int32_t z, float out[3])
{
    // A block is 32 studs wide, 2.4384 at the initial scale. Block 5 starts at the origin, so its
    // centre is at 1.2192, and block 0 is centred at -10.9728.
    const float block = 32.0f * Builder_Stud();
    out[0] = (static_cast<float>(x - 5) + 0.5f) * block;
    out[1] = 0.0f;
    out[2] = (static_cast<float>(z - 5) + 0.5f) * block;
}

float Builder_MaximumHeight() { return 120.0f * Builder_Plate(); }

void Builder_RequestBuilderLevel()
{
    LevelRecord* level = gLevelplayLevel;
    if (!level)
        return;
    // Area index 0 counts as loaded; only a negative index lets the menu open at once.
    if (gAreaLoad.loadedArea >= 0) {
        gBuilderLevelPending = 1;
        return;
    }
    Hub_SetSelectedLevel(level);
    Menu_Push(static_cast<uint32_t>(kMenuBuilderDoor), -1);
}
