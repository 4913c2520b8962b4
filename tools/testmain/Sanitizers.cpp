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

// The system's graphics and sound libraries keep some allocations for the
// process's lifetime.
const char* __lsan_default_suppressions()
{
    return "leak:libEGL\n"
           "leak:libGLX\n"
           "leak:libGLdispatch\n"
           "leak:libgallium\n"
           "leak:swrast_dri\n"
           "leak:libglapi\n"
           "leak:libLLVM\n"
           "leak:libSDL2\n"
           "leak:libdbus\n"
           "leak:libX11\n"
           "leak:libfontconfig\n";
}

}
