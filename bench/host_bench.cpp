#include "host/gl/GLContext.h"

#include <benchmark/benchmark.h>

#include <cstdlib>

namespace {

// Cost of handing a context to the calling thread and taking it back, which
// the render thread does around every engine render call.
void BM_GLContextMakeCurrentRelease(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    auto context = host::gl::GLContext::Create();
    if (!context) {
        state.SkipWithError(host::gl::LastError().c_str());
        return;
    }
    for (auto _ : state) {
        context->MakeCurrent();
        host::gl::GLContext::ReleaseCurrent();
    }
}
BENCHMARK(BM_GLContextMakeCurrentRelease);

} // namespace
