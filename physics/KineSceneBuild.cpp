/*
 * Turns the descriptor tables of a loaded scene file into live physics objects: entities with
 * geometry and mass, joints, and controllers. The bulk passes walk whole tables and append to the
 * builder's arrays, while lookups by name build one fresh object and hand it back without
 * recording it. Both routes end in the same per-descriptor factories, where an entity gathers its
 * geometries and a controller makes its own entities before the joints that link them. The array
 * counts carry over between passes, so Clear has to run before a refill.
 */
#include "physics/KineSceneBuild.h"

#include "physics/Cloth.h"
#include "physics/ComplexGeom.h"
#include "physics/Contraption.h"
#include "physics/ConvexGeom.h"
#include "physics/Joint.h"
#include "physics/KdTerrain.h"
#include "physics/KineBodyState.h"
#include "physics/KineRagDoll.h"
#include "physics/KineSceneFile.h"
#include "physics/KineVecOps.h"
#include "physics/Vehicle.h"
#include "physics/Water.h"
#include "ry2api/rycore/rymathsconv.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/rycore/rystring.h"

#include <cmath>
#include <cstdio>
#include <cstring>

using namespace kine;

namespace {

// Selects what the bulk pass builds itself. A controller-owned entity is left out because
// KineControllerCreate makes its own instance of it. CreateEntity does not repeat this test, so a
// direct caller can still build such an entity.
bool Buildable(const KineSceneFile& f, int32_t i)
{
    if (!f.entities.InRange(i))
        return false;
    const KineEntityDesc& d = f.entities.items[i];
    return !d.controllerOwned && d.build;
}

// Joint frame from a file quaternion, with the anchor as the translation row. The three rotation
// rows get w = 0 so that they transform as directions.
KineMatrix Frame(const float* q, const float* anchor)
{
    KineMatrix m;
    RyQuatToMtx(q, m.Data());
    m.row[0].w = m.row[1].w = m.row[2].w = 0.0f;
    m.row[3] = KineVec(anchor[0], anchor[1], anchor[2]);
    return m;
}

// The sine of an angle in degrees through the 24-bit turn fraction.
float TurnSine(float degrees)
{
    // A file's angle may be NaN or huge: the checked conversion keeps it defined.
    int32_t units = static_cast<int32_t>(RyTruncToInt64(degrees * 0.017453216f * 2670176.8f) & 0xFFFFFF);
    // Fold into -pi/2 .. pi/2: a quarter turn is 0x400000 units.
    if (units >= 0x800000)
        units -= 0x1000000;
    // Uses sin(pi - x) = sin(x) to mirror the outer quarters inwards. 150 degrees is about 6.99
    // million units, which folds to about 1.40 million, or 30 degrees, and the result is 0.5.
    if (units > 0x400000)
        units = 0x800000 - units;
    else if (units < -0x400000)
        units = -0x800000 - units;
    float x = (float)units * 3.7450704e-07f;
    float x2 = x * x;
    // Taylor series of the sine up to the ninth power. It is accurate only near zero, which is why
    // the angle had to be folded into a quarter turn either side first.
    return x * (1.0f + x2 * (-0.16666667f + x2 * (0.008333334f + x2 * (-0.0001984127f +
                                                                        x2 * 2.7557319e-06f))));
}

// Builds the first entity of the given kind whose name matches, ignoring case. Every call creates
// another instance, and neither the build flag nor controller ownership is checked.
Entity* FindByName(KineSceneBuild* b, const char* name, uint8_t kind)
{
    if (!b || !b->file || !name)
        return nullptr;
    const KineSceneFile& f = *b->file;
    for (uint16_t i = 0; i < f.entities.count; ++i) {
        const KineEntityDesc& d = f.entities.items[i];
        if (d.kind != kind || !f.names.InRange(d.nameIndex))
            continue;
        if (RyStrICmp(f.names.items[d.nameIndex], name) == 0)
            return b->CreateEntity(i);
    }
    return nullptr;
}

}  // namespace

// Only versions -19 to -1 are accepted. For any other the pointer is not taken over, and the build
// methods return early when file is null.
KineSceneBuild::KineSceneBuild(KineSceneFile* f)
{
    if (f && f->version >= -19 && f->version <= -1)
        file = f;
}

// Resets the counts only: the objects built so far are not deleted, so they must already have been
// handed over.
void KineSceneBuild::Clear() { jointCount = entityCount = controllerCount = 0; }

