/*
 * Turns a level's text into settings on its LevelRecord and WorldInfo. Level_LoadConfigText
 * fetches the text and strips its comments; the pass functions hand such text to RunText, which
 * stores the target world and level in globals and dispatches each line by its first word to a
 * handler from a command table. Handlers receive only the parser, so they find their target
 * through globals, which keep their values after the pass. The mid-load and after-load passes end
 * with Close, which orders the shadow fades and marks the level configured.
 */
#include "game/levels/LevelConfig.h"

#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoMessages.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/levels/LevelWords.h"
#include "game/levels/Terrain.h"
#include "game/pickups/PickupSpecials.h"
#include "game/vehicles/VehicleManager.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"
#include "game/sound/GameMusic.h"

#include <cstdio>
#include <cstring>

// Set by RunText before the first line is dispatched. The handlers dereference it without a check,
// so they must run inside a pass.
LevelRecord* gConfigLevel = nullptr;
// RunText accepts a null world, so SockMidPos and DefineMessage test this before use.
WorldInfo* gConfigWorld = nullptr;

namespace {

template <typename T> T Clamp(T v, T lo, T hi) { return v < lo ? lo : v > hi ? hi : v; }
// Keeps the low eight bits, so out-of-range values wrap: 300 becomes 44 and -1 becomes 255.
uint8_t Byte(int32_t v) { return static_cast<uint8_t>(v); }

LevelRecord& L() { return *gConfigLevel; }

// The command's word-th flag word.
uint32_t& FlagWord(int32_t word) { return word == 0 ? L().flags : word == 1 ? L().flags2 : L().flags3; }

// [off]: sets the bit, clears it again when the next word is "off".
template <int Word, int Bit> void FlagOff(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // A bare command counts as on: "metal" sets bit 12 of the first flag word and "metal off"
    // clears it.
    if (LevelWords_OnOff(p, word, sizeof word))
        FlagWord(Word) |= 1u << Bit;
    else
        FlagWord(Word) &= ~(1u << Bit);
}

// on/off required: "on" gives onSets, "off" the reverse; nothing without one.
template <int Bit, bool OnSets> void RequiredOnOff(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // A missing word leaves the bit as it was, unlike FlagOff, where it sets the bit.
    if (!RyParReadWord(p, word, sizeof word))
        return;
    const bool on = RyStrICmp(word, "on") == 0;
    if (!on && RyStrICmp(word, "off") != 0)
        return;
    // hidden_icons has OnSets false, so "off" sets bit 23 and "on" clears it;
    // underwater_hidden_icons has it true, so "on" sets bit 28.
    if (on == OnSets)
        L().flags |= 1u << Bit;
    else
        L().flags &= ~(1u << Bit);
}

// The array keeps a top and bottom pair for each colour, at colour * 2 and colour * 2 + 1, so
// backg_bottom writes index 3.
template <int Index> void Background(RyParser* p) { L().background[Index] = Byte(RyParGetInt(p)); }
template <int Colour> void BackgroundBoth(RyParser* p)
{
    const uint8_t v = Byte(RyParGetInt(p));
    L().background[Colour * 2] = v;
    L().background[Colour * 2 + 1] = v;
}

// The clamp must come before the narrowing: 20000 fits 16 bits, while 70000 cast directly would
// become 4464.
void PaintingFarClip(RyParser* p) { L().paintingFarClip = static_cast<uint16_t>(Clamp(RyParGetInt(p), 1, 20000)); }
void FarClipHack(RyParser* p) { L().farClipHack = Clamp(RyParGetFloat(p), 0.1f, 50.0f); }
void FarClip(RyParser* p) { L().farClip = static_cast<uint16_t>(Clamp(RyParGetInt(p), 10, 20000)); }
void NearClip(RyParser* p) { L().nearClip = Clamp(RyParGetFloat(p), 0.001f, 1.0f); }
void BlobAlpha(RyParser* p) { L().blobShadowAlpha = Byte(RyParGetInt(p)); }
void BlobNear(RyParser* p) { L().blobShadowFade[0] = Byte(RyParGetInt(p)); }
void BlobFar(RyParser* p) { L().blobShadowFade[1] = Byte(RyParGetInt(p)); }
void ReflectRange(RyParser* p) { L().reflectRange = Byte(RyParGetInt(p)); }
void RoofY(RyParser* p) { L().roofY = RyParGetFloat(p); }
void CamTilt(RyParser* p) { L().camTilt = RyParGetFloat(p); }
void RayCastStep(RyParser* p) { L().rayCastStep = Byte(RyParGetInt(p)); }
void PlatScanDist(RyParser* p) { L().platScanDist = Byte(RyParGetInt(p)); }
// Saturates where the plain Byte handlers wrap: 300 gives 255 here instead of 44.
void CamPullback(RyParser* p) { L().camPullback = Byte(Clamp(RyParGetInt(p), 0, 255)); }
void CamLateral(RyParser* p) { L().camLateral = Byte(Clamp(RyParGetInt(p), 0, 255)); }
// Lines run in text order, so a later _x or _y line can still change one axis after this sets
// both.
void LookRotMul(RyParser* p) { L().lookRotMul[0] = L().lookRotMul[1] = RyParGetFloat(p); }
void LookRotMulX(RyParser* p) { L().lookRotMul[0] = RyParGetFloat(p); }
void LookRotMulY(RyParser* p) { L().lookRotMul[1] = RyParGetFloat(p); }
void CamPosSeek(RyParser* p) { L().camPosSeek = Byte(RyParGetInt(p)); }
void CamAngSeek(RyParser* p) { L().camAngSeek = Byte(RyParGetInt(p)); }
void SpecialDrawDistance(RyParser* p) { L().specialDrawDistance = Byte(RyParGetInt(p)); }
template <int Index> void LightUp(RyParser* p) { L().lightUp[Index] = RyParGetFloat(p); }
// Takes no word: the line alone sets the bit, and no command in this table clears it.
void DisableZPrepass(RyParser*) { L().flags3 |= 1u << 30; }

void TerLow(RyParser* p)
{
    // The signed value becomes a two's complement byte in the top eight bits, with the low 24 left
    // alone: -120 clamps to -100 and is stored as 0x9C.
    const auto low = static_cast<uint8_t>(static_cast<int8_t>(Clamp(RyParGetInt(p), -100, 100)));
    L().builderWord = (L().builderWord & 0x00FFFFFFu) | (uint32_t(low) << 24);
}

void ShadowType(RyParser* p)
{
    // Replaces bits 16 to 23 only, so the flags at bits 27 and 30 of the same word survive. A
    // value of 2 is stored as 0x00020000.
    L().flags3 = (L().flags3 & ~0x00FF0000u) | (uint32_t(Byte(RyParGetInt(p))) << 16);
}

void SockMidPos(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // Only "on" acts; no word on this line turns the setting off again.
    if (RyParReadWord(p, word, sizeof word) && RyStrICmp(word, "on") == 0 && gConfigWorld && gConfigWorld->sockSettings)
        gConfigWorld->sockSettings->usePerspectiveMidPos = 1;
}

void CacheVehicle(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (RyParReadWord(p, word, sizeof word))
        VehicleSetup_LoadByName(word);
}

void NightVehicleEffects(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // Any word but TRUE switches the effects off, while a line without a word changes nothing.
    if (RyParReadWord(p, word, sizeof word))
        Vehicles_SetNightEffects(RyStrICmp(word, "TRUE") == 0);
}

// The tracks of kinds 1, 2 and 32 into one music slot.
void MusicSlot(RyParser* p, int32_t slot, bool onlyWhileUnset)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    // One filled kind is enough to block the slot, so a music_other line that found a track for a
    // single kind still wins over later ones. If it found none, the next line may try.
    if (onlyWhileUnset)
        for (int k = 0; k < 3; ++k)
            if (L().music[k][slot] != -1)
                return;
    constexpr uint32_t kKinds[3] = {1, 2, 32};
    // All three entries are overwritten, so a kind that has no track of this name ends at -1 even
    // if an earlier line had filled it.
    for (int k = 0; k < 3; ++k)
        L().music[k][slot] = GameMusic_FindTrack(kKinds[k], word);
}
void Music(RyParser* p) { MusicSlot(p, 0, false); }
void MusicOther(RyParser* p) { MusicSlot(p, 1, true); }

