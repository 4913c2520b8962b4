#include "gameapi/lights/EnvironmentEffects.h"

#include "gameapi/kine/PhysicsEffects.h"
#include "physics/Geom.h"
#include "physics/KineBodyState.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rymemorymanager.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

EffectBeamTypeList beamDefinitions;
VfxSpecialRefs vfxSpecialRefs{};
LightChannelGlobals lightChannels{nullptr, 0, 0, 0, nullptr, 0, 0.0f};

namespace {

// ---- beams

char* Duplicate(const char* text)
{
    const size_t n = std::strlen(text);
    char* copy = static_cast<char*>(RyMemAlloc(0, uint32_t(n + 1), 1, "beam name"));
    if (copy)
        std::memcpy(copy, text, n + 1);
    return copy;
}

void FreeText(char*& text)
{
    if (text)
        RyMemFree(0, text);
    text = nullptr;
}

template <float EffectBeamType::*Field>
void BeamFloat(RyParser* p)
{
    if (EffectBeamType* b = beamDefinitions.current)
        b->*Field = RyParGetFloat(p);
    else
        RyParGetFloat(p);
}

void BeamColour(RyParser* p)
{
    int32_t v[4];
    for (int32_t& x : v)
        x = RyParGetInt(p);
    if (EffectBeamType* b = beamDefinitions.current)
        b->colour = uint32_t(v[0] & 255) | uint32_t(v[1] & 255) << 8 | uint32_t(v[2] & 255) << 16 | uint32_t(v[3]) << 24;
}

void ReplaceText(RyParser* p, char* EffectBeamType::*field)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        return;
    EffectBeamType* b = beamDefinitions.current;
    if (!b)
        return;
    char* copy = Duplicate(word);
    if (!copy)
        return;
    FreeText(b->*field);
    b->*field = copy;
}

} // namespace

void Beam_BeginCommand(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, word, sizeof word))
        word[0] = 0;
    for (EffectBeamType* b = beamDefinitions.first; b; b = b->next)
        if (RyStrICmp(b->name ? b->name : "None", word) == 0) {
            beamDefinitions.current = b;
            return;
        }
    void* memory = RyMemAlloc(0, sizeof(EffectBeamType), alignof(EffectBeamType), "beam");
    if (!memory) {
        beamDefinitions.current = nullptr;
        return;
    }
    EffectBeamType* b = new (memory) EffectBeamType{};
    b->name = Duplicate(word);
    b->prev = beamDefinitions.last;
    b->next = nullptr;
    if (beamDefinitions.last)
        beamDefinitions.last->next = b;
    else
        beamDefinitions.first = b;
    beamDefinitions.last = b;
    beamDefinitions.current = b;
}

void Beam_TypeCommand(RyParser* p)
{
    const int32_t type = RyParGetInt(p);
    if (EffectBeamType* b = beamDefinitions.current)
        b->type = type;
}

void Beam_MaterialSceneCommand(RyParser* p) { ReplaceText(p, &EffectBeamType::materialScene); }
void Beam_MaterialSpecialCommand(RyParser* p) { ReplaceText(p, &EffectBeamType::materialSpecial); }
void Beam_EndCommand(RyParser*) { beamDefinitions.current = nullptr; }

