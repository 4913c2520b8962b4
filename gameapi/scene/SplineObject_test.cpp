// Splines: the points made from their knots, lift and drop, the point
// blocks, knot order, moving a spline and its knots, the keyed properties
// and destruction through the helper.
#include "gameapi/scene/SplineObject.h"

#include "gameapi/editor/EdClassDefinitions.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/FrameworkEvent.h"
#include "gameapi/framework/FrameworkRecorder_test.h"
#include "gameapi/scene/PlaceableClass.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Builds a knot on the x axis whose handles point at its neighbours. Segment 0 to 2.5 gets control
// points 0, 0.833, 1.667 and 2.5; being evenly spaced, they make x linear in the curve parameter.
// Passing the knot's own x as a neighbour puts that handle on the knot itself.
KnotParams Straight(float x, float previousX, float nextX, int32_t place = 0)
{
    // Handles a third of the way along the chords: the curve runs at even speed.
    KnotParams p{};
    p.pos[0] = x;
    p.pos[3] = 1.0f;
    p.in[0] = x + (previousX - x) / 3.0f;
    p.out[0] = x + (nextX - x) / 3.0f;
    p.place = place;
    return p;
}

// Gives each test a fresh registry and one empty spline made through the helper, so the spline is
// in the helper's list. The helpers are shared singletons that outlive a test, which is why
// TearDown has to undo what was left in them.
class Splines : public FrameworkTest {
protected:
    void SetUp() override
    {
        FrameworkTest::SetUp();
        ASSERT_TRUE(EdClassRegistry_Init(&registry, 8, 32, 5, 16, 2));
        EdClassRegistry_AddBuiltinTypes(&registry);
        Placeable_DefineClass(&registry);
        Knot_DefineClass(&registry);
        Spline_DefineClass(&registry);
        splineRecord = EdClassRegistry_FindClass(&registry, "Spline");
        knotRecord = EdClassRegistry_FindClass(&registry, "Knot");
        ASSERT_TRUE(splineRecord && knotRecord);
        EdCreationContext context{1, 2, 0};
        // The helper hands objects out as void pointers to their Placeable part, so the way back
        // goes through Placeable first. Calls that pass a spline to a helper or property make the
        // same conversion in the other direction.
        spline = static_cast<SplineObject*>(static_cast<Placeable*>(SplineHelper_Get()->CreateObject(nullptr, 0, 0, 0, &context)));
        ASSERT_NE(spline, nullptr);
    }
    void TearDown() override
    {
        // Destroying a held spline takes it off the list, so reading the first entry again each
        // time ends the loop. It also copes with a test that has already destroyed its spline.
        while (SplineObject* s = SplineHelper_Get()->splines.first)
            SplineHelper_Get()->DestroyObject(static_cast<Placeable*>(s), 0, 0, 0);
        for (const char* name : {"Placeable", "KnotParams", "Knot", "Spline"})
            ed::test::DeleteProperties(EdClassRegistry_FindClass(&registry, name));
        // The records belong to the registry about to be freed, so the singletons must let go of
        // them before the next test defines its classes again.
        SplineHelper_Get()->classRecord = nullptr;
        KnotHelper_Get()->classRecord = nullptr;
        EdClassRegistry_Free(&registry);
        FrameworkTest::TearDown();
    }
    // Writes through the property rather than the field, so the side effects of an edit happen
    // too. The value's type picks the overload, and with it the type id passed on. A failed
    // assertion here leaves only this function; the calling test carries on.
    void Set(const char* property, float value)
    {
        EdRef* ref = ed::test::FindProperty(splineRecord, property);
        ASSERT_NE(ref, nullptr);
        ref->SetValue(static_cast<Placeable*>(spline), ED_TYPE_FLOAT, &value, 4);
    }
    void Set(const char* property, int32_t value)
    {
        EdRef* ref = ed::test::FindProperty(splineRecord, property);
        ASSERT_NE(ref, nullptr);
        ref->SetValue(static_cast<Placeable*>(spline), ED_TYPE_INT, &value, 4);
    }
    // Three knots on the x axis at 0, 2.5 and 5.
    void ThreeKnots()
    {
        // The outer knots name themselves as the missing neighbour, so the first in-handle and the
        // last out-handle have zero length.
        KnotParams a = Straight(0, 0, 2.5f), b = Straight(2.5f, 0, 5), c = Straight(5, 2.5f, 5);
        spline->AddKnot(&a);
        spline->AddKnot(&b);
        spline->AddKnot(&c);
    }
    // Reads the points back by index, across block borders, and checks that each index below the
    // count can be read.
    std::vector<std::vector<float>> Points()
    {
        std::vector<std::vector<float>> list;
        for (int32_t i = 0; i < spline->PointCount(); ++i) {
            float p[4];
            EXPECT_TRUE(spline->GetPoint(i, p));
            list.push_back({p[0], p[1], p[2], p[3]});
        }
        return list;
    }

