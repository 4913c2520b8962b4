// Script rows that take the camera for a cut: a fixed or computed view of a
// target, a dynamic cut with moving cameras and splines, and its early end.

#include "game/aiscript/AIGameHandlers.h"
#include "game/aiscript/AIGameConditions.h"
#include "game/aiscript/AIGameMotion.h"
#include "game/aiscript/AIGameTables.h"
#include "game/camera/CameraCut.h"
#include "game/characters/CharacterInstance.h"
#include "game/gizmos/GizmoWorld.h"
#include "game/hud/KuboapiText.h"
#include "game/levels/GameWorld.h"
#include "game/specials/KuboSpecial.h"
#include "game/spells/MiniCutCaptions.h"
#include "game/levels/LevelPaths.h"
#include "gameapi/ai/AIData.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/ry3d/ryscenefile.h"
#include "ry2api/rycore/rystring.h"
#include "ry2api/rycore/rystringbank.h"

#include <cstdio>
#include <cstring>

namespace {

// The cut keeps pointers to what it looks at and from; copied places live here.
float gCutTarget[3];
// Like the target above, this is one place shared by cuts, so the next cut that computes a view
// overwrites it.
float gCutCamera[3];

// A cursor over the script words. Both tests look at the word at i alone, and the parsing loops
// advance i and skip null words before asking.
struct Parse {
    char** words;
    int32_t count;
    int32_t i = 0;
    bool Whole(const char* word) const { return words[i] && RyStrICmp(words[i], word) == 0; }
    // Passes a list of one word, so the search cannot run ahead and take a key from a later word.
    // A key may sit inside a longer one, which is why the order of the tests in the loops below
    // matters.
    const char* Key(const char* key) const { return AIGame_FindKeyValue(&words[i], 1, key); }
};

// A position with one component missing counts as not given at all: "campos_x=" and "campos_y="
// without "campos_z=" are ignored.
bool Complete(const float* v) { return v[0] != kCameraCutUnset && v[1] != kCameraCutUnset && v[2] != kCameraCutUnset; }

// The target words shared by both cuts; true when the word was one of them.
struct TargetWords {
    // These point into the script's own words and are not copied, so they are meant for use within
    // the same call.
    const char* locator = nullptr;
    const char* character = nullptr;
    const char* object = nullptr;
    float position[3] = {kCameraCutUnset, kCameraCutUnset, kCameraCutUnset};
};

// Where the target words point; null when the named one is not found.
const float* ResolveTarget(AISystem* system, AICreature* creature, const TargetWords& t, bool* named,
                           CharacterInstance** character)
{
    *named = t.locator || t.character || t.object;
    *character = nullptr;
    // The kinds are tried in a fixed order: locator, character, object, position. A named thing
    // that is not found gives null straight away, without trying the next kind.
    if (t.locator) {
        AIConvexLocator* l = AIGame_FindLocator(system, t.locator);
        if (!l)
            return nullptr;
        l->GetPosition(gCutTarget);
        return gCutTarget;
    }
    if (t.character) {
        // "myself" means the caller's character. If the caller has none, the word is looked up as
        // an ordinary name.
        CharacterInstance* c = RyStrICmp(t.character, "myself") == 0 ? AIGame_CreatureCharacter(creature) : nullptr;
        if (!c)
            c = GameHook_Call(system, t.character);
        *character = c;
        return c ? c->centre : nullptr; // a following cut tracks the character
    }
    if (t.object) {
        KuboSpecial* s = gCurrentWorld ? GizmoWorld_FindLevelSpecial(gCurrentWorld, t.object)
                                                                    : nullptr;
        if (!s || !s->GetPosition())
            return nullptr;
        // The place is copied, so the cut keeps looking at where the object stood when the row
        // ran. The character case above hands out a live pointer instead.
        std::memcpy(gCutTarget, s->GetPosition(), sizeof gCutTarget);
        return gCutTarget;
    }
    // Reached when no target was named. The coordinates are used only if all three were given.
    if (!Complete(t.position))
        return nullptr;
    std::memcpy(gCutTarget, t.position, sizeof gCutTarget);
    return gCutTarget;
}

// (0, 0, range) turned about X by the pitch, then about Y by the yaw, from the target.
void Orbit(const float* target, float range, int32_t pitch, int32_t yaw, float* out)
{
    // With both angles 0 the camera stands straight along +z: target (2, 1, 5) and range 4 give
    // (2, 1, 9). The pitch must be applied before the yaw, because the other order would give a
    // different place.
    const float v[3] = {0.0f, 0.0f, range};
    float a[3], b[3];
    RyVecRotateX(a, v, pitch);
    RyVecRotateY(b, a, yaw);
    for (int k = 0; k < 3; ++k)
        out[k] = target[k] + b[k];
}

// The sign is turned before the conversion, for words whose positive direction is opposite to the
// engine's.
int32_t Degrees(const AIScriptInstance* instance, const char* v, bool negate)
{
    const float d = AIScript_WordValue(instance, v);
    return int32_t(AIGame_DegreesToYaw(negate ? -d : d));
}

// True means the word has been used up. A later word of the same kind replaces the earlier one,
// while words of different kinds are all kept and ResolveTarget picks among them.
bool TakeTarget(const Parse& p, TargetWords* t)
{
    if (const char* v = p.Key("tgt_locator="))
        return t->locator = v, true;
    if (const char* v = p.Key("tgt_character="))
        return t->character = v, true;
    if (const char* v = p.Key("tgt_obj="))
        return t->object = v, true;
    // The word is still claimed, so the caller does not test it against the remaining keys.
    return p.Key("tgt_blowup=") != nullptr; // a blow-up's place is not offered to cuts
}

// "campos_", "tgtpos_" and "dcampos_" words: one component each.
bool TakeComponent(const AIScriptInstance* instance, const Parse& p, const char* base, float* into)
{
    // Builds keys such as "campos_x=" and stores the one component the word holds. A whole
    // position therefore takes three words, and Complete tells whether all of them came.
    static const char* const kAxes[3] = {"x=", "y=", "z="};
    char key[24];
    for (int k = 0; k < 3; ++k) {
        std::snprintf(key, sizeof key, "%s%s", base, kAxes[k]);
        if (const char* v = p.Key(key)) {
            into[k] = AIScript_WordValue(instance, v);
            return true;
        }
    }
    return false;
}

} // namespace

