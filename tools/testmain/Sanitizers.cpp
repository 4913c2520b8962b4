// Sanitizer settings for every test program, read by the runtimes at start-up
// so a test behaves the same under CTest and when run by hand.

extern "C" {

const char* __asan_default_options()
{
    // Dynamic TLS is not intercepted: the runtime can misread a dynamic TLS
    // block while it scans for leaks and crash at exit.
    return "detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1:intercept_tls_get_addr=0";
}

const char* __ubsan_default_options()
{
    return "print_stacktrace=1:halt_on_error=1";
}

// The leak suppressions of the system's libraries, in one file the test
// script and the programs the tests start read too.
const char* __lsan_default_options()
{
    return "suppressions=" RY_LSAN_SUPPRESSIONS;
}

}
