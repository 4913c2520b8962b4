/*
 * Steps compiled texture scripts and moves the UV offsets of animated materials. Each frame,
 * RyTexAnimFrameBegin must set the mask and timer step before RyTexAnimScriptStep runs an instance
 * up to its next shown frame, wait or stop. Event bits can make a script jump first, and one
 * script can make others jump through the registered instance sets. RyMtlUVAnimUpdate is
 * independent of the scripts: it advances one shared clock and walks the registered material sets.
 */
#include "ry2api/ry3d/rytexanm_gen.h"

#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/rycore/ryangle.h"

#include <cmath>

RyTexAnimGlobals ryTexAnimGlobals;
float ryMtlUVTime = 0.0f;
float ryMtlUVSpeed = 1.0f;
uint32_t ryMtlUVDisableMask = 0;

namespace {

constexpr int kMaxSets = 64;
RyTexAnimInstanceSet* g_instanceSets[kMaxSets];
RyMtlUVAnimSet* g_uvSets[kMaxSets];

// Adding a set twice is harmless: the first pass looks for it in the whole table before the second
// takes a free slot, so a set is never walked twice per frame. Returns false when all 64 slots are
// taken. The table keeps only the pointer, so the set must stay alive until it is removed.
template <typename T> bool Add(T* (&sets)[kMaxSets], T* set)
{
    for (T*& s : sets)
        if (s == set) return true;
    for (T*& s : sets)
        if (!s) {
            s = set;
            return true;
        }
    return false;
}

// Leaves a null hole that a later Add fills, which is why the loops over these tables skip null
// entries.
template <typename T> void Remove(T* (&sets)[kMaxSets], T* set)
{
    for (T*& s : sets)
        if (s == set) s = nullptr;
}

// The script's operand stands on the left: condition 1 with operand 5 holds for frame 3, since 5 >
// 3. An unknown condition never holds.
bool Holds(int32_t c, int32_t v, int32_t frame)
{
    switch (c) {
    case 0: return v == frame;
    case 1: return v > frame;
    case 2: return v < frame;
    case 3: return v >= frame;
    case 4: return v <= frame;
    case 5: return v != frame;
    default: return false;
    }
}

// Jumps an instance to a position, as a trigger does.
void Restart(RyTexAnimInstance* in, int32_t position)
{
    // Clearing the timer lets the target run without waiting, and clearing both depths drops calls
    // and loops left open at the old position. The shown frame and the frame delay stay as they
    // were.
    in->position = position;
    in->timer = 0;
    in->callDepth = 0;
    in->loopDepth = 0;
}

int32_t LowestBit(uint32_t bits)
{
    for (int32_t b = 0; b < 32; ++b)
        if (bits & (1u << b)) return b;
    return -1;
}

void ShowFrame(RyTexAnimInstance* in)
{
    // An entry of 0x8007 goes to textureId whole, but the diffuse map gets only its low 15 bits,
    // 7. A frame outside the table leaves the material alone, yet the delay below is still
    // charged.
    if (in->material && in->frames && in->frame >= 0 && in->frame < in->frameCount) {
        const int16_t entry = in->frames[in->frame];
        in->material->textureId = entry;
        in->material->desc.diffuseMapTID[0] = entry & 0x7FFF;
    }
    // The delay is added, not assigned, so time overrun carries into the next frame. With a delay
    // of 100 and a step of 68 the timer goes 100, 32, -36, and the next frame then starts from 64.
    in->timer += in->frameDelay;
    if (in->frameDelayRange != 0) in->timer += static_cast<int32_t>(RyTexAnimRandom(in->frameDelayRange));
}

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : v > hi ? hi : v; }

// Every other active instance exporting the label jumps to it.
void CrossReference(const RyTexAnimInstance* from, int16_t id)
{
    for (RyTexAnimInstanceSet* set : g_instanceSets) {
        if (!set || !set->instances) continue;
        for (int32_t i = 0; i < set->count; ++i) {
            RyTexAnimInstance* other = &set->instances[i];
            if (other == from || !other->program) continue;
            const RyTexAnimScript* p = other->program;
            const int32_t n = p->exportCount < 0 ? 0 : p->exportCount > 32 ? 32 : p->exportCount;
            for (int32_t k = 0; k < n; ++k)
                if (p->exportIds[k] == id) {
                    // Only the first export with this label counts. The target's script mask is
                    // not looked at here; it takes effect when that instance is next stepped.
                    Restart(other, p->exportPositions[k]);
                    break;
                }
        }
    }
}

} // namespace

void RyTexAnimSetEventBits(uint32_t bits)
{
    RyTexAnimGlobals& g = ryTexAnimGlobals;
    // Both edge sets compare with the bits of the previous call, so events must be replaced last.
    // Going from 0x10 to 0x01 gives onBits 0x01 and offBits 0x10. A repeated call with the same
    // bits clears both edges.
    g.onBits = bits & ~g.events;
    g.offBits = g.events & ~bits;
    g.events = bits;
}

void RyTexAnimSetScriptMask(uint16_t mask) { ryTexAnimGlobals.scriptMask = mask; }