    EdClassRegistry registry{};
    EdClassRecord* splineRecord = nullptr;
    EdClassRecord* knotRecord = nullptr;
    SplineObject* spline = nullptr;
};

// A step of 0.05 is too small for sampling, so the knot positions are copied. Closing the spline
// repeats the first knot at the end: 0, 2.5, 5 becomes 0, 2.5, 5, 0.
TEST_F(Splines, BelowATenthTheKnotsAreThePoints)
{
    ThreeKnots();
    Set("Step", 0.05f);
    for (int closed : {0, 1}) {
        SCOPED_TRACE(closed);
        Set("Closed", int32_t(closed));
        spline->GeneratePoints();
        const auto points = Points();
        ASSERT_EQ(points.size(), size_t(3 + closed));
        EXPECT_EQ(points[0][0], 0.0f);
        EXPECT_EQ(points[1][0], 2.5f);
        EXPECT_EQ(points[2][0], 5.0f);
        EXPECT_EQ(points.back()[0], closed ? 0.0f : 5.0f);
    }
}

TEST_F(Splines, SamplingCarriesTheLeftoverDistanceIntoTheNextSegment)
{
    ThreeKnots();
    EXPECT_NEAR(Spline_SegmentLength(spline->knots.first->pos, spline->knots.first->out,
                                     spline->knots.first->next->in, spline->knots.first->next->pos),
                2.5f, 1e-5f);
    Set("Step", 1.0f);
    spline->GeneratePoints();
    const auto points = Points();
    ASSERT_EQ(points.size(), 5u);
    const float expected[] = {0.0f, 1.0f, 2.0f, 3.0f, 4.0f};
    for (size_t i = 0; i < points.size(); ++i) {
        // The tolerance is wide because positions come from an approximated arc length; w is set
        // outright and can be compared exactly.
        EXPECT_NEAR(points[i][0], expected[i], 0.02f) << i;
        EXPECT_EQ(points[i][3], 1.0f);
    }
}

TEST_F(Splines, AClosedCurvedSplineSamplesTheWayBackToItsFirstKnot)
{
    KnotParams a{}, b{}, c{};
    // The first segment bows out in z: halfway along it passes x 2, z 1.5. The closing segment
    // leaves the third knot at x 2, z -3 and reaches the first at the origin, so points inside it
    // have x below 2 and z below 0.
    a.pos[0] = 0, a.out[2] = 2, a.in[2] = -2;
    b.pos[0] = 4, b.in[2] = 2, b.out[2] = -2;
    b.in[0] = b.out[0] = 4;
    c.pos[0] = 2, c.pos[2] = -3, c.in[0] = 4, c.in[2] = -3, c.out[0] = 0, c.out[2] = -3;
    spline->AddKnot(&a);
    spline->AddKnot(&b);
    spline->AddKnot(&c);
    Set("Step", 0.5f);
    spline->GeneratePoints();
    const int32_t open = spline->PointCount();
    Set("Closed", int32_t(1));
    spline->GeneratePoints();
    const auto points = Points();
    EXPECT_GT(int32_t(points.size()), open);
    // The last points lie on the closing segment, between the third knot and the first.
    EXPECT_LT(points.back()[0], 2.0f);
    EXPECT_LT(points.back()[2], 0.0f);
}

