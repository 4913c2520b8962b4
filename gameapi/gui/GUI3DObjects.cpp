/*
 * Puts 3-D models, cameras, lights and splines into the GUI's draw tree. Placeables are found by
 * name through registered managers and held by a use count on their scene. Models, cameras and
 * lights change the renderer's global state while they draw and put it back afterwards, except
 * where a camera flag leaves the new camera current. A spline moves its children instead, by
 * handing them the matrix its Draw has computed. Names are resolved when properties are
 * registered, and some are tried again at draw time.
 */
#include "gameapi/gui/GUI3DObjects.h"

#include "gameapi/gui/GUIAsset.h"
#include "gameapi/gui/GUIClip.h"
#include "gameapi/gui/GUIDrawObjectClipper.h"
#include "gameapi/gui/TreeParser.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryvideomodes.h"
#include "ry2api/ry3d/rycamerapool.h"
#include "ry2api/ry3d/ryframestate.h"
#include "ry2api/ry3d/rylightset.h"
#include "ry2api/ry3d/rymaterial.h"
#include "ry2api/ry3d/ryrenderstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

std::vector<GUIPlaceableManager*>& Managers()
{
    // A function-local static is built on first use, so a manager that registers while globals are
    // still being constructed finds the list ready.
    static std::vector<GUIPlaceableManager*> managers;
    return managers;
}

// A name that matches nothing clears the reference.
void Resolve(GUIScenePlaceable** holder, const char* name)
{
    GUIPlaceable_Hold(holder, name && name[0] ? GUI_FindPlaceable(name) : nullptr);
}

struct SavedLights {
    RyLightSetCopy set;
    float position[3];
};
SavedLights gLightStack[kGUILightStackDepth];
int32_t gLightDepth = 0;
// Counts the pushes refused at full depth, so that the same number of pops can be swallowed and
// the saved entries stay paired with their own pushes.
int32_t gLightDropped = 0;

} // namespace

void GUI_AddPlaceableManager(GUIPlaceableManager* manager)
{
    auto& all = Managers();
    // A manager added twice is kept once, so its placeables are not searched twice.
    if (manager && std::find(all.begin(), all.end(), manager) == all.end())
        all.push_back(manager);
}

void GUI_RemovePlaceableManager(GUIPlaceableManager* manager)
{
    auto& all = Managers();
    all.erase(std::remove(all.begin(), all.end(), manager), all.end());
}

GUIScenePlaceable* GUI_FindPlaceable(const char* name)
{
    if (!name || !name[0])
        return nullptr;
    // Managers are searched in the order they were added, and the first name that matches without
    // regard to case wins, so a duplicate in a later manager is not reached.
    for (GUIPlaceableManager* manager : Managers()) {
        const int32_t count = manager->PlaceableCount();
        for (int32_t i = 0; i < count; ++i) {
            GUIScenePlaceable* placeable = manager->PlaceableAt(i);
            const char* own = placeable ? placeable->Name() : nullptr;
            if (own && strcasecmp(own, name) == 0)
                return placeable;
        }
    }
    return nullptr;
}

// Uses are counted on the placeable's scene, so a reference must be changed through here and not
// by plain assignment. The holder must start as null or a held placeable, since its old value is
// released first. Swapping between two placeables of one scene takes a count of 1 to 0 and back to
// 1; nothing here acts on the zero.
void GUIPlaceable_Hold(GUIScenePlaceable** holder, GUIScenePlaceable* placeable)
{
    if (*holder == placeable)
        return;
    if (*holder)
        if (GUISceneGSC* scene = (*holder)->Scene())
            --scene->useCount;
    *holder = placeable;
    if (placeable)
        if (GUISceneGSC* scene = placeable->Scene())
            ++scene->useCount;
}

GUICameraState& GUI_Cameras()
{
    static GUICameraState state;
    return state;
}

void GUICamera_Save(RYCAMERA* out)
{
    *out = ryFrameState.currentCamera;
}

void GUICamera_MakeCurrent(RYCAMERA* camera)
{
    RyCameraSet(&ryFrameState, camera, 0);
}

void GUILightStack_Push()
{
    if (gLightDepth == kGUILightStackDepth) {
        ++gLightDropped;
        return;
    }
    SavedLights& s = gLightStack[gLightDepth++];
    s.set = ryLightSetCopy;
    std::memcpy(s.position, ryHighlightDirection, sizeof s.position);
}

