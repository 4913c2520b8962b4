/*
 * Runs ledge pieces that join end to end into chains for characters to hang on. A loaded piece
 * knows its neighbours by list index or name; EndLoad turns these into pointers, drops links that
 * are not mutual and opens closed rings, and the walks along startNeighbour and endNeighbour rely
 * on that. ResolveKind maps a piece's key to a row of gLedgePieceTable, which holds its shape.
 * LoadProgress fills the table with drawable specials, so Draw shows nothing before it. Reset
 * rebuilds a piece's bounds after a move, but also makes it active and visible.
 */
#include "game/gizmos/GizmoLedge.h"
#include "game/characters/CharacterInstance.h"
#include "game/characters/Players.h"
#include "game/gizmos/GizmoLedgeHang.h"

#include "game/gizmos/GizmoAIGraph.h"
#include "game/gizmos/GizmoActiveVisibleProgress.h"
#include "game/gizmos/GizmoLedgeAI.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialHookup.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

namespace {
// The base length of the game's grid; the quarter-ledge values are 20 of them.
constexpr float kBaseLength = 0.00762f;
constexpr float kQuarter = 20.0f * kBaseLength;
constexpr float kBoundsMargin = 0.05f;
constexpr int32_t kPlayerSlots = 8;
} // namespace

// kind is an index into this table and ResolveKind falls back to row 2, so that row must stay the
// '2' piece. End points are local, before yaw. A digit key gives the length in steps of 0.0762:
// '4' runs from -0.1524 to 0.1524, which is 4 * 0.0762 = 0.3048.
LedgePieceKind gLedgePieceTable[kLedgePieceKinds] = {
    {"ledge_5", '8', true, {-0.3048f, 0, 0}, {0.3048f, 0, 0}, 0, 0, nullptr, nullptr},
    {"ledge_1", '4', true, {-kQuarter, 0, 0}, {kQuarter, 0, 0}, 0, 0, nullptr, nullptr},
    {"ledge_2", '2', true, {-0.0762f, 0, 0}, {0.0762f, 0, 0}, 0, 0, nullptr, nullptr},
    {"ledge_3", 'i', false, {-kQuarter, 0, 0}, {0, 0, -kQuarter}, 0x4000, 0x2000, nullptr, nullptr},
    {"ledge_4", 'o', false, {-kQuarter, 0, 0}, {0, 0, kQuarter}, 0xC000, 0x6000, nullptr, nullptr},
    {"ledge_6", 'e', true, {-0.03048f, 0, 0}, {0.03048f, 0, 0}, 0, 0, nullptr, nullptr},
    {"ledge_7", '3', true, {-0.1143f, 0, 0}, {0.1143f, 0, 0}, 0, 0, nullptr, nullptr},
    {"ledge_8", '1', true, {-0.0381f, 0, 0}, {0.0381f, 0, 0}, 0, 0, nullptr, nullptr},
};

int32_t GizmoLedge_TypeId = -1;

namespace {
// The next gizmo is read after f returns, so f must not take the current one out of the list.
template <typename F>
void ForEachLedge(GizmoManager* manager, F&& f)
{
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* l = dynamic_cast<GizmoLedge*>(g))
            f(l);
}

int32_t CountLedges(GizmoManager* manager)
{
    int32_t n = 0;
    ForEachLedge(manager, [&](GizmoLedge*) { ++n; });
    return n;
}

bool Shown(const GizmoLedge* l)
{
    return (l->flags & kGizmoActive) && (l->flags & kGizmoVisible);
}

// Reads an old fixed 8-byte name; the field holds 31 characters, so it always ends.
void ReadFixedName(char* destination)
{
    char raw[8] = {};
    GizmoFile_ReadBytes(raw, 8);
    std::memset(destination, 0, 32);
    std::memcpy(destination, raw, 8);
}

KuboSpecial* PieceSpecial(const GizmoLedge* l)
{
    const LedgePieceKind& k = l->Kind();
    return (l->ledgeFlags & LedgeFlag_Hot) ? k.hot : k.piece;
}

