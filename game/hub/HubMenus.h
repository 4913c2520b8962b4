#pragma once

// The hub's episode and level entry menus: the episode menu (20), the level
// options (21) and its door variant (23), the builder door (22), their shared
// state and the start of a story level.

#include <cstdint>

struct LevelRecord;

constexpr int32_t kMenuLevelOptions = 21;
constexpr int32_t kMenuBuilderDoor = 22;
constexpr int32_t kMenuDoorOptions = 23;
constexpr int32_t kMenuEpisodeSpecial = 24;
constexpr int32_t kMenuCharacterSelection = 25;
constexpr int32_t kMenuEpisodeList = 20;
constexpr float kHubMenuCloseDelay = 0.6f;
constexpr float kOptionFadeRate = 3.0f;
constexpr uint32_t kAreaStoryOnly = 0x1000;
constexpr uint32_t kAreaChallenge = 0x10;

enum HubMenuState : int32_t { kHubMenuChoosing, kHubMenuFreePlayPending, kHubMenuStoryPending, kHubMenuClosing };

struct HubMenuOptions {
    int32_t option = 0;
    int32_t state = kHubMenuChoosing;
    float timer = 0.0f;
    float delay = 0.0f;
    float optionFade = 0.0f;
    float flashTimer = 0.0f;
};
extern HubMenuOptions gHubMenuOptions;

// One frame of both players' menu buttons (only present players count).
struct HubMenuPad {
    bool present = false;
    bool accept = false, back = false, up = false, down = false, left = false, right = false;
};
// Accept or back of either player acts; up and down combine, up wins: -1 up, 1 down, 0 none.
int32_t HubMenus_Direction(const HubMenuPad pads[2]);
bool HubMenus_Accept(const HubMenuPad pads[2]);
bool HubMenus_Back(const HubMenuPad pads[2]);

// The builder door's tutorial series: nothing builds it yet, so these
// entries answer neutrally (off, none) unless set.
struct HubMenuServices {
    // Builder door: the first builder tutorial step set, the series offered (unlocked, not finished),
    // the first clear tutorial step (1..4; 0 none).
    bool (*firstTutorialStepSet)();
    bool (*tutorialOffered)();
    int32_t (*firstClearTutorialStep)();
    // Builder door: backing out takes the vault's key items from the players (the door then sets "PickedUp").
    void (*leaveBuilderDoor)();
};
extern HubMenuServices gHubMenuServices;
// The menu id of the page under the top one (-1 none), and whether the
// hub's selected level is marked done.
int32_t HubMenus_MenuBelow();
bool HubMenus_LevelDone();

// The episode special menu (24): superstory, character bonus, vehicle bonus.
enum EpisodeSpecialState : int32_t { kSpecialChoosing, kSpecialSuperstory, kSpecialVehicle, kSpecialVehicle2, kSpecialLeaving };
struct EpisodeSpecialMenu {
    int32_t option = 0;
    int32_t area = -1;
    int32_t episode = -1;
    int32_t state = kSpecialChoosing;
    float timer = 0.0f;
    float delay = kHubMenuCloseDelay;
    int16_t characters[2] = {-1, -1};
};
extern EpisodeSpecialMenu gEpisodeSpecial;

// Back to the hub from the episode special menu: the menus and the level
// clock reset, the used door's name as the arrival door, the level-exit
// request and its companion, the return-to-hub request, the screen covered.
void HubMenus_ReturnToHub();
// The episode special menu's starts in the running game: the superstory run
// of the episode from the selected level (through the episode's
// introduction), and the vehicle bonus with the two characters; both go
// through a covered screen.
void EpisodeSpecial_StartSuperstory(int32_t episode);
void EpisodeSpecial_StartVehicleBonus(const int16_t characters[2]);
// The free-play start of the character selection: start mode 1, both
// free-play flags.
void HubMenus_StartFreePlay();

// The vehicle grid's characters the players can use (the first into one, -1 none).
int32_t EpisodeSpecial_VehicleCharacters(int16_t* one);
// The level of the episode's first listed area, and of its character bonus
// area (flags & 0x5 == 0x4) or vehicle bonus area (== 0x5); -1 none.
constexpr uint32_t kSpecialAreaMask = 0x5;
int32_t EpisodeSpecial_FirstAreaLevel(int32_t episode);
int32_t EpisodeSpecial_BonusLevel(int32_t episode, bool vehicle);
// Opens the character selection of the selected area with the bonus flag
// set; suggested: with the vehicle grid's first two usable characters.
void EpisodeSpecial_OpenSelection(bool suggested);
void EpisodeSpecial_Enter();
void EpisodeSpecial_Update(const HubMenuPad pads[2], float dt);
// Closes the hub menus and returns the players to the hub under a covered screen.
void HubMenus_LeaveToHub();

// The episode menu (20): the areas of the door's episode.
// The episode door's choice: the open episode's listed area becomes the hub
// area and the area's first level the selected one.
void EpisodeMenu_ChooseEntry(int32_t entry);
extern int32_t gEpisodeMenuEntry; // the episode door's selected entry
constexpr float kEpisodeMenuRearm = 1.0f;
void EpisodeMenu_Enter();
void EpisodeMenu_Update(const HubMenuPad pads[2], float dt);

void LevelOptions_Enter();
// Menu 21 (door false) or 23 (door true): one frame.
void LevelOptions_Update(const HubMenuPad pads[2], float dt, bool door);
void BuilderDoor_Enter();
// Menu 22: one frame.
void BuilderDoor_Update(const HubMenuPad pads[2], float dt);
// The builder door's option lines (text keys), into out; their count.
int32_t BuilderDoor_Lines(const char* out[3]);
// The level options' lines (text keys) and their alphas (0x80 or 0x20), into out; their count.
int32_t LevelOptions_Lines(const char* out[3], int32_t alpha[3], bool twoOptionMode, bool door);
void HubMenus_StartStoryLevel(const LevelRecord* level);
