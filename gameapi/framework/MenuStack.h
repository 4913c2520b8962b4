#pragma once

// The framework's menus: the registration table (three built-in menus, then
// the game's), the ten-level menu stack, the menu colours and layout values.

#include <cstdint>

struct RYMTL;
struct MenuState;

constexpr int32_t kMenuBuiltIn = 3;
constexpr int32_t kMenuMaxGame = 125;
constexpr int32_t kMenuMaxRegistrations = kMenuBuiltIn + kMenuMaxGame;
constexpr int32_t kMenuStackLevels = 10;
constexpr uint16_t kMenuNone = 0xFFFF;
// At most nine menus are stacked; a further push replaces the top one.
constexpr int32_t kMenuMaxDepth = kMenuStackLevels - 1;

using MenuCallback = void (*)(MenuState* state);

// A menu registration (a menu definition of the menu runtime).
struct MenuRegistration {
    uint32_t id;                 // the word Menu_GetCurrentWord hands out; 0xFFFFFFFF inert
    MenuCallback enter;
    MenuCallback draw;           // prints the entries; also run once per init to count them
    MenuCallback frame;
    MenuCallback leave;
    uint16_t savedItems[2];      // remembered column and row, 0xFFFF none
    uint8_t wrap;                // non-zero: rows wrap around
    uint8_t acceptPrompt;        // non-zero: Menu_Draw shows the accept prompt
    uint8_t backPrompt;          // non-zero: Menu_Draw shows the back prompt
};

// One level of the menu stack.
struct MenuState {
    float menuTime;
    float moveTime;
    uint16_t items[2];           // current column and row
    int16_t limits[4];           // column minimum, row minimum, column maximum, row maximum
    uint16_t menuIndex;          // registration index, 0xFFFF none
    uint8_t previousMenu;
    uint8_t subMenuRequest;      // 255 none
    float openTimer;
    float openDelay;
    float repeatTimers[4];
    uint8_t repeatCounts[4];
    int32_t outputs[22];
    int32_t word;
    int32_t busy;
    int32_t columnMode;
    void* confirmation;
    uint16_t counter;
    int32_t closeWords[3];
    // Entry printing: the next entry's number, and the pen Menu_Draw sets up
    // (scale, x, y, second scale handed to the printer as z, spare, half height).
    int32_t entry;
    float pen[6];
    int32_t drawArgument;
    const float* marker;         // drop-shadow offset (x, y) times markerScale; null none
    float markerScale;
    float textSize;              // 0: the default entry size
    float lineSpacing;           // 0: the default spacing
};

struct MenuStack {
    MenuState levels[kMenuStackLevels];
    uint8_t flag;
    int32_t current;             // index of the top level, 0 after a reset
    int32_t second;              // -1 after a reset
};

struct MenuSystem {
    MenuRegistration registrations[kMenuMaxRegistrations];
    int32_t count;               // registrations in use, built-in ones included
    int32_t argA;
    int32_t argC;
    MenuStack stack;
    uint8_t colours[18];         // six RGB colours
    uint32_t drawColour[3];      // the third colour as the menu drawing reads it
    int32_t layout[4];
    RYMTL* material;
};
extern MenuSystem gMenuSystem;

// Registers up to 125 of the game's menus after the built-in ones; b is not kept.
void Menu_RegisterGameMenus(const MenuRegistration* registrations, int32_t count, int32_t a, int32_t b, int32_t c);
void Menu_ResetStack();
// Stores the level's current items back into its menu's remembered ones.
void Menu_SaveSelection(int32_t level);
// The id of the current level's menu (0 with no menu there).
uint32_t Menu_GetCurrentWord();
// Stores the level's current items back into its menu's remembered ones.
void Menu_RememberSelection(const MenuState* state);
// The names the rest of the game calls these services by.
inline void Menu_Register(const MenuRegistration* registrations, int32_t count, int32_t a, int32_t b, int32_t c)
{
    Menu_RegisterGameMenus(registrations, count, a, b, c);
}
inline void Menu_Reset() { Menu_ResetStack(); }
void Menu_SetColours(uint8_t r0, uint8_t g0, uint8_t b0, uint8_t r1, uint8_t g1, uint8_t b1, uint8_t r2, uint8_t g2,
                     uint8_t b2, uint8_t r3, uint8_t g3, uint8_t b3, uint8_t r4, uint8_t g4, uint8_t b4, uint8_t r5,
                     uint8_t g5, uint8_t b5);
void Menu_SetLayout(int32_t a, int32_t b, int32_t c, int32_t d);

// Pushes the registered menu with that id at the initial item; 1 done. An
// unknown id closes the top menu (without its exit callback) and gives 0; on
// a full stack the new menu replaces the top one. Input is off until the next
// Menu_Draw.
int32_t Menu_Push(uint32_t id, int32_t item);
// The top level while it holds a menu, else null.
MenuState* Menu_Top();
// Makes the level the registered menu's (of index), opened from the previous
// one, and initialises it with the enter callback.
void Menu_InitLevel(MenuState* state, uint16_t index, uint8_t previous, int32_t item);
// Set while Menu_InitLevel runs: draw routines that only print leave it alone.
extern uint8_t gMenuInitialising;
// (Re)initialises a level in place: counts its entries with the draw callback,
// then chooses the cursors. The initial item wins when in range, else the
// remembered one, else what the enter callback (run when enter is set) chose.
void Menu_Init(MenuState* state, int32_t item, int32_t enter);
// Closes the top menu (exit callback, selection remembered) and initialises
// the revealed one with its enter callback, queueing the back sound; 0 when
// the stack is empty.
int32_t Menu_Pop();
// The same without the revealed menu's enter callback and the back sound.
int32_t Menu_PopNoEnter();
// The number of menus on the stack.
int32_t Menu_Depth();
