#pragma once

#include <functional>

namespace ry::test {

// Runs checks in a freshly started copy of the test program, which runs only the
// current test up to this call. For state a process sets up once and keeps (made on
// first use, never taken back), which earlier tests in the same process may already
// have set up. The checks' failures, with their places and messages, are reported as
// one failure of the current test.
void ExpectInFreshProcess(const std::function<void()>& checks);

} // namespace ry::test
