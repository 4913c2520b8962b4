/*
 * Keeps named float values, the messages, and shows the defined ones to the gizmo system as gizmos
 * whose outputs test the value. Messages with scope 0 sit in the global list of one lazily made
 * system; other scopes go into the list of the level's message manager. A scope is a plain key,
 * such as a level's address or a script context. Definitions have to be parsed before EndLoad
 * runs, since that is where the gizmos are made. Progress stores values by list position, so
 * saving and loading rely on the same message order.
 */
#include "game/gizmos/GizmoMessages.h"

#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "ry2api/rycore/ryparse.h"
#include "ry2api/rycore/rystring.h"

#include <cstdio>
#include <cstring>
#include <new>

// Stays -1 until the type is registered; level lookups use it to find the message manager.
int32_t gMessageGizmoType = -1;

namespace {
KUBOMessageSys* gMessageSys = nullptr;

GizmoManager* CreateMessageManager(WorldInfo*) { return new (std::nothrow) GizmoAIMessageManager(); }

void ResetMessageProgress(WorldInfo*, GizmoProgress* progress)
{
    if (progress && progress->count > 0 && progress->items[0])
        progress->items[0]->Fill(0);
}

CSListHeader<KUBOMessage>* LevelList(WorldInfo* level)
{
    GizmoAIMessageManager* manager = KUBOMessageSys_LevelManager(level);
    return manager ? &manager->messages : nullptr;
}

// Accepts a null list as empty. The next link is read before the visit, so the visitor may unlink
// and delete the message it is given.
template <typename Visit>
void ForEachMessage(CSListHeader<KUBOMessage>* list, Visit visit)
{
    for (KUBOMessage* m = list ? list->First() : nullptr; m;) {
        KUBOMessage* next = CSListHeader<KUBOMessage>::Next(m);
        visit(m);
        m = next;
    }
}

void DeleteWhere(CSListHeader<KUBOMessage>* list, bool (*doomed)(KUBOMessage*, uintptr_t), uintptr_t key)
{
    ForEachMessage(list, [&](KUBOMessage* m) {
        if (doomed(m, key)) {
            list->Unlink(m);
            delete m;
        }
    });
}
} // namespace

void MessageGizmo_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Message", "msg_", CreateMessageManager);
    descriptor->hooks.resetProgress = ResetMessageProgress;
    gMessageGizmoType = static_cast<int32_t>(typeIndex);
}

// The cast holds because the registered index belongs to the type whose factory builds this
// manager.
GizmoAIMessageManager* KUBOMessageSys_LevelManager(WorldInfo* level)
{
    return static_cast<GizmoAIMessageManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gMessageGizmoType));
}

// The manager owns its messages, while gizmos only point at them. The head is read afresh on each
// pass because the previous one has just been unlinked.
GizmoAIMessageManager::~GizmoAIMessageManager()
{
    while (KUBOMessage* m = messages.First()) {
        messages.Unlink(m);
        delete m;
    }
    TearDown();
}

// Returns null for an empty list, so callers must accept having no progress. Otherwise one item
// holds a float for each message.
GizmoProgress* GizmoAIMessageManager::CreateProgress(WorldInfo*)
{
    if (!messages.count)
        return nullptr;
    auto* progress = new (std::nothrow) GizmoProgress(1);
    if (progress && progress->count == 1 && progress->items[0])
        progress->items[0]->AllocFloats(static_cast<int32_t>(messages.count));
    return progress;
}

void GizmoAIMessageManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 1 || !progress->items[0])
        return;
    GizmoProgressItem* values = progress->items[0];
    // Clears slots that no current message fills, so they don't keep values from an earlier save.
    values->Fill(0);
    int32_t i = 0;
    ForEachMessage(&messages, [&](KUBOMessage* m) { values->SetFloat(i++, m->value); });
}

void GizmoAIMessageManager::LoadProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 1 || !progress->items[0])
        return;
    GizmoProgressItem* values = progress->items[0];
    int32_t i = 0;
    ForEachMessage(&messages, [&](KUBOMessage* m) {
        // Permanent and keep-value messages hold on to their current value. Messages beyond the
        // stored count, such as ones added after the progress was created, are left alone too.
        if (!(m->flags & (kMessagePermanent | kMessageKeepValue)) && i < values->count)
            m->value = values->GetFloat(i);
        // Advances for skipped messages as well, to match the slots written by saving: if the
        // second of three messages keeps its value, the third still reads slot 2.
        ++i;
    });
}

