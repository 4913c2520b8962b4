/*
 * Reads effect script text into a store of scripts, each a list of commands with a start time and
 * a placement matrix. EffectScript_Init must create the store first; a load then empties it,
 * allocates arrays at full capacity and runs each line through a keyword handler. The handlers
 * share gReader, which carries the open script, the current matrix and the flags for the next
 * command. References that cannot be resolved while reading keep their name as text. Unless the
 * arrays are to be kept, they are then shrunk to the counts used.
 */
#include "gameapi/keyword-files/EffectScript.h"

#include "gameapi/effects/objects/part/ParticleSystem.h"
#include "gameapi/effects/objects/part/ParticleTypes.h"
#include "gameapi/effects/objects/part/TimedFx.h"
#include "gameapi/framework/GameFramework.h"
#include "gameapi/sound/SfxSampleTable.h"
#include "gameapi/sound/SoundInterface.h"
#include "ry2api/ry3d/ryscenerender.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryscenedestroy.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/ry3d/ryspecial.h"
#include "ry2api/rycore/ryaccessors3.h"
#include "ry2api/rycore/rystring.h"

#include <cstdlib>
#include <cstring>

EffectScriptStore* gEffectScripts = nullptr;
RYMTL* gEffectMaterial = nullptr;
int32_t gEffectScriptLoads = 0;

// A type's class is its drawing kind; its length the burst and pause times with
// their random extensions.
int32_t EffectScript_ParticleClass(int32_t type)
{
    const ParticleType* t = Particles_TypeAt(type);
    return t ? int32_t(t->kind) : -1;
}
float EffectScript_ParticleLength(int32_t type)
{
    const ParticleType* t = Particles_TypeAt(type);
    // The longest a burst and its pause can last: a base of 1 with a range of 0.5, then a gap of 2
    // with a range of 1, gives 4.5.
    return t ? t->burstBase + t->burstRange + t->gapBase + t->gapRange : 0.0f;
}
// The particle parts are the timed-effect definitions.
int32_t EffectScript_Part(const char* name) { return TimedFx_FindByName(name); }
float EffectScript_PartLength(int32_t part)
{
    // A definition whose name starts with a zero byte is an empty slot and has no length.
    if (part < 0 || part >= TIMED_FX_DEFS || !timedFx.defs[part].name[0])
        return 0.0f;
    const TimedFxDef& d = timedFx.defs[part];
    return d.onTime + d.onRandom + d.offTime + d.offRandom;
}
RyGScene* EffectScript_LoadedScene(const char* name) { return RySceneFindLoaded(name); }

int32_t EffectScript_Sample(const char* name)
{
    GameFramework* framework = gGameFramework;
    // The framework's own sound interface comes first and the global one is the fallback; with
    // neither, no sample is found and the result is -1.
    SoundInterface* sound = framework && framework->soundInterface ? framework->soundInterface : gSoundSystem;
    return sound ? Sfx_FindSampleIndex(sound, name) : -1;
}

const char* EffectScript_ParticleName(int32_t type)
{
    const ParticleType* t = Particles_TypeAt(type);
    return t ? t->name : nullptr;
}
// Part names fill all 16 bytes when they are that long: a bounded copy.
const char* EffectScript_PartName(int32_t part)
{
    // One byte longer than the stored name. The copy never touches that last byte, so it stays
    // zero and ends even a full 16-character name. The buffer is shared, so the result holds only
    // until the next call.
    static char name[sizeof(TimedFxDef::name) + 1];
    if (part < 0 || part >= TIMED_FX_DEFS || !timedFx.defs[part].name[0])
        return nullptr;
    std::memcpy(name, timedFx.defs[part].name, sizeof timedFx.defs[part].name);
    return name;
}
const char* EffectScript_SampleName(int32_t sample)
{
    GameFramework* framework = gGameFramework;
    SoundInterface* sound = framework && framework->soundInterface ? framework->soundInterface : gSoundSystem;
    return sound && sample >= 0 ? Sfx_GetSampleName(sound, sample) : nullptr;
}


