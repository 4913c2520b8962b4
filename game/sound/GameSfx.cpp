/*
 * Turns game sound ids into engine sample indices and plays them. Loading clears the table, binds
 * the names in a text file to samples through kGameSfxNames, fills gaps in the jump and landing
 * families, and then publishes the menu sounds, character sound names and splash sound. Samples
 * are looked up while the file is read, so gSoundSystem must be set before loading or the ids stay
 * at -1. The play calls check the id or sample and hand it to the engine. The list functions
 * gather samples without duplicates, by sample, name or id.
 */
#include "game/sound/GameSfx.h"

#include "game/sound/GameSounds.h"
#include "game/app/NeighbourSteps.h"
#include "gameapi/gui/MenuText.h"
#include "gameapi/sound/SfxPlayer.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "gameapi/framework/MenuInput.h"

#include <cstdlib>
#include <cstring>

// Shared by the functions below. Its constructor sets the samples to -1, so a play made before
// loading finds no sample.
GameSfxTable gGameSfx;
// After a load this points into gGameSfx itself, so a later GameSfx_InitTable changes what its
// readers see: the entries become null while the pointer stays set.
const char* const* gCharSoundNames = nullptr;

// The game's sound names and the game sound ids they fill. A name may fill
// several ids and an id may have several names; every id 0-300 has one.
const GameSfxName kGameSfxNames[] = {
    {"jump_normal", 0},
    {"sfx_001", 1},
    {"jump_double", 2},
    {"jump_magic_normal", 2},
    {"sfx_003", 3},
    {"sfx_004", 4},
    {"sfx_005", 5},
    {"sfx_006", 6},
    {"land_normal", 7},
    {"sfx_008", 8},
    {"land_metal", 9},
    {"sfx_010", 10},
    {"land_lunge", 11},
    {"land_slam", 12},
    {"land_bigjump", 13},
    {"land_combatroll", 14},
    {"footstep_normal", 15},
    {"footstep_normal_metal", 16},
    {"sfx_017", 17},
    {"sfx_018", 18},
    {"footstep_water", 19},
    {"sfx_020", 20},
    {"sfx_021", 21},
    {"sfx_022", 22},
    {"sfx_023", 23},
    {"sfx_024", 24},
    {"sfx_025", 25},
    {"footstep_mud", 26},
    {"footstep_climb", 27},
    {"footstep_swim", 28},
    {"footstep_tightrope_walk", 29},
    {"footstep_tightrope_hang", 30},
    {"grunt_beast", 31},
    {"grunt_girl", 32},
    {"grunt_boy", 33},
    {"greet_girl", 34},
    {"greet_boy", 35},
    {"hurt_beast", 36},
    {"hurt_girl", 37},
    {"hurt_boy", 38},
    {"die_vehicle", 39},
    {"die_vehicle", 40},
    {"die_vehicle", 41},
    {"sfx_042", 42},
    {"sfx_043", 43},
    {"die_beast", 44},
    {"die_girl", 45},
    {"die_boy", 46},
    {"sfx_047", 47},
    {"sfx_048", 48},
    {"sfx_049", 49},
    {"sfx_050", 50},
    {"sfx_051", 51},
    {"sfx_052", 52},
    {"sfx_053", 53},
    {"sfx_054", 54},
    {"sfx_055", 55},
    {"sfx_056", 56},
    {"sfx_057", 57},
    {"sfx_058", 58},
    {"sfx_059", 59},
    {"sfx_060", 60},
    {"sfx_061", 61},
    {"sfx_062", 62},
    {"sfx_063", 63},
    {"sfx_064", 64},
    {"sfx_065", 65},
    {"sfx_066", 66},
    {"sfx_067", 67},
    {"menu_move", 68},
    {"menu_select", 69},
    {"menu_back", 70},
    {"menu_noentry", 71},
    {"sfx_072", 72},
    {"sfx_073", 73},
    {"sfx_074", 74},
    {"sfx_075", 75},
    {"sfx_076", 76},
    {"sfx_077", 77},
    {"sfx_078", 78},
    {"sfx_079", 79},
    {"sfx_080", 80},
    {"sfx_081", 81},
    {"sfx_082", 82},
    {"sfx_083", 83},
    {"sfx_084", 84},
    {"sfx_085", 85},
    {"sfx_086", 86},
    {"sfx_087", 87},
    {"sword_swing", 88},
    {"sfx_089", 89},
    {"sfx_090", 90},
    {"sfx_091", 91},
    {"sfx_092", 92},
    {"sfx_093", 93},
    {"sfx_094", 94},
    {"sfx_095", 95},
    {"sfx_096", 96},
    {"sfx_097", 97},
    {"sfx_098", 98},
    {"sfx_099", 99},
    {"splash", 100},
    {"splash", 101},
    {"splash", 102},
    {"splash", 103},
    {"sfx_104", 104},
    {"sfx_105", 105},
    {"sfx_106", 106},
    {"sfx_107", 107},
    {"sfx_108", 108},
    {"sfx_109", 109},
    {"sfx_110", 110},
    {"sfx_111", 111},
    {"punch_swipe", 112},
    {"sfx_113", 113},
    {"sfx_114", 114},
    {"sfx_115", 115},
    {"sfx_116", 116},
    {"sfx_117", 117},
    {"sfx_118", 118},
    {"sfx_119", 119},
    {"fallapart", 120},
    {"sfx_121", 121},
    {"sfx_122", 122},
    {"sfx_123", 123},
    {"sfx_124", 124},
    {"sfx_125", 125},
    {"sfx_126", 126},
    {"sfx_127", 127},
    {"sfx_128", 128},
    {"sfx_129", 129},
    {"physics_water_splash", 130},
    {"sfx_131", 131},
    {"sfx_132", 132},
    {"sfx_133", 133},
    {"sfx_134", 134},
    {"sfx_135", 135},
    {"sfx_136", 136},
    {"explode", 137},
    {"sfx_138", 138},
    {"sfx_139", 139},
    {"sfx_140", 140},
    {"sfx_141", 141},
    {"sfx_142", 142},
    {"sfx_143", 143},
    {"sfx_144", 144},
    {"sfx_145", 145},
    {"sfx_146", 146},
    {"sfx_147", 147},
    {"sfx_148", 148},
    {"sfx_149", 149},
    {"sfx_150", 150},
    {"sfx_151", 151},
    {"sfx_152", 152},
    {"sfx_153", 153},
    {"sfx_154", 154},
    {"sfx_155", 155},
    {"sfx_156", 156},
    {"sfx_157", 157},
    {"sfx_158", 158},
    {"sfx_159", 159},
    {"sfx_160", 160},
    {"sfx_161", 161},
    {"sfx_162", 162},
    {"sfx_163", 163},
    {"sfx_164", 164},
    {"sfx_165", 165},
    {"sfx_166", 166},
    {"sfx_167", 167},
    {"sfx_168", 168},
    {"sfx_169", 169},
    {"sfx_170", 170},
    {"sfx_171", 171},
    {"sfx_172", 172},
    {"sfx_173", 173},
    {"sfx_174", 174},
    {"sfx_175", 175},
    {"sfx_176", 176},
    {"sfx_177", 177},
    {"sfx_178", 178},
    {"sfx_179", 179},
    {"sfx_180", 180},
    {"sfx_181", 181},
    {"sfx_182", 182},
    {"sfx_183", 183},
    {"sfx_184", 184},
    {"sfx_185", 185},
    {"sfx_186", 186},
    {"sfx_187", 187},
    {"sfx_188", 188},
    {"sfx_189", 189},
    {"sfx_190", 190},
    {"sfx_191", 191},
    {"sfx_192", 192},
    {"sfx_193", 193},
    {"sfx_194", 194},
    {"sfx_195", 195},
    {"vehicle_impact", 196},
    {"sfx_197", 197},
    {"cutscene_skip", 198},
    {"sfx_199", 199},
    {"sfx_200", 200},
    {"sfx_201", 201},
    {"sfx_202", 202},
    {"sfx_203", 203},
    {"sfx_204", 204},
    {"sfx_205", 205},
    {"sfx_206", 206},
    {"sfx_207", 207},
    {"sfx_208", 208},
    {"sfx_209", 209},
    {"sfx_210", 210},
    {"sfx_211", 211},
    {"sfx_212", 212},
    {"sfx_213", 213},
    {"sfx_214", 214},
    {"sfx_215", 215},
    {"sfx_216", 216},
    {"sfx_217", 217},
    {"sfx_218", 218},
    {"sfx_219", 219},
    {"sfx_220", 220},
    {"sfx_221", 221},
    {"sfx_222", 222},
    {"sfx_223", 223},
    {"sfx_224", 224},
    {"sfx_225", 225},
    {"sfx_226", 226},
    {"sfx_227", 227},
    {"sfx_228", 228},
    {"sfx_229", 229},
    {"sfx_230", 230},
    {"sfx_231", 231},
    {"sfx_232", 232},
    {"sfx_233", 233},
    {"sfx_234", 234},
    {"sfx_235", 235},
    {"coin_counter", 236},
    {"sfx_237", 237},
    {"sfx_238", 238},
    {"sfx_239", 239},
    {"sfx_240", 240},
    {"sfx_241", 241},
    {"sfx_242", 242},
    {"sfx_243", 243},
    {"sfx_244", 244},
    {"sfx_245", 245},
    {"sfx_246", 246},
    {"sfx_247", 247},
    {"sfx_248", 248},
    {"sfx_249", 249},
    {"sfx_250", 250},
    {"sfx_251", 251},
    {"sfx_252", 252},
    {"sfx_253", 253},
    {"sfx_254", 254},
    {"sfx_255", 255},
    {"sfx_256", 256},
    {"sfx_257", 257},
    {"sfx_258", 258},
    {"sfx_259", 259},
    {"sfx_260", 260},
    {"sfx_261", 261},
    {"sfx_262", 262},
    {"sfx_263", 263},
    {"sfx_264", 264},
    {"sfx_265", 265},
    {"sfx_266", 266},
    {"sfx_267", 267},
    {"sfx_268", 268},
    {"sfx_269", 269},
    {"sfx_270", 270},
    {"sfx_271", 271},
    {"sfx_272", 272},
    {"sfx_273", 273},
    {"sfx_274", 274},
    {"sfx_275", 275},
    {"sfx_276", 276},
    {"sfx_277", 277},
    {"sfx_278", 278},
    {"sfx_279", 279},
    {"sfx_280", 280},
    {"sfx_281", 281},
    {"sfx_282", 282},
    {"sfx_283", 283},
    {"sfx_284", 284},
    {"sfx_285", 285},
    {"sfx_286", 286},
    {"applause", 287},
    {"sfx_288", 288},
    {"sfx_289", 289},
    {"sfx_290", 290},
    {"sfx_291", 291},
    {"sfx_292", 292},
    {"sfx_293", 293},
    {"sfx_294", 294},
    {"sfx_295", 295},
    {"sfx_296", 296},
    {"sfx_297", 297},
    {"sfx_298", 298},
    {"sfx_299", 299},
    {"status_text_scaleup_slow", 300},
    {nullptr, -1},
};

