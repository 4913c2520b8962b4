#pragma once

// The unlocked-content menu: up to eight unlock messages shown at once, each
// a game text id, and the game's table of unlock messages by name.

#include <cstdint>

constexpr int32_t kContentUnlockedMax = 8;
constexpr int32_t kUnlockMessages = 67;

struct UnlockMessage {
    uint16_t textId = 0;
    const char* name = nullptr;
};
// The front end's text data fills the table (null: none known yet).
extern const UnlockMessage* gUnlockMessages;
extern int32_t gUnlockMessageCount;

struct ContentUnlockedMenu {
    uint16_t textIds[kContentUnlockedMax] = {};
    int32_t count = 0;
    uint8_t shown = 0;
};
extern ContentUnlockedMenu gContentUnlockedMenu;

// Shows the menu with the first eight of the ids (none is allowed).
void ContentUnlockedMenu_Show(const uint16_t* textIds, int32_t count);
// The text id of the unlock message of that name (case ignored), -1 when none.
int32_t UnlockMessage_FindByName(const char* name);
