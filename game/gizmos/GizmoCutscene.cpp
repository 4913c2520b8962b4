/*
 * Plays the level's cutscenes as clips of a gizmo and reports chosen frames as outputs. Requests
 * only add commands to a gizmo's queue; the manager's update steps the active gizmos, which take
 * the front command when the present clip allows it, start the level's cutscene for that
 * definition and then work out the events. The playing cutscene and its command are set and
 * cleared together, and a command belongs to the queue until it becomes the current one. Progress
 * is kept in parallel columns with one row for each clip gizmo, in the order of the manager's
 * list.
 */
#include "game/gizmos/GizmoCutscene.h"

#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/cutscenes/CutscenePlay.h"
#include "game/cutscenes/CutsceneTable.h"
#include "game/cutscenes/LevelCutscene.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "gameapi/cutscene/CutScenePlayer.h"
#include "gameapi/cutscene/SceneAnimInstance.h"
#include "gameapi/levels/LevelEditor.h"
#include "gameapi/framework/GameFramework.h"
#include "ry2api/rycore/ryrandom.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <new>

int32_t gGizmoCutsceneType = -1;

namespace {
// The clips are definitions of the cutscene table; what plays is the level's cutscene of one.
CutsceneDef* Def(void* d) { return static_cast<CutsceneDef*>(d); }
LevelCutscene* Scene(void* cs) { return static_cast<LevelCutscene*>(cs); }
SceneAnimInstance* Instance(void* cs) { return cs ? Scene(cs)->instance : nullptr; }

const char* DefName(void* def) { return def && Def(def)->name ? Def(def)->name : ""; }
const char* DefLevelName(void* def)
{
    const LevelRecord* level = def ? Level_FindByIndex(Def(def)->level) : nullptr;
    return level ? level->name : "";
}
void* LevelCutsceneOf(WorldInfo* level, void* def)
{
    LevelCutsceneSet* set = level ? level->cutscenes : nullptr;
    for (int32_t i = 0; set && i < set->count; ++i)
        if (set->objects[i]->def == def)
            return set->objects[i];
    return nullptr;
}
void* DefinitionOf(void* cs) { return cs ? Scene(cs)->def : nullptr; }
uint32_t* ObjectFlags(void* cs) { return Instance(cs) ? &Instance(cs)->state : nullptr; }
float CurrentFrame(void* cs) { return Instance(cs) ? Instance(cs)->time : 0.0f; }
float Length(void* cs) { return Instance(cs) ? Instance(cs)->frames : 0.0f; }
// All three times move together, so the jump leaves no span between the previous and the present
// frame.
void SetFrame(void* cs, float frame)
{
    if (SceneAnimInstance* i = Instance(cs))
        i->time = i->evaluatedTime = i->previousTime = frame;
}
// The flag word of the cutscene's scene in the framework's scene table; null without one.
uint32_t* SceneFlags(void* cs)
{
    SceneAnimInstance* i = Instance(cs);
    SceneSlot* slot = i ? SceneTable_GetSlotState(&gLevelEditor, i->sceneSlot) : nullptr;
    return slot && slot->state != kSceneSlotFree ? &slot->flags : nullptr;
}
// Played at the matrix, or in world space (null).
void PlaceAt(void* cs, const float* matrix)
{
    SceneAnimInstance* i = Instance(cs);
    if (!i)
        return;
    if (!matrix) {
        i->state &= ~(kSceneAnimPlaced | CUTSCENE_USE_ORIGIN);
        return;
    }
    std::memcpy(i->origin, matrix, sizeof i->origin);
    i->state |= kSceneAnimPlaced | CUTSCENE_USE_ORIGIN;
}
// Started through the cutscene system, handing over from the previous clip; the new state shows the same frame.
void StartScene(void* cs, void* previous)
{
    LevelCutscene* c = Scene(cs);
    if (!c)
        return;
    // The blend source has to be in place before the start; a previous clip without an instance
    // leaves the field as it was.
    if (previous && Instance(previous))
        c->blendSource = Instance(previous);
    Cutscene_Start(gCurrentWorld, c);
    if (c->instance)
        c->instance->state &= ~kSceneAnimStarted;
    Cutscene_Update(gCurrentWorld, 1);
}
void StopScene(void* cs)
{
    if (!cs)
        return;
    Cutscene_Release(Scene(cs));
    Cutscene_Update(gCurrentWorld, 1);
}
bool Finished(void* cs)
{
    uint32_t* f = ObjectFlags(cs);
    return f && (*f & kCutsceneObjectFinished);
}
// After a start or a stop: the ended cutscenes are released and the level's cutscene state is taken again.
void Refresh(WorldInfo* level)
{
    Cutscene_FinishEnded(level);
    Cutscene_Update(level, 1);
}

// Deletes the waiting commands of one mode and keeps the others in order. The current command is
// not in the queue and is unaffected.
void DropQueued(GizmoCutscene* g, int32_t mode)
{
    auto& q = g->queue;
    for (auto it = q.begin(); it != q.end();) {
        if ((*it)->mode == mode) {
            delete *it;
            it = q.erase(it);
        } else {
            ++it;
        }
    }
}

// If the allocation fails, the request is dropped and the queue stays as it was.
void Queue(GizmoCutscene* g, int32_t clip, float frame, int32_t mode)
{
    if (auto* c = new (std::nothrow) CutsceneCommand{clip, frame, mode})
        g->queue.push_back(c);
}

void ClearQueue(GizmoCutscene* g)
{
    for (CutsceneCommand* c : g->queue)
        delete c;
    g->queue.clear();
}

void Place(GizmoCutscene* g)
{
    if (!g->playing)
        return;
    // Option bit 0 plays the clip in world space; otherwise it follows the gizmo's matrix.
    if (g->options & 1) {
        PlaceAt(g->playing, nullptr);
        return;
    }
    float matrix[16];
    g->GetMatrix(matrix);
    PlaceAt(g->playing, matrix);
}

// Works out the outputs of the current clip's events; events of other clips keep their state. With
// an event at frame 10, frame 9.5 gives 0 and frame 10 gives 1, and a finished clip fires all its
// events. An output falls back to 0 when the clip starts over.
void EventPass(GizmoCutscene* g)
{
    if (!g->current)
        return;
    const float frame = CurrentFrame(g->playing);
    const bool finished = Finished(g->playing);
    for (CutsceneEvent& e : g->events) {
        if (e.clip < 0 || e.clip != g->current->clip)
            continue;
        const uint32_t was = e.fired;
        e.fired = (frame >= static_cast<float>(e.frame) || finished) ? 1 : 0;
        // Only the change from 0 to 1 counts, and when several events fire in one pass the highest
        // slot is remembered.
        if (!was && e.fired)
            g->lastEvent = &e;
    }
}

// Keeps at most the given number of characters, so out must have room for one more for the
// terminator. A failed read gives an empty text.
void ReadText(char* out, int32_t keep)
{
    char text[32];
    if (!GizmoFile_ReadString(text))
        text[0] = 0;
    std::snprintf(out, static_cast<size_t>(keep) + 1, "%.*s", keep, text);
}

GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoCutsceneManager(); }