// A length of a million at step 0.1 would ask for about ten million points; generation must end at
// exactly the limit. It also shows that a step of 0.1 already samples.
TEST_F(Splines, FarFlungKnotsStopAtThePointLimit)
{
    KnotParams a = Straight(0, 0, 1.0e6f), b = Straight(1.0e6f, 0, 1.0e6f);
    spline->AddKnot(&a);
    spline->AddKnot(&b);
    Set("Step", 0.1f);
    spline->GeneratePoints();
    EXPECT_EQ(spline->PointCount(), kSplineMaxPoints);
}

// Drop lowers points by 10 and height is added on top, so both together with height 2 give -8.
// Each case runs with a copying step and a sampling step, because both ways of making points must
// apply the lift.
TEST_F(Splines, DropAndHeightLiftEveryPoint)
{
    ThreeKnots();
    struct Case {
        int32_t drop;
        float height;
        float y;
    };
    for (const Case& c : {Case{0, 0.0f, 0.0f}, Case{1, 0.0f, -10.0f}, Case{0, 2.0f, 2.0f}, Case{1, 2.0f, -8.0f}}) {
        Set("Drop", c.drop);
        Set("Height", c.height);
        for (float step : {0.05f, 1.0f}) {
            Set("Step", step);
            spline->GeneratePoints();
            for (const auto& p : Points())
                EXPECT_FLOAT_EQ(p[1], c.y) << c.drop << " " << c.height << " " << step;
        }
    }
}

TEST_F(Splines, PointsFillBlocksOfSixteenAndARebuildDropsOnlyGeneratedOnes)
{
    float p[4] = {1, 2, 3, 1};
    for (int i = 0; i < 40; ++i)
        spline->AppendPoint(p);
    // 40 points fill two blocks of 16 and leave 8 in the third; a new block is started only when
    // the last is full.
    ASSERT_EQ(spline->blocks.count, 3);
    EXPECT_EQ(spline->blocks.first->count, 16u);
    EXPECT_EQ(spline->blocks.first->next->count, 16u);
    EXPECT_EQ(spline->blocks.last->count, 8u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(spline->blocks.first->points) % 16, 0u);

    // A kept block of another kind is only emptied, and refilled first.
    auto* kept = new SplinePointBlock(4);
    // The spline's list owns the block from here on and deletes it with the spline. Its kind, 4,
    // is also its capacity, so the fifth point appended below needs a new block.
    spline->blocks.Append(kept);
    kept->count = 3;
    spline->InvalidatePoints();
    ASSERT_EQ(spline->blocks.count, 1);
    EXPECT_EQ(spline->blocks.first, kept);
    EXPECT_EQ(kept->count, 0u);
    for (int i = 0; i < 5; ++i)
        spline->AppendPoint(p);
    EXPECT_EQ(kept->count, 4u);
    EXPECT_EQ(spline->PointCount(), 5);
}

// Knots stay in the order they were added, 3, 1, 2, until a place change is reported. Sorting
// relinks the knots without copying them, so the pointer taken before the sort still means the
// knot with place 3, which ends up last.
TEST_F(Splines, KnotsSortByPlaceAndNameThemselvesKnot)
{
    for (int32_t place : {3, 1, 2}) {
        KnotParams k = Straight(float(place), 0, 0, place);
        spline->AddKnot(&k);
    }
    SplineKnot* first = spline->knots.first;
    SplineHelper_Get()->PropertyChanged(first, knotRecord, 0);
    EXPECT_EQ(spline->knots.first, first); // only a place change reorders
    SplineHelper_Get()->PropertyChanged(first, knotRecord, 1);
    std::vector<int32_t> order;
    for (SplineKnot* k = spline->knots.first; k; k = k->next)
        order.push_back(k->place);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(spline->knots.last->place, 3);
    EXPECT_STREQ(first->GetName(), "KNOT");
    EXPECT_EQ(first->GetSceneSlot(), -1);
    float m[16];
    first->GetMatrix(m);
    // The matrix carries the knot's position from element 12 on, over an identity rotation; x
    // equals the place, 3, as the knot was built.
    EXPECT_EQ(m[12], 3.0f);
    EXPECT_EQ(m[0], 1.0f);
}

