/*
 * Reads a text file of "clip" lines into a list of cutscenes and movies, and lets a viewer browse
 * and start them. ClipList_Read builds the clips and then their list header in a buffer the caller
 * supplies, and publishes the result in gClipList. Labels, availability and playing all work from
 * an index into that list. The viewer keeps its selection in gClipViewer: ClipViewer_Update moves
 * or plays it, and ClipViewer_Draw prints its label and description.
 */
#include "game/cutscenes/ClipList.h"

#include "game/cutscenes/CutsceneTable.h"
#include "game/levels/AreaTable.h"
#include "game/levels/Episodes.h"
#include "game/levels/GameWorld.h"
#include "game/app/LevelFlow.h"
#include "game/levels/LevelSelection.h"
#include "game/levels/LevelTable.h"
#include "game/hud/KuboapiText.h"
#include "game/transitions/ScreenFade.h"
#include "gameapi/gui/GUITextPrint.h"
#include "game/cutscenes/CutsceneNeighbours.h"
#include "game/cutscenes/MovieTable.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <new>

// Points into the buffer given to ClipList_Read, so it must be cleared before that buffer is
// reused.
ClipList* gClipList = nullptr;
ClipViewerState* gClipViewer = nullptr;

namespace {

void RequestLevel(int32_t index)
{
    // An index without a level record requests nothing.
    if (LevelRecord* level = Level_FindByIndex(index))
        Level_RequestChange(level, -1, -1);
}
void StartTransition(int32_t kind, int32_t direction) { ScreenFade_StartKind(kind, direction, -1.0f); }
// The movie plays at the next level change.
void SetPendingMovie(int32_t index) { gLevelFlow.pendingMovie = index; }
// Centred white text in a box 1.7 wide.
void Print(const char* text, float x, float y, float alpha)
{
    GUIText_PrintBox(text, x, y, 1.0f, 0.8f, 1.0f, 1.0f, 0, 255, 255, 255, 1.7f, 0, nullptr, false,
                     static_cast<uint8_t>(alpha), false);
}

} // namespace


