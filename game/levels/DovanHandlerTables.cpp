/*
 * Defines the two tables that tie area and level names to a result word and to a set of script
 * functions, together with the arrays that hold those words. Each row gives a data name, the
 * address of its word and up to ten handler slots; the macros spell out slot sets that are long or
 * shared. Row number and word number agree in both tables, and the index constants of the header
 * rely on that. The words start out null and are filled from outside through the addresses in the
 * rows, so Dovan_YearHubArea has a useful answer only after that binding.
 */
#include "game/levels/DovanHandlerTables.h"

#include "game/hub/HubScripts.h"
#include "game/levels/BossFights.h"
#include "game/levels/CounterMinigames.h"
#include "game/levels/Duel.h"
#include "game/levels/HeroPortrait.h"
#include "game/levels/RestrictedRoute.h"
#include "game/levels/YearOneScripts.h"
#include "game/levels/YearThreeScripts.h"
#include "game/levels/YearTwoScripts.h"

// Static storage makes every word null at start. The words are untyped, so a reader has to know
// from the array whether a word stands for an area or a level.
void* gDovanAreaWords[kDovanAreaCount];
void* gDovanLevelWords[kDovanLevelCount];

// The names are this game's data names. The four year-hub rows carry the
// year hubs' scripts (the unlocked year, the ghost guides and the shop
// counter); rows without scripts only bind their word.
namespace {
// Fills a slot with a valid function that has no effect. It is not the same as nullptr to code
// that tests a slot, so the two should not be swapped in a row without checking how the slots are
// called.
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
// Slot order: Init, Start, BeginPlay, Update, PlayUpdate, LateUpdate, EarlyUpdate, DrawHud, Exit, Unload.
// Rows that set their slots to nothing.
#define EMPTY_PLAY_SLOTS {nullptr, nullptr, Nothing, nullptr, Nothing}
// Slots are filled by position, so reaching Exit, the ninth, means writing out the nullptr entries
// before it. Shorter lists such as EMPTY_PLAY_SLOTS stop after PlayUpdate and leave the last five
// slots zeroed.
#define EMPTY_PLAY_EXIT_SLOTS {nullptr, nullptr, Nothing, nullptr, Nothing, nullptr, nullptr, nullptr, Nothing, nullptr}
// Start uses RouteMarkLevel_Start, which the Y1TrollWashroom row uses as well, so a change to that
// function reaches both levels.
#define CORRIDOR_SLOTS                                                                                             \
    {nullptr, RouteMarkLevel_Start, Corridor_BeginPlay, nullptr, Corridor_PlayUpdate, nullptr, nullptr, nullptr, Corridor_Exit,    \
     nullptr}
// Set up in BeginPlay, run in PlayUpdate and ended in Exit; the slots between them stay null.
#define FIRST_BOSS_SLOTS                                                                                           \
    {nullptr, nullptr, FirstBoss_BeginPlay, nullptr, FirstBoss_PlayUpdate, nullptr, nullptr, nullptr, FirstBoss_Exit, \
     nullptr}
// Has both a Start and a BeginPlay step. The list ends at PlayUpdate, so this fight has no HUD or
// exit function of its own.
#define SERPENT_BOSS_SLOTS {nullptr, SerpentBoss_Start, SerpentBoss_BeginPlay, nullptr, SerpentBoss_PlayUpdate}
// The work is split between Start and PlayUpdate; BeginPlay and Exit are filled but do nothing.
#define CHASE_SLOTS {nullptr, Chase_Start, Nothing, nullptr, Chase_PlayUpdate, nullptr, nullptr, nullptr, Nothing, nullptr}
// Same shape as CHASE_SLOTS, with the train's own functions.
#define TRAIN_SLOTS {nullptr, Train_Start, Nothing, nullptr, Train_PlayUpdate, nullptr, nullptr, nullptr, Nothing, nullptr}
// The map corridors' markers.
#define MAP_CORRIDOR_SLOTS {nullptr, nullptr, Nothing, nullptr, MapCorridor_PlayUpdate, nullptr, nullptr, MapCorridor_DrawHud}
// PlayUpdate does nothing here, so this row's visible work lies in BeginPlay and in drawing the
// HUD.
#define LAKE_SLOTS {nullptr, nullptr, Lake_BeginPlay, nullptr, Nothing, nullptr, nullptr, Lake_DrawHud}
// DrawHud is the eighth slot, hence the two nullptr entries for LateUpdate and EarlyUpdate after
// PlayUpdate.
#define DEFENCE_LESSON_SLOTS                                                                                       \
    {nullptr, nullptr, DefenceLesson_BeginPlay, nullptr, DefenceLesson_PlayUpdate, nullptr, nullptr,                \
     DefenceLesson_DrawHud}
// The inn's snowball fight.
#define SNOW_FIGHT_SLOTS                                                                                           \
    {nullptr, nullptr, SnowFight_BeginPlay, nullptr, SnowFight_PlayUpdate, nullptr, nullptr, nullptr, SnowFight_Exit, \
     nullptr}
// The forest parts: the hero's portrait with its sparkles.
#define FOREST_SLOTS(exit)                                                                                         \
    {nullptr, ForestPortrait_Start, nullptr, nullptr, nullptr, nullptr, nullptr, ForestPortrait_DrawHud, exit, nullptr}
// Set up in Start and not in BeginPlay, which stays null; moving the function one place along
// would run it in another phase.
#define FAMILY_HOUSE_SLOTS                                                                                         \
    {nullptr, FamilyHouse_Start, nullptr, nullptr, FamilyHouse_PlayUpdate, nullptr, nullptr, nullptr, FamilyHouse_Exit, \
     nullptr}
// Uses the same three slots as SERPENT_BOSS_SLOTS: Start, BeginPlay and PlayUpdate.
#define DARK_SHOP_SLOTS {nullptr, DarkShop_Start, DarkShop_BeginPlay, nullptr, DarkShop_PlayUpdate}
// Belongs to the Y2WashroomB row; Y2WashroomC has a script of its own, written out in its row.
#define GHOST_GIRL_SLOTS                                                                                           \
    {nullptr, nullptr, GhostGirl_BeginPlay, nullptr, GhostGirl_PlayUpdate, nullptr, nullptr, nullptr, GhostGirl_Exit, \
     nullptr}
// A level whose script only acts as it is left (under the restricted-route option).
#define EXIT_SLOT(exit) {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, exit, nullptr}
// Serves Y4GraveyardDuel. BonusFinalDuel does not share it: that row has its own BonusDuel
// functions and no exit step.
#define DUEL_SLOTS {nullptr, nullptr, Duel_BeginPlay, nullptr, Duel_PlayUpdate, nullptr, nullptr, nullptr, Duel_Exit, nullptr}
} // namespace

