#pragma once

// Recording stand-ins for the neighbours the engine start-up and the frame
// code call: each call appends its name to the log.

#include <string>
#include <vector>

namespace ry::test {

struct StartupDoubleLog {
    std::vector<std::string> calls;
    int quitRequests = 0;
    std::string localisation = "-1";
    std::vector<std::string> keyNames; // by platform key code; empty: "UNKNOWN"
    bool deviceMade = false;
    float padFrameTime = -1.0f; // the frame time the last pad update saw
};

StartupDoubleLog& StartupDouble();
void StartupDoubleReset();
// The calls in the log whose names are in the list, in their order.
std::vector<std::string> StartupCallsAmong(const std::vector<std::string>& names);

} // namespace ry::test
