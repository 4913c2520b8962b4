/*
 * Exercises the GUI object tree through three routes: trees built by hand, trees parsed from text
 * blocks, and keyframe tracks applied to both. The hand-built trees use an object that logs its
 * name and colour into a shared list instead of drawing, so a test can compare what the draw walk
 * reached and in what order. The parser tests write a small file, load it and inspect the objects
 * found directly under the root. The track tests bind a track to a field first, then set a frame
 * and read the field back.
 */
#include "gameapi/gui/GUIDrawObject.h"

#include "gameapi/gui/GUI3DObjects.h"
#include "gameapi/gui/GUIFmv.h"
#include "gameapi/gui/GUIKeyframes.h"
#include "gameapi/gui/GUIPanel.h"
#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/GUIText.h"
#include "gameapi/gui/PlayEngine.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// Records what the draw walk hands each object.
struct Drawn {
    std::string name;
    uint32_t colour;
};
// Shared by all recorders, so it has to be cleared before each walk. It stays filled afterwards,
// which lets a test read the colours once the names are done.
std::vector<Drawn> gDrawn;

// Leaves the colour reference untouched, so children receive exactly the colour that was recorded
// for their parent.
struct Recorder : GUIGroup {
    explicit Recorder(const char* text) { GUIString_Assign(&name, text, uint32_t(strlen(text))); }
    void Draw(const float*, uint32_t& colour) override { gDrawn.push_back({Name(), colour}); }
};

Recorder* AddChild(GUIDrawObject* parent, const char* name)
{
    // Allocated on the heap because the parent's list adopts it; the tests keep the returned
    // pointer only to adjust or compare the child.
    auto* child = new Recorder(name);
    parent->children.Adopt(child);
    return child;
}

std::vector<std::string> DrawNames(GUIDrawObject* root)
{
    gDrawn.clear();
    // An identity matrix and full white as the parent's values mean that any change in a recorded
    // colour comes from the tree itself.
    root->Render(RyMtxIdentity, 0xFFFFFFFFu);
    std::vector<std::string> names;
    for (const Drawn& d : gDrawn)
        names.push_back(d.name);
    return names;
}

TEST(GUIDrawObjectTest, FindByNameSearchesWideTreesFromTheRootItself)
{
    Recorder root("Root");
    EXPECT_EQ(GUIDrawObject_FindByName(&root, "root"), &root);
    // More pending objects than a fixed ring of 256 would hold.
    Recorder* last = nullptr;
    // After the loop last is child299, so Deep, one level further down, is reached only once the
    // breadth-first walk has got past all 300 siblings.
    for (int i = 0; i < 300; ++i)
        last = AddChild(&root, ("child" + std::to_string(i)).c_str());
    Recorder* deep = AddChild(last, "Deep");
    EXPECT_EQ(GUIDrawObject_FindByName(&root, "CHILD299"), last);
    EXPECT_EQ(GUIDrawObject_FindByName(&root, "deep"), deep);
    EXPECT_EQ(GUIDrawObject_FindByName(&root, "nobody"), nullptr);
    EXPECT_EQ(GUIDrawObject_FindByName(nullptr, "deep"), nullptr);
}

TEST(GUIDrawObjectTest, VisibilityOverrideDecidesOverTheVisibleFloat)
{
    Recorder root("root");
    Recorder* hidden = AddChild(&root, "hidden");
    AddChild(hidden, "under-hidden");
    Recorder* forced = AddChild(&root, "forced");
    // Each of the two overrides contradicts its object's float: 0 hides despite visible 1, and 1
    // shows despite visible 0.
    hidden->SetVisibilityOverride(0);
    hidden->visible = 1.0f;
    forced->SetVisibilityOverride(1);
    forced->visible = 0.0f;
    Recorder* plain = AddChild(&root, "plain");
    plain->visible = 0.0f; // override -1: the float decides
    // The missing under-hidden shows that a hidden object ends the walk for its whole subtree, not
    // just for its own drawing.
    EXPECT_EQ(DrawNames(&root), (std::vector<std::string>{"root", "forced"}));
}

