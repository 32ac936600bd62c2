// The sample application's shared library: one function, and a version resource so that the
// installer's version rules have something to compare.
#include <windows.h>

extern "C" __declspec(dllexport) const char* SampleGreeting() { return "Hello from the Vask sample library."; }
