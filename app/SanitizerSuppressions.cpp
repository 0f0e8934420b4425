// Sanitizer builds only. The D-Bus connection SDL opens keeps a buffer to
// the end of the process, which is not ours to free.
extern "C" __attribute__((used)) const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