GizmoManager* LedgeManager(WorldInfo* level)
{
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    return GizmoLedge_TypeId >= 0 && sys ? GizmoSys_GetManager(sys, GizmoLedge_TypeId) : nullptr;
}

// The piece a player slot's character hangs on in the Ledge action.
GizmoBase* PlayerLedge(int32_t slot)
{
    const CharacterInstance* c = slot >= 0 && slot < kMaxPlayers ? PlayerSlots[slot] : nullptr;
    if (!c || gLedgeHangIds.ledgeAction == -1 || c->typeBlock.action.id != gLedgeHangIds.ledgeAction)
        return nullptr;
    return Gizmo_AsBase(c->actionGizmo);
}

// Players hanging on the piece, or on its whole chain.
int32_t CountHanging(GizmoLedge* ledge, bool chain)
{
    // Each player counts at most once. For a row A, B, C with players on A and C, asking B gives 0
    // without chain and 2 with it. Reaching the ledge again ends a walk.
    int32_t n = 0;
    for (int32_t slot = 0; slot < kPlayerSlots; ++slot) {
        GizmoBase* on = PlayerLedge(slot);
        if (!on)
            continue;
        if (on == ledge) {
            ++n;
            continue;
        }
        if (!chain)
            continue;
        bool found = false;
        for (GizmoLedge* p = ledge->startNeighbour; p && p != ledge && !found; p = p->startNeighbour)
            found = p == on;
        for (GizmoLedge* p = ledge->endNeighbour; p && p != ledge && !found; p = p->endNeighbour)
            found = p == on;
        n += found ? 1 : 0;
    }
    return n;
}

GizmoManager* MakeManager(WorldInfo*) { return new (std::nothrow) GizmoLedgeManager(); }
} // namespace

// An unknown key is itself rewritten to '2', so key and kind agree and a later save writes '2'.
void GizmoLedge::ResolveKind()
{
    for (int32_t i = 0; i < kLedgePieceKinds; ++i)
        if (gLedgePieceTable[i].key == static_cast<char>(key)) {
            kind = static_cast<uint8_t>(i);
            return;
        }
    kind = 2;
    key = '2';
}

void GizmoLedge::ToWorld(const float* local, float* out) const
{
    RyVecRotateY(out, local, angleY);
    out[0] += position[0];
    out[1] += position[1];
    out[2] += position[2];
}

uint32_t GizmoLedge::GetOutput(int32_t index, int32_t)
{
    if (!Shown(this))
        return 0;
    switch (index) {
    case 0: return 1;
    case 1: return CountHanging(this, false) >= 1 ? 1 : 0;
    case 2: return CountHanging(this, false) >= 2 ? 1 : 0;
    case 3: return CountHanging(this, true) >= 1 ? 1 : 0;
    case 4: return CountHanging(this, true) >= 2 ? 1 : 0;
    default: return 0;
    }
}

const char* GizmoLedge::GetOutputName(int32_t index)
{
    static const char* const kNames[] = {"CanUse", "Occupied", "MultiOccupied", "SetOccupied", "SetMultiOccupied"};
    return index >= 0 && index < 5 ? kNames[index] : nullptr;
}

// Switches what the ledge owns in the AI graph along with the flag; Reset sets the flag without
// doing so.
void GizmoLedge::SetActive(int32_t on)
{
    SetFlag(kGizmoActive, on);
    GizmoAIGraph_SwitchOwned(this, on);
}

// The box depends on key, yaw and position, so a change to one of them needs a new Reset. Key '2'
// at x 1 with yaw 0 spans 1 - 0.0762 - 0.05 = 0.8738 to 1.1262.
void GizmoLedge::Reset(WorldInfo*)
{
    ResolveKind();
    float lo[3] = {999.0f, 999.0f, 999.0f};
    float hi[3] = {-999.0f, -999.0f, -999.0f};
    const LedgePieceKind& k = Kind();
    for (const float* point : {k.start, k.end}) {
        float p[3];
        RyVecRotateY(p, point, angleY);
        for (int32_t i = 0; i < 3; ++i) {
            lo[i] = p[i] < lo[i] ? p[i] : lo[i];
            hi[i] = p[i] > hi[i] ? p[i] : hi[i];
        }
    }
    for (int32_t i = 0; i < 3; ++i) {
        boundsMin[i] = lo[i] - kBoundsMargin + position[i];
        boundsMax[i] = hi[i] + kBoundsMargin + position[i];
    }
    flags |= kGizmoActive | kGizmoVisible;
    turn = 0;
}

