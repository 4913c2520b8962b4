/*
 * Checks the editor class registry and what is built on it: property references, value conversion,
 * object search, object lists and length-prefixed strings. The registry tests take a registry from
 * a RegistryScope, add classes whose properties describe small local structs by member offset,
 * then read or search real objects through those descriptions. A class has to be added before a
 * property names it as its type, because an EdRef resolves the type name while it is being
 * constructed. Properties are allocated with new by the tests and deleted by them at the end, so
 * nothing may use a class's property list after that clean-up.
 */
#include "gameapi/editor/EdClassRegistry.h"

#include "gameapi/editor/ClassObjectRef.h"
#include "gameapi/editor/EdClassInterface.h"
#include "gameapi/editor/EdClassManager.h"
#include "gameapi/levels/LevelContainer.h"
#include "gameapi/editor/EdClassSearch.h"
#include "gameapi/editor/EdRef.h"
#include "gameapi/editor/EdTestSupport_test.h"
#include "gameapi/framework/ShortString.h"
#include "ry2api/rycore/rymemorymanager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

using ed::test::RegistryScope;

namespace {

TEST(EdClassRegistry, BuiltinTypesInOrderWithTheirSizes)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    // Files carry the sizes of a 32-bit build; pointer-holding values are
    // larger in memory.
    struct Expected {
        const char* name;
        int32_t stored;
        int32_t size;
    };
    // With 8-byte pointers a Ptr takes 8 bytes in memory against 4 stored, a RyHSpecial 16 against
    // 8 and a ClassObjectRef 24 against 12.
    const int32_t pointer = int32_t(sizeof(void*));
    // A row's position is the id it is checked against, so the rows have to stay in the order of
    // EdTypeId. The -1 rows are the variable-size types, String and Data.
    const Expected kTypes[] = {{"Char", 1, 1},
                               {"Short", 2, 2},
                               {"Int", 4, 4},
                               {"Int64", 8, 8},
                               {"Float", 4, 4},
                               {"String", -1, -1},
                               {"Colour3", 12, 12},
                               {"RyHSpecial", 8, 2 * pointer},
                               {"Vec3", 12, 12},
                               {"Vec4", 16, 16},
                               {"Mtx", 64, 64},
                               {"Ptr", 4, pointer},
                               {"ClassObject", 12, int32_t(sizeof(EdClassObjectValue))},
                               {"ClassObjectRef", 12, 3 * pointer},
                               {"Half", 2, 2},
                               {"Data", -1, -1}};
    // An assertion that stops the test, because the loop below indexes the type table up to 15.
    ASSERT_EQ(r->typeCount, 16);
    for (int32_t i = 0; i < 16; ++i) {
        SCOPED_TRACE(kTypes[i].name);
        EXPECT_EQ(r->types[i].id, i);
        EXPECT_STREQ(r->types[i].name, kTypes[i].name);
        EXPECT_EQ(r->types[i].storedSize, kTypes[i].stored);
        EXPECT_EQ(r->types[i].size, kTypes[i].size);
    }
    // Ptr is registered without a serialise function, so code that calls through the type table
    // has to allow for null here.
    EXPECT_EQ(r->types[ED_TYPE_PTR].serialise, nullptr);

    struct Lookup {
        const char* name;
        int32_t type;
    };
    // RyVec resolves to Vec3 (8), VuVec to Vec4 (9) and both matrix aliases to Mtx (10). Case is
    // ignored for aliases and for real names alike, and a name that is neither gives -1.
    const Lookup kLookups[] = {{"RyVec", 8}, {"ryvec", 8}, {"RyMtx", 10}, {"VUMTX", 10},
                               {"VuVec", 9}, {"vec3", 8},  {"Nope", -1}};
    for (const Lookup& l : kLookups)
        EXPECT_EQ(EdClassRegistry_FindType(r, l.name), l.type) << l.name;
}

