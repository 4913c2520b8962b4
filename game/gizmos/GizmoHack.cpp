/*
 * Builds logic puzzles from configuration text and runs them every frame. GizHackManager_LoadHacks
 * creates one puzzle per recognised block, handing the constructor to NewGizmo through gPending,
 * and feeds the block's remaining lines to ParseKeyword. ResolveLinks must follow, because the
 * default counts depend on the finished watched list. PostUpdate then evaluates the active
 * puzzles: Evaluate finds gizmos that have just come on, and each puzzle's Counted rule sets
 * output bits, which stay set until SetActive switches the puzzle on again. Progress holds the
 * active bit alone, not the counts.
 */
#include "game/gizmos/GizmoHack.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstring>
#include <new>

// Stays -1 until GizHack_Register stores the real index.
int32_t gGizHackType = -1;

namespace {
// Null until GizHack_SetTypeTable is called; without a table the reader makes no puzzle.
const GizHackTypeRow* gTypeTable = nullptr;
// The constructor NewGizmo calls, set by the definition reader before each creation.
GizHackConstructor gPending = nullptr;

GizHack* NewMixer() { return new (std::nothrow) GizHack_MixerPuzzle(); }
GizHack* NewSequence() { return new (std::nothrow) GizHack_SequencePuzzle(); }

// A null manager visits nothing. The next link is read after the visit, so a visitor must not
// unlink or delete the gizmo it is given.
template <typename Visit>
void ForEachHack(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        visit(static_cast<GizHack*>(g)); // the manager makes only its own type
}

constexpr int32_t kWordSize = 64;
constexpr float kZero[3] = {0.0f, 0.0f, 0.0f};

bool Is(const char* a, const char* b) { return RyStrICmp(a, b) == 0; }
} // namespace

const GizHackTypeRow kGizHackTypes[] = {{NewSequence, "sequence"}, {NewMixer, "mixer"}, {nullptr, nullptr}};

void GizHack_SetTypeTable(const GizHackTypeRow* table) { gTypeTable = table; }
const GizHackTypeRow* GizHack_GetTypeTable() { return gTypeTable; }

// An index outside the outputs reads as 0, which also keeps the shift in range. With outputBits 2,
// output 0 gives 0 and output 1 gives 1.
uint32_t GizHack::GetOutput(int32_t index, int32_t)
{
    return index >= 0 && static_cast<uint32_t>(index) < outputCount ? (outputBits >> index) & 1 : 0;
}

const char* GizHack::GetOutputName(int32_t index)
{
    return index >= 0 && static_cast<uint32_t>(index) < outputCount ? "Done" : nullptr;
}

void GizHack::SetActive(int32_t on) { SetFlag(kGizmoActive, on != 0); }

uint32_t GizHack::Switch(int32_t value, int32_t mode) { return Gizmo_DisableSwitch(this, value, mode); }

void GizHack::SetVisible(int32_t on) { SetFlag(kGizmoVisible, on != 0); }

void GizHack::Reset(WorldInfo*) { flags |= kGizmoVisible | kGizmoActive; }

// Switching on restarts the puzzle even if it was already active; switching off freezes its counts
// and outputs. As firedMask is cleared too, a gizmo that is still on counts again at the next
// Evaluate.
void GizHackPuzzle::SetActive(int32_t on)
{
    GizHack::SetActive(on);
    if (flags & kGizmoActive)
        outputBits = firedMask = firedCount = progressCount = 0;
}

void GizHackPuzzle::Prepare(WorldInfo*)
{
    // Zero means the text gave no count. Three watched gizmos alone give 3 and 3; adding
    // "match_count 2" gives 2 and 2, so matchCount has to be settled first.
    if (!matchCount)
        matchCount = static_cast<uint32_t>(watchedCount);
    if (!wrongCount)
        wrongCount = matchCount;
}