namespace {

// Guards the indexing of the samples array: 0 to 300 pass, -1 and 301 do not.
bool ValidId(int32_t id) { return id >= 0 && id < kGameSfxIdCount; }

// Common path of the plays that take a voice handle. A negative sample is dropped here, so callers
// can pass a table entry without looking at it first.
void Play(int32_t sample, const float* position, uint32_t* voice, float volume, uint32_t playerMask)
{
    if (sample >= 0)
        Sfx_Play(gSoundSystem, sample, position, voice, volume, 1.0f, -1, playerMask, 8);
}

// Looks the sample up once and then walks the whole name table without stopping at a match,
// because "splash" alone fills ids 100 to 103. A sound name that is not in the table changes
// nothing. A sample that is not found stores -1, even over an earlier binding, and when two lines
// reach the same id, such as "jump_double" and "jump_magic_normal" for id 2, the later one wins.
void BindSoundName(const char* soundName, const char* sampleName)
{
    const int32_t sample = GameSfx_FindSample(sampleName);
    for (const GameSfxName* row = kGameSfxNames; row->name; ++row)
        if (ValidId(row->id) && RyStrICmp(row->name, soundName) == 0)
            gGameSfx.samples[row->id] = static_cast<int16_t>(sample);
}

// A whole-word decimal number; false for anything else (so "3x" names nothing).
bool ReadIndex(const char* word, int32_t* out)
{
    // strtol leaves end at word when it reads no digits, and at the first unread character
    // otherwise, so both tests are needed to accept whole numbers only. The bounds also reject the
    // limit values it returns on overflow and keep the cast to 32 bits exact. On failure *out is
    // not written.
    char* end = nullptr;
    const long v = std::strtol(word, &end, 10);
    if (end == word || *end != 0 || v < -1000 || v > 1000)
        return false;
    *out = static_cast<int32_t>(v);
    return true;
}

} // namespace

