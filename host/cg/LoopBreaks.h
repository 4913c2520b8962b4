#pragma once

#include <string>

namespace glslang {
class TIntermediate;
}

namespace host::cg {

// Rewrites every loop whose body breaks out of it into one without `break`:
// a flag set where the loop broke, the rest of the iteration and every later
// one guarded by it. The loop keeps its own test and step, so a loop of
// constant count stays one the optimiser unrolls. False, with the reason
// naming the loop's line, for a loop the rewrite cannot reach.
bool LowerLoopBreaks(glslang::TIntermediate& intermediate, std::string* error);

}  // namespace host::cg