// Visits clip gizmos in list order and skips other gizmos. The progress methods count rows along
// this walk, so all of them must use it.
template <typename Visit>
void ForEachClip(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* c = dynamic_cast<GizmoCutscene*>(g))
            visit(c);
}
} // namespace

void* GizmoCutscene_FindDefinition(WorldInfo* level, const char* name, const char* levelName)
{
    if (!name || !name[0])
        return nullptr;
    CutsceneDef* d = nullptr;
    if (levelName && levelName[0]) {
        char joined[160];
        // A joined name that does not fit is not looked up at all, since a cut one could match a
        // different cutscene.
        if (std::snprintf(joined, sizeof joined, "%s|%s", levelName, name) < static_cast<int>(sizeof joined))
            d = Cutscene_FindByName(joined);
    } else {
        d = Cutscene_FindByName(name);
    }
    if (!d)
        return nullptr;
    // A clip gizmo plays object cutscenes, and those of its own level.
    const int32_t index = level ? level->levelIndex : -1;
    return (d->flags & kCutsceneDefObject) || d->level == index || d->level < 0 ? d : nullptr;
}

GizmoCutscene::GizmoCutscene()
{
    for (uint32_t k = 0; k < 8; ++k) {
        std::snprintf(events[k].name, sizeof events[k].name, "event_%u", k);
        events[k].clip = -1;
        events[k].frame = 1;
        events[k].fired = 0;
    }
}

