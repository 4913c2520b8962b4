#include "gameapi/charsys/CharSysRoutines.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EdFileFilter, TheDescriptionTheExtensionsThenOneEntryEach)
{
    char out[256];
    const char* names[] = {"Pak", "Anim"};
    const char* exts[] = {".pak", ".anm"};
    EdFileFilter_Build(out, sizeof out, "File", names, exts, 1);
    EXPECT_STREQ(out, "File |*.pak|Pak File (*.pak)|*.pak");
    EdFileFilter_Build(out, sizeof out, "File", names, exts, 2);
    EXPECT_STREQ(out, "File |*.pak;*.anm|Pak File (*.pak)|*.pak|Anim File (*.anm)|*.anm");
    EdFileFilter_Build(out, sizeof out, "File", names, exts, 0);
    EXPECT_STREQ(out, "File |");
    char small[8];
    EXPECT_EQ(EdFileFilter_Build(small, sizeof small, "File", names, exts, 1), std::string("File |*.pak|Pak File (*.pak)|*.pak").size());
    EXPECT_STREQ(small, "File |*") << "cut to the capacity, terminated";
}

TEST(SearchBlock, NextItemWrapsOnlyWhenAsked)
{
    int a = 0, b = 0, stranger = 0;
    SearchBlockNode second{nullptr, nullptr, &b};
    SearchBlockNode first{&second, nullptr, &a};
    SearchBlockList one{&second, 1};
    EXPECT_EQ(SearchBlock_NextItem(&b, &one, 1), &b) << "a one-item list gives its item again";
    EXPECT_EQ(SearchBlock_NextItem(&b, &one, 0), nullptr);
    SearchBlockList two{&first, 2};
    EXPECT_EQ(SearchBlock_NextItem(nullptr, &two, 0), &a);
    EXPECT_EQ(SearchBlock_NextItem(&a, &two, 0), &b);
    EXPECT_EQ(SearchBlock_NextItem(&b, &two, 1), &a);
    EXPECT_EQ(SearchBlock_NextItem(&stranger, &two, 1), nullptr) << "an item not on the list";
    SearchBlockList empty{nullptr, 0};
    EXPECT_EQ(SearchBlock_NextItem(nullptr, &empty, 1), nullptr);
}

} // namespace