// SetPosition leaves the centre at 10 while the knots stay at 0, 2.5 and 5. SetMatrix then moves
// the knots by the difference from the current centre, 13 - 10 = 3, not to the absolute position.
// Handles move along with their knots.
TEST_F(Splines, SetPositionMovesTheCentreAndSetMatrixMovesTheKnots)
{
    ThreeKnots();
    Set("Step", 0.05f);
    spline->Recentre();
    float centre[4];
    spline->GetPosition(centre);
    EXPECT_FLOAT_EQ(centre[0], 2.5f);

    const float moved[4] = {10, 0, 0, 1};
    spline->SetPosition(moved);
    spline->GetPosition(centre);
    EXPECT_EQ(centre[0], 10.0f);
    EXPECT_EQ(spline->knots.first->pos[0], 0.0f);

    float m[16];
    spline->GetMatrix(m);
    m[12] = 13.0f;
    m[13] = 1.0f;
    spline->SetMatrix(m);
    EXPECT_FLOAT_EQ(spline->knots.first->pos[0], 3.0f);
    EXPECT_FLOAT_EQ(spline->knots.first->pos[1], 1.0f);
    EXPECT_FLOAT_EQ(spline->knots.first->out[0], 3.0f + 2.5f / 3.0f);
    spline->GetPosition(centre);
    // The points are now at 3, 5.5 and 8, so the centre becomes 5.5 and not the 13 that was passed
    // in.
    EXPECT_FLOAT_EQ(centre[0], 5.5f); // recentred on the moved points
}

TEST_F(Splines, KeyedPropertiesThrowAwayTheGeneratedPoints)
{
    ThreeKnots();
    Set("Step", 0.05f);
    spline->GeneratePoints();
    ASSERT_EQ(spline->PointCount(), 3);
    EdRef* pos = ed::test::FindProperty(knotRecord, "Pos");
    ASSERT_NE(pos, nullptr);
    // The w given is 0 on purpose: the setter has to store 1 whatever the caller supplies.
    const float value[4] = {7, 8, 9, 0};
    EXPECT_EQ(pos->SetValue(spline->knots.first, ED_TYPE_VEC4, value, 16), 1);
    EXPECT_EQ(spline->knots.first->pos[3], 1.0f);
    EXPECT_EQ(spline->PointCount(), 0);
    float read[4];
    pos->GetValue(spline->knots.first, ED_TYPE_VEC4, read, 16);
    EXPECT_EQ(read[2], 9.0f);
    EdRef* radius = ed::test::FindProperty(knotRecord, "Radius");
    ASSERT_NE(radius, nullptr);
    const float r = 4.0f;
    // A knot has no radius to store, so the property exists but refuses the write with 0.
    EXPECT_EQ(radius->SetValue(spline->knots.first, ED_TYPE_FLOAT, &r, 4), 0);

    // Without auto-invalidation the points stay.
    spline->GeneratePoints();
    SplineHelper_Get()->autoInvalidate = 0;
    Set("Drop", int32_t(5));
    // Any nonzero drop is stored as 1.
    EXPECT_EQ(spline->drop, 1);
    EXPECT_EQ(spline->PointCount(), 3);
    // The switch sits on the shared helper, so it has to be put back for the tests that follow.
    SplineHelper_Get()->autoInvalidate = 1;
}

// Records the objects of naming events in the order they arrive. The event data is cast only after
// the type matches, since other events carry other structures.
class Renames : public IFrameworkEventListener {
public:
    Renames() : IFrameworkEventListener(0xFFFFFFFF, 0) {}
    int32_t HandleEvent(uint32_t type, FrameworkEventData* event) override
    {
        if (type == kEventObjectNamed)
            objects.push_back(static_cast<FrameworkEventObjectClassData*>(event)->object);
        return 1;
    }
    std::vector<void*> objects;
};

