#pragma once

#include <cstdint>
#include <functional>

// The process-wide table of what the OpenGL renderer offers: 52 capability
// flags, 22 integer limits and 2 float limits, filled once on first request.
constexpr unsigned kGLCapsFlagCount = 52;
constexpr unsigned kGLCapsIntCount = 22;
constexpr unsigned kGLCapsFloatCount = 2;

uint8_t GLCapsGet(unsigned index);
int32_t GLCapsGetInt(unsigned index);
float GLCapsGetFloat(unsigned index);
void GLCapsSet(unsigned index, uint8_t value);
void GLCapsInit();

struct GLCapsTable {
    uint8_t flags[kGLCapsFlagCount] = {};
    int32_t ints[kGLCapsIntCount] = {};
    float floats[kGLCapsFloatCount] = {};
};

// Where the table's answers come from; the process table uses the extension
// test and the current OpenGL context.
struct GLCapsSource {
    std::function<bool(const char*)> extension;
    std::function<unsigned()> version;
    std::function<int32_t(unsigned)> integer;                 // glGetIntegerv
    std::function<int32_t(unsigned, unsigned)> program;       // glGetProgramivARB(target, name)
    std::function<float(unsigned)> floating;                  // glGetFloatv
    std::function<const char*(unsigned)> string;              // glGetString
};

// Fills a table from a source, in the order the process table is filled.
void GLCapsFill(GLCapsTable& table, const GLCapsSource& source);

// Forgets the process table so the next request fills it again (tests only).
void GLCapsResetForTesting();
