// The capability names scripts may test: the navigation link flags the
// framework and the game registered, by short name.

#include "gameapi/ai/AIBuiltInTables.h"
#include "gameapi/ai/AIRegistration.h"

const AICapabilityName* AI_CapabilityTable()
{
    // Rebuilt on each call so it follows the registry through resets and
    // registrations; the names point into the registry's records.
    static AICapabilityName table[kAILinkFlags + 1];
    const int32_t n = gAILinkFlags.count < 0 ? 0 : (gAILinkFlags.count > kAILinkFlags ? kAILinkFlags : gAILinkFlags.count);
    if (n == 0)
        return nullptr;
    for (int32_t i = 0; i < n; ++i)
        table[i] = {gAILinkFlags.records[i].value, gAILinkFlags.records[i].shortName};
    table[n] = {0, nullptr};
    return table;
}
