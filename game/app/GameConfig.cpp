/*
 * Reads the game's settings file line by line into gGameConfig and the fight, item, shooting and
 * targeting settings beside it. The first word of a line picks a row of kKeywords, whose handler
 * takes its values from the same line, in some cases through a table of sub-keywords; a word
 * without a row goes to the hook, if one is set. From a supercounter_start line to the end of its
 * block, lines go to the super counter parser instead and fill records taken from the caller's
 * buffer. A setting the file leaves out keeps its value.
 */
#include "game/app/GameConfig.h"

#include "game/chartypes/CharList.h"
#include "game/levels/SuperCounter.h"
#include "game/sound/GameMusic.h"
#include "game/app/GameRules.h"
#include "game/basics/PermBuffer.h"
#include "game/transitions/Fade.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <new>

// Called with the parser just past a first word that kKeywords lacks; null lets such lines pass.
// Unknown words inside a sub-keyword list never reach it, as that loop drops them.
void (*GameConfig_UnknownKeywordHook)(RyParser* parser) = nullptr;

namespace {

GameConfigValues& C() { return gGameConfig; }

uint8_t Flag(RyParser* p) { return static_cast<uint8_t>(Config_ReadFlag(p)); }

// Zero and negative values are dropped, so the target keeps what it had.
void StorePositive(RyParser* p, float* to)
{
    const float v = RyParGetFloat(p);
    if (v > 0.0f)
        *to = v;
}

// 0 and -3 both become 1, so a heart limit can't be set below one.
int32_t AtLeastOne(int32_t v) { return v <= 0 ? 1 : v; }

uint16_t CharacterIndex(const char* name)
{
    const int32_t i = CharList_FindByName(name);
    // A name missing from the character list becomes 0xFFFF, which then replaces the former
    // player.
    return static_cast<uint16_t>(i < 0 ? 0xFFFF : i);
}

void ReadPlayer(RyParser* p, int which)
{
    char name[64];
    // Without a word the entry stays as it was, so "players" with one name changes entry 0 only.
    if (RyParReadWord(p, name, sizeof name))
        C().builderPlayers[which] = CharacterIndex(name);
}

void ReadFadeType(RyParser* p, int32_t* to)
{
    char name[64];
    if (RyParReadWord(p, name, sizeof name))
        *to = Fade_TypeFromName(name);
}

void ReadMusic(RyParser* p)
{
    char name[128];
    if (!RyParReadWord(p, name, sizeof name))
        return;
    GameMusic_FindKinds(name, C().defaultMusic);
}

void ReadAwkwardLocator(RyParser* p)
{
    int32_t locator = -1;
    // The locator goes straight into the loaded character list, so without a list the keyword has
    // no effect and nothing is kept for later.
    if (!CharFile_ReadLocator(p, &locator) || !gCharList)
        return;
    for (int32_t i = 0; i < gCharListCount; ++i) {
        CharListEntry& e = gCharList[i];
        // 255 marks an entry without a locator of its own. Only those are filled, so a character's
        // own value wins, and a second such line normally finds the entries already filled by the
        // first.
        if (!(e.kindFlags & kCharKindNoAwkwardLocator) && !(e.definitionFlags & kCharDefNoAwkwardLocator) &&
            e.awkwardLocator == 255)
            e.awkwardLocator = static_cast<uint8_t>(locator);
    }
}

void ReadLocatorOrNone(RyParser* p, int32_t* to)
{
    // A failed read stores -1 instead of keeping the former locator.
    if (!CharFile_ReadLocator(p, to))
        *to = -1;
}

const ConfigKeyword kWallJump[] = {
    {"slidespeed", [](RyParser* p) { C().wallJumpSlideSpeed = RyParGetFloat(p); }},
    {"checksurfacetype", [](RyParser* p) { C().wallJumpCheckSurface = Flag(p); }},
};
const ConfigKeyword kHearts[] = {
    {"display", [](RyParser* p) { C().heartsDisplay = Flag(p); }},
    {"max", [](RyParser* p) { C().heartsMax = AtLeastOne(RyParGetInt(p)); }},
    {"extramax", [](RyParser* p) { C().heartsExtraMax = AtLeastOne(RyParGetInt(p)); }},
    {"2in1", [](RyParser* p) { C().hearts2in1 = Flag(p); }},
    {"last_heart_flash", [](RyParser* p) { C().lastHeartFlash = Flag(p); }},
    {"collect", [](RyParser* p) { C().heartsCollect = Flag(p); }},
};
const ConfigKeyword kSuperCarry[] = {
    {"throw", [](RyParser* p) { C().superCarryThrow = Flag(p); }},
    {"bash", [](RyParser* p) { C().superCarryBash = Flag(p); }},
    {"jump", [](RyParser* p) { C().superCarryJump = Flag(p); }},
    {"always_throw", [](RyParser* p) { C().superCarryAlwaysThrow = Flag(p); }},
    {"use_action_button", [](RyParser* p) { C().superCarryUseActionButton = Flag(p); }},
    {"new_anims", [](RyParser* p) { C().superCarryNewAnims = Flag(p); }},
};
const ConfigKeyword kDieAir[] = {
    {"auto", [](RyParser*) { C().dieAirMode = 2; }},
    {"off", [](RyParser*) { C().dieAirMode = 0; }},
    {"speed", [](RyParser* p) { C().dieAirSpeed = RyParGetFloat(p); }},
    {"jump_speed", [](RyParser* p) { C().dieAirJumpSpeed = RyParGetFloat(p); }},
    {"no_gravity_chance",
     [](RyParser* p) {
         const int32_t v = RyParGetInt(p);
         // Values under 1 are ignored and large ones capped: 40 stays 40 and 250 becomes 100,
         // which also keeps the number within a byte.
         if (v >= 1)
             C().dieAirNoGravityChance = static_cast<uint8_t>(v > 100 ? 100 : v);
     }},
    {"no_streaks", [](RyParser*) { C().dieAirStreaks = 0; }},
};
const ConfigKeyword kBuilder[] = {
    {"lifthover_lift", [](RyParser* p) { C().builderLiftHoverLift = Flag(p); }},
    {"player1", [](RyParser* p) { ReadPlayer(p, 0); }},
    {"player2", [](RyParser* p) { ReadPlayer(p, 1); }},
    {"players",
     [](RyParser* p) {
         ReadPlayer(p, 0);
         ReadPlayer(p, 1);
     }},
};
const ConfigKeyword kLevelName[] = {
    {"normal", [](RyParser*) { C().levelNameMask |= 1; }},
    {"builder", [](RyParser*) { C().levelNameMask |= 2; }},
    {"user", [](RyParser*) { C().levelNameMask |= 4; }},
    {"all",
     [](RyParser*) {
         // Sets every bit, then ends the line so that words after "all" aren't read.
         C().levelNameMask = -1;
         Config_EndLine();
     }},
};
const ConfigKeyword kItems[] = {
    {"using_targeting", [](RyParser* p) { C().itemsUsingTargeting = Flag(p); }},
    {"quick_targeting", [](RyParser* p) { C().itemsQuickTargeting = Flag(p); }},
    {"special_cycles_items", [](RyParser* p) { gItemSettings.specialCyclesItems = Flag(p); }},
    {"pick_up_get_out", [](RyParser* p) { C().itemsPickUpGetOut = Flag(p); }},
};
const ConfigKeyword kSpecialMoves[] = {
    {"force_stun", [](RyParser* p) { C().specialMovesForceStun = Flag(p); }},
};
const ConfigKeyword kDoubleJump[] = {
    {"slam", [](RyParser* p) { C().doubleJumpSlam = Flag(p); }},
    {"alwaysreachjump2height", [](RyParser* p) { C().doubleJumpAlwaysReachHeight = Flag(p); }},
};
const ConfigKeyword kLunge[] = {
    {"speed", [](RyParser* p) { C().lungeSpeed = RyParGetFloat(p); }},
    {"gravity", [](RyParser* p) { C().lungeGravity = RyParGetFloat(p); }},
};
const ConfigKeyword kShooting[] = {
    {"do_los_checks", [](RyParser* p) { gShootingSettings.lineOfSight = Flag(p); }},
};
// The sign is dropped, so -0.25 is kept as 0.25.
const ConfigKeyword kTargeting[] = {
    {"rot_time", [](RyParser* p) { gTargetingSettings.rotateTime = std::fabs(RyParGetFloat(p)); }},
};

// The top-level keywords, in the order they are compared.
const ConfigKeyword kKeywords[] = {
    {"buck_clearance", [](RyParser* p) { C().buckClearance = std::fabs(RyParGetFloat(p)); }},
    {"music", ReadMusic},
    {"jump_endtime", [](RyParser* p) { C().jumpEndTime = RyParGetFloat(p); }},
    {"walljump", [](RyParser* p) { Config_RunSubKeywords(kWallJump, p); }},
    {"keeponscreen_sidesonly", [](RyParser* p) { C().keepOnScreenSidesOnly = Flag(p); }},
    {"hearts", [](RyParser* p) { Config_RunSubKeywords(kHearts, p); }},
    {"name_beside_icon", [](RyParser* p) { C().nameBesideIcon = Flag(p); }},
    {"fadetype_ingame", [](RyParser* p) { ReadFadeType(p, &C().fadeTypeInGame); }},
    {"fadetype_areachange", [](RyParser* p) { ReadFadeType(p, &C().fadeTypeAreaChange); }},
    {"supercarry", [](RyParser* p) { Config_RunSubKeywords(kSuperCarry, p); }},
    {"takeover_jumptoexit", [](RyParser* p) { C().takeOverJumpToExit = Flag(p); }},
    {"superchar_path", [](RyParser* p) { RyParNextWord(p); }},
    {"locomote_glow_max", [](RyParser* p) { StorePositive(p, &C().locomoteGlowMax); }},
    {"locomote_glow_min", [](RyParser* p) { StorePositive(p, &C().locomoteGlowMin); }},
    {"punch_gap",
     [](RyParser* p) {
         const float v = RyParGetFloat(p);
         // Sets both gaps, so a separate punch_gap_characters must stand on a later line; placed
         // before, its value is overwritten here.
         if (v > 0.0f)
             gFightSettings.punchGapObjects = gFightSettings.punchGapCharacters = v;
     }},
    {"punch_gap_characters", [](RyParser* p) { StorePositive(p, &gFightSettings.punchGapCharacters); }},
    {"fight_minspeed", [](RyParser* p) { gFightSettings.minSpeed = RyParGetFloat(p); }},
    {"punch_always_stun", [](RyParser* p) { gFightSettings.alwaysStun = Flag(p); }},
    {"stun_time", [](RyParser* p) { StorePositive(p, &gFightSettings.stunTime); }},
    {"standard_alterego_duration", [](RyParser* p) { StorePositive(p, &C().alterEgoDuration); }},
    {"default_tiedup_locator", [](RyParser* p) { ReadLocatorOrNone(p, &C().tiedUpLocator); }},
    {"awkward_wand_locator", ReadAwkwardLocator},
    {"awkward_locator", ReadAwkwardLocator},
    {"default_pants_locator", [](RyParser* p) { ReadLocatorOrNone(p, &C().pantsLocator); }},
    {"die_air",
     [](RyParser* p) {
         // Set before the sub-keywords so that they can replace it: the bare keyword leaves 1,
         // "auto" makes it 2 and "off" 0, the last of them winning.
         C().dieAirMode = 1;
         Config_RunSubKeywords(kDieAir, p);
     }},
    {"builder", [](RyParser* p) { Config_RunSubKeywords(kBuilder, p); }},
    {"levelname",
     [](RyParser* p) {
         // Cleared first because the sub-keywords only add bits: "normal user" gives 1 + 4 = 5
         // whatever the mask was, and no words at all leave 0.
         C().levelNameMask = 0;
         Config_RunSubKeywords(kLevelName, p);
     }},
    {"items", [](RyParser* p) { Config_RunSubKeywords(kItems, p); }},
    {"specialmoves", [](RyParser* p) { Config_RunSubKeywords(kSpecialMoves, p); }},
    {"high_jump_height", [](RyParser* p) { C().highJumpHeight = RyParGetFloat(p); }},
    {"doublejump", [](RyParser* p) { Config_RunSubKeywords(kDoubleJump, p); }},
    {"lunge", [](RyParser* p) { Config_RunSubKeywords(kLunge, p); }},
    {"objhitobj_killpartsspeed_punch", [](RyParser* p) { C().killPartsSpeedPunch = RyParGetFloat(p); }},
    {"objhitobj_killpartsspeed_slam", [](RyParser* p) { C().killPartsSpeedSlam = RyParGetFloat(p); }},
    {"takeover_noexitwhilejumping", [](RyParser*) { C().takeOverNoExitWhileJumping = 1; }},
    {"truehero_bottom", [](RyParser* p) { C().trueHeroBottom = Flag(p); }},
    {"allowcutskip", [](RyParser* p) { C().allowCutSkip = Flag(p); }},
    {"adaptive_difficulty", [](RyParser* p) { C().adaptiveDifficulty = Flag(p); }},
    {"area_collection", [](RyParser*) { C().areaCollection = 1; }},
    {"tag_on_release", [](RyParser* p) { C().tagOnRelease = Flag(p); }},
    {"losecoinswhendamaged", [](RyParser*) { C().loseCoinsWhenDamaged = 1; }},
    {"dof_disable", [](RyParser*) { C().depthOfFieldMode = 2; }},
    {"dof_disable_cutonly", [](RyParser*) { C().depthOfFieldMode = 1; }},
    {"shoot_tapandrelease", [](RyParser* p) { gShootingSettings.tapAndRelease = Flag(p); }},
    {"shooting", [](RyParser* p) { Config_RunSubKeywords(kShooting, p); }},
    {"targeting", [](RyParser* p) { Config_RunSubKeywords(kTargeting, p); }},
    {"character_maxblendshapedist",
     [](RyParser* p) { C().maxBlendShapeDistance = gCharSysMaxBlendShapeDistance = RyParGetFloat(p); }},
};

// The 48 records at the cursor, aligned to 4, cleared; null when they do not fit.
SuperCounterRecord* TakeSuperCounters(uint8_t** cursor, uint8_t* const* end, int32_t capacity)
{
    if (!cursor || !*cursor)
        return nullptr;
    Game_AlignCursor(cursor, end, alignof(SuperCounterRecord) > 4 ? alignof(SuperCounterRecord) : 4);
    const size_t bytes = sizeof(SuperCounterRecord) * static_cast<size_t>(capacity);
    // Measured after the alignment, which can use up some of the room. If the full count doesn't
    // fit, no records are taken.
    if (end && *end && static_cast<size_t>(*end - *cursor) < bytes)
        return nullptr;
    // The records live in the caller's buffer, which must outlast their use through
    // gSuperCounters; nothing here frees them.
    SuperCounterRecord* records = new (*cursor) SuperCounterRecord[static_cast<size_t>(capacity)];
    *cursor += bytes;
    return records;
}

} // namespace

