/*
 * Runs the start-up installation: Game_InstallHooks walks a fixed sequence that links the area and
 * level tables, loads data into the permanent region, fills the id tables and puts game routines
 * into hook words. The three table passes change the shared gAreas and gLevels records in place,
 * and the episode pass goes first because the level pass copies the episode number out of the area
 * it links to. Steps that need permanent memory share one cursor into that region. An id table
 * must be filled before the settings copied from it, as with the signal rows.
 */
#include "game/app/GameGlue.h"
#include "game/actions/TakeOverInstall.h"
#include "game/levels/YearTwoScripts.h"
#include "game/levels/YearThreeScripts.h"
#include "game/app/GameInstall.h"
#include "game/levels/LevelParticles.h"
#include "game/progress/ProgressStore.h"
#include "game/actions/ActionServicesInstall.h"
#include "game/app/ServiceTablesInstall.h"
#include "game/camera/SockRules.h"
#include "game/characters/AnimationIds.h"
#include "game/characters/CharDefaultActions.h"
#include "game/chartypes/CharList.h"
#include "game/chartypes/GameAnimClasses.h"
#include "game/characters/AimTarget.h"
#include "game/items/CarriedItemHooks.h"
#include "game/characters/CharacterBumps.h"
#include "game/basics/GameMaths.h"
#include "game/front-end/AreaCharacters.h"
#include "game/hub/HubState.h"

#include "game/gizmos/GizmoDig.h"
#include "game/gizmos/GizmoMixer.h"
#include "game/gizmos/GizmoSignal.h"
#include "game/items/ItemsInstall.h"
#include "game/pickups/PickupsInstall.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/chartypes/CharCollection.h"
#include "game/hub/CollectionGrid.h"
#include "game/combat/Detonators.h"
#include "game/levels/EffectSlots.h"
#include "game/characters/CharacterServices.h"
#include "game/app/GameHooks.h"
#include "game/gizmos/GizmoBuildIt.h"
#include "game/characters/CharacterSplash.h"
#include "game/characters/Water.h"
#include "game/app/GameIdTables.h"
#include "game/app/GameRules.h"
#include "game/sound/GameSfx.h"
#include "game/basics/PermBuffer.h"
#include "game/app/PlayModes.h"
#include "game/progress/SaveData.h"
#include "game/app/NeighbourSteps.h"
#include "game/items/ThrownItems.h"
#include "gameapi/cutscene/CutsceneBlock.h"
#include "gameapi/gui/GUITextPrint.h"
#include "ry2api/rycore/ryinputnames.h"

int32_t gGameRegionWord = 0;

namespace {
constexpr uint32_t kAreaNoAutoStory = 0x106;
// Bits 5, 6, 7 and 10 of the level flags; one of them is enough to block the automatic story bit.
constexpr uint32_t kLevelNoAutoStory = 0x4E0;
constexpr uint32_t kLevelAutoStory = 0x2000;
constexpr uint32_t kLevel2StoryLevel = 0x20000;
constexpr uint32_t kLevelNotStoryA = 0x400000E0;
constexpr uint32_t kLevel2NotStoryB = 0x2;

// The mask has one bit for each list position, so 0b010 marks position 1. The range test comes
// first because shifting a 64-bit value by 64 or more is undefined; positions from 64 up count as
// story entries.
bool IsNotStoryEntry(const AreaRecord& area, int32_t position)
{
    return position < 64 && (area.notStoryMask >> position) & 1u;
}
} // namespace

// Stores each area's episode and its place there as bytes, so a -1 from the lookup, or a position
// the lookup leaves alone, becomes 255. The level pass reads 255 as no episode.
void GameInstall_LinkEpisodes()
{
    for (int32_t a = 0; gAreas && a < gAreaCount; ++a) {
        int32_t position = -1;
        const int32_t episode = Episode_FindByArea(a, &position);
        gAreas[a].episodeNumber = uint8_t(episode);
        gAreas[a].episodePosition = uint8_t(position);
    }
}

