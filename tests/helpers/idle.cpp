// vaskidle.exe: a windowed program that does nothing, for comparison with the setup program: the
// libraries the system itself loads into every windowed program before its first instruction
// (Wine's user32 loads some by name) are those that also load beside this one.
#include <windows.h>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR commandLine, int) {
  // Never true; it keeps user32 among the imports, as every windowed program has it.
  if (commandLine == nullptr) MessageBeep(0);
  return 0;
}