namespace {

// Elements 12 to 14 hold the translation, which is what Move and MoveTo change.
constexpr float kIdentity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// The reader's state between keyword lines.
struct ReaderState {
    EffectScript* script = nullptr;
    uint16_t pendingFlags = 0;
    float matrix[16] = {};
};
ReaderState gReader;

// The loading arrays while a load keeps its capacities or before compaction.
const char* KeepName(const char* name)
{
    EffectScriptStore* s = gEffectScripts;
    if (!s || !s->names || !name)
        return nullptr;
    // The count includes the terminator, so an empty name takes one byte. A name that does not fit
    // whole gives null rather than a cut copy. Kept names are never moved, so compaction can copy
    // the pointers as they are.
    const size_t n = std::strlen(name) + 1;
    if (size_t(s->nameCursor - s->names) + n > size_t(kEffectNameAreaBytes))
        return nullptr;
    char* kept = s->nameCursor;
    std::memcpy(kept, name, n);
    s->nameCursor += n;
    return kept;
}

// The next command of the current script, or null when there is none or it is full.
EffectCommand* NewCommand(int32_t kind)
{
    // Every handler that stores a command stops when this gives null, leaving the rest of its line
    // unread. The pending flags are not used up in that case.
    EffectScript* script = gReader.script;
    if (!script || !script->commands || script->commandCount >= kEffectCommandCapacity)
        return nullptr;
    EffectCommand* c = &script->commands[script->commandCount++];
    *c = EffectCommand{};
    // Parameters and callbacks have no place in space, so they get the identity whatever Move
    // lines came before.
    const bool placed = kind != kEffectParam && kind != kEffectCallback;
    std::memcpy(c->matrix, placed ? gReader.matrix : kIdentity, sizeof c->matrix);
    c->kind = kind;
    c->flags = gReader.pendingFlags;
    // Flags apply to one command only; the next one starts from zero unless another Flags line
    // precedes it.
    gReader.pendingFlags = 0;
    c->startTime = script->time;
    return c;
}

void ReadName(RyParser* p, char* word)
{
    // The buffer must hold RY_PAR_BUFFER_BYTES. A missing word becomes an empty string, which the
    // callers test for or look up as it is.
    if (!RyParReadWord(p, word, RY_PAR_BUFFER_BYTES))
        word[0] = 0;
}

void CmdBegin(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    std::memcpy(gReader.matrix, kIdentity, sizeof gReader.matrix);
    // Cleared before any early return, so when a Begin is refused its commands are dropped instead
    // of being added to the previous script.
    gReader.script = nullptr;
    EffectScriptStore* s = gEffectScripts;
    if (!s || !s->scripts || s->scriptCount >= kEffectScriptCapacity)
        return;
    char name[kEffectScriptNameBytes];
    // Cut to the stored length before the lookup, so two long names that differ only past the cut
    // count as the same script.
    RyStrNCpy(name, word, kEffectScriptNameBytes);
    // The first definition of a name wins; a later one is ignored up to the next Begin.
    if (EffectScript_Find(name) >= 0)
        return;
    EffectScript* script = &s->scripts[s->scriptCount++];
    RyStrNCpy(script->name, name, kEffectScriptNameBytes);
    // The slot's command array was allocated by the load, so only the count is reset.
    script->commandCount = 0;
    script->time = 0.0f;
    script->word = 0;
    gReader.script = script;
}

void CmdParticle(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    EffectCommand* c = NewCommand(kEffectParticle);
    if (!c)
        return;
    // The first integer is read and dropped to reach the values after it; the order of these reads
    // is the order of the words on the line.
    RyParGetInt(p);
    const int32_t second = RyParGetInt(p);
    c->value = RyParGetFloat(p);
    c->reference = word[0] ? Particles_FindType(word) : -1;
    if (c->reference < 0) {
        c->reference = -1;
        c->name = KeepName(word);
    }
    // A positive number on the line wins over the default of the type's class: 5 stays 5, while 0
    // with a class 2 type becomes 40000. For an unresolved type no class is known, so the field
    // keeps its initial value.
    if (second > 0) {
        c->second = second;
    } else if (c->reference >= 0) {
        switch (EffectScript_ParticleClass(c->reference)) {
        case 2: c->second = 40000; break;
        case 0: c->second = 20000; break;
        case 3: c->second = 30000; break;
        case 7: c->second = 10000; break;
        default: c->second = 0; break;
        }
    }
}

void CmdPart(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    EffectCommand* c = NewCommand(kEffectPart);
    if (!c)
        return;
    RyParGetInt(p);
    c->value = RyParGetFloat(p);
    // An optional integer: absent -1; a word that is no number gives 0 and
    // is left for the next read.
    const int32_t before = p->wordPos;
    // The word is read as text first so that a missing word, a number and another word can be told
    // apart; the saved position allows the read to be undone.
    char next[RY_PAR_BUFFER_BYTES];
    if (!RyParReadWord(p, next, sizeof next)) {
        c->second = -1;
    } else {
        char* end = nullptr;
        const long n = std::strtol(next, &end, 0);
        // The whole word must be a number: "12" gives 12, but "12ab" gives 0 and is put back. Base
        // 0 also accepts prefixes, so "0x10" gives 16 and "010" gives 8.
        if (end != next && *end == 0) {
            c->second = int32_t(n);
        } else {
            c->second = 0;
            p->wordPos = before;
        }
    }
    c->reference = word[0] ? EffectScript_Part(word) : -1;
    if (c->reference < 0) {
        c->reference = -1;
        c->name = KeepName(word);
    }
}

void CmdSfx(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    EffectCommand* c = NewCommand(kEffectSound);
    if (!c)
        return;
    c->value = RyParGetFloat(p);
    c->reference = word[0] ? EffectScript_Sample(word) : -1;
    if (c->reference < 0) {
        c->reference = -1;
        // The script is not null here, since NewCommand returned a command.
        RyDebugMsg("effect script %s: no sample %s", gReader.script->name, word);
        c->name = KeepName(word);
    }
}

void CmdVfx(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    EffectCommand* c = NewCommand(kEffectScript);
    if (!c)
        return;
    // Finds the scripts begun so far, including the open one, so a script naming itself gets its
    // own index. One defined further down is not found yet and is kept by name.
    c->reference = EffectScript_Find(word);
    if (c->reference < 0)
        c->name = KeepName(word);
}

void CmdWait(RyParser* p)
{
    const float seconds = RyParGetFloat(p);
    // Time moves forward for the commands that follow: two waits of 0.5 make the next one start at
    // 1.0. The number is read even when no script is open.
    if (gReader.script)
        gReader.script->time += seconds;
}

void CmdWaitUntil(RyParser* p)
{
    const float seconds = RyParGetFloat(p);
    // Sets the time outright, so it may also go back to before an earlier command.
    if (gReader.script)
        gReader.script->time = seconds;
}

void CmdMove(RyParser* p)
{
    // Moves add up until the next Begin, MoveTo or Matrix, and affect only commands stored
    // afterwards, because each command holds its own copy of the matrix.
    for (int i = 0; i < 3; ++i)
        gReader.matrix[12 + i] += RyParGetFloat(p);
}

void CmdMoveTo(RyParser* p)
{
    // Replaces the translation alone; rotation and scale from an earlier Matrix line stay.
    for (int i = 0; i < 3; ++i)
        gReader.matrix[12 + i] = RyParGetFloat(p);
}

void CmdMatrix(RyParser* p)
{
    // Takes all 16 elements, so the translation from earlier moves is replaced too.
    for (float& f : gReader.matrix)
        f = RyParGetFloat(p);
}

// Asks the game's hooks for the named value: count, then get(i) until a
// name matches; false (out untouched) without hooks or a match.
template <typename Value>
bool FindNamed(int32_t (*count)(), void (*get)(int32_t, const char**, Value*), const char* word, Value* out)
{
    for (int32_t i = 0, n = count && get ? count() : 0; i < n; ++i) {
        const char* name = nullptr;
        // Cleared on each turn, so nothing from the previous entry carries over when the hook
        // leaves the value unset.
        Value value{};
        get(i, &name, &value);
        if (name && RyStrICmp(name, word) == 0) {
            *out = value;
            return true;
        }
    }
    return false;
}

void CmdParam(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    // Without both of the game's functions the line is skipped whole.
    const EffectScriptHooks& h = gEffectScripts->hooks;
    // Checked before NewCommand, so a skipped line takes no slot and leaves the pending flags for
    // the next command.
    if (!h.paramCount || !h.paramGet)
        return;
    EffectCommand* c = NewCommand(kEffectParam);
    if (!c)
        return;
    c->value = RyParGetFloat(p);
    if (!FindNamed(h.paramCount, h.paramGet, word, &c->reference))
        c->name = KeepName(word);
}

void CmdCallback(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    const EffectScriptHooks& h = gEffectScripts->hooks;
    if (!h.callbackCount || !h.callbackGet)
        return;
    EffectCommand* c = NewCommand(kEffectCallback);
    if (!c)
        return;
    c->value = RyParGetFloat(p);
    // On a match the callback itself is stored; otherwise the name is kept, as for a parameter.
    if (!FindNamed(h.callbackCount, h.callbackGet, word, &c->callback))
        c->name = KeepName(word);
}

// A written 0 means 1 for the values passed through here; 0.25 stays 0.25.
float OneForZero(float v) { return v == 0.0f ? 1.0f : v; }

void CmdSpecial(RyParser* p)
{
    char word[RY_PAR_BUFFER_BYTES];
    ReadName(p, word);
    EffectCommand* c = NewCommand(kEffectSpecial);
    if (!c)
        return;
    EffectScriptStore* s = gEffectScripts;
    RyHSpecial* handle = nullptr;
    VfxDefs_FindOrAddSpecial(word[0] ? word : nullptr, &handle, nullptr);
    // The index comes from the handle's position in the shared array: the third handle gives 2.
    c->reference = handle ? int32_t(handle - vfxSpecialRefs.handles) : -1;
    // When the parameter array is missing or used up, the command stays but has no parameter
    // block, and the rest of the line is not read.
    if (s->params && s->paramCount < kEffectSpecialCapacity)
        c->params = &s->params[s->paramCount++];
    c->value = OneForZero(RyParGetFloat(p));
    c->extra[0] = RyParGetFloat(p);
    c->extra[1] = RyParGetFloat(p);
    c->secondFloat = OneForZero(RyParGetFloat(p));
    if (EffectSpecialParams* b = c->params) {
        *b = EffectSpecialParams{};
        for (float& f : b->values)
            f = RyParGetFloat(p);
        // Only these entries turn 0 into 1; the others keep a 0 as written. It runs after all the
        // values are read.
        for (int i : {0, 1, 14, 15, 16, 17, 18, 19})
            b->values[i] = OneForZero(b->values[i]);
        b->words[0] = RyParGetInt(p);
        b->words[1] = RyParGetInt(p);
        // Exactly 1 sets the flag; any other number, such as 2, leaves it off.
        b->flag = RyParGetInt(p) == 1;
    }
    // The no-fade flag is the reader's own: a "Flags" value never sets it.
    c->flags &= ~kEffectFlagMarkedSpecial;
    if (!handle || !RySpecialIsValid(handle)) {
        c->name = KeepName(word);
        return;
    }
    // One part of kind 0x82 is enough to mark the whole command.
    for (int32_t i = 0, n = RySpecialGetPartCount(handle); i < n; ++i)
        if (const RYMTL* part = RySpecialGetPart(handle, i); part && part->kind == 0x82)
            c->flags |= kEffectFlagMarkedSpecial;
}

void CmdFlags(RyParser* p)
{
    // Replaces earlier pending flags instead of adding to them, and keeps the low 16 bits: 65537
    // becomes 1.
    gReader.pendingFlags = uint16_t(RyParGetInt(p));
}


void FreeScripts(EffectScript* scripts, int32_t count)
{
    // The count must be the allocated slots, not the scripts in use, because a load gives every
    // slot a command array. A null array is accepted.
    for (int32_t i = 0; scripts && i < count; ++i)
        std::free(scripts[i].commands);
    std::free(scripts);
}

// Copies the loading arrays into arrays of exactly their counts.
void Compact(EffectScriptStore* s)
{
    EffectSpecialParams* oldParams = s->params;
    EffectSpecialParams* params = nullptr;
    if (s->paramCount > 0) {
        params = static_cast<EffectSpecialParams*>(std::malloc(sizeof(EffectSpecialParams) * s->paramCount));
        // On this failure, and on the one for the scripts below, the store is left untouched and
        // goes on using the larger loading arrays.
        if (!params)
            return;
        std::memcpy(params, oldParams, sizeof(EffectSpecialParams) * s->paramCount);
    }
    EffectScript* scripts = nullptr;
    if (s->scriptCount > 0) {
        scripts = static_cast<EffectScript*>(std::calloc(size_t(s->scriptCount), sizeof(EffectScript)));
        if (!scripts) {
            std::free(params);
            return;
        }
    }
    for (int16_t i = 0; i < s->scriptCount; ++i) {
        EffectScript& from = s->scripts[i];
        EffectScript& to = scripts[i];
        to = from;
        // The struct copy also copied the pointer to the old command array, which is freed below;
        // clearing it keeps the two scripts from sharing it.
        to.commands = nullptr;
        if (from.commandCount > 0)
            to.commands = static_cast<EffectCommand*>(std::malloc(sizeof(EffectCommand) * from.commandCount));
        // An empty script and a failed allocation end the same way, with a count of 0 to match the
        // null array.
        if (!to.commands) {
            to.commandCount = 0;
            continue;
        }
        std::memcpy(to.commands, from.commands, sizeof(EffectCommand) * from.commandCount);
        // Parameter pointers still lead into the old array, so each is moved to the same index in
        // the new one: oldParams + 3 becomes params + 3.
        for (int8_t k = 0; k < to.commandCount; ++k)
            if (EffectSpecialParams* b = to.commands[k].params)
                to.commands[k].params = params + (b - oldParams);
    }
    // Needs the old slot count, so it comes before scriptSlots is changed, and after the last read
    // of the old commands.
    FreeScripts(s->scripts, s->scriptSlots);
    std::free(oldParams);
    s->scripts = scripts;
    s->scriptSlots = s->scriptCount;
    s->params = params;
}

} // namespace

