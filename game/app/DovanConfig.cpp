/*
 * Carries the game's magic settings from its own configuration keywords to the gizmo, locomote and
 * spell records that use them. Installing sets the starting switches, hooks the keyword handler
 * into the shared file reader and applies the object once. After that, a keyword the reader
 * doesn't know runs a row of the table here, which changes gDovanMagic or the spell bytes, and the
 * object is applied again. gKeywordConfig keeps the installed object but nothing here deletes it,
 * so it must outlive the hook.
 */
#include "game/app/DovanConfig.h"

#include "game/gizmos/GizmoMagic.h"
#include "game/gizmos/GizmoSpellIt.h"
#include "game/levels/Episodes.h"
#include "game/locomote/GizmoLocomote.h"
#include "game/app/GameConfig.h"
#include "game/app/GameHookRecords.h"
#include "game/app/GameRuleHooks.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdlib>

cKuboApiConfig* gGameConfigObject = nullptr;
DovanMagicSettings gDovanMagic;

namespace {

// The configuration object the keyword handler applies.
cKuboApiConfig* gKeywordConfig = nullptr;

uint8_t Bool(uint8_t v) { return v ? 1 : 0; }

// An integer from the text after a key and one separator character; 0 when
// the word ends first.
int32_t NumberAfter(const char* word, const char* at, const char* key)
{
    // For "ashvale:120" the key ends at 7 and the word is 11 long, so reading starts at 8 and
    // gives 120. A bare "year" is 4 long, its key ends at 4, and the result is 0.
    const size_t skip = static_cast<size_t>(at - word) + static_cast<size_t>(RyStrLen(key));
    if (skip >= static_cast<size_t>(RyStrLen(word)))
        return 0;
    return static_cast<int32_t>(std::strtol(word + skip + 1, nullptr, 10));
}

void ReadHousePoints(RyParser* p)
{
    char word[128];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    const char* year = RyStrIStr(word, "year");
    if (!year)
        return;
    const int32_t episode = NumberAfter(word, year, "year");
    // Years count from 1 in the file and from 0 in the array. 0, which a missing number also
    // gives, is refused with the rest of the line unread.
    if (!gEpisodes || episode < 1 || episode > gEpisodeCount || episode > kMaxEpisodes)
        return;
    static constexpr const char* kHouses[4] = {"ashvale", "morrowfen", "thistledown", "dunmere"};
    while (RyParReadWord(p, word, sizeof word)) {
        for (int h = 0; h < 4; ++h) {
            // A word sets one house at most; words naming none, such as a second year word, are
            // passed over.
            if (const char* at = RyStrIStr(word, kHouses[h])) {
                gEpisodes[episode - 1].housePoints[h] = NumberAfter(word, at, kHouses[h]);
                break;
            }
        }
    }
}

const ConfigKeyword kDovanKeywords[] = {
    {"magic_twinkles", [](RyParser* p) { gDovanMagic.masterSwitches[0] = static_cast<uint8_t>(Config_ReadFlag(p)); }},
    {"magic_fireandforget",
     [](RyParser* p) { gDovanMagic.masterSwitches[1] = static_cast<uint8_t>(Config_ReadFlag(p)); }},
    {"magic_triggerbytargeting",
     [](RyParser* p) { gDovanMagic.masterSwitches[2] = static_cast<uint8_t>(Config_ReadFlag(p)); }},
    {"house_points", ReadHousePoints},
    {"magichud", [](RyParser*) { gDovanMagic.magicHud = 1; }},
    {"magicicons", [](RyParser*) { gDovanMagic.magicIcons = 1; }},
    {"wandflourish",
     [](RyParser*) {
         // Otherwise the word matches none of the later keywords: nothing.
         if (gSpellInterface.bytes[0] == 0) {
             gSpellInterface.bytes[0] = 1;
             gDovanMagic.wandFlourish = 1;
         }
     }},
    {"wandflourish_gap",
     [](RyParser* p) {
         const float v = RyParGetFloat(p);
         // A zero or negative gap keeps the previous one.
         if (v > 0.0f)
             gDovanMagic.wandFlourishGap = v;
     }},
    {"wandshoottap",
     [](RyParser*) {
         if (gDovanMagic.wandFlourish == 0) {
             gSpellInterface.bytes[0] = 1;
             gDovanMagic.wandFlourish = 0;
         }
     }},
    {"wandshoottarget", [](RyParser*) { gSpellInterface.bytes[1] = 1; }},
    {"simpletargeting", [](RyParser*) { gDovanMagic.simpleTargeting = 1; }},
    {"wandsimplifiedanims", [](RyParser*) { gDovanMagic.simplifiedWandAnims = 1; }},
};

} // namespace

int32_t cDovanConfig::Reset() { return cKuboApiConfig::Reset(); }

void cDovanConfig::Apply()
{
    cKuboApiConfig::Apply();
    DovanMagicSettings& m = gDovanMagic;
    // The mode sets switch 2 only when it changes, so a magic_triggerbytargeting read later
    // survives the Apply calls that follow. With mode 2 against the initial -1, the switch becomes
    // 1.
    if (m.magicMode != m.lastAppliedMode) {
        m.lastAppliedMode = m.magicMode;
        m.masterSwitches[2] = m.magicMode != 0 ? 1 : 0;
    }
    const uint8_t s0 = Bool(m.masterSwitches[0]);
    const uint8_t s1 = Bool(m.masterSwitches[1]);
    const uint8_t s2 = Bool(m.masterSwitches[2]);
    gLocomoteHighlight.enabled = gSpellItOptions.enabled = gGizmoMagicSettings.sparkles = s0;
    gSpellItOptions.altMode = gGizmoMagicSettings.speedUp = s1;
    gGizmoMagicSettings.holdBack = gSpellItOptions.altMode2 = gLocomoteHighlight.reachTest = s2;
    gSpellInterface.bytes[3] = static_cast<uint8_t>(m.secondMagicWord & 0xFF);
}

void DovanConfig_InstallHooks(cKuboApiConfig* config)
{
    // The qualified call runs the base Reset and bypasses an override.
    if (config)
        config->cKuboApiConfig::Reset();
    gKeywordConfig = config;
    Game_InstallRuleHooks(config);
    GameHookRecords_Install();
    gDovanMagic.masterSwitches[0] = 1;
    gDovanMagic.masterSwitches[1] = 1;
    gDovanMagic.masterSwitches[2] = 0;
    GameConfig_UnknownKeywordHook = DovanConfig_HandleKeyword;
    gDovanMagic.magicMode = gDovanMagic.alternativeControls ? 0 : 2;
    if (config)
        config->Apply();
}

void DovanConfig_HandleKeyword(RyParser* parser)
{
    char word[64];
    // The keyword has already been read, so its text is taken back from the parser instead of
    // reading the next word.
    RyParWordText(parser, word, sizeof word);
    Config_RunKeyword(kDovanKeywords, word, parser);
    if (gKeywordConfig)
        gKeywordConfig->Apply();
}