// Reads the words into a request, resolves the target and then picks the camera place. Without a
// target no cut starts, and the row is done either way.
int32_t AIAct_CameraCut(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    CameraCutRequest r;
    TargetWords t;
    const char* camLocator = nullptr;
    bool useCurrent = false, relative = false;
    float range = 1.0f, relativeYaw = 0.0f;
    int32_t yaw = 0, pitch = 0;
    float offset[3] = {}, camera[3] = {kCameraCutUnset, kCameraCutUnset, kCameraCutUnset};
    Parse p{words, count};
    // Each word goes to the first test that accepts it. "end_time=infinite" must come before
    // "end_time=", or "infinite" would be evaluated as a number; "dcampos_" must come before
    // "campos_", which it contains.
    for (; words && p.i < count; ++p.i) {
        const char* v = nullptr;
        if (!words[p.i])
            continue;
        // Ends the row at once with a null request, so words read before it have no effect and
        // later ones are not looked at.
        if (p.Whole("Reset")) {
            CameraCut_Start(nullptr);
            return 1;
        }
        if (p.Whole("use_current_campos"))
            useCurrent = true;
        else if ((v = p.Key("start_time=")))
            r.start = AIScript_WordValue(instance, v);
        else if (p.Whole("end_time=infinite"))
            r.end = 1.0e9f;
        else if ((v = p.Key("end_time=")))
            r.end = AIScript_WordValue(instance, v);
        else if ((v = p.Key("blend_in_time=")))
            r.blendIn = AIScript_WordValue(instance, v);
        else if ((v = p.Key("blend_out_time=")))
            r.blendOut = AIScript_WordValue(instance, v);
        else if (TakeTarget(p, &t) || p.Key("tgt_pickup="))
            continue;
        else if ((v = p.Key("cam_locator=")))
            camLocator = v;
        else if ((v = p.Key("range=")))
            range = AIScript_WordValue(instance, v);
        else if ((v = p.Key("roty=")))
            yaw = Degrees(instance, v, false);
        else if ((v = p.Key("rotx=")))
            pitch = Degrees(instance, v, true);
        else if ((v = p.Key("relative_yrot=")))
            relative = true, relativeYaw = -AIScript_WordValue(instance, v);
        else if (p.Whole("FollowTgt"))
            r.followTarget = 1;
        else if (TakeComponent(instance, p, "dcampos_", offset) || TakeComponent(instance, p, "campos_", camera) ||
                 TakeComponent(instance, p, "tgtpos_", t.position))
            continue;
        else if (p.Whole("no_borders"))
            r.borders = 0;
    }
    bool named = false;
    CharacterInstance* targetCharacter = nullptr;
    const float* target = ResolveTarget(system, creature, t, &named, &targetCharacter);
    if (!target)
        return 1; // nothing to look at: no cut
    r.target = target;
    // The camera place is chosen in this order: current eye, complete "campos_" position, locator,
    // and last an orbit around the target. If the eye is not available, the next choices are still
    // tried.
    AIConvexLocator* at = camLocator ? AIGame_FindLocator(system, camLocator) : nullptr;
    if (useCurrent && AIGame_EyePosition(gCutCamera)) {
        // The "dcampos_" offset counts only for the current eye; the other places ignore it.
        for (int k = 0; k < 3; ++k)
            gCutCamera[k] += offset[k];
    } else if (Complete(camera)) {
        std::memcpy(gCutCamera, camera, sizeof gCutCamera);
    } else if (at) {
        at->GetPosition(gCutCamera);
    } else {
        // A relative yaw replaces "roty=" and is added to the yaw the target character is turning
        // to. The 16-bit cast wraps the sum into one turn: 70000 becomes 4464. For a target that
        // is not a character it is ignored and "roty=" stays in force.
        if (relative && targetCharacter)
            yaw = int32_t(uint16_t(AIGame_DegreesToYaw(relativeYaw) + targetCharacter->targetYaw));
        Orbit(target, range, pitch, yaw, gCutCamera);
    }
    r.camera = gCutCamera;
    CameraCut_Start(&r);
    return 1;
}