void GameSfx_InitTable()
{
    GameSfxTable& t = gGameSfx;
    // Replacing the whole table also empties the character names and their list, so a reload keeps
    // nothing from the previous file.
    t = GameSfxTable{};
    for (int16_t& s : t.samples)
        s = -1;
}

// Adds the parser's lines to the table as it stands: it neither clears it first nor fills the jump
// and landing gaps, which GameSfx_LoadTable does around this call. A line either starts with
// "char_sfx" and binds a sound to a sample, or starts with a number and names a character sound.
// Other lines are skipped, and a null parser reads nothing.
void GameSfx_ReadTable(RyParser* parser)
{
    char first[64];
    char sound[kCharSoundNameBytes];
    char sample[kCharSoundNameBytes];
    while (parser && RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, first, sizeof first))
            continue;
        if (RyStrICmp(first, "char_sfx") == 0) {
            // Both words must be present; a line that stops after the sound name leaves its ids as
            // they were.
            if (RyParReadWord(parser, sound, sizeof sound) && RyParReadWord(parser, sample, sizeof sample))
                BindSoundName(sound, sample);
            continue;
        }
        int32_t n = -1;
        // Only 0 to 31 index the name array. A number with no name after it leaves that entry
        // unchanged. The copy takes the full buffer, which works because sound and a row of
        // charSoundNames are both kCharSoundNameBytes long; change one size and the other must
        // follow.
        if (ReadIndex(first, &n) && n >= 0 && n < kCharSoundCount && RyParReadWord(parser, sound, sizeof sound))
            std::memcpy(gGameSfx.charSoundNames[n], sound, sizeof sound);
    }
}

