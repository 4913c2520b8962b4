// The flow text file: FlowBox and Collapse blocks read on the engine's
// keyword parser, and the writer that gives back what the reader takes.

#include "game/gizmos/GizmoSpecial.h"
#include "game/gizmos/GizmoTimer.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoTypes.h"
#include "game/gizmos/GizmoWorld.h"
#include "platform/foundation/system/CDebugLog.h"
#include "ry2api/ry3d/ryfilevalues.h"
#include "ry2api/rycore/ryassert.h"
#include "ry2api/rycore/ryfile/ryfile.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <new>
#include <string>
#include <unordered_map>

namespace {
// Turns flow text into a GIZFLOW graph and a graph back into text. GIZFLOW_Load opens a file or a
// memory block and hands each top-level FlowBox or Collapse block to its reader, with the working
// state in the static gReader, so one load runs at a time. Boxes name their parents and children
// by number, often ahead of the box they mean, so the numbers become pointers in
// GIZFLOW_ResolveLinks after the last box is read, and DropLinksToSelf then compares those
// pointers. GIZFLOW_WriteText numbers the boxes by list position and formats the whole text before
// it touches the output.
constexpr int32_t kMaxInputs = 16;
constexpr int32_t kMaxOutputs = 32;
constexpr int32_t kMaxGroups = 96;
constexpr int32_t kGroupInputs = 15;
constexpr int32_t kGroupOutputs = 31;
constexpr int32_t kMaxArgs = 16;
constexpr int32_t kArgSize = 64;
constexpr int32_t kNameSize = 32;
constexpr int32_t kChances = 8;

// The position of a word is the condition kind: ReadCondition stores the index and WriteBox looks
// the word up by it. The order must therefore stay in step with the kCond values.
const char* const kConditionWords[] = {"All", "Any", "None", "Sum", "loop", "exactly"};

// The id is a box number and not negative here, because ExpandInputs passes on box numbers only
// and replaces group ids by their members.
struct Input {
    int32_t id;
    uint8_t port;
};
// The members of one Collapse block, already flattened: a group named inside another is replaced
// by its boxes when the outer one is read.
struct Group {
    Input inputs[kGroupInputs];
    int32_t outputs[kGroupOutputs];
    int32_t inputCount;
    int32_t outputCount;
};

// The reader's working state; one file at a time.
struct Reader {
    RyParser* parser;
    WorldInfo* world;
    GIZFLOW* flow;
    FLOWBOX* box;
    Input inputs[kMaxInputs];
    int32_t outputs[kMaxOutputs];
    int32_t inputCount;
    int32_t outputCount;
    Group groups[kMaxGroups];
    int32_t groupCount;
    // Kept from one Gizmo block to the next, as the timer and random settings are.
    float timerFirst;
    // ReadGizmo keeps this between 0 and kChances, so it can also serve as the number of outputs
    // given to GizmoRandom_Create.
    int32_t randomOutputs;
    int32_t chances[kChances];
    // The first word of the current line. Nested block readers overwrite it, so a handler that
    // needs a second word reads that into a buffer of its own.
    char word[kArgSize];
};
Reader gReader;
// True while GIZFLOW_Load fills gReader; a second load is turned away as long as it is set.
bool gReading = false;
// Borrowed, not copied. Rows are searched up to the one with a null name.
const GizmoActionRow* gActionTable = nullptr;

// ReadAction relies on a false result to find the end of a line's arguments.
bool Word(char* out = gReader.word, int32_t size = kArgSize) { return RyParReadWord(gReader.parser, out, size); }
// Ignores case, which lets the writer's "AiAssistID" be read back by the test for "AIAssistId".
bool Is(const char* a, const char* b) { return RyStrICmp(a, b) == 0; }

// The parser reads an empty quoted word as one blank; the writer quotes every
// name, so an empty name comes back as that blank.
void ReadName(char* out, int32_t size)
{
    Word(out, size);
    if (std::strcmp(out, " ") == 0)
        out[0] = 0;
}

char* Copy(const char* text) { return GizmoFlow_CopyText(text); }

// Reads the lines of a block up to its closing "}"; the first word of each is in gReader.word.
template <typename Line>
void ReadBlock(Line line)
{
    // Starting with the next line skips the "{" that follows the keyword. A block without its "}"
    // ends with the text, and a line whose word the handler does not know is passed over by the
    // next turn of the loop.
    while (RyParNextLine(gReader.parser) > 0) {
        Word();
        if (std::strcmp(gReader.word, "}") == 0)
            return;
        line();
    }
}

Group* GroupOf(int32_t id)
{
    // Group ids count down from -1: -1 is the first Collapse block of the file, -3 is groups[2]
    // and needs at least three groups read. Any other id gives null.
    const int32_t g = -id - 1;
    return g >= 0 && g < gReader.groupCount ? &gReader.groups[g] : nullptr;
}

// A negative id stands for a defined group's inputs, expanded in place.
template <typename Add>
void ExpandInputs(int32_t id, uint8_t port, Add add)
{
    if (id >= 0) {
        add(id, port);
        return;
    }
    // The port given with a group id is not used; each member brings the port stored with it. With
    // a first group of {4, 0} and {7, 2}, "Parent -1 5" adds box 4 port 0 and box 7 port 2.
    if (Group* g = GroupOf(id))
        for (int32_t i = 0; i < g->inputCount; ++i)
            ExpandInputs(g->inputs[i].id, g->inputs[i].port, add);
}
template <typename Add>
void ExpandOutputs(int32_t id, Add add)
{
    if (id >= 0) {
        add(id);
        return;
    }
    // Works like ExpandInputs without ports. An id of no defined group adds nothing.
    if (Group* g = GroupOf(id))
        for (int32_t i = 0; i < g->outputCount; ++i)
            ExpandOutputs(g->outputs[i], add);
}

// Reads one Collapse block into the next free group. Past kMaxGroups the block is still read to
// its end, so that the lines inside it are not taken for top-level ones.
void ReadCollapse()
{
    Group* g = gReader.groupCount < kMaxGroups ? &gReader.groups[gReader.groupCount] : nullptr;
    // The slot may hold members from an earlier load, since gReader is static and a load resets
    // only the group count.
    if (g)
        *g = Group{};
    ReadBlock([&] {
        if (!g)
            return;
        if (Is(gReader.word, "Parent")) {
            const int32_t id = RyParGetInt(gReader.parser);
            const auto port = static_cast<uint8_t>(RyParGetInt(gReader.parser));
            ExpandInputs(id, port, [&](int32_t i, uint8_t p) {
                // Members past the limit are dropped, here and in the other link lists, while the
                // rest of the block is read on.
                if (g->inputCount < kGroupInputs)
                    g->inputs[g->inputCount++] = {i, p};
            });
        } else if (Is(gReader.word, "Child")) {
            ExpandOutputs(RyParGetInt(gReader.parser), [&](int32_t i) {
                if (g->outputCount < kGroupOutputs)
                    g->outputs[g->outputCount++] = i;
            });
        }
    });
    // Counted only once the block is complete. A Collapse that names its own number finds no
    // group, so groups refer only to earlier ones and the expansion cannot run in a circle.
    if (g)
        ++gReader.groupCount;
}

// Gives the box an empty gizmo set if it has no payload. The result is null when memory runs out
// or when the payload is of another kind, which is left in place.
FLOWGIZMOSET* EnsureSet(FLOWBOX* box)
{
    if (!box->payload)
        box->payload = new (std::nothrow) FLOWGIZMOSET();
    return dynamic_cast<FLOWGIZMOSET*>(box->payload);
}

// Binds a reference read from text: timers and random gizmos are made here,
// a special's gizmo is found or made, anything else is looked up by name.
void BindReference(FLOWGIZMO* ref, int32_t type, const char* name, float timerSecond, bool randomTime)
{
    GizmoSys* sys = gReader.flow->gizmoSys;
    GizmoBase* made = nullptr;
    // The sign is tested first so that an unknown type cannot match a type variable that is itself
    // negative.
    if (type >= 0 && type == gGizmoTimerType) {
        char unique[kNameSize];
        const GizmoTypeRecord* record = GizmoTypes_Record(type);
        // If no unique name can be made, no timer is created and the reference keeps the name from
        // the text with a null gizmo.
        if (GizmoSys_MakeUniqueName(sys, record ? record->tag : "", name, unique, sizeof unique)) {
            const float a = gReader.timerFirst, b = timerSecond;
            // The larger time goes first whatever the order in the text: "Timer 2 5" creates the
            // timer with 5 and 2. A block without a Timer line uses the first time carried over
            // from an earlier block and 0 as the second.
            made = GizmoTimer_Create(sys, a > b ? a : b, a > b ? b : a, randomTime ? 1 : 0, unique);
        }
    } else if (type >= 0 && type == gGizmoRandomType) {
        // A negative chance is never taken.
        uint32_t weights[kChances] = {};
        for (int32_t i = 0; i < gReader.randomOutputs && i < kChances; ++i)
            weights[i] = gReader.chances[i] < 0 ? 0u : static_cast<uint32_t>(gReader.chances[i]);
        made = GizmoRandom_Create(gReader.world, gReader.randomOutputs, weights, name);
    } else if (type >= 0 && type == gGizmoSpecialType) {
        ref->gizmo = Gizmo_Handle(GizmoSpecial_Create(gReader.world, name));
        const GizmoTypeRecord* record = GizmoTypes_Record(type);
        char tagged[kNameSize] = {};
        const char* tag = record ? record->tag : "";
        // The tag and the name share 31 characters, and the zeroed buffer supplies the terminator.
        // A tag of 4 characters leaves room for 27 of the name.
        const size_t t = strnlen(tag, kNameSize - 1);
        std::memcpy(tagged, tag, t);
        std::memcpy(tagged + t, name, strnlen(name, kNameSize - 1 - t));
        ref->name = Copy(tagged);
        return;
    } else {
        // The stated type is tried first; the second search, with -1, finds a gizmo of that name
        // under another type.
        ref->gizmo = GizmoSys_FindGizmo(sys, type, name);
        if (!ref->gizmo)
            ref->gizmo = GizmoSys_FindGizmo(sys, -1, name);
        // The box keeps the name without a gizmo: it never fires, and the rest of the flow runs.
        if (!ref->gizmo)
            CDebugLog::GetInstance()->Log("GizmoFlow", kLogWarning, "flow names a missing gizmo \"%s\"", name);
        ref->name = Copy(name);
        return;
    }
    ref->gizmo = made ? Gizmo_Handle(made) : nullptr;
    // The created gizmo's own name is kept, because the unique name made for a timer can differ
    // from the one in the text.
    ref->name = Copy(made ? made->name : name);
}

// Reads one Gizmo block and appends its gizmo to the box's set; a box may have several such
// blocks. The option words end up as flags of the box, not of the single gizmo.
void ReadGizmo(FLOWBOX* box)
{
    box->kind = kFlowBoxGizmo;
    int32_t type = -1;
    uint16_t options = 0;
    bool notStory = false, notFree = false, randomTime = false;
    float timerSecond = 0.0f;
    char name[kNameSize] = {};
    // Made before the block is read, so the box has a set even when its gizmo is left out below.
    EnsureSet(box);
    static constexpr struct {
        const char* word;
        uint16_t flag;
    } kOptions[] = {{"StartInvisible", kFlowStartInvisible}, {"FinishedInvisible", kFlowFinishedInvisible},
                    {"FinishedDeactive", kFlowFinishedDeactive}, {"Reverse", kFlowReverse},
                    {"RevInvis", kFlowRevInvis}, {"OutputOnly", kFlowOutputOnly}};
    ReadBlock([&] {
        const char* w = gReader.word;
        for (const auto& o : kOptions)
            if (Is(w, o.word)) {
                options |= o.flag;
                return;
            }
        if (Is(w, "Type")) {
            char typeName[kNameSize];
            Word(typeName, sizeof typeName);
            type = GizmoTypes_FindByName(typeName);
        } else if (Is(w, "Name")) {
            ReadName(name, sizeof name);
        } else if (Is(w, "NotStoryMode")) {
            notStory = true;
        } else if (Is(w, "NotFreeplay")) {
            notFree = true;
        } else if (Is(w, "Timer")) {
            gReader.timerFirst = RyParGetFloat(gReader.parser);
            timerSecond = RyParGetFloat(gReader.parser);
        } else if (Is(w, "RandomTime")) {
            randomTime = true;
        } else if (Is(w, "NumRandomOutputs")) {
            const int32_t n = RyParGetInt(gReader.parser);
            // Held to 0..kChances, as it bounds the loop over the chances array.
            gReader.randomOutputs = n < 0 ? 0 : n > kChances ? kChances : n;
        } else if (Is(w, "RandomOutputChance")) {
            const int32_t i = RyParGetInt(gReader.parser);
            const int32_t chance = RyParGetInt(gReader.parser);
            if (i >= 0 && i < kChances)
                gReader.chances[i] = chance;
        }
    });
    FLOWGIZMOSET* set = EnsureSet(box);
    if (type < 0 && name[0])
        CDebugLog::GetInstance()->Log("GizmoFlow", kLogWarning, "flow gizmo \"%s\" of an unknown type left out", name);
    if (type < 0 || !name[0] || !set)
        return;
    auto* ref = new (std::nothrow) FLOWGIZMO();
    if (!ref)
        return;
    ref->typeIndex = static_cast<uint8_t>(type);
    BindReference(ref, type, name, timerSecond, randomTime);
    set->gizmos.Append(ref);
    // The bits a Gizmo block decides are cleared and set anew, so the last accepted block speaks
    // for the whole box: StartInvisible in the first of two blocks is lost unless the second
    // repeats it. The two mode bits are stored the other way round from their words: with
    // NotFreeplay alone, kFlowInStory is set and kFlowInFreePlay is clear.
    constexpr uint16_t kDecided = kFlowStartInvisible | kFlowFinishedInvisible | kFlowFinishedDeactive |
                                  kFlowReverse | kFlowRevInvis | kFlowOutputOnly | kFlowInStory | kFlowInFreePlay;
    box->flags = static_cast<uint16_t>((box->flags & ~kDecided) | options | (notStory ? 0 : kFlowInStory) |
                                       (notFree ? 0 : kFlowInFreePlay));
}

// Reads a Condition block and replaces the box's payload with it. The first Type line with a known
// word stands; later ones are ignored.
void ReadCondition(FLOWBOX* box)
{
    box->kind = kFlowBoxCondition;
    uint8_t kind = kCondUnset, count = 255;
    ReadBlock([&] {
        if (Is(gReader.word, "MonitorInputs")) {
            box->flags |= kFlowMonitorInputs;
        } else if (Is(gReader.word, "Type") && kind == kCondUnset) {
            char w[kNameSize];
            Word(w, sizeof w);
            for (uint8_t k = 0; k < 6; ++k)
                if (Is(w, kConditionWords[k])) {
                    kind = k;
                    // The count follows the word on the same line, so it has to be read before the
                    // parser moves on. The other kinds keep 255.
                    if (k == kCondSum || k == kCondExactly)
                        count = static_cast<uint8_t>(RyParGetInt(gReader.parser));
                    break;
                }
        }
    });
    auto* c = new (std::nothrow) FLOWCONDITION_BOX();
    if (!c)
        return;
    c->kind = kind;
    c->count = count;
    // A payload marked as shared is not this box's to delete. The new one belongs to the box, so
    // the mark is cleared. Allocating first means that a failed allocation leaves the old payload
    // in place.
    if (!(box->flags & kFlowSharedPayload))
        delete box->payload;
    box->flags &= ~kFlowSharedPayload;
    box->payload = c;
}

// Builds a chain with one GIZACTION per known action line, in the order of the text. A second
// Action block in the same box continues the chain of the first.
void ReadAction(FLOWBOX* box)
{
    box->kind = kFlowBoxAction;
    GIZACTION* last = dynamic_cast<GIZACTION*>(box->payload);
    while (last && last->next)
        last = last->next;
    ReadBlock([&] {
        // The arguments below are read into local buffers, so the lookup by the shared word comes
        // first. A line with an unknown action adds nothing to the chain.
        const GizmoActionRow* row = GIZFLOW_FindAction(gReader.word);
        if (!row)
            return;
        char args[kMaxArgs][kArgSize];
        int32_t argc = 0;
        for (;;) {
            char w[kArgSize];
            if (!Word(w, sizeof w))
                break;
            // A lone backslash carries the arguments on to the next line.
            if (std::strcmp(w, "\\") == 0) {
                // If the text ends after the backslash, the action is still made with the
                // arguments read so far.
                if (RyParNextLine(gReader.parser) <= 0)
                    break;
                continue;
            }
            // Arguments past kMaxArgs are read and dropped, which still brings the parser to the
            // end of the line.
            if (argc < kMaxArgs)
                std::memcpy(args[argc++], w, sizeof w);
        }
        auto* action = new (std::nothrow) GIZACTION();
        if (!action)
            return;
        action->action = row;
        if (argc) {
            action->argv = new (std::nothrow) char*[argc]();
            // The count grows with each stored string, so it does not claim entries that are
            // missing when the array could not be allocated.
            for (int32_t i = 0; action->argv && i < argc; ++i)
                action->argv[action->argc++] = Copy(args[i]);
        }
        if (last)
            last->next = action;
        else {
            // Reached only when the payload is not an action chain yet, so the old payload goes
            // when the first known action arrives. A block without known actions leaves it alone.
            if (!(box->flags & kFlowSharedPayload))
                delete box->payload;
            box->flags &= ~kFlowSharedPayload;
            box->payload = action;
        }
        last = action;
        // Called after the action is linked into the box, and only for an action that has
        // arguments.
        if (action->argc && row->parse)
            row->parse(gReader.flow, box, action->argv, action->argc);
    });
}

// Stores the target as a number; its box pointer is set later by GIZFLOW_ResolveLinks.
bool AppendLink(CSListHeader<FLOWLINK>& links, int32_t id, uint8_t port)
{
    auto* link = new (std::nothrow) FLOWLINK();
    if (!link)
        return false;
    link->boxIndex = static_cast<uint16_t>(id);
    link->port = port;
    links.Append(link);
    return true;
}

// Reads one FlowBox block and appends the box to the flow. Links are gathered in gReader first and
// attached once the block ends.
void GIZFLOW_ParseFlowBox()
{
    auto* box = new (std::nothrow) FLOWBOX();
    if (!box) {
        // The block must still be consumed, or its inner lines would be read as top-level ones.
        ReadBlock([] {});
        return;
    }
    GIZFLOW* flow = gReader.flow;
    // Taken before the append, so the first box is 0 and the index equals the place in the list,
    // which is what Parent and Child lines refer to. The BoxID line the writer adds is not read.
    box->index = static_cast<uint16_t>(flow->boxes.count);
    flow->boxes.Append(box);
    gReader.box = box;
    gReader.inputCount = gReader.outputCount = 0;
    char name[kNameSize] = {};
    ReadBlock([&] {
        // Points into the shared word, which holds something else after ReadGizmo, ReadCondition
        // or ReadAction returns. The else-if chain makes no further test after such a call, and
        // that has to stay so.
        const char* w = gReader.word;
        if (Is(w, "Parent")) {
            const int32_t id = RyParGetInt(gReader.parser);
            const auto port = static_cast<uint8_t>(RyParGetInt(gReader.parser));
            if (id < 0 && !GroupOf(id))
                return;
            ExpandInputs(id, port, [&](int32_t i, uint8_t p) {
                if (gReader.inputCount < kMaxInputs)
                    gReader.inputs[gReader.inputCount++] = {i, p};
            });
        } else if (Is(w, "Child")) {
            ExpandOutputs(RyParGetInt(gReader.parser), [&](int32_t i) {
                if (gReader.outputCount < kMaxOutputs)
                    gReader.outputs[gReader.outputCount++] = i;
            });
        } else if (Is(w, "Gizmo")) {
            ReadGizmo(box);
        } else if (Is(w, "Condition")) {
            ReadCondition(box);
        } else if (Is(w, "Action")) {
            ReadAction(box);
        } else if (Is(w, "Name")) {
            ReadName(name, sizeof name);
        } else if (Is(w, "AIAssistId")) {
            box->aiAssistId = static_cast<uint8_t>(RyParGetInt(gReader.parser));
        } else if (Is(w, "x")) {
            box->x = RyParGetFloat(gReader.parser);
            // Keeps the largest x among the boxes read, as long as it exceeds the flow's starting
            // value.
            if (box->x > flow->nextFreeX)
                flow->nextFreeX = box->x;
        } else if (Is(w, "y")) {
            box->y = RyParGetFloat(gReader.parser);
        }
    });
    if (box->kind == kFlowBoxGizmo && !box->payload)
        EnsureSet(box);
    for (int32_t i = 0; i < gReader.inputCount; ++i)
        AppendLink(box->parents, gReader.inputs[i].id, gReader.inputs[i].port);
    // Child links carry no port in the text and get 0.
    for (int32_t i = 0; i < gReader.outputCount; ++i)
        AppendLink(box->children, gReader.outputs[i], 0);
    box->name = Copy(name);
    gReader.box = nullptr;
}


// The writer's output, formatted into one buffer and written at the end.
struct Text {
    std::string out;
    void operator()(const char* format, ...) __attribute__((format(printf, 2, 3)))
    {
        char line[512];
        va_list args;
        va_start(args, format);
        const int n = std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        // vsnprintf returns the full length even when it cut the text, so the length is capped at
        // what the buffer holds: a result of 600 appends 511 characters.
        if (n > 0)
            out.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
    }
};

// Writes one Gizmo block per reference. The options are flags of the box and are repeated in each
// block, which suits the reader, where the last block decides.
void WriteGizmoBox(Text& text, FLOWBOX* box)
{
    auto* set = dynamic_cast<FLOWGIZMOSET*>(box->payload);
    text("\tNum_Gizmos %d\n", set ? static_cast<int>(set->gizmos.count) : 0);
    if (box->aiAssistId)
        text("\tAiAssistID %d\n", box->aiAssistId);
    for (FLOWGIZMO* g = set ? set->gizmos.First() : nullptr; g; g = CSListHeader<FLOWGIZMO>::Next(g)) {
        const GizmoTypeRecord* record = GizmoTypes_Record(g->typeIndex);
        // A pointer value of 1 is a marker and not text, so it must be sorted out before the name
        // is formatted.
        const char* name = g->name && g->name != reinterpret_cast<char*>(1) ? g->name : "";
        text("\tGizmo {\n\t\tType \"%s\"\n\t\tName \"%s\"\n", record ? record->name : "", name);
        float first = 0.0f, second = 0.0f;
        bool randomTime = false;
        // Times are asked from the live gizmo, as the reference itself does not hold them; without
        // a gizmo no Timer line is written.
        if (g->typeIndex == gGizmoTimerType && g->gizmo &&
            GizmoTimer_FlowSettings(g->gizmo, &first, &second, &randomTime)) {
            if (second != 0.0f)
                text("\t\tTimer %f %f\n", static_cast<double>(first), static_cast<double>(second));
            else
                text("\t\tTimer %f\n", static_cast<double>(first));
            if (randomTime)
                text("\t\tRandomTime\n");
        }
        if (g->typeIndex == gGizmoRandomType && g->gizmo) {
            int32_t chances[kChances] = {};
            int32_t n = GizmoRandom_FlowSettings(g->gizmo, chances);
            // Keeps the loop below inside the chances array whatever count comes back.
            n = n < 0 ? 0 : n > kChances ? kChances : n;
            text("\t\tNumRandomOutputs %d\n", n);
            for (int32_t i = 0; i < n; ++i)
                text("\t\tRandomOutputChance %d %d\n", i, chances[i]);
        }
        const uint16_t f = box->flags;
        if (f & kFlowStartInvisible)
            text("\t\tStartInvisible\n");
        if (f & kFlowFinishedInvisible)
            text("\t\tFinishedInvisible\n");
        if (f & kFlowFinishedDeactive)
            text("\t\tFinishedDeactive\n");
        if (f & kFlowReverse)
            text("\t\tReverse\n");
        if (f & kFlowOutputOnly)
            text("\t\tOutputOnly\n");
        if (!(f & kFlowInStory))
            text("\t\tNotStoryMode\n");
        if (!(f & kFlowInFreePlay))
            text("\t\tNotFreeplay\n");
        if (f & kFlowRevInvis)
            text("\t\tRevInvis\n");
        text("\t}\n");
    }
}

// Links are written by the target's place in the list, not by the stored boxIndex, which may be
// out of date after an edit. If box 1 of four is gone, the former box 3 is written as 2. Links
// without a target in the list are left out.
void WriteBox(Text& text, FLOWBOX* box, const std::unordered_map<FLOWBOX*, int32_t>& position)
{
    text("FlowBox {\n\tBoxID %d\n", box->index);
    for (FLOWLINK* l = box->parents.First(); l; l = CSListHeader<FLOWLINK>::Next(l))
        if (auto at = position.find(l->box); l->box && at != position.end())
            text("\tParent %d %d\n", at->second, l->port);
    for (FLOWLINK* l = box->children.First(); l; l = CSListHeader<FLOWLINK>::Next(l))
        if (auto at = position.find(l->box); l->box && at != position.end())
            text("\tChild %d\n", at->second);
    text("\tx %f\n\ty %f\n", static_cast<double>(box->x), static_cast<double>(box->y));
    text("\tName \"%s\"\n", box->name ? box->name : "");
    if (box->kind == kFlowBoxGizmo) {
        WriteGizmoBox(text, box);
    } else if (box->kind == kFlowBoxCondition) {
        text("\tCondition {\n");
        auto* c = dynamic_cast<FLOWCONDITION_BOX*>(box->payload);
        // Only these two kinds have a count, and the reader expects it only after these words. The
        // test in the next branch also keeps the index inside kConditionWords.
        if (c && (c->kind == kCondSum || c->kind == kCondExactly))
            text("\t\tType %s %d\n", kConditionWords[c->kind], c->count);
        else if (c && c->kind <= kCondExactly)
            text("\t\tType %s\n", kConditionWords[c->kind]);
        if (box->flags & kFlowMonitorInputs)
            text("\t\tMonitorInputs\n");
        text("\t}\n");
    } else if (box->kind == kFlowBoxAction) {
        text("\tAction {\n");
        for (auto* a = dynamic_cast<GIZACTION*>(box->payload); a; a = a->next) {
            if (!a->action)
                continue;
            text("\t\t%s", a->action->name);
            // Quoting keeps an argument with blanks in it together as one word.
            for (int32_t i = 0; a->argv && i < a->argc; ++i)
                text(" \"%s\"", a->argv[i] ? a->argv[i] : "");
            text("\n");
        }
        text("\t}\n");
    }
    text("}\n\n");
}
} // namespace