// The command objects are owned here; the playing cutscene comes from the level's set and is not
// deleted.
GizmoCutscene::~GizmoCutscene()
{
    delete current;
    ClearQueue(this);
}

// Counts up to the last slot in use, so output numbers stay equal to slot numbers: with clips on
// slots 0 and 5 the result is 6.
int32_t GizmoCutscene::GetNumOutputs()
{
    for (int32_t k = 7; k >= 0; --k)
        if (events[k].clip >= 0)
            return k + 1;
    return 0;
}

uint32_t GizmoCutscene::GetOutput(int32_t index, int32_t) { return index >= 0 && index < 8 ? events[index].fired : 0; }

const char* GizmoCutscene::GetOutputName(int32_t index) { return index >= 0 && index < 8 ? events[index].name : nullptr; }

void GizmoCutscene::SetActive(int32_t on)
{
    const uint32_t before = flags & kGizmoActive;
    SetFlag(kGizmoActive, on);
    // Setting the same state again must not restart a running clip, so only a real change resets.
    if ((flags & kGizmoActive) != before)
        Reset(GizmoWorld_CurrentLevel());
}

// Returns the gizmo to its start: nothing plays, and an active gizmo outside a pause gets clip 0
// queued. The clip starts in a later update, not here.
void GizmoCutscene::Reset(WorldInfo* level)
{
    GizmoCutscene_Stop(this, level);
    lastEvent = nullptr;
    ClearQueue(this);
    const bool paused = gGameFramework && gGameFramework->frame.paused != 0;
    if ((flags & kGizmoActive) && !paused)
        GizmoCutscene_QueueClip(this, 0, -1, 1);
}

// Reads the fields in the order SaveData writes them. Both names of a clip are read before it is
// judged, so an unknown or repeated clip is skipped without losing the place in the file. Clip
// numbers index the resulting sorted list.
bool GizmoCutscene::LoadData(WorldInfo* level, int32_t version)
{
    clips.clear();
    const int32_t count = GizmoFile_ReadU8();
    for (int32_t i = 0; i < count && !GizmoFile_Overrun(); ++i) {
        char first[32], second[32];
        if (!GizmoFile_ReadString(first))
            first[0] = 0;
        if (!GizmoFile_ReadString(second))
            second[0] = 0;
        void* def = GizmoCutscene_FindDefinition(level, first, second);
        if (!def || std::find(clips.begin(), clips.end(), def) != clips.end())
            continue;
        clips.push_back(def);
        // In the cutscene table's order.
        std::stable_sort(clips.begin(), clips.end(), [](void* a, void* b) { return Def(a)->index < Def(b)->index; });
    }
    options = (GizmoFile_ReadS8() & 1) ? 1u : 0u;
    for (CutsceneEvent& e : events) {
        ReadText(e.name, 15);
        e.clip = GizmoFile_ReadS32();
        e.frame = GizmoFile_ReadU32();
        e.fired = 0;
    }
    // The version is tested first, so that no byte is consumed from an older file that does not
    // hold this option.
    if (version >= 1 && (GizmoFile_ReadS8() & 1))
        options |= 2;
    if (version >= 2 && (GizmoFile_ReadS8() & 1))
        options |= 4;
    return true;
}

