#pragma once

#include <cstddef>
#include <string>

namespace host::system {

struct CommandLimits {
    size_t maxOutputBytes = 16u << 20;  // output beyond this is dropped
    int timeoutMilliseconds = 120000;    // the command is killed after this
};

struct CommandResult {
    std::string output;     // what the command wrote to its standard output
    int exitStatus = -1;    // the shell's exit status; -1 when it could not run or was killed
    bool truncated = false; // output was cut at maxOutputBytes
    bool timedOut = false;
};

// Runs the command text with /bin/sh -c, reading its standard output through a
// pipe to the end. Standard input is /dev/null; standard error is inherited.
CommandResult RunCommand(const std::string& command, const CommandLimits& limits = {});

// One shell word that no character of the text can end or extend: the text in
// single quotes, each ' written as '\''.
std::string ShellQuote(const std::string& text);

} // namespace host::system