const RyParCommand beamCommands[] = {
    {"BEAM_BEGIN", Beam_BeginCommand},
    {"BEAM_TYPE", Beam_TypeCommand},
    {"BEAM_FADEOUT", BeamFloat<&EffectBeamType::fadeOut>},
    {"BEAM_MAXSECTIONLENGTH", BeamFloat<&EffectBeamType::maxSectionLength>},
    {"BEAM_MINSECTIONLENGTH", BeamFloat<&EffectBeamType::minSectionLength>},
    {"BEAM_DEVIATION", BeamFloat<&EffectBeamType::deviation>},
    {"BEAM_DEVIATIONCAP", BeamFloat<&EffectBeamType::deviationCap>},
    {"BEAM_STARTWIDTH", BeamFloat<&EffectBeamType::startWidth>},
    {"BEAM_ENDWIDTH", BeamFloat<&EffectBeamType::endWidth>},
    {"BEAM_DRIFTTIMEMIN", BeamFloat<&EffectBeamType::driftTimeMin>},
    {"BEAM_DRIFTTIMEMAX", BeamFloat<&EffectBeamType::driftTimeMax>},
    {"BEAM_UNITSPERREPEATU", BeamFloat<&EffectBeamType::unitsPerRepeatU>},
    {"BEAM_MATERIALSPECIAL", Beam_MaterialSpecialCommand},
    {"BEAM_MATERIALSCENE", Beam_MaterialSceneCommand},
    {"BEAM_MINALPHA", BeamFloat<&EffectBeamType::minAlpha>},
    {"BEAM_MAXALPHA", BeamFloat<&EffectBeamType::maxAlpha>},
    {"BEAM_ALPHASEEKSPEED", BeamFloat<&EffectBeamType::alphaSeekSpeed>},
    {"BEAM_SINEWAVELENGTH", BeamFloat<&EffectBeamType::sineWavelength>},
    {"BEAM_SINEFREQUENCY", BeamFloat<&EffectBeamType::sineFrequency>},
    {"BEAM_TEXTURESCROLLSPEED", BeamFloat<&EffectBeamType::textureScrollSpeed>},
    {"BEAM_TRACELENGTH", BeamFloat<&EffectBeamType::traceLength>},
    {"BEAM_COLOUR", BeamColour},
    {"BEAM_END", Beam_EndCommand},
    {nullptr, nullptr},
};

void BeamDefinitions_Release()
{
    for (EffectBeamType* b = beamDefinitions.first; b;) {
        EffectBeamType* next = b->next;
        FreeText(b->name);
        FreeText(b->materialSpecial);
        FreeText(b->materialScene);
        b->~EffectBeamType();
        RyMemFree(0, b);
        b = next;
    }
    beamDefinitions = EffectBeamTypeList{};
}

// ---- live beams

namespace {

BeamNode* NodeOf(RyListNode* link) { return reinterpret_cast<BeamNode*>(link); }

float Length3(const float* v) { return std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]); }

void Cross3(float* out, const float* a, const float* b)
{
    const float r[3] = {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
    std::memcpy(out, r, sizeof r);
}

float MoveToward(float value, float goal, float step)
{
    return value < goal ? std::min(goal, value + step) : std::max(goal, value - step);
}

// A uniform number 0..1 from the C library's generator.
float LibraryRandom() { return float(std::rand()) * (1.0f / 2147483648.0f); }

BeamNode* AddNode(Beam* beam, const float* point, float distance, BeamNode* before)
{
    BeamNode* n = BeamNode_Take(beam->system, point, distance);
    if (n)
        RyListInsertBefore(&beam->nodes, &n->link, before ? &before->link : nullptr);
    return n;
}

BeamNode* AddLast(Beam* beam, const float* point, float distance)
{
    BeamNode* n = BeamNode_Take(beam->system, point, distance);
    if (n)
        RyListInsertAfter(&beam->nodes, &n->link, nullptr);
    return n;
}

void ReleaseNode(Beam* beam, BeamNode* n)
{
    RyListRemove(&beam->nodes, &n->link);
    if (beam->system)
        RyListInsertAfter(&beam->system->freeNodes, &n->link, nullptr);
}

void StartAndEnd(Beam* beam, BeamNode** first, BeamNode** last)
{
    Beam_ReleaseNodes(beam);
    *first = AddLast(beam, beam->start, 0.0f);
    *last = AddLast(beam, beam->end, beam->length);
}

void Trace(Beam* beam, const EffectBeamType& def, float lifeBefore, float dt)
{
    beam->traceDistance = -1.0f;
    if (lifeBefore < def.fadeOut) {
        if (beam->lastTraceTime <= 0.0f || beam->lastTraceDistance <= 0.0f) {
            beam->life = 0.0f;
        } else {
            beam->traceDistance = beam->lastTraceDistance + (beam->lastTraceDistance / beam->lastTraceTime) *
                                                                (beam->age - beam->lastTraceTime);
            beam->life = def.fadeOut - dt;
        }
    } else {
        if (!beam->nodes.first)
            AddLast(beam, beam->start, 0.0f);
        BeamNode* last = NodeOf(beam->nodes.last);
        if (last) {
            const float r = RyRandFloat() - 0.5f;
            float step[3];
            for (int k = 0; k < 3; ++k)
                step[k] = (last->point[k] - beam->start[k]) * 0.5f + def.deviation * r * beam->axisA[k];
            const float len = Length3(step);
            if (len > def.deviationCap)
                for (float& v : step)
                    v = len > 0.0f ? v * def.deviationCap / len : 0.0f;
            for (int k = 0; k < 3; ++k)
                beam->end[k] += step[k];
            const float gap[3] = {beam->end[0] - last->point[0], beam->end[1] - last->point[1],
                                  beam->end[2] - last->point[2]};
            beam->traceDistance = Length3(gap) + last->distance;
            AddLast(beam, beam->end, beam->traceDistance);
            beam->lastTraceTime = beam->age;
            beam->lastTraceDistance = beam->traceDistance;
        }
    }
    while (beam->nodes.first && beam->nodes.first->next &&
           beam->traceDistance - NodeOf(beam->nodes.first)->distance > def.traceLength)
        ReleaseNode(beam, NodeOf(beam->nodes.first));
    if (beam->nodes.count < 2)
        beam->life = 0.0f;
}

} // namespace