void GizmoAIMessageManager::EndLoad(WorldInfo* level)
{
    const uintptr_t levelKey = reinterpret_cast<uintptr_t>(level);
    auto makeGizmo = [&](KUBOMessage* m) {
        // Only defined messages that are global or keyed to this level get a gizmo; those keyed to
        // a script context don't.
        if (!(m->flags & kMessageDefined) || (m->scope != 0 && m->scope != levelKey))
            return;
        auto* g = static_cast<GizmoAIMessage*>(CreateGizmo(this, level, nullptr, 0, 0));
        if (!g)
            return;
        g->message = m;
        g->flags |= kGizmoReferenceable;
        char base[64];
        // A level message "Door" becomes "msg_Level.Door" and a global one "msg_Door". The extra
        // scope test keeps a null level, whose key is also 0, from marking globals as level
        // messages.
        std::snprintf(base, sizeof base, "msg_%s%s", m->scope == levelKey && m->scope ? "Level." : "", m->name);
        base[31] = 0;
        if (!GizmoSys_MakeUniqueName(gizmoSys, "msg_", base, g->name, sizeof g->name))
            g->name[0] = 0;
    };
    // Skipped when this manager is itself the global one, as its list would otherwise be walked
    // twice.
    if (KUBOMessageSys* sys = KUBOMessageSys::Get(); sys && &sys->globals != this)
        ForEachMessage(&sys->globals.messages, makeGizmo);
    ForEachMessage(&messages, makeGizmo);
}

GizmoBase* GizmoAIMessageManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoAIMessage();
}

GizmoBase* GizmoAIMessageManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                             uint16_t angleY, uint16_t, int32_t)
{
    auto* g = static_cast<GizmoAIMessage*>(CreateGizmo(this, level, position, angleY, 0));
    // The clone shares the source's message, so a change of value shows on both.
    if (g && from)
        g->message = static_cast<GizmoAIMessage*>(from)->message;
    return g;
}

int32_t GizmoAIMessage::GetNumOutputs() { return message ? message->outputCount : 0; }

uint32_t GizmoAIMessage::GetOutput(int32_t index, int32_t)
{
    if (!message || index < 0 || index > 7)
        return 0;
    // The match is exact: with an output of 2, a value of 2.0 gives 1 and 2.5 gives 0.
    return message->value == static_cast<float>(message->outputs[index]) ? 1 : 0;
}

const char* GizmoAIMessage::GetOutputName(int32_t index)
{
    // One shared buffer: a caller copies the first name before asking for another.
    static char text[16];
    if (!message || index < 0 || index > 7)
        return nullptr;
    std::snprintf(text, sizeof text, "%d", message->outputs[index]);
    return text;
}

KUBOMessageSys* KUBOMessageSys::Get()
{
    if (!gMessageSys)
        gMessageSys = new (std::nothrow) KUBOMessageSys();
    return gMessageSys;
}

void KUBOMessageSys_Destroy()
{
    delete gMessageSys;
    gMessageSys = nullptr;
}

KUBOMessage* KUBOMessageSys::FindOrCreateMessage(KUBOMessageSys* sys, WorldInfo* level, const char* name,
                                                 uintptr_t scope, KUBOMessage* existing)
{
    // A caller's cached message wins before any other argument is checked, which spares the
    // search.
    if (existing)
        return existing;
    if (!name || !sys)
        return nullptr;
    Gizmo_AssertGameThread();
    CSListHeader<KUBOMessage>* list = scope == 0 ? &sys->globals.messages : LevelList(level);
    if (!list)
        return nullptr;
    char cut[32];
    // The name is cut before the search so that an overlong one compares equal to its stored,
    // equally cut form instead of adding a duplicate on each call.
    RyStrNCpy(cut, name, sizeof cut);
    for (KUBOMessage* m = list->First(); m; m = CSListHeader<KUBOMessage>::Next(m))
        if (m->scope == scope && RyStrICmp(m->name, cut) == 0)
            return m;
    auto* m = new (std::nothrow) KUBOMessage();
    if (!m)
        return nullptr;
    std::memcpy(m->name, cut, sizeof cut);
    m->scope = scope;
    list->Append(m);
    return m;
}

KUBOMessage* KUBOMessageSys::SetMessageValue(KUBOMessageSys* sys, WorldInfo* level, const char* name,
                                             uintptr_t scope, float value, KUBOMessage* existing)
{
    KUBOMessage* m = FindOrCreateMessage(sys, level, name, scope, existing);
    if (m)
        m->value = value;
    return m;
}