void GameSfx_LoadTable(const char* path)
{
    // Clearing comes first, so with a null path or a file that does not open the steps below still
    // run, on an empty table: the menu sounds become -1 and the character names a list of nulls.
    GameSfx_InitTable();
    GameSfxTable& t = gGameSfx;
    if (RyParser* parser = path ? RyParOpenFile(path) : nullptr) {
        GameSfx_ReadTable(parser);
        RyParCloseFile(parser);
    }
    // Passes sample indices, not ids, so it has to follow the reading and be repeated on every
    // load.
    Framework_SetMenuSounds(t.samples[68], t.samples[69], t.samples[70], t.samples[71]);
    // Jumps and landings without their own sample use the plain one.
    for (int32_t id = 1; id <= 6; ++id)
        if (t.samples[id] < 0)
            t.samples[id] = t.samples[0];
    // Id 7 is the plain landing. If it has sample 12 and only id 9 has its own, 30, then 9 keeps
    // 30 and the other ids from 8 to 14 get 12. Without a sample for id 7 the gaps stay at -1.
    for (int32_t id = 8; id <= 14; ++id)
        if (t.samples[id] < 0)
            t.samples[id] = t.samples[7];
    // Readers get null, not an empty string, for an unnamed entry. The pointers refer to the
    // global table's own buffers, so they need no freeing.
    for (int32_t i = 0; i < kCharSoundCount; ++i)
        t.charSoundList[i] = t.charSoundNames[i][0] ? t.charSoundNames[i] : nullptr;
    gCharSoundNames = t.charSoundList;
    // The physics water splash plays the table's splash when it has one.
    if (t.samples[130] >= 0)
        gSplashSound = GameSoundSlot{t.samples[130], 1.0f};
}

// After a load this includes the family defaults: id 3 without a line of its own gives the sample
// of id 0.
int32_t GameSfx_GetSoundId(int32_t id) { return ValidId(id) ? gGameSfx.samples[id] : -1; }

// With no sound system or a null name the engine is not asked at all. LevelSfxList_Add relies on
// this when it is given neither a name nor an index.
int32_t GameSfx_FindSample(const char* name)
{
    return gSoundSystem && name ? Sfx_FindSampleIndex(gSoundSystem, name) : -1;
}

// For callers that don't follow the voice: it goes to the shared handle, and a further play starts
// another voice instead of refreshing the last.
void GameSfx_Play(int32_t id, const float* position, uint32_t playerMask)
{
    if (ValidId(id))
        Play(gGameSfx.samples[id], position, &gSfxSharedHandle, 1.0f, playerMask);
}