void BeamSystem_Init(BeamSystem* system, BeamNode* nodes, int32_t count)
{
    if (!system)
        return;
    RyListInit(&system->freeNodes);
    for (int32_t i = 0; nodes && i < count; ++i)
        RyListInsertAfter(&system->freeNodes, &nodes[i].link, nullptr);
}

BeamNode* BeamNode_Take(BeamSystem* system, const float* point, float distance)
{
    if (!system)
        return nullptr;
    BeamNode* n = nullptr;
    if (system->freeNodes.first) {
        n = NodeOf(system->freeNodes.first);
        RyListRemove(&system->freeNodes, &n->link);
    } else if (system->grows) {
        n = static_cast<BeamNode*>(RyMemAlloc(0, sizeof(BeamNode), 16, "beam point"));
    }
    if (!n)
        return nullptr;
    n->link = {};
    n->words[0] = n->words[1] = 0;
    n->point[0] = point[0];
    n->point[1] = point[1];
    n->point[2] = point[2];
    n->point[3] = 1.0f;
    n->distance = distance;
    return n;
}

void BeamSystem_FreeNodes(BeamSystem* system)
{
    if (!system)
        return;
    while (RyListNode* l = system->freeNodes.first) {
        RyListRemove(&system->freeNodes, l);
        RyMemFree(0, NodeOf(l));
    }
}

void Beam_ReleaseNodes(Beam* beam)
{
    if (!beam)
        return;
    while (beam->nodes.first)
        ReleaseNode(beam, NodeOf(beam->nodes.first));
}

void Beam_SubdivideJagged(Beam* beam, BeamNode* a, BeamNode* b)
{
    if (!beam || !a || !b || !beam->definition)
        return;
    if (++beam->subdivisions > BEAM_MAX_SUBDIVISIONS)
        return;
    const EffectBeamType& def = *beam->definition;
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = b->point[k] - a->point[k];
    const float len2 = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
    if (len2 < def.minSectionLength * def.minSectionLength)
        return;
    float m[4] = {a->point[0] + 0.5f * d[0], a->point[1] + 0.5f * d[1], a->point[2] + 0.5f * d[2], 1.0f};
    const float* camera = ryFrameState.currentCamera.world + 12;
    const float toCamera[3] = {m[0] - camera[0], m[1] - camera[1], m[2] - camera[2]};
    float limit = (toCamera[0] * toCamera[0] + toCamera[1] * toCamera[1] + toCamera[2] * toCamera[2]) *
                  (def.maxSectionLength + def.minSectionLength) * 0.5f * 0.01f;
    limit = std::min(limit, def.maxSectionLength);
    if (!(len2 > limit * limit))
        return;
    const float length = std::sqrt(len2);
    float deviation = length * def.deviation;
    if (def.deviationCap > 0.0f)
        deviation = std::min(deviation, def.deviationCap);
    float distance;
    if (beam->curved) {
        distance = (a->distance + b->distance) * 0.5f;
        const float t = beam->length > 0.0f ? distance / beam->length : 0.0f;
        Spline_CatmullRomPoint(m, beam->controlBefore, beam->start, beam->end, beam->controlAfter, t, 0);
    } else {
        distance = a->distance + 0.5f * length;
    }
    const float r1 = 2.0f * RyRandFloat() - 1.0f;
    const float r2 = 2.0f * RyRandFloat() - 1.0f;
    for (int k = 0; k < 3; ++k)
        m[k] += deviation * r1 * beam->axisA[k] + deviation * r2 * beam->axisB[k];
    BeamNode* n = AddNode(beam, m, distance, b);
    if (!n)
        return;
    Beam_SubdivideJagged(beam, a, n);
    Beam_SubdivideJagged(beam, n, b);
    if (!beam->curved && beam->waveAmplitude > 0.0f && beam->length > 0.0f) {
        const float s = RySinAngle(int32_t(distance * 32768.0f / beam->length) & 0xFFFF) * beam->waveAmplitude;
        for (int k = 0; k < 3; ++k)
            n->point[k] += s * beam->offset[k];
    }
}

