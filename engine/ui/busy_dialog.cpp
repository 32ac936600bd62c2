#include "ui/busy_dialog.h"

#include "core/engine.h"
#include "resources/resource_ids.h"
#include "ui/dialog_helpers.h"

namespace vask::engine {
namespace {

// Started when the dialog is set up; the operation runs at its first tick, once the dialog has
// been drawn.
constexpr UINT_PTR kBusyTimerId = 3825;
constexpr UINT kBusyDelayMs = 250;

BusyOperationRunner g_runner = nullptr;

}  // namespace

void SetBusyOperationRunner(BusyOperationRunner runner) { g_runner = runner; }

void RunBusyOperation() {
  UiState& ui = g_engine.ui;
  ui.busyResult[0] = 0;
  if (g_runner) g_runner(static_cast<BusyOperation>(ui.busyOperation));
  ui.busyResult[kPathBuffer - 1] = 0;
}

int RunWithBusyDialog(HWND owner) {
  UiState& ui = g_engine.ui;
  const bool silent = g_engine.host.params && g_engine.host.params->silent != 0;
  if (BusyDialogWanted(ui.busyOperation, silent, ui.busyText)) {
    ui.busyOperationRan = false;
    const int id = ui.busyTemplate ? ui.busyTemplate : IDD_BUSY;
    DialogBoxParamA(g_engine.host.engineInstance, MAKEINTRESOURCEA(id), owner, SearchDlg, 0);
    if (ui.busyOperationRan) return 1;
  }
  RunBusyOperation();
  return 1;
}

}  // namespace vask::engine

extern "C" INT_PTR CALLBACK SearchDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM /*lParam*/) {
  using namespace vask::engine;
  switch (message) {
    case WM_INITDIALOG:
      PrepareDialog(dialog);
      PositionDialog(dialog, 0);  // always centred, whatever the script's position code
      SetDlgItemTextA(dialog, IDC_BUSY_TEXT, g_engine.ui.busyText);
      SetTimer(dialog, kBusyTimerId, kBusyDelayMs, nullptr);
      return TRUE;
    case WM_COMMAND:
      return TRUE;  // no buttons: Enter and Escape do nothing
    case WM_TIMER:
      if (wParam != kBusyTimerId) return FALSE;
      KillTimer(dialog, kBusyTimerId);
      // Noted before it runs: an operation that ends the dialog's loop early still ran once.
      g_engine.ui.busyOperationRan = true;
      RunBusyOperation();
      EndDialog(dialog, 1);
      return FALSE;
  }
  return FALSE;
}
