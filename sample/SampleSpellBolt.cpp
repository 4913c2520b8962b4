/*
 * Formats the header's spell bolt constants into bolt-type text on the first call and returns that
 * same text afterwards.
 */
#include "sample/SampleSpellBolt.h"

#include <cstdio>
#include <string>

namespace sample {

const char* SampleSpellBolt_Types()
{
    // Static, so the returned pointer stays valid until program exit; callers must not free it.
    static const std::string text = [] {
        char block[400];
        // Arguments must follow the keywords' order; %g writes 8.0f as "8". Text past 399
        // characters would be cut, losing bolttype_end first.
        std::snprintf(block, sizeof block,
                      "; the spell bolt: cast by the walker and by the arena's caster\n"
                      "bolttype_start\n"
                      "name %s\n"
                      "speed %g\n"
                      "duration %g\n"
                      "radius %g\n"
                      "damage %d\n"
                      "obj %s\n"
                      "flags poison\n"
                      "action_hit %s\n"
                      "bolttype_end\n",
                      kSpellBoltType, kSpellBoltSpeed, kSpellBoltDuration, kSpellBoltRadius, kSpellBoltDamage,
                      kSpellBoltModel, kSpellBoltHitAnimation);
        return std::string(block);
    }();
    return text.c_str();
}

} // namespace sample