// Turns each link's boxIndex into a pointer, using a table by list position instead of a walk per
// link. An index past the last box gives null, as does a failed table allocation. It trusts
// boxIndex to match the present list order, so it belongs right after reading. A null or empty
// flow is accepted.
void GIZFLOW_ResolveLinks(GIZFLOW* flow)
{
    const uint32_t n = flow ? flow->boxes.count : 0;
    FLOWBOX** byIndex = n ? new (std::nothrow) FLOWBOX*[n] : nullptr;
    uint32_t i = 0;
    for (FLOWBOX* b = n ? flow->boxes.First() : nullptr; b && byIndex; b = CSListHeader<FLOWBOX>::Next(b))
        byIndex[i++] = b;
    for (FLOWBOX* b = n ? flow->boxes.First() : nullptr; b; b = CSListHeader<FLOWBOX>::Next(b))
        for (CSListHeader<FLOWLINK>* links : {&b->parents, &b->children})
            for (FLOWLINK* l = links->First(); l; l = CSListHeader<FLOWLINK>::Next(l))
                l->box = byIndex && l->boxIndex < n ? byIndex[l->boxIndex] : nullptr;
    delete[] byIndex;
}

namespace {
// A box of gizmos wired to itself waits on its own gizmos' output and never
// fires: the wire is refused, the box keeps its other wires. (A condition's
// wire to itself is a loop's and stays.)
void DropLinksToSelf(GIZFLOW* flow)
{
    // Needs resolved links, since it compares pointers. A box 5 with "Parent 5 0", "Child 5" and
    // "Child 6" ends up with no parents and the one child 6.
    for (FLOWBOX* b = flow->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b)) {
        auto* set = b->kind == kFlowBoxGizmo ? dynamic_cast<FLOWGIZMOSET*>(b->payload) : nullptr;
        if (!set || !set->gizmos.count)
            continue;
        bool dropped = false;
        for (CSListHeader<FLOWLINK>* links : {&b->parents, &b->children})
            for (FLOWLINK* l = links->First(); l;) {
                // Fetched before the link may be deleted.
                FLOWLINK* next = CSListHeader<FLOWLINK>::Next(l);
                if (l->box == b) {
                    links->Unlink(l);
                    delete l;
                    dropped = true;
                }
                l = next;
            }
        // One line per box, however many of its wires were dropped.
        if (dropped)
            CDebugLog::GetInstance()->Log("GizmoFlow", kLogWarning, "flow box \"%s\" wired to itself: the wire is refused",
                                          b->name ? b->name : "");
    }
}
} // namespace