bool SampleWord(RyParser* p, uint16_t* out)
{
    char word[RY_PAR_BUFFER_BYTES];
    // Without a word the field keeps its value; with one, the lookup result is stored as it comes,
    // including 0xFFFF for an unknown name.
    if (!RyParReadWord(p, word, sizeof word))
        return false;
    *out = Terrain_FindSample(word);
    return true;
}
void SfxAmbient(RyParser* p) { SampleWord(p, &L().ambientSound); }
void SfxFootstep(RyParser* p) { SampleWord(p, &L().footstepSound); }
void SfxLand(RyParser* p) { SampleWord(p, &L().landSound); }
void SfxMisc(RyParser* p)
{
    // 0xFFFF marks a free slot. An unknown name leaves its slot free for the next line, and once
    // all slots are taken further lines do nothing.
    for (uint16_t& slot : L().miscSounds)
        if (slot == 0xFFFF) {
            SampleWord(p, &slot);
            return;
        }
}

void Conveyor(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // Unknown words are skipped, and an axis that is not named keeps its value.
    while (RyParReadWord(p, word, sizeof word)) {
        if (RyStrICmp(word, "xspeed") == 0)
            L().conveyor[0] = RyParGetFloat(p);
        else if (RyStrICmp(word, "zspeed") == 0)
            L().conveyor[1] = RyParGetFloat(p);
    }
}

