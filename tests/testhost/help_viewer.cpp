/*
 * Registers a window class under the help viewer's name, creates one hidden window of it and
 * writes each request copied to that window to the transcript. The window procedure passes the
 * copied block to Record, which checks its length before reading it. Start sets the transcript
 * before the window exists, so the first message already finds it.
 */
#include "help_viewer.h"

#include <windows.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "json_writer.h"

namespace vask::testhost {
namespace {

constexpr char kHelpClass[] = "MS_WINHELP";

// The request the help call copies to the viewer's window (WM_COPYDATA).
#pragma pack(push, 1)
struct HelpRequest {
  std::uint16_t size;
  std::uint16_t command;
  std::int32_t data;
  std::int32_t reserved;
  // Counted in bytes from the start of the request; 0 means that no file is named.
  std::uint16_t fileOffset;
  std::uint16_t dataOffset;
};
#pragma pack(pop)

Transcript* g_transcript = nullptr;
HWND g_window = nullptr;

void Record(const COPYDATASTRUCT& copy) {
  std::string line = "{\"event\": \"help\"";
  HelpRequest request{};
  if (copy.lpData && copy.cbData >= sizeof request) {
    std::memcpy(&request, copy.lpData, sizeof request);
    const char* bytes = static_cast<const char*>(copy.lpData);
    std::string file;
    // The name may lack its terminator, so the search stops at the end of the block: with 30 bytes
    // and offset 16, at most 14 are read.
    if (request.fileOffset && request.fileOffset < copy.cbData)
      file.assign(bytes + request.fileOffset, strnlen(bytes + request.fileOffset, copy.cbData - request.fileOffset));
    line += ", \"file\": ";
    AppendJsonString(line, AnsiToUtf8(file));
    line += ", \"command\": " + std::to_string(request.command) + ", \"data\": " + std::to_string(request.data);
  } else {
    line += ", \"bytes\": " + std::to_string(copy.cbData);
  }
  g_transcript->WriteLine(line + "}");
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_COPYDATA && lParam) {
    // The copied data is valid only while this message is handled, so it is recorded before
    // returning.
    if (g_transcript) Record(*reinterpret_cast<const COPYDATASTRUCT*>(lParam));
    return TRUE;
  }
  return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

bool StartHelpViewer(Transcript* transcript) {
  g_transcript = transcript;
  WNDCLASSA wc{};
  wc.lpfnWndProc = ViewerProc;
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.lpszClassName = kHelpClass;
  if (!RegisterClassA(&wc)) return false;
  // Top-level and never shown: the help call finds it by class; a message-only window it would not.
  g_window = CreateWindowExA(0, kHelpClass, "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, wc.hInstance, nullptr);
  return g_window != nullptr;
}

void StopHelpViewer() {
  if (g_window) DestroyWindow(g_window);
  g_window = nullptr;
}

}  // namespace vask::testhost
