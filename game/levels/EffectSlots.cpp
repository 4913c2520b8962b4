/*
 * Starts particle effects and placed effects, either by type index or through a table of slots.
 * EffectSlots_Load reads keys and names from a text file, finds each key in kEffectKeys and turns
 * the name into an index in gEffectSlots, so the effects must be known by name before it runs. The
 * slot and reference functions hand an entry to the particle system or to the level's effect
 * player, while the emit functions take a particle type directly. A uint32_t result is 1 for a
 * request passed on and 0 for one refused; it doesn't tell whether an effect appeared.
 */
#include "game/levels/EffectSlots.h"

#include "game/camera/GameCamera.h"
#include "game/levels/GameWorld.h"
#include "game/basics/GameMaths.h"
#include "gameapi/effects/objects/part/EffectParts.h"
#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/VfxInstances.h"
#include "gameapi/keyword-files/EffectScript.h"
#include "gameapi/levels/LevelContainer.h"
#include "ry2api/ry3d/ryeffectbeams.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstring>

// Particle types and placed effects share the index field; kEffectRefVfx in the flags tells which
// of the two lists an index belongs to.
EffectRef gEffectSlots[kEffectSlots];
// Indexed by row of kEffectKeys, not by slot: the name for GizMixer_SimSmoke_GR sits at 2, its
// effect in slot 7.
char gEffectKeyNames[kEffectKeyRows][kEffectNameBytes];