// Returns a pointer into the given name, past its prefix, and not a copy. "Level.Door" yields
// "Door" with the level's address as scope. Null means that there was no name or that the prefix
// needs a context the caller lacks; in the latter case the scope is left unwritten.
const char* KUBOMessageSys::ParseScope(KUBOMessageSys*, WorldInfo* level, const char* name, uintptr_t* scope,
                                       uintptr_t ownerContext, uintptr_t scriptContext)
{
    if (!name) {
        if (scope)
            *scope = 0;
        return nullptr;
    }
    struct Prefix {
        const char* text;
        int32_t length;
    };
    static const Prefix kPrefixes[] = {{"Level.", 6}, {"My.", 3}, {"Area.", 5}, {"Opponent.", 9}};
    for (int32_t i = 0; i < 4; ++i) {
        const char* at = RyStrIStr(name, kPrefixes[i].text);
        if (!at)
            continue;
        uintptr_t key = 0;
        switch (i) {
        case 0:
            if (!level)
                return nullptr;
            key = reinterpret_cast<uintptr_t>(level);
            break;
        case 1:
            if (!ownerContext)
                return nullptr;
            key = ownerContext;
            break;
        case 2:
            if (!level)
                return nullptr;
            // The key stays 0, so "Area.Door" and plain "Door" name the same global message,
            // though the prefix still requires a level.
            break;
        default:
            key = scriptContext ? GizmoWorld_OpponentContext(scriptContext) : 0;
            if (!key)
                return nullptr;
            break;
        }
        if (scope)
            *scope = key;
        return at + kPrefixes[i].length;
    }
    if (scope)
        *scope = 0;
    return name;
}

void KUBOMessageSys::DefineMessage(KUBOMessageSys* sys, WorldInfo* level, RyParser* parser)
{
    if (!sys || !parser || RyParNextWord(parser) <= 0)
        return;
    const uintptr_t scope = reinterpret_cast<uintptr_t>(level);
    KUBOMessage* m = FindOrCreateMessage(sys, level, parser->word, scope, nullptr);
    if (!m)
        return;
    m->flags |= kMessageDefined;
    m->scope = scope;
    while (RyParNextWord(parser) > 0) {
        const char* output = RyStrIStr(parser->word, "output");
        if (!output)
            continue;
        // "output3" gives 3. A negative number wraps to a large unsigned one and fails the range
        // test below.
        const uint32_t index = static_cast<uint32_t>(RyStrToInt(output + 6));
        if (RyParNextWord(parser) <= 0)
            break;
        // Tested after the value word has been consumed, so a rejected output takes its value with
        // it.
        if (index > 7)
            continue;
        m->outputs[index] = static_cast<int8_t>(RyStrToInt(parser->word));
        // The count is the highest index plus one, whatever the order: output2 followed by output0
        // leaves it at 3.
        if (static_cast<int32_t>(index) + 1 > m->outputCount)
            m->outputCount = static_cast<int8_t>(index + 1);
    }
}

void KUBOMessageSys::RemoveTransientMessages(KUBOMessageSys* sys)
{
    if (!sys)
        return;
    Gizmo_AssertGameThread();
    DeleteWhere(&sys->globals.messages, [](KUBOMessage* m, uintptr_t) { return !(m->flags & kMessagePermanent); }, 0);
}

void KUBOMessageSys::ResetAllValues()
{
    auto zero = [](KUBOMessage* m) { m->value = 0.0f; };
    // Reads the pointer directly, because Get would create the system merely to reset nothing.
    if (gMessageSys)
        ForEachMessage(&gMessageSys->globals.messages, zero);
    ForEachMessage(LevelList(GizmoWorld_CurrentLevel()), zero);
}

void KUBOMessageSys::DeleteScope(KUBOMessageSys* sys, WorldInfo* level, uintptr_t scope)
{
    if (!sys)
        return;
    auto inScope = [](KUBOMessage* m, uintptr_t key) { return m->scope == key; };
    DeleteWhere(&sys->globals.messages, inScope, scope);
    if (CSListHeader<KUBOMessage>* list = LevelList(level))
        DeleteWhere(list, inScope, scope);
}

void KUBOMessageSys::ResetScriptScopes(KUBOMessageSys* sys, WorldInfo* level)
{
    if (!sys || !level)
        return;
    for (int32_t i = 0; i < 32; ++i) {
        const uintptr_t context = GizmoWorld_LevelScriptContext(level, i);
        if (!context)
            continue;
        // Only messages keyed to this script context are zeroed; they stay in their lists, so
        // pointers to them remain valid.
        auto zero = [&](KUBOMessage* m) {
            if (m->scope == context)
                m->value = 0.0f;
        };
        ForEachMessage(&sys->globals.messages, zero);
        ForEachMessage(LevelList(level), zero);
    }
}
