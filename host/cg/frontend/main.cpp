// The shader compiler's front-end helper: compiles what the calling process
// sends it, each source in a child of its own.
#include "host/cg/ShaderCompiler.h"

int main() { return host::cg::FrontEndHelperMain(); }