void Beam_SubdivideWave(Beam* beam, BeamNode* a, BeamNode* b)
{
    if (!beam || !a || !b || !beam->definition)
        return;
    const EffectBeamType& def = *beam->definition;
    float d[3];
    for (int k = 0; k < 3; ++k)
        d[k] = b->point[k] - a->point[k];
    const float L = Length3(d);
    const float s = def.minSectionLength;
    // A step of 0 would never reach the end.
    if (L == 0.0f || !(s > 0.0f))
        return;
    const float amplitude = std::max(def.deviation, def.deviationCap);
    const float W = def.sineWavelength, F = def.sineFrequency;
    for (float t = s; t <= L; t += s) {
        const float along = RySinAngle(int32_t(t / L * 32768.0f) & 0xFFFF);
        const float wave = W != 0.0f ? RySinAngle(int32_t(RyFMod(t - F * beam->age, W) / W * 65536.0f) & 0xFFFF) : 0.0f;
        float p[3];
        for (int k = 0; k < 3; ++k)
            p[k] = a->point[k] + t * d[k] / L + along * amplitude * wave * beam->axisA[k];
        if (!AddNode(beam, p, t, b) || t >= L)
            break;
    }
}

int32_t Beam_Update(Beam* beam, float dt)
{
    if (!beam || beam->life <= 0.0f || !beam->definition)
        return 0;
    const EffectBeamType& def = *beam->definition;
    if (!beam->restarted) {
        if (def.alphaSeekSpeed != 0.0f) {
            beam->alphaSeek = MoveToward(beam->alphaSeek, beam->targetAlpha, std::fabs(dt * def.alphaSeekSpeed));
            if (beam->alphaSeek == beam->targetAlpha)
                beam->targetAlpha = def.minAlpha + (def.maxAlpha - def.minAlpha) * LibraryRandom();
        }
        const float ratio = def.fadeOut * beam->life == 0.0f ? 0.0f : beam->life / def.fadeOut;
        beam->smoothedAlpha += (ratio - beam->smoothedAlpha) * 0.7f;
    }
    const float lifeBefore = beam->life;
    beam->age += dt;
    beam->life -= dt;
    bool rebuild = false;
    if (beam->driftTimer > 0.0f) {
        beam->driftTimer -= dt;
        if (beam->driftTimer < 0.0f) {
            rebuild = true;
            if (!beam->restarted) {
                beam->driftTimer = def.driftTimeMin + (def.driftTimeMax - def.driftTimeMin) * RyRandFloat();
                beam->alphaSeek = 1.0f;
                beam->targetAlpha = 0.5f;
            }
        }
    }
    beam->texturePhase += dt * def.textureScrollSpeed;
    if (beam->texturePhase > 1.0f)
        beam->texturePhase -= 1.0f;
    if (beam->texturePhase < 0.0f)
        beam->texturePhase += 1.0f;
    beam->outputAlpha = beam->smoothedAlpha * beam->targetAlpha;

    float dir[3] = {beam->end[0] - beam->start[0], beam->end[1] - beam->start[1], beam->end[2] - beam->start[2]};
    beam->length = Length3(dir);
    for (float& v : dir)
        v = beam->length > 0.0f ? v / beam->length : 0.0f;
    const float up[3] = {0.0f, 1.0f, 0.0f};
    Cross3(beam->axisB, dir, up);
    Cross3(beam->axisA, beam->axisB, dir);
    beam->subdivisions = 0;
    float rel[3] = {beam->reference[0] - beam->start[0], beam->reference[1] - beam->start[1],
                    beam->reference[2] - beam->start[2]};
    const float along = rel[0] * dir[0] + rel[1] * dir[1] + rel[2] * dir[2];
    for (int k = 0; k < 3; ++k)
        beam->offset[k] = rel[k] - along * dir[k];

    BeamNode *first = nullptr, *last = nullptr;
    switch (def.type) {
    case 0:
        if (def.driftTimeMax == 0.0f || rebuild) {
            StartAndEnd(beam, &first, &last);
            Beam_SubdivideJagged(beam, first, last);
        } else if (def.driftTimeMax > 0.0f) {
            for (RyListNode* l = beam->nodes.first; l; l = l->next) {
                BeamNode* n = NodeOf(l);
                const float f = beam->length > 0.0f ? n->distance / beam->length : 0.0f;
                for (int k = 0; k < 3; ++k)
                    n->point[k] += (beam->start[k] - beam->previousStart[k]) * (1.0f - f) +
                                   (beam->end[k] - beam->previousEnd[k]) * f;
            }
        }
        break;
    case 2:
        StartAndEnd(beam, &first, &last);
        Beam_SubdivideWave(beam, first, last);
        break;
    case 3:
        Trace(beam, def, lifeBefore, dt);
        break;
    default:
        StartAndEnd(beam, &first, &last);
        break;
    }
    std::memcpy(beam->previousStart, beam->start, sizeof beam->start);
    std::memcpy(beam->previousEnd, beam->end, sizeof beam->end);
    beam->restarted = 0;
    return 1;
}

