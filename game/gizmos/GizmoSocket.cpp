/*
 * Keeps the sockets that carry signals between builder pieces, from loading and saving to
 * charging, drawing and deletion. GizmoSocket_UpdateWiring gives each linked out-socket the
 * in-sockets on its stud column, and PostUpdate then reads those lists every frame to charge the
 * sockets and power the out-sockets. Links to gizmos are saved by name and turned back into
 * pointers in EndLoad, once loading has filled the names. Links and wire lists are raw pointers,
 * so OnGizmoRemoved has to clear them whenever a gizmo goes. Draw shows the same state in the
 * builder and uses up the mark that StepProperty leaves on an edited socket.
 */
#include "game/gizmos/GizmoSocket.h"

#include "game/gizmos/GameGizmoTypes.h"
#include "game/gizmos/GizmoFile.h"
#include "game/gizmos/GizmoFlow.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/builder/BuilderEditor.h"
#include "game/builder/BuilderFind.h"
#include "game/builder/BuilderModes.h"
#include "game/builder/BuilderPieces.h"
#include "game/builder/BuilderPlacement.h"
#include "game/builder/BuilderWires.h"
#include "game/characters/CharacterPool.h"
#include "game/characters/CharacterUpdate.h"
#include "game/levels/GameWorld.h"
#include "game/levels/LevelTable.h"
#include "game/specials/KuboSpecial.h"
#include "gameapi/framework/FrameworkText.h"
#include "gameapi/gui/GUITextPrint.h"
#include "gameapi/scene/SceneObject.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/ryprim_gen.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/rystring.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <unordered_map>
#include <vector>

namespace {
// Only builder levels are wired; an in-socket and an out-socket on the same stud column are joined.
bool WiredLevel(WorldInfo* level)
{
    return level && level->level && (level->level->flags2 & kLevel2BuiltByBuilder) != 0;
}

// The socket's builder record: its stud column (zeros without one).
void WireKey(GizmoSocket* s, uint16_t* first, uint16_t* third)
{
    // Negative studs wrap into the upper half of the range (-1 becomes 65535), so they still give
    // distinct keys. Sockets without a record share the key (0, 0) with those placed on that
    // column.
    const auto* placed = static_cast<const BuilderPlacement*>(s->builderRecord);
    *first = placed ? static_cast<uint16_t>(placed->studX) : 0;
    *third = placed ? static_cast<uint16_t>(placed->studZ) : 0;
}

// The piece record's flags of a gizmo; false without a piece record.
bool PieceFlags(WorldInfo* level, GizmoBase* object, uint32_t* flags)
{
    // The flags are left untouched when there is no piece, so a caller that reads them regardless
    // must clear them first.
    const BuilderPiece* piece = Builder_PieceOfTemplate(level, object, true);
    if (piece)
        *flags = piece->flags;
    return piece != nullptr;
}

void DrawModel(KuboSpecial* s, const float* m)
{
    if (s->object)
        s->object->Draw(m, 0);
}

// The engine's line has one width; the colour tells powered from idle.
void DrawWire(const float* a, const float* b, uint32_t colour)
{
    // The top byte makes the line opaque; callers pass only the lower 24 bits.
    RyDrawLine3D(a[0], a[1], a[2], b[0], b[1], b[2], 0xFF000000u | colour);
}

// The current camera's view of a point, -1..1 across it; false behind the camera.
bool Project(const float* point, float* screen)
{
    const RYCAMERA& c = ryFrameState.currentCamera;
    float v[3];
    RyVecTransformProject(v, point, c.viewProj);
    screen[0] = v[0];
    screen[1] = v[1];
    // The offset from the camera is measured along its forward axis. With the camera at z = -5
    // looking along +z, a point at z = 0 gives 5 and counts as ahead. The screen values are
    // written even when the result is false, so callers must test the result first.
    float ahead = 0.0f;
    for (int i = 0; i < 3; ++i)
        ahead += (point[i] - c.world[12 + i]) * c.world[8 + i];
    return ahead > 0.0f;
}

void DrawText(const char* text, const float* screen, const uint8_t* rgb, uint8_t alpha, float scale)
{
    const float size = 0.5f * scale;
    GUIText_PrintAlpha(text, screen[0], screen[1], 1.0f, size, size, size, 0, rgb[0], rgb[1], rgb[2], alpha);
}
} // namespace