TEST(EdClassRegistry, ClassesListsAndGroups)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    EdClassInterface helper;
    // Flags of 0 and a null helper do not stay 0 in the record: it comes out as 0x40000000 |
    // 0x20000000 = 0x60000000, which also enters the class in list A.
    EdClassRecord* bare = EdClassRegistry_AddClass(r, "Params", nullptr, 0, nullptr, nullptr, 1.0f);
    EdClassRecord* listed = EdClassRegistry_AddClass(r, "Listed", &helper, 0x20000, "ai", "Level Editor.AI", 2.2f);
    EdClassRecord* both = EdClassRegistry_AddClass(r, "Both", nullptr, 0x20000 | 0x20000000, "AI", nullptr, 1.0f);
    ASSERT_TRUE(bare && listed && both);

    EXPECT_EQ(bare->classFlags, ED_CLASS_NO_HELPER | ED_CLASS_LIST_A);
    EXPECT_EQ(bare->group, 0);
    EXPECT_EQ(listed->classFlags, 0x20000u);
    // Adding a class links both ways: the record holds the helper, and the helper is given the
    // record.
    EXPECT_EQ(helper.classRecord, listed);
    EXPECT_FLOAT_EQ(listed->version, 2.2f);
    EXPECT_EQ(listed->group, both->group);
    // Group names are matched without regard to case, so "ai" and "AI" share one entry. It keeps
    // the first spelling with an underscore in front, and the count of 2 is this entry plus the
    // empty group 0.
    EXPECT_STREQ(r->groupNames[listed->group], "_ai");
    EXPECT_EQ(r->groupCount, 2);

    // Both lists keep registration order, and a class that carries both list flags appears in each
    // of them.
    ASSERT_EQ(r->listACount, 2);
    EXPECT_EQ(r->listA[0], bare);
    EXPECT_EQ(r->listA[1], both);
    ASSERT_EQ(r->listBCount, 2);
    EXPECT_EQ(r->listB[0], listed);
    EXPECT_EQ(r->listB[1], both);

    EXPECT_EQ(EdClassRegistry_FindClass(r, "LISTED"), listed);
    EXPECT_EQ(EdClassRegistry_FindClassIndex(r, "Both"), 2);
    // Class names never go through the type aliases.
    EdClassRegistry_AddAlias(r, "Alias", "Listed");
    EXPECT_EQ(EdClassRegistry_FindClass(r, "Alias"), nullptr);
}

TEST(EdClassRegistry, CapacitiesAreKept)
{
    RyMemInit();
    EdClassRegistry r{};
    // Room for 2 classes, 32 types, 5 aliases and 2 groups: small enough to fill every table
    // tested here except the types. The registry is set up by hand for that, so it also has to be
    // freed by hand.
    ASSERT_TRUE(EdClassRegistry_Init(&r, 2, 32, 5, 16, 2));
    EdClassRegistry_AddBuiltinTypes(&r);
    // The four standard aliases leave one of the five places, so "A" fits and "B" is refused.
    EXPECT_EQ(r.aliasCount, 4);
    EXPECT_TRUE(EdClassRegistry_AddAlias(&r, "A", "Int"));
    EXPECT_FALSE(EdClassRegistry_AddAlias(&r, "B", "Int"));
    EXPECT_NE(EdClassRegistry_AddClass(&r, "One", nullptr, 0, "g1", nullptr, 1.0f), nullptr);
    EdClassRecord* two = EdClassRegistry_AddClass(&r, "Two", nullptr, 0, "g2", nullptr, 1.0f);
    ASSERT_NE(two, nullptr);
    // Only one group entry beyond the empty one fits.
    EXPECT_EQ(two->group, 0);
    // A refused class returns null and leaves the count at 2, so the records already handed out
    // are not disturbed.
    EXPECT_EQ(EdClassRegistry_AddClass(&r, "Three", nullptr, 0, nullptr, nullptr, 1.0f), nullptr);
    EXPECT_EQ(r.classCount, 2);
    EdClassRegistry_Free(&r);
}

TEST(EdRef, TypeNamesResolve)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    // Takes class index 0, so that Placeable gets index 1 and a correct lookup cannot be confused
    // with a zero default.
    EdClassRegistry_AddClass(r, "Other", nullptr, 0, nullptr, nullptr, 1.0f);
    EdClassRegistry_AddClass(r, "Placeable", nullptr, 0, nullptr, nullptr, 1.0f);
    struct Case {
        const char* type;
        int32_t index;
        uint32_t flags;
    };
    // The index is a class index when ED_REF_CLASS is set and a type id otherwise: the 1 for
    // "Placeable*" would mean Short without the flag. The [] and * suffixes become flags and are
    // not part of the name looked up. A name that resolves to nothing gives -1 with ED_REF_CLASS
    // alone, and that includes a bare "*", which does not get the pointer flag.
    const Case kCases[] = {
        {"Int[]", ED_TYPE_INT, ED_REF_ARRAY},
        {"Placeable*", 1, ED_REF_POINTER | ED_REF_CLASS},
        {"Vec3[]*", ED_TYPE_VEC3, ED_REF_POINTER | ED_REF_ARRAY},
        {"RyMtx", ED_TYPE_MTX, 0},
        {"Unknown", -1, ED_REF_CLASS},
        {"*", -1, ED_REF_CLASS},
        {"A type name that is much longer than the fifty-one characters a name may have", -1, ED_REF_CLASS},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.type);
        EdRef ref(r, c.type, "p", 0, 16, 0);
        EXPECT_EQ(ref.typeIndex, c.index);
        EXPECT_EQ(ref.flags, c.flags);
    }
    // The 16 is an element count only when the type is written with []. On a plain Int it is
    // ignored by GetCount, which gives 1; on the String properties further down the same argument
    // is the field's size in bytes.
    EdRef array(r, "Int[]", "a", 0, 16, 0);
    EdRef plain(r, "Int", "b", 0, 16, 0);
    EXPECT_EQ(array.GetCount(), 16);
    EXPECT_EQ(plain.GetCount(), 1);
}