void GUILightStack_Pop()
{
    // Dropped pushes were the innermost, so their pops come first. With one push too many, the
    // first pop just lowers this counter and the second restores the top entry.
    if (gLightDropped > 0) {
        --gLightDropped;
        return;
    }
    if (gLightDepth == 0)
        return;
    const SavedLights& s = gLightStack[--gLightDepth];
    RyLightSetAmbient(s.set.ambient);
    RyLightSetDirectional(s.set.directions[0], s.set.colours[0], s.set.directions[1], s.set.colours[1],
                          s.set.directions[2], s.set.colours[2]);
    RyLightSetPositional(s.position, nullptr);
}

int32_t GUILightStack_Depth()
{
    return gLightDepth;
}

// The walk starts at the parent, so a clip asked about itself gets an outer one. Clippers are
// passed over before the clip test, because one that is also a clip would be accepted by it.
GUIClip* GUI_EnclosingClip(const GUIObject* object)
{
    for (ISerialise* up = object ? object->parent : nullptr; up; up = up->parent) {
        if (dynamic_cast<GUIDrawObjectClipper*>(up))
            continue;
        if (auto* clip = dynamic_cast<GUIClip*>(up))
            return clip;
    }
    return nullptr;
}

GUIAnimatedModel::~GUIAnimatedModel()
{
    // Releasing through Hold gives the scenes their use counts back; just dropping the pointers
    // would leave the counts too high.
    GUIPlaceable_Hold(&placeable, nullptr);
    GUIPlaceable_Hold(&camera, nullptr);
    GUIString_Free(&animControlClip);
}

void GUIAnimatedModel::CopyFrom(const GUIAnimatedModel& other)
{
    GUIFixedString_Assign(&placeableName, other.placeableName.Text());
    GUIPlaceable_Hold(&placeable, other.placeable);
    // The matrix pointer is borrowed from the placeable and never freed here, so it is copied
    // together with the placeable it came from.
    linkMatrix = other.linkMatrix;
    linkLength = other.linkLength;
    animControl = nullptr; // found again on first use
    GUIString_Copy(&animControlClip, other.animControlClip);
    GUIFixedString_Assign(&cameraPlaceable, other.cameraPlaceable.Text());
    GUIPlaceable_Hold(&camera, other.camera);
    modelFlags = other.modelFlags;
}

// The named clip wins; if the name is empty, finds nothing or finds something other than a clip,
// the nearest enclosing clip is used. A found clip is cached, but a null is not, so a failed
// search is repeated at the next call.
GUIClip* GUIAnimatedModel::AnimControlClip()
{
    if (!animControl) {
        const char* name = GUIString_Text(animControlClip);
        if (name[0])
            animControl = dynamic_cast<GUIClip*>(GUI_FindDrawObject(name));
        if (!animControl)
            animControl = GUI_EnclosingClip(owner);
    }
    return animControl;
}

void GUIAnimatedModel::Draw(const float* world, uint32_t colour, GUISceneGSC* sceneAsset)
{
    // The top byte is the alpha: 0x80 gives 128 / 255, about 0.5, and a faded draw, while 0xFF
    // gives exactly 1 and the plain one. Zero returns before any camera is touched, so an
    // invisible model does not set the game camera either.
    const float a = float(colour >> 24) / 255.0f;
    if (a == 0.0f)
        return;
    GUIClip* clip = AnimControlClip();
    // A camera name that found nothing earlier is tried again at each draw until it resolves.
    if (!camera && cameraPlaceable.Text()[0])
        Resolve(&camera, cameraPlaceable.Text());
    RYCAMERA old;
    const float* cameraLink = camera ? camera->LinkMatrix() : nullptr;
    if (cameraLink) {
        GUICamera_Save(&old);
        // The frame is set before the link matrix is read below, so a pose written into that
        // matrix is the one the view gets.
        if (clip)
            camera->SetAnimFrame(clip->CurrentFrame());
        // Starting from the old camera keeps its field of view and clip distances; just the matrix
        // is replaced.
        RYCAMERA view = old;
        if (modelFlags & 4u)
            std::memcpy(view.world, cameraLink, sizeof view.world);
        else
            RyMtxMul(view.world, cameraLink, old.world);
        // With the translation in elements 12 to 14, these four are the matrix's last column; 0,
        // 0, 0, 1 keeps it a plain rotation and translation whatever the link matrix held there.
        view.world[3] = view.world[7] = view.world[11] = 0.0f;
        view.world[15] = 1.0f;
        GUICamera_MakeCurrent(&view);
        if (modelFlags & 1u) {
            GUI_Cameras().gameCameraSet = true;
            // Copied from the frame state after the camera was made current, so it holds what the
            // renderer took over and not the local view.
            GUI_Cameras().game = ryFrameState.currentCamera;
        }
    }
    if (placeable) {
        float at[16];
        // The clip's frame reaches the placeable only when there is a link matrix; without one it
        // is drawn straight at the GUI's world matrix.
        if (linkMatrix) {
            if (clip)
                placeable->SetAnimFrame(clip->CurrentFrame());
            RyMtxMul(at, linkMatrix, world);
        } else {
            std::memcpy(at, world, sizeof at);
        }
        if (a < 1.0f)
            placeable->DrawFaded(at, a);
        else
            placeable->Draw(at);
    }
    // A scene asset's own objects are drawn with the scene table's scenes.
    (void)sceneAsset;
    // The old camera was saved only if a link matrix existed, so the same test guards its return.
    // Flag 2 leaves the model's camera current for whatever is drawn next.
    if (cameraLink && !(modelFlags & 2u))
        GUICamera_MakeCurrent(&old);
}