TEST(GUIDrawObjectTest, ColourMultipliesByTheParentOnlyWhenAsked)
{
    Recorder root("root");
    // Component 3 is the alpha, which ends up in the top byte of the colour word.
    root.colour[3] = 128;
    Recorder* multiplied = AddChild(&root, "multiplied");
    // The bit is clear in the default flags, so the second child, left as constructed, ignores its
    // parent's colour.
    multiplied->flags |= GUIFlags::kMultiplyColour;
    AddChild(&root, "own");
    DrawNames(&root);
    ASSERT_EQ(gDrawn.size(), 3u);
    // Entry 0 is the root. The multiplied child has alpha 255 of its own, and 255 scaled by
    // 128/255 gives 128; the other child keeps 255.
    EXPECT_EQ(gDrawn[1].colour >> 24, 128u);
    EXPECT_EQ(gDrawn[2].colour >> 24, 255u);
}

TEST(GUIDrawObjectTest, ChildrenOfAnotherPlatformAreNeitherDrawnNorCopied)
{
    Recorder root("root");
    Recorder* other = AddChild(&root, "other-platform");
    // Every platform bit except the PC one, so the object is filtered out when the tests run as
    // the PC platform.
    other->platformMask = ~(1u << kGUIPlatformPc);
    AddChild(&root, "here");
    root.instances.Adopt(new GUIInstance);
    root.instances.Adopt(new GUIInstance);
    EXPECT_EQ(DrawNames(&root), (std::vector<std::string>{"root", "here"}));

    GUIGroup copy;
    copy.CopyFrom(root);
    // The platform filter applies to the children being copied, leaving one of two, whereas both
    // instances come across.
    EXPECT_EQ(copy.children.count, 1u);
    EXPECT_EQ(copy.instances.count, 2u);
    EXPECT_EQ(copy.children.First()->parent, &copy);
}

TEST(GUIDrawObjectTest, CopyKeepsTheReceiversAnchorAndDrawLayer)
{
    GUIGroup source;
    // Clearing the two anchor bits gives anchor 0, which differs from the default of 1, and the
    // draw layer bit is off by default. Both fields therefore tell whether the source or the
    // receiver won.
    source.flags = (source.flags & ~(3u << GUIFlags::kAnchorShift)) | GUIFlags::kDrawLayer; // anchor "Sides"
    source.SetVisibilityOverride(0);
    source.position[1] = 4;
    GUIGroup target;
    target.CopyFrom(source);
    // Bits 6 and 7 of the default flags word 0x7FA9652 hold 1, the target's value from before the
    // copy.
    EXPECT_EQ(target.HorizontalAnchor(), 1u);
    EXPECT_EQ(target.flags & GUIFlags::kDrawLayer, 0u);
    EXPECT_EQ(target.VisibilityOverride(), 0);
    EXPECT_FLOAT_EQ(target.position[1], 4);
    // The copy constructor starts from zero flags.
    GUIGroup constructed(source);
    EXPECT_EQ(constructed.HorizontalAnchor(), 0u);
}

int32_t CountingHandler(GUIObject*, uint32_t code, void*)
{
    // Returns 5 rather than 1 so that the test can see HandleEvent reduce a nonzero answer to 1.
    return code == 7 ? 5 : 0;
}

TEST(GUIDrawObjectTest, HandleEventAnswersThroughTheResolvedFunction)
{
    GUIGroup object;
    // Without a resolved function an event is answered with 1.
    EXPECT_EQ(object.HandleEvent(7, nullptr), 1);
    GUIEventFunctions_Register("CountingHandler", &CountingHandler);
    GUIFixedString_Assign(&object.eventFunction.name, "CountingHandler");
    // The test does the lookup itself: storing the name does not fill in the pointer, and
    // HandleEvent goes through the pointer.
    object.eventFunction.function = GUIEventFunctions_Find("CountingHandler");
    EXPECT_EQ(object.HandleEvent(7, nullptr), 1);
    EXPECT_EQ(object.HandleEvent(8, nullptr), 0);
    EXPECT_EQ(GUIEventFunctions_Find("countinghandler"), nullptr); // registry names keep their case
    // The registry outlives the test, so the entry is removed to keep it from showing up in later
    // ones.
    GUIEventFunctions_Clear();
}

