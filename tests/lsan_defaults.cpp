// Linked into every test program of the sanitizer build. The suppressions sit
// in the program rather than in LSAN_OPTIONS because ctest's per-case entries
// receive only the first variable of the test environment.

// Leaks LeakSanitizer reports in system libraries, not in our code: fontconfig
// keeps its configuration and font patterns for the life of the process once
// cairo's text functions have loaded them (HUD pictures, the flight plot), and
// frees them only in FcFini, which nothing calls at exit.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}
