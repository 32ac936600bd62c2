// vaskhold FILE RELEASE [TITLE]: holds FILE open the way a running program holds its own files
// (reading shared, no writing, no deleting or renaming), writes FILE.held once it does, and lets go
// when RELEASE exists or a window titled TITLE appears (or after a minute, so that a test that
// fails cannot leave it behind).
#include <windows.h>

#include <string>

int main(int argc, char** argv) {
  if (argc != 3 && argc != 4) return 2;
  const char* title = argc == 4 ? argv[3] : nullptr;
  const HANDLE file =
      CreateFileA(argv[1], GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return 3;
  const std::string held = std::string(argv[1]) + ".held";
  const HANDLE mark = CreateFileA(held.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (mark != INVALID_HANDLE_VALUE) CloseHandle(mark);
  for (int i = 0; i < 1200 && GetFileAttributesA(argv[2]) == INVALID_FILE_ATTRIBUTES; ++i) {
    if (title && FindWindowA(nullptr, title)) break;
    Sleep(50);
  }
  CloseHandle(file);
  return 0;
}
