/*
 * Turns the text lines of a cutscene's script into a LevelCutscene's settings. CutsceneScript_Read
 * hands each line's first word to Line, which sets a flag, stores a number or calls a helper that
 * reads the rest of the line. Subtitles are built straight in the caller's memory region, while
 * objects, specials and gizmos found by name gather in scratch lists. CutsceneScript_Finish then
 * copies those lists into the same region behind the subtitles and settles the counts. The order
 * is defaults, read, finish, as each step builds on what the one before left in the cutscene.
 */
#include "game/cutscenes/LevelCutscene.h"

#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/levels/GameWorld.h"
#include "game/sound/GameMusic.h"
#include "game/hud/KuboapiText.h"
#include "game/cutscenes/CutsceneNeighbours.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

bool gCutsceneGizmoSystemRuns = false;

namespace {

// A gizmo of any type by name, or a complex gizmo's part as "parent.part".
void* GizmoByName(WorldInfo* world, const char* name)
{
    // Without a world no name resolves, and the dont_draw_gizmo line that asked adds nothing.
    return world ? GizmoSys_FindGizmo(world->gizmoSys, -1, name) : nullptr;
}

} // namespace

// Run this before the script is read: the assignment replaces the whole cutscene, so any setting,
// count or list pointer already stored in it is lost.
void LevelCutscene_SetDefaults(LevelCutscene* c, bool gizmoSystemInCutscenes)
{
    *c = LevelCutscene{};
    // The flags are assigned, not merged, so this value replaces whatever LevelCutscene's own
    // initialiser gave them.
    if (gizmoSystemInCutscenes)
        c->flags = 0x28003;
}