// Gives each level the first area, in table order, that lists it as a story entry; later areas
// listing the same level have no effect. With the list 2, 3, 3 and the mask 0b010, level 3 is
// refused at position 1 and linked at position 2.
void GameInstall_LinkLevels()
{
    for (int32_t l = 0; gLevels && l < gLevelCount; ++l) {
        LevelRecord& level = gLevels[l];
        if (LevelText_IsPlaceholder(level.nameText))
            level.nameText = LevelText_Resolve(nullptr, 1);
        // 255 stands for no area. It is written before the search so that a level no area lists
        // does not keep an earlier link.
        level.areaIndex = 255;
        level.positionInArea = 255;
        const AreaRecord* found = nullptr;
        for (int32_t a = 0; !found && gAreas && a < gAreaCount; ++a) {
            const AreaRecord& area = gAreas[a];
            // A stored count above kAreaMaxLevels is cut down to it, which bounds the index into
            // the area's list.
            const int32_t count = area.levelCount < kAreaMaxLevels ? area.levelCount : kAreaMaxLevels;
            for (int32_t i = 0; i < count; ++i) {
                if (area.levels[i] == l && !IsNotStoryEntry(area, i)) {
                    level.areaIndex = uint8_t(a);
                    level.positionInArea = uint8_t(i);
                    found = &area;
                    break;
                }
            }
        }
        // An unlinked level keeps the episode number, tuning and flags it already had.
        if (!found)
            continue;
        level.episodeNumber = found->episodeNumber;
        if (found->flags & kAreaVehicle) {
            level.tuning[0] = 50;
            level.tuning[1] = 20;
        }
        // The bit needs an episode, an area without the blocking bits and a level without them. It
        // is only added here; a level that fails the test keeps a bit it already carried.
        if (level.episodeNumber != 255 && !(found->flags & kAreaNoAutoStory) && !(level.flags & kLevelNoAutoStory))
            level.flags |= kLevelAutoStory;
    }
}

// Takes the story-level bit from levels whose own flags rule them out, then clears hasStoryLevels
// where no listed level still has it. The area word is never set here, and an empty list clears it
// too. The not-story mask plays no part.
void GameInstall_ClearStoryAreas()
{
    for (int32_t a = 0; gAreas && a < gAreaCount; ++a) {
        AreaRecord& area = gAreas[a];
        bool anyStory = false;
        const int32_t count = area.levelCount < kAreaMaxLevels ? area.levelCount : kAreaMaxLevels;
        for (int32_t i = 0; i < count; ++i) {
            const int32_t l = area.levels[i];
            // Entries outside the level table are passed over and do not count as story levels.
            if (!gLevels || l < 0 || l >= gLevelCount)
                continue;
            LevelRecord& level = gLevels[l];
            // The bits tested are not the bit cleared, so a level listed by several areas gets the
            // same answer each time.
            if ((level.flags2 & kLevel2NotStoryB) || (level.flags & kLevelNotStoryA))
                level.flags2 &= ~kLevel2StoryLevel;
            if (level.flags2 & kLevel2StoryLevel)
                anyStory = true;
        }
        if (!anyStory)
            area.hasStoryLevels = 0;
    }
}

namespace {
constexpr int32_t kPlacedDetonators = 12;
constexpr int32_t kDetonatorEffectSlot = 138; // "ExplodeOrange_2A" to "_2C"
const char* const kWalkingBombName = "Detonator";
const DetonatorName kDetonatorNames[] = {
    {0, "STANDARD"}, {1, "DETONATOR"}, {2, "DECOY"}, {3, "ALTEREGO"}, {0, nullptr}};

void NoExplodeHook(PlacedDetonator*, float*) {}

// The placed detonator table in a zeroed block of the permanent region, its
// explosions spawning the three orange effects; nothing when the region is full.
void GameInstall_Detonators(uint8_t** cursor, uint8_t* const* end)
{
    // One block covers the table, twelve placed detonators and 16 spare bytes.
    const size_t size = sizeof(DetonatorTable) + sizeof(PlacedDetonator) * kPlacedDetonators + 16;
    auto* block = static_cast<uint8_t*>(Game_BumpAlloc(cursor, end, size));
    if (!block)
        return;
    // The index is read from its slot once, during installation, and narrowed to 16 bits; a slot
    // changed later does not reach the detonators through here.
    const auto effect = [](int32_t slot) { return static_cast<int16_t>(gEffectSlots[slot].index); };
    Detonators_Init(kPlacedDetonators, effect(kDetonatorEffectSlot), effect(kDetonatorEffectSlot + 1),
                    effect(kDetonatorEffectSlot + 2), 0, &block, 0, kDetonatorNames);
    Detonators_SetExplodeHook(NoExplodeHook);
}
} // namespace