// Unlike AIAct_CameraCut, this starts the cut even without a target. Flags in the request record
// which words were given, so the cut can tell a value that was set from a default.
int32_t AIAct_DynamicCameraCut(RY_AIACT_ARGS)
{
    if (!first)
        return 1;
    DynamicCutRequest r;
    TargetWords t;
    const char* camLocator = nullptr;
    bool useCurrent = false;
    // -1 means no mode word was seen, and the mode is then derived from the kind of camera found.
    int32_t mode = -1;
    float offset[3] = {};
    Parse p{words, count};
    struct Curve {
        const char* word;
        int32_t curve;
    } static const kCurves[] = {{"linear", 0}, {"slowfastslow", 2}, {"slowfast", 1}, {"fastslowfast", 4}, {"fastslow", 3}};
    for (; words && p.i < count; ++p.i) {
        const char* v = nullptr;
        if (!words[p.i])
            continue;
        if (p.Whole("use_current_campos")) {
            useCurrent = true, r.flags |= kDynCutCamera;
        } else if ((v = p.Key("attach_to_spline="))) {
            r.spline = gCurrentWorld ? Level_FindNamedObject(gCurrentWorld, v) : nullptr;
            r.flags |= kDynCutSpline;
        } else if ((v = p.Key("spline_dist_offset="))) {
            // Shares the distance field with "range=" below. The later word sets the value, while
            // each sets its own flag.
            r.distance = AIScript_WordValue(instance, v), r.flags |= kDynCutSplineOffset;
        } else if ((v = p.Key("start_time="))) {
            r.start = AIScript_WordValue(instance, v), r.flags |= kDynCutStart;
        } else if ((v = p.Key("blend_time="))) {
            r.blend = AIScript_WordValue(instance, v), r.flags |= kDynCutBlend;
        } else if ((v = p.Key("blend_in_time="))) {
            r.blendIn = AIScript_WordValue(instance, v);
        } else if ((v = p.Key("blend_out_time="))) {
            r.blendOut = AIScript_WordValue(instance, v);
        } else if ((v = p.Key("end_time="))) {
            r.end = AIScript_WordValue(instance, v), r.flags |= kDynCutEnd;
        } else if ((v = p.Key("max_time="))) {
            r.maxTime = AIScript_WordValue(instance, v);
        } else if ((v = p.Key("hold_time="))) {
            r.hold = AIScript_WordValue(instance, v), r.flags |= kDynCutHold;
        } else if (TakeTarget(p, &t)) {
            continue;
        } else if ((v = p.Key("cam_locator="))) {
            camLocator = v;
        } else if ((v = p.Key("range="))) {
            r.distance = AIScript_WordValue(instance, v), r.flags |= kDynCutRange;
        } else if ((v = p.Key("cont_roty="))) {
            // The "cont_" keys must be tested before the plain ones: "cont_roty=" also contains
            // "roty=" and would otherwise be taken as a fixed angle.
            r.rotation[1] = Degrees(instance, v, false), r.flags |= kDynCutContRotY;
        } else if ((v = p.Key("roty="))) {
            r.rotation[1] = Degrees(instance, v, false), r.flags |= kDynCutRotY;
        } else if ((v = p.Key("cont_rotx="))) {
            r.rotation[0] = Degrees(instance, v, false), r.flags |= kDynCutContRotX;
        } else if ((v = p.Key("rotx="))) {
            r.rotation[0] = Degrees(instance, v, true), r.flags |= kDynCutRotX;
        } else if ((v = p.Key("cont_rotz="))) {
            r.rotation[2] = Degrees(instance, v, false), r.flags |= kDynCutContRotZ;
        } else if ((v = p.Key("rotz="))) {
            r.rotation[2] = Degrees(instance, v, true), r.flags |= kDynCutRotZ;
        } else if (TakeComponent(instance, p, "dcampos_", offset) || TakeComponent(instance, p, "campos_", r.camera) ||
                   TakeComponent(instance, p, "tgtpos_", t.position)) {
            continue;
        } else if (p.Whole("no_borders")) {
            r.borders = 0;
        } else if (p.Whole("mode=follow")) {
            mode = 0;
        } else if (p.Whole("mode=static")) {
            mode = 1;
        } else {
            // Curve names are compared whole, so "slowfast" does not catch "slowfastslow" and the
            // order of the table does not matter. An unknown word is ignored.
            for (const Curve& c : kCurves)
                if (p.Whole(c.word)) {
                    r.curve = c.curve;
                    break;
                }
        }
    }
    bool named = false;
    CharacterInstance* targetCharacter = nullptr;
    // The pointer may be null here; the flag is then left unset and the cut goes ahead without a
    // target.
    r.target = ResolveTarget(system, creature, t, &named, &targetCharacter);
    if (r.target)
        r.flags |= kDynCutTarget;
    // The camera: the current eye, a complete position or a locator.
    bool camera = false;
    // Asking for the current eye excludes the other sources: unlike in AIAct_CameraCut, a position
    // or locator is not tried when the eye is unavailable.
    if (useCurrent)
        camera = AIGame_EyePosition(r.camera) != 0;
    else if (Complete(r.camera))
        camera = true;
    else if (AIConvexLocator* at = camLocator ? AIGame_FindLocator(system, camLocator) : nullptr)
        at->GetPosition(r.camera), camera = true;
    // Mode 0 stands unless a spline or a camera place is found below.
    int32_t chosen = 0;
    // A spline wins over any camera found above, and the "dcampos_" offset is not added to its
    // starting point.
    if (r.spline) {
        // The camera starts at the spline's point at distance 0: its first.
        if (r.spline->pointCount > 0 && r.spline->points.data) {
            // An empty spline is skipped by the test above, and r.camera then keeps whatever the
            // words gave it.
            const RyPoint3& at = r.spline->points.data[0];
            r.camera[0] = at.x, r.camera[1] = at.y, r.camera[2] = at.z;
        }
        chosen = 2;
    } else if (camera) {
        // Here the offset applies to eye, position and locator alike.
        r.flags |= kDynCutCamera;
        for (int k = 0; k < 3; ++k)
            r.camera[k] += offset[k];
        chosen = 1;
    } else if (r.target) {
        // With neither spline nor camera place, the view is computed from range and angles as in
        // the fixed cut, and the mode stays 0, the same as "mode=follow".
        Orbit(r.target, r.distance, r.rotation[0], r.rotation[1], r.camera);
    }
    // An explicit mode word beats the derived one: a spline with "mode=static" gives 1 instead of
    // 2.
    r.mode = mode >= 0 ? mode : chosen;
    DynamicCamCut_Start(&r);
    return 1;
}