void GizHackPuzzle::Evaluate(WorldInfo* level, float)
{
    if (!level)
        return;
    // Gizmos that come on in the same frame are counted in list order, so a sequence whose members
    // all switch on together is taken as correct.
    for (int32_t i = 0; i < watchedCount; ++i) {
        const GizHackWatch& w = watched[i];
        const uint32_t bit = 1u << i;
        if (!(w.gizmo ? Gizmo_GetOutput(w.gizmo, w.outputIndex, 0) : 0)) {
            firedMask &= ~bit; // it may be counted again when it comes back on
        } else if (!(firedMask & bit)) {
            firedMask |= bit;
            // Raised before Counted runs, since both rules compare against a total that includes
            // this gizmo.
            ++firedCount;
            Counted(i);
        }
    }
}

// The result says whether the keyword was known, not whether the line had any effect: a "gizmo"
// line without a name still gives 1.
int32_t GizHackPuzzle::ParseKeyword(WorldInfo* level, RyParser* parser, const char* keyword)
{
    if (Is(keyword, "gizmo")) {
        char name[kWordSize];
        // A 33rd watched gizmo would have no bit of firedMask.
        if (RyParReadWord(parser, name, sizeof name) && watchedCount < kGizHackMaxWatched) {
            name[31] = 0;
            // A name that matches nothing still takes a slot. Evaluate reads it as off, but it
            // counts towards the default matchCount.
            watched[watchedCount++] = {GizmoSys_FindGizmo(GizmoWorld_GizmoSys(level), -1, name), 0};
        }
        return 1;
    }
    if (Is(keyword, "gizmo_output")) {
        RyParGetInt(parser); // every watched gizmo is read through output 0
        return 1;
    }
    if (Is(keyword, "match_count")) {
        matchCount = static_cast<uint32_t>(RyParGetInt(parser));
        return 1;
    }
    if (Is(keyword, "wrong_count")) {
        wrongCount = static_cast<uint32_t>(RyParGetInt(parser));
        return 1;
    }
    return 0;
}

const char* GizHack_MixerPuzzle::GetOutputName(int32_t index)
{
    return index == 0 ? "Good Mix" : index == 1 ? "Bad Mix" : nullptr;
}

// Once as many switch-ons as wanted are counted: a good mix when all came from
// the first matchCount gizmos, a bad one otherwise.
void GizHack_MixerPuzzle::Counted(int32_t i)
{
    if (static_cast<uint32_t>(i) < matchCount)
        ++progressCount;
    // With matchCount 2 and gizmos A, B, C: B then A makes 2 of 2, a good mix; C then A makes 1 of
    // 2, a bad one. The test is for equality, so later switch-ons leave the verdict alone.
    if (firedCount == matchCount)
        outputBits |= progressCount == firedCount ? 1u : 2u;
}

const char* GizHack_SequencePuzzle::GetOutputName(int32_t index)
{
    return index == 0 ? "Correct Order" : index == 1 ? "Wrong Order" : nullptr;
}

void GizHack_SequencePuzzle::Counted(int32_t i)
{
    // progressCount is the index of the gizmo expected next; any other gizmo raises firedCount
    // only, and the two drift apart.
    if (static_cast<uint32_t>(i) == progressCount)
        progressCount = static_cast<uint32_t>(i) + 1;
    if (firedCount == matchCount && firedCount == progressCount)
        outputBits |= 1;
    // A slip is reported only once wrongCount switch-ons are reached. With a count of 3, B, B, A
    // leaves progress at 1 against 3 fired, and the bit is set at the third.
    if (firedCount >= wrongCount && progressCount < firedCount)
        outputBits |= 2;
}

void GizHackManager::PostUpdate(WorldInfo* level, float frameTime)
{
    ForEachHack(this, [&](GizHack* h) {
        if (h->flags & kGizmoActive)
            h->Evaluate(level, frameTime);
    });
}

void GizHackManager::Draw(WorldInfo* level, float frameTime)
{
    ForEachHack(this, [&](GizHack* h) {
        if (h->flags & kGizmoActive)
            h->Draw(level, frameTime);
    });
}

