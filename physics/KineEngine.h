#pragma once

// The engine services the physics library calls: critical sections, maths and
// profiling marks. Everything the library takes from the engine goes through
// this header.

#include "ry2api/rycore/ryprofile.h"
#include "ry2api/rycore/ryangle.h"
#include "ry2api/rycore/rymaths.h"
#include "ry2api/rycore/ryquat.h"
#include "ry2api/rycore/rythread_gen.h"