// Changes the timing of the cut already running; the row does not stop it directly. Without a
// running cut or without words it does nothing.
int32_t AIAct_EndCameraCut(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first || !words || count <= 0 || !gCameraCut.running)
        return 1;
    // The value counts from now, while the cut's end is on its own clock: at time 3,
    // "end_time=0.5" moves the end to 3.5, and "end_time=0" makes it the present moment.
    if (const char* v = AIGame_FindKeyValue(words, count, "end_time="))
        gCameraCut.end = AIScript_WordValue(instance, v) + gCameraCut.time;
    // The blend keeps its earlier length when this word is absent.
    if (const char* v = AIGame_FindKeyValue(words, count, "blend_out_time="))
        gCameraCut.blendOut = AIScript_WordValue(instance, v);
    return 1;
}

// A subtitle for the running cut. Keys are tried in this order, each word
// taken by the first it holds: "relative_start_time=" before "start_time=",
// "scale_x=" before "x=".
int32_t AIAct_DynamicCameraCut_AddSubtitle(RY_AIACT_ARGS)
{
    (void)system, (void)creature;
    if (!first || !words)
        return 1;
    // The values are bits that add up over several words: "align=TOP" and "align=RIGHT" give 1 | 8
    // = 9. CENTRE is 0 and so changes nothing when combined with others.
    static const struct {
        const char* word;
        uint8_t value;
    } kAlign[] = {{"align=CENTRE", 0}, {"align=TOP", 1}, {"align=LEFT", 2}, {"align=BOTTOM", 4}, {"align=RIGHT", 8}};
    MiniCutCaptionDef d;
    // All parts start at 0, alpha included, so a caption without an "a=" word is given opacity 0.
    uint8_t colour[4] = {}; // red, green, blue, alpha
    uint8_t align = 0;
    // The cast keeps the low eight bits, so 255 is the highest usable value and 256 turns into 0.
    auto byte = [instance](const char* v) { return static_cast<uint8_t>(AIGame_ToInt(AIScript_WordValue(instance, v))); };
    auto value = [instance](const char* v) { return AIScript_WordValue(instance, v); };
    for (Parse p{words, count}; p.i < count; ++p.i) {
        const char* v = nullptr;
        if (!words[p.i])
            continue;
        bool aligned = false;
        for (const auto& a : kAlign)
            if (p.Whole(a.word)) {
                align |= a.value;
                aligned = true;
            }
        // Must come before the colour keys, because "text_char=" also contains "r=".
        if ((v = p.Key("text_char=")) || (v = p.Key("text="))) {
            const char* text = RyStringBankFind(v);
            // An unknown or missing text is replaced by text number 2, so a bad key still gives a
            // caption. Without a text word d.text stays null.
            d.text = !text || gKuboapiText.IsMissingText(text) ? gKuboapiText.GetText(2) : text;
        } else if ((v = p.Key("r=")))
            colour[0] = byte(v);
        else if ((v = p.Key("g=")))
            colour[1] = byte(v);
        else if ((v = p.Key("b=")))
            colour[2] = byte(v);
        else if ((v = p.Key("a=")))
            colour[3] = byte(v);
        else if (aligned)
            continue;
        else if ((v = p.Key("relative_start_time="))) {
            // The flag marks the time as relative; the value itself is stored as written and not
            // converted here.
            d.start = value(v);
            d.flags |= kCaptionStartRelative;
        } else if ((v = p.Key("start_time=")))
            d.start = value(v);
        else if ((v = p.Key("relative_end_time="))) {
            d.end = value(v);
            d.flags |= kCaptionEndRelative;
        } else if ((v = p.Key("end_time=")))
            d.end = value(v);
        else if ((v = p.Key("scale_x=")))
            d.layout[2] = value(v);
        else if ((v = p.Key("scale_y=")))
            d.layout[3] = value(v);
        else if ((v = p.Key("scale=")))
            d.layout[2] = d.layout[3] = value(v);
        else if ((v = p.Key("x=")))
            d.layout[0] = value(v);
        else if ((v = p.Key("y=")))
            d.layout[1] = value(v);
        else if ((v = p.Key("fit_width=")))
            d.layout[4] = value(v);
        else if ((v = p.Key("fade_time=")))
            d.fade = value(v);
    }
    // The first style byte is the caption's opacity.
    const uint8_t style[5] = {colour[3], colour[0], colour[1], colour[2], align};
    // The copy fills the whole style array from the five bytes in the order alpha, red, green,
    // blue, alignment, so both arrays must keep the same size.
    std::memcpy(d.style, style, sizeof d.style);
    // A caption is added only when a text word was present; timing, colour and layout alone add
    // nothing.
    if (d.text)
        CameraCut_AddSubtitle(&d);
    return 1;
}
