#pragma once

// A small builder string bank for the tests: each listed key's text is the
// key in lower case, so a test sees which key was chosen; other keys have no text.

#include "ry2api/rycore/ryfile/RyFileTestSupport_test.h"
#include "ry2api/rycore/rystringbank.h"

#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>

struct BuilderTextBank {
    ry::test::FileLayerRoot files;

    explicit BuilderTextBank(std::initializer_list<const char*> keys)
    {
        std::string text = "LABEL PLATFORM TYPE ENGLISH\n";
        for (const char* key : keys)
            text += std::string(key) + " All builder \"" + Lower(key) + "\"\n";
        files.Write("text.txt", text);
        RyStringBankSetCurrent(0);
        EXPECT_GT(RyStringBankLoad("text.txt", "LABEL", "ENGLISH"), 0);
    }
    ~BuilderTextBank()
    {
        RyStringBankSetCurrent(0);
        RyStringBankLoad("none", "LABEL", "ENGLISH");
        RySetContextName(nullptr);
    }
    static std::string Lower(const char* key)
    {
        std::string s(key);
        for (char& ch : s)
            ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
        return s;
    }
};