namespace {

const char* Text(int32_t id) { return GameText_Get(id); }
bool Missing(const char* t) { return !t || gKuboapiText.IsMissingText(t); }

struct KeywordByte {
    const char* word;
    uint8_t value;
};
// Values 0 to 5 also index the list's categoryText; debug has no entry there.
constexpr KeywordByte kCategories[] = {{"intro", 0},  {"midtro", 1},        {"outro", 2},         {"ending", 3},
                                       {"episode_intro", 4}, {"episode_outro", 5}, {"debug", 6}};
constexpr KeywordByte kChecks[] = {{"off", kClipUnlockAlways},
                                   {"hero_complete", kClipUnlockHero},
                                   {"villain_complete", kClipUnlockVillain},
                                   {"100_percent", kClipUnlockComplete}};

// One "clip" line into c; false when the clip is left out.
bool ReadClip(RyParser* p, CutsceneClip& c)
{
    char w[RY_PAR_BUFFER_BYTES];
    bool wiiOnly = false;
    c.text = Text(0);
    // Keywords may come in any order, and a later one overrides what an earlier one set.
    while (RyParReadWord(p, w, sizeof w)) {
        if (RyStrICmp(w, "movie") == 0) {
            if (!RyParReadWord(p, w, sizeof w))
                break;
            // 255 in the clip means no movie, so only indices below it can be stored. A name that
            // is too long or unknown leaves the clip without this movie.
            const int32_t m = strlen(w) <= 63 ? Movie_FindByName(w) : -1;
            if (m >= 0 && m < 255) {
                c.movie = static_cast<uint8_t>(m);
                const char* n = Movie_Name(m);
                // The movie table's own name is preferred to the word in the file, and is cut to
                // fit the field.
                const char* src = n ? n : w;
                const size_t len = strnlen(src, sizeof c.name - 1);
                memcpy(c.name, src, len);
                c.name[len] = 0;
            }
        } else if (RyStrICmp(w, "text_char") == 0 || RyStrICmp(w, "text") == 0) {
            if (RyParReadWord(p, w, sizeof w)) {
                const char* t = LevelText_Find(w);
                c.text = t ? t : Text(2);
            }
        } else if (RyStrICmp(w, "in_level") == 0) {
            int32_t index = -1;
            if (RyParReadWord(p, w, sizeof w) && Level_FindByName(w, &index) && index >= 0)
                c.level = static_cast<int16_t>(index);
        } else if (RyStrICmp(w, "name") == 0) {
            if (RyParReadWord(p, w, sizeof w) && strlen(w) <= 63) {
                // A named cutscene replaces any movie given earlier on the line.
                c.movie = 255;
                strcpy(c.name, w);
                // The cutscene's own level is only a fallback for a line that has not yet given a
                // level.
                if (c.level < 0) {
                    const CutsceneDef* d = Cutscene_FindByName(w);
                    c.level = d ? d->level : int16_t(-1);
                }
            }
        } else if (RyStrICmp(w, "always_available") == 0 || RyStrICmp(w, "open") == 0) {
            c.unlock = kClipUnlockAlways;
        } else if (RyStrICmp(w, "check") == 0) {
            if (!RyParReadWord(p, w, sizeof w))
                break;
            if (RyStrICmp(w, "area") == 0) {
                int32_t index = -1;
                // An unknown area leaves the unlock rule as it was.
                if (RyParReadWord(p, w, sizeof w) && Area_FindByName(w, &index) && index >= 0 && index < 255) {
                    c.unlock = kClipUnlockArea;
                    c.area = static_cast<uint8_t>(index);
                }
            } else {
                for (const KeywordByte& k : kChecks)
                    if (RyStrICmp(w, k.word) == 0)
                        c.unlock = k.value;
            }
        } else if (RyStrICmp(w, "wii_only") == 0) {
            wiiOnly = true;
        } else {
            for (const KeywordByte& k : kCategories)
                if (RyStrICmp(w, k.word) == 0)
                    c.category = k.value;
        }
    }
    // Every other clip is kept.
    return !((c.level < 0 && c.movie == 255) || wiiOnly || c.category == kClipCategoryDebug);
}

void AlignTo(uint8_t** cursor, uint8_t* end, size_t a)
{
    // With a = 4, an address ending in 6 has remainder 2 and gets 2 bytes of padding; an aligned
    // one gets (4 - 0) % 4 = 0. If the padding does not fit, the cursor goes to the end and the
    // callers' size checks then fail.
    const size_t pad = (a - reinterpret_cast<uintptr_t>(*cursor) % a) % a;
    *cursor = static_cast<size_t>(end - *cursor) >= pad ? *cursor + pad : end;
}

void LeaveViewer()
{
    if (gClipViewer)
        gClipViewer->flags &= ~1u;
    Cutscene_LeaveMenu();
}

} // namespace

// On return the cursor stands after the clips and the header, ready for the next user of the
// buffer. The list is dropped first, so a failed read leaves none behind.
void ClipList_Read(RyParser* p, uint8_t** cursor, uint8_t* end, void* const* pointers)
{
    gClipList = nullptr;
    if (!p || !cursor || !*cursor || !end)
        return;
    AlignTo(cursor, end, alignof(CutsceneClip));
    auto* first = reinterpret_cast<CutsceneClip*>(*cursor);
    uint32_t count = 0;
    char w[RY_PAR_BUFFER_BYTES];
    while (RyParNextLine(p) > 0) {
        if (!RyParReadWord(p, w, sizeof w) || RyStrICmp(w, "clip") != 0)
            continue;
        CutsceneClip c;
        // The count is stored in 16 bits, so clips past 65535 are skipped.
        if (!ReadClip(p, c) || count >= 0xFFFF)
            continue;
        uint8_t* at = reinterpret_cast<uint8_t*>(first + count);
        // A full buffer ends the reading, and the clips stored so far are kept.
        if (static_cast<size_t>(end - at) < sizeof(CutsceneClip))
            break;
        new (at) CutsceneClip(c);
        ++count;
    }
    if (count == 0)
        return;
    *cursor = reinterpret_cast<uint8_t*>(first + count);
    AlignTo(cursor, end, alignof(ClipList));
    // Without room for the header no list is published, though the cursor has already passed the
    // clips.
    if (static_cast<size_t>(end - *cursor) < sizeof(ClipList))
        return;
    auto* list = new (*cursor) ClipList();
    *cursor += sizeof(ClipList);
    list->clips = first;
    list->count = static_cast<uint16_t>(count);
    // When given, pointers must have seven entries.
    for (int i = 0; i < 7; ++i)
        list->callerPointers[i] = pointers ? pointers[i] : nullptr;
    list->labelFormat = Text(238);
    // The text ids are not consecutive: 243 is left out.
    constexpr int32_t kCategoryTexts[6] = {239, 240, 241, 242, 244, 245};
    for (int i = 0; i < 6; ++i)
        list->categoryText[i] = Text(kCategoryTexts[i]);
    // Published last, once every field is filled.
    gClipList = list;
}