namespace {

// Fade length for a fade_in_at_start or fade_out_at_end line that gives no number of its own.
constexpr float kDefaultFadeTime = 0.6f;

// The state shared by the line handlers during one read. There is a single word buffer, and every
// Next overwrites it, so a word must be compared or converted before the next one is read.
struct Reader {
    RyParser* p;
    LevelCutscene* c;
    CutsceneScratchLists* lists;
    WorldInfo* world;
    // Points at the caller's own cursor, so the memory a subtitle takes is already accounted for
    // when CutsceneScript_Finish copies the lists.
    uint8_t** cursor;
    uint8_t* end;
    char word[RY_PAR_BUFFER_BYTES];
};

// The option loops below run until this returns false.
bool Next(Reader& r) { return RyParReadWord(r.p, r.word, sizeof r.word); }
// A number word: true with the value when one was read.
bool Number(Reader& r, float* out)
{
    if (!Next(r))
        return false;
    *out = static_cast<float>(atof(r.word));
    return true;
}
// The fallback stands in only for a missing word. A word that is not a number goes through atof
// and gives 0, so "fpsec abc" yields 0 and not the old rate.
float NumberOr(Reader& r, float fallback)
{
    float v;
    return Number(r, &v) ? v : fallback;
}
// As with NumberOr, only a missing word gives the fallback; strtol turns a word without leading
// digits into 0 and reads "12abc" as 12.
int32_t IntOr(Reader& r, int32_t fallback)
{
    if (!Next(r))
        return fallback;
    return static_cast<int32_t>(strtol(r.word, nullptr, 10));
}
// "on"/"off" sets or clears bits; any other word, or none, leaves them.
int OnOff(Reader& r)
{
    if (!Next(r))
        return -1;
    if (RyStrICmp(r.word, "on") == 0)
        return 1;
    if (RyStrICmp(r.word, "off") == 0)
        return 0;
    return -1;
}
// Takes OnOff's three-way result: 1 sets the bits, 0 clears them, and -1 leaves the word as it
// was.
void Apply(uint32_t& word, uint32_t bits, int on)
{
    if (on == 1)
        word |= bits;
    else if (on == 0)
        word &= ~bits;
}

// A word and the value it stands for. Subtitle reuses it for alignments, where bit is stored as a
// plain value and not merged into flags.
struct FlagWord {
    const char* name;
    uint32_t bit;
};
// Words that stand alone on a line and set one flag each. Line takes no argument for them, so a
// script cannot clear such a flag through this table.
constexpr FlagWord kFlagWords[] = {
    {"level_intro_if_in_sequence", kCutsceneIntroIfInSequence},
    {"story", kCutsceneStory},
    {"wipe_out", kCutsceneWipeOut},
    {"snap_out", kCutsceneSnapOut},
    {"no_fog", kCutsceneNoFog},
    {"cam_only", kCutsceneCamOnly},
    {"replace_players", kCutsceneReplacePlayers},
    {"looping", kCutsceneLooping},
    {"start_cam", kCutsceneStartCam},
    {"super_widescreen", kCutsceneSuperWidescreen},
    {"blob_shadows_always_on", kCutsceneBlobShadowsOn},
    {"always_load", kCutsceneAlwaysLoad},
    {"unskippable", kCutsceneUnskippable},
    {"no_headlights", kCutsceneNoHeadlights},
};
// Words that Line accepts and drops before it looks at anything else, so the rest of such a line
// is ignored.
constexpr const char* kNoEffect[] = {"go_through_door", "goto_level",  "skip_to_level",
                                     "next_cut_scene",  "level_intro", "nextcutscene_inplayablelevel"};

// Fills the first free sound slot from a "play_sfx" line: the sample's name, then its options in
// any order. With no such sample or no free slot the line is dropped.
void PlaySfx(Reader& r)
{
    if (!Next(r))
        return;
    const int32_t sample = CutsceneSound_Find(r.word);
    // 0xFFFF marks a free slot, so a sample of that number could not be told from an empty entry;
    // larger ones would not fit the 16-bit field.
    if (sample < 0 || sample >= 0xFFFF)
        return;
    CutsceneSound* s = nullptr;
    for (CutsceneSound& e : r.c->sounds)
        if (e.sample == 0xFFFF) {
            s = &e;
            break;
        }
    if (!s)
        return;
    *s = CutsceneSound{};
    // This is what marks the slot as taken; until here the search above would find it again.
    s->sample = static_cast<uint16_t>(sample);
    while (Next(r)) {
        if (RyStrICmp(r.word, "frame") == 0) {
            // Frames start at 1: "frame 0", or "frame" with no number, gives 1.
            s->frame = std::fmax(NumberOr(r, 1.0f), 1.0f);
        } else if (RyStrICmp(r.word, "pos") == 0) {
            float v[3] = {};
            int n = 0;
            while (n < 3 && Number(r, &v[n]) && v[n] != 0.0f)
                ++n;
            if (n == 3) {
                s->x = v[0];
                s->y = v[1];
                s->z = v[2];
                s->flags |= 1;
            }
        }
    }
}

// Reads an event bit and the frame it belongs to. The entry behind the last counted one is filled
// first and only counted if its frame is at least 1, so a line without a frame leaves the count
// alone and the next line overwrites the entry.
void TexAnim(Reader& r)
{
    if (r.c->eventBitCount >= kCutsceneEventBitEntries)
        return;
    const int32_t bit = IntOr(r, -1);
    if (bit == -1)
        return;
    const float frame = NumberOr(r, 0.0f);
    // The bit names one of the 32 event bits.
    if (bit < 0 || bit > 31)
        return;
    CutsceneEventBit& e = r.c->eventBits[r.c->eventBitCount];
    e.bit = bit;
    e.frame = frame;
    if (frame >= 1.0f)
        ++r.c->eventBitCount;
}

// Reads the four numbers of one fade window; kind is 0 for the screen and 1 for fog. The window
// counts only once all four are read and none is negative. A line that breaks off earlier may
// leave some numbers behind, but the next window writes over them.
void FadeWindow(Reader& r, uint8_t kind)
{
    LevelCutscene* c = r.c;
    if (c->fadeWindowCount >= kCutsceneFadeWindows)
        return;
    float* w = c->fadeWindows[c->fadeWindowCount];
    for (int i = 0; i < 4; ++i) {
        float v;
        if (!Number(r, &v) || v < 0.0f)
            return;
        w[i] = v;
    }
    c->fadeKinds[c->fadeWindowCount] = kind;
    ++c->fadeWindowCount;
}

// Reads one subtitle into a local copy and appends it to the array that grows at the region's
// cursor. Nothing in the region changes for a subtitle that is refused, apart from the cursor's
// alignment before the first one.
void Subtitle(Reader& r)
{
    LevelCutscene* c = r.c;
    if (!*r.cursor || c->subtitleCount == 0xFFFF)
        return;
    // The first subtitle fixes where the array starts. If it is then refused, the start stays and
    // the next line uses it, as the count is still 0.
    if (!c->subtitles) {
        const uintptr_t a = alignof(CutsceneSubtitle);
        const uintptr_t at = (reinterpret_cast<uintptr_t>(*r.cursor) + a - 1) & ~(a - 1);
        if (at > reinterpret_cast<uintptr_t>(r.end))
            return;
        *r.cursor = reinterpret_cast<uint8_t*>(at);
        c->subtitles = reinterpret_cast<CutsceneSubtitle*>(*r.cursor);
    }
    uint8_t* at = reinterpret_cast<uint8_t*>(c->subtitles + c->subtitleCount);
    // The array has to be contiguous, so a further subtitle fits only while the cursor stands
    // right behind the last one. Anything else taken from the region between two subtitles would
    // end the list here.
    if (at != *r.cursor || static_cast<size_t>(r.end - at) < sizeof(CutsceneSubtitle))
        return;
    CutsceneSubtitle s;
    s.text = GameText_Get(0);
    bool hasText = false;
    // Clamps to 0..1 before scaling, so the cast stays within a byte. Colours scale to 255 and
    // alpha to 128: 0.5 becomes 127 (127.5 cut off) as a colour and 64 as alpha.
    auto channel = [&](float v, float scale) { return static_cast<uint8_t>(std::fmin(std::fmax(v, 0.0f), 1.0f) * scale); };
    while (Next(r)) {
        const char* w = r.word;
        if (RyStrICmp(w, "text_char") == 0 || RyStrICmp(w, "text") == 0) {
            if (Next(r)) {
                const char* t = CutsceneText_Find(r.word);
                // An unknown text name shows the general text 2 instead; the subtitle is lost only
                // if that is null as well.
                if (!t)
                    t = GameText_Get(2);
                s.text = t;
                hasText = t != nullptr;
            }
        } else if (RyStrICmp(w, "colour") == 0) {
            s.r = channel(NumberOr(r, 1.0f), 255.0f);
            s.g = channel(NumberOr(r, 1.0f), 255.0f);
            s.b = channel(NumberOr(r, 1.0f), 255.0f);
            s.a = channel(NumberOr(r, 1.0f), 128.0f);
        } else if (RyStrICmp(w, "r") == 0) {
            s.r = channel(NumberOr(r, 1.0f), 255.0f);
        } else if (RyStrICmp(w, "g") == 0) {
            s.g = channel(NumberOr(r, 1.0f), 255.0f);
        } else if (RyStrICmp(w, "b") == 0) {
            s.b = channel(NumberOr(r, 1.0f), 255.0f);
        } else if (RyStrICmp(w, "a") == 0) {
            s.a = channel(NumberOr(r, 1.0f), 128.0f);
        } else if (RyStrICmp(w, "align") == 0) {
            static const FlagWord kAlign[] = {{"centre", 0}, {"top", 1},         {"left", 2},
                                              {"top_left", 3}, {"bottom", 4},    {"bottom_left", 6},
                                              {"right", 8},  {"top_right", 9},   {"bottom_right", 12}};
            // A word that matches no entry leaves the alignment as it was.
            if (Next(r))
                for (const FlagWord& a : kAlign)
                    if (RyStrICmp(r.word, a.name) == 0)
                        s.alignment = static_cast<uint8_t>(a.bit);
        } else if (RyStrICmp(w, "start_time") == 0) {
            s.startTime = std::fabs(NumberOr(r, s.startTime));
        } else if (RyStrICmp(w, "end_time") == 0) {
            s.endTime = std::fabs(NumberOr(r, s.endTime));
        } else if (RyStrICmp(w, "fit_width") == 0) {
            s.fitWidth = std::fabs(NumberOr(r, s.fitWidth));
        } else if (RyStrICmp(w, "fade_time") == 0) {
            s.fadeTime = std::fabs(NumberOr(r, s.fadeTime));
        } else if (RyStrICmp(w, "pos") == 0) {
            s.x = NumberOr(r, s.x);
            s.y = NumberOr(r, s.y);
        } else if (RyStrICmp(w, "x") == 0) {
            s.x = NumberOr(r, s.x);
        } else if (RyStrICmp(w, "y") == 0) {
            s.y = NumberOr(r, s.y);
        } else if (RyStrICmp(w, "scale") == 0) {
            // One number sets both scales; without one, the vertical scale takes the horizontal
            // one's value.
            s.xScale = s.yScale = NumberOr(r, s.xScale);
        } else if (RyStrICmp(w, "x_scale") == 0) {
            s.xScale = NumberOr(r, s.xScale);
        } else if (RyStrICmp(w, "y_scale") == 0) {
            s.yScale = NumberOr(r, s.yScale);
        }
    }
    // Written as a negated comparison so that a NaN time is refused too, along with an end at or
    // before the start.
    if (!hasText || !(s.endTime > s.startTime))
        return;
    // Fading in and out must both fit the time on screen. From 2 to 3 a fade of 0.6 needs 1.2 and
    // is dropped to 0, while 0.5 needs exactly 1 and stays.
    if (s.fadeTime > 0.0f && 2.0f * s.fadeTime > s.endTime - s.startTime)
        s.fadeTime = 0.0f;
    new (at) CutsceneSubtitle(s);
    *r.cursor = at + sizeof(CutsceneSubtitle);
    ++c->subtitleCount;
}

// Adds an object found by name, with its on, off or end_anim state, to the scratch list. A name
// that is not found uses up no entry.
void PlayerObject(Reader& r)
{
    LevelCutscene* c = r.c;
    if (c->playerObjectCount >= kCutscenePlayerObjects || !Next(r))
        return;
    void* scene = nullptr;
    void* special = CutsceneScene_FindSpecial(r.world, r.word, &scene);
    if (!special)
        return;
    CutscenePlayerObject& o = r.lists->playerObjects[c->playerObjectCount++];
    o = {scene, special, 0};
    // Later words win over earlier ones. On and off (bits 1 and 2) exclude each other, and
    // end_anim (bit 4) clears both, so "on end_anim" ends as 4 but "end_anim on" as 5.
    while (Next(r)) {
        if (RyStrICmp(r.word, "on") == 0)
            o.flags = (o.flags | 1u) & ~2u;
        else if (RyStrICmp(r.word, "off") == 0)
            o.flags = (o.flags | 2u) & ~1u;
        else if (RyStrICmp(r.word, "end_anim") == 0 || RyStrICmp(r.word, "endanim") == 0 ||
                 RyStrICmp(r.word, "anim_end") == 0 || RyStrICmp(r.word, "animend") == 0)
            o.flags = (o.flags | 4u) & ~3u;
    }
}

void ReplaceSuit(Reader& r)
{
    r.c->flags |= kCutsceneReplaceSuit;
    while (Next(r)) {
        if (RyStrICmp(r.word, "no_offsets") == 0) {
            r.c->flags |= kCutsceneNoOffsets;
        } else if (RyStrICmp(r.word, "only") == 0 && Next(r)) {
            // The field is 16 bits wide, so an unknown name or an index that does not fit is
            // stored as -1.
            const int32_t n = CharList_FindByName(r.word);
            r.c->replaceSuitCharacter = static_cast<int16_t>(n >= 0 && n < 0x7FFF ? n : -1);
        }
    }
}

bool Is(const char* w, const char* a, const char* b = nullptr) { return RyStrICmp(w, a) == 0 || (b && RyStrICmp(w, b) == 0); }

// Handles one line by its first word, already in r.word. A word that matches nothing is ignored,
// and settings apply in script order, so a later line overrides an earlier one for the same value.
void Line(Reader& r)
{
    LevelCutscene* c = r.c;
    // This points into the shared buffer, so it holds the keyword only until a branch reads an
    // argument; no comparison of k may follow such a read.
    const char* k = r.word;
    for (const char* n : kNoEffect)
        if (Is(k, n))
            return;
    for (const FlagWord& f : kFlagWords)
        if (Is(k, f.name)) {
            c->flags |= f.bit;
            return;
        }
    if (Is(k, "in_game")) {
        // Also clears the draw-world flag, so a "draw_world on" counts only if it comes after this
        // line.
        c->flags = (c->flags | kCutsceneInGame) & ~(kCutsceneTakesOver | kCutsceneDrawWorld);
    } else if (Is(k, "fade_in_at_start", "fade_up_at_start")) {
        c->fadeInTime = NumberOr(r, kDefaultFadeTime);
    } else if (Is(k, "fade_out_at_end", "fade_down_at_end")) {
        c->fadeOutTime = NumberOr(r, kDefaultFadeTime);
    } else if (Is(k, "fpsec")) {
        c->fps = NumberOr(r, c->fps);
    } else if (Is(k, "draw_world")) {
        Apply(c->flags, kCutsceneDrawWorld, OnOff(r));
    } else if (Is(k, "deb_page")) {
        // Unlike the on/off words, any word but "level" clears the flag; only a missing word
        // leaves it.
        if (Next(r))
            Apply(c->flags, kCutsceneDebPage, RyStrICmp(r.word, "level") == 0 ? 1 : 0);
    } else if (Is(k, "blobshadow_alpha")) {
        const int32_t n = IntOr(r, c->blobShadowAlpha);
        // Clamped to 0..254, so 300 gives 254. The shadow distances below keep the low eight bits
        // instead, and 300 becomes 44 there.
        c->blobShadowAlpha = static_cast<uint8_t>(n < 0 ? 0 : n > 254 ? 254 : n);
    } else if (Is(k, "blobshadow_fadenear")) {
        c->blobShadowFadeNear = static_cast<uint8_t>(IntOr(r, c->blobShadowFadeNear) & 0xFF);
    } else if (Is(k, "blobshadow_fadefar")) {
        c->blobShadowFadeFar = static_cast<uint8_t>(IntOr(r, c->blobShadowFadeFar) & 0xFF);
    } else if (Is(k, "reflect_range")) {
        c->reflectRange = static_cast<uint8_t>(IntOr(r, c->reflectRange) & 0xFF);
    } else if (Is(k, "render_group")) {
        c->renderGroup = static_cast<int8_t>(IntOr(r, c->renderGroup) & 0xFF);
    } else if (Is(k, "stop_debris")) {
        c->stopDebris = NumberOr(r, c->stopDebris);
    } else if (Is(k, "burnout_threshold")) {
        c->burnoutThreshold = NumberOr(r, c->burnoutThreshold);
        // Giving any one of the three burnout values turns the effect's flag on; the other two
        // keep what they had.
        c->flags |= kCutsceneBurnout;
    } else if (Is(k, "burnout_intensity")) {
        c->burnoutIntensity = NumberOr(r, c->burnoutIntensity);
        c->flags |= kCutsceneBurnout;
    } else if (Is(k, "burnout_flare")) {
        c->burnoutFlare = NumberOr(r, c->burnoutFlare);
        c->flags |= kCutsceneBurnout;
    } else if (Is(k, "sfx")) {
        if (Next(r))
            c->music = GameMusic_FindTrack(16, r.word);
    } else if (Is(k, "play_sfx")) {
        PlaySfx(r);
    } else if (Is(k, "lsv_scale")) {
        // A missing number means 0 here, not the value set before, and negative scales are raised
        // to 0.
        c->lsvScale = std::fmax(0.0f, NumberOr(r, 0.0f));
    } else if (Is(k, "tex_anim")) {
        TexAnim(r);
    } else if (Is(k, "fadescreen", "fade_screen")) {
        FadeWindow(r, 0);
    } else if (Is(k, "fadefog", "fade_fog")) {
        FadeWindow(r, 1);
    } else if (Is(k, "subtitle")) {
        Subtitle(r);
    } else if (Is(k, "cutsceneplayerobj", "cutsceneplayer_obj")) {
        PlayerObject(r);
    } else if (Is(k, "dont_draw_special")) {
        // The count is checked before the name is read, and it moves only when the name resolves,
        // so the scratch list holds no null entries. The gizmo lists below work the same way.
        if (c->hiddenSpecialCount < kCutsceneHiddenSpecials && Next(r))
            if (void* s = CutsceneLevel_FindSpecial(r.world, r.word))
                r.lists->hiddenSpecials[c->hiddenSpecialCount++] = s;
    } else if (Is(k, "dont_draw_gizmo")) {
        if (c->hiddenGizmoCount < kCutsceneHiddenGizmos && Next(r))
            if (void* g = GizmoByName(r.world, r.word))
                r.lists->hiddenGizmos[c->hiddenGizmoCount++] = g;
    } else if (Is(k, "dont_draw_gizmo_type")) {
        if (c->hiddenGizmoTypeCount < kCutsceneHiddenGizmoTypes && Next(r)) {
            const int32_t t = GizmoTypes_FindByName(r.word);
            if (t >= 0)
                r.lists->hiddenGizmoTypes[c->hiddenGizmoTypeCount++] = t;
        }
    } else if (Is(k, "dont_draw_any_gizmos")) {
        c->flags2 |= kCutscene2HideAllGizmos;
    } else if (Is(k, "nearclip", "nearclip_pc")) {
        c->nearClip = NumberOr(r, c->nearClip);
    } else if (Is(k, "farclip", "farclip_pc")) {
        // Only the low 16 bits are kept: 70000 would be stored as 4464.
        c->farClip = static_cast<uint16_t>(IntOr(r, c->farClip) & 0xFFFF);
    } else if (Is(k, "blend_duration")) {
        c->blendDuration = NumberOr(r, c->blendDuration);
    } else if (Is(k, "drawgizmosys", "draw_gizmo_sys")) {
        const int on = OnOff(r);
        Apply(c->flags, kCutsceneDrawGizmoSys, on);
        // Off hides the gizmos through the second flag word too. A later "on" sets the draw flag
        // again but does not clear that bit.
        if (on == 0)
            c->flags2 |= kCutscene2HideAllGizmos;
    } else if (Is(k, "updategizmoflow", "update_gizmo_flow")) {
        Apply(c->flags, kCutsceneUpdateGizmoFlow, OnOff(r));
    } else if (Is(k, "replace_suit", "replace_suits")) {
        ReplaceSuit(r);
    } else if (Is(k, "camera_blur_exposure")) {
        c->cameraBlurExposure = NumberOr(r, c->cameraBlurExposure);
        c->flags |= kCutsceneBlurExposures;
    } else if (Is(k, "character_blur_exposure")) {
        c->characterBlurExposure = NumberOr(r, c->characterBlurExposure);
        c->flags |= kCutsceneBlurExposures;
    }
}

// Copies a scratch list to the region's next aligned address and moves the cursor behind it. An
// empty list, a null cursor or too little room gives null and leaves the cursor where it was, so a
// smaller list may still fit afterwards.
template <typename T> T* CopyList(const T* from, uint32_t count, uint8_t** cursor, uint8_t* end)
{
    if (count == 0 || !*cursor)
        return nullptr;
    const uintptr_t a = alignof(T) < 4 ? 4 : alignof(T);
    // Rounds up to the alignment: with 4, a cursor at 0x1002 gives 0x1004.
    const uintptr_t at = (reinterpret_cast<uintptr_t>(*cursor) + a - 1) & ~(a - 1);
    if (at + count * sizeof(T) > reinterpret_cast<uintptr_t>(end))
        return nullptr;
    T* to = reinterpret_cast<T*>(at);
    memcpy(static_cast<void*>(to), from, count * sizeof(T));
    *cursor = reinterpret_cast<uint8_t*>(at + count * sizeof(T));
    return to;
}

} // namespace