TEST_F(Splines, RenamingASplineTellsTheListenersAboutEveryKnot)
{
    ThreeKnots();
    Renames renames;
    CMListBase::PushBack(&framework->listeners, &renames);
    spline->SetName("Path");
    EXPECT_STREQ(spline->GetName(), "Path");
    // Exactly three: the knots are announced, in list order, without an entry for the spline
    // itself.
    ASSERT_EQ(renames.objects.size(), 3u);
    EXPECT_EQ(renames.objects[0], spline->knots.first);
    EXPECT_EQ(renames.objects[2], spline->knots.last);
    FrameworkListenerList_Remove(&framework->listeners, &renames);
    // A knot's Spline property reads as the name of its owner, so it follows the rename.
    EdRef* name = ed::test::FindProperty(knotRecord, "Spline");
    ASSERT_NE(name, nullptr);
    char text[32];
    name->GetValue(spline->knots.first, ED_TYPE_STRING, text, sizeof text);
    EXPECT_STREQ(text, "Path");
}

TEST_F(Splines, TheHelperDestroysOnlyItsOwnSplinesWithTheirKnots)
{
    // Knots are made only inside a spline being read.
    KnotParams params = Straight(1, 0, 2);
    EXPECT_EQ(KnotHelper_Get()->CreateObject(&params, sizeof params, 6, 0, nullptr), nullptr);
    EXPECT_EQ(knotRecord->parameterClass, EdClassRegistry_FindClass(&registry, "KnotParams"));
    ThreeKnots();
    // Built directly and therefore not in the helper's list. The helper must ignore it; deleting
    // it would free an object on the stack.
    SplineObject stranger(nullptr);
    SplineHelper_Get()->DestroyObject(static_cast<Placeable*>(&stranger), 0, 0, 0);
    EXPECT_EQ(SplineHelper_Get()->splines.count, 1);
    SplineHelper_Get()->DestroyObject(static_cast<Placeable*>(spline), 0, 0, 0);
    EXPECT_EQ(SplineHelper_Get()->splines.count, 0);
    EXPECT_EQ(SplineHelper_Get()->busy, 0);
    EXPECT_EQ(ed::test::PropertyNames(splineRecord),
              (std::vector<std::string>{"Placeable", "Height", "Step", "Drop", "Closed"}));
}

TEST_F(Splines, ASplineAnnouncedAsCreatedGeneratesItsPointsAndCentre)
{
    Set("Step", 0.05f);
    ThreeKnots();
    // Empties the blocks first, so points found later can only come from the create event.
    spline->InvalidatePoints();
    ASSERT_EQ(spline->PointCount(), 0);
    // Events name a class by its registry index, not by its record.
    const int32_t splineClass = EdClassRegistry_IndexOf(&registry, splineRecord);
    const int32_t knotClass = EdClassRegistry_IndexOf(&registry, knotRecord);
    EdCreationContext context{1, 2, 0};

    // Other objects' announcements and other events leave the spline alone.
    SplineObject stranger(nullptr);
    EXPECT_EQ(framework->SendCreateEvent(spline->knots.first, knotClass, 0, 0, 0, 4, 0, &context), 1);
    EXPECT_EQ(framework->SendCreateEvent(static_cast<Placeable*>(&stranger), splineClass, 0, 0, 0, 4, 0, &context), 1);
    // This only announces a destruction; the spline itself stays alive and listed.
    EXPECT_EQ(framework->SendDestroyEvent(static_cast<Placeable*>(spline), splineClass, 0, 0, 0, &context), 1);
    EXPECT_EQ(stranger.PointCount(), 0);
    EXPECT_EQ(spline->PointCount(), 0);

    EXPECT_EQ(framework->SendCreateEvent(static_cast<Placeable*>(spline), splineClass, 0, 0, 0, 4, 0, &context), 1);
    const std::vector<std::vector<float>> expected{{0, 0, 0, 1}, {2.5f, 0, 0, 1}, {5, 0, 0, 1}};
    EXPECT_EQ(Points(), expected);
    float centre[4];
    spline->GetPosition(centre);
    EXPECT_FLOAT_EQ(centre[0], 2.5f);

    // The helper listens once however often it is asked.
    const uint32_t listeners = framework->listeners.count;
    SplineHelper_Get()->Listen();
    EXPECT_EQ(framework->listeners.count, listeners);
}

} // namespace