namespace {
// The upper end of the delay range, applied when a delay is loaded and when it is stepped.
constexpr float kMaxDelay = 600.0f;

// Visits in list order, which the progress bits and the charging both depend on. The next gizmo is
// read after the visit, so the visitor must not delete the socket it is given. A null manager
// visits nothing.
template <typename Visit>
void ForEachSocket(GizmoManager* m, Visit visit)
{
    for (GizmoBase* g = m ? m->gizmos.First() : nullptr; g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* s = dynamic_cast<GizmoSocket*>(g))
            visit(s);
}

GizmoSocketManager* SocketManager(WorldInfo* level)
{
    // The type index is negative until the socket type is registered; without a level or a type
    // there is no manager.
    if (!level || gGizmoSocketType < 0)
        return nullptr;
    return dynamic_cast<GizmoSocketManager*>(GizmoSys_GetManager(GizmoWorld_GizmoSys(level), gGizmoSocketType));
}

// A hidden in-socket is not ready even with a full charge. With a delay of 0, a charge of 0 is
// already enough.
bool Ready(const GizmoSocket* s) { return (s->flags & (kGizmoActive | kGizmoVisible)) == (kGizmoActive | kGizmoVisible) && s->charge >= s->delay; }

// The argument order is the direction of flow: the piece feeds its in-socket, and an out-socket
// feeds its piece.
void Link(WorldInfo* level, GizmoSocket* s)
{
    if (!s->linked)
        return;
    if (s->In())
        GIZFLOW_WireGizmos(level, s->linked, s);
    else
        GIZFLOW_WireGizmos(level, s, s->linked);
}
} // namespace

uint32_t GizmoSocket::GetOutput(int32_t index, int32_t force)
{
    // Force skips the on test but not the power test: a forced out-socket still gives 0 until
    // PostUpdate has powered it.
    if (index != 0 || (!IsOn() && !force))
        return 0;
    return In() || powered ? 1 : 0;
}

uint32_t GizmoSocket::Switch(int32_t value, int32_t mode)
{
    const bool active = (flags & kGizmoActive) != 0;
    // Bit 0 of the mode only asks and changes nothing: an active socket returns the value as it
    // is, an inactive one returns its negation, so value 0 on an inactive socket gives 1. Without
    // the bit, value 0 activates and any other value deactivates.
    if (mode & 1)
        return static_cast<uint32_t>(active ? value : !value);
    SetFlag(kGizmoActive, !value);
    return 0;
}

void GizmoSocket::Reset(WorldInfo*)
{
    // Direction, delay, link and wires stay as they are; only the running state starts over.
    flags |= kGizmoActive | kGizmoVisible;
    powered = false;
    charge = 0.0f;
}

bool GizmoSocket::LoadData(WorldInfo*, int32_t)
{
    // Any byte other than 1 behaves as an out-socket, since In tests for exactly 1.
    direction = static_cast<uint8_t>(GizmoFile_ReadS8());
    return true;
}

bool GizmoSocket::SaveData(WorldInfo*)
{
    GizmoFile_WriteS8(static_cast<int8_t>(direction));
    return true;
}

void GizmoSocket::LoadExtraData(WorldInfo*, int32_t sectionVersion)
{
    // Only the name is kept here, and EndLoad looks it up. A failed read leaves an empty name,
    // which EndLoad skips.
    if (!GizmoFile_ReadString(linkedName))
        linkedName[0] = 0;
    // Version 1 sections hold no delay, so the socket keeps the one it has.
    if (sectionVersion > 1)
        delay = std::clamp(GizmoFile_ReadFloat(), 0.0f, kMaxDelay);
}

void GizmoSocket::SaveExtraData(WorldInfo*)
{
    // The name comes from the live link, not from the loaded text, so a renamed or relinked gizmo
    // is saved correctly. Name and delay must keep the order in which LoadExtraData reads them.
    GizmoFile_WriteString(linked ? linked->name : "");
    GizmoFile_WriteFloat(delay);
}

bool GizmoSocket::GetPropertyPosition(int32_t index, float* out)
{
    // The position is the midpoint between socket and piece; without a link there is none, and the
    // output is not written.
    if (index != 0 || !linked)
        return false;
    for (int i = 0; i < 3; ++i)
        out[i] = (position[i] + linked->position[i]) * 0.5f;
    return true;
}

void GizmoSocket::SetProperty(int32_t index, float value)
{
    if (index == 0)
        delay = value;
}