void KineSceneBuild::BuildEntitiesAndJoints()
{
    if (!file)
        return;
    const KineSceneFile& f = *file;
    uint32_t n = f.entities.count;
    if (n > entityCapacity) {
        std::snprintf(warning, sizeof(warning),
                      "Entities array size is too small. Will load the first %d of %d entities.\n",
                      (int)entityCapacity, (int)n);
        n = entityCapacity;
    }
    // A skipped entity still takes a slot, holding null. Starting from an empty array, slot i is
    // therefore file entity i, which the joint pass below relies on to resolve its body indices.
    for (uint32_t i = 0; i < n; ++i)
        entities[entityCount++] = Buildable(f, (int32_t)i) ? CreateEntity((int32_t)i) : nullptr;

    uint32_t jn = f.joints.count;
    if (jn > jointCapacity) {
        std::snprintf(warning, sizeof(warning),
                      "Joints array size is too small. Will load the first %d of %d joints.\n",
                      (int)jointCapacity, (int)jn);
        jn = jointCapacity;
    }
    // Covers indices cut off by the capacity: with room for 10 entities, a joint naming body 12
    // gets null instead of reading past the filled part.
    auto entry = [&](int32_t i) -> Entity* {
        return i >= 0 && (uint32_t)i < entityCount ? entities[i] : nullptr;
    };
    for (uint32_t i = 0; i < jn; ++i) {
        const KineJointDesc& j = f.joints.items[i];
        Entity* a = nullptr;
        Entity* b = nullptr;
        // A joint is built when at least one of its bodies is buildable, and the other side may be
        // null. Joints between two controller-owned bodies are skipped here and made along with
        // their controller.
        if (j.bodyA != -1 && Buildable(f, j.bodyA)) {
            a = entry(j.bodyA);
            b = j.bodyB != -1 ? entry(j.bodyB) : nullptr;
        } else if (j.bodyB == -1 || !Buildable(f, j.bodyB)) {
            continue;
        } else {
            a = j.bodyA != -1 ? entry(j.bodyA) : nullptr;
            b = entry(j.bodyB);
        }
        // Unlike entities, skipped joints leave no gap, so a slot number here is not a file index.
        // An unknown joint type does store a null.
        joints[jointCount++] = CreateJoint(j, a, b);
    }
}

void KineSceneBuild::BuildControllers()
{
    if (!file)
        return;
    uint32_t n = file->controllers.count;
    if (n > controllerCapacity) {
        std::snprintf(warning, sizeof(warning),
                      "Controllers array size is too small. Will load the first %d of %d "
                      "controllers.\n",
                      (int)controllerCapacity, (int)n);
        n = controllerCapacity;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const KineControllerDesc& c = file->controllers.items[i];
        // Kind 1, the ragdoll, is left out of the bulk pass and is built only on request, for
        // instance through CreateControllerByName.
        if (c.enabled && c.kind != 1 && controllerCount < controllerCapacity)
            controllers[controllerCount++] = KineControllerCreate(this, (int32_t)i, 0);
    }
}

// A controller is found by the name of its first entity. The comparison is case-sensitive, unlike
// the entity lookups above.
Controller* KineSceneBuild::CreateControllerByName(const char* name, int32_t flag)
{
    if (!file || !name)
        return nullptr;
    const KineSceneFile& f = *file;
    for (uint16_t i = 0; i < f.controllers.count; ++i) {
        int32_t e = f.controllers.items[i].firstEntity;
        if (!f.entities.InRange(e))
            continue;
        int16_t ni = f.entities.items[e].nameIndex;
        if (f.names.InRange(ni) && std::strcmp(f.names.items[ni], name) == 0)
            return KineControllerCreate(this, i, flag);
    }
    return nullptr;
}

Entity* KineSceneFileCreateEntity(KineSceneBuild* b, const char* name)
{
    return FindByName(b, name, 1);
}

Entity* KineSceneFileCreateWater(KineSceneBuild* b, const char* name)
{
    return FindByName(b, name, 4);
}

