/*
 * Binds the game's area and level names to one pointer-sized word each and to the script functions
 * that run for them. Each table row holds a name, the address of its word and ten handler slots,
 * and a row with a null name ends the table. The words start out null and are filled through the
 * addresses in the rows, after which Dovan_YearHubArea can look up a year's hub.
 */
#include "game/support/DovanHandlerTables.h"

#include "game/hub/HubScripts.h"
#include "game/levels/CounterMinigames.h"

// One word per area row, in row order. Static storage makes them null until something is stored
// through a row's pointer.
void* gDovanAreaWords[kDovanAreaCount];
// The level counterpart, indexed 0 to 65 by the rows of kDovanLevelHandlers.
void* gDovanLevelWords[kDovanLevelCount];

// The names are this game's data names. The four year-hub rows carry the
// year hubs' scripts (the unlocked year, the ghost guides and the shop
// counter); rows without scripts only bind their word.
namespace {
// Fills a slot with a callable function that does nothing. It is not the same as the nullptr slots
// in the owl tower and charm lesson rows, so swapping one for the other changes what a reader of
// the table finds. The slots are positional: in all three macros the play update is the fifth and
// the HUD drawing the eighth, so a handler must keep its column.
void Nothing(WorldInfo*) {}
// The year hubs' rows: the unlocked year, the ghost guides and the shop counter.
#define YEAR_HUB_SLOTS                                                                                             \
    {Nothing, HubYear_Start, HubYear_BeginPlay, Nothing, YearHub_PlayUpdate, Nothing, HubShop_EarlyUpdate,          \
     HubShop_DrawHud, Nothing, Nothing}
// The owl tower's shop counter.
#define OWL_TOWER_SLOTS                                                                                            \
    {nullptr, Nothing, nullptr, nullptr, OwlTower_PlayUpdate, nullptr, HubShop_EarlyUpdate, HubShop_DrawHud, nullptr, \
     Nothing}
// The charm lesson's chandelier counter.
#define CHARM_LESSON_SLOTS                                                                                         \
    {nullptr, nullptr, CharmLesson_BeginPlay, nullptr, CharmLesson_PlayUpdate, nullptr, Nothing, CharmLesson_DrawHud, \
     Nothing, nullptr}
} // namespace

// The position of a row and the index of its word agree and should be changed together. The four
// hub rows have to stay next to each other in year order, because Dovan_YearHubArea finds a hub by
// adding year - 1 to the first hub's index. The extra element in the array size is for the closing
// null row.
const GameHandlerEntry kDovanAreaHandlers[kDovanAreaCount + 1] = {
    {"Y1Prologue", &gDovanAreaWords[0], {}},
    {"Y2Prologue", &gDovanAreaWords[1], {}},
    {"Y3Prologue", &gDovanAreaWords[2], {}},
    {"Y4Prologue", &gDovanAreaWords[3], {}},
    {"Y1Hub", &gDovanAreaWords[4], YEAR_HUB_SLOTS},
    {"Y2Hub", &gDovanAreaWords[5], YEAR_HUB_SLOTS},
    {"Y3Hub", &gDovanAreaWords[6], YEAR_HUB_SLOTS},
    {"Y4Hub", &gDovanAreaWords[7], YEAR_HUB_SLOTS},
    {"Y1Story", &gDovanAreaWords[8], {}},
    {"Y2Story", &gDovanAreaWords[9], {}},
    {"Y3Story", &gDovanAreaWords[10], {}},
    {"Y4Story", &gDovanAreaWords[11], {}},
    {"Finale", &gDovanAreaWords[12], {}},
    {"Bonus", &gDovanAreaWords[13], {}},
    {nullptr, nullptr, {}},
};