struct Sample {
    int32_t id;
    float matrix[16];
    // Holds seven characters and the terminator.
    char label[8];
    // Reached through the EdStringRef in the test, which sets it and then brings it back to null.
    char* text;
    int32_t values[4];
};

TEST(EdRef, NumbersAreWrittenInTheCallersWidth)
{
    struct Case {
        int32_t type, bytes;
    };
    // -2 has its sign bit set in the narrow integer types, so reading it back as -2 also shows
    // that Char and Short are sign-extended.
    for (const Case& k : {Case{ED_TYPE_CHAR, 1}, Case{ED_TYPE_SHORT, 2}, Case{ED_TYPE_INT, 4}, Case{ED_TYPE_FLOAT, 4}}) {
        uint8_t buffer[8];
        // The filler makes a write that is too wide visible: a Char may change byte 0 only, and
        // bytes 1 to 7 must still be 0xEE.
        std::memset(buffer, 0xEE, sizeof buffer);
        EXPECT_EQ(EdRef::WriteInt(k.type, buffer, -2), k.bytes) << k.type;
        for (int i = k.bytes; i < 8; ++i)
            EXPECT_EQ(buffer[i], 0xEE) << k.type << " byte " << i; // nothing past the value
        EXPECT_EQ(EdRef::ReadInt(k.type, buffer), -2) << k.type;
    }
}

TEST(EdRef, ValuesMoveThroughTheReference)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    Sample s{};
    const uint32_t matrixAt = EdMemberOffset(s, s.matrix);
    EdRef matrix(r, "Mtx", "Matrix", matrixAt, 0, ED_REF_POSITION);
    for (int i = 0; i < 16; ++i)
        s.matrix[i] = static_cast<float>(i);
    const float position[4] = {100.0f, 200.0f, 300.0f, 1.0f};
    // The mask decides whether this property takes part: 0x4 returns 0 for a position property,
    // 0x8 returns 1 and the value is written.
    EXPECT_EQ(EdRef_SetMasked(&matrix, &s, 0x4, ED_TYPE_VEC4, position, 0), 0);
    EXPECT_EQ(EdRef_SetMasked(&matrix, &s, 0x8, ED_TYPE_VEC4, position, 0), 1);
    // A position goes into elements 12 to 15 of the matrix. The first twelve elements must keep
    // their values, or moving an object would also change its orientation.
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(s.matrix[i], static_cast<float>(i)) << i;
    EXPECT_FLOAT_EQ(s.matrix[12], 100.0f);
    EXPECT_FLOAT_EQ(s.matrix[15], 1.0f);

    // Inline strings keep their terminator inside the field.
    EdRef label(r, "String", "Label", EdMemberOffset(s, s.label), 8, 0);
    // The source size of 100 does not widen the write; the 8 bytes given to the property are the
    // limit, which leaves "abcdefg" and a terminator.
    label.SetValue(&s, ED_TYPE_STRING, "abcdefghij", 100);
    EXPECT_STREQ(s.label, "abcdefg");

    // Heap strings.
    EdStringRef text(r, "Text", EdMemberOffset(s, s.text));
    const std::string twenty(20, 'x');
    text.SetValue(&s, ED_TYPE_STRING, twenty.c_str(), 0);
    char out[10];
    // Reading is bounded by the caller's buffer instead: 10 bytes take 9 of the 20 characters and
    // a terminator.
    text.GetValue(&s, ED_TYPE_STRING, out, sizeof out);
    EXPECT_EQ(std::string(out), std::string(9, 'x'));
    // Setting null clears the pointer, and a null string then reads back as empty text, so a
    // reader needs no special case.
    text.SetValue(&s, ED_TYPE_STRING, nullptr, 0);
    EXPECT_EQ(s.text, nullptr);
    text.GetValue(&s, ED_TYPE_STRING, out, sizeof out);
    EXPECT_STREQ(out, "");

    EdRef values(r, "Int[]", "Values", EdMemberOffset(s, s.values), 4, 0);
    const int32_t seven = 7;
    values.SetElement(&s, ED_TYPE_INT, 2, &seven);
    // Valid indices are 0 to 3; index 4 writes nothing and returns 0.
    EXPECT_EQ(values.SetElement(&s, ED_TYPE_INT, 4, &seven), 0);
    EXPECT_EQ(s.values[2], 7);
    int32_t all[4] = {};
    // Index -1 means the whole array, and the result is the number of bytes moved: 4 elements of 4
    // bytes give 16.
    EXPECT_EQ(values.GetElement(&s, ED_TYPE_INT, -1, all), 16);
    EXPECT_EQ(all[2], 7);
    // A null object is accepted and moves 0 bytes.
    EXPECT_EQ(values.GetValue(nullptr, ED_TYPE_INT, all, 0), 0);

    // An embedded object's value moves whole: class, object and the word after.
    struct Holder {
        // Puts the embedded value at an offset other than 0, so a reference that ignored its
        // offset would fail the checks.
        uint32_t word;
        EdClassObjectValue embedded;
    } h{};
    EdRef embedded(r, "ClassObject", "Embedded", EdMemberOffset(h, h.embedded), 0, 0);
    // No class has been added in this test, so classes[0] is an unused record; it serves as an
    // address to compare and is not read.
    const EdClassObjectValue full{&r->classes[0], &h, &s};
    EXPECT_EQ(embedded.SetValue(&h, ED_TYPE_CLASSOBJECT, &full, 0), int32_t(sizeof full));
    EXPECT_EQ(h.embedded.classRecord, full.classRecord);
    EXPECT_EQ(h.embedded.object, full.object);
    EXPECT_EQ(h.embedded.spare, full.spare);
    EdClassObjectValue back{};
    EXPECT_EQ(embedded.GetValue(&h, ED_TYPE_CLASSOBJECT, &back, 0), int32_t(sizeof back));
    EXPECT_EQ(back.object, full.object);
}