bool GizmoSocket::StepProperty(int32_t index, float dir)
{
    if (index != 0)
        return false;
    // Set even when the delay is already at a limit, so the next Draw still highlights the text.
    edited = true;
    const float before = delay;
    // The last step is cut short at the limit: 599.5 goes up to 600, and 0.5 goes down to 0. Both
    // still count as a change.
    if (dir > 0.0f && delay < kMaxDelay)
        delay = std::min(delay + 1.0f, kMaxDelay);
    else if (dir < 0.0f && delay > 0.0f)
        delay = std::max(delay - 1.0f, 0.0f);
    return delay != before;
}

void GizmoSocket::ReleaseAttached()
{
    // The link is cleared before the piece's gizmo is deleted. Otherwise OnGizmoRemoved would find
    // this socket still linked to it and delete the socket a second time.
    GizmoBase* object = linked;
    linked = nullptr;
    if (object && object->manager)
        GizmoManager::DeleteGizmoTree(object->manager, object);
}

void GizmoSocketManager::PostUpdate(WorldInfo*, float dt)
{
    // One pass in list order: an out-socket sees this frame's charge of in-sockets before it in
    // the list, and last frame's charge of those after it.
    ForEachSocket(this, [&](GizmoSocket* s) {
        s->powered = false;
        if (s->In()) {
            // The charge stops at the delay. With a delay of 1.0 and frames of 0.5 it goes 0.5,
            // 1.0, 1.0; switching the socket off sends it back to 0.
            s->charge = (s->flags & kGizmoActive) ? std::min(s->charge + dt, s->delay) : 0.0f;
            return;
        }
        // This is true for an empty list, so an unwired out-socket powers after its own delay
        // alone.
        const bool ready = std::all_of(s->wires.begin(), s->wires.end(), [](const GizmoSocket* in) { return Ready(in); });
        if (!ready) {
            // One input dropping out discards the whole charge, so the delay has to run again from
            // the start.
            s->charge = 0.0f;
            return;
        }
        // With a delay of 0 the charge stays 0 and still meets the test, so the socket powers in
        // the same frame its inputs are ready.
        s->charge = std::min(s->charge + dt, s->delay);
        s->powered = s->charge >= s->delay;
    });
}

GizmoProgress* GizmoSocketManager::CreateProgress(WorldInfo*)
{
    // One bit per gizmo in each array: the first holds the active flags, the second the visible
    // flags. The size is fixed by the list's count at this moment.
    return GizmoProgress_CreateBitArrays(static_cast<int32_t>(gizmos.count), 2);
}

void GizmoSocket_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!progress || progress->count < 2)
        return;
    // All ones means active and visible, the same state that Reset gives a socket.
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
}

void GizmoSocketManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!progress || progress->count < 2)
        return;
    GizmoSocket_ResetProgress(level, progress);
    int32_t i = 0;
    // Bits are numbered by position among the sockets. The counter moves on in the second call, so
    // the active bit has to be written first.
    ForEachSocket(this, [&](GizmoSocket* s) {
        progress->items[0]->SetBit(i, (s->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i++, (s->flags & kGizmoVisible) ? 1 : 0);
    });
}

void GizmoSocketManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    int32_t i = 0;
    ForEachSocket(this, [&](GizmoSocket* s) {
        // Reset runs first so that charge and power start over too. Without usable progress the
        // socket simply stays active and visible. The bits match only if the list has the order it
        // had when saved.
        s->Reset(level);
        if (progress && progress->count >= 2) {
            s->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            s->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
        }
        ++i;
    });
}

namespace {
// A socket at exactly this height is parked, and Draw leaves it out altogether.
constexpr float kParked = 2000000.0f;

void SocketMatrix(const float* position, uint16_t ax, uint16_t ay, uint16_t az, float* m)
{
    RyMtxSetIdentity(m);
    RyMtxRotateZ(m, az);
    RyMtxRotateX(m, ax);
    RyMtxRotateY(m, ay);
    // The position is written after the rotations, so that they turn the model and not its place.
    for (int i = 0; i < 3; ++i)
        m[12 + i] = position[i];
}
} // namespace

void GizmoSocketManager::BeginLoad(WorldInfo* level)
{
    inModel = GizmoWorld_FindLevelSpecial(level, "ConnectionIn");
    outModel = GizmoWorld_FindLevelSpecial(level, "ConnectionOut");
}

