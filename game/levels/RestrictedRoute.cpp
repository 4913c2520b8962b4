/*
 * Opens, closes and redirects the doors and levels of the restricted route, called from level
 * start, update, draw and exit steps. Each of those steps first checks the engine's option byte
 * and does nothing while it is clear. Start steps go through RestrictedRoute_OpenWay, which makes
 * no such check itself; exit steps request a level or raise the message. gRouteGlobals carries the
 * story route switch, the fallback level and the values shown to the player.
 */
#include "game/levels/RestrictedRoute.h"

#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/chartypes/CharList.h"
#include "game/gizmos/GizmoDoor.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelChangeRequest.h"
#include "game/levels/LevelTable.h"
#include "game/hud/Hints.h"
#include "ry2api/rycore/ryglobals.h"
#include "ry2api/rycore/rystring.h"

RouteGlobals gRouteGlobals;
const char* const kRouteCompanions[2] = {"DovanFriend", "DovanFriend2"};

namespace {

// A null world counts as not completed, so callers need no check of their own.
bool Completed(const WorldInfo* world) { return world && Level_IsCompleted(world->level); }

GizmoDoor* Door(WorldInfo* world, const char* name) { return world ? GizmoDoor_FindByName(0, world, name) : nullptr; }

// Names are compared without regard to case; a null type is no companion.
bool Companion(const CharListEntry* type)
{
    for (const char* name : kRouteCompanions)
        if (type && RyStrICmp(type->name, name) == 0)
            return true;
    return false;
}

// The level, or the fallback level when the table has none of that name.
LevelRecord* LevelOr(const char* name)
{
    LevelRecord* level = Level_FindByName(name, nullptr);
    return level ? level : gRouteGlobals.fallbackLevel;
}

void RaiseMessage()
{
    gRouteGlobals.messageScreen = 1;
    gRouteGlobals.messageText = kRouteMessageText;
}

} // namespace

bool RestrictedRoute_On() { return RyRestrictedRouteOption != 0; }

void RestrictedRoute_OpenWay(WorldInfo* world, const char* door, const char* nextLevel, const char* storyLevel,
                             uint32_t storyFlags)
{
    // Comes before the door lookup, so the hints are marked even when the world is null or has no
    // such door.
    for (int32_t hint : kRouteHints)
        Hint_MarkSeen(hint);
    const bool story = gRouteGlobals.storyRoute != 0;
    if (GizmoDoor* d = Door(world, door)) {
        // The cast narrows the inverted mask to 0xEFFF, which clears the closed bit and keeps the
        // door's other flags.
        d->doorFlags &= uint16_t(~kRouteDoorClosed);
        const LevelRecord* to = LevelOr(story ? storyLevel : nextLevel);
        // With neither the named level nor a fallback level, the door keeps its old destination.
        d->level = to ? to->index : d->level;
    }
    if (!story)
        return;
    // Flags are added with OR, so earlier ones stay and a repeated call changes nothing. For
    // players they go on the character type, not the instance, so two players sharing a type share
    // the mark.
    if (world && world->level)
        world->level->flags |= storyFlags;
    // The players' types, but for the two companions.
    for (CharacterInstance* c : PlayerSlots)
        if (c && c->entry && !Companion(c->entry))
            c->entry->kindFlags |= storyFlags;
}

void CharmRoute_BeginPlay(WorldInfo* world)
{
    // The combined flags come to 0x8C800000 and are applied on the story route alone; the plain
    // route just opens the door.
    if (RestrictedRoute_On())
        RestrictedRoute_OpenWay(world, "Charms", "Y1Forest_IntroA", "Y1Forest_Status", kRouteLevelFlags | kRouteStoryFlag);
}

void CharmRoute_PlayUpdate(WorldInfo* world)
{
    // On the story route this holds without completion, so the first update closes the door that
    // the start step opened.
    if (!RestrictedRoute_On() || !(Completed(world) || gRouteGlobals.storyRoute))
        return;
    if (GizmoDoor* d = Door(world, "Charms"))
        d->doorFlags |= uint16_t(kRouteDoorClosed);
}

void CharmRoute_DrawHud(WorldInfo*)
{
    if (RestrictedRoute_On())
        gRouteGlobals.progressTotal = kRouteProgressTotal;
}

void LightCharmRoute_Exit(WorldInfo* world)
{
    if (RestrictedRoute_On() && Completed(world))
        Level_SetRequested(Level_FindByName("Y1Forest_IntroA", nullptr));
}

void ForestRoute_Start(WorldInfo* world)
{
    if (RestrictedRoute_On())
        RestrictedRoute_OpenWay(world, "forestB2C", "Y1Forest_Status", "Y1Forest_Outro", kRouteStoryFlag);
}

void ForestRoute_ExitB(WorldInfo* world)
{
    if (!RestrictedRoute_On() || !Completed(world))
        return;
    gRouteGlobals.progressTotal = kRouteProgressTotal;
    RaiseMessage();
}

void ForestOutroRoute_Exit(WorldInfo* world)
{
    if (!RestrictedRoute_On())
        return;
    // Leaving the story route hands over even when the level is unfinished. The message needs
    // completion, on either route.
    if (gRouteGlobals.storyRoute)
        Level_SetRequested(gRouteGlobals.fallbackLevel);
    if (Completed(world)) {
        RaiseMessage();
        Level_SetRequested(gRouteGlobals.fallbackLevel);
    }
}

void RouteMarkLevel_Start(WorldInfo* world)
{
    if (RestrictedRoute_On() && world && world->level)
        world->level->flags |= kRouteCorridorFlag;
}

void TrollWashroomRoute_Exit(WorldInfo*)
{
    // Hands over however the level was left; completion is not asked for.
    if (RestrictedRoute_On())
        Level_SetRequested(gRouteGlobals.fallbackLevel);
}
