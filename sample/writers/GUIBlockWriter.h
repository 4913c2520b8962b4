#pragma once

// Writes the block of a GUI file for an object of a keyword: a line for every
// property its class asks for, in order, with the class's defaults unless a
// value is given. The GUI tests and the sample data writer share it (the
// user links the GUI's library).

#include "gameapi/gui/GUIParser.h"
#include "gameapi/gui/ISerialise.h"
#include "gameapi/gui/TreeParser.h"

#include <map>
#include <string>

class GUIBlockLister : public ISerialiser {
public:
    explicit GUIBlockLister(const std::map<std::string, std::string>& values) : values_(values) {}
    bool IsSaving() override { return true; }
    bool IsLoading() override { return false; }
    void Vector2(const char* n, float* v) override { Floats(n, v, 2); }
    void FixedString(const char* n, GUIFixedString* h) override { Line(n, Quote(h->Text())); }
    void String(const char* n, GUIString** s) override { Line(n, Quote(GUIString_Text(*s))); }
    void Enum(const char* n, int32_t* v, const char* const* names) override
    {
        int32_t i = 0;
        while (names[i] && i < *v)
            ++i;
        Line(n, names[i] && *v >= 0 ? names[i] : names[0]);
    }
    void Int(const char* n, int32_t* v) override { Line(n, std::to_string(*v)); }
    void Float(const char* n, float* v) override { Floats(n, v, 1); }
    void Quaternion(const char* n, float* v) override { Floats(n, v, 4); }
    void Colour(const char* n, uint32_t* c) override
    {
        Line(n, std::to_string(*c >> 24) + " " + std::to_string(*c & 255) + " " + std::to_string(*c >> 8 & 255) +
                    " " + std::to_string(*c >> 16 & 255));
    }
    void Colour3(const char* n, float* v) override { Floats(n, v, 3); }
    void Matrix(const char* n, float* v) override { Floats(n, v, 16); }
    void Vector3(const char* n, float* v) override { Floats(n, v, 3); }
    void Vector4(const char* n, float* v) override { Floats(n, v, 4); }
    void Bool(const char* n, uint8_t* v) override { Line(n, *v ? "1" : "0"); }
    // The layout of the version the files declare.
    float GetVersion() override { return 40.0f; }

    std::string lines;

private:
    static std::string Quote(const char* text) { return std::string("\"") + text + "\""; }
    void Floats(const char* n, const float* v, int count)
    {
        std::string text;
        for (int i = 0; i < count; ++i)
            text += (i ? " " : "") + std::to_string(v[i]);
        Line(n, text);
    }
    void Line(const char* name, const std::string& value)
    {
        auto it = values_.find(name);
        lines += std::string(name) + " " + (it != values_.end() ? it->second : value) + "\n";
    }
    const std::map<std::string, std::string>& values_;
};

// A GUI project file of the version the blocks are written for, holding
// the top-level blocks given (fonts, then "begin PageCollections ... end").
inline std::string GUIProjectFile(const std::string& blocks)
{
    return "FileVersion 40\nbegin\ngui\n" + blocks + "end\n";
}

inline std::string GUIBlock(const char* keyword, const std::map<std::string, std::string>& values,
                            const std::string& children = "")
{
    ISerialise* object = GUIParser::Create(keyword);
    GUIBlockLister lister(values);
    if (object)
        object->RegisterProperties(&lister);
    if (object && object->parent != GUIParser_SharedOwner())
        delete object;
    return std::string("begin\n") + keyword + "\n" + lister.lines + children + "end\n";
}