void BuilderDoorExit(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // The first name that fits wins, because later lines find doorName filled. One that is too
    // long leaves it empty, so the next line can still set it.
    if (RyParReadWord(p, word, sizeof word) && !L().doorName[0])
        LevelWords_CopyIfFits(L().doorName, sizeof L().doorName, word);
}

void BuilderAIMessage(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // -1 means no level has been chosen yet, so the first line that names a known level wins.
    if (!RyParReadWord(p, word, sizeof word) || L().continueLevel != -1 || strlen(word) > 31)
        return;
    int32_t index = -1;
    Level_FindByName(word, &index);
    L().continueLevel = static_cast<int16_t>(index);
}

void DefineMessage(RyParser* p)
{
    if (gConfigWorld)
        KUBOMessageSys::DefineMessage(KUBOMessageSys::Get(), gConfigWorld, p);
}

void LoadIconScene(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    // Icons are collected on the world being loaded, which need not be the pass's gConfigWorld.
    WorldInfo* w = gLoadingWorld;
    if (!w || !RyParReadWord(p, word, sizeof word))
        return;
    if (RyStrICmp(word, "all") == 0) {
        // The marker replaces whatever earlier lines had listed, by restarting the list at one
        // entry.
        w->iconIds[0] = kIconListAll;
        w->iconIdCount = 1;
        return;
    }
    const int32_t character = CharList_FindByName(word);
    // Appending is allowed up to a count of 30, which caps the list at 31 entries. An unknown
    // character adds nothing.
    if (character >= 0 && w->iconIdCount >= 0 && w->iconIdCount <= 30)
        w->iconIds[w->iconIdCount++] = character;
}

// The block of pickups that ride objects or gizmos, up to its "}".
void SpecialDoravavu(RyParser* p) { Pickups_ReadSpecialDoravavu(gConfigWorld, p); }

// Stands in for a null caller table, so that RunText can push three tables in each case.
const RyParCommand kNoCommands[] = {{nullptr, nullptr}};