void GameConfig_Load(const char* path, uint8_t** cursor, uint8_t* const* end, int32_t capacity)
{
    RyParser* p = RyParOpenFile(path);
    // A file that can't be opened changes nothing, not even the counters of an earlier load, which
    // GameConfig_Read would drop.
    if (!p)
        return;
    GameConfig_Read(p, cursor, end, capacity);
    RyParCloseFile(p);
}

void GameConfig_Read(RyParser* p, uint8_t** cursor, uint8_t* const* end, int32_t capacity)
{
    // Forgotten first, so that with capacity 0 or too little room the pointer is null, the count
    // is 0 and block starts are ignored below.
    gSuperCounters = nullptr;
    gSuperCounterCount = 0;
    if (capacity > 0) {
        gSuperCounters = TakeSuperCounters(cursor, end, capacity);
        if (gSuperCounters)
            gSuperCounterCount = capacity;
    }

    int32_t index = 0;
    bool inBlock = false;
    char word[64];
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, word, sizeof word) || !word[0])
            continue;
        // Inside a block the first word isn't looked up in kKeywords, so a settings keyword there
        // has no effect of its own.
        if (inBlock) {
            const int32_t r = SuperCounter_ParseLine(p, &gSuperCounters[index]);
            // Nonzero ends the block. Only 2 moves on to the next record; after another ending the
            // next supercounter_start initialises the same record again.
            if (r != 0) {
                inBlock = false;
                if (r == 2)
                    ++index;
            }
            continue;
        }
        if (RyStrICmp(word, "supercounter_start") == 0) {
            // With capacity 2, two finished blocks leave index at 2, and a third start is passed
            // over instead of running past the array.
            if (gSuperCounters && index < gSuperCounterCount) {
                SuperCounter_Init(&gSuperCounters[index]);
                inBlock = true;
            }
            continue;
        }
        // The table is tried first, so the hook can't replace a keyword that has a row here.
        if (!Config_RunKeyword(kKeywords, word, p) && GameConfig_UnknownKeywordHook)
            GameConfig_UnknownKeywordHook(p);
    }
    // Marks every record taken, also those no block has filled.
    for (int32_t i = 0; gSuperCounters && i < gSuperCounterCount; ++i)
        gSuperCounters[i].flags |= kSuperCounterConfigured;
}
