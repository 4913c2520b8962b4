/*
 * Builds and runs gizmos made of loose pieces that players lift, join and fit, with two further
 * sets of plates. Three object sets hold the scene objects, and the piece and plate records are
 * rebuilt from them whenever they change, so the records must be synced before anything indexes
 * them. Loading fills the sets, syncs the records, attaches the per-piece ids and then resets
 * every piece's reference placement. Piece states drive the outputs, the completion test and the
 * saved progress byte. The manager walks its gizmo list for editor objects, progress and cloning,
 * and identifies gizmos in progress data by their order in that walk.
 */
#include "game/locomote/GizmoLocomote.h"
#include "game/locomote/LocomoteCharacter.h"
#include "game/locomote/LocomoteBodies.h"

#include "game/characters/CharacterGizmoTarget.h"
#include "game/gizmos/GameAnimSet.h"
#include "game/gizmos/GizmoGameAnims.h"
#include "game/gizmos/GizmoProgress.h"
#include "game/gizmos/GizmoSys.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/basics/GameAngles.h"
#include "game/specials/KuboSpecial.h"
#include "game/specials/SpecialSpheres.h"
#include "gameapi/scene/SceneObject.h"
#include "physics/Entity.h"
#include "ry2api/ry3d/ryspecial.h"
#include "gameapi/levels/LevelContainer.h"

#include <cmath>
#include <cstring>
#include <new>

LocomoteHighlight gLocomoteHighlight{};

void GizmoLocomote_AddSetObject(GameAnimSet* set, const GizmoObjectRef& ref, const char* className,
                                const char* gizmoName)
{
    GameAnimObj_AddNamed(set, ref, className, gizmoName);
}