// Neighbours are stored as list indices in versions 2 to 5 and as names from 6 on. From 7 on the
// ledge's own name and position are not read here.
bool GizmoLedge::LoadData(WorldInfo* level, int32_t version)
{
    startIndex = kLedgeNoIndex;
    endIndex = kLedgeNoIndex;
    if (version >= 7) {
        angleY = GizmoFile_ReadU16();
        key = GizmoFile_ReadU8();
        GizmoFile_ReadString(startName);
        GizmoFile_ReadString(endName);
    } else {
        ReadFixedName(name);
        GizmoFile_ReadVec3(position);
        angleY = GizmoFile_ReadU16();
        key = GizmoFile_ReadU8();
        if (version == 6) {
            ReadFixedName(startName);
            ReadFixedName(endName);
        } else if (version >= 2) {
            startIndex = GizmoFile_ReadU16();
            endIndex = GizmoFile_ReadU16();
        }
    }
    ledgeFlags = version >= 3 ? GizmoFile_ReadU8() : 0;
    if (version >= 4) {
        char objectName[32];
        GizmoFile_ReadString(objectName);
        // Offset and angle follow a non-empty name only. They are read even if the object is not
        // found, or the bytes after them would be misread.
        if (objectName[0]) {
            GizmoFile_ReadVec3(attachOffset);
            attachAngle = GizmoFile_ReadU16();
            SpecialSystem* specials = level ? Specials_OfLevel(level) : nullptr;
            attached = specials ? SpecialSystem_FindSpecial(specials, objectName, 1) : nullptr;
        }
    }
    if (version <= 4)
        ledgeFlags |= LedgeFlag_StopAtStart | LedgeFlag_StopAtEnd;
    return version >= 6;
}

// Follows the order LoadData reads for version 7 and later. Neighbour names come from the live
// links, since startName and endName can still hold a link that EndLoad dropped.
bool GizmoLedge::SaveData(WorldInfo*)
{
    GizmoFile_WriteU16(angleY);
    GizmoFile_WriteU8(key);
    GizmoFile_WriteString(startNeighbour ? startNeighbour->name : "");
    GizmoFile_WriteString(endNeighbour ? endNeighbour->name : "");
    GizmoFile_WriteU8(ledgeFlags);
    const char* objectName = attached && attached->object ? attached->object->GetName() : nullptr;
    if (!objectName)
        objectName = "";
    GizmoFile_WriteString(objectName);
    if (objectName[0]) {
        GizmoFile_WriteVec3(attachOffset);
        GizmoFile_WriteU16(attachAngle);
    }
    return true;
}

// A ledge with templateGizmo set pulls its chain along: each piece is placed against the one
// before it, outward in both directions.
void GizmoLedge::OnPlacementChanged()
{
    if (!templateGizmo)
        return;
    // Ring links are broken when links resolve; the bound guards pieces linked later by hand.
    int32_t guard = manager ? CountLedges(manager) : 0;
    // At most one placement per ledge in the manager, and none without a manager.
    for (GizmoLedge* p = this; p->startNeighbour && p->startNeighbour != this && guard-- > 0; p = p->startNeighbour)
        GizmoLedge_PlaceAtStart(p, p->startNeighbour);
    guard = manager ? CountLedges(manager) : 0;
    for (GizmoLedge* p = this; p->endNeighbour && p->endNeighbour != this && guard-- > 0; p = p->endNeighbour)
        GizmoLedge_PlaceAtEnd(p, p->endNeighbour);
}