void VfxDef_ParseEnd(RyParser*)
{
    // An End without an open script, as after a refused duplicate, does nothing.
    if (!gReader.script)
        return;
    VfxDef_ComputeDuration(gReader.script);
    gReader.script = nullptr;
}


// Maps each line's first word to its handler. The null pair ends the table, so new keywords go
// before it. A load installs it together with the beam commands.
const RyParCommand kEffectScriptCommands[] = {
    {"Begin", CmdBegin},
    {"Particle", CmdParticle},
    {"PART", CmdPart},
    {"SFX", CmdSfx},
    {"VFX", CmdVfx},
    {"Wait", CmdWait},
    {"WaitUntil", CmdWaitUntil},
    {"Move", CmdMove},
    {"MoveTo", CmdMoveTo},
    {"Matrix", CmdMatrix},
    {"Param", CmdParam},
    {"Special", CmdSpecial},
    {"Callback", CmdCallback},
    {"Flags", CmdFlags},
    {"End", VfxDef_ParseEnd},
    {nullptr, nullptr},
};

void EffectScript_Init(bool keep)
{
    // Made apart from the store and kept when the store is released; if creation fails, the next
    // call tries again.
    if (!gEffectMaterial) {
        if (RYMTL* m = RyMtlCreatePlainDefault(1)) {
            m->colour[0] = m->colour[1] = m->colour[2] = 0.5f;
            // Clears two four-bit fields, then writes 2 at bit 16 and 3 at bit 18, which makes the
            // first field 2 + 3 * 4 = 14, and 1 in the second.
            m->stateA = (m->stateA & ~(0xFu << 16) & ~(0xFu << RY_MTL_A_ALPHA_SHIFT)) | (2u << 16) | (3u << 18) |
                        (1u << RY_MTL_A_ALPHA_SHIFT);
            m->colourScale = 1.0f;
            RyMtlUpdate(m);
            gEffectMaterial = m;
        }
    }
    // With a store already there, the keep argument has no effect.
    if (gEffectScripts)
        return;
    auto* s = static_cast<EffectScriptStore*>(std::calloc(1, sizeof(EffectScriptStore)));
    if (!s)
        return;
    s->names = static_cast<char*>(std::calloc(1, kEffectNameAreaBytes));
    // If the name area could not be allocated both pointers are null, and KeepName then gives null
    // for every name.
    s->nameCursor = s->names;
    s->flags = keep ? 1u : 0u;
    s->beams = &beamDefinitions;
    gEffectScripts = s;
}