uint32_t GizmoSocketManager::DrawPreview(GizmoBase* gizmo, const float* position, int32_t ax, int32_t ay, int32_t az,
                                         float, int32_t, int32_t, int32_t)
{
    auto* s = dynamic_cast<GizmoSocket*>(gizmo);
    KuboSpecial* model = s ? (s->In() ? inModel : outModel) : nullptr;
    if (!model || !position)
        return 0;
    float m[16];
    SocketMatrix(position, static_cast<uint16_t>(ax), static_cast<uint16_t>(ay), static_cast<uint16_t>(az), m);
    DrawModel(model, m);
    return 1;
}

void GizmoSocketManager::Draw(WorldInfo*, float)
{
    // The wiring is shown only in a builder area and in modes 1 and 2. An early return here also
    // leaves the edited marks standing for a later Draw.
    if (!gBuilderAreaFlag)
        return;
    const int32_t mode = gBuilderMode;
    if (mode != 1 && mode != 2)
        return;
    const float clock = Builder_GameClock();
    // The sine makes one full turn of 65536 in each half unit of the clock; at 0.125 the angle is
    // 16384, a quarter turn. The pulse then swings between about 102 and 128, and the dim value
    // between about 68 and 85.
    const int32_t angle = static_cast<int32_t>(std::fmod(clock, 0.5f) * 2.0f * 65536.0f);
    const int32_t pulse = static_cast<int32_t>((0.9f + 0.1f * RySinAngle(angle)) * 128.0f);
    const int32_t dim = pulse * 2 / 3;
    ForEachSocket(this, [&](GizmoSocket* s) {
        KuboSpecial* model = s->In() ? inModel : outModel;
        // The builder gives no socket-hiding option: sockets always show.
        if (!model || s->position[1] == kParked)
            return;
        // The mark is taken and cleared before the later exits, so an edit highlights the text for
        // one draw, even when the socket turns out to have no link.
        const bool edited = s->edited;
        s->edited = false;
        // Hiding a socket drops only its model; its wire and text are still drawn below.
        if (s->flags & kGizmoVisible) {
            float m[16];
            SocketMatrix(s->position, s->angleX, s->angleY, s->AngleZ(), m);
            DrawModel(model, m);
        }
        if (!s->linked)
            return;
        // The socket end sits 10 * 0.4 * 0.00762 = 0.03048 above the socket, the other end 0.1
        // above the piece.
        float socketEnd[3] = {s->position[0], s->position[1] + 10.0f * 0.4f * 0.00762f, s->position[2]};
        float objectEnd[3] = {s->linked->position[0], s->linked->position[1] + 0.1f, s->linked->position[2]};
        if (mode == 1)
            Builder_AdjustWireEnds(theBuilderEditor, s, socketEnd, s->linked, objectEnd);
        // An in-socket is live as soon as it is on, whatever its charge; an out-socket must be
        // powered. Mode 1 ignores this and uses the bright colour.
        const bool live = s->In() ? s->GetOutput(0, 0) != 0 : s->powered;
        const uint32_t bright = s->In() ? 0xFF00FFu : 0xFFFFu, faint = s->In() ? 0xBF00FFu : 0xBFFFu;
        const uint32_t colour = mode == 1 || live ? bright : faint;
        // Lines run the way the signal does, from the piece to its in-socket and from an
        // out-socket to its piece.
        if (s->In())
            DrawWire(objectEnd, socketEnd, colour);
        else
            DrawWire(socketEnd, objectEnd, colour);
        // Strictly between the ends, so neither a full nor an empty charge, and never a delay of
        // 0, counts as charging.
        const bool charging = s->charge > 0.0f && s->charge < s->delay;
        if (!(mode == 1 || edited || charging))
            return;
        const float mid[3] = {0.5f * (socketEnd[0] + objectEnd[0]), 0.5f * (socketEnd[1] + objectEnd[1]),
                              0.5f * (socketEnd[2] + objectEnd[2])};
        float screen[2];
        // The margin of 0.1 beyond the screen edge lets a text whose anchor has just left the view
        // still show its visible part.
        if (!Project(mid, screen) || std::fabs(screen[0]) > 1.1f || std::fabs(screen[1]) > 1.1f)
            return;
        char text[32];
        // Mode 1 prints the whole delay, mode 2 the time left: a delay of 4 with a charge of 1
        // shows 3.
        FormatTime(mode == 1 ? s->delay : s->delay - s->charge, 0, charging ? 1 : 0, 0, text, sizeof text);
        static const uint8_t kOut[3] = {255, 63, 31}, kIn[3] = {0, 255, 0};
        const bool strong = edited || charging;
        DrawText(text, screen, s->In() ? kIn : kOut, static_cast<uint8_t>(std::clamp(strong ? pulse : dim, 0, 255)),
                   strong ? 1.5f : 1.0f);
    });
}