// The handle belongs to the caller. Playing again with a handle whose voice is still live
// refreshes that voice and starts no second one.
void GameSfx_PlayEx(int32_t id, const float* position, uint32_t* voice, uint32_t playerMask)
{
    if (ValidId(id))
        Play(gGameSfx.samples[id], position, voice, 1.0f, playerMask);
}

void GameSfx_PlayVolume(int32_t id, const float* position, float volume)
{
    // Does not go through Play, so it has to test for a missing sample itself.
    if (ValidId(id) && gGameSfx.samples[id] >= 0)
        Sfx_PlayIndexVolume(gGameSfx.samples[id], position, volume);
}

// Takes an engine sample index, not a game id. Both are plain integers, so a mix-up compiles and
// plays some other sound; GameSfx_GetSoundId converts an id.
void GameSfx_PlaySound(int32_t sample, const float* position, uint32_t* voice, uint32_t playerMask)
{
    Play(sample, position, voice, 1.0f, playerMask);
}

void GameSfx_PlaySoundDefault(int32_t sample, const float* position, uint32_t playerMask)
{
    Play(sample, position, &gSfxSharedHandle, 1.0f, playerMask);
}

void GameSfx_PlaySampleVolume(int32_t sample, const float* position, float volume)
{
    if (sample >= 0)
        Sfx_PlayIndexVolume(sample, position, volume);
}

// An id outside the table plays nothing rather than reading past it.
void GameSfx_PlayWithParams(int32_t id, const float* position, float volume, uint32_t* voice)
{
    // A missing sample is caught in Play. The player mask is fixed at 0, as this call has no
    // parameter for it.
    if (id >= 0 && id < kGameSfxIdCount)
        Play(gGameSfx.samples[id], position, voice, volume, 0);
}

void List_AddUnique(int32_t value, int32_t* list, int32_t* count, int32_t maximum)
{
    // A full list returns before the search, and a negative count is refused because it would
    // index before the array.
    if (value == -1 || !list || !count || *count < 0 || *count >= maximum)
        return;
    for (int32_t i = 0; i < *count; ++i)
        if (list[i] == value)
            return;
    list[(*count)++] = value;
}

void List_AddUniqueSample(const char* name, int32_t* list, int32_t* count, int32_t maximum)
{
    List_AddUnique(GameSfx_FindSample(name), list, count, maximum);
}

void List_AddUniqueGameSfx(int32_t id, int32_t* list, int32_t* count, int32_t maximum)
{
    // Works on samples, not ids: two ids that share a sample through the family defaults take one
    // place.
    List_AddUnique(GameSfx_GetSoundId(id), list, count, maximum);
}

void LevelSfxList_Clear(LevelSfxList* list)
{
    if (!list)
        return;
    // Only the sample is marked free. Position and use count keep their old values until
    // LevelSfxList_Add takes the entry again and writes both.
    for (LevelSfxEntry& e : list->entries)
        e.sample = kLevelSfxFree;
    list->count = 0;
}

void LevelSfxList_Add(LevelSfxList* list, const float* position, const char* name, int32_t sample)
{
    if (!list)
        return;
    // Only -1 asks for the lookup by name; any other negative index is refused by the next test.
    if (sample == -1)
        sample = GameSfx_FindSample(name);
    // The upper bound keeps the free mark, 0xFFFF, from being stored as a real sample and ensures
    // that the index fits the 16-bit field.
    if (sample < 0 || sample >= kLevelSfxFree)
        return;
    for (int32_t i = 0; i < list->count; ++i)
        if (list->entries[i].sample == sample) {
            // The count stops at 255, since one more would wrap the byte to 0. The position stays
            // that of the first request.
            if (list->entries[i].uses < 255)
                ++list->entries[i].uses;
            return;
        }
    // Tested after the search, so a sample already listed still gains a use when all 64 entries
    // are taken.
    if (list->count >= kLevelSfxEntries)
        return;
    static const float kOrigin[3] = {};
    LevelSfxEntry& e = list->entries[list->count++];
    std::memcpy(e.position, position ? position : kOrigin, sizeof e.position);
    e.sample = uint16_t(sample);
    e.uses = 1;
}