// Actions read from text keep pointers to their rows, so the table must outlive the flows loaded
// with it. Null means that no action is known.
void GIZFLOW_SetActionTable(const GizmoActionRow* table) { gActionTable = table; }

const GizmoActionRow* GIZFLOW_FindAction(const char* name)
{
    for (const GizmoActionRow* row = gActionTable; row && row->name && name; ++row)
        if (Is(row->name, name))
            return row;
    return nullptr;
}

// A path takes precedence over the memory block. If neither is given or the text cannot be opened,
// the result is an empty flow marked as loaded; null comes back only for a nested load or when the
// flow cannot be allocated.
GIZFLOW* GIZFLOW_Load(WorldInfo* world, GizmoSys* gizmoSys, const char* path, int32_t, int32_t, void* memory,
                      uint32_t memorySize)
{
    // One static reader block: a load from inside a load would tread on it.
    RY_ASSERT_AT(__FILE__, !gReading);
    if (gReading)
        return nullptr;
    auto* flow = new (std::nothrow) GIZFLOW();
    if (!flow)
        return nullptr;
    flow->gizmoSys = gizmoSys;
    gReading = true;
    // The parser's handler for unknown words is switched off for this load and put back below, so
    // other users of the parser keep theirs.
    const RyParHandler previous = RyParSetUnknownHandler(nullptr);
    gReader.flow = flow;
    gReader.world = world;
    // Group ids start again at -1 for each text; resetting the count is enough to put the old
    // groups out of reach.
    gReader.groupCount = 0;
    // The timer and random settings carry from block to block, not from file to file.
    gReader.timerFirst = 0.0f;
    gReader.randomOutputs = 0;
    std::fill(std::begin(gReader.chances), std::end(gReader.chances), 0);
    RyParser* parser = path ? RyParOpenFile(path)
                       : memory ? RyParOpenMem("flow", memory, memorySize)
                                : nullptr;
    gReader.parser = parser;
    while (parser && RyParNextLine(parser) > 0) {
        Word();
        if (Is(gReader.word, "FlowBox"))
            GIZFLOW_ParseFlowBox();
        else if (Is(gReader.word, "Collapse"))
            ReadCollapse();
    }
    // A memory block is opened as a file too: both forms close it.
    if (parser)
        RyParCloseFile(parser);
    RyParSetUnknownHandler(previous);
    // These pointers were valid for this load only, so none is left behind in the static block.
    gReader.parser = nullptr;
    gReader.flow = nullptr;
    gReader.box = nullptr;
    gReader.world = nullptr;
    gReading = false;
    flow->loaded = 1;
    // The order matters: all boxes must exist before numbers become pointers, and the self-wire
    // check needs the pointers. The world is handed the flow only after both.
    GIZFLOW_ResolveLinks(flow);
    DropLinksToSelf(flow);
    GizmoWorld_SetLevelFlow(world, flow);
    return flow;
}