TEST(GUIDrawObjectTest, TheLocalMatrixScalesRotatesThenTranslates)
{
    GUIGroup object;
    object.scale[0] = 2;
    // Rotations are given in degrees.
    object.rotation[2] = 90;
    object.position[0] = 5;
    float m[16];
    object.GetLocalMatrix(m);
    // x scaled by 2 then turned a quarter about z: (1, 0) goes to (0, 2).
    EXPECT_NEAR(m[0], 0, 1e-3);
    // The matrix keeps the image of the x axis in elements 0 to 2 and the translation from element
    // 12. Scaling after the turn would have left this element at 1.
    EXPECT_NEAR(m[1], 2, 1e-3);
    EXPECT_FLOAT_EQ(m[12], 5);
    EXPECT_FLOAT_EQ(m[15], 1);
}

// A draw object block with every line a group asks for.
std::string GroupBlock(const std::string& name, std::map<std::string, std::string> lines = {},
                       const std::string& children = "")
{
    // The lines are written in this order and not in the map's, which would be alphabetical. A key
    // that is not listed here never reaches the text, even if the caller passes it.
    static const char* const kOrder[] = {"Name", "OnGUIEventFunc", "HorizontalAlign", "VerticalAlign", "Visible",
                                         "HorizontalAnchor", "Language", "Platforms", "MultiplyColByParent",
                                         "Position", "Rotation", "Scale", "Colour", "RenderOrder"};
    std::map<std::string, std::string> values = {
        {"Name", name},       {"OnGUIEventFunc", "\"\""}, {"HorizontalAlign", "Centre"},
        {"VerticalAlign", "Centre"}, {"Visible", "1"},    {"HorizontalAnchor", "Centre"},
        {"Language", "-1"},   {"Platforms", "-1"},        {"MultiplyColByParent", "0"},
        {"Position", "0 0 0"}, {"Rotation", "0 0 0"},     {"Scale", "1 1 1"},
        {"Colour", "255 255 255 255"}, {"RenderOrder", "-1"}};
    for (auto& [key, value] : lines)
        values[key] = value;
    std::string text = "begin\ngroup\n";
    for (const char* key : kOrder)
        text += std::string(key) + " " + values[key] + "\n";
    // Nested blocks go after the property lines and before the end that closes the group.
    return text + children + "end\n";
}

struct GUIReaderTest : testing::Test {
    ry::test::FileLayerRoot files;
    GUIParser parser;
    // The root's name matches the outer block keyword that Load writes, and the file version
    // there, 40, lies above this minimum.
    GUIReaderTest() { parser.root.name = GUITypeTable_Intern("gui"); parser.minimumVersion = 11.0f; }
    ~GUIReaderTest() override { parser.DeleteUnclaimedObjects(); }

    // Loads one file; the objects directly under the root are the test's.
    void Load(const std::string& body)
    {
        // Objects from an earlier load are deleted here, so pointers taken from it must not be
        // used after a second call.
        parser.DeleteUnclaimedObjects();
        top.clear();
        files.Write("gui\\test.gix", "FileVersion 40\nbegin\ngui\n" + body + "end\n");
        // A failed assertion only leaves this function, not the calling test. The list is then
        // still empty and Top returns null, which is why callers check its result.
        ASSERT_EQ(parser.Load("gui\\test.gix"), 1);
        for (ParseNode* n = parser.root.children.First(); n; n = CSListHeader<ParseNode>::Next(n))
            if (n->object)
                top.push_back(n->object);
    }
    // The cast is unchecked, so it suits only entries that really are draw objects; others are
    // read from the list directly.
    GUIDrawObject* Top(size_t i) { return i < top.size() ? static_cast<GUIDrawObject*>(top[i]) : nullptr; }
    std::vector<ISerialise*> top;
};