void ClipList_Load(const char* path, uint8_t** cursor, uint8_t* end, void* const* pointers)
{
    RyParser* p = path ? RyParOpenFile(path) : nullptr;
    if (!p) {
        gClipList = nullptr;
        return;
    }
    ClipList_Read(p, cursor, end, pointers);
    RyParCloseFile(p);
}

ClipList* ClipList_Get() { return gClipList; }
int32_t ClipList_Count() { return gClipList ? gClipList->count : 0; }
CutsceneClip* ClipList_GetSelected() { return gClipList ? gClipList->selected : nullptr; }

// Returns the clip's category, or -1 for bad arguments or a bad index. With usable buffers a bad
// index still writes "?" to both, so the caller always has something to print.
int32_t ClipList_GetLabels(int32_t index, char* label, char* description, int32_t size, bool withCategory)
{
    if (!label || !description || size <= 0)
        return -1;
    if (!gClipList || index < 0 || index >= gClipList->count) {
        snprintf(label, size, "?");
        snprintf(description, size, "?");
        return -1;
    }
    const CutsceneClip& c = gClipList->clips[index];
    // The number shown is index + 1, so index 0 gives "Clip 1" with the built-in format.
    const char* format = gClipList->labelFormat && !Missing(gClipList->labelFormat) ? gClipList->labelFormat : "Clip %i";
    char head[256];
    // The format is game text with one %i; anything else in it prints as text.
    if (strstr(format, "%i") && !strchr(strstr(format, "%i") + 2, '%'))
        snprintf(head, sizeof head, format, index + 1);
    else
        snprintf(head, sizeof head, "Clip %i", index + 1);
    if (c.category == kClipCategoryDebug)
        snprintf(label, size, "%s - Debug", head);
    else if (withCategory && c.movie == 255 && c.category < 6 && gClipList->categoryText[c.category])
        snprintf(label, size, "%s - %s", head, gClipList->categoryText[c.category]);
    else
        snprintf(label, size, "%s", head);

    // The description falls back in steps: the clip's own text, the quoted name for a movie or a
    // clip without a level, then the name of the episode, area or level.
    if (!Missing(c.text)) {
        snprintf(description, size, "%s", c.text);
    } else if (c.movie != 255 || c.level < 0) {
        snprintf(description, size, "'%s'", c.name);
    } else {
        const LevelRecord* level = Level_FindByIndex(c.level);
        const int32_t areaIndex = level ? level->areaIndex : 255;
        const AreaRecord* area = areaIndex < gAreaCount && gAreas ? &gAreas[areaIndex] : nullptr;
        const char* text = nullptr;
        if (!area) {
            text = level ? level->name : "?";
        } else {
            // Areas with bit 2 belong to an episode, whose name is used when it has one.
            if (area->areaBits & 2) {
                int32_t position = 0;
                const int32_t e = Episode_FindByArea(areaIndex, &position);
                if (e >= 0 && e < gEpisodeCount && !Missing(gEpisodes[e].nameText))
                    text = gEpisodes[e].nameText;
            }
            if (!text)
                text = !Missing(area->nameText) ? area->nameText : area->name;
        }
        snprintf(description, size, "%s", text);
    }
    return c.category;
}