// ---- effect special references

int32_t VfxDefs_FindOrAddSpecial(const char* name, RyHSpecial** handle, int32_t** instance)
{
    if (handle)
        *handle = nullptr;
    if (instance)
        *instance = nullptr;
    VfxSpecialRefs& r = vfxSpecialRefs;
    int32_t found = 0;
    RyHSpecial* h = nullptr;
    for (uint16_t i = 0; name && i < r.handleCount && !h; ++i) {
        const char* n = RySpecialGetName(&r.handles[i]);
        if (n && RyStrICmp(n, name) == 0) {
            h = &r.handles[i];
            found = 1;
        }
    }
    if (!h && name && r.handleCount < VFX_SPECIAL_REFS) {
        h = &r.handles[r.handleCount++];
        *h = RyHSpecial{};
        found = r.scene ? RySpecialFind(r.scene, h, name) : 0;
    }
    if (handle)
        *handle = h;
    if (r.instanceCount < VFX_SPECIAL_REFS) {
        if (instance)
            *instance = &r.instances[r.instanceCount];
        return ++r.instanceCount;
    }
    return found;
}

// ---- light channels

namespace {

float Random() { return RyRandFloat(); }

void Mix(float* out, const float* x, float wx, const float* y, float wy)
{
    for (int k = 0; k < 3; ++k)
        out[k] = x[k] * wx + y[k] * wy;
}

float Clamp01(float v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

} // namespace

void LightChannel_Update(LightChannel* c, float dt)
{
    if (!c)
        return;
    if (c->parent != 255 && c->root == 255 && c->siblings) {
        float dir[3] = {}, a[3] = {}, b[3] = {};
        // A chain longer than the channel array can only be a loop.
        uint32_t index = c->parent;
        for (int steps = 0; index != 255 && index < uint32_t(LIGHT_CHANNELS) && steps < LIGHT_CHANNELS; ++steps) {
            const LightChannel& s = c->siblings[index];
            const float w = lightChannels.weights && s.weightIndex < lightChannels.weightCount
                                ? lightChannels.weights[s.weightIndex]
                                : 0.0f;
            for (int k = 0; k < 3; ++k) {
                dir[k] += s.direction[k] * w;
                a[k] += s.a[k] * w;
                b[k] += s.b[k] * w;
            }
            index = s.parent;
        }
        const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
        for (int k = 0; k < 3; ++k) {
            c->direction[k] = len > 0.0f ? dir[k] / len : 0.0f;
            c->a[k] = a[k];
            c->b[k] = b[k];
        }
    }
    switch (c->mode) {
    case LIGHT_CHANNEL_OFF:
        break;
    case LIGHT_CHANNEL_FLICKER:
        if (c->timer >= 0.0f) {
            std::memcpy(c->current, c->a, sizeof c->current);
            c->timer -= dt;
            if (c->timer <= 0.0f)
                c->timer = -(c->offMin + Random() * c->offRange);
        } else {
            std::memcpy(c->current, c->b, sizeof c->current);
            c->timer += dt;
            if (c->timer >= 0.0f)
                c->timer = c->onMin + Random() * c->onRange;
        }
        break;
    case LIGHT_CHANNEL_FADE: {
        const float d = c->fadeDuration;
        if (d == 0.0f) {
            std::memcpy(c->current, c->a, sizeof c->current);
        } else if (d > 0.0f) {
            c->timer += dt;
            const float u = Clamp01(c->timer / d);
            Mix(c->current, c->a, u, c->b, 1.0f - u);
            if (c->timer >= d) {
                c->fadeDuration = -(c->offMin + Random() * c->offRange);
                c->timer = 0.0f;
            }
        } else {
            c->timer -= dt;
            const float u = Clamp01(c->timer / d);
            Mix(c->current, c->b, u, c->a, 1.0f - u);
            if (c->timer <= d) {
                c->fadeDuration = c->onMin + Random() * c->onRange;
                c->timer = 0.0f;
            }
        }
        break;
    }
    case LIGHT_CHANNEL_PULSE:
        Mix(c->current, c->b, c->pulsePhase, c->a, 1.0f - c->pulsePhase);
        c->pulsePhase = Clamp01(c->pulsePhase + c->pulseRate * dt);
        c->timer -= dt;
        if (c->timer <= 0.0f) {
            c->timer = c->offMin;
            const float magnitude = c->onMin + Random() * c->onRange;
            c->pulseRate = c->pulseRate > 0.0f ? -magnitude : magnitude;
        }
        break;
    default:
        std::memcpy(c->current, c->a, sizeof c->current);
        break;
    }
}

void LightChannels_Update(LightChannelObject* object, float dt)
{
    lightChannels.frameTime = dt;
    if (lightChannels.list && lightChannels.enabled)
        for (int32_t i = 0; i < lightChannels.listCount; ++i)
            LightChannel_Update(lightChannels.list[i], dt);
    if (!object)
        return;
    for (LightChannel& c : object->channels) {
        if (c.mode == LIGHT_CHANNEL_OFF)
            break;
        if (c.root != 255)
            continue;
        if (c.groupMask && lightChannels.groupMask && !(c.groupMask & lightChannels.groupMask))
            continue;
        LightChannel_Update(&c, dt);
    }
}

// ---- bloom zones

namespace {

BloomZoneSettings* s_defaultBloom = nullptr;

float* Defaults(BloomZoneSettings* s, int i)
{
    RyBloomParameters& b = s->bloom;
    return i == 0 ? &b.minIntensity : (i == 1 ? &b.bloomFactor : &b.maxIntensity);
}

float Approach(float value, float goal, float step)
{
    if (value < goal)
        return std::min(goal, value + step);
    return std::max(goal, value - step);
}

} // namespace

void BloomZones_SetDefault(BloomZoneSettings* settings) { s_defaultBloom = settings; }

void BloomZones_Update(BloomZoneSettings* s, float* v1, float* v2, float* v3, const float* position, float dt)
{
    if (!s)
        s = s_defaultBloom;
    float* outs[3] = {v1, v2, v3};
    if (!s || !position) {
        for (float* o : outs)
            if (o)
                *o = 0.0f;
        return;
    }
    const BloomZone* nearest = nullptr;
    float nearestDistance = 0.0f;
    for (const BloomZone& z : s->zones) {
        if (!z.active)
            continue;
        const float dx = z.position[0] - position[0], dy = z.position[1] - position[1],
                    dz = z.position[2] - position[2];
        const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
        if (d < z.innerRadius + z.fadeRange && (!nearest || d < nearestDistance)) {
            nearest = &z;
            nearestDistance = d;
        }
    }
    float target[3];
    for (int i = 0; i < 3; ++i) {
        const float def = *Defaults(s, i);
        if (!nearest)
            target[i] = def;
        else if (nearestDistance <= nearest->innerRadius || nearest->fadeRange <= 0.0f)
            target[i] = nearest->values[i];
        else {
            const float f = (nearestDistance - nearest->innerRadius) / nearest->fadeRange;
            target[i] = (1.0f - f) * nearest->values[i] + f * def;
        }
    }
    if (s->snap) {
        std::memcpy(s->current, target, sizeof target);
        s->snap = 0;
    } else {
        const float step = s->approachRate * dt;
        s->current[0] = Approach(s->current[0], target[0], step);
        s->current[2] = Approach(s->current[2], target[2], step);
        float& v = s->current[1];
        if (!s->flareUp && !s->flareDown && !s->settling) {
            if (target[1] >= v + s->flareThreshold)
                s->flareUp = 1;
            else if (target[1] <= v - s->flareThreshold)
                s->flareDown = 1;
        }
        if (s->flareUp || s->flareDown) {
            float goal;
            if (s->flareUp) {
                goal = target[1] + s->flareOvershoot;
                if (goal > s->flareMax)
                    goal = std::max(s->flareMax, target[1]);
            } else {
                goal = target[1] - s->flareOvershoot;
                if (goal < s->flareMin)
                    goal = std::min(s->flareMin, target[1]);
            }
            v = Approach(v, goal, s->flareRate * dt);
            if (v == goal) {
                s->flareUp = s->flareDown = 0;
                s->settling = 1;
            }
        } else {
            v = Approach(v, target[1], step);
            if (s->settling && v == target[1])
                s->settling = 0;
        }
    }
    for (int i = 0; i < 3; ++i)
        if (outs[i])
            *outs[i] = s->current[i];
}

void BloomZones_Apply(BloomZoneSettings* settings, RyBloomParameters* out, const float* position, float dt)
{
    BloomZoneSettings* s = settings ? settings : s_defaultBloom;
    if (!out)
        return;
    float v[3];
    BloomZones_Update(s, &v[0], &v[1], &v[2], position, dt);
    if (!s)
        return;
    const RyPostFxClass* cls = out->head.cls;
    *out = s->bloom;
    if (cls)
        out->head.cls = cls;
    out->head.enabled = s->bloom.head.enabled;
    out->minIntensity = v[0];
    out->bloomFactor = v[1];
    out->maxIntensity = v[2];
}

// ---- physics contact sounds

namespace {
PhysicsMaterialEffects s_materialEffects[PHYSICS_MATERIAL_EFFECTS];
}

PhysicsMaterialEffects* PhysicsMaterialEffects_Of(int32_t material)
{
    return material >= 0 && material < PHYSICS_MATERIAL_EFFECTS ? &s_materialEffects[material] : nullptr;
}

namespace {

void PointVelocity(const PhysicsContactBody& body, const float* p, float* out)
{
    out[0] = out[1] = out[2] = 0.0f;
    if (!body.state)
        return;
    KineVec4 v;
    body.state->GetPointVelocity(KineVec(p[0], p[1], p[2]), v);
    out[0] = v.x;
    out[1] = v.y;
    out[2] = v.z;
}

float Dot(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

} // namespace

void PhysicsEffects::HandleContact(const PhysicsContactRecord* contact)
{
    if (!contact)
        return;
    if (contact->kind == 1)
        HandleCollision(contact);
    else if (contact->kind == 2)
        HandleEntry(contact);
}

void PhysicsEffects::HandleCollision(const PhysicsContactRecord* c)
{
    if (!c)
        return;
    const PhysicsContactPoint* deepest = nullptr;
    for (const PhysicsContactPoint* p = c->points; p; p = p->next)
        if (!deepest || p->depth > deepest->depth)
            deepest = p;
    if (!deepest)
        return;
    float va[3], vb[3];
    PointVelocity(c->a, deepest->position, va);
    PointVelocity(c->b, deepest->position, vb);
    const float r[3] = {va[0] - vb[0], va[1] - vb[1], va[2] - vb[2]};
    const float* n = deepest->normal;
    const float s = Dot(r, n);
    const float slide[3] = {r[0] - s * n[0], r[1] - s * n[1], r[2] - s * n[2]};
    const float slidingSpeed = Length3(slide);
    const float speed = Length3(r);
    float d[3] = {0.0f, 0.0f, 0.0f};
    if (speed > 0.0f)
        for (int k = 0; k < 3; ++k)
            d[k] = r[k] / speed;

    const PhysicsMaterialEffects* m = nullptr;
    if (c->a.material && c->b.material)
        m = Dot(vb, vb) >= Dot(va, va) ? c->b.material : c->a.material;
    else
        m = c->a.material ? c->a.material : c->b.material;
    if (!m)
        return;
    const uintptr_t id = reinterpret_cast<uintptr_t>(c);

    const float approach = -s;
    const bool hard = approach > m->hardSpeedThreshold;
    const float impact =
        PhysicsEffects_TimedIntensity(this, PhysicsEffects_ImpactResponse(approach, impactReferenceSpeed) *
                                             (hard ? m->hardScale : m->softScale));
    PhysicsEffects_Record(this, hard ? m->hardSound : m->softSound, impact, deepest->position, id, PHYSICS_EFFECT_IMPACT);

    if (std::fabs(Dot(n, d)) < 0.01f && slidingSpeed > 0.4f) {
        const float volume = PhysicsEffects_SlideVolume(slidingSpeed, slideScale);
        const float intensity = PhysicsEffects_TimedIntensity(this, m->slideScale * volume);
        PhysicsEffects_Record(this, m->slideSound, intensity, deepest->position, id, PHYSICS_EFFECT_SLIDE);
    }
}

void PhysicsEffects::HandleEntry(const PhysicsContactRecord* c)
{
    if (!c || !c->begin || c->end || !c->a.material)
        return;
    const float volume = c->b.shape ? c->b.shape->GetVolume() : 0.0f;
    const float down = c->b.state ? -c->b.state->velocity.y : 0.0f;
    float intensity = 0.0f;
    // A product that is not above 0 gives 0 (no powers of negative numbers).
    if (volume > 0.0f && down > 0.0f) {
        intensity = c->a.material->hardScale * entryGain * std::pow(volume, volumeExponent) *
                    std::pow(down, speedExponent);
        intensity = Clamp01(intensity);
    }
    intensity = PhysicsEffects_TimedIntensity(this, intensity);
    PhysicsEffects_Record(this, c->a.material->hardSound, intensity, c->b.position, reinterpret_cast<uintptr_t>(c),
                          PHYSICS_EFFECT_ENTRY);
}

// ---- segment points and curves

void SegmentPoint_Get(const SegmentRecord* g, float* out, float s, float t)
{
    if (!g || !out)
        return;
    for (int k = 0; k < 3; ++k) {
        const float a = g->start[k] + s * g->firstScale * g->firstDirection[k];
        const float b = g->end[k] + s * g->secondScale * g->secondDirection[k];
        out[k] = a + t * (b - a);
    }
}

uint16_t SegmentPoint_Random(const SegmentRecord* g, float* out, uint16_t* tag)
{
    if (!g)
        return 0;
    SegmentPoint_Get(g, out, 0.0f, RyRandFloat());
    if (tag)
        *tag = g->tag;
    return g->tag;
}

void Spline_CatmullRomPoint(float* out, const float* p0, const float* p1, const float* p2, const float* p3, float t,
                            int32_t mode)
{
    if (mode != 0 || !out)
        return;
    const float t2 = t * t, t3 = t2 * t;
    for (int k = 0; k < 3; ++k)
        out[k] = 0.5f * (2.0f * p1[k] + (p2[k] - p0[k]) * t + (2.0f * p0[k] - 5.0f * p1[k] + 4.0f * p2[k] - p3[k]) * t2 +
                         (3.0f * p1[k] - p0[k] - 3.0f * p2[k] + p3[k]) * t3);
    out[3] = 1.0f;
}