TEST(EdTypeConvert, NumericAndVectorConversions)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    const int8_t minusOne = -1;
    int32_t i = 0;
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_CHAR, &minusOne, ED_TYPE_INT, &i));
    EXPECT_EQ(i, -1);

    const int32_t word = 0x12345678;
    uint16_t s = 0;
    // Narrowing keeps the low 16 bits, 0x5678, and does not saturate; saturation applies to the
    // conversions from float below.
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_INT, &word, ED_TYPE_SHORT, &s));
    EXPECT_EQ(s, 0x5678);

    const uint64_t ones = ~0ull;
    float f = 0.0f;
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_INT64, &ones, ED_TYPE_FLOAT, &f));
    // Int64 is converted to float as unsigned: all bits set gives about 2^64, not -1. Floats near
    // 2^64 lie 2^40 (about 1.1e12) or more apart, so the tolerance of 1e13 allows a few steps.
    EXPECT_NEAR(f, 1.8446744e19f, 1e13f);

    const float big = 3e10f;
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_FLOAT, &big, ED_TYPE_INT, &i));
    // 3e10 does not fit 32 bits and becomes the largest int32_t. A plain cast would be undefined
    // behaviour, both here and for the NaN below.
    EXPECT_EQ(i, 2147483647);
    const float nan = NAN;
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_FLOAT, &nan, ED_TYPE_INT, &i));
    EXPECT_EQ(i, 0);

    const float one = 1.0f;
    uint16_t half = 0;
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_FLOAT, &one, ED_TYPE_HALF, &half));
    // A half has 5 exponent bits with a bias of 15, so 1.0 is 15 << 10 = 0x3C00.
    EXPECT_EQ(half, 0x3C00);

    const float v3[3] = {1, 2, 3};
    float v4[4] = {};
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_VEC3, v3, ED_TYPE_VEC4, v4));
    // A Vec3 that becomes a Vec4 is treated as a point and gets w = 1.
    EXPECT_FLOAT_EQ(v4[3], 1.0f);
    float m[16];
    for (float& x : m)
        x = 9.0f;
    // Only the translation, elements 12 to 15, is written. The 9 in element 0 survives, so the
    // caller has to fill in the rest of the matrix itself. The opposite direction reads the vector
    // back from the same place.
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_VEC3, v3, ED_TYPE_MTX, m));
    EXPECT_FLOAT_EQ(m[0], 9.0f);
    EXPECT_FLOAT_EQ(m[12], 1.0f);
    EXPECT_FLOAT_EQ(m[14], 3.0f);
    EXPECT_FLOAT_EQ(m[15], 1.0f);
    float back[3] = {};
    ASSERT_TRUE(EdType_Convert(r, ED_TYPE_MTX, m, ED_TYPE_VEC3, back));
    EXPECT_FLOAT_EQ(back[1], 2.0f);

    // Unsupported targets leave the destination alone.
    int32_t untouched = 42;
    EXPECT_FALSE(EdType_Convert(r, ED_TYPE_VEC3, v3, ED_TYPE_INT, &untouched));
    EXPECT_FALSE(EdType_Convert(r, ED_TYPE_STRING, "x", ED_TYPE_INT, &untouched));
    EXPECT_EQ(untouched, 42);
}