void EffectScript_LoadFrom(RyParser* parser, const char* name, bool keep)
{
    EffectScriptStore* s = gEffectScripts;
    if (!s)
        return;
    // Bit 0, set when the store was created, makes every load keep its full arrays, whatever the
    // caller passes.
    keep = keep || (s->flags & 1u);
    // Freed while scriptSlots still tells how many command arrays there are.
    FreeScripts(s->scripts, s->scriptSlots);
    std::free(s->params);
    s->scripts = nullptr;
    s->scriptSlots = 0;
    s->params = nullptr;
    s->scriptCount = 0;
    s->paramCount = 0;
    // The commands that used these handles as indexes are gone, so the table starts again, now
    // tied to the store's scene, before any Special line is read.
    vfxSpecialRefs.handleCount = 0;
    vfxSpecialRefs.instanceCount = 0;
    vfxSpecialRefs.scene = s->scene;
    RyStrNCpy(s->fileName, name ? name : "", int32_t(sizeof s->fileName));
    gReader = ReaderState{};
    std::memcpy(gReader.matrix, kIdentity, sizeof gReader.matrix);
    // Without a parser the store is left emptied, not as it was before the call.
    if (!parser)
        return;
    s->scripts = static_cast<EffectScript*>(std::calloc(kEffectScriptCapacity, sizeof(EffectScript)));
    s->params = static_cast<EffectSpecialParams*>(std::calloc(kEffectSpecialCapacity, sizeof(EffectSpecialParams)));
    // The slot count stays 0 when the allocation fails, so the loop below is skipped and Begin
    // refuses every script.
    if (s->scripts)
        s->scriptSlots = kEffectScriptCapacity;
    for (int32_t i = 0; i < s->scriptSlots; ++i)
        s->scripts[i].commands =
            static_cast<EffectCommand*>(std::calloc(kEffectCommandCapacity, sizeof(EffectCommand)));
    // Restoring this level after the last line takes the pushed command set off again, so the
    // caller's parser gets back its own commands.
    const int32_t level = parser->level;
    const RyParCommand* const tables[] = {kEffectScriptCommands, beamCommands};
    if (RyParPushCommandSet(parser, tables, 2) >= 0) {
        while (RyParNextLine(parser))
            if (RyParNextWord(parser))
                RyParDoCommand(parser);
        parser->level = level;
    }
    // A script with no End would otherwise leave a pointer into the array that Compact frees.
    gReader.script = nullptr;
    beamDefinitions.current = nullptr;
    if (!keep)
        Compact(s);
    // Done after the last line, when each beam's scene and special names have been read.
    for (EffectBeamType* b = beamDefinitions.first; b; b = b->next)
        EffectBeam_ResolveSpecial(b);
}

