// The shader compiler's front-end helper: compiles what the calling process
// sends it, in a child it forks, started again after a source that
// stopped it or that it refused.
#include "host/cg/ShaderCompiler.h"

int main() { return host::cg::FrontEndHelperMain(); }
