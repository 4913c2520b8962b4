/*
 * Supplies what the arena needs for its caster: two text files added to the caller's list, and a
 * spawner object for the level's editor stream. The script takes its ranges from the header's
 * constants, and the spawner refers to that script by name, so the two must stay in step.
 */
#include "sample/SampleArenaCaster.h"

#include "sample/SampleAISlot.h"
#include "sample/SampleSpellBolt.h"

#include "gameapi/ai/AIData.h"
#include "gameapi/ai/AILocatorClasses.h"

#include <cstdio>
#include <string>

namespace sample {
namespace {

// The caster stands at its post; a player within its sight draws a bolt
// every second while it stays within its reach.
std::string Script()
{
    char text[600];
    // The two ranges differ so that the state does not flicker at the edge: a player at 4.9 starts
    // the casting, one at 6 leaves the state as it was, and one beyond 7 ends it. %g writes 5.0f
    // as plain "5".
    std::snprintf(text, sizeof text,
                  "; the caster: stand, and cast at a player who comes near\n"
                  "STATE Base\n"
                  "{\n"
                  "  CONDITIONS\n"
                  "  {\n"
                  "    IF NearestPlayerRange < %g goto Cast\n"
                  "  }\n"
                  "  ACTIONS\n"
                  "  {\n"
                  "  }\n"
                  "}\n"
                  "STATE Cast\n"
                  "{\n"
                  "  CONDITIONS\n"
                  "  {\n"
                  "    IF NearestPlayerRange > %g goto Base\n"
                  "  }\n"
                  "  ACTIONS\n"
                  "  {\n"
                  "    TurnToFaceOpponent\n"
                  "    ShootAtOpponent firerange=%g fireinterval=1 offscreen\n"
                  "  }\n"
                  "}\n",
                  kArenaCasterSight, kArenaCasterGiveUp, kArenaCasterGiveUp);
    // The return type copies the local buffer into a string, so nothing points at it afterwards.
    return text;
}

} // namespace

void SampleArenaCaster_MemoryFiles(std::vector<SampleFile>* files)
{
    // Taller than the walker, slow, two hits to knock down; a baddie whose
    // bolt is the spell bolt.
    files->push_back({kCasterTextPath, std::string("tiptoe_speed 0.5\nwalk_speed 1\nrun_speed 2\nradius 0.3\nminy 0\n"
                                                   "maxy 1.4\nblobshadow_size 0.6\nhit_points 2\nbaddie\nbolt_type ") +
                                           kSpellBoltType + "\n"});
    files->push_back({kArenaCasterScriptPath, Script()});
}

void* SampleArenaCaster_Spawner(const AISlot& slot, EdClassRecord* spawnerClass)
{
    const EdCreationContext creation = slot.Context();
    void* spawner = AIConvexCreatureHelper_Get()->CreateObject(nullptr, 0, 0, 0, &creation);
    if (!spawner)
        return nullptr;
    // A void pointer carries no type, so it is first read as PlaceableBase and then cast down step
    // by step, letting the compiler adjust the address.
    auto* creature = static_cast<AIConvexCreature*>(static_cast<Placeable*>(static_cast<PlaceableBase*>(spawner)));
    // SampleArena_EditorData's name hook turns this id into the caster's type name; any other id
    // gives the prowler's.
    creature->characterId = kArenaCasterCharacterId;
    creature->creatureCount = 1;
    creature->viewDistance = kArenaCasterGiveUp;
    creature->hearingDistance = kArenaCasterGiveUp;
    creature->maxViewHeight = 2.0f;
    creature->minViewHeight = 2.0f;
    const float angle = 0.0f;
    // The chain stops at the first property refused, and the null returned then makes
    // SampleArena_EditorData fail without writing its stream.
    const bool set = SetProperty(spawnerClass, spawner, "Name", ED_TYPE_STRING, kArenaCasterSpawnerName, 256) &&
                     SetProperty(spawnerClass, spawner, "Script Name", ED_TYPE_STRING, kArenaCasterScript, 16) &&
                     SetProperty(spawnerClass, spawner, "Position", ED_TYPE_VEC3, kArenaCaster, 12) &&
                     SetProperty(spawnerClass, spawner, "Angle", ED_TYPE_FLOAT, &angle, 4);
    return set ? spawner : nullptr;
}

} // namespace sample
