#pragma once

// The hub's state that its hooks, HUD and menus share: the four focus
// selections and their fades, the trigger latches of its zones, the pulse,
// the counter layouts, the pending vault arrival and the hub area's
// character list.

#include <cstdint>

struct AreaRecord;
struct LevelRecord;

struct HubFocus {
    int32_t index = -1; // -1 none
    float fade = 0.0f;
};
enum HubFocusKind : int32_t { kHubFocusEpisode, kHubFocusArea, kHubFocusBricks, kHubFocusPurchase, kHubFocusKinds };

// One trigger of a hub zone: fires only while clear and its delay has run
// out; closing its menu sets the latch, which clears once the zone is empty.
struct HubTriggerLatch {
    uint8_t latched = 0;
    float delay = 0.0f;
};
enum HubTrigger : int32_t { kHubTriggerShop = 0, kHubTriggerEpisode = 1, kHubTriggerPurchase = 2, kHubTriggerNotice = 5 };
constexpr int32_t kHubTriggers = 6;

struct HubState {
    HubFocus focus[kHubFocusKinds];
    HubTriggerLatch triggers[kHubTriggers];
    int32_t pulseAlpha = 80;
    const float* counterLayout = nullptr; // six x positions; x not above -99 hides a counter
    float counterScale = 1.0f;
    int32_t twoOptionMode = 0;
    int32_t pendingVault = -1;
    int32_t openEpisode = -1;  // the episode whose menu the episode door opened
    int32_t arrivalArea = -1;  // the area the next hub entry arrives in
    int32_t continueLevel = -1; // the level after an episode introduction
    int32_t mapHubArea = -1;   // the level-select map's hub area
    float titleTimer = 0.0f;   // seconds since the hub's title started
    uint8_t titleRunning = 0;
    // The level-door menu's registered id (-1: not registered) and the hub
    // door the players go through, kept while that menu runs.
    int32_t levelDoorMenu = -1;
    const LevelRecord* doorLevel = nullptr;
    char doorName[32] = {};
    // The level the hub menus act on (a level-table index, -1 none) and the
    // second destination of a two-destination door (-1 none).
    int32_t selectedLevel = -1;
    int32_t secondDestination = -1;
    // Set while the players came to the builder from the hub; a builder level
    // that hands control back raises the return request.
    uint8_t builderFlag = 0;
    uint8_t builderReturnRequest = 0;
};
extern HubState gHub;
// The selected level's record (null: none or outside the level table), its area (-1 none).
LevelRecord* Hub_SelectedLevel();
int32_t Hub_SelectedArea();
// Null or a record outside the level table selects none.
void Hub_SetSelectedLevel(const LevelRecord* level);

extern const float kHubCounterLayoutDefault[6];
extern const float kHubCounterLayoutHub[6];

void Hub_ResetFocus();
int32_t Hub_IsFocusActive();
void Hub_SetTwoOptionMode(int32_t flag);
// A counter slot's x is drawn only above -99.
bool Hub_CounterShown(float x);
// Moves a focus toward its candidate: the candidate is taken while the fade
// is 0, then the fade runs at 2.0 per second toward 1 (same, not none) or 0.
void Hub_FocusStep(HubFocus* focus, int32_t candidate, float dt);
// The pulse alpha at the clock (one turn per 0.5 s, 64 to 96).
int32_t Hub_PulseAt(float clock);
// One frame of a trigger; true when it fires (the caller opens its menu).
bool Hub_TriggerStep(HubTriggerLatch* latch, bool occupied, bool menuOpen, float dt);
// Closing a trigger's menu latches it with the delay.
void Hub_LatchTrigger(HubTriggerLatch* latch, float delay);
// The shop category of a shop zone's flags (-1 none).
int32_t Hub_ShopCategory(uint32_t zoneFlags);
// Whether the shop menu opens: the category can be selected or the flags
// hold 0x01000000.
bool Hub_ShopOpens(uint32_t zoneFlags, bool (*selectCategory)(int32_t category));

// The vault the next hub entry arrives at, from the level entered.
void Hub_SetVaultFromLevel(int32_t levelIndex);
// Writes "VAULT<n>" as the arrival door and clears the pending vault.
void Hub_ApplyVaultArrival();

// The hub area's characters: players, the area list and their dependants,
// at most 16 entries ended by 0xFFFF; the first two become the party.
constexpr int32_t kHubAreaCharacters = 16;
struct HubCharacterEntry {
    uint16_t id = 0xFFFF;
    uint8_t load = 1;
    uint8_t kind = 0;
};
extern HubCharacterEntry gHubAreaCharacters[kHubAreaCharacters + 1];
extern uint16_t gHubParty[3];
// The characters the listed ones bring with them by the game's dependency
// rules (kinds 0x22 excluded), at most capacity; their count.
constexpr uint8_t kHubDependentExclude = 0x22;
int32_t Hub_DependentCharacters(const uint16_t* ids, int32_t count, uint16_t* out, int32_t capacity);
// The area's list: {id, value} pairs of 16-bit words ended by id -1 (null: none).
void Hub_BuildAreaCharacterList(const int16_t* areaList);
// The same from the area record's character list (null: the players alone).
void Hub_BuildAreaCharacterList(const AreaRecord* area);

// The hub's part handler: part switch n is on or off.
void HubParts_SetSwitch(HubState* hub, int32_t n, int32_t on);
// The first character of the hub area's list that may be used, is loaded, is
// no player's and is not in the level yet; -1 when none. The spawning word
// "type=randommap" and the script conditions ask it as the random map's pick.
int32_t Hub_FreeCharacter();
inline int32_t RandomMap_PickCharacterType() { return Hub_FreeCharacter(); }

// A level starts: the hub focus is reset and a hub area lists its characters.
void Hub_LevelReset(struct WorldInfo* world);
