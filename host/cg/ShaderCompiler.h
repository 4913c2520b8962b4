#pragma once

// The shader compiler: the engine's HLSL dialect to ARB vertex and fragment
// program text, in the form the Direct3D emulation reads (comment header,
// "#var" lines for every parameter, then the program). No OpenGL is used.

#include <string>

namespace host::cg {

enum class Stage { Vertex, Fragment };

// The program profiles. Only the ARB ones are produced; the others name the
// later vendor profiles a caller may ask for and are refused.
enum class Profile { Unknown, ArbVp1, ArbFp1, Vp40, Fp40 };

// The newest profile the compiler offers for a stage.
Profile LatestProfile(Stage stage);

// One compile. On failure `error` holds "line N: reason" (or the reason alone
// when no source line is known); on success `text` holds the program text.
struct CompileResult {
    bool ok = false;
    std::string text;
    std::string error;
    // Seconds spent in each stage of the compile.
    double frontEndSeconds = 0;
    double optimiserSeconds = 0;
    double backEndSeconds = 0;
};

// `source` is read up to its terminating zero; `options` is a list of
// "Name=value" strings ended by a null entry (null for none). Honoured:
// NumTemps, NumInstructionSlots, NumTexInstructionSlots,
// NumMathInstructionSlots, MaxTexIndirections, MaxLocalParams,
// MaxDrawBuffers and tvr_shader_model (echoed in the header); others are
// echoed and ignored. Safe to call from any thread.
CompileResult CompileProgram(const char* source, Profile profile, const char* entry,
                             const char* const* options);

// The compiler's version: the front end's, the optimiser's and the back
// end's. Cached programs are rebuilt when it changes.
const char* VersionText();

// Starts the front end's helper programs now, so that their start-up (the
// front end's built-in tables, the child that compiles) overlaps the
// caller's and the first compiles find them ready. Compiles work without it.
void StartFrontEnd();

// The main of the front-end helper program: serves isolated compiles on the
// socket that is its standard input until it closes.
int FrontEndHelperMain();

// The runtime-shaped interface the compile bridge calls, in its order:
// context, program from source, compiled test, last error, text, destroy.
struct Context;
struct Program;

Context* CreateContext();
void DestroyContext(Context* context);
// Parameters are never set through the compiler here; kept for the call order.
void SetDeferredParameterSetting(Context* context);

// Compiles at once; null only for a null context. A failed compile still
// returns a program, whose IsProgramCompiled is false.
Program* CreateProgram(Context* context, const char* source, Profile profile, const char* entry,
                       const char* const* options);
bool IsProgramCompiled(const Program* program);
// The program text, or null for a program that did not compile.
const char* ProgramText(const Program* program);
void DestroyProgram(Program* program);

// The last compile error of the calling thread ("" when the last compile
// succeeded).
const char* LastErrorString();

}  // namespace host::cg