void RyTexAnimFrameBegin(float timeStep)
{
    // Scripts test this copy, so a mask set in mid-frame takes effect from the next call. The step
    // is cut to whole units of 1/4096 s: 1/64 s gives 64, 1/60 s gives 68.
    ryTexAnimGlobals.frameScriptMask = ryTexAnimGlobals.scriptMask;
    ryTexAnimGlobals.timerStep = static_cast<int32_t>(timeStep * 4096.0f);
}

uint32_t RyTexAnimRandom(int32_t n)
{
    uint32_t& state = ryTexAnimGlobals.random;
    int64_t raw;
    if (state == 0) {
        raw = 520949737;
    } else {
        raw = static_cast<int64_t>(state ^ 123459876u);
        const int64_t k = raw / 127773;
        // Schrage's form of multiplying by 16807 modulo 2147483647: the quotient 127773 and
        // remainder 2836 come from dividing the modulus by 16807. A negative difference is brought
        // back into range by adding the modulus once.
        raw = 16807 * (raw - k * 127773) - 2836 * k;
        if (raw < 0) raw += 2147483647;
    }
    const uint32_t result = static_cast<uint32_t>(raw) ^ 123459876u;
    // The state advances even when n is below 1 and the answer is 0, so such calls still shift the
    // sequence seen by every other user.
    state = result;
    return n > 0 ? result % static_cast<uint32_t>(n) : 0;
}

void RyTexAnimScriptStep(RyTexAnimInstance* in)
{
    const RyTexAnimGlobals& g = ryTexAnimGlobals;
    const RyTexAnimScript* p = in ? in->program : nullptr;
    if (!p || !(p->scriptMask & g.frameScriptMask)) return;
    // The off trigger is handled before the on trigger, so when both fire the on target wins.
    // Within each kind only the lowest set bit is used.
    int32_t bit = LowestBit(g.offBits & p->offMask);
    if (bit >= 0) Restart(in, p->offTargets[bit]);
    bit = LowestBit(g.onBits & p->onMask);
    if (bit >= 0) Restart(in, p->onTargets[bit]);
    if (in->timer != 0) {
        in->timer -= g.timerStep;
        if (in->timer > 0) return;
    }
    const int32_t length = p->codeLength;
    // Operands outside the code read as 0, so an instruction cut off at the end cannot read past
    // the program block.
    auto word = [&](int32_t at) -> int32_t { return at >= 0 && at < length ? p->code[at] : 0; };
    // Every instruction either ends the step or moves on; a bounded count keeps
    // a script that loops without waiting from hanging the frame.
    for (int32_t guard = 0; guard < 65536; ++guard) {
        const int32_t at = in->position;
        if (at < 0 || at >= length) break; // ran off the code: parked
        const int32_t op = p->code[at];
        bool end = false;
        switch (op) {
        case RY_TA_TEX:
            in->frame = word(at + 1);
            ShowFrame(in);
            in->position += 2;
            end = true;
            break;
        case RY_TA_TEXR:
            in->frame = static_cast<int32_t>(RyTexAnimRandom(word(at + 1)));
            ShowFrame(in);
            in->position += 2;
            end = true;
            break;
        case RY_TA_TEXADJ:
            in->frame = Clamp(in->frame + word(at + 1), word(at + 2), word(at + 3));
            ShowFrame(in);
            in->position += 4;
            end = true;
            break;
        case RY_TA_TEXADJR: {
            const int32_t a = word(at + 1), b = word(at + 2);
            // The adjustment is drawn from a to b inclusive: for -1 and 2 the generator gets 4 and
            // returns 0 to 3, giving -1 to 2. If b is below a, the draw is 0 and the adjustment is
            // a.
            in->frame = Clamp(in->frame + a + static_cast<int32_t>(RyTexAnimRandom(b + 1 - a)), word(at + 3), word(at + 4));
            ShowFrame(in);
            in->position += 5;
            end = true;
            break;
        }
        case RY_TA_WAIT:
            in->timer += word(at + 1);
            if (word(at + 2) != 0) in->timer += static_cast<int32_t>(RyTexAnimRandom(word(at + 2)));
            in->position += 3;
            end = true;
            break;
        case RY_TA_RATE:
            in->frameDelay = word(at + 1);
            in->frameDelayRange = word(at + 2);
            in->position += 3;
            break;
        case RY_TA_GOTO: in->position = word(at + 1); break;
        case RY_TA_GOSUB:
            if (in->callDepth >= 16) {
                end = true; // the return stack is full: parked here
                break;
            }
            // The return address skips the two words of this instruction.
            in->returns[in->callDepth++] = at + 2;
            in->position = word(at + 1);
            break;
        case RY_TA_BTEX:
            in->position = Holds(word(at + 1), word(at + 2), in->frame) ? word(at + 3) : at + 4;
            break;
        case RY_TA_RET:
            if (in->callDepth <= 0) {
                end = true;
                break;
            }
            in->position = in->returns[--in->callDepth];
            break;
        case RY_TA_REPEAT: {
            if (in->loopDepth >= 16) {
                end = true;
                break;
            }
            int32_t n = word(at + 1);
            if (word(at + 2) != 0) n += static_cast<int32_t>(RyTexAnimRandom(word(at + 2)));
            // The counter holds the extra passes: 3 runs the body four times, with the counter at
            // 3, 2, 1 and 0 when the loop end is reached.
            in->loopCounters[in->loopDepth] = n;
            in->loopStarts[in->loopDepth] = at + 3;
            ++in->loopDepth;
            in->position += 3;
            break;
        }
        case RY_TA_REPEND:
        case RY_TA_UNTILTEX: {
            // The two loop ends share their counting but differ in length, one word against three.
            // Without an open loop either is simply stepped over.
            const int32_t size = op == RY_TA_REPEND ? 1 : 3;
            if (in->loopDepth <= 0) {
                in->position += size;
                break;
            }
            const int32_t top = in->loopDepth - 1;
            // The match is tested before the counter, so a loop can end early; the counter still
            // ends it if no frame ever matches.
            if (op == RY_TA_UNTILTEX && Holds(word(at + 1), word(at + 2), in->frame)) {
                in->loopDepth = top;
                in->position += 3;
            } else if (in->loopCounters[top] == 0) {
                in->loopDepth = top;
                in->position += size;
            } else {
                in->position = in->loopStarts[top];
                --in->loopCounters[top];
            }
            break;
        }
        case RY_TA_END: end = true; break;
        case RY_TA_XREF:
            CrossReference(in, static_cast<int16_t>(word(at + 1)));
            in->position += 2;
            break;
        default: end = true; break; // an op-code the compiler never writes parks the script
        }
        if (end) break;
    }
    // Leftover negative time is dropped here, so it cannot shorten a wait in a later step.
    if (in->timer < 0) in->timer = 0;
}