void GUIAnimatedModel::RegisterProperties(ISerialiser* s)
{
    s->FixedString("Placeable", &placeableName);
    s->FixedString("CameraUsePlaceable", &cameraPlaceable);
    s->String("InSceneAnimControlClip", &animControlClip);
    s->BeginGroup("Camera", 1);
    ISerialiser_BitBool(s, "SetGameCamera", &modelFlags, 1u);
    ISerialiser_BitBool(s, "SetAsMainCamera", &modelFlags, 2u);
    // Stored inverted: the bit says the old camera is not multiplied in.
    uint8_t multiply = (modelFlags & 4u) ? 0 : 1;
    s->Bool("MultipyPosByOldCam", &multiply);
    modelFlags = (modelFlags & ~4u) | (multiply ? 0u : 4u);
    // An empty name keeps the placeable already held, while a name that is not found lets it go.
    if (placeableName.Text()[0])
        Resolve(&placeable, placeableName.Text());
    if (cameraPlaceable.Text()[0])
        Resolve(&camera, cameraPlaceable.Text());
    const char* clipName = GUIString_Text(animControlClip);
    // The enclosing clip is not searched for here; a null leaves that to AnimControlClip at the
    // first draw.
    animControl = clipName[0] ? dynamic_cast<GUIClip*>(GUI_FindDrawObject(clipName)) : nullptr;
    // Both values belong to the placeable, so they are read after it is resolved. Without one,
    // Draw does not use a link matrix.
    linkMatrix = placeable ? placeable->LinkMatrix() : nullptr;
    linkLength = placeable ? placeable->LinkLength() : 0.0f;
}

GUIModel::GUIModel() : GUIDrawObject("3DModel")
{
    owner = this;
}

GUIModel::GUIModel(const GUIModel& other) : GUIDrawObject(CopyShell{}, "3DModel")
{
    // CopyFrom does not carry the owner over, and the search for an enclosing clip starts from it,
    // so each model must point to itself.
    owner = this;
    CopyFrom(other);
}

GUIModel::~GUIModel()
{
    GUIModel_HoldScene(this, nullptr);
    GUIString_Free(&scene);
}

// Moves one use from the old asset to the new one; null just releases. Setting the asset already
// held changes nothing, so repeated loads do not raise its count.
void GUIModel_HoldScene(GUIModel* model, GUISceneGSC* asset)
{
    if (model->sceneAsset == asset)
        return;
    if (model->sceneAsset)
        --model->sceneAsset->useCount;
    model->sceneAsset = asset;
    if (asset)
        ++asset->useCount;
}

void GUIModel::Draw(const float* world, uint32_t& colour)
{
    if ((colour >> 24) == 0)
        return;
    GUIAnimatedModel::Draw(world, colour, sceneAsset);
}

void GUIModel::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUIModel&>(source);
    GUIAnimatedModel::CopyFrom(other);
    GUIString_Copy(&scene, other.scene);
    GUIModel_HoldScene(this, other.sceneAsset);
    renderFlags = other.renderFlags;
    renderToTextureViewport = other.renderToTextureViewport;
}