namespace {
// Indexed directly by a piece's state, so the order here must follow the state constants.
const char* const kStateNames[kLocoStateCount] = {"Idle",      "Levitate",      "Clicking", "Clicked",
                                                  "Glued",     "Correcting",    "Corrected", "Out of bounds",
                                                  "Respawn",   "Respawn... wait", "Plugged"};
// Indexed by output number, in the numbering GetOutput answers: entry 0 is completion, entries 1
// to 6 stand for pieces 0 to 5, and entry 7 is the held test.
const char* const kOutputNames[kLocoOutputs] = {"Complete",         "Piece 1 Complete", "Piece 2 Complete",
                                                "Piece 3 Complete", "Piece 4 Complete", "Piece 5 Complete",
                                                "Piece 6 Complete", "BeingUsed"};

void Identity(float* m)
{
    std::memset(m, 0, 16 * sizeof(float));
    m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// Gizmos of another type are skipped, so a counter kept in f numbers the matching gizmos alone. A
// return inside f ends the work on one gizmo, not the walk. The next link is read after f returns,
// so f must not delete the gizmo it is given.
template <class F> void ForEachLocomote(GizmoManager* m, F f)
{
    if (!m)
        return;
    for (GizmoBase* g = m->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (auto* l = dynamic_cast<GizmoLocomote*>(g))
            f(l);
}

int32_t ObjectCount(GameAnimSet* set)
{
    int32_t n = 0;
    for (GameAnimObj* o = set ? set->objects : nullptr; o; o = o->next)
        ++n;
    return n;
}

KuboSpecial* ObjectSpecial(GameAnimSet* set, int32_t index)
{
    GameAnimObj* o = GizmoGameAnims_ObjectAt(set, index);
    return o ? o->special : nullptr;
}

// Resizing keeps the records that still have an index, and just the missing ones are allocated.
// Special pointers are refreshed for each index because the set's objects may have changed since
// the last sync.
void SyncPlates(GameAnimSet* set, std::vector<std::unique_ptr<LocomoteBasePlate>>& plates, uint8_t kind)
{
    const int32_t n = ObjectCount(set);
    plates.resize(static_cast<size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        auto& p = plates[static_cast<size_t>(i)];
        if (!p)
            p = std::make_unique<LocomoteBasePlate>();
        p->special = ObjectSpecial(set, i);
        p->partKind = kind;
    }
}

// The yaw of a matrix from its first row, in the sense Gizmo_MatrixFromAngles turns.
uint16_t YawOf(const float* m)
{
    // A known quarter turn is built to see which sign the matrix builder puts in the first row.
    // Taking the sign from there keeps this function the inverse of Gizmo_MatrixFromAngles without
    // fixing the handedness here.
    float quarter[16];
    Gizmo_MatrixFromAngles(quarter, 0, 0x4000, 0);
    const float sign = quarter[2] < 0.0f ? -1.0f : 1.0f;
    const float a = std::atan2(sign * m[2], m[0]);
    // The signed result passes through int32_t before narrowing, so negative angles wrap into the
    // unsigned range: -0x4000 becomes 0xC000.
    return static_cast<uint16_t>(static_cast<int32_t>(std::lround(a * kAngleUnitsPerRadian)));
}

// A piece counts as placed when it lies under 0.025 units from its reference position and its
// third axis leans at most about 18 degrees from the reference one, since cos 18° is about 0.95. A
// turn around that axis itself does not affect the result.
bool AtPlace(const LocomotePiece* p)
{
    float m[16];
    LocomotePart_Matrix(p, m);
    const float d[3] = {m[12] - p->placeMatrix[12], m[13] - p->placeMatrix[13], m[14] - p->placeMatrix[14]};
    const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    const float dot = m[8] * p->placeMatrix[8] + m[9] * p->placeMatrix[9] + m[10] * p->placeMatrix[10];
    return distance < 0.025f && dot >= 0.95f;
}

// The references are read from the file and kept even when there is no set to fill. The read
// position therefore stays right for the fields that follow, and SaveData can write the same
// references back.
void ReadRefs(GameAnimSet* set, std::vector<GizmoObjectRef>& refs, const char* className, const char* gizmoName)
{
    refs = GizmoFile_ReadObjectRef(false);
    if (set)
        for (const GizmoObjectRef& o : refs)
            GizmoLocomote_AddSetObject(set, o, className, gizmoName);
}

// Progress code indexes three arrays without further tests, so this must hold before items is
// touched.
bool HasArrays(GizmoProgress* p) { return p && p->count >= 3 && p->items && p->items[0] && p->items[1] && p->items[2]; }

// Bit k stands for piece k, and which state counts as finished depends on the gizmo's options.
// With fixed places, pieces 0 and 2 corrected give 0x05. LoadProgress reads the byte back under
// the same options.
uint8_t FinishedMask(GizmoLocomote* g)
{
    const uint32_t finished = (g->options & LOCO_FIXED_PLACES) ? kLocoCorrected : kLocoPlugged;
    uint8_t mask = 0;
    for (int32_t k = 0; k < g->PieceCount() && k < 8; ++k)
        if (g->Piece(k)->state == finished)
            mask = static_cast<uint8_t>(mask | (1u << k));
    return mask;
}

void Wake(LocomotePiece* p)
{
    if (p->body)
        LocomoteBody_Wake(p->body);
}
} // namespace

const char* LocomotePiece_StateName(uint32_t state) { return state < kLocoStateCount ? kStateNames[state] : ""; }

// out is filled in every case: a missing part, special or object gives the identity. Callers can
// thus read a position without a test, but they get the origin for a part that has no object.
void LocomotePart_Matrix(const LocomotePart* part, float* out)
{
    if (!part || !LocomoteSpecial_Matrix(part->special, out))
        Identity(out);
}

Entity* LocomotePart_Body(const LocomotePart* part)
{
    return part && part->special ? part->special->Body() : nullptr;
}

// -1 means there is no special to ask, and the lookups by engine object treat it as no object.
int32_t LocomoteSpecial_EngineObject(KuboSpecial* special)
{
    return special ? Gizmo_BodyWord(special->Body()) : -1;
}

bool LocomoteSpecial_Matrix(KuboSpecial* special, float* out)
{
    if (!special || !special->object)
        return false;
    special->object->GetMatrix(out);
    return true;
}

bool LocomoteSpecial_BoundingSphere(KuboSpecial* special, float* centre, float* radius)
{
    return KuboSpecial_LocalSphere(special, centre, radius);
}

bool LocomoteSpecial_LocalBounds(KuboSpecial* special, float* min, float* max)
{
    // The extents of the object's scene special are its box in its own frame.
    const RyHSpecial* handle = special && special->object ? &special->object->drawn.special : nullptr;
    if (!handle || !RySpecialIsValid(handle))
        return false;
    RySpecialGetExtents(handle, min, max);
    return true;
}

// Copies the whole stored start matrix, so out needs room for all of it. Unlike
// LocomoteSpecial_Matrix this works without a scene object.
bool LocomoteSpecial_StartMatrix(KuboSpecial* special, float* out)
{
    if (!special)
        return false;
    std::memcpy(out, special->startMatrix, sizeof special->startMatrix);
    return true;
}

bool LocomoteSpecial_Visible(KuboSpecial* special)
{
    return special && special->object && special->object->IsVisible() != 0;
}

// ---- the gizmo

GizmoLocomote::~GizmoLocomote()
{
    // The glue joints stay with the physics scene; the join records and studs go with their owners.
    joins.clear();
    // Records hold pointers to specials that belong to the sets' objects, so they are released
    // before the sets are destroyed.
    pieces.clear();
    plates.clear();
    extraPlates.clear();
    for (GameAnimSet* s : {pieceSet, plateSet, extraPlateSet})
        if (s)
            GameAnimSet_Destroy(s);
}

// Brings the records in line with the sets. Existing piece records are reused by index, so a piece
// keeps its state, plug id and tag over a sync; if the set shrinks, records are dropped from the
// end. Pointers to dropped records or to old nodes must not be kept across this call.
void GizmoLocomote::SyncRecords()
{
    const int32_t n = ObjectCount(pieceSet);
    pieces.resize(static_cast<size_t>(n > 0 ? n : 0));
    for (int32_t i = 0; i < n; ++i) {
        auto& p = pieces[static_cast<size_t>(i)];
        if (!p)
            p = std::make_unique<LocomotePiece>();
        p->special = ObjectSpecial(pieceSet, i);
        p->owner = this;
    }
    SyncPlates(plateSet, plates, kLocoPartPlate);
    SyncPlates(extraPlateSet, extraPlates, kLocoPartExtraPlate);
    // The vector gets its full size before linking because each node stores the address of the
    // next element; growing it afterwards could move the elements and leave those links dangling.
    // Three pieces link as 0, 1, 2, null.
    pieceNodes.assign(pieces.size(), GizmoPieceNode{});
    for (size_t i = 0; i < pieces.size(); ++i) {
        pieceNodes[i].object = pieces[i]->special;
        pieceNodes[i].next = i + 1 < pieces.size() ? &pieceNodes[i + 1] : nullptr;
    }
    pieceRecord.count = static_cast<uint8_t>(pieces.size());
    pieceRecord.first = pieceNodes.empty() ? nullptr : &pieceNodes[0];
}

// Unless force is set, a gizmo that is not on answers 0 for each output, whatever its pieces'
// states.
uint32_t GizmoLocomote::GetOutput(int32_t index, int32_t force)
{
    if (!force && !IsOn())
        return 0;
    if (index == 0)
        return static_cast<uint32_t>(GizmoLocomote_IsComplete(this));
    // Piece outputs are offset by one, so output 3 reports on Piece(2). They can rise just in
    // fixed-places mode, since the corrected state is what they test.
    if (index >= 1 && index <= 6) {
        const LocomotePiece* p = Piece(index - 1);
        return (options & LOCO_FIXED_PLACES) && p && p->state == kLocoCorrected ? 1u : 0u;
    }
    if (index == 7) {
        for (int32_t player = 0; player < 2; ++player) {
            KuboSpecial* held = nullptr;
            if (!Locomote_PlayerLevitating(player, &held))
                continue;
            for (const auto& p : pieces)
                if (held && p->special == held)
                    return 1;
            return 0;
        }
    }
    return 0;
}

// A null name marks an output the gizmo does not offer. With three pieces, indices 0 to 3 and 7
// have names while 4 to 6 give null; with no pieces none has one.
const char* GizmoLocomote::GetOutputName(int32_t index)
{
    if (index < 0 || index >= kLocoOutputs || PieceCount() == 0)
        return nullptr;
    if (index >= 1 && index <= 6 && PieceCount() < index)
        return nullptr;
    return kOutputNames[index];
}

// Switching off clears the flag and leaves pieces and joins alone. Switching on rewinds the piece
// set, puts each piece in the idle state, wakes its body and then runs Reset.
void GizmoLocomote::SetActive(int32_t on)
{
    const bool becomes = on && !(flags & kGizmoActive);
    SetFlag(kGizmoActive, on);
    if (!on)
        return;
    (void)becomes;
    if (pieceSet)
        GameAnimSet_Rewind(pieceSet);
    WorldInfo* level = manager ? GizmoManager_GetLevel(manager) : nullptr;
    for (auto& p : pieces) {
        LocomotePiece_SetState(p.get(), kLocoIdle, level);
        Wake(p.get());
    }
    Reset(level);
}

// Hiding also undoes play: the piece set is rewound and every piece loses its joins before its
// objects are hidden. Showing again does not restore those joins here.
void GizmoLocomote::SetVisible(int32_t on)
{
    WorldInfo* level = manager ? GizmoManager_GetLevel(manager) : nullptr;
    if (!on) {
        if (pieceSet)
            GameAnimSet_Rewind(pieceSet);
        for (auto& p : pieces) {
            if (p->special)
                p->special->SetEngineField176(0);
            GizmoLocomote_RemovePieceJoins(this, p.get(), level);
        }
    }
    SetFlag(kGizmoVisible, on);
    for (GameAnimSet* s : {pieceSet, plateSet, extraPlateSet})
            if (s)
                GameAnimSet_ForEachObjectCall(s, on);
}

// Refreshes what the records cache from the scene: owner, body, mass and reference placement. The
// sync comes first so that the loop sees a record for each object now in the set.
void GizmoLocomote::Reset(WorldInfo* level)
{
    SyncRecords();
    for (auto& up : pieces) {
        LocomotePiece* p = up.get();
        p->owner = this;
        if (p->special && p->special->object)
            p->special->object->SetStateBit(0x20, true);
        Entity* body = LocomotePart_Body(p);
        if (body) {
            p->body = body;
            p->mass = LocomoteBody_Mass(body);
        }
        // placeMatrix is the pose AtPlace compares against. It comes from the special's animation
        // when there is one; otherwise LocomotePart_Matrix supplies the identity, so the matrix is
        // filled either way.
        if (p->special)
            p->special->GetMatrixAtTime(2.0f, p->placeMatrix, 1, 0, 0);
        else
            LocomotePart_Matrix(p, p->placeMatrix);
        // A clicked state stands for live joins, so state and joins are dropped together. Other
        // states pass through unchanged; a plugged piece, for one, stays plugged.
        if (p->state == kLocoClicked) {
            p->state = kLocoIdle;
            GizmoLocomote_RemovePieceJoins(this, p, level);
        }
        p->clickTarget2 = nullptr;
    }
    navNodeGroup = nullptr;
    navEdgeGroup = nullptr;
}

bool GizmoLocomote::LoadData(WorldInfo* level, int32_t v)
{
    char text[16];
    // Sixteen bytes are consumed but fifteen kept, over a zeroed buffer. The name is read before
    // the references because ReadRefs hands it to each object added to a set.
    GizmoFile_ReadBytes(text, 16);
    std::memset(name, 0, sizeof name);
    std::memcpy(name, text, 15);
    GizmoFile_ReadVec3(position);
    ReadRefs(pieceSet, pieceRefs, "GizLocomote", name);
    ReadRefs(plateSet, plateRefs, "GizLocomoteBasePlate", name);
    ReadRefs(extraPlateSet, extraPlateRefs, "GizLocomoteExtraBasePlate", name);
    // The piece count comes from the sets just filled, so the records must exist before the plug
    // ids can be assigned.
    SyncRecords();
    savedPieceCount = v >= 2 ? GizmoFile_ReadU16() : 0;
    // Before version 2 one plug id per resolved piece; from it exactly the saved ones, so the fields stay in step.
    const int32_t resolved = PieceCount();
    const int32_t stored = v >= 2 ? savedPieceCount : resolved;
    // Runs over the stored count, not the resolved one, because each stored id must be consumed to
    // reach the next field. With five stored and three resolved, the last two ids are read and
    // dropped. The overrun test ends the loop early when the data runs out.
    for (int32_t k = 0; k < stored && !GizmoFile_Overrun(); ++k) {
        const uint16_t id = GizmoFile_ReadU16();
        if (k < resolved)
            Piece(k)->plugId = id;
    }
    // The opposite case: with three ids stored and five pieces resolved, pieces 3 and 4 get 0,
    // which LoadProgress takes as having no plug.
    for (int32_t k = stored; k < resolved; ++k)
        Piece(k)->plugId = 0;
    useRadius = v >= 2 ? GizmoFile_ReadFloat() : 2.0f;
    useHeight = v >= 5 ? GizmoFile_ReadFloat() : 0.55f;
    boundsHalfWidth = GizmoFile_ReadFloat();
    boundsHeight = GizmoFile_ReadFloat();
    // Older data has no depth of its own, so the bounds become square by reusing the half width
    // read just above.
    boundsHalfDepth = v >= 2 ? GizmoFile_ReadFloat() : boundsHalfWidth;
    fileLiftMode = GizmoFile_ReadS8();
    yawOffset = v >= 1 ? static_cast<uint16_t>(GizmoFile_ReadS16()) : 0;
    // The older 16-bit field goes through uint16_t so that its top bit is not sign-extended:
    // 0x8000 stays 0x8000 instead of becoming 0xFFFF8000 and switching on sixteen upper options.
    options = v >= 7 ? static_cast<uint32_t>(GizmoFile_ReadS32()) : static_cast<uint16_t>(GizmoFile_ReadS16());
    reservedFloat = v >= 3 ? GizmoFile_ReadFloat() : 1.0f;
    liftSpeed = v >= 6 ? GizmoFile_ReadFloat() : 1.0f;
    boundsDepth = v >= 8 ? GizmoFile_ReadFloat() : 1.0f;
    if (v >= 4)
        GizmoFile_ReadVec3(usePointOffset);
    else
        usePointOffset[0] = usePointOffset[1] = usePointOffset[2] = 0.0f;
    Reset(level);
    return v > 1;
}

// Writes the fields without version tests, in the order and widths LoadData expects from version 8
// on. A field added or moved here needs the same change there, behind a new version test.
bool GizmoLocomote::SaveData(WorldInfo*)
{
    char text[16] = {};
    std::memcpy(text, name, 15);
    GizmoFile_WriteBytes(text, 16);
    GizmoFile_WriteVec3(position);
    GizmoFile_WriteObjectRef(pieceRefs, false);
    GizmoFile_WriteObjectRef(plateRefs, false);
    GizmoFile_WriteObjectRef(extraPlateRefs, false);
    // The count and the ids after it both come from the piece records, so the number written
    // always matches the ids that follow.
    GizmoFile_WriteU16(static_cast<uint16_t>(PieceCount()));
    for (const auto& p : pieces)
        GizmoFile_WriteU16(p->plugId);
    GizmoFile_WriteFloat(useRadius);
    GizmoFile_WriteFloat(useHeight);
    GizmoFile_WriteFloat(boundsHalfWidth);
    GizmoFile_WriteFloat(boundsHeight);
    GizmoFile_WriteFloat(boundsHalfDepth);
    GizmoFile_WriteS8(static_cast<int8_t>(fileLiftMode));
    // The signed cast keeps the bits: a yaw of 0xC000 is written as -0x4000, and LoadData's cast
    // back to uint16_t restores it.
    GizmoFile_WriteS16(static_cast<int16_t>(yawOffset));
    GizmoFile_WriteS32(static_cast<int32_t>(options));
    GizmoFile_WriteFloat(reservedFloat);
    GizmoFile_WriteFloat(liftSpeed);
    GizmoFile_WriteFloat(boundsDepth);
    GizmoFile_WriteVec3(usePointOffset);
    return true;
}

// Re-places the set objects of a gizmo that has a root template, passing the root's position as
// the origin and this gizmo's position and angles as the destination. A gizmo that is its own root
// is left alone.
void GizmoLocomote::OnPlacementChanged()
{
    GizmoBase* root = GizmoBase::GetRootTemplate(this);
    if (!root || root == this || GizmoBase::QueryObjectState(this))
        return;
    for (GameAnimSet* s : {pieceSet, plateSet, extraPlateSet})
        if (s)
            GameAnimSet_PlaceAt(s, root->position, nullptr, position, angleX, angleY, AngleZ());
}

// Succeeds for any existing piece, even one without a scene object, which then reports the origin.
bool GizmoLocomote::GetPartPosition(float* out, int32_t part)
{
    const LocomotePiece* p = Piece(part);
    if (!p || !out)
        return false;
    float m[16];
    LocomotePart_Matrix(p, m);
    out[0] = m[12];
    out[1] = m[13];
    out[2] = m[14];
    return true;
}

// A part number without a piece falls back to the gizmo's own tag.
uint16_t GizmoLocomote::GetPartTag(int32_t part)
{
    const LocomotePiece* p = Piece(part);
    return p ? p->editorTag : editorTag;
}

// ---- queries

int32_t GizmoLocomote_IsComplete(GizmoLocomote* g)
{
    // An empty gizmo must not count as complete, although zero qualifying pieces would equal zero
    // pieces below.
    if (!g || g->PieceCount() == 0)
        return 0;
    // The options are tried in a fixed order, so fixed places wins over all-clicked, which wins
    // over at-places. With none of them set the gizmo can never complete. Under all-clicked, four
    // pieces of which three are clicked or plugged give 3 against 4, so the answer is 0.
    int32_t qualifying = 0;
    for (const auto& p : g->pieces) {
        const bool joined = p->state == kLocoClicked || p->state == kLocoPlugged;
        if (g->options & LOCO_FIXED_PLACES)
            qualifying += p->state == kLocoCorrected;
        else if (g->options & LOCO_COMPLETE_ALL_CLICKED)
            qualifying += joined;
        else if (g->options & LOCO_COMPLETE_AT_PLACES)
            qualifying += joined && AtPlace(p.get());
        else
            return 0;
    }
    return static_cast<uint8_t>(qualifying) == static_cast<uint8_t>(g->PieceCount()) ? 1 : 0;
}

int32_t GizmoLocomote_GetPieceIndex(GizmoLocomote* g, const LocomotePiece* piece)
{
    if (!g || !piece)
        return -1;
    for (int32_t i = 0; i < g->PieceCount(); ++i)
        if (g->Piece(i) == piece)
            return i;
    return -1;
}

// -1 is refused before the walk because it stands for no object and must not match a piece.
LocomotePiece* GizmoLocomote_FindPieceByEngineObject(GizmoLocomote* g, int32_t engineObject)
{
    if (!g || engineObject == -1)
        return nullptr;
    for (const auto& p : g->pieces)
        if (p->special && LocomoteSpecial_EngineObject(p->special) == engineObject)
            return p.get();
    return nullptr;
}

// The character, object and aim are tested for presence alone. Without the piece-check option that
// is enough and engineObject is ignored; with it, engineObject must belong to one of this gizmo's
// pieces.
int32_t GizmoLocomote_CanUsePiece(GizmoLocomote* g, void* character, void* object, void* aim, int32_t engineObject)
{
    if (!g || !character || !object || !aim)
        return 0;
    if (!(g->options & LOCO_PIECE_USE_CHECK))
        return 1;
    if (engineObject == -1)
        return 0;
    return GizmoLocomote_FindPieceByEngineObject(g, engineObject) ? 1 : 0;
}

// The condition does work as well: GetPartPosition writes the first piece's position into out, and
// the gizmo's position is used when the option is off or there is no such piece. The offset is
// added along world axes, not turned with the gizmo, so position (1, 0, 2) with offset (0, 0.5, 0)
// gives (1, 0.5, 2).
void GizmoLocomote_GetUsePoint(GizmoLocomote* g, float* out)
{
    if (!g || !out)
        return;
    if (!((g->options & LOCO_USE_FIRST_PIECE) && g->GetPartPosition(out, 0)))
        for (int32_t c = 0; c < 3; ++c)
            out[c] = g->position[c];
    for (int32_t c = 0; c < 3; ++c)
        out[c] += g->usePointOffset[c];
}

void GizmoLocomote_GetConstructionFrame(GizmoLocomote* g, float* out)
{
    if (!g || !out)
        return;
    const float* origin = g->position;
    // The sum wraps at 16 bits like any angle here: 0xC000 plus 0x8000 gives 0x4000.
    uint16_t yaw = static_cast<uint16_t>(g->angleY + g->yawOffset);
    float plate[16];
    if ((g->options & LOCO_FRAME_FROM_BASEPLATE) && !g->plates.empty() && g->plates[0]->special &&
        LocomoteSpecial_Matrix(g->plates[0]->special, plate)) {
        // Only yaw and position are taken from the plate, so the frame stays upright on a tilted
        // plate. The gizmo's own yawOffset plays no part in this case.
        yaw = YawOf(plate);
        Gizmo_MatrixFromAngles(out, 0, yaw, 0);
        out[12] = plate[12];
        out[13] = plate[13];
        out[14] = plate[14];
        out[15] = 1.0f;
        return;
    }
    Gizmo_MatrixFromAngles(out, 0, yaw, 0);
    out[12] = origin[0];
    out[13] = origin[1];
    out[14] = origin[2];
    out[15] = 1.0f;
}

int32_t GizmoLocomote_IsOutOfBounds(GizmoLocomote* g, const LocomotePiece* piece)
{
    if (!g || !piece)
        return 0;
    float frame[16], m[16];
    GizmoLocomote_GetConstructionFrame(g, frame);
    LocomotePart_Matrix(piece, m);
    const float d[3] = {m[12] - frame[12], m[13] - frame[13], m[14] - frame[14]};
    // Into the frame: the rotation's inverse is its transpose.
    float local[3];
    for (int32_t r = 0; r < 3; ++r)
        local[r] = d[0] * frame[r * 4 + 0] + d[1] * frame[r * 4 + 1] + d[2] * frame[r * 4 + 2];
    return std::fabs(local[0]) > g->boundsHalfWidth || local[1] > g->boundsHeight || local[1] < -g->boundsDepth ||
                   std::fabs(local[2]) > g->boundsHalfDepth
               ? 1
               : 0;
}

// ---- the manager

int32_t GizmoLocomoteManager::CountObjects(EdClassRecord*)
{
    int32_t n = 0;
    ForEachLocomote(this, [&](GizmoLocomote* g) { n += g->savedPieceCount; });
    return n;
}

// Steps through the pieces of all gizmos as one sequence. take turns true once current has been
// passed and carries over into the next gizmo: with pieces a, b in one and c in the next, passing
// b returns c. Null starts at the first piece; the last piece, or one not in the list, gives null.
void* GizmoLocomoteManager::NextObject(EdClassRecord*, void* current)
{
    bool take = current == nullptr;
    void* found = nullptr;
    ForEachLocomote(this, [&](GizmoLocomote* g) {
        for (const auto& p : g->pieces) {
            // The walk itself cannot be stopped, so the remaining gizmos are skipped here once a
            // piece has been found.
            if (found)
                return;
            if (take) {
                found = p.get();
                return;
            }
            take = p.get() == current;
        }
    });
    return found;
}

void GizmoLocomoteManager::DestroyObject(void* object, uint32_t, uint32_t, EdCreationContext*)
{
    LevelContainer* container = GizmoWorld_Container(context);
    auto* owner = container ? dynamic_cast<GizmoLocomoteManager*>(LevelContainer_GetManager(container, kLocoClassId))
                            : nullptr;
    if (!owner || !object)
        return;
    // The editor's objects are the piece records the walk hands out; only a
    // gizmo of the list is deleted as one, never a piece taken for a gizmo.
    for (GizmoBase* g = owner->gizmos.First(); g; g = CSListHeader<GizmoBase>::Next(g))
        if (g == object) {
            GizmoManager::DeleteGizmo(owner, g, 0);
            // The walk must end here, since the deleted gizmo can no longer supply the next link.
            return;
        }
}

GizLocomotePieceHelper gGizLocomotePieceHelper;

// The cast relies on the pointer being exactly the LocomotePiece address that NextObject hands
// out; a gizmo pointer here would read unrelated memory.
uint16_t GizLocomotePieceHelper::GetTag(const void* piece) const
{
    return piece ? static_cast<const LocomotePiece*>(piece)->editorTag : 0;
}

void GizLocomotePieceHelper::SetTag(void* piece, uint16_t tag)
{
    if (piece)
        static_cast<LocomotePiece*>(piece)->editorTag = tag;
}

GizmoProgress* GizmoLocomoteManager::CreateProgress(WorldInfo*)
{
    // Sized by the whole gizmo list. The save and load walks number just the matching gizmos, so
    // their index stays below n.
    const int32_t n = static_cast<int32_t>(gizmos.count);
    auto* progress = new (std::nothrow) GizmoProgress(3);
    if (!progress || !HasArrays(progress)) {
        delete progress;
        return nullptr;
    }
    progress->items[0]->AllocBits(n);
    progress->items[1]->AllocBits(n);
    progress->items[2]->AllocBytes(n);
    GizmoLocomote_ResetProgress(nullptr, progress);
    return progress;
}

// Starts from the default contents, so a gizmo without a piece set keeps a zero piece byte. The
// index i is the gizmo's place in the walk, which means the list must have the same order when
// LoadProgress runs.
void GizmoLocomoteManager::SaveProgress(WorldInfo* level, GizmoProgress* progress)
{
    if (!HasArrays(progress))
        return;
    GizmoLocomote_ResetProgress(level, progress);
    int32_t i = 0;
    ForEachLocomote(this, [&](GizmoLocomote* g) {
        progress->items[0]->SetBit(i, (g->flags & kGizmoActive) ? 1 : 0);
        progress->items[1]->SetBit(i, (g->flags & kGizmoVisible) ? 1 : 0);
        if (g->pieceSet)
            progress->items[2]->SetByte(i, FinishedMask(g));
        ++i;
    });
}

// Every gizmo is reset first, even without usable progress, so saved states are applied on top of
// fresh placements and joins.
void GizmoLocomoteManager::LoadProgress(WorldInfo* level, GizmoProgress* progress)
{
    const bool have = HasArrays(progress);
    int32_t i = 0;
    ForEachLocomote(this, [&](GizmoLocomote* g) {
        g->Reset(level);
        if (have) {
            g->SetFlag(kGizmoActive, progress->items[0]->GetBit(i));
            g->SetFlag(kGizmoVisible, progress->items[1]->GetBit(i));
            const uint8_t mask = progress->items[2]->GetByte(i);
            for (int32_t k = 0; k < g->PieceCount(); ++k) {
                LocomotePiece* p = g->Piece(k);
                if (p->special)
                    p->special->SetAnimFlag29(1);
                // The byte keeps pieces 0 to 7; later pieces read bit 7.
                const bool set = (mask >> (k < 8 ? k : 7)) & 1;
                if (!set)
                    continue;
                // Finished pieces do not all return directly to the state that was saved. With
                // fixed places they re-enter at the correcting state and placementChanged is
                // raised; otherwise a piece becomes plugged again, provided it has a nonzero plug
                // id.
                if (g->options & LOCO_FIXED_PLACES) {
                    LocomotePiece_SetState(p, kLocoCorrecting, level);
                    g->placementChanged = 1;
                } else if (p->plugId) {
                    LocomotePiece_SetState(p, kLocoPlugged, level);
                }
            }
        }
        ++i;
    });
}

GizmoBase* GizmoLocomoteManager::NewGizmo(WorldInfo* level, const float* at, uint16_t)
{
    auto* g = new (std::nothrow) GizmoLocomote();
    if (!g)
        return nullptr;
    if (at)
        std::memcpy(g->position, at, sizeof g->position);
    // Each gizmo owns its three sets, and its destructor destroys them. They start here for the
    // file or a clone to fill.
    g->pieceSet = GameAnimSet_Create(level, 0);
    g->plateSet = GameAnimSet_Create(level, 0);
    g->extraPlateSet = GameAnimSet_Create(level, 0);
    return g;
}

// Copies the template's settings first, then its objects, and the per-piece ids last, because the
// clone has no piece records until its sets are filled and synced.
GizmoBase* GizmoLocomoteManager::CloneGizmo(WorldInfo* level, GizmoBase* from, const float* at, uint16_t,
                                            uint16_t angleY, uint16_t, int32_t)
{
    auto* t = dynamic_cast<GizmoLocomote*>(from);
    if (!t || !level)
        return nullptr;
    auto* g = dynamic_cast<GizmoLocomote*>(CreateGizmo(this, level, at, angleY, 0));
    if (!g)
        return nullptr;
    g->pieceRefs = t->pieceRefs;
    g->plateRefs = t->plateRefs;
    g->extraPlateRefs = t->extraPlateRefs;
    g->savedPieceCount = t->savedPieceCount;
    std::memcpy(g->constructionFrame, t->constructionFrame, sizeof g->constructionFrame);
    std::memcpy(g->frameBounds, t->frameBounds, sizeof g->frameBounds);
    std::memcpy(g->carryOffset, t->carryOffset, sizeof g->carryOffset);
    g->liftHeight = t->liftHeight;
    g->heldMarks = t->heldMarks;
    g->liftMode = t->liftMode;
    g->fileLiftMode = t->fileLiftMode;
    g->yawOffset = t->yawOffset;
    g->useRadius = t->useRadius;
    g->useHeight = t->useHeight;
    g->boundsHalfWidth = t->boundsHalfWidth;
    g->boundsHeight = t->boundsHeight;
    g->boundsHalfDepth = t->boundsHalfDepth;
    g->liftSpeed = t->liftSpeed;
    g->boundsDepth = t->boundsDepth;
    g->options = t->options;
    g->placementChanged = t->placementChanged;
    g->reservedFloat = t->reservedFloat;
    std::memcpy(g->usePointOffset, t->usePointOffset, sizeof g->usePointOffset);
    g->editorTag = t->editorTag;
    // The low sixteen bits stay the clone's own and the upper ones come from the template:
    // 0x00010003 with a template of 0x00050001 gives 0x00050003.
    g->flags = (g->flags & 0xFFFFu) | (t->flags & ~0xFFFFu);
    // The clone's own sets from the template's; its records start without studs or joins.
    // A clone's sets hold copies of the template's objects of its own.
    GameAnimSet* pairs[3][2] = {{t->pieceSet, g->pieceSet}, {t->plateSet, g->plateSet},
                                {t->extraPlateSet, g->extraPlateSet}};
    for (auto& pr : pairs)
        if (pr[0] && pr[1])
            GameAnimSet_CreateFromScene(pr[0], pr[1], nullptr, 0);
    g->SyncRecords();
    // Bounded by both counts, since the clone's set may end up with fewer objects than the
    // template's.
    for (int32_t k = 0; k < g->PieceCount() && k < t->PieceCount(); ++k) {
        g->Piece(k)->plugId = t->Piece(k)->plugId;
        g->Piece(k)->editorTag = t->Piece(k)->editorTag;
    }
    return g;
}

uint32_t GizmoLocomoteManager::DrawPreview(GizmoBase* gizmo, const float* at, int32_t ax, int32_t ay, int32_t az,
                                           float scale, int32_t colour, int32_t, int32_t)
{
    auto* g = dynamic_cast<GizmoLocomote*>(gizmo);
    if (!g || !at)
        return 0;
    // The top byte of the colour is the opacity: 0x80FFFFFF gives 128/255, about 0.5. The unsigned
    // cast comes first so that a negative colour shifts in zeros.
    const float alpha = static_cast<float>(static_cast<uint32_t>(colour) >> 24) / 255.0f;
    bool all = true;
    // The call stands before && all on purpose: the other way round, one failed set would keep the
    // later sets from being transformed.
    for (GameAnimSet* s : {g->pieceSet, g->plateSet, g->extraPlateSet})
        all = GameAnimSet_TransformObjects(s, g->position, at, static_cast<uint16_t>(ax), static_cast<uint16_t>(ay),
                                           static_cast<uint16_t>(az), scale, 1, alpha) != 0 &&
              all;
    return all ? 1 : 0;
}

// Affects the pieces' specials alone; those of both plate sets keep their flags.
void GizmoLocomoteManager::MarkSpecials()
{
    ForEachLocomote(this, [](GizmoLocomote* g) {
        for (GameAnimObj* o = g->pieceSet ? g->pieceSet->objects : nullptr; o; o = o->next)
            if (o->special)
                o->special->flags |= 0x2;
    });
}

namespace {
GizmoManager* MakeManager(WorldInfo* level) { return GizmoLocomoteManager_Create(level); }
} // namespace

GizmoManager* GizmoLocomoteManager_Create(WorldInfo* level)
{
    auto* manager = new (std::nothrow) GizmoLocomoteManager();
    if (!manager)
        return nullptr;
    manager->levelContainer = level;
    // Entered under the class id that DestroyObject later uses to find this manager in the level's
    // container.
    KuboGizmoManager_EnterClassTable(manager, level, kLocoClassId);
    return manager;
}

// The default is active and visible with no finished piece. The level is unused, which is why
// CreateProgress can pass null.
void GizmoLocomote_ResetProgress(WorldInfo*, GizmoProgress* progress)
{
    if (!HasArrays(progress))
        return;
    progress->items[0]->SetAll(1);
    progress->items[1]->SetAll(1);
    progress->items[2]->Fill(0);
}

// The reset hook is the same function CreateProgress and SaveProgress call, so a record reset
// through the hook holds the same defaults as a new one.
void GizLocomote_Register(uint32_t typeIndex, GizmoTypeDescriptor* descriptor)
{
    GizmoTypes_Describe(descriptor, "GizLocomote", "", MakeManager);
    descriptor->hooks.resetProgress = GizmoLocomote_ResetProgress;
    descriptor->hooks.flags = 0x0380;
    gGizmoLocomoteType = static_cast<int32_t>(typeIndex);
}