TEST(EdClassFilter, FlagsGroupsAndMenuPaths)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    // 0x10 is ED_CLASS_ALWAYS_LISTED; together with ED_CLASS_HIDDEN it shows which of the two
    // flags wins.
    EdClassRecord* hidden = EdClassRegistry_AddClass(r, "Hidden", nullptr, ED_CLASS_HIDDEN | 0x10, nullptr, nullptr, 1);
    EdClassRecord* notListed = EdClassRegistry_AddClass(r, "B", nullptr, 0x20000, nullptr, nullptr, 1);
    EdClassRecord* ai = EdClassRegistry_AddClass(r, "AI", nullptr, 0, "two", "Level Editor.AI", 1);
    EdClassRecord* noPath = EdClassRegistry_AddClass(r, "NoPath", nullptr, 0, nullptr, nullptr, 1);
    struct Case {
        const EdClassRecord* record;
        EdClassQuery query;
        int expected;
    };
    // A group of -1 and null pointers place no condition. The hidden class fails even an empty
    // query, while the list B class passes although its group, path and class all differ from the
    // query. For the other classes each condition given has to hold: a path matches from its start
    // without regard to case, so "level editor" finds "Level Editor.AI", and a class without a
    // menu path fails every path query.
    const Case kCases[] = {
        {hidden, {-1, nullptr, nullptr}, 0},
        {notListed, {5, "Nothing", ai}, 1},
        {ai, {-1, "level editor", nullptr}, 1},
        {ai, {ai->group + 1, nullptr, nullptr}, 0},
        {ai, {ai->group, nullptr, ai}, 1},
        {ai, {-1, nullptr, noPath}, 0},
        {noPath, {-1, "Level Editor", nullptr}, 0},
    };
    for (size_t i = 0; i < std::size(kCases); ++i)
        EXPECT_EQ(EdClass_MatchesFilter(kCases[i].record, &kCases[i].query), kCases[i].expected) << i;
}

// A tiny class of named objects kept in an array.
struct Named {
    char name[16];
    int32_t id;
};
struct Holder {
    int32_t flags;
    // Sits 4 bytes into the object, so the name has one offset from the Holder and another from
    // the Named itself.
    Named inner;
};

class ArrayHelper : public EdClassInterface {
public:
    std::vector<void*> objects;
    // Iteration protocol of the helper: null asks for the first object, an object asks for the one
    // after it, and null comes back at the end, for an empty array or for an object that is not in
    // it.
    void* NextObject(void* current, void*) override
    {
        if (!current)
            return objects.empty() ? nullptr : objects.front();
        // Writing i + 1 < size() rather than i < size() - 1 matters for an empty vector, where the
        // unsigned subtraction would wrap around.
        for (size_t i = 0; i + 1 < objects.size(); ++i)
            if (objects[i] == current)
                return objects[i + 1];
        return nullptr;
    }
};

TEST(EdClassSearch, NamesInEmbeddedObjectsAndDuplicateNames)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    Holder probe{};
    EdClassRecord* named = EdClassRegistry_AddClass(r, "Named", nullptr, 0, nullptr, nullptr, 1);
    // The offset is counted from the Named object, not from the Holder around it; the search adds
    // the position of the embedded object when it goes in.
    EdClass_AddProperty(named, new EdRef(r, "String", "Name", EdMemberOffset(probe.inner, probe.inner.name), 16,
                                         ED_REF_NAME));
    ArrayHelper helper;
    EdClassRecord* holder = EdClassRegistry_AddClass(r, "Holder", &helper, 0, nullptr, nullptr, 1);
    EdClass_AddProperty(holder, new EdRef(r, "Int", "Flags", 0, 0, 0));
    auto* embedded = new EdRef(r, "Named", "Inner", EdMemberOffset(probe, probe.inner), 0, 0);
    EdClass_AddProperty(holder, embedded);
    // Holder has no name property of its own. The flag comes from Named, whose member flags are
    // merged when Inner is added, so Named needs its name property before that point.
    EXPECT_TRUE(holder->memberFlags & ED_REF_NAME);

    Holder a{}, b{}, c{};
    std::strcpy(a.inner.name, "alpha");
    std::strcpy(b.inner.name, "twin");
    std::strcpy(c.inner.name, "TWIN");
    helper.objects = {&a, &b, &c};

    EdFoundMember member{};
    // The last argument allows the search to enter embedded objects. The member found then belongs
    // to &b.inner, the address its offset counts from; with 0 the same search finds nothing.
    ASSERT_EQ(EdClass_FindFlaggedMember(holder, &member, &b, ED_REF_NAME, 1), 1);
    EXPECT_EQ(member.object, &b.inner);
    EXPECT_EQ(EdClass_FindFlaggedMember(holder, &member, &b, ED_REF_NAME, 0), 0);

    // The last argument is the object to continue after, which is how duplicates are stepped
    // through: b, then c, then null. The result is the outer Holder, although the name lies in its
    // embedded object.
    EXPECT_EQ(EdClass_FindObjectByName(holder, "Twin", nullptr, nullptr), &b);
    EXPECT_EQ(EdClass_FindObjectByName(holder, "twin", nullptr, &b), &c);
    EXPECT_EQ(EdClass_FindObjectByName(holder, "twin", nullptr, &c), nullptr);

    // The reference's text form and stream form find the object by name.
    ClassObjectRef ref{holder, &b, nullptr};
    char text[64];
    ClassObjectRef_GetText(&ref, text, sizeof text);
    EXPECT_STREQ(text, "Holder.twin");
    // Eight bytes hold the seven characters of "Holder." and the terminator; the text is cut and
    // not refused.
    ClassObjectRef_GetText(&ref, text, 8);
    EXPECT_STREQ(text, "Holder.");
    ClassObjectRef empty{holder, nullptr, nullptr};
    ClassObjectRef_GetText(&empty, text, sizeof text);
    EXPECT_STREQ(text, "None");

    // An embedded object flagged 0x4000 is not searched into.
    embedded->flags |= ED_REF_NO_SEARCH;
    EXPECT_EQ(EdClass_FindFlaggedMember(holder, &member, &b, ED_REF_NAME, 1), 0);
    ClassObjectRef_GetText(&ref, text, sizeof text);
    EXPECT_STREQ(text, "Holder.No_Name");

    for (EdClassRecord* record : {named, holder}) {
        EdRef* p = record->firstProperty;
        while (p) {
            // The link is stored inside the property, so it has to be read before the delete.
            EdRef* next = p->next;
            delete p;
            p = next;
        }
    }
}