void GUIModel::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Basic", 0);
    s->BeginGroup("3D Model", 1);
    GUIAnimatedModel::RegisterProperties(s);
    // An empty name leaves the scene as it was.
    GUIString* name = nullptr;
    // The serialiser works on a temporary copy, so an empty result can be dropped without losing
    // the present name. A given name replaces the string and the held asset together, even when
    // the search returns null.
    GUIString_Copy(&name, scene);
    s->String("Scene", &name);
    if (GUIString_Text(name)[0]) {
        GUIString_Copy(&scene, name);
        GUIModel_HoldScene(this, static_cast<GUISceneGSC*>(GUI_Scenes().Find(GUIString_Text(name))));
    }
    GUIString_Free(&name);
    ISerialiser_BitBool(s, "UseRenderToTexture", &renderFlags, 1u);
    s->Int("RenderToTextureViewport", &renderToTextureViewport);
}

namespace {

void CameraDefaults(RYCAMERA* camera)
{
    std::memcpy(camera->world, RyMtxIdentity, sizeof camera->world);
    camera->fov = 0.75f;
    camera->nearDist = 0.15f;
    camera->farDist = 10000.0f;
}

} // namespace

GUICamera::GUICamera() : GUIDrawObject("Camera")
{
    // Starting values only: Render overwrites both cameras, the saved one from the current camera
    // and the working one from the saved.
    CameraDefaults(&working);
    CameraDefaults(&saved);
}

void GUICamera::TakeViewValues()
{
    // The screen's width-to-height ratio gives the aspect (height over width).
    if (cameraFlags & 4u) {
        // A ratio of 16:9, about 1.778, gives an aspect of 0.5625. A ratio of zero or less is not
        // divided by and leaves the stored aspect in use.
        const float ratio = RyGetAspectRatio();
        if (ratio > 0.0f)
            aspect = 1.0f / ratio;
    }
    working.fov = fov;
    working.orthoWidth = orthoWidth;
    working.aspect = aspect;
    working.nearDist = nearClip;
    working.farDist = farClip;
}

void GUICamera::Render(const float* parentMatrix, uint32_t)
{
    if (!IsVisible())
        return;
    GUICamera_Save(&saved);
    // Fields that are not set below carry over from the current camera. The view values and the
    // controller's matrix must both be in place before the camera is made current.
    working = saved;
    TakeViewValues();
    std::memcpy(working.world, controller.viewMatrix, sizeof working.world);
    GUICamera_MakeCurrent(&working);
    if (cameraFlags & 1u) {
        GUI_Cameras().gameCameraSet = true;
        GUI_Cameras().game = ryFrameState.currentCamera;
    }
    RenderChildren(parentMatrix, ColourWord());
    // With flag 2 set, the camera stays current after its children are drawn, so later objects are
    // seen through it too.
    if (!(cameraFlags & 2u))
        GUICamera_MakeCurrent(&saved);
    // Written after the children are drawn, so when one camera is nested in another the outer one
    // is left here.
    GUI_Cameras().lastRendered = this;
}

GUICamera::GUICamera(const GUICamera& other) : GUIDrawObject(CopyShell{}, "Camera")
{
    CopyFrom(other);
}

GUICamera::~GUICamera()
{
    GUIString_Free(&lookAtSpline);
}

void GUICamera::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUICamera&>(source);
    // The working and saved cameras are not copied, as Render fills them anew each time.
    fov = other.fov;
    orthoWidth = other.orthoWidth;
    aspect = other.aspect;
    nearClip = other.nearClip;
    farClip = other.farClip;
    cameraFlags = other.cameraFlags;
    GUIString_Copy(&lookAtSpline, other.lookAtSpline);
}

void GUICamera::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("View", 1);
    s->Float("FOV", &fov);
    s->Float("OrthoWidth", &orthoWidth);
    s->Float("Aspect", &aspect);
    ISerialiser_BitBool(s, "UseGameApect", &cameraFlags, 4u);
    s->Float("NearClip", &nearClip);
    s->Float("FarClip", &farClip);
    // Comes after the clip distances and the aspect flag, because it copies all the view values
    // into the working camera.
    TakeViewValues();
    s->BeginGroup("Advanced", 0);
    s->BeginGroup("Game", 1);
    ISerialiser_BitBool(s, "SetGameCamera", &cameraFlags, 1u);
    ISerialiser_BitBool(s, "SetAsMainCamera", &cameraFlags, 2u);
    s->String("LookAtSpline", &lookAtSpline);
}