// Puts the neighbour's end on this piece's start. For two '2' pieces at yaw 0 and cur at x 0, the
// start is at -0.0762 and the neighbour goes to -0.0762 - 0.0762 = -0.1524. Two corners in a row
// are refused before the neighbour is moved. Linking is left to the caller.
int32_t GizmoLedge_PlaceAtStart(GizmoLedge* cur, GizmoLedge* nb)
{
    if (!cur || !nb)
        return 0;
    cur->ResolveKind();
    nb->ResolveKind();
    float p[3];
    cur->ToWorld(cur->Kind().start, p);
    if (!nb->Kind().straight) {
        if (!cur->Kind().straight)
            return 0;
        // The corner's end is turned by cornerTurn against its yaw, so the turn is taken off here.
        // The cast wraps: 0x1000 less 0x2000 is 0xF000.
        nb->angleY = static_cast<uint16_t>(cur->angleY - nb->Kind().cornerTurn);
    } else {
        nb->angleY = cur->angleY;
    }
    float e[3];
    RyVecRotateY(e, nb->Kind().end, nb->angleY);
    for (int32_t i = 0; i < 3; ++i)
        nb->position[i] = p[i] - e[i];
    nb->Reset(GizmoWorld_CurrentLevel());
    return 1;
}

// Mirrors GizmoLedge_PlaceAtStart, with the neighbour's start on this piece's end: a '1' after a
// '2' at x 0 goes to 0.0762 + 0.0381 = 0.1143.
int32_t GizmoLedge_PlaceAtEnd(GizmoLedge* cur, GizmoLedge* nb)
{
    if (!cur || !nb)
        return 0;
    cur->ResolveKind();
    nb->ResolveKind();
    float p[3];
    cur->ToWorld(cur->Kind().end, p);
    if (!nb->Kind().straight) {
        if (!cur->Kind().straight)
            return 0;
        nb->angleY = cur->angleY;
    } else {
        nb->angleY = cur->Kind().straight ? cur->angleY
                                          : static_cast<uint16_t>(cur->angleY + cur->Kind().cornerTurn);
    }
    float s[3];
    RyVecRotateY(s, nb->Kind().start, nb->angleY);
    for (int32_t i = 0; i < 3; ++i)
        nb->position[i] = p[i] - s[i];
    nb->Reset(GizmoWorld_CurrentLevel());
    return 1;
}

GizmoBase* GizmoLedgeManager::NewGizmo(WorldInfo*, const float*, uint16_t)
{
    return new (std::nothrow) GizmoLedge();
}

GizmoBase* GizmoLedgeManager::CloneGizmo(WorldInfo* level, GizmoBase* templateGizmo, const float* position,
                                         uint16_t, uint16_t angleY, uint16_t, int32_t)
{
    auto* from = dynamic_cast<GizmoLedge*>(templateGizmo);
    if (!level || !from)
        return nullptr;
    GizmoManager* target = LedgeManager(level);
    auto* g = dynamic_cast<GizmoLedge*>(GizmoManager::CreateGizmo(target ? target : this, level, position, angleY, 0));
    if (!g)
        return nullptr;
    std::memcpy(g->boundsMin, from->boundsMin, sizeof g->boundsMin);
    std::memcpy(g->boundsMax, from->boundsMax, sizeof g->boundsMax);
    g->attached = from->attached;
    std::memcpy(g->attachOffset, from->attachOffset, sizeof g->attachOffset);
    g->attachAngle = from->attachAngle;
    g->key = from->key;
    g->kind = from->kind;
    g->ledgeFlags = from->ledgeFlags;
    g->startIndex = from->startIndex;
    g->endIndex = from->endIndex;
    g->turn = from->turn;
    std::memcpy(g->startName, from->startName, sizeof g->startName);
    std::memcpy(g->endName, from->endName, sizeof g->endName);
    // The template's neighbours link back to the template, and links must be mutual, so the clone
    // starts unlinked.
    g->startNeighbour = nullptr;
    g->endNeighbour = nullptr;
    return g;
}