bool GizmoCutscene::SaveData(WorldInfo*)
{
    // The count is one byte, so it and the loop below share the limit of 255; otherwise the reader
    // would take surplus names for the fields that follow.
    GizmoFile_WriteU8(static_cast<uint8_t>(std::min<size_t>(clips.size(), 255)));
    for (size_t i = 0; i < clips.size() && i < 255; ++i) {
        GizmoFile_WriteString(DefName(clips[i]));
        GizmoFile_WriteString(DefLevelName(clips[i]));
    }
    GizmoFile_WriteS8(options & 1 ? 1 : 0);
    for (const CutsceneEvent& e : events) {
        GizmoFile_WriteString(e.name);
        GizmoFile_WriteS32(e.clip);
        GizmoFile_WriteU32(e.frame);
    }
    GizmoFile_WriteS8(options & 2 ? 1 : 0);
    GizmoFile_WriteS8(options & 4 ? 1 : 0);
    return true;
}

void GizmoCutscene::SetPosition(const float* at)
{
    GizmoBase::SetPosition(at);
    // A clip already playing moves along with the gizmo.
    Place(this);
}

// Ends the playing clip and frees its command. Waiting commands and event states remain; Reset
// clears the queue itself.
void GizmoCutscene_Stop(GizmoCutscene* g, WorldInfo* level)
{
    if (!g->playing)
        return;
    StopScene(g->playing);
    Refresh(level);
    delete g->current;
    g->current = nullptr;
    g->playing = nullptr;
}

// Replaces waiting commands of modes 1 and 2, while those of mode 0 stay ahead. A valid transition
// is queued first in mode 0, which must play to its end: clip 2 with transition 1 plays clip 1 in
// full and then clip 2. A transition of -1 means none.
void GizmoCutscene_QueueClip(GizmoCutscene* g, int32_t clip, int32_t transition, int32_t mode)
{
    if (!g || clip < 0 || clip >= static_cast<int32_t>(g->clips.size()))
        return;
    const auto n = static_cast<int32_t>(g->clips.size());
    DropQueued(g, 1);
    DropQueued(g, 2);
    if (transition >= 0 && transition < n)
        Queue(g, transition, 0.0f, 0);
    Queue(g, clip, 0.0f, mode);
}

// Queues a clip without a transition, to begin at the given frame. A clip number out of range is
// ignored, which LoadProgress relies on for rows saved without a clip.
void GizmoCutscene_PlayFrom(GizmoCutscene* g, int32_t clip, float frame, int32_t mode)
{
    if (!g || clip < 0 || clip >= static_cast<int32_t>(g->clips.size()))
        return;
    DropQueued(g, 1);
    DropQueued(g, 2);
    Queue(g, clip, frame, mode);
}

// Finds the first clip whose name ends in the text. For "open", "door_open" matches, but
// "door_open_open" does not, because its first occurrence is followed by more text. An empty text
// gives -1.
int32_t GizmoCutscene_FindClipByName(GizmoCutscene* g, const char* text)
{
    if (!g || !text)
        return -1;
    const size_t t = std::strlen(text);
    for (size_t i = 0; i < g->clips.size(); ++i) {
        const char* name = DefName(g->clips[i]);
        // The first occurrence of the text must reach the name's end.
        for (const char* at = name; *at; ++at)
            if (RyStrNICmp(at, text, static_cast<int32_t>(t)) == 0) {
                if (std::strlen(at) == t)
                    return static_cast<int32_t>(i);
                break;
            }
    }
    return -1;
}

// Compares definitions by address, unlike GizmoCutscene_OwnsCutscene, which compares names and so
// also accepts another definition of the same name.
int32_t GizmoCutscene_UsesDefinition(GizmoManager* m, void* def)
{
    int32_t uses = 0;
    ForEachClip(m, [&](GizmoCutscene* g) {
        uses |= std::find(g->clips.begin(), g->clips.end(), def) != g->clips.end() ? 1 : 0;
    });
    return uses;
}

int32_t GizmoCutscene_OwnsCutscene(GizmoManager* m, void* cutscene)
{
    void* def = DefinitionOf(cutscene);
    const char* name = def ? Def(def)->name : nullptr;
    if (!name)
        return 0;
    int32_t owns = 0;
    ForEachClip(m, [&](GizmoCutscene* g) {
        for (void* clip : g->clips) {
            const char* clipName = clip ? Def(clip)->name : nullptr;
            owns |= clipName && RyStrICmp(name, clipName) == 0 ? 1 : 0;
        }
    });
    return owns;
}

