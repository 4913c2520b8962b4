#pragma once

// The hub's level-select board ("LevelSelectMap", "LSM"): a pointer display
// on a notice board whose four quadrants are the story's four years, one pin
// per episode. While the shop's level-select category is open at the board,
// the pointer picks a pin and the camera swoops onto the year under it; the
// selected pin's entry is what the shop and the menu pages act on.

#include "game/displays/PointerDisplay.h"
#include "ry2api/ry3d/ryscene.h"

#include <cstdint>

class KuboSpecial;
class LevelSelectMap;
struct LevelRecord;
struct RySpline;

constexpr int32_t kLevelMapEntries = 25;
constexpr int32_t kLevelMapYears = 4;
constexpr uint32_t kLevelMapStory = 0;
constexpr uint32_t kLevelMapBonus = 2;

struct LevelMapEntry {
    const char* pinName;
    const char* levelName; // game data: empty until the level tables name it
    const char* areaName;
    const char* pathName;
    uint32_t kind;
    int8_t year; // 1..4, -1 the bonus entry
    KuboSpecial* pin;
    LevelRecord* level;
    void* path;
    int16_t levelIndex;
};
extern LevelMapEntry gLevelMapEntries[kLevelMapEntries];
// The first entry of each year, rebuilt at every board load.
extern LevelMapEntry* gLevelMapYearStart[kLevelMapYears];
// The selected hotspot now and in the previous frame (the menu pages read them).
extern PointerHotspot* gLevelMapSelection;
extern PointerHotspot* gLevelMapPreviousSelection;

class LevelSelectMap : public PointerDisplay {
public:
    const char* GetTypeName() const override { return "LevelSelectMap"; }
    const char* GetShortName() const override { return "LSM"; }
    void Init(const char* configName, uint8_t** cursor, uint8_t* const* end) override;
    void LevelLoad(WorldInfo* world) override;
    void LevelUnload(WorldInfo* world) override;
    void Update(float dt) override;
    bool ShouldUpdate() const override { return true; }
    // Shown only in play (the world-only mode).
    bool IsVisible() const override;
    void ClampInput(float* x, float* y) const override;
    // The year buttons, the pins and the selection's glow, then the pointer.
    void DrawWorld() override;
    // The players' icons and prompts and the selected level's area panel.
    void DrawOverlay() override;
    virtual void SetActive(bool on);
    int32_t GetEntryCount() const { return kLevelMapEntries; }

    // The quadrant the camera looks at for the pointer (indices 0 or 1 per axis).
    void CameraQuadrant(int32_t* qu, int32_t* qv) const;
    void UpdateEngagement();

    uint8_t yearUnlocked[kLevelMapYears] = {};
    KuboSpecial* yearButtons[kLevelMapYears] = {};
    RyHSpecial yearLabels[kLevelMapYears] = {};
    float glowIntensity = 0.0f;
    float fadingGlow = 0.0f;
    float glowPhase = 0.0f;
    float glowPeriod = 2.0f;
    float selectionFade = 0.0f;
    RyHSpecial glowObject = {};
    PointerHotspot* glowingHotspot = nullptr;
    PointerHotspot* fadingHotspot = nullptr;
    int32_t lastQuadrant[2] = {-1, -1};
    WorldInfo* world = nullptr;
};

// Rounds the cursor up to 16 and places a level-select map display there,
// advancing the cursor past it; null (the cursor unchanged) when the display
// would reach the end.
InteractiveDisplay* LevelSelectMap_CreateDisplay(uint8_t** cursor, uint8_t* const* end);
// The glow's intensity at phase p (0..2 seconds).
float LevelMap_GlowAt(float p);