// Slots 2 to 6 have no key. Row 20 on: slot = row + 5. The mixer's six
// potion codes, the blade, thruster, vehicle-and-weapon, hero wand-spark and
// twinkle keys are this table's own names.
const EffectKeyRow kEffectKeys[kEffectKeyRows] = {
    {"GizSpellIt_Click", 0, 1},
    {"GizSpellIt_Spark", 1, 1},
    {"GizMixer_SimSmoke_GR", 7, 1},
    {"GizMixer_PanelPoof_GR", 8, 1},
    {"GizMixer_Bubble_GR", 9, 1},
    {"GizMixer_SimSmoke_RD", 19, 1},
    {"GizMixer_PanelPoof_RD", 20, 1},
    {"GizMixer_Bubble_RD", 21, 1},
    {"GizMixer_SimSmoke_BL", 10, 1},
    {"GizMixer_PanelPoof_BL", 11, 1},
    {"GizMixer_Bubble_BL", 12, 1},
    {"GizMixer_SimSmoke_PU", 13, 1},
    {"GizMixer_PanelPoof_PU", 14, 1},
    {"GizMixer_Bubble_PU", 15, 1},
    {"GizMixer_SimSmoke_YE", 16, 1},
    {"GizMixer_PanelPoof_YE", 17, 1},
    {"GizMixer_Bubble_YE", 18, 1},
    {"GizMixer_SimSmoke_OR", 22, 1},
    {"GizMixer_PanelPoof_OR", 23, 1},
    {"GizMixer_Bubble_OR", 24, 1},
    {"GizLightBeam_LightBeam1", 25, 0},
    {"GizLightBeam_LightBeam2", 26, 0},
    {"GizLightBeam_MoonBeam1", 27, 0},
    {"GizLightBeam_MoonBeam2", 28, 0},
    {"GizMagic_Red", 29, 1},
    {"GizMagic_Purple", 30, 1},
    {"GizMagic_Purple", 31, 1},
    {"GizMagic_Purple", 32, 1},
    {"GizMagic_Purple", 33, 1},
    {"GizMagic_Evil", 34, 1},
    {"GizBuildIt_Red", 35, 0},
    {"GizBuildIt_Green", 36, 0},
    {"GizBuildIt_Blue", 37, 0},
    {"GizBuildIt_Purple", 38, 0},
    {"GizBuildIt_Yellow", 39, 0},
    {"GizBuildIt_Orange", 40, 0},
    {"GizBuildIt_Cyan", 41, 0},
    {"GizDigIt_Dig1", 42, 0},
    {"GizDigIt_Dig2", 43, 0},
    {"GizDigIt_Digging", 44, 0},
    {"GizDigIt_Digging2", 45, 0},
    {"GizDigIt_Fix1", 46, 0},
    {"GizDigIt_Fix2", 47, 0},
    {"GizDigIt_Red", 48, 0},
    {"GizDigIt_Green", 49, 0},
    {"GizDigIt_Blue", 50, 0},
    {"GizDigIt_Purple", 51, 0},
    {"GizDigIt_Yellow", 52, 0},
    {"GizDigIt_Orange", 53, 0},
    {"GizDigIt_Cyan", 54, 0},
    {"DevAduz_Red", 55, 0},
    {"DevAduz_Green", 56, 0},
    {"DevAduz_Blue", 57, 0},
    {"DevAduz_Purple", 58, 0},
    {"DevAduz_Yellow", 59, 0},
    {"DevAduz_Orange", 60, 0},
    {"DevAduz_Cyan", 61, 0},
    {"GizBlowUp_Shiny1", 62, 0},
    {"GizBlowUp_Shiny2", 63, 0},
    {"Toggle", 64, 0},
    {"BlueTrail", 65, 0},
    {"PurpleTrail", 66, 0},
    {"Explode1", 67, 0},
    {"Explode2", 68, 0},
    {"Explode3", 69, 0},
    {"Explode4", 70, 0},
    {"Explode5", 71, 0},
    {"Explode6", 72, 0},
    {"Detonator_Detonate1", 73, 0},
    {"Detonator_Detonate2", 74, 0},
    {"Detonator_Detonate3", 75, 0},
    {"Detonator_Impact", 76, 0},
    {"Photon", 77, 0},
    {"PhotonExplode", 78, 0},
    {"PhotonExplode_s", 79, 0},
    {"Transfiguration_1", 80, 1},
    {"Transfiguration_2", 81, 1},
    {"BlackSleep1", 82, 0},
    {"BlackSleep2", 83, 0},
    {"BlackSleep3", 84, 0},
    {"BlackSleep4", 85, 0},
    {"BlackSleepDizzy", 86, 0},
    {"PerfumeCharActive1", 87, 0},
    {"PerfumeCharActive2", 88, 0},
    {"Perfume1", 89, 0},
    {"Perfume2", 90, 0},
    {"PerfumeDizzy", 91, 0},
    {"Blade_Blue", 92, 0},
    {"Blade_BlueCombo", 93, 0},
    {"Blade_BlueSpark", 94, 0},
    {"Blade_Green", 95, 0},
    {"Blade_GreenCombo", 96, 0},
    {"Blade_GreenSpark", 97, 0},
    {"Blade_Red", 98, 0},
    {"Blade_RedCombo", 99, 0},
    {"Blade_RedSpark", 100, 0},
    {"Blade_Purple", 101, 0},
    {"Blade_PurpleCombo", 102, 0},
    {"Blade_PurpleSpark", 103, 0},
    {"Splash", 104, 0},
    {"Splash_Shallow", 105, 0},
    {"Splash_Deep", 106, 0},
    {"Splash_Big", 107, 0},
    {"Splash_Mud", 108, 0},
    {"Foot_splash", 109, 0},
    {"Mist", 110, 0},
    {"RailSpark", 111, 0},
    {"MindControlSpark", 112, 3},
    {"CableSpark", 113, 0},
    {"Magno1", 114, 0},
    {"Magno2", 115, 0},
    {"Flash_Pistol", 116, 0},
    {"Flash_Whip", 117, 0},
    {"Zap", 118, 0},
    {"ZapFail", 119, 3},
    {"Electrocute", 120, 3},
    {"ElectrocuteEnd", 121, 0},
    {"Transform1", 122, 0},
    {"Transform1", 123, 0},
    {"IceCube", 124, 0},
    {"Frozen", 125, 0},
    {"Torpedo_Impact", 126, 0},
    {"Torpedo_Trail", 127, 0},
    {"Zorezir", 128, 0},
    {"Death1", 129, 0},
    {"Death2", 130, 0},
    {"ExplodeOrange_1A", 131, 0},
    {"ExplodeOrange_1B", 132, 0},
    {"ExplodeOrange_1C", 133, 0},
    {"ExplodeOrange_1D", 134, 0},
    {"ExplodeOrange_1AV", 135, 0},
    {"ExplodeOrange_1BV", 136, 0},
    {"ExplodeOrange_1CV", 137, 0},
    {"ExplodeOrange_2A", 138, 0},
    {"ExplodeOrange_2B", 139, 0},
    {"ExplodeOrange_2C", 140, 0},
    {"ExplodeOrange_3A", 141, 0},
    {"ExplodeOrange_3C", 142, 0},
    {"ExplodeOrange_4A", 143, 0},
    {"CoinBlue", 144, 0},
    {"Thruster", 145, 0},
    {"Heart", 146, 0},
    {"HeartBig", 147, 0},
    {"Zorezir_1", 148, 0},
    {"Zorezir_2", 149, 0},
    {"Zorezir_3", 150, 0},
    {"TerrainSurfaceSpark", 151, 0},
    {"TagBlue", 152, 0},
    {"TagGreen", 153, 0},
    {"LavaDie", 154, 0},
    {"Rain", 155, 0},
    {"CharGhost", 156, 0},
    {"TractorBeam_1", 157, 0},
    {"TractorBeam_2", 158, 0},
    {"Punch_1", 159, 0},
    {"Punch_2", 160, 0},
    {"Torch_1", 161, 0},
    {"Torch_2", 162, 0},
    {"Torch_3", 163, 0},
    {"VehicleDust", 164, 0},
    {"VehicleMud", 165, 0},
    {"VehicleWater", 166, 0},
    {"CharDust", 167, 0},
    {"CharMud", 168, 0},
    {"CharWater", 169, 0},
    {"GlassVehicleSmall", 170, 0},
    {"GlassVehicleMedium", 171, 0},
    {"GlassVehicleLarge", 172, 0},
    {"VehicleExhaust", 173, 3},
    {"VehicleBoost", 174, 3},
    {"WeaponMuzzle", 175, 3},
    {"MobSmoke", 176, 0},
    {"MobSpark", 177, 0},
    {"Goop", 178, 3},
    {"GoopStep", 179, 3},
    {"BulletHit", 180, 0},
    {"WandSparkHero1", 181, 1},
    {"WandSparkHero2", 182, 1},
    {"WandSparkHero3", 183, 1},
    {"WandSparkGeneric", 184, 1},
    {"ColdBreath", 185, 1},
    {"LevitateTwinkle", 186, 1},
    {"WandTip1", 187, 1},
    {"WandTip2", 188, 1},
    {"WandTip3", 189, 1},
    {"WandTip4", 190, 1},
    {"WandTip5", 191, 1},
    {"WandTip6", 192, 1},
    {"WandTip7", 193, 1},
    {"WandTip8", 194, 1},
    {"AlterEgoPoof", 195, 0},
    {"Shockwave", 196, 0},
    {"GhostCoin", 197, 1},
    {"GizItem_Pickup", 198, 1},
    {"GhostSmoke", 199, 1},
    {"ArrowSmoke", 200, 1},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
    {nullptr, 0, 0},
};