// Opens the text, records the pass's world and level, pushes the tables and
// dispatches every line's first word; false when the text is empty.
bool RunText(const char* name, WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* own,
             const RyParCommand* first, const RyParCommand* second)
{
    if (!text || !level)
        return false;
    // Text beyond the limit is not parsed, and a zero length never opens a parser.
    const uint32_t size = static_cast<uint32_t>(strnlen(text, kLevelConfigParseBytes));
    RyParser* p = size ? RyParOpenMem(name, const_cast<char*>(text), size) : nullptr;
    if (!p)
        return false;
    // Must be set before any line runs, since handlers reach the level through these globals.
    gConfigWorld = world;
    gConfigLevel = level;
    // The pass's own table goes first and wins a name found in several: after the load, a caller's
    // "farclip" is not reached.
    const RyParCommand* tables[3] = {own, first ? first : kNoCommands, second ? second : kNoCommands};
    RyParPushCommandSet(p, tables, 3);
    while (RyParNextLine(p) > 0)
        if (RyParNextWord(p) > 0)
            RyParDoCommand(p);
    RyParCloseFile(p);
    return true;
}

void Close(LevelRecord* level)
{
    // Waits until all lines have run, because near and far may come in either order. Near 20 with
    // far 10 ends as 10 and 10.
    if (level->blobShadowFade[0] > level->blobShadowFade[1])
        level->blobShadowFade[0] = level->blobShadowFade[1];
    level->flags |= kLevelConfigured;
}

} // namespace

// Some commands have two spellings with one handler, such as farclip and farclip_pc, so whichever
// line comes later in the text decides. The null name ends the table.
const RyParCommand kLevelConfigCommands[] = {
    {"gizpainting_farclip", PaintingFarClip},
    {"backr", BackgroundBoth<0>},
    {"backg", BackgroundBoth<1>},
    {"backb", BackgroundBoth<2>},
    {"backr_top", Background<0>},
    {"backg_top", Background<2>},
    {"backb_top", Background<4>},
    {"backr_bottom", Background<1>},
    {"backg_bottom", Background<3>},
    {"backb_bottom", Background<5>},
    {"farclip_hack", FarClipHack},
    {"farclip", FarClip},
    {"farclip_pc", FarClip},
    {"nearclip", NearClip},
    {"nearclip_pc", NearClip},
    {"use_vfx", FlagOff<2, 27>},
    {"draw_pickups_late", FlagOff<1, 21>},
    {"blobshadow_alpha", BlobAlpha},
    {"blobshadow_fadenear", BlobNear},
    {"blobshadow_fadefar", BlobFar},
    {"reflect_range", ReflectRange},
    {"roof_y", RoofY},
    {"metal", FlagOff<0, 12>},
    {"in_space", FlagOff<0, 18>},
    {"override_nopickupgravity", FlagOff<0, 22>},
    {"specialdoravavu", SpecialDoravavu},
    {"sock_use_perspective_mid_pos", SockMidPos},
    {"hidden_icons", RequiredOnOff<23, false>},
    {"underwater_hidden_icons", RequiredOnOff<28, true>},
    {"pickups_to_panel", FlagOff<0, 19>},
    {"forget_takeovers", FlagOff<0, 20>},
    {"narrow_socks", FlagOff<0, 21>},
    {"camera_rain", FlagOff<0, 14>},
    {"terrain_rain", FlagOff<0, 15>},
    {"double_score", FlagOff<0, 11>},
    {"flat_terrain", FlagOff<0, 4>},
    {"side_view", FlagOff<0, 31>},
    {"cam_tilt", CamTilt},
    {"raycaststep", RayCastStep},
    {"plat_scan_dist", PlatScanDist},
    {"terlow", TerLow},
    {"CacheVehicleSetup", CacheVehicle},
    {"UseNightLevelVehiclePFX", NightVehicleEffects},
    {"cam_pullback_dist", CamPullback},
    {"cam_lateral_dist", CamLateral},
    {"cam_look_rot_mul", LookRotMul},
    {"cam_look_rot_mul_x", LookRotMulX},
    {"cam_look_rot_mul_y", LookRotMulY},
    {"campos_seek", CamPosSeek},
    {"camang_seek", CamAngSeek},
    {"shadowtype", ShadowType},
    {"shadow_type", ShadowType},
    {"music", Music},
    {"music_other", MusicOther},
    {"sfx_ambient", SfxAmbient},
    {"sfx_footstep", SfxFootstep},
    {"sfx_land", SfxLand},
    {"sfx_misc", SfxMisc},
    {"conveyor", Conveyor},
    {"special_draw_distance", SpecialDrawDistance},
    {"lightup_radius", LightUp<0>},
    {"lightup_inner", LightUp<1>},
    {"lightup_diffuseintensity", LightUp<2>},
    {"is_gate_race", FlagOff<1, 16>},
    {"builder_doorexitname", BuilderDoorExit},
    {"builder_setaimessage", BuilderAIMessage},
    {"disable_z_prepass", DisableZPrepass},
    {nullptr, nullptr},
};

