#pragma once

#include <string>
#include <vector>

// The calls the shell's tests saw of the sound and movie services, in order.
std::vector<std::string>& MediaCalls();