bool RyTexAnimRegisterInstances(RyTexAnimInstanceSet* set) { return set && Add(g_instanceSets, set); }
void RyTexAnimUnregisterInstances(RyTexAnimInstanceSet* set) { Remove(g_instanceSets, set); }
bool RyMtlUVAnimRegister(RyMtlUVAnimSet* set) { return set && Add(g_uvSets, set); }
void RyMtlUVAnimUnregister(RyMtlUVAnimSet* set) { Remove(g_uvSets, set); }

namespace {

// Mode 3 follows the sine; otherwise 16384, a quarter of the 65536 units in a turn, is added. At
// 2.25 turns the fraction 0.25 gives angle 16384. The finite check comes first because converting
// infinity or NaN to an integer is undefined.
float Wave(uint8_t mode, float amplitude, float speed)
{
    // Whole turns drop out of a 16-bit angle.
    const float turns = ryMtlUVTime * speed;
    if (!std::isfinite(turns)) return 0.0f;
    const int32_t angle = static_cast<int32_t>((turns - std::floor(turns)) * 65536.0f);
    if (mode == 3) return amplitude * RySinAngle(angle);
    return amplitude * RySinAngle(angle + 16384);
}

float Offset(uint8_t mode, float current, float dt, float amplitude, float speed)
{
    switch (mode) {
    case 2: {
        const float v = current + dt * speed;
        if (!std::isfinite(v)) return 0.0f;
        // Floor also wraps backward scrolling: -0.25 becomes 0.75. A tiny negative value can round
        // to exactly 1.0, which the next line turns into 0.
        const float f = v - std::floor(v);
        return f >= 1.0f ? 0.0f : f; // [0, 1)
    }
    case 3:
    case 4: return Wave(mode, amplitude, speed);
    default: return 0.0f;
    }
}

} // namespace

void RyMtlUVAnimUpdate(float timeStep)
{
    const float dt = timeStep * ryMtlUVSpeed;
    // Waves read this running clock while scrolling adds dt to the stored offset, so the clock
    // must advance once per update, outside the material loop.
    ryMtlUVTime += dt;
    for (RyMtlUVAnimSet* set : g_uvSets) {
        if (!set || !set->materials || !set->animated) continue;
        for (int32_t i = 0; i < set->animatedCount; ++i) {
            const int32_t index = set->animated[i];
            if (index < 0 || index >= set->materialCount) continue;
            RYMTL* m = set->materials[index];
            if (!m) continue;
            if ((ryMtlUVDisableMask >> (m->layer & 31)) & 1u) continue;
            RYMTLDESC& d = m->desc;
            // Mode 1 on either axis of the first layer holds the whole material still; on a later
            // layer it holds only that layer, both axes together.
            if (d.layers[0].modeU == 1 || d.layers[0].modeV == 1) continue;
            for (int k = 0; k < 4; ++k) {
                const RYMTLTEXLAYER& l = d.layers[k];
                if (d.layerIds[k] == -1 || l.modeU == 1 || l.modeV == 1) continue;
                d.layerOffsets[2 * k] = Offset(l.modeU, d.layerOffsets[2 * k], dt, l.amplitudeU, l.speedU);
                d.layerOffsets[2 * k + 1] = Offset(l.modeV, d.layerOffsets[2 * k + 1], dt, l.amplitudeV, l.speedV);
            }
        }
    }
}