namespace {

constexpr int32_t kWordBytes = 256;
constexpr int32_t kRainParticles = 60;

bool LevelLoaded() { return gCurrentWorld != nullptr; }

// Needs a loaded level, which Effect_SpawnRef checks first, because gCurrentWorld is read here
// without a test. The matrix has no rotation and carries the position in its last row. A level
// without a container or an effect player starts nothing.
void StartVfx(uint16_t index, const float* position)
{
    const float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, position[0], position[1], position[2], 1.0f};
    if (VfxThing* thing = gCurrentWorld->container ? gCurrentWorld->container->vfxThing : nullptr)
        Vfx_Start(thing, index, m, -1, 0);
}

} // namespace

uint32_t Effect_Spawn(int32_t type, const float* position, int32_t parameter)
{
    if (type == -1 || !position || !LevelLoaded())
        return 0;
    // The handle is dropped on return, so a caller has no way to stop or move the emitter through
    // it.
    int16_t handle = -1;
    Particles_StartEmitterAt(&handle, type, position, parameter);
    return 1;
}

uint32_t Effect_SpawnXYZ(int32_t type, float x, float y, float z, int32_t parameter)
{
    const float at[3] = {x, y, z};
    return Effect_Spawn(type, at, parameter);
}

uint32_t Effect_SpawnRef(EffectRef ref, const float* position, int32_t parameter)
{
    // The empty mark must be caught here: an index kept as 16 unsigned bits widens to a positive
    // number and would pass Effect_Spawn's test for -1.
    if (ref.index == kEffectNone || !position || !LevelLoaded())
        return 0;
    if (!(ref.flags & kEffectRefVfx))
        return Effect_Spawn(ref.index, position, parameter);
    StartVfx(ref.index, position);
    return 1;
}