// Follows the same layout as the area table. Only Y1Charms and Y1OwlTower carry scripts; the empty
// braces of the other rows set all their slots to null. A new level needs a larger
// kDovanLevelCount, which sizes both this table and the words, and its row must go before the
// closing null row.
const GameHandlerEntry kDovanLevelHandlers[kDovanLevelCount + 1] = {
    {"StudioIdent", &gDovanLevelWords[0], {}},
    {"Y1Charms", &gDovanLevelWords[1], CHARM_LESSON_SLOTS},
    {"Y1Forest_A", &gDovanLevelWords[2], {}},
    {"Y1Forest_B", &gDovanLevelWords[3], {}},
    {"Y1OwlTower", &gDovanLevelWords[4], OWL_TOWER_SLOTS},
    {"Y1Level05", &gDovanLevelWords[5], {}},
    {"Y1Level06", &gDovanLevelWords[6], {}},
    {"Y1Level07", &gDovanLevelWords[7], {}},
    {"Y1Level08", &gDovanLevelWords[8], {}},
    {"Y1Level09", &gDovanLevelWords[9], {}},
    {"Y1Level10", &gDovanLevelWords[10], {}},
    {"Y1Level11", &gDovanLevelWords[11], {}},
    {"Y1Level12", &gDovanLevelWords[12], {}},
    {"Y1Level13", &gDovanLevelWords[13], {}},
    {"Y1Level14", &gDovanLevelWords[14], {}},
    {"Y2Toilet", &gDovanLevelWords[15], {}},
    {"HackY2Corridor", &gDovanLevelWords[16], {}},
    {"y2FoyerStairs", &gDovanLevelWords[17], {}},
    {"Y2Level04", &gDovanLevelWords[18], {}},
    {"Y2Level05", &gDovanLevelWords[19], {}},
    {"Y2Level06", &gDovanLevelWords[20], {}},
    {"Y2Level07", &gDovanLevelWords[21], {}},
    {"Y2Level08", &gDovanLevelWords[22], {}},
    {"Y2Level09", &gDovanLevelWords[23], {}},
    {"Y2Level10", &gDovanLevelWords[24], {}},
    {"Y2Level11", &gDovanLevelWords[25], {}},
    {"Y2Level12", &gDovanLevelWords[26], {}},
    {"Y2Level13", &gDovanLevelWords[27], {}},
    {"Y2Level14", &gDovanLevelWords[28], {}},
    {"Y3Level01", &gDovanLevelWords[29], {}},
    {"Y3Level02", &gDovanLevelWords[30], {}},
    {"Y3Level03", &gDovanLevelWords[31], {}},
    {"Y3Level04", &gDovanLevelWords[32], {}},
    {"Y3Level05", &gDovanLevelWords[33], {}},
    {"Y3Level06", &gDovanLevelWords[34], {}},
    {"Y3Level07", &gDovanLevelWords[35], {}},
    {"Y3Level08", &gDovanLevelWords[36], {}},
    {"Y3Level09", &gDovanLevelWords[37], {}},
    {"Y3Level10", &gDovanLevelWords[38], {}},
    {"Y3Level11", &gDovanLevelWords[39], {}},
    {"Y3Level12", &gDovanLevelWords[40], {}},
    {"Y3Level13", &gDovanLevelWords[41], {}},
    {"Y3Level14", &gDovanLevelWords[42], {}},
    {"Y4Level01", &gDovanLevelWords[43], {}},
    {"Y4Level02", &gDovanLevelWords[44], {}},
    {"Y4Level03", &gDovanLevelWords[45], {}},
    {"Y4Level04", &gDovanLevelWords[46], {}},
    {"Y4Level05", &gDovanLevelWords[47], {}},
    {"Y4Level06", &gDovanLevelWords[48], {}},
    {"Y4Level07", &gDovanLevelWords[49], {}},
    {"Y4Level08", &gDovanLevelWords[50], {}},
    {"Y4Level09", &gDovanLevelWords[51], {}},
    {"Y4Level10", &gDovanLevelWords[52], {}},
    {"Y4Level11", &gDovanLevelWords[53], {}},
    {"Y4Level12", &gDovanLevelWords[54], {}},
    {"Y4Level13", &gDovanLevelWords[55], {}},
    {"StreetHub1", &gDovanLevelWords[56], {}},
    {"StreetHub2", &gDovanLevelWords[57], {}},
    {"StreetHub3", &gDovanLevelWords[58], {}},
    {"StreetHub4", &gDovanLevelWords[59], {}},
    {"Y1Lobby", &gDovanLevelWords[60], {}},
    {"Y2Lobby", &gDovanLevelWords[61], {}},
    {"Y3Lobby", &gDovanLevelWords[62], {}},
    {"Y4Lobby", &gDovanLevelWords[63], {}},
    {"BonusLevel1", &gDovanLevelWords[64], {}},
    {"BonusLevel2", &gDovanLevelWords[65], {}},
    {nullptr, nullptr, {}},
};

// Returns the word stored for a year's hub, not the word's address, so the result is also null
// while nothing has been stored for that hub.
const void* Dovan_YearHubArea(int32_t year)
{
    // Years are counted from 1: year 3 reads the word at kDovanHubArea + 2, while 0 and 5 give
    // nullptr without touching the array.
    return year >= 1 && year <= 4 ? gDovanAreaWords[kDovanHubArea + year - 1] : nullptr;
}