Entity* KineSceneBuild::CreateEntity(int32_t i)
{
    if (!file || !file->entities.InRange(i))
        return nullptr;
    const KineSceneFile& f = *file;
    const KineEntityDesc& d = f.entities.items[i];
    Entity* e = nullptr;
    RigidBody* body = nullptr;
    switch (d.kind) {
    case 1:
        // Motion 0 is fixed, 1 is dynamic and 2 is dynamic without response. Larger values are
        // refused before anything is allocated.
        if (d.motion > 2)
            return nullptr;
        body = new RigidBody(d.motion == 0 ? MOTION_FIXED : MOTION_DYNAMIC);
        if (d.motion == 2)
            body->flags |= BODY_NO_RESPONSE;
        if (d.flag7 == 1)
            body->flags |= BODY_FACTORY_7;
        e = body;
        break;
    case 4: {
        Water* w = new Water;
        w->density = 998.2f;
        w->parameter = 10.0f;
        e = w;
        break;
    }
    case 8: {
        Cloth* c = new Cloth;
        c->motion = MOTION_DYNAMIC;
        c->gravity = -19.6f;
        c->damping = 0.85f;
        c->stiffness = 0.2f;
        c->pins = d.list;
        c->pinCount = (int8_t)d.listCount;
        if (d.value2 != 0.0f)
            c->damping = d.value2;
        // With mass mode 0 a cloth reads the mass field as its gravity, replacing -19.6 even when
        // the field is zero. The damping override above treats zero as "keep the default".
        if (d.massMode == 0)
            c->gravity = d.mass;
        e = c;
        break;
    }
    default:
        return nullptr;
    }
    if (f.names.InRange(d.nameIndex))
        e->name = f.names.items[d.nameIndex];
    // A cloth builds its particles from the geometry at its initial pose.
    if (d.kind == 8 && f.matrices.InRange(d.matrixIndex))
        e->matrix = f.matrices.items[d.matrixIndex];
    Geom* g[2] = {};
    CreateEntityGeoms(i, g);
    e->SetGeom(g[0]);
    if (body)
        body->altGeom = g[1];
    if (e->geom && e->geom->kind == GEOM_KDTERRAIN && e->name && std::strstr(e->name, "_WS")) {
        KineVec4 lo, hi;
        e->geom->GetLocalBounds(lo, hi);
        float c = 0.5f * (lo.y + hi.y);
        KineMatrix m = e->matrix;
        m.row[3].y += c - c * 0.1f;
        e->SetMatrix(m);
        e->geom->SetScale(KineVec(1.0f, 0.1f, 1.0f, 1.0f));
    }
    // Mode 1 treats the file value as a density: 1000 with a volume of 0.5 gives a mass of 500.
    // Without geometry the value stays as it is.
    float mass = d.mass;
    if (d.massMode == 1 && e->geom)
        mass *= e->geom->GetVolume();
    else if (d.massMode == 2)
        mass = -1.0f;
    // Water and cloth are finished once posed; the mass worked out above is used only by rigid
    // bodies.
    if (!body) {
        if (f.matrices.InRange(d.matrixIndex))
            e->SetMatrix(f.matrices.items[d.matrixIndex]);
        return e;
    }
    if (body->state) {
        if (body->geom) {
            MassProperties props{};
            props.inertia.row[3].w = 1.0f;
            body->geom->GetMassProperties(mass, props);
            body->state->SetMassProperties(props);
        }
        {
            float* ii = body->state->inverseInertia;
            // Mode 3 scales the inertia taken from the geometry, so it must follow
            // SetMassProperties. An extent of 4 leaves a quarter of the inverse inertia on that
            // axis, and an extent of 0 makes it zero, so torque cannot turn the body about it.
            if (d.inertiaMode == 3) {
                for (int k = 0; k < 3; ++k)
                    ii[k] *= d.extents[k] != 0.0f ? 1.0f / d.extents[k] : 0.0f;
                ii[3] = ii[4] = ii[5] = 0.0f;
            } else if (d.inertiaMode == 0) {
                // Mode 0 replaces the geometry's inertia with that of a box. The file holds full
                // sizes, so 2 x 4 x 6 is passed as 1, 2, 3. The mass is the one already in the
                // state.
                body->state->SetBoxMass(body->state->mass,
                                        KineVec(d.extents[0] / 2, d.extents[1] / 2,
                                                d.extents[2] / 2, 0.0f));
            }
        }
    }
    if (f.matrices.InRange(d.matrixIndex))
        body->SetMatrix(f.matrices.items[d.matrixIndex]);
    if (d.flag6)
        body->flags |= BODY_FACTORY_6;
    return body;
}

// Collects the geometries that name this entity, at most 128. One is returned as it is and several
// are wrapped in a compound; with none, the result stays null. The second output is always null,
// so a body built here has no alternative geometry.
void KineSceneBuild::CreateEntityGeoms(int32_t index, Geom* out[2])
{
    out[0] = out[1] = nullptr;
    if (!file)
        return;
    Geom* list[128];
    int32_t n = 0;
    for (uint16_t i = 0; i < file->geoms.count && n < 128; ++i)
        if (file->geoms.items[i].entity == index)
            list[n++] = CreateGeom(file->geoms.items[i]);
    if (n == 1) {
        out[0] = list[0];
    } else if (n > 1) {
        CompoundGeom* c = new CompoundGeom((int16_t)n);
        // The compound is sized for all descriptors found, but shapes that could not be created
        // are skipped, so it may end up with fewer children.
        for (int32_t k = 0; k < n; ++k)
            if (list[k]) {
                c->AddChild(list[k]);
                // The compound carries the union of its children's groups: 0x1 and 0x4 give 0x5.
                c->SetGroupBits(c->groupBits | list[k]->groupBits);
            }
        out[0] = c;
    }
}