// Writes to the path if there is one, otherwise to memory. Returns 1 when there is nothing to do
// (no flow, or one not marked as changed), 0 on failure, and otherwise the number of bytes
// written. The changed mark is left as it is.
int32_t GIZFLOW_WriteText(GIZFLOW* flow, const char* path, void* memory, uint32_t memorySize)
{
    if (!flow || !flow->changed)
        return 1;
    if ((!path || !path[0]) && !memory)
        return 0;
    std::unordered_map<FLOWBOX*, int32_t> position;
    int32_t n = 0;
    // All positions are needed before the first box is written, because a Child line can name a
    // box further down the list.
    for (FLOWBOX* b = flow->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b))
        position[b] = n++;
    Text text;
    for (FLOWBOX* b = flow->boxes.First(); b; b = CSListHeader<FLOWBOX>::Next(b)) {
        b->index = static_cast<uint16_t>(position[b]);
        WriteBox(text, b, position);
    }
    const auto size = static_cast<int32_t>(text.out.size());
    if (!path || !path[0]) {
        // The text must fit as a whole or nothing is copied. No terminator is added, so the caller
        // has to go by the returned size.
        if (text.out.size() > memorySize)
            return 0;
        std::memcpy(memory, text.out.data(), text.out.size());
        return size;
    }
    // The existing file is copied to a ".bck" beside it before the path is opened for writing.
    if (RyFilePathExists(path)) {
        const std::string backup = std::string(path) + ".bck";
        char buffer[16384];
        RyFileCopy(backup.c_str(), path, buffer, sizeof buffer);
    }
    const uint32_t file = RyFileOpen(path, 1);
    if (!file)
        return 0;
    const int32_t written = RyFileWrite(file, text.out.data(), size);
    RyFileClose(file);
    // A short write counts as a failure.
    return written == size ? size : 0;
}
