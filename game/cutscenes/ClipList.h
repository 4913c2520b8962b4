#pragma once

// The clip list: the cutscenes and movies the player can watch again, read
// once from "cut\clips.txt" after the cutscene table, and the clip viewer
// game mode that steps through it.

#include <cstdint>

struct RyParser;

constexpr uint8_t kClipCategoryDebug = 6;
constexpr uint8_t kClipUnlockPlayed = 0;
constexpr uint8_t kClipUnlockArea = 1;
constexpr uint8_t kClipUnlockHero = 2;
constexpr uint8_t kClipUnlockVillain = 3;
constexpr uint8_t kClipUnlockComplete = 4;
constexpr uint8_t kClipUnlockAlways = 5;

struct CutsceneClip {
    int16_t level = -1;
    uint8_t category = 0; // intro, midtro, outro, ending, episode intro, episode outro, debug
    uint8_t unlock = kClipUnlockPlayed;
    char name[64] = {};
    const char* text = nullptr;
    uint8_t movie = 255;
    uint8_t area = 255;
};

struct ClipList {
    CutsceneClip* clips = nullptr;
    CutsceneClip* selected = nullptr;
    uint16_t count = 0;
    uint8_t playing = 0;
    void* callerPointers[7] = {};
    const char* labelFormat = nullptr;
    const char* categoryText[6] = {};
};

// The viewer's state in the world while it runs.
struct ClipViewerState {
    uint32_t flags = 0; // bit 0 open
    int32_t selectedIndex = 0;
    int32_t lastIndex = 0;
};

// Viewer inputs.
enum class ClipViewerInput { None, Down, Up, Left, Right, Accept, Back };


extern ClipList* gClipList;
// The clip viewer's state of the running world (null when it is not open).
extern ClipViewerState* gClipViewer;

void ClipList_Load(const char* path, uint8_t** cursor, uint8_t* end, void* const* pointers);
// The same over an open parser (left open).
void ClipList_Read(RyParser* parser, uint8_t** cursor, uint8_t* end, void* const* pointers);
ClipList* ClipList_Get();
int32_t ClipList_Count();
CutsceneClip* ClipList_GetSelected();
// Fills label and description (each size bytes); the category, or -1 (both
// "?") without a list.
int32_t ClipList_GetLabels(int32_t index, char* label, char* description, int32_t size, bool withCategory);
int32_t ClipList_IsAvailable(int32_t index);
int32_t ClipList_Play(int32_t index);
void ClipViewer_DrawMode();
// Whether the clip viewer is active (flag bit 0), and leaving it.
bool ClipViewer_IsActive();
void ClipViewer_Leave();
void ClipViewer_Draw();
void ClipViewer_Update(ClipViewerInput input);
void ClipList_Clear();