void Game_RegisterSpecialThings()
{
    // The detonator types and the 15.0f entry below share one name constant, so the two
    // registrations cannot drift apart.
    Detonators_RegisterGameTypes(kWalkingBombName);
    SpecialThing_Register(nullptr, 10.0f, nullptr);
    SpecialThing_Register(kWalkingBombName, 15.0f, GameHook_Nothing);
    SpecialThing_Register(nullptr, 10.0f, nullptr);
    SpecialThing_Register("AlterEgo", 0.0f, nullptr);
}

// The signal gizmos' rows come from the signal id table (two rows of five,
// six apart); the moon base thing, the level-object kind and the action.
static void GameInstall_SignalSettings()
{
    // Row 0 copies ids 0 to 4 and row 1 copies ids 6 to 10; id 5 is not read.
    for (int32_t row = 0; row < 2; ++row)
        for (int32_t i = 0; i < 5; ++i)
            gSignalSettings.rows[row][i] = gSignalIds[row * 6 + i];
    gSignalSettings.moonBaseThing = 42;
    gSignalSettings.levelObjectKind = 2;
    gSignalSettings.signalAction = 73;
}

void GameInstall_DefaultActionIds()
{
    // Starting from the empty set means that slots other than these four hold its value, and the
    // single assignment replaces whatever was there before.
    CharDefaultActionIds ids = CharDefaultActionIds_None();
    ids.slots[kDefIdle] = kAnimIdle;
    ids.slots[kDefTiptoe] = kAnimTiptoe;
    ids.slots[kDefWalk] = kAnimWalk;
    ids.slots[kDefRun] = kAnimRun;
    gCharDefaultActionIds = ids;
}

void Game_InstallHooks()
{
    // This is the address of the shared cursor, so memory one step takes is gone for the next,
    // while end is a copy of the limit.
    uint8_t** cursor = PermBuffer_Cursor();
    uint8_t* end = *PermBuffer_End();

    // The progress store, whose story region is the save data's.
    KuboProgress_InitStore(cursor, PermBuffer_End());
    GameInstall_LinkEpisodes();
    GameInstall_LinkLevels();
    GameInstall_ClearStoryAreas();

    LevelTable_SetupArrays();
    AreaTable_SetupFromCursor(cursor, end);
    Collection_Load("chars\\collection.txt", cursor, end);
    CharGrids_Build(cursor, end);
    AreaSaves_SetSource(&kSaveDataAreaSaves);
    Ladder_InitDefault();
    // Effect indices 0 to 5 of every level's effect table are the game's own effects.
    LevelEffects_SetNameList(kGameEffectNames);
    ItemHooks_Install(); // the explosion hook only when still empty
    gCharacterBumpBlend = Math_LerpFrameScaled; // stacked characters blend apart at the frame's rate
    Pickups_InstallServices();
    RyInputGlyphHook = GUIText_ButtonGlyphText; // pad prompts name their buttons by glyph

    // Cut-scene actors are named by the character list.
    gCutsceneBindServices.findCharacter = CharList_FindByName;
    // The region word is read at this moment, so it has to be set before the installation runs.
    GameIdTables_FillMain(gGameRegionWord);

    // The item pick-up filter stays out on this platform (kGamePlatformWord is 0).

    GameIdTables_FillSignals();
    // Copies the ids just filled above; run any earlier it would copy whatever the table held
    // before.
    GameInstall_SignalSettings();


    GameSfx_LoadTable("audio\\sfx.txt");

    // The default action slots every character starts from: idle, and the
    // three movement actions its stick's speed chooses between.
    GameInstall_DefaultActionIds();

    // Only single entries are written, here and near the end of the function; the remaining fight
    // settings keep their values.
    gFightSettings.lastWord = 0;
    gFightSettings.flags[4] = 1;
    gFightSettings.flags[6] = 1;

    TechnoGizmo_InitTables();
    gMixerLevelObjectKind = 4; // the cauldrons' level-object kind

    Collection_Setup(12, cursor, end);
    GameInstall_Detonators(cursor, PermBuffer_End());

    Game_RegisterSpecialThings();

    TakeOver_InstallHooks(0.25f);
    LanguageText_InitTables();
    DefaultPlayerName_Keep();

    gFightSettings.flags[0] = 1;
    gFightSettings.words[2] = 2.0f;

    GameIdTables_FillExtras();
    // The socks' "GAME" lines carry the game's per-sock flags.
    Socks_SetGameCommandHook(Sock_ParseGameFlags);
    GameTriggers_SetFootstepCallback(GameHook_AnimEvent);

    // The service tables each folder fills with its own routines.
    ServiceTables_Install();
}