void GizmoLedgeManager::EndLoad(WorldInfo*)
{
    // An index counts all gizmos in the list, not just ledges, and one past the end gives null.
    // With no index the name is looked up, and an empty name keeps the current link. A link from a
    // piece to itself becomes null.
    auto resolve = [this](GizmoLedge* self, uint16_t index, const char* name, GizmoLedge* current) -> GizmoLedge* {
        GizmoLedge* link = current;
        if (index == kLedgeNoIndex) {
            if (name[0])
                link = dynamic_cast<GizmoLedge*>(GizmoManager::FindGizmo(this, name));
        } else {
            GizmoBase* g = gizmos.First();
            for (uint16_t i = 0; g && i < index; ++i)
                g = CSListHeader<GizmoBase>::Next(g);
            link = dynamic_cast<GizmoLedge*>(g);
        }
        return link == self ? nullptr : link;
    };
    ForEachLedge(this, [&](GizmoLedge* l) {
        l->ResolveKind();
        l->startNeighbour = resolve(l, l->startIndex, l->startName, l->startNeighbour);
        l->endNeighbour = resolve(l, l->endIndex, l->endName, l->endNeighbour);
    });
    // Needs the links of all pieces resolved first, as it reads the neighbour's link back. If A
    // starts at B but B ends at C, A's start link is cleared.
    ForEachLedge(this, [&](GizmoLedge* l) {
        if (l->startNeighbour == l || (l->startNeighbour && l->startNeighbour->endNeighbour != l))
            l->startNeighbour = nullptr;
        if (l->endNeighbour == l || (l->endNeighbour && l->endNeighbour->startNeighbour != l))
            l->endNeighbour = nullptr;
    });
    // A closed ring is no chain: the walks along it expect an end. Break it at the start link of
    // the piece the walk comes back to.
    const int32_t count = CountLedges(this);
    // For two pieces linked both ways round, the visit to A goes to B and back to A; A's start and
    // B's end are cleared, leaving A followed by B. Both sides go together so that links stay
    // mutual.
    ForEachLedge(this, [&](GizmoLedge* l) {
        int32_t steps = 0;
        GizmoLedge* p = l->startNeighbour;
        while (p && p != l && steps++ < count)
            p = p->startNeighbour;
        if (p == l && l->startNeighbour) {
            std::fprintf(stderr, "ledge \"%s\": closed ring of pieces broken at its start link\n", l->name);
            l->startNeighbour->endNeighbour = nullptr;
            l->startNeighbour = nullptr;
        }
    });
}

// Neighbours are plain pointers, so those to the removed piece are cleared. The chain stays split
// there.
void GizmoLedgeManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    if (!gizmo || gizmo->typeIndex != GizmoLedge_TypeId)
        return;
    ForEachLedge(this, [&](GizmoLedge* l) {
        if (l->startNeighbour == gizmo)
            l->startNeighbour = nullptr;
        if (l->endNeighbour == gizmo)
            l->endNeighbour = nullptr;
    });
}

// The graph is reset (0x103) before its links are built (0x101): the
// splines first, then the links that need them.
void GizmoLedgeManager::OnGraphEvent103(uint32_t graph)
{
    GizmoLedge_BuildAISplines(this, graph);
}

void GizmoLedgeManager::OnGraphBuilt(uint32_t graph)
{
    GizmoLedge_BuildAILinks(this, graph);
}

void GizmoLedgeManager::Update(WorldInfo* level, float)
{
    ForEachLedge(this, [&](GizmoLedge* l) {
        if (!l->attached)
            return;
        const uint16_t oldYaw = l->angleY;
        // Reset raises both flags, which would show a hidden ledge again on each update.
        const uint32_t kept = l->flags & (kGizmoActive | kGizmoVisible);
        float local[16];
        RyMtxSetRotationY(local, l->attachAngle);
        RyMtxTranslate(local, l->attachOffset);
        float object[16];
        std::memcpy(object, l->attached->GetMatrix(), sizeof object);
        float world[16];
        RyMtxMul(world, local, object);
        l->position[0] = world[12];
        l->position[1] = world[13];
        l->position[2] = world[14];
        const float z[3] = {0.0f, 0.0f, 1.0f};
        float f[3];
        RyVecMtxRotate(f, z, world);
        // Of the object's rotation only yaw is kept. f is the piece's z axis in the world: (1, 0,
        // 0) gives atan2 of pi / 2 and so 0x4000, and (-1, 0, 0) gives -16384, stored as 0xC000.
        // The cast through int32_t is needed because converting a negative float straight to
        // unsigned is undefined.
        if (f[0] == 0.0f)
            l->angleY = f[2] < 0.0f ? 0x8000 : 0;
        else
            l->angleY = static_cast<uint16_t>(static_cast<int32_t>(std::atan2(f[0], f[2]) * 32768.0f / 3.14159265f));
        l->Reset(level);
        l->flags = (l->flags & ~(kGizmoActive | kGizmoVisible)) | kept;
        // Set after Reset, which clears it. The 16-bit difference takes the short way round:
        // 0xFFF0 to 0x0010 is +32.
        l->turn = static_cast<int16_t>(static_cast<uint16_t>(l->angleY - oldYaw));
    });
}

