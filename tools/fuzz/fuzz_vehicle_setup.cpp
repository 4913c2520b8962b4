// A vehicle setup or the damage-class table over arbitrary bytes: the first
// byte picks the reader; every count stays within its table and every name
// stays terminated.
#include "game/vehicles/VehicleSetup.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// An odd first byte sends the rest to the damage-class parser, an even one to the vehicle-setup
// parser. Each branch traps if a parsed value is outside its limits. The text is passed with its
// length, as no terminator is added.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 || size > (1u << 20))
        return 0;
    const char* text = reinterpret_cast<const char*>(data + 1);
    const uint32_t n = static_cast<uint32_t>(size - 1);
    if (data[0] & 1) {
        // The table is global, so it is reset to keep the last input's values out of the checks.
        DamageClasses_Reset();
        DamageClasses_ParseText(text, n);
        // Each entry must keep the bit of its own index, so entry 3 holds 8.
        for (int32_t i = 0; i < VEHICLE_DAMAGE_CLASSES; ++i)
            if (gDamageClasses[i].classBit != (1u << i) || gDamageClasses[i].respawnCost > 5 ||
                gDamageClasses[i].hitPointDamage > 10)
                __builtin_trap();
        return 0;
    }
    static VehicleSetup setup;
    VehicleSetup_ParseText(&setup, "Fuzz", text, n);
    if (setup.handling.wheelCount > uint32_t(VEHICLE_SETUP_WHEELS) ||
        setup.emitterCount > uint32_t(VEHICLE_EMITTER_DEFS) || setup.sphereCount > uint32_t(VEHICLE_DAMAGE_SPHERES) ||
        setup.type > VEHICLE_OTHER || setup.damageClass > 7 || setup.bikeLeanRate > 5)
        __builtin_trap();
    // Searching the whole field finds a missing terminator without reading past its end.
    if (!std::memchr(setup.kineObject, 0, sizeof setup.kineObject))
        __builtin_trap();
    for (const VehiclePartSlot* group : {setup.wheelModels, setup.axleModels, setup.shockModels})
        for (int32_t i = 0; i < VEHICLE_PART_SLOTS; ++i)
            if (!std::memchr(group[i].name, 0, sizeof group[i].name))
                __builtin_trap();
    return 0;
}
