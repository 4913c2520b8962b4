// The application on the sample data set, headless, driven from inside its
// frame by the play probe linked beside the game (sample/testdata/probe): it
// boots, plays the sample level and then each later level of the set, and the
// probe prints what it saw. Each probe phase waits for its own outcome and
// each test checks the lines of its phases, so all the play tests share one
// boot (suite SamplePlay, run in one process) and a failure still names its test.
#pragma once

#include <string>

namespace ry::test {

struct PlayRun {
    int exitStatus = -1;
    std::string output; // the probe's lines and the game's debug log

    // The text after "saw: <what> " on the first such line, or "missing".
    std::string Saw(const std::string& what) const;
};

// The one run every play test reads: the set written by the writer program
// into a temporary data folder, played from a fresh home.
const PlayRun& SamplePlayRun();

// One more such run as on a renderer the game finds without enhanced
// graphics: the probe plays the forward walks only (suite SampleForward).
const PlayRun& SampleForwardPlayRun();

} // namespace ry::test