// Names its objects itself: the class has no name property.
class TaggedHelper : public ArrayHelper {
public:
    // No buffer size is passed in: 32 bytes are written whatever the name's length, so the caller
    // must supply at least that many. The test's own 3-byte buffer therefore cannot be handed
    // straight to this method.
    int32_t GetObjectName(void* object, char* buffer) override
    {
        std::memset(buffer, 0, 32);
        std::snprintf(buffer, 32, "tag%d", *static_cast<int32_t*>(object));
        return 32;
    }
};

TEST(EdClassSearch, AClassWithoutANamePropertyIsNamedByItsHelper)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    TaggedHelper tagged;
    ArrayHelper plain;
    EdClassRecord* withTags = EdClassRegistry_AddClass(r, "Tagged", &tagged, 0, nullptr, nullptr, 1);
    EdClassRecord* without = EdClassRegistry_AddClass(r, "Plain", &plain, 0, nullptr, nullptr, 1);
    // The one property carries no name flag, so the search for a name member fails and the helper
    // is asked.
    for (EdClassRecord* record : {withTags, without})
        EdClass_AddProperty(record, new EdRef(r, "Int", "Id", 0, 0, 0));
    int32_t seven = 7;
    char text[64];
    // The object is a bare int32_t with value 7; its address is enough, as the property and the
    // helper both read an int at offset 0.
    ASSERT_TRUE(EdClass_GetObjectName(withTags, &seven, text, sizeof text));
    EXPECT_STREQ(text, "tag7");
    ClassObjectRef ref{withTags, &seven, nullptr};
    ClassObjectRef_GetText(&ref, text, sizeof text);
    EXPECT_STREQ(text, "Tagged.tag7");
    // The base helper names nothing.
    EXPECT_FALSE(EdClass_GetObjectName(without, &seven, text, sizeof text));
    ClassObjectRef plainRef{without, &seven, nullptr};
    ClassObjectRef_GetText(&plainRef, text, sizeof text);
    EXPECT_STREQ(text, "Plain.No_Name");
    // A short buffer is cut and terminated.
    ASSERT_TRUE(EdClass_GetObjectName(withTags, &seven, text, 3));
    EXPECT_STREQ(text, "ta");
    // Each class has a single property here, so there is no list to walk.
    for (EdClassRecord* record : {withTags, without})
        delete record->firstProperty;
}