void GizHackManager::ResolveLinks(WorldInfo* level)
{
    ForEachHack(this, [&](GizHack* h) { h->Prepare(level); });
}

GizmoProgress* GizHackManager::CreateProgress(WorldInfo*)
{
    if (!gizmos.count)
        return nullptr;
    // One item with one bit per puzzle. The bits go by list position, so saving and loading must
    // meet the puzzles in the same order.
    auto* progress = new GizmoProgress(1);
    progress->items[0]->AllocBits(static_cast<int32_t>(gizmos.count));
    return progress;
}

void GizHackManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 1)
        return;
    progress->items[0]->SetAll(1);
    int32_t i = 0;
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        progress->items[0]->SetBit(i++, (g->flags & kGizmoActive) ? 1 : 0);
}

void GizHackManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    for (GizmoBase* g = gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g), ++i) {
        // Reset switches the puzzle on and makes it visible, which is the state it keeps when
        // there is no progress.
        g->Reset(level);
        // Written directly: restoring does not restart a puzzle.
        if (progress && progress->count >= 1)
            g->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
    }
}

GizmoBase* GizHackManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    // Null outside the reader, so a creation asked for elsewhere yields no gizmo.
    return gPending ? gPending() : nullptr;
}

void GizHack_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    if (progress && progress->count >= 1)
        progress->items[0]->SetAll(1);
}

GizmoManager* GizHackManager_Create(WorldInfo*) { return new (std::nothrow) GizHackManager(); }

void GizHack_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizHack", "", GizHackManager_Create);
    descriptor->spare = 0;
    descriptor->hooks.resetProgress = GizHack_SetProgressDefaults;
    descriptor->hooks.flags = 0;
    gGizHackType = static_cast<int32_t>(typeIndex);
}

void GizHackManager_LoadHacks(GizmoManager* manager, WorldInfo* level, const char* text)
{
    if (!manager || !level || !text || !text[0])
        return;
    // The text's own length: the parser never reads past the end of a shorter text.
    const size_t length = std::strlen(text);
    RyParser* parser =
        RyParOpenMem("gizhack", const_cast<char*>(text), static_cast<uint32_t>(length < 65535 ? length : 65535));
    if (!parser)
        return;
    // The handler is set without naming a parser, so the earlier one is kept and put back once
    // reading ends.
    const RyParHandler previous = RyParSetUnknownHandler(nullptr);
    bool inBlock = false;
    GizHack* current = nullptr;
    char keyword[kWordSize];
    char word[kWordSize];
    while (RyParNextLine(parser) > 0) {
        if (!RyParReadWord(parser, keyword, sizeof keyword))
            continue;
        if (!inBlock) {
            inBlock = Is(keyword, "gizhack_start");
            current = nullptr;
        } else if (Is(keyword, "gizhack_end")) {
            inBlock = false;
        } else if (!current) {
            // Until a type line has made a puzzle, the block's other lines are dropped, including
            // a name that comes too early.
            if (!Is(keyword, "type") || !RyParReadWord(parser, word, sizeof word))
                continue;
            gPending = nullptr;
            for (const GizHackTypeRow* row = gTypeTable; row && row->construct; ++row)
                if (Is(row->word, word)) {
                    gPending = row->construct;
                    break;
                }
            if (gPending)
                current = dynamic_cast<GizHack*>(GizmoManager::CreateGizmo(manager, level, kZero, 0, 1));
            // Cleared again so that no later creation can reuse this constructor.
            gPending = nullptr;
        } else if (Is(keyword, "name")) {
            if (RyParReadWord(parser, word, sizeof word)) {
                // The word buffer is larger than the name field, so the fixed-size copy stays
                // inside it; a longer name is cut and terminated below.
                std::memcpy(current->name, word, sizeof current->name - 1);
                current->name[sizeof current->name - 1] = 0;
            }
        } else {
            // The result is ignored: an unknown keyword is skipped without ending the block.
            current->ParseKeyword(level, parser, keyword);
        }
    }
    RyParCloseFile(parser);
    RyParSetUnknownHandler(previous);
}
