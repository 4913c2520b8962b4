#pragma once

#include <string>

// The running program's name as the system knows it (the executable's file
// name), in bytes as given; empty when unknown.
std::string GetCurrentProcessName();