TEST(EdClassSearch, PropertyLookUpsAndLedPaths)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    EdClassRecord* inner = EdClassRegistry_AddClass(r, "Inner", nullptr, 0, "ai", nullptr, 1);
    EdClass_AddProperty(inner, new EdRef(r, "String", "Name", 0, 16, ED_REF_NAME));
    EdClassRecord* outer = EdClassRegistry_AddClass(r, "Outer", nullptr, 0, nullptr, nullptr, 1);
    // "Inner" is the type and "Placeable" the property's name; the look-up by name below must
    // match the second.
    EdClass_AddProperty(outer, new EdRef(r, "Inner", "Placeable", 0, 0, 0));
    EdClass_AddProperty(outer, new EdRef(r, "Vec3", "Pos", 16, 0, ED_REF_POSITION));

    // With 1 the search descends into the class of an embedded property and returns that class's
    // own property; with 0 it stays with the properties of Outer.
    EXPECT_EQ(EdClass_FindPropertyByName(outer, "name", 1), inner->firstProperty);
    EXPECT_EQ(EdClass_FindPropertyByName(outer, "name", 0), nullptr);
    EXPECT_EQ(EdClass_FindPropertyByName(outer, "placeable", 0), outer->firstProperty);
    EXPECT_EQ(EdClass_FindPropertyByFlags(outer, ED_REF_POSITION, 0), outer->lastProperty);
    EXPECT_EQ(EdClass_FindPropertyByFlags(outer, ED_REF_NAME, 0), nullptr);
    EXPECT_EQ(EdClass_FindPropertyByFlags(outer, ED_REF_NAME, 1), inner->firstProperty);
    EXPECT_EQ(EdClass_FindPropertyByFlags(outer, 0x400, 1), nullptr);

    char path[64];
    // The path is the directory, a backslash, the group name without its stored underscore, and
    // ".led". In the next case no directory is given and it is taken from the level file's path,
    // up to the last backslash.
    EXPECT_EQ(EdClass_BuildLedPath(r, nullptr, inner->group, path, sizeof path, "levels\\area1"), 1);
    EXPECT_STREQ(path, "levels\\area1\\ai.led");
    EXPECT_EQ(EdClass_BuildLedPath(r, "data\\levels\\one.lvl", inner->group, path, sizeof path, nullptr), 1);
    EXPECT_STREQ(path, "data\\levels\\ai.led");
    // Group 9 does not exist: the result is 0, but the directory part has already been written.
    // Callers have to go by the result and not by the buffer.
    EXPECT_EQ(EdClass_BuildLedPath(r, nullptr, 9, path, sizeof path, "x"), 0);
    EXPECT_STREQ(path, "x\\");
    // A path that does not fit also returns 0, with the buffer cut to seven characters and
    // terminated.
    EXPECT_EQ(EdClass_BuildLedPath(r, nullptr, inner->group, path, 8, "levels\\area1"), 0);
    EXPECT_EQ(std::strlen(path), 7u);
    EXPECT_EQ(EdClass_BuildLedPath(r, nullptr, inner->group, nullptr, 8, "x"), 0);

    for (EdClassRecord* record : {inner, outer}) {
        for (EdRef* p = record->firstProperty; p;) {
            EdRef* next = p->next;
            delete p;
            p = next;
        }
    }
}

class ListManager : public EdClassManager {
public:
    std::vector<EdClassRecord*> classes;
    // Runs parallel to classes: objects[c] lists the objects of classes[c], so both must be filled
    // in the same order and to the same length.
    std::vector<std::vector<void*>> objects;
    int32_t ClassCount() override { return static_cast<int32_t>(classes.size()); }
    // There is no range check; the index must lie between 0 and ClassCount() - 1.
    EdClassRecord* GetClass(int32_t i) override { return classes[static_cast<size_t>(i)]; }
    // Same protocol as the helper's NextObject, but per class. After the last object of the
    // matching class the loops run out and null is returned, so iteration never moves on into
    // another class.
    void* NextObject(EdClassRecord* record, void* current) override
    {
        for (size_t c = 0; c < classes.size(); ++c) {
            if (classes[c] != record)
                continue;
            const std::vector<void*>& list = objects[c];
            if (!current)
                return list.empty() ? nullptr : list.front();
            for (size_t i = 0; i + 1 < list.size(); ++i)
                if (list[i] == current)
                    return list[i + 1];
        }
        return nullptr;
    }
};

TEST(EdClassSearch, NamedObjectsOfAContainer)
{
    RegistryScope scope;
    EdClassRegistry* r = scope.get();
    Named probe{};
    EdClassRecord* first = EdClassRegistry_AddClass(r, "First", nullptr, 0, nullptr, nullptr, 1);
    EdClass_AddProperty(first, new EdRef(r, "String", "Name", EdMemberOffset(probe, probe.name), 16, ED_REF_NAME));
    EdClassRecord* second = EdClassRegistry_AddClass(r, "Second", nullptr, 0, nullptr, nullptr, 1);
    EdClass_AddProperty(second, new EdRef(r, "String", "Name", EdMemberOffset(probe, probe.name), 16, ED_REF_NAME));
    // Three of the names differ only in case. First owns a, c and d and Second owns b, so the
    // results show both the order within a class and the order of the classes.
    Named a{"door", 1}, b{"Door", 2}, c{"key", 3}, d{"DOOR", 4};
    LevelContainer* container = LevelContainer_Create("Level", nullptr);
    ASSERT_NE(container, nullptr);
    ListManager manager;
    manager.classes = {first, second};
    manager.objects = {{&a, &c, &d}, {&b}};
    ASSERT_TRUE(LevelContainer_SetManager(container, 0, &manager));

    EdFoundObject found{};
    EdContainer_FindNamedObject(&found, container, "DOOR", nullptr);
    EXPECT_EQ(found.classRecord, first);
    EXPECT_EQ(found.object, &a);
    const EdFoundObject hint = found;
    // The hint resumes after a within First, which leads to d; b in Second is not considered.
    EdContainer_FindNamedObject(&found, container, "door", &hint);
    EXPECT_EQ(found.object, &d);
    const EdFoundObject last = found;
    // Only the hint's class is searched after its object.
    EdContainer_FindNamedObject(&found, container, "door", &last);
    EXPECT_EQ(found.object, nullptr);
    // A hint with a class but no object does not limit the search to that class: it starts from
    // the beginning and finds a in First, not b.
    EdFoundObject hintSecond{second, nullptr, 0};
    EdContainer_FindNamedObject(&found, container, "door", &hintSecond);
    EXPECT_EQ(found.object, &a);
    EdContainer_FindNamedObject(&found, container, "key", nullptr);
    EXPECT_EQ(found.object, &c);
    EdContainer_FindNamedObject(&found, container, "none", nullptr);
    EXPECT_EQ(found.classRecord, nullptr);

    // The manager is a local object, so it is detached before the container is deleted.
    LevelContainer_SetManager(container, 0, nullptr);
    delete container;
    for (EdClassRecord* record : {first, second})
        delete record->firstProperty;
}