Geom* KineSceneBuild::CreateGeom(const KineGeomDesc& g)
{
    if (!file)
        return nullptr;
    const KineSceneFile& f = *file;
    KineVec4 size = KineVec(g.size[0], g.size[1], g.size[2], 1.0f);
    Geom* geom = nullptr;
    switch (g.shapeKind) {
    case SHAPE_SPHERE:
        geom = new SphereGeom(std::fmax(0.0f, size.x));
        break;
    case SHAPE_CAPSULE: {
        float r = std::fmax(0.0f, size.x);
        // The file gives the overall height, caps included. Radius 0.5 and height 2 leave a
        // straight part of 1, while a height below the diameter gives 0. fmax also turns a NaN
        // into 0.
        geom = new CapsuleGeom(r, std::fmax(0.0f, size.y - 2 * r));
        break;
    }
    case SHAPE_BOX:
        geom = new BoxGeom(KineVec(std::fmax(0.0f, size.x), std::fmax(0.0f, size.y),
                                   std::fmax(0.0f, size.z), 0.0f));
        break;
    case SHAPE_SPLINE:
        if (f.splines.InRange(g.shapeIndex)) {
            SplineGeom* s = new SplineGeom(f.splines.items[g.shapeIndex]);
            // Here and for the triangle mesh, -1 means the file sets no override.
            if (g.extraSize != -1.0f)
                s->radius = g.extraSize;
            geom = s;
        }
        break;
    case SHAPE_ELLIPSOID:
        geom = new EllipsoidGeom(KineVec(size.x, size.y, size.z, 0.0f));
        break;
    case SHAPE_TRIMESH:
        if (f.meshesB.InRange(g.shapeIndex)) {
            DynamicMesh* m = new DynamicMesh(&f.meshesB.items[g.shapeIndex].dynamic);
            // The scale is multiplied into the vertices, whereas convex and kd shapes receive it
            // through SetScale.
            for (int32_t k = 0; k < m->vertexCount; ++k)
                for (int a = 0; a < 3; ++a)
                    m->positions[k][a] *= size[a];
            if (g.extraSize != -1.0f)
                m->reserved = (uint32_t)g.extraSize;
            geom = m;
        }
        break;
    case SHAPE_TILEMAP:
        if (f.tileGrids.InRange(g.shapeIndex))
            geom = new TileMapGeom(f.tileGrids.items[g.shapeIndex]);
        break;
    case SHAPE_CONVEX:
        if (f.convexMeshes.InRange(g.shapeIndex)) {
            geom = new ConvexMesh(&f.convexMeshes.items[g.shapeIndex].hull);
            geom->SetScale(size);
        }
        break;
    case SHAPE_KD:
        if (f.kdMeshes.InRange(g.shapeIndex)) {
            geom = new KdTerrain(f.kdMeshes.items[g.shapeIndex].desc);
            geom->SetScale(size);
        }
        break;
    default:
        break;
    }
    // Reached by unknown shape kinds and by shape indices outside their table; callers must accept
    // null.
    if (!geom)
        return nullptr;
    if (f.matrices.InRange(g.matrixIndex)) {
        const KineMatrix& m = f.matrices.items[g.matrixIndex];
        KineMatrix id = KineIdentity();
        bool differs = false;
        for (int r = 0; r < 4; ++r) {
            float d2 = 0.0f;
            for (int k = 0; k < 4; ++k) {
                float d = m.row[r][k] - id.row[r][k];
                d2 += d * d;
            }
            // Compares squared row distances, so an offset of 0.003 (9e-6) counts as identity and
            // 0.004 (1.6e-5) gets a wrapper.
            differs |= d2 > 1e-5f;
        }
        if (differs) {
            KineMatrix local = m;
            Orthonormalise(local);
            TransformGeom* t = new TransformGeom(geom);
            t->SetLocalMatrix(local);
            geom = t;
        }
    }
    // These go to the outermost geometry, which is the wrapper when one was made.
    geom->SetSurfaceTag(g.surfaceTag);
    geom->SetGroupBits(g.groupBits);
    geom->SetMaterial(g.material);
    if (g.flags & 0x2)
        geom->AddFlags(8);
    return geom;
}