GUILight::GUILight() : GUIDrawObject("Light") {}

GUILight::GUILight(const char* typeName) : GUIDrawObject(typeName) {}

GUILight::GUILight(const GUILight& other) : GUIDrawObject(CopyShell{}, "Light")
{
    CopyFrom(other);
    // A copy of the default light is a plain light.
    type = GUITypeTable_Intern("Light");
}

void GUILight::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUILight&>(source);
    std::memcpy(directionalColour, other.directionalColour, sizeof directionalColour);
    std::memcpy(direction, other.direction, sizeof direction);
    std::memcpy(ambientColour, other.ambientColour, sizeof ambientColour);
}

void GUILight::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->BeginGroup("Light", 1);
    static const char* const kColours[] = {"DirectionalColour1", "DirectionalColour2", "DirectionalColour3"};
    static const char* const kDirections[] = {"Direction1", "Direction2", "Direction3"};
    for (int i = 0; i < 3; ++i) {
        s->Colour3(kColours[i], directionalColour[i]);
        s->Vector4(kDirections[i], direction[i]);
    }
    s->Colour3("AmbientColour", ambientColour);
}

GUIDefaultLight::GUIDefaultLight() : GUILight("DefaultLight") {}

// The light stack's Pop calls the same three setters with saved values. A further light setting
// made here would need saving in Push and restoring in Pop, or it would leak out of the light's
// children.
void GUILight::Apply() const
{
    RyLightSetDirectional(direction[0], directionalColour[0], direction[1], directionalColour[1], direction[2],
                          directionalColour[2]);
    RyLightSetAmbient(ambientColour);
    RyLightSetPositional(direction[0], nullptr);
}

void GUILight::Render(const float* parentMatrix, uint32_t)
{
    if (!IsVisible())
        return;
    // The pair around the children limits the light to this subtree. A nested light replaces the
    // whole set for its own children, and its Pop brings this one back. The early return above
    // skips push and pop alike, which keeps the stack balanced.
    GUILightStack_Push();
    Apply();
    RenderChildren(parentMatrix, ColourWord());
    GUILightStack_Pop();
}

GUISpline::GUISpline() : GUIDrawObject("Spline") {}

GUISpline::GUISpline(const GUISpline& other) : GUIDrawObject(CopyShell{}, "Spline")
{
    CopyFrom(other);
}

GUISpline::~GUISpline()
{
    GUIPlaceable_Hold(&placeable, nullptr);
    GUIString_Free(&controlClip);
}

// The tests run from left to right, so a null spline or an index out of range never reaches Point.
// On false, the output must not be relied on.
bool GUISpline_Point(GUIScenePlaceable* spline, int32_t index, float* out)
{
    return spline && index >= 0 && index < spline->PointCount() && spline->Point(index, out);
}

// Gives the spline's base matrix with the point at share t of its length added to the translation.
// The spline must not be null. With no points the base matrix is returned as it is; with one
// point, or t not above zero, the first point is used.
void GUISpline_PointAt(GUIScenePlaceable* spline, float t, float* out)
{
    const float* base = spline->BaseMatrix();
    std::memcpy(out, base ? base : RyMtxIdentity, 16 * sizeof(float));
    const int32_t n = spline->PointCount();
    if (n < 1)
        return;
    float previous[3], next[3];
    if (!GUISpline_Point(spline, 0, previous))
        return;
    float at[3] = {previous[0], previous[1], previous[2]};
    if (t > 0.0f && n > 1) {
        float total = 0.0f;
        for (int32_t i = 1; i < n; ++i) {
            float a[3], b[3];
            GUISpline_Point(spline, i - 1, a);
            GUISpline_Point(spline, i, b);
            total += std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]) +
                               (b[2] - a[2]) * (b[2] - a[2]));
        }
        // For points at x = 0, 10 and 40 the total is 40, so t = 0.5 looks for distance 20. The
        // first segment ends at 10 and is passed; in the second, f = (20 - 10) / 30, which puts x
        // at 20.
        const float s = total * t;
        float before = 0.0f;
        for (int32_t i = 1; i < n; ++i) {
            GUISpline_Point(spline, i - 1, previous);
            GUISpline_Point(spline, i, next);
            const float length = std::sqrt((next[0] - previous[0]) * (next[0] - previous[0]) +
                                           (next[1] - previous[1]) * (next[1] - previous[1]) +
                                           (next[2] - previous[2]) * (next[2] - previous[2]));
            // The last segment takes whatever is left.
            if (before + length > s || i == n - 1) {
                // The divisor is never below 1, so two points in the same place do not cause a
                // division by zero.
                const float f = (s - before) / std::max(length, 1.0f);
                for (int c = 0; c < 3; ++c)
                    at[c] = previous[c] + f * (next[c] - previous[c]);
                break;
            }
            before += length;
        }
    }
    for (int c = 0; c < 3; ++c)
        out[12 + c] += at[c];
}