TEST(ClassObjectList, KeepsOrderAndFreesOnlyItsItems)
{
    RyMemInit();
    int objects[3] = {1, 2, 3};
    auto* list = new ClassObjectList;
    for (int& o : objects) {
        // A null class is accepted; the list carries the triple without needing a registry.
        EdFoundObject triple{nullptr, &o, 0};
        ASSERT_TRUE(ClassObjectList_Add(list, &triple));
    }
    EXPECT_EQ(list->count, 3);
    EXPECT_EQ(list->first->object, &objects[0]);
    EXPECT_EQ(list->first->next->object, &objects[1]);
    EXPECT_EQ(list->last->object, &objects[2]);
    delete list;
    // The objects live on the stack and are merely pointed to by the items, so they must still
    // hold their values once the list is gone.
    EXPECT_EQ(objects[1], 2);
}

struct ListedObject {
    int32_t value;
    // GetAt is given the offset of this member only; prev follows it directly, and the two should
    // stay together in this order.
    void* next;
    void* prev;
};

TEST(ObjectList, GetAtWalksFromTheNearerEnd)
{
    ListedObject o[5];
    for (int i = 0; i < 5; ++i) {
        o[i].value = i;
        o[i].next = i < 4 ? &o[i + 1] : nullptr;
        o[i].prev = i > 0 ? &o[i - 1] : nullptr;
    }
    ObjectListHeader list{&o[0], &o[4], 5};
    const uint32_t link = EdMemberOffset(o[0], o[0].next);
    // Every index is tried, so both the front and the back half of the list are covered; 5 and -1
    // lie just outside and give null.
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(ObjectList_GetAt(&list, n, link), &o[n]) << n;
    EXPECT_EQ(ObjectList_GetAt(&list, 5, link), nullptr);
    EXPECT_EQ(ObjectList_GetAt(&list, -1, link), nullptr);
}

TEST(ShortString, AppendsWithinTheSizeByte)
{
    RyMemInit();
    // Must start as null: the first append creates the string and stores its address here.
    uint8_t* s = nullptr;
    ASSERT_EQ(ShortString_Append(&s, "abc", 3, 0), 1);
    ASSERT_NE(s, nullptr);
    // The first byte counts the whole block: itself, three characters and the terminator make 5.
    EXPECT_EQ(std::vector<uint8_t>(s, s + 5), (std::vector<uint8_t>{0x05, 'a', 'b', 'c', 0}));
    const char tail[] = {'d', 'e', 0, 0};
    // With a last argument of 1 the zero bytes at the end of the input are dropped, so four bytes
    // add just "de". Input made up of zeros has nothing left to add, and the append returns 0.
    ASSERT_EQ(ShortString_Append(&s, tail, 4, 1), 1);
    EXPECT_STREQ(ShortString_Text(s), "abcde");
    EXPECT_EQ(ShortString_Append(&s, "\0\0", 2, 1), 0);
    EXPECT_EQ(ShortString_Append(&s, nullptr, 2, 0), 0);
    ShortString_Free(&s);
    EXPECT_EQ(s, nullptr);

    const std::string big(300, 'z');
    // One size byte limits the block to 255, which leaves 255 - 2 = 253 characters. The 300 are
    // cut to that and the append still returns 1, so success does not mean that everything was
    // taken.
    ASSERT_EQ(ShortString_Append(&s, big.data(), 300, 0), 1);
    EXPECT_EQ(s[0], 255);
    EXPECT_EQ(ShortString_Length(s), 253);
    uint8_t* before = s;
    // A full string refuses further text and keeps its block, so the old pointer remains valid.
    EXPECT_EQ(ShortString_Append(&s, "q", 1, 0), 0);
    EXPECT_EQ(s, before);
    ShortString_Free(&s);
}

} // namespace