// Reads the script to its end, adding to what the cutscene already holds. The cutscene needs its
// defaults beforehand, and its scratch lists must stay unchanged until CutsceneScript_Finish has
// copied them.
void CutsceneScript_Read(RyParser* p, LevelCutscene* c, CutsceneScratchLists* lists, WorldInfo* world,
                         uint8_t** cursor, uint8_t* end)
{
    if (!p || !c || !lists)
        return;
    Reader r{p, c, lists, world, cursor, end, {}};
    while (RyParNextLine(p) > 0)
        if (Next(r))
            Line(r);
}

// Completes a cutscene after its script was read. The counts still describe the scratch lists on
// entry; on return they describe the copies in the region, which must live as long as the cutscene
// uses them.
void CutsceneScript_Finish(LevelCutscene* c, CutsceneScratchLists* lists, uint8_t** cursor, uint8_t* end)
{
    // Near may not lie beyond far: near 50 with far 30 becomes 30. It waits until here because the
    // script can give the two in either order.
    if (c->blobShadowFadeNear > c->blobShadowFadeFar)
        c->blobShadowFadeNear = c->blobShadowFadeFar;
    // The array's start may have been set by a subtitle that was then refused, so an empty list
    // drops the pointer.
    if (c->subtitleCount == 0)
        c->subtitles = nullptr;
    // These copies move the cursor, which is why they wait until the last subtitle is in place.
    c->playerObjects = CopyList(lists->playerObjects, c->playerObjectCount, cursor, end);
    c->hiddenGizmos = CopyList(lists->hiddenGizmos, c->hiddenGizmoCount, cursor, end);
    c->hiddenGizmoTypes = CopyList(lists->hiddenGizmoTypes, c->hiddenGizmoTypeCount, cursor, end);
    c->hiddenSpecials = CopyList(lists->hiddenSpecials, c->hiddenSpecialCount, cursor, end);
    // A list that did not fit the region is not kept.
    if (!c->playerObjects)
        c->playerObjectCount = 0;
    // Count and pointer go together, so that a loop over the count never meets a null list.
    if (!c->hiddenGizmos)
        c->hiddenGizmoCount = 0;
    if (!c->hiddenGizmoTypes)
        c->hiddenGizmoTypeCount = 0;
    if (!c->hiddenSpecials)
        c->hiddenSpecialCount = 0;
}