bool EffectScript_Load(const char* path, bool keep)
{
    RyParser* parser = path && *path ? RyParOpenFile(path) : nullptr;
    // Called even when the file could not be opened, so a failed load still empties the store. The
    // result tells only whether the file opened.
    EffectScript_LoadFrom(parser, path, keep);
    if (!parser)
        return false;
    RyParCloseFile(parser);
    return true;
}

bool EffectScript_LoadOnce()
{
    // Later calls return false and do not raise the count, so a single release undoes the one
    // load.
    if (gEffectScriptLoads != 0)
        return false;
    EffectScript_Init(false);
    EffectScriptStore* s = gEffectScripts;
    if (!s)
        return false;
    s->loadByte = 0;
    GameFramework* framework = gGameFramework;
    const GameFrameworkOptions* options = framework ? &framework->options : nullptr;
    if (options && options->effectsScene && *options->effectsScene) {
        // The scene must be in place before the script file is read, since the load passes it on
        // for the special lookups.
        if (RyGScene* scene = RySceneLoad(nullptr, nullptr, options->effectsScene))
            s->scene = scene;
        s->sceneWords[0] = s->sceneWords[1] = 0;
    }
    if (options && options->effectsConfig && *options->effectsConfig)
        EffectScript_Load(options->effectsConfig, options->flags12[0] != 0);
    gEffectScriptLoads = 1;
    return true;
}