void GizmoCutscene_ShowScenes(GizmoCutscene* g, int32_t on)
{
    constexpr uint32_t kShown = 1u | 8u;
    WorldInfo* level = g && g->manager ? GizmoManager_GetLevel(g->manager) : nullptr;
    // A null gizmo loops over an empty list; otherwise this is a copy of the clip list.
    for (void* clip : g ? g->clips : std::vector<void*>{}) {
        void* cutscene = LevelCutsceneOf(level, clip);
        if (uint32_t* flags = cutscene ? SceneFlags(cutscene) : nullptr)
            *flags = on ? (*flags | kShown) : (*flags & ~kShown);
    }
}

// Each output pointer may be null. On a result of 0 nothing is written.
int32_t GizmoCutscene_GetClipTransform(GizmoCutscene* g, float* matrix, float* value, float* scale)
{
    // The clip's object is its scene's camera: its lens matrix, focal length and the cutscene's near clip.
    SceneAnimInstance* i = g ? Instance(g->playing) : nullptr;
    if (!i || i->sceneSlot < 0)
        return 0;
    if (matrix)
        std::memcpy(matrix, i->cameraLens.matrix, sizeof i->cameraLens.matrix);
    if (value)
        *value = i->cameraLens.focalLength;
    const float s = Scene(g->playing)->nearClip;
    // A near clip of zero or less leaves the caller's value, so the caller should set a default
    // beforehand.
    if (scale && s > 0.0f)
        *scale = s;
    return 1;
}

// One step of a gizmo: the events are worked out, then the front command is started if it need not
// wait. At most one command is taken in each call.
void GizmoCutscene_Update(GizmoCutscene* g, WorldInfo* level)
{
    if (uint32_t* f = ObjectFlags(g->playing))
        *f &= ~kCutsceneObjectBit2;
    EventPass(g);
    if (g->queue.empty()) {
        if (g->playing && Finished(g->playing))
            *ObjectFlags(g->playing) |= kCutsceneObjectDone;
        return;
    }
    CutsceneCommand* next = g->queue.front();
    // An unfinished clip holds the queue if it is in mode 0, or if the next command is in mode 2.
    // A mode 1 command therefore cuts into a clip of mode 1 or 2 at once.
    if (g->playing && !Finished(g->playing) && ((g->current && g->current->mode == 0) || next->mode == 2))
        return;
    void* def = g->clips[static_cast<size_t>(next->clip)];
    const bool same = !g->playing ||
                      RyStrICmp(DefName(DefinitionOf(g->playing)), DefName(def)) == 0;
    // From here the command is out of the queue, so it must either become the current one or be
    // deleted.
    g->queue.erase(g->queue.begin());
    void* previous = nullptr;
    if (g->playing) {
        // The same clip is stopped before it starts again. A different one is only let go of, so
        // that it can serve as the blend source of the new clip.
        if (same) {
            GizmoCutscene_Stop(g, level);
        } else {
            previous = g->playing;
            delete g->current;
            g->current = nullptr;
            g->playing = nullptr;
        }
    }
    void* cs = LevelCutsceneOf(level, def);
    if (!cs) {
        delete next;
        return;
    }
    g->playing = cs;
    g->current = next;
    Place(g);
    StartScene(cs, same ? nullptr : previous);
    // Option bit 1 repeats the clip: a mode 2 copy waits for the end and queues itself anew when
    // it starts. Another command already waiting prevents the repeat.
    if ((next->mode == 1 || next->mode == 2) && g->queue.empty() && (g->options & 2))
        Queue(g, next->clip, 0.0f, 2);
    Refresh(level);
    if (next->startFrame > 1.0f)
        SetFrame(cs, next->startFrame);
    // Run again so that events already reached by the new clip fire in this same update: started
    // at frame 40, an event at frame 30 is set at once.
    EventPass(g);
}

void GizmoCutsceneManager::Update(WorldInfo* level, float)
{
    ForEachClip(this, [&](GizmoCutscene* g) {
        if (g->flags & kGizmoActive)
            GizmoCutscene_Update(g, level);
    });
}