// 0 is locked and non-zero is available; 2 is given only for an area unlocked through its
// completed episode.
int32_t ClipList_IsAvailable(int32_t index)
{
    if (!gClipList || index < 0 || index >= gClipList->count)
        return 0;
    const CutsceneClip& c = gClipList->clips[index];
    if (c.category == kClipCategoryDebug || c.unlock == kClipUnlockAlways)
        return 1;
    switch (c.unlock) {
    case kClipUnlockComplete:
        return Cutscene_GameComplete() ? 1 : 0;
    case kClipUnlockHero:
    case kClipUnlockVillain: {
        // Each episode of the matching kind must be complete. With no such episode the clip is
        // available.
        const uint8_t kind = c.unlock == kClipUnlockHero ? 1 : 2;
        for (int32_t e = 0; e < gEpisodeCount && gEpisodes; ++e)
            if ((gEpisodes[e].kindBits & kind) && Episode_IsComplete(&gEpisodes[e], nullptr) != 1)
                return 0;
        return 1;
    }
    case kClipUnlockArea: {
        int32_t areaIndex = c.area;
        // 255 means the clip named no area, so the area of its level is used.
        if (areaIndex == 255) {
            const LevelRecord* level = Level_FindByIndex(c.level);
            areaIndex = level ? level->areaIndex : 255;
        }
        if (!gAreas || areaIndex >= gAreaCount)
            return 0;
        // Without bit 2 the area's own save decides; with it the whole episode must be complete.
        if (!(gAreas[areaIndex].areaBits & 2))
            return AreaSave_IsComplete(areaIndex) != 0 ? 1 : 0;
        int32_t position = 0;
        const int32_t e = Episode_FindByArea(areaIndex, &position);
        return e >= 0 && e < gEpisodeCount && Episode_IsComplete(&gEpisodes[e], nullptr) == 1 ? 2 : 0;
    }
    default:
        break;
    }
    if (c.movie != 255)
        return 1;
    // The first cutscene matching level and name decides, and an empty clip name matches any on
    // the level. It is available once played, or at once when there is no played set; no match
    // also means available.
    for (int32_t i = 0; i < gCutsceneDefCount; ++i) {
        const CutsceneDef& d = gCutsceneDefs[i];
        if (d.level == c.level && (!c.name[0] || RyStrICmp(d.name, c.name) == 0))
            return !gCutscenePlayedSet || Cutscene_IsPlayed(&d) ? 1 : 0;
    }
    return 1;
}

// Returns 1 only when a level change was requested. A movie is merely set as pending and returns
// 0, the same as a bad index.
int32_t ClipList_Play(int32_t index)
{
    if (!gClipList || index < 0 || index >= gClipList->count)
        return 0;
    CutsceneClip& c = gClipList->clips[index];
    if (c.level >= 0) {
        RequestLevel(c.level);
        // Points into the clip array, so it is valid only as long as the list's buffer.
        gClipList->selected = &c;
        gClipList->playing = 1;
        StartTransition(6, 2);
        Cutscene_ClearFlowWords();
        return 1;
    }
    SetPendingMovie(c.movie);
    return 0;
}

void ClipViewer_DrawMode()
{
    if (gClipViewer)
        ClipViewer_Draw();
}

bool ClipViewer_IsActive() { return gClipViewer && (gClipViewer->flags & 1u); }

// Clears the active bit only; the Back input goes through LeaveViewer, which also leaves the
// cutscene menu.
void ClipViewer_Leave()
{
    if (gClipViewer)
        gClipViewer->flags &= ~1u;
}

void ClipViewer_Draw()
{
    // lastIndex is inclusive, so a selection equal to it is still drawn.
    if (!gClipList || !gClipViewer || gClipViewer->selectedIndex < 0 ||
        gClipViewer->selectedIndex > gClipViewer->lastIndex)
        return;
    char label[256], description[256];
    ClipList_GetLabels(gClipViewer->selectedIndex, label, description, sizeof label, false);
    Print(label, 0.0f, 0.1f, 128.0f);
    Print(description, 0.0f, -0.1f, 128.0f);
}

void ClipViewer_Update(ClipViewerInput input)
{
    ClipViewerState* v = gClipViewer;
    if (!v)
        return;
    switch (input) {
    case ClipViewerInput::Down:
        // The selection wraps at both ends: with lastIndex 4, Down from 4 gives 0 and Up from 0
        // gives 4.
        v->selectedIndex = v->selectedIndex + 1 > v->lastIndex ? 0 : v->selectedIndex + 1;
        break;
    case ClipViewerInput::Up:
        v->selectedIndex = v->selectedIndex - 1 < 0 ? v->lastIndex : v->selectedIndex - 1;
        break;
    case ClipViewerInput::Accept:
        ClipList_Play(v->selectedIndex);
        break;
    case ClipViewerInput::Back:
        LeaveViewer();
        break;
    default:
        break;
    }
}

// Drops the pointers without freeing anything, since the list lives in the caller's buffer.
void ClipList_Clear()
{
    gClipList = nullptr;
    gClipViewer = nullptr;
}