TEST_F(GUIReaderTest, PropertyLinesFillTheDrawObject)
{
    Load(GroupBlock("g", {{"RenderOrder", "200"}, {"Colour", "128, 255, 0, 0"}, {"HorizontalAlign", "Right"},
                          {"Position", "1.5 -2 3"}, {"MultiplyColByParent", "7"}}));
    GUIDrawObject* g = Top(0);
    ASSERT_NE(g, nullptr);
    EXPECT_STREQ(g->Name(), "g");
    // The order is kept in eight bits and read back signed, so 200 becomes 200 - 256 = -56.
    EXPECT_EQ(g->RenderOrder(), -56);
    // The text gives alpha first, while the array stores it last: 128 goes to element 3 and the
    // following 255 to element 0. Commas between the numbers are accepted.
    EXPECT_FLOAT_EQ(g->colour[3], 128);
    EXPECT_FLOAT_EQ(g->colour[0], 255);
    EXPECT_FLOAT_EQ(g->colour[1], 0);
    EXPECT_EQ(g->HorizontalAlign(), 1u);
    EXPECT_FLOAT_EQ(g->position[1], -2);
    // The line is read as a truth value, so 7 sets the single bit just as 1 would.
    EXPECT_NE(g->flags & GUIFlags::kMultiplyColour, 0u);
    EXPECT_EQ(g->eventFunction.function, nullptr);
}

TEST_F(GUIReaderTest, ListBlocksBecomeChildrenInstancesAndTracks)
{
    std::string objects = "begin\nobjects\n" + GroupBlock("a") + GroupBlock("b") + "end\n";
    std::string instances = "begin\ninstances\nbegin\nInstance\nName lib\nClip intro\nend\nend\n";
    // One track with keys at frames 10 and 20. With no key at frame 0, the object's base value
    // serves as the starting point.
    std::string tracks =
        "begin\nSingleKeyframes\nbegin\nKeyframeList\nType 0\nbegin\nKeyframes\n"
        "begin\nSingleKeyframe\nFrame 10\nFrameValue 100\nTransitionType Interpolate\nend\n"
        "begin\nSingleKeyframe\nFrame 20\nFrameValue 200\nTransitionType Interpolate\nend\n"
        "end\nend\nend\n";
    Load(GroupBlock("parent", {{"Position", "50 0 0"}}, tracks + objects + instances));
    GUIDrawObject* parent = Top(0);
    ASSERT_NE(parent, nullptr);
    ASSERT_EQ(parent->children.count, 2u);
    EXPECT_STREQ(parent->children.First()->Name(), "a");
    EXPECT_EQ(parent->children.First()->parent, parent);
    ASSERT_EQ(parent->instances.count, 1u);
    EXPECT_STREQ(static_cast<GUIInstance*>(parent->instances.First())->clip.Text(), "intro");
    ASSERT_EQ(parent->keyframes.count, 1u);
    auto* track = static_cast<GUISingleKeyframeList*>(parent->keyframes.First());
    EXPECT_EQ(track->target, &parent->position[0]);
    // The base is the x of the parsed Position line, captured when the track was bound.
    EXPECT_FLOAT_EQ(track->baseValue, 50);
    ASSERT_EQ(track->keyframes.count, 2u);

    struct Case {
        float frame, want;
    } cases[] = {{0, 50}, {5, 75}, {10, 100}, {15, 150}, {30, 200}};
    for (const Case& c : cases) {
        parent->SetFrame(c.frame);
        GUIKeyframes_UpdateTree(parent);
        EXPECT_FLOAT_EQ(parent->position[0], c.want) << c.frame;
    }

    // A copy's tracks follow the copy, not the source.
    GUIDrawObject* copy = static_cast<GUIDrawObject*>(GUIParser::Copy(parent));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<GUISingleKeyframeList*>(copy->keyframes.First())->target, &copy->position[0]);
    EXPECT_EQ(copy->children.count, 2u);
    // The copy belongs to the caller, unlike the parsed objects, which the fixture deletes through
    // the parser.
    delete copy;
}