// Builds the starting progress, or none without clip gizmos. The columns are clip, mode, frame,
// fired events, last event and active state; 255 in the fifth means no last event.
GizmoProgress* GizmoCutsceneManager::CreateProgress(WorldInfo* level)
{
    int32_t n = 0;
    ForEachClip(this, [&](GizmoCutscene*) { ++n; });
    if (!n)
        return nullptr;
    auto* p = new GizmoProgress(6);
    p->items[0]->AllocBytes(n);
    p->items[1]->AllocBytes(n);
    p->items[1]->Fill(1);
    p->items[2]->AllocFloats(n);
    p->items[3]->AllocBytes(n);
    p->items[4]->AllocBytes(n);
    p->items[4]->Fill(255);
    p->items[5]->AllocBits(n);
    p->items[5]->SetAll(1);
    int32_t i = 0;
    ForEachClip(this, [&](GizmoCutscene* g) {
        // Option bit 2 starts the first clip at a random frame within its length; without a level
        // cutscene the frame is not set.
        if ((g->options & 4) && !g->clips.empty())
            if (void* cs = LevelCutsceneOf(level, g->clips[0]))
                p->items[2]->SetFloat(i, RyRandFloat() * Length(cs));
        ++i;
    });
    return p;
}

void GizmoCutsceneManager::SaveProgress(WorldInfo*, GizmoProgress* p)
{
    if (!p || p->count < 6)
        return;
    int32_t i = 0;
    ForEachClip(this, [&](GizmoCutscene* g) {
        // A gizmo with no current clip stores 255 here and 3 as its mode.
        p->items[0]->SetByte(i, g->current ? static_cast<uint8_t>(g->current->clip) : 255);
        p->items[1]->SetByte(i, g->current ? static_cast<uint8_t>(g->current->mode) : 3);
        p->items[2]->SetFloat(i, g->current && g->playing ? CurrentFrame(g->playing) : 0.0f);
        uint8_t fired = 0;
        // One bit for each event slot: events 0 and 3 give 1 + 8 = 9.
        for (int32_t k = 0; k < 8; ++k)
            fired |= g->events[k].fired ? static_cast<uint8_t>(1 << k) : 0;
        p->items[3]->SetByte(i, fired);
        p->items[4]->SetByte(i, g->lastEvent ? static_cast<uint8_t>(g->lastEvent - g->events) : 255);
        p->items[5]->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        ++i;
    });
}

// Restores each row through the same queue as ordinary play, so the clip itself starts in a later
// update. Without usable progress the gizmos end up stopped with empty queues.
void GizmoCutsceneManager::LoadProgress(WorldInfo* level, GizmoProgress* p)
{
    int32_t i = 0;
    ForEachClip(this, [&](GizmoCutscene* g) {
        g->Reset(level);
        GizmoCutscene_Stop(g, level);
        // Reset may have queued clip 0, which must not play in place of the saved clip.
        ClearQueue(g);
        if (p && p->count >= 6) {
            // The flag is set directly, since SetActive would reset the gizmo again.
            g->SetFlag(kGizmoActive, p->items[5]->GetBit(i));
            GizmoCutscene_PlayFrom(g, p->items[0]->GetByte(i), p->items[2]->GetFloat(i), p->items[1]->GetByte(i));
            const uint8_t fired = p->items[3]->GetByte(i);
            // Restoring the fired states keeps events passed before the save from counting as new
            // when the clip resumes beyond them.
            for (int32_t k = 0; k < 8; ++k)
                g->events[k].fired = (fired >> k) & 1;
            const uint8_t last = p->items[4]->GetByte(i);
            g->lastEvent = last <= 7 ? &g->events[last] : nullptr;
        }
        ++i;
    });
}

GizmoBase* GizmoCutsceneManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoCutscene();
}

// Keeps the index under which the type was registered; until then it is -1.
void GizCutscene_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizCutscene", "", MakeManager);
    descriptor->hooks.flags = 0xC0;
    gGizmoCutsceneType = static_cast<int32_t>(typeIndex);
}