uint32_t Effect_SpawnSlot(int32_t slot, const float* position)
{
    // A slot out of range gives 0, the same answer as an empty slot.
    return slot >= 0 && slot < kEffectSlots ? Effect_SpawnRef(gEffectSlots[slot], position, 0) : 0;
}

uint32_t Effect_SpawnRefXYZ(EffectRef ref, float x, float y, float z, int32_t parameter)
{
    const float at[3] = {x, y, z};
    return Effect_SpawnRef(ref, at, parameter);
}

uint32_t Effect_EmitBurst(int32_t type, const float* position, int32_t amount, const float* velocity)
{
    // Unlike the spawn functions, the emit functions don't ask for a loaded level. A missing
    // velocity is allowed and means particles at rest.
    if (type == -1 || !position || amount < 1)
        return 0;
    const float still[3] = {0.0f, 0.0f, 0.0f};
    Particles_EmitVelTimed(type, position, velocity ? velocity : still, amount, nullptr, nullptr);
    return 1;
}

uint32_t Effect_EmitBurstTurned(int32_t type, const float* position, int32_t amount, const float* matrix)
{
    if (type == -1 || !position || amount < 1 || !matrix)
        return 0;
    // A quarter turn about X first, then the given rotation (row vectors).
    // sin and cos of 16384 angle units are exactly 1 and 0.
    const float turn[16] = {1, 0, 0, 0, 0, 0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1};
    float rotation[16];
    std::memcpy(rotation, matrix, sizeof rotation);
    // The place comes from position alone, so the matrix's own translation is cleared, in a copy
    // that leaves the caller's matrix as it was.
    rotation[12] = rotation[13] = rotation[14] = 0.0f;
    float combined[16];
    // The turn takes Y to Z and Z to -Y before the caller's rotation applies: with an identity
    // matrix (0, 1, 0) becomes (0, 0, 1). With the factors swapped, the quarter turn would be
    // about the world's X axis instead of the effect's own.
    RyMtxMul(combined, turn, rotation);
    const float still[3] = {0.0f, 0.0f, 0.0f};
    Particles_EmitVelTimed(type, position, still, amount, combined, nullptr);
    return 1;
}

uint32_t Effect_EmitAngled(int32_t type, const float* position, int32_t amount, int32_t yaw, int32_t pitch)
{
    if (type == -1 || !position || amount < 1)
        return 0;
    // Narrowing to 16 bits keeps the direction, as a full turn is 65536 units: 49152 becomes
    // -16384, the same angle.
    Particles_EmitAt(type, position, amount, int16_t(yaw), int16_t(pitch));
    return 1;
}

uint32_t Effect_StartEmitter(int32_t type, const float* position, const float* a, const float* b)
{
    // a must be given; b goes on as it is, null included.
    if (type == -1 || !position || !a)
        return 0;
    int16_t handle = -1;
    Particles_StartEmitter(&handle, type, position, a, b, 1);
    return 1;
}

int32_t gEffectDefaultDebrisType = -1;

int32_t Effect_FindParticleType(const char* name) { return name ? EffectNameList_FindIndex(name) : -1; }

// Case counts here, though EffectSlots_Load ignores it: "toggle" finds nothing here but matches
// the row of "Toggle" there. For a repeated key the first row wins, so GizMagic_Purple gives slot
// 30, not 31 to 33.
int32_t EffectSlot_FindByKey(const char* key)
{
    if (!key)
        return -1;
    for (const EffectKeyRow& row : kEffectKeys)
        if (row.key && std::strcmp(row.key, key) == 0)
            return static_cast<int32_t>(row.slot);
    return -1;
}

// An unknown key gives slot -1 and so an empty reference, which emits nothing, just like a slot
// the file left unfilled.
void EffectSlot_EmitParticles(const char* key, const float* at, int32_t count, float dt)
{
    const int32_t slot = EffectSlot_FindByKey(key);
    const EffectRef ref = slot >= 0 && slot < kEffectSlots ? gEffectSlots[slot] : EffectRef{kEffectNone, 0};
    // A placed-effect entry has no particles to emit.
    if (ref.index != kEffectNone && !(ref.flags & kEffectRefVfx))
        Particles_EmitAngled(ref.index, at, count, dt, 0, 0, nullptr);
}