// Rows must stay in the order of the index constants: Y1Hub is row 4 and binds word 4, which is
// kDovanHubArea. The extra element is the null name that ends the table. One row too many fails to
// compile, but one too few still compiles, with a second empty row at the end and a word that no
// row binds. The four hub rows share the same functions, so nothing in a row tells those functions
// which year is running.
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

// Several rows are reached by fixed index, so a row inserted in the middle shifts the constants
// after it: Y1OwlTower is 4, StreetHub1 is 56, Y1Lobby is 60 and BonusLevel1 is 64. The word index
// in each row has to move along with its position. Rows with empty braces have no handlers and
// just bind their word. Some functions serve more than one row: Y4Cave starts with
// Underwater_BeginPlay but runs its own Cave_PlayUpdate, and three Y3 rows share
// MAP_CORRIDOR_SLOTS.
const GameHandlerEntry kDovanLevelHandlers[kDovanLevelCount + 1] = {
    {"StudioIdent", &gDovanLevelWords[0], {}},
    {"Y1Charms", &gDovanLevelWords[1], CHARM_LESSON_SLOTS},
    {"Y1Forest_A", &gDovanLevelWords[2], FOREST_SLOTS(ForestPortrait_ExitA)},
    {"Y1Forest_B", &gDovanLevelWords[3], FOREST_SLOTS(ForestPortrait_ExitB)},
    {"Y1OwlTower", &gDovanLevelWords[4], OWL_TOWER_SLOTS},
    {"Y1Corridor", &gDovanLevelWords[5], CORRIDOR_SLOTS},
    {"Y1FirstBoss", &gDovanLevelWords[6], FIRST_BOSS_SLOTS},
    {"Y1BankHall", &gDovanLevelWords[7], EMPTY_PLAY_SLOTS},
    {"Y1FlyingMatchA", &gDovanLevelWords[8], {nullptr, FlyingMatch_Start}},
    {"Y1LightCharm", &gDovanLevelWords[9], EXIT_SLOT(LightCharmRoute_Exit)},
    {"Y1Forest_Outro", &gDovanLevelWords[10], EXIT_SLOT(ForestOutroRoute_Exit)},
    {"Y1TrollWashroom", &gDovanLevelWords[11],
     {nullptr, RouteMarkLevel_Start, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, TrollWashroomRoute_Exit,
      nullptr}},
    {"Y1Level12", &gDovanLevelWords[12], {}},
    {"Y1Level13", &gDovanLevelWords[13], {}},
    {"Y1Level14", &gDovanLevelWords[14], {}},
    {"Y2Toilet", &gDovanLevelWords[15], {}},
    {"HackY2Corridor", &gDovanLevelWords[16], {}},
    {"y2FoyerStairs", &gDovanLevelWords[17], {}},
    {"Y2PixieLesson", &gDovanLevelWords[18], {nullptr, nullptr, PixieLesson_BeginPlay, nullptr, PixieLesson_PlayUpdate, nullptr, Nothing, PixieLesson_DrawHud, Nothing, nullptr}},
    {"Y2Forest", &gDovanLevelWords[19], {nullptr, nullptr, BroomForest_BeginPlay, nullptr, BroomForest_PlayUpdate}},
    {"Y2Lair", &gDovanLevelWords[20], EMPTY_PLAY_EXIT_SLOTS},
    {"Y2Chase", &gDovanLevelWords[21], CHASE_SLOTS},
    {"Y2SerpentBoss", &gDovanLevelWords[22], SERPENT_BOSS_SLOTS},
    {"Y2Infirmary", &gDovanLevelWords[23], {nullptr, nullptr, Infirmary_BeginPlay, nullptr, Infirmary_PlayUpdate}},
    {"Y2WashroomC", &gDovanLevelWords[24], {nullptr, nullptr, Frog_BeginPlay, nullptr, Frog_PlayUpdate}},
    {"Y2FamilyHouse", &gDovanLevelWords[25], FAMILY_HOUSE_SLOTS},
    {"Y2DarkShop", &gDovanLevelWords[26], DARK_SHOP_SLOTS},
    {"Y2WashroomB", &gDovanLevelWords[27], GHOST_GIRL_SLOTS},
    {"Y2Level14", &gDovanLevelWords[28], {}},
    {"Y3Train", &gDovanLevelWords[29], TRAIN_SLOTS},
    {"Y3CorridorA", &gDovanLevelWords[30], MAP_CORRIDOR_SLOTS},
    {"Y3CorridorB", &gDovanLevelWords[31], MAP_CORRIDOR_SLOTS},
    {"Y3ShapeShifterRoom", &gDovanLevelWords[32], MAP_CORRIDOR_SLOTS},
    {"Y3Tree", &gDovanLevelWords[33], EMPTY_PLAY_SLOTS},
    {"Y3HutFight", &gDovanLevelWords[34], EMPTY_PLAY_SLOTS},
    {"Y3Lake", &gDovanLevelWords[35], LAKE_SLOTS},
    {"Y3Rooftops", &gDovanLevelWords[36], {nullptr, nullptr, RoofCreature_BeginPlay, nullptr, RoofCreature_PlayUpdate}},
    {"Y3InnUpperFloor", &gDovanLevelWords[37], {nullptr, nullptr, BiteBook_BeginPlay, nullptr, BiteBook_PlayUpdate}},
    {"Y3Inn", &gDovanLevelWords[38], SNOW_FIGHT_SLOTS},
    {"Y3Level11", &gDovanLevelWords[39], {}},
    {"Y3Level12", &gDovanLevelWords[40], {}},
    {"Y3Level13", &gDovanLevelWords[41], {}},
    {"Y3Level14", &gDovanLevelWords[42], {}},
    {"Y4DefenceLesson", &gDovanLevelWords[43], DEFENCE_LESSON_SLOTS},
    {"Y4GraveyardDuel", &gDovanLevelWords[44], DUEL_SLOTS},
    {"Y4SportsCampA", &gDovanLevelWords[45], {nullptr, nullptr, SportsCampA_BeginPlay, nullptr, SportsCampA_PlayUpdate, nullptr, Nothing, SportsCampA_DrawHud, Nothing, nullptr}},
    {"Y4SportsCampB", &gDovanLevelWords[46], {nullptr, nullptr, SportsCampB_BeginPlay, nullptr, SportsCampB_PlayUpdate, nullptr, Nothing, SportsCampB_DrawHud, Nothing, nullptr}},
    {"Y4RooftopFight", &gDovanLevelWords[47], {nullptr, nullptr, RoofDragon_BeginPlay, nullptr, RoofDragon_PlayUpdate}},
    {"Y4Underwater", &gDovanLevelWords[48], {nullptr, nullptr, Underwater_BeginPlay, nullptr, Underwater_PlayUpdate}},
    {"Y4Cave", &gDovanLevelWords[49], {nullptr, nullptr, Underwater_BeginPlay, nullptr, Cave_PlayUpdate}},
    {"Y4Maze", &gDovanLevelWords[50], {nullptr, nullptr, Maze_BeginPlay, nullptr, Maze_PlayUpdate}},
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
    {"BonusFinalDuel", &gDovanLevelWords[65], {nullptr, nullptr, BonusDuel_BeginPlay, nullptr, BonusDuel_PlayUpdate}},
    {nullptr, nullptr, {}},
};

// Turns a year into a position among the area words, counting on the four hub rows being
// consecutive and in order of year. Year 3 gives 4 + 3 - 1 = 6, the word of Y3Hub.
const void* Dovan_YearHubArea(int32_t year)
{
    // The range test comes before the array access because a wrong year would still land on a
    // valid but unrelated word: year 0 would give index 3, Y4Prologue, and year 5 would give index
    // 8, Y1Story.
    return year >= 1 && year <= 4 ? gDovanAreaWords[kDovanHubArea + year - 1] : nullptr;
}