void GizmoSocketManager::EndLoad(WorldInfo* level)
{
    ForEachSocket(this, [&](GizmoSocket* s) {
        // A name that no gizmo has gives a null link; an empty name leaves the link as it was.
        if (s->linkedName[0])
            s->linked = GizmoSys_FindManagedGizmo(GizmoWorld_GizmoSys(level), -1, s->linkedName);
    });
}

void GizmoSocketManager::OnGizmoRemoved(GizmoBase* gizmo)
{
    for (GizmoBase* g = gizmos.First(); g;) {
        auto* s = dynamic_cast<GizmoSocket*>(g);
        GizmoBase* next = CSListHeader<GizmoBase>::Next(g);
        if (s && s != gizmo && s->linked == gizmo) {
            // The link is cleared first so that this socket cannot match again. The deletion may
            // take other gizmos out of the list, which would leave the saved next pointer stale,
            // so the walk restarts at the head. It ends because every restart has used up one
            // link.
            s->linked = nullptr;
            DeleteGizmo(this, s, 1);
            next = gizmos.First();
        } else if (s) {
            // Every surviving socket drops the removed gizmo from its wires, since PostUpdate
            // follows these pointers without a check.
            s->wires.erase(std::remove(s->wires.begin(), s->wires.end(), gizmo), s->wires.end());
        }
        g = next;
    }
}

GizmoBase* GizmoSocketManager::NewGizmo(WorldInfo*, const float*, uint16_t) { return new (std::nothrow) GizmoSocket(); }

GizmoBase* GizmoSocketManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* position, uint16_t,
                                          uint16_t angleY, uint16_t, int32_t)
{
    auto* source = dynamic_cast<GizmoSocket*>(from);
    if (!level || !source)
        return nullptr;
    auto* s = dynamic_cast<GizmoSocket*>(CreateGizmo(this, level, position, angleY, 0));
    if (!s)
        return nullptr;
    // CreateGizmo sets only the placement, so the socket's own state is copied by hand; a new
    // field needs a line here. The copied wires point to the source's in-sockets until the wiring
    // is next updated.
    s->direction = source->direction;
    s->countedSources = source->countedSources;
    s->otherSources = source->otherSources;
    s->powered = source->powered;
    s->edited = source->edited;
    s->delay = source->delay;
    s->charge = source->charge;
    s->linked = source->linked;
    std::memcpy(s->linkedName, source->linkedName, sizeof s->linkedName);
    s->wires = source->wires;
    return s;
}

GizmoSocket* GizmoSocketManager::FindByObject(const GizmoBase* object)
{
    GizmoSocket* found = nullptr;
    ForEachSocket(this, [&](GizmoSocket* s) {
        // A piece can have several sockets; the first in list order is returned. A null object
        // matches nothing, although unlinked sockets hold null too.
        if (!found && object && s->linked == object)
            found = s;
    });
    return found;
}

GizmoBase* GizmoSocket_FindByObject(WorldInfo* level, GizmoBase* object)
{
    GizmoSocketManager* m = SocketManager(level);
    return m ? m->FindByObject(object) : nullptr;
}

GizmoSocket* GizmoSocket_Create(WorldInfo* level, int32_t direction, const float* position, uint16_t angle,
                                GizmoBase* object)
{
    GizmoSocketManager* m = SocketManager(level);
    if (!m || !object || (direction != 0 && direction != 1))
        return nullptr;
    const char* templateName = direction == 1 ? "ConnectionIn_So" : "ConnectionOut_So";
    GizmoSocket* from = nullptr;
    ForEachSocket(m, [&](GizmoSocket* s) {
        // Only a socket without a template of its own can serve as one, which keeps out instances
        // that carry the same name. Case is ignored.
        if (!from && !s->templateGizmo && RyStrICmp(s->name, templateName) == 0)
            from = s;
    });
    if (!from)
        return nullptr;
    auto* s = dynamic_cast<GizmoSocket*>(
        GizmoManager::InstanceGizmo(m, level, from, position, 0, angle, 0, -1, 0, 0, 0));
    if (!s)
        return nullptr;
    // Direction and link must both be set before Link, which reads them to choose the ends of the
    // flow.
    s->direction = static_cast<uint8_t>(direction);
    s->linked = object;
    Link(level, s);
    return s;
}