// Either entity may be null. An unknown type returns null, which the callers pass on unchecked.
Joint* KineSceneBuild::CreateJoint(const KineJointDesc& j, Entity* a, Entity* b)
{
    KineMatrix fa = Frame(j.rotationA, j.anchorA), fb = Frame(j.rotationB, j.anchorB);
    KineVec4 anchorA = KineVec(j.anchorA[0], j.anchorA[1], j.anchorA[2]);
    KineVec4 anchorB = KineVec(j.anchorB[0], j.anchorB[1], j.anchorB[2]);
    Joint* joint = nullptr;
    switch (j.type) {
    case 1: {
        BallJoint* ball = new BallJoint(a, b);
        ball->SetAnchors(anchorA, anchorB);
        joint = ball;
        break;
    }
    case 2: {
        LimitedHinge* h = new LimitedHinge(a, b);
        h->SetFrames(fa, fb);
        // Hinge limits are in degrees in the file and in radians in the joint: 90 becomes about
        // 1.5708.
        h->limitLow = j.limitLow * 0.017453292f;
        h->limitHigh = j.limitHigh * 0.017453292f;
        if (j.mode1 != 1)
            h->limitMode = j.mode1;
        joint = h;
        break;
    }
    case 3:
        joint = new DistanceJoint(a, b, anchorA, anchorB);
        break;
    case 4: {
        RagDollJoint* r = new RagDollJoint(a, b);
        // Negating the third axis mirrors both frames, so their determinant changes sign. The
        // anchors in the last row stay as they are.
        for (KineMatrix* m : {&fa, &fb})
            m->row[2] = KineVec(-m->row[2].x, -m->row[2].y, -m->row[2].z, 0.0f);
        r->frameA = fa;
        r->frameB = fb;
        r->coneSinA = TurnSine(j.angle1);
        r->coneSinB = TurnSine(j.angle2);
        r->twistLow = j.limitLow;
        r->twistHigh = j.limitHigh;
        // Mode 2 is kept and every other file value becomes 3. The swing reads mode2 and the twist
        // mode1.
        r->swingLimitMode = j.mode2 == 2 ? 2 : 3;
        r->twistLimitMode = j.mode1 == 2 ? 2 : 3;
        r->solve = 1;
        joint = r;
        break;
    }
    case 5: {
        GlueJoint* g = new GlueJoint(a, b);
        // Takes the local frames to world space through the entities' current matrices, so both
        // entities must be posed before this joint is created.
        g->SetWorldFrames(Mul(fa, KineJointMatrix(a)), Mul(fb, KineJointMatrix(b)));
        joint = g;
        break;
    }
    case 6: {
        WheelJoint* w = new WheelJoint(a, b);
        w->SetFrames(fa, fb);
        joint = w;
        break;
    }
    default:
        return nullptr;
    }
    joint->SetCollideConnected(j.collide ? 1 : 0);
    return joint;
}

// Builds a controller with its own new entities and joints, independent of the builder's arrays.
// An index out of range or an unknown kind gives null.
Controller* KineControllerCreate(KineSceneBuild* build, int32_t index, int32_t)
{
    if (!build || !build->file || !build->file->controllers.InRange(index))
        return nullptr;
    const KineSceneFile& f = *build->file;
    const KineControllerDesc& d = f.controllers.items[index];
    Controller* c = nullptr;
    switch (d.kind) {
    case 1:
        c = new KineRagDoll;
        break;
    case 3:
        c = new Vehicle;
        break;
    case 0: {
        Contraption* k = new Contraption;
        k->startsWhole = d.kindByte != 0;
        c = k;
        break;
    }
    default:
        return nullptr;
    }
    // Entities come first and in file order, because the joints below look them up by position.
    for (int32_t k = 0; k < d.entityCount; ++k)
        c->AddEntity(build->CreateEntity(d.firstEntity + k));
    for (int32_t k = 0; k < d.jointCount; ++k) {
        int32_t ji = d.firstJoint + k;
        if (!f.joints.InRange(ji))
            break;
        const KineJointDesc& j = f.joints.items[ji];
        // Joint bodies are file-wide indices: with firstEntity 10, body 12 is the controller's
        // entity 2. A negative index means no entity on that side.
        Entity* a = j.bodyA >= 0 ? c->GetEntity(j.bodyA - d.firstEntity) : nullptr;
        Entity* b = j.bodyB >= 0 ? c->GetEntity(j.bodyB - d.firstEntity) : nullptr;
        c->AddJoint(build->CreateJoint(j, a, b));
    }
    return c;
}
