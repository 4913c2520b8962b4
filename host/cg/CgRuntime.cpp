/*
 * Wraps CompileProgram in a handle-style interface: a context is needed to create a program, and
 * the program keeps its compile result for later queries.
 */
#include "host/cg/ShaderCompiler.h"

#include <string>

namespace host::cg {

struct Context {
    bool deferred = false;
};

struct Program {
    Context* context = nullptr;
    CompileResult result;
};

namespace {
// Kept per thread, so compiles on different threads do not overwrite each other's message.
thread_local std::string t_lastError;
}

Profile LatestProfile(Stage stage)
{
    return stage == Stage::Fragment ? Profile::ArbFp1 : Profile::ArbVp1;
}

Context* CreateContext()
{
    return new Context;
}

void DestroyContext(Context* context)
{
    delete context;
}

void SetDeferredParameterSetting(Context* context)
{
    if (context)
        context->deferred = true;
}

Program* CreateProgram(Context* context, const char* source, Profile profile, const char* entry,
                       const char* const* options)
{
    if (!context) {
        t_lastError = "no compiler context";
        return nullptr;
    }
    auto* program = new Program;
    program->context = context;
    program->result = CompileProgram(source, profile, entry, options);
    // A failed compile still returns a program, which the caller must check and destroy; success
    // empties the message.
    t_lastError = program->result.ok ? std::string() : program->result.error;
    return program;
}

bool IsProgramCompiled(const Program* program)
{
    return program && program->result.ok;
}

const char* ProgramText(const Program* program)
{
    if (!program || !program->result.ok)
        return nullptr;
    // The text belongs to the program and ends with it.
    return program->result.text.c_str();
}

void DestroyProgram(Program* program)
{
    delete program;
}

const char* LastErrorString()
{
    return t_lastError.c_str();
}

}  // namespace host::cg
