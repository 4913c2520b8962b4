#pragma once

// Hack puzzles: invisible logic gizmos that watch other gizmos of the level
// and tell flows whether they were switched on in the wanted way (which of
// them, or in which order). They are made from the "gizhack_start" blocks of
// the level's configuration text, never from the ".giz" file.

#include "game/gizmos/GizmoManager.h"
#include "game/gizmos/GizmoTypes.h"

#include <cstdint>

struct RyParser;
struct GizmoHead;

class GizHack : public GizmoBase {
public:
    int32_t GetNumOutputs() override { return static_cast<int32_t>(outputCount); }
    uint32_t GetOutput(int32_t index, int32_t arg) override;
    const char* GetOutputName(int32_t index) override;
    void SetActive(int32_t on) override;
    // The disable switch: mode bit 0 asks, otherwise active = (value == 0) without a restart.
    uint32_t Switch(int32_t value, int32_t mode) override;
    void SetVisible(int32_t on) override;
    void Reset(WorldInfo* level) override;
    bool LoadData(WorldInfo*, int32_t) override { return false; }
    bool SaveData(WorldInfo*) override { return false; }

    virtual void Prepare(WorldInfo*) {}
    virtual void Evaluate(WorldInfo*, float) {}
    // 1 when the puzzle took the line's keyword (the parser's current word).
    virtual int32_t ParseKeyword(WorldInfo*, RyParser*, const char*) { return 0; }

    uint32_t outputCount = 1;
    uint32_t outputBits = 0;
};

struct GizHackWatch {
    GizmoHead* gizmo; // a gizmo or a data-only entry; null when the name matched nothing
    int32_t outputIndex;
};
constexpr int32_t kGizHackMaxWatched = 32;

// What both puzzles share: the watched list, the counts and the restart.
class GizHackPuzzle : public GizHack {
public:
    GizHackPuzzle() { outputCount = 2; }
    void SetActive(int32_t on) override;
    void Prepare(WorldInfo* level) override;
    void Evaluate(WorldInfo* level, float dt) override;
    int32_t ParseKeyword(WorldInfo* level, RyParser* parser, const char* keyword) override;
    // The rule once watched gizmo i was counted as switching on.
    virtual void Counted(int32_t i) = 0;

    GizHackWatch watched[kGizHackMaxWatched] = {};
    int32_t watchedCount = 0;
    uint32_t matchCount = 0;
    uint32_t wrongCount = 0;
    uint32_t firedMask = 0;
    uint32_t firedCount = 0;
    uint32_t progressCount = 0;
};

class GizHack_MixerPuzzle : public GizHackPuzzle {
public:
    const char* GetOutputName(int32_t index) override;
    void Counted(int32_t i) override;
};

class GizHack_SequencePuzzle : public GizHackPuzzle {
public:
    const char* GetOutputName(int32_t index) override;
    void Counted(int32_t i) override;
};

class GizHackManager : public GizmoManager {
public:
    void PostUpdate(WorldInfo* level, float frameTime) override;
    void Draw(WorldInfo* level, float frameTime) override;
    void ResolveLinks(WorldInfo* level) override;
    GizmoProgress* CreateProgress(WorldInfo* level) override;
    void SaveProgress(WorldInfo* level, GizmoProgress* progress) override;
    void LoadProgress(WorldInfo* level, GizmoProgress* progress) override;
    uint32_t GetSectionVersion() override { return 0; }
    GizmoBase* NewGizmo(WorldInfo* level, const float* position, uint16_t angleY) override;
};

// The hack type table: {constructor, type word} rows ended by a null constructor.
using GizHackConstructor = GizHack* (*)();
struct GizHackTypeRow {
    GizHackConstructor construct;
    const char* word;
};
// The game's table ("sequence", "mixer"), which it installs at start-up.
extern const GizHackTypeRow kGizHackTypes[];
void GizHack_SetTypeTable(const GizHackTypeRow* table);
const GizHackTypeRow* GizHack_GetTypeTable();

extern int32_t gGizHackType;
void GizHack_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor);
void GizHack_SetProgressDefaults(WorldInfo* level, GizmoProgress* progress);
GizmoManager* GizHackManager_Create(WorldInfo* level);
// Builds the puzzles of the text's "gizhack_start" ... "gizhack_end" blocks.
void GizHackManager_LoadHacks(GizmoManager* manager, WorldInfo* level, const char* text);
