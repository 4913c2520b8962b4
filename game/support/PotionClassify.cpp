#include "game/support/SupportSteps.h"

#include "game/gizmos/GizmoPotionTable.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>

// Each potion record gets its effect type as the table is read, first rule
// first. The start and end routines stay empty until the potion effects
// exist; types 40 and 41 leave them as they are in any case.
void Potion_ClassifyType(PotionRecord* record)
{
    if (!record)
        return;
    char name[sizeof record->name + 1] = {};
    std::memcpy(name, record->name, sizeof record->name); // never read past the field
    struct ExactRule {
        const char* name;
        int32_t type;
    };
    static constexpr ExactRule kExact[] = {
        {"Transfiguration", 43}, {"SuperStrength", 37}, {"Ageing", 39}, {"Invisibility", 42}};
    for (const ExactRule& rule : kExact)
        if (std::strcmp(name, rule.name) == 0) {
            record->abilityId = rule.type;
            return;
        }
    if (RyStrIStr(name, "Guisebrew"))
        record->abilityId = 38;
    else if (RyStrIStr(name, "Explode"))
        record->abilityId = 40;
    else
        record->abilityId = 41;
}