void EffectScript_Release()
{
    // Only the release that brings the count to 0 goes on; a call at 0 changes nothing.
    if (gEffectScriptLoads <= 0 || --gEffectScriptLoads > 0)
        return;
    EffectScriptStore* s = gEffectScripts;
    if (!s)
        return;
    if (s->scene)
        RySceneRelease(s->scene);
    // The handles refer to the released scene, so the table is emptied too. Only the pointer
    // values are compared here.
    if (vfxSpecialRefs.scene == s->scene) {
        vfxSpecialRefs.scene = nullptr;
        vfxSpecialRefs.handleCount = 0;
        vfxSpecialRefs.instanceCount = 0;
    }
    FreeScripts(s->scripts, s->scriptSlots);
    std::free(s->params);
    std::free(s->names);
    std::free(s);
    gEffectScripts = nullptr;
}

// This is the live matrix, not a copy: a write through it changes the placement of the commands
// that follow.
float* EffectScript_CurrentMatrix() { return gReader.matrix; }

int32_t EffectScript_Find(const char* name)
{
    const EffectScriptStore* s = gEffectScripts;
    if (!s || !s->scripts || !name)
        return -1;
    // The comparison ignores case. The index stays valid after compaction, which keeps the order
    // of the scripts.
    for (int16_t i = 0; i < s->scriptCount; ++i)
        if (RyStrICmp(s->scripts[i].name, name) == 0)
            return i;
    return -1;
}

void EffectBeam_ResolveSpecial(EffectBeamType* beam)
{
    if (!beam)
        return;
    RyGScene* scene = gEffectScripts ? gEffectScripts->scene : nullptr;
    // The beam's own scene is used only if it is already loaded; otherwise the store's scene stays
    // in use.
    if (beam->materialScene && *beam->materialScene)
        if (RyGScene* found = EffectScript_LoadedScene(beam->materialScene))
            scene = found;
    beam->scene = scene;
    beam->resolvedPart = beam->materialSpecial ? EffectScene_FindSpecialPart(scene, beam->materialSpecial) : nullptr;
}

RYMTL* EffectScene_FindSpecialPart(RyGScene* scene, const char* name)
{
    RyHSpecial handle{};
    if (!scene || !name || !RySpecialFind(scene, &handle, name) || !RySpecialIsValid(&handle))
        return nullptr;
    // Of a special with several parts, only the first is returned; a missing scene or name, or a
    // special not found, gives null above.
    return RySpecialGetPart(&handle, 0);
}
