// Linked into every test program of the sanitizer build. The options sit in
// the program rather than in ASAN_OPTIONS and its kin because ctest's
// per-case entries receive only the first variable of the test environment.

extern "C" const char* __asan_default_options() {
    return "halt_on_error=1:detect_leaks=1:strict_string_checks=1:"
           "check_initialization_order=1:detect_stack_use_after_return=1";
}

extern "C" const char* __ubsan_default_options() {
    return "halt_on_error=1:print_stacktrace=1";
}

// Leaks LeakSanitizer reports in system libraries, not in our code: fontconfig
// keeps its configuration and font patterns for the life of the process once
// cairo's text functions have loaded them (HUD pictures, the flight plot), and
// frees them only in FcFini, which nothing calls at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
