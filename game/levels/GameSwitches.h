#pragma once

// Game-wide values the level scripts read and set: the level state that
// completion needs, the other-music switch, the collection manager's switches,
// the buy points' marker and the tag hint's text.

#include "game/hud/WorldText.h"

#include <cstdint>

constexpr uint32_t kCollectionManagerEnabled = 1u << 2;

struct GameSwitches {
    int32_t levelState = 1;          // a level is marked complete only while 1
    int32_t otherMusic = 0;          // the level plays its other music
    uint32_t collectionSwitches = 0; // bit 2: the collection manager is enabled
    int32_t purchaseMarker = -1;     // the buy points' marker icon, -1 none
    WorldTextObject purchaseIcon;    // the scene object drawn as that icon
    float markerPulse = 0.0f;        // 0..1, the markers' pulse
    const char* tagHintText = "\xC2\xA3"; // the pound sign, UTF-8
    // With the alternative controls, 0 levitates locomote pieces with the alternative button.
    uint32_t controlSetting = 1;
};
extern GameSwitches gGameSwitches;
