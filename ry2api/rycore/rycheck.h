#pragma once

// Failed checks on outside data (archives, blocks, network replies) are reported
// in the engine's assertion form, "<path>:<line>: failed assertion `<condition>'",
// and the caller then gives up on the data; the process keeps running.
void RyReportCheck(const char* path, unsigned line, const char* condition);

// The text of the most recent report on the calling thread ("" when none), so
// that callers and tests can tell which check failed.
const char* RyLastCheckReport();
void RyClearCheckReport();