void Effect_DrawBolt(const float* from, const float* to, uint32_t colour)
{
    if (!from || !to)
        return;
    const float offset[3] = {to[0] - from[0], to[1] - from[1], to[2] - from[2]};
    const float length = std::sqrt(offset[0] * offset[0] + offset[1] * offset[1] + offset[2] * offset[2]);
    // The negated test refuses a NaN length along with zero, where the offset has no direction.
    if (!(length > 0.0f))
        return;
    RyEffectInstanceAdd(0, 0.02f, 0.1f, 0.1f, from, offset, colour, 0.01f, length);
}

void EffectSlots_Load(const char* path, int16_t gameKind)
{
    // Clearing before the file is opened means that a null path or a missing file leaves the slots
    // empty instead of keeping those of the previous load. The all-ones fill also sets
    // kEffectRefVfx, so the particle case below has to clear that flag.
    std::memset(gEffectSlots, 0xFF, sizeof gEffectSlots);
    RyParser* parser = path ? RyParOpenFile(path) : nullptr;
    if (!parser)
        return;
    char word[kWordBytes];
    char name[kWordBytes];
    while (RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, word, sizeof word))
            continue;
        bool nameRead = false;
        // The search passes over rows that don't fit and stops at the first one that takes the
        // name, so a line fills at most one slot. A later line with the same key overwrites it,
        // and a line with an unknown key changes nothing.
        for (int32_t row = 0; row < kEffectKeyRows; ++row) {
            const EffectKeyRow& key = kEffectKeys[row];
            if (!key.key || RyStrICmp(key.key, word) != 0)
                continue;
            // The name is read once, at the first row of the key.
            if (!nameRead) {
                // Another read would take the next word on the line, so later rows of the key
                // reuse this name.
                if (!RyParReadWord(parser, name, sizeof name))
                    name[0] = 0;
                nameRead = true;
            }
            // A row of kind 0 fits any game, and a gameKind of 0 or less turns the filter off.
            // With gameKind 1, MindControlSpark (kind 3) is passed over while Toggle (kind 0)
            // loads.
            if (gameKind > 0 && key.gameKind != 0 && key.gameKind != uint16_t(gameKind))
                continue;
            // Keeps the strcpy below within its row, as the name and its closing zero must fit in
            // kEffectNameBytes. A longer name leaves the slot as it was.
            if (std::strlen(name) >= size_t(kEffectNameBytes))
                continue;
            std::strcpy(gEffectKeyNames[row], name);
            EffectRef& slot = gEffectSlots[key.slot];
            // Particle types are tried first, so a name known to both lists becomes a particle
            // effect.
            const int32_t particle = EffectNameList_FindIndex(name);
            if (particle >= 0) {
                slot.index = uint16_t(particle);
                slot.flags &= uint16_t(~kEffectRefVfx);
            } else {
                const int32_t vfx = VfxThing_FindEffectIndex(name);
                // A name found in neither list empties the slot, even if an earlier line had
                // filled it.
                slot.index = vfx >= 0 ? uint16_t(vfx) : kEffectNone;
                if (vfx >= 0)
                    slot.flags |= kEffectRefVfx;
            }
            break;
        }
    }
    RyParCloseFile(parser);
}

// The rain follows the default camera and needs flag 0x4000 on the level; without either, nothing
// is emitted that frame.
void Effect_UpdateRain(const WorldInfo* world, int32_t type)
{
    if (!world || !world->level || !(world->level->flags & 0x4000u))
        return;
    float position[3], forward[3];
    const GameCamera* camera = gGameCamDefault;
    if (!camera)
        return;
    for (int i = 0; i < 3; ++i) {
        position[i] = camera->output[12 + i];
        forward[i] = camera->axes[6 + i];
    }
    // The emission point lies 2 units ahead of the camera: from (0, 5, 0) with a forward axis of
    // (0, 0, 1) it is (0, 5, 2).
    for (int i = 0; i < 3; ++i)
        position[i] += 2.0f * forward[i];
    const float time = Game_FrameTime;
    Particles_EmitAngled(type, position, kRainParticles, time, 0, 0, nullptr);
}
