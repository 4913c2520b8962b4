#pragma once

// The game's status-screen pages as the status engine is given them at the
// permanent load: the page table (codes, variants, GUI pages) and the
// engine's nine configuration words.

#include "game/hud/StatusScreen.h"

#include <cstdint>

// The status-page data block, the fields the hooks touch.
struct StatusPageData {
    uint16_t iconSpin = 0;
    uint32_t kitMarks[3] = {};
    int32_t pageCounter = 0;
    // Cleared and set by the begin hook.
    int32_t beginWords[2] = {};
    float beginValue = 0.0f;
    uint8_t fades[2] = {};
};
extern StatusPageData gStatusPageData;

// The engine's configuration, kept across begins: what the status pages hand
// the status screen once, through StatusScreen_Configure.
struct StatusConfig {
    void* pageData = nullptr; // the screen does nothing while null
    float advanceDelay = 2.0f;
};

// The engine's page table and configuration (null and empty until set).
extern StatusPage* gStatusPageTable;
extern StatusConfig gStatusConfig;
void StatusScreen_Configure(StatusPage* table, const StatusConfig& config);

constexpr int32_t kStatusPageCount = 16;
// The game's page table: 16 records and the end record (id -1).
extern StatusPage gGameStatusPages[kStatusPageCount + 1];
// The game's configuration words.
StatusConfig StatusPages_GameConfig();
// The pages' begin: readies the page data (clears two words, the value to
// -1.0, both fades to 192); non-zero would stop the begin, and it never does.
int32_t StatusPages_Begin(void* pageData);
// Before the state is cleared: the first word of its record is cleared.
void StatusPages_PreBegin(int32_t* record);