void GizmoLedgeManager::Draw(WorldInfo*, float)
{
    ForEachLedge(this, [&](GizmoLedge* l) {
        // The active flag is not asked, so an inactive ledge is still drawn while visible.
        if (!(l->flags & kGizmoVisible) || (l->flags & kGizmoObjectsParam) || (l->ledgeFlags & LedgeFlag_Hidden))
            return;
        KuboSpecial* special = PieceSpecial(l);
        if (!special)
            return;
        float m[16];
        RyMtxSetRotationY(m, l->angleY);
        RyMtxTranslate(m, l->position);
        GizmoWorld_DrawSpecialLit(special, m);
    });
}

// Draws at the given placement, whatever the ledge's own position and flags, except that the hot
// flag picks the special. The colour's top byte is the opacity: 0x80 gives 128 / 255, about 0.5.
uint32_t GizmoLedgeManager_DrawAt(GizmoBase* gizmo, const float* position, uint16_t angleX, uint16_t angleY,
                                  uint16_t angleZ, float, uint32_t colour)
{
    auto* l = dynamic_cast<GizmoLedge*>(gizmo);
    if (!l || !position)
        return 0;
    KuboSpecial* special = PieceSpecial(l);
    if (!special)
        return 0;
    float m[16];
    Gizmo_MatrixFromAngles(m, angleX, angleY, angleZ);
    RyMtxTranslate(m, position);
    GizmoWorld_DrawSpecialFaded(special, m, static_cast<float>((colour >> 24) & 255) / 255.0f);
    return 1;
}

GizmoProgress* GizmoLedgeManager::CreateProgress(WorldInfo*)
{
    return GizmoProgress_CreateActiveVisible(CountLedges(this));
}

void GizmoLedgeManager::SaveProgress(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_SaveActiveVisible(progress, [this](auto&& f) { ForEachLedge(this, f); });
}

void GizmoLedgeManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    // The table is shared by all ledges, so its pointers are those of the level loaded last. For
    // ledge_5 the hot special is ledge_5_hot, with the plain one used if that is not found.
    for (LedgePieceKind& k : gLedgePieceTable) {
        k.piece = GizmoWorld_FindLevelSpecial(level, k.specialName);
        char hot[40];
        std::snprintf(hot, sizeof hot, "%s_hot", k.specialName);
        KuboSpecial* h = GizmoWorld_FindLevelSpecial(level, hot);
        k.hot = h ? h : k.piece;
    }
    GizmoProgress_LoadActiveVisible(progress, level, [this](auto&& f) { ForEachLedge(this, f); });
}

GizmoBase* GizmoManager_Contains(GizmoManager* manager, GizmoBase* gizmo)
{
    if (!manager || !gizmo)
        return nullptr;
    // The pointer is compared and not followed, so it need not point to a live gizmo.
    for (GizmoBase* g = manager->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == gizmo)
            return g;
    return nullptr;
}

void GizmoLedge_SetProgressDefaults(WorldInfo*, GizmoProgress* progress)
{
    GizmoProgress_DefaultActiveVisibleBytes(progress);
}

void GizmoLedge_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Ledge", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoLedge_SetProgressDefaults;
    descriptor->hooks.flags = 0x81D0;
    // LedgeManager and the type check in OnGizmoRemoved depend on this index; LedgeManager returns
    // null while it is -1.
    GizmoLedge_TypeId = static_cast<int32_t>(typeIndex);
}

void Ledge_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { GizmoLedge_Register(typeIndex, descriptor); }