// Settings such as farclip are not in this table, so mid-load they do nothing unless a caller's
// table supplies them.
const RyParCommand kLevelMidLoadCommands[] = {
    {"AIMessage", DefineMessage},
    {"Message", DefineMessage},
    {"load_icon_scene", LoadIconScene},
    {nullptr, nullptr},
};

void Level_RunBeforeLoadConfig(WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* first,
                               const RyParCommand* second)
{
    // Does not call Close, so the fades stay as they are and the level is not marked configured by
    // this pass.
    RunText("levelbeforeload", world, level, text, kNoCommands, first, second);
}

void Level_RunMidLoadConfig(WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* first,
                            const RyParCommand* second)
{
    // The titles level runs on the game's own menus: the front-end file hands no pages to the menu flow.
    if (RunText("levelmidload", world, level, text, kLevelMidLoadCommands, first, second))
        Close(level);
}

void Level_RunAfterLoadConfig(WorldInfo* world, LevelRecord* level, const char* text, const RyParCommand* first,
                              const RyParCommand* second)
{
    if (RunText("levelafterload", world, level, text, kLevelConfigCommands, first, second))
        Close(level);
}

uint32_t LevelText_StripComments(char* out, uint32_t size, const char* text, uint32_t length)
{
    // With a size of zero there is no room even for the terminator.
    if (!out || !size)
        return 0;
    uint32_t n = 0;
    bool quoted = false, comment = false;
    // The n + 1 test reserves the terminator's byte, so 100 characters into 32 bytes give 31. A
    // null text gives an empty string.
    for (uint32_t i = 0; text && i < length && n + 1 < size; ++i) {
        char c = text[i];
        // A line break ends both a comment and an unclosed quote, so a missing quote affects its
        // own line only. The break itself is kept, since the parser works line by line.
        if (c == '\r' || c == '\n') {
            quoted = comment = false;
        } else if (comment) {
            continue;
        } else if (c == '"') {
            quoted = !quoted;
        } else if (c == ';' && !quoted) {
            comment = true;
            continue;
        } else if (c == '\t' || c == '\0') {
            // A NUL inside the text has to go, because RunText measures with strnlen and would
            // stop there.
            c = ' ';
        }
        out[n++] = c;
    }
    out[n] = 0;
    return n;
}

int32_t Level_LoadConfigText(WorldInfo* world, char* out, int32_t alternative, RYPAKFILE* pak)
{
    if (!world || !out)
        return -1;
    // Emptied before the path or the fetch can fail, so those failures leave the caller a valid
    // empty string.
    out[0] = 0;
    const char* base = alternative ? world->commonPath : world->levelPath;
    char path[sizeof world->levelPath + 8];
    // snprintf returns the length it needed, so a result at or above the buffer size means a cut
    // path, which is refused.
    if (!base[0] || snprintf(path, sizeof path, "%s.txt", base) >= int(sizeof path))
        return -1;
    uint32_t size = 0;
    const char* text =
        LevelWords_FetchText(path, pak, world->bufferCursor, world->bufferEnd, kLevelConfigTextBytes, &size);
    if (!text)
        return -1;
    return static_cast<int32_t>(LevelText_StripComments(out, kLevelConfigTextBytes, text, size));
}

int32_t Level_IsLoaded(const LevelRecord* level)
{
    // Both conditions must hold in the same slot: a world that holds the level but has not
    // finished loading does not count. A null level or world block gives 0.
    for (int32_t i = 0; level && gWorldBlock && i < 2; ++i)
        if (gWorldBlock[i].level == level && gWorldBlock[i].loaded)
            return 1;
    return 0;
}