TEST_F(GUIReaderTest, KeywordsAndCopiesFollowTheirTables)
{
    Load("begin\nCollection\nName c\nOnGUIEventFunc x\nend\n" + GroupBlock("g"));
    ASSERT_EQ(top.size(), 2u);
    // The type's name is lower case although the file spells the keyword with a capital.
    EXPECT_STREQ(top[0]->type->name.Text(), "collection");
    // Not every type can be copied; a collection yields null, as a null source does below.
    EXPECT_EQ(GUIParser::Copy(top[0]), nullptr);
    EXPECT_EQ(GUIParser::Create("nothing"), nullptr);
    EXPECT_EQ(GUIParser::Copy(nullptr), nullptr);
    ISerialise* instance = GUIParser::Create("drawinstance");
    ASSERT_NE(instance, nullptr);
    // The field's own initialiser is 0, so this bit is set in the course of creating the object.
    EXPECT_EQ(static_cast<GUIDrawInstance*>(instance)->instanceFlags & 1, 1u);
    delete instance;
}

TEST_F(GUIReaderTest, ListsTakeOnlyObjectsOfTheirKind)
{
    // A track and an instance inside "objects" are not children.
    Load(GroupBlock("p", {}, "begin\nobjects\nbegin\nKeyframeList\nType 3\nend\n" + GroupBlock("kid") +
                                 "begin\nInstance\nName x\nClip y\nend\nend\n"));
    GUIDrawObject* p = Top(0);
    ASSERT_NE(p, nullptr);
    // The acceptable group sits between two objects of the wrong kind, so neither may stop the
    // list from taking it.
    ASSERT_EQ(p->children.count, 1u);
    EXPECT_STREQ(p->children.First()->Name(), "kid");
    // Has no expectation of its own: the walk over the filtered list just has to complete.
    p->Render(RyMtxIdentity, 0xFFFFFFFFu);
}

TEST(GUIKeyframesTest, TransitionsBetweenKeyframes)
{
    GUIGroup object;
    auto* track = new GUISingleKeyframeList;
    object.keyframes.Adopt(track);
    track->property = 0;
    // Binding comes after the property is set and the track adopted, as it looks through the
    // object's tracks and matches them by property number.
    object.BindTracks(true); // base value 0
    auto key = [&](float frame, float value, int32_t transition) {
        auto* k = new GUISingleKeyframe(0, 0, 0);
        k->frame = frame;
        k->frameValue = value;
        k->transition = transition;
        track->keyframes.Adopt(k);
    };
    auto at = [&](float frame) {
        // Applies the track directly, so neither the object's current frame nor its visibility
        // plays a part.
        GUIKeyframes_Apply(track, frame);
        return object.position[0];
    };
    key(10, 100, kGUITransitionInterpolate);
    key(20, 200, kGUITransitionSnap);
    // The line from base 0 at frame 0 to 100 at frame 10 rises 10 per frame, which gives -50 at
    // frame -5.
    EXPECT_FLOAT_EQ(at(-5), -50); // extrapolates before the first keyframe
    // The transition belongs to the key being approached: a snap key holds the previous value of
    // 100 until its own frame arrives.
    EXPECT_FLOAT_EQ(at(19.9f), 100);
    EXPECT_FLOAT_EQ(at(20), 200);

    track->keyframes.DeleteAll();
    key(0, 0, kGUITransitionInterpolate);
    key(100, 100, kGUITransitionSine);
    EXPECT_NEAR(at(50), 50, 1e-3);
    // The sine easing is (1 - cos(pi * t)) / 2, so a quarter of the way gives (1 - 0.7071) / 2 =
    // 0.146447 of the range of 100.
    EXPECT_NEAR(at(25), 14.6447f, 1e-3);

    track->keyframes.DeleteAll();
    track->baseValue = 50;
    key(0, 100, kGUITransitionInterpolate);
    // A key placed at frame 0 does not replace the base there; its value of 100 shows from the
    // next frames on.
    EXPECT_FLOAT_EQ(at(0), 50); // the base value at frame 0
    EXPECT_FLOAT_EQ(at(1), 100);
}