GizmoBase* Gizmo_FindOwner(GizmoBase* gizmo)
{
    if (!gizmo)
        return nullptr;
    // An unlinked socket has no owner; its group is not tried.
    if (const auto* socket = dynamic_cast<const GizmoSocket*>(gizmo))
        return socket->linked;
    GizmoBase* leader = gizmo->GetGroupLeader();
    // A gizmo that leads its own group is not its own owner, so following owners does not stall on
    // it.
    return leader != gizmo ? leader : nullptr;
}

void GizmoSocket_RelinkAll(WorldInfo* level)
{
    ForEachSocket(SocketManager(level), [&](GizmoSocket* s) { Link(level, s); });
}

void GizmoSocket_UpdateWiring(WorldInfo* level)
{
    GizmoSocketManager* m = SocketManager(level);
    if (!m || !WiredLevel(level))
        return;
    GizmoSys* sys = GizmoWorld_GizmoSys(level);
    // Every gizmo of every type goes back to state 0 first, so a piece that has lost its
    // out-socket does not keep its old state.
    for (int32_t type = 0; type < GizmoTypes_Count(); ++type)
        if (GizmoManager* other = GizmoSys_GetManager(sys, type))
            for (GizmoBase* g = other->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
                g->SetSocketState(0);
    auto key = [](GizmoSocket* s, uint16_t* a, uint16_t* b) {
        *a = *b = 0;
        WireKey(s, a, b);
    };
    auto piece = [level](GizmoBase* object, uint32_t* flags) {
        *flags = 0;
        return object && PieceFlags(level, object, flags);
    };
    ForEachSocket(m, [](GizmoSocket* s) {
        s->wires.clear();
        s->countedSources = s->otherSources = 0;
    });
    // The in-sockets by wire key, in list order: each out-socket takes its key's list.
    std::unordered_map<uint32_t, std::vector<GizmoSocket*>> ins;
    ForEachSocket(m, [&](GizmoSocket* in) {
        uint16_t x = 0, y = 0;
        if (!in->In())
            return;
        key(in, &x, &y);
        // The two stud numbers are packed into one key: column (4, 7) becomes 0x00040007.
        ins[(static_cast<uint32_t>(x) << 16) | y].push_back(in);
    });
    ForEachSocket(m, [&](GizmoSocket* out) {
        // An out-socket without a piece is left with an empty wire list, as there is nothing to
        // give a state to.
        if (out->In() || !out->linked)
            return;
        uint16_t a = 0, b = 0;
        key(out, &a, &b);
        const auto wired = ins.find((static_cast<uint32_t>(a) << 16) | b);
        static const std::vector<GizmoSocket*> kNone;
        for (GizmoSocket* in : wired == ins.end() ? kNone : wired->second) {
            out->wires.push_back(in);
            uint32_t f = 0;
            if (in->linked && piece(in->linked, &f)) {
                // A source is counted only if its piece record has the 0x200 flag; an in-socket
                // without a link or a piece record falls to the other sources.
                ++((f & 0x200) ? out->countedSources : out->otherSources);
            } else {
                ++out->otherSources;
            }
        }
        // Flow boxes keep no wire-group number or single-source flag: sockets wire without groups.
        uint8_t state = 1;
        // State 1 means nothing is wired, 2 one counted source, 3 two or more, and 4 only other
        // sources. Counted sources come first: one counted and one other give 2, not 4.
        if (out->countedSources >= 2)
            state = 3;
        else if (out->countedSources == 1)
            state = 2;
        else if (out->otherSources)
            state = 4;
        out->linked->SetSocketState(state);
    });
}

GizmoManager* GizmoSocketManager_Create(WorldInfo*) { return new (std::nothrow) GizmoSocketManager(); }

void GizmoSocket_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "Socket", "", GizmoSocketManager_Create);
    descriptor->hooks.resetProgress = GizmoSocket_ResetProgress;
    descriptor->hooks.flags = 0x0580;
    // From here on SocketManager can find the manager; the functions that go through it do nothing
    // before that.
    gGizmoSocketType = static_cast<int32_t>(typeIndex);
}

// The game's table names the socket row by its routine.
void Socket_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor) { GizmoSocket_Register(typeIndex, descriptor); }