void GUISpline::Draw(const float* world, uint32_t&)
{
    // The world matrix is the fallback: if no placeable is found, the children are drawn as if the
    // spline were not there.
    std::memcpy(outputMatrix, world, sizeof outputMatrix);
    if (!placeable && placeableName.Text()[0])
        Resolve(&placeable, placeableName.Text());
    if (!placeable)
        return;
    if (!control) {
        const char* name = GUIString_Text(controlClip);
        if (name[0])
            control = dynamic_cast<GUIClip*>(GUI_FindDrawObject(name));
        if (!control)
            control = GUI_EnclosingClip(this);
    }
    float t = 0.0f;
    // Without keyframes the clip's progress sets the place: frame 15 of 60 gives 0.25. With them,
    // the spline's own frame is measured against its final frame. Both divisors are at least 1, so
    // an unset length does not divide by zero.
    if (!keyframes.First()) {
        if (control)
            t = control->CurrentFrame() / std::max(control->finishFrame, 1.0f);
    } else {
        if (frame < 0.0f)
            frame = 0.0f;
        t = frame / std::max(finalFrame, 1.0f);
    }
    // Above 1 the last segment, which takes any distance left over, would carry the point past the
    // spline's end. No lower limit is needed, as a negative t gives the first point.
    t = std::min(t, 1.0f);
    // The spline's own place is the scene's: its base matrix stands for the world.
    GUISpline_PointAt(placeable, t, outputMatrix);
}

// Ignores the parent's matrix and returns what Draw stored, so Draw must run before the children
// ask for it.
const float* GUISpline::ChildrenMatrix(const float*)
{
    return outputMatrix;
}

void GUISpline::CopyFrom(const ISerialise& source)
{
    GUIDrawObject::CopyFrom(source);
    const auto& other = static_cast<const GUISpline&>(source);
    std::memcpy(outputMatrix, other.outputMatrix, sizeof outputMatrix);
    GUIFixedString_Assign(&placeableName, other.placeableName.Text());
    GUIPlaceable_Hold(&placeable, other.placeable);
    // The clip is copied by name only; the control pointer is not taken over, and Draw searches
    // for one while it is null.
    GUIString_Copy(&controlClip, other.controlClip);
    frame = other.frame;
    finalFrame = other.finalFrame;
    std::memcpy(blendRange, other.blendRange, sizeof blendRange);
}

void GUISpline::RegisterProperties(ISerialiser* s)
{
    GUIDrawObject::RegisterProperties(s);
    s->FixedString("Placeable", &placeableName);
    if (placeableName.Text()[0])
        Resolve(&placeable, placeableName.Text());
    s->Float("Frame", &frame);
    s->Float("finalFrame", &finalFrame);
}

float* GUILight::PropertyTarget(int32_t property)
{
    // 17-19 the ambient colour, then for each of the three lights its colour and its direction.
    if (property >= 17 && property <= 19)
        return &ambientColour[property - 17];
    if (property >= 20 && property <= 37) {
        // Each light takes six numbers, three for colour and three for direction. Property 30
        // gives light 10 / 6 = 1 and field 4, so direction[1][1]; the last, 37, is
        // direction[2][2]. A direction's fourth component has no number.
        int32_t light = (property - 20) / 6, field = (property - 20) % 6;
        return field < 3 ? &directionalColour[light][field] : &direction[light][field - 3];
    }
    return GUIDrawObject::PropertyTarget(property);
}

float* GUISpline::PropertyTarget(int32_t property)
{
    // Number 42 is the frame that Draw reads when there are keyframes; other numbers go to the
    // base class.
    return property == 42 ? &frame : GUIDrawObject::PropertyTarget(property);
}