TEST(GUIKeyframesTest, HiddenObjectsAndUnchangedFramesAreNotUpdated)
{
    GUIGroup object;
    auto* track = new GUISingleKeyframeList;
    track->property = 38; // Visible
    object.keyframes.Adopt(track);
    // Captures the initial visible value of 1 as the base, which the key then takes to 0 at frame
    // 10.
    object.BindTracks(true);
    auto* key = new GUISingleKeyframe(0, 0, 0);
    key->frame = 10;
    key->frameValue = 0;
    track->keyframes.Adopt(key);
    object.SetFrame(10);
    GUIKeyframes_UpdateTree(&object);
    EXPECT_FLOAT_EQ(object.visible, 0);
    // Hidden now: a later frame does not bring it back.
    key->frameValue = 1;
    // The new frame and key value would give 1, but the update passes over an object that is
    // hidden.
    object.SetFrame(20);
    GUIKeyframes_UpdateTree(&object);
    EXPECT_FLOAT_EQ(object.visible, 0);

    object.visible = 1;
    object.position[0] = 3; // written from elsewhere, kept while the frame stays
    GUIKeyframes_UpdateTree(&object);
    EXPECT_FLOAT_EQ(object.visible, 1);
    EXPECT_FLOAT_EQ(object.position[0], 3);
}

} // namespace

namespace {

// One track of the property, keyed to 1000 at frame 10, on the object.
GUISingleKeyframeList* Track(GUIDrawObject& object, int32_t property)
{
    auto* track = new GUISingleKeyframeList;
    track->property = property;
    auto* key = new GUISingleKeyframe(0, 0, 0);
    key->frame = 10;
    key->frameValue = 1000;
    track->keyframes.Adopt(key);
    object.keyframes.Adopt(track);
    return track;
}

TEST(GUIKeyframesTest, ClassesBindTheirOwnAnimatableFields)
{
    GUILight light;
    GUIPanel panel;
    GUISpline spline;
    GUIFmv movie;
    // Pairs a property number with the field it should reach. The last row checks that a light
    // still finds the position every draw object has.
    struct Case {
        GUIDrawObject* object;
        int32_t property;
        float* field;
    } cases[] = {
        {&light, 17, &light.ambientColour[0]},        {&light, 23, &light.direction[0][0]},
        {&light, 32, &light.directionalColour[2][0]}, {&light, 37, &light.direction[2][2]},
        {&panel, 10, &panel.topLeftUV[1]},             {&panel, 11, &panel.bottomRightUV[0]},
        {&spline, 42, &spline.frame},                  {&movie, 39, &movie.volume},
        {&movie, 41, &movie.fmvScale[1]},              {&movie, 9, &movie.topLeftUV[0]},
        {&light, 0, &light.position[0]},
    };
    for (const Case& c : cases) {
        GUISingleKeyframeList* track = Track(*c.object, c.property);
        // Binds all the object's tracks again, including those left by earlier rows, so each row
        // checks only the track it just added.
        c.object->BindTracks(true);
        EXPECT_EQ(track->target, c.field) << c.property;
        // Frame 20 is past the only key, at frame 10, so the field must hold that key's 1000.
        GUIKeyframes_Apply(track, 20);
        EXPECT_FLOAT_EQ(*c.field, 1000) << c.property;
    }
    // A property the class does not have stays unbound.
    GUISingleKeyframeList* stray = Track(panel, 23);
    panel.BindTracks(true);
    // Property 23 is a light's direction in the table above, and the panel has no such field.
    EXPECT_EQ(stray->target, nullptr);

    GUILight copy(light);
    // The second track follows the table's order for the light: 17 came first, then 23, the
    // direction's first component.
    auto* copied = static_cast<GUISingleKeyframeList*>(ISerialiseList::Next(copy.keyframes.First()));
    EXPECT_EQ(copied->target, &copy.direction[0][0]);
}

} // namespace
