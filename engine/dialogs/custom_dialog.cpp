/*
 * Runs the pages of a dialog set and turns the end of each page into one result number.
 * RunDialogSet loops over ShowSetDialog, which reads a dialog, copies its template and runs it
 * modal or, for level 0 of the wizard, through RunModeless. Meanwhile CustomDlg routes the
 * window's messages, chiefly to InitPage and OnCommand. They share DialogSetState, where
 * nestingLevel picks the entry for the page on top. A button that opens another page calls
 * ShowSetDialog again one level up, and that page's result decides whether the page below ends
 * too.
 */
#include "dialogs/custom_dialog.h"

#include <cstdio>
#include <cstring>
#include <span>
#include <string>

#include "core/engine.h"
#include "core/errors.h"
#include "dialogs/dialog_controls.h"
#include "dialogs/dialog_pictures.h"
#include "dialogs/list_drawing.h"
#include "dialogs/page_checks.h"
#include "dialogs/set_navigation.h"
#include "ui/dialog_helpers.h"
#include "ui/message_box.h"
#include "ui/wizard_frame.h"
#include "variables/variables.h"
#include "vask/format/dialog_set.h"

namespace vask::engine {
namespace {

namespace ds = vask::format::dialog_set;

DialogSetState& State() { return g_engine.ui.dialogs; }

// `format` must take exactly one string; snprintf cuts a text longer than the failure field.
void NoteFailure(const char* format, const char* reason) {
  std::snprintf(State().failure, sizeof State().failure, format, reason);
}

// The nesting level whose page is `window`, or -1.
int LevelOf(HWND window) {
  // Until InitPage has stored the window, messages sent during its creation find no level here.
  const DialogSetState& s = State();
  for (int level = 0; level <= s.nestingLevel && level < kNestingLevels; ++level)
    if (s.levels[level].window == window) return level;
  return -1;
}

// Level 0 of the wizard is the one modeless page; pages opened above it are modal even in the
// wizard.
bool InFrame(int level) { return State().wizardMode && level == 0; }

// Ends a page with `result`: the level-0 page in the frame through its loop, any other through
// EndDialog.
void EndPage(HWND dialog, int level, int result) {
  // RunModeless polls the stored result. EndDialog is for modal pages, whose message loop belongs
  // to DialogBoxIndirectParamA.
  if (level == 0) State().modelessResult = result;
  if (!InFrame(level)) EndDialog(dialog, result);
}

void DeleteFonts(DialogLevel& level) {
  for (HFONT font : level.fonts)
    if (font) DeleteObject(font);
  level.fonts.clear();
}

// Stands in for the modal loop: the page is a child of the frame, so messages are pumped here
// until a result is stored.
int RunModeless(HGLOBAL block) {
  DialogSetState& s = State();
  HWND page = CreateDialogIndirectParamA(g_engine.host.engineInstance, static_cast<LPCDLGTEMPLATEA>(block),
                                         g_engine.ui.wizardFrame, CustomDlg, 0);
  if (!page) return kResultNoDialog;
  MSG msg;
  while (s.modelessResult < 0) {
    const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
    if (got == 0) {
      PostQuitMessage(static_cast<int>(msg.wParam));  // for the engine's last message loop
      s.modelessResult = kResultCancel;
      break;
    }
    // On an error msg holds no new message, so nothing may be dispatched from it.
    if (got < 0) continue;
    // A modeless dialog gets its Tab, Enter and Escape handling only through IsDialogMessageA. The
    // page is tested first because it can be destroyed along with its frame.
    if (IsWindow(page) && IsDialogMessageA(page, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
  }
  if (IsWindow(page)) DestroyWindow(page);
  return s.modelessResult;
}

// Runs inside window creation, at the level ShowSetDialog has just prepared. While `initialising`
// is set, OnCommand ignores notifications; otherwise filling one control would make it read the
// others, still unfilled, and store their contents in variables.
void InitPage(HWND dialog) {
  DialogSetState& s = State();
  const int level = s.nestingLevel;
  PrepareDialog(dialog);
  s.initialising = true;
  char title[kPathBuffer];
  Expand(title, s.dialogTitle, sizeof title);
  if (!InFrame(level)) {
    SetWindowTextA(dialog, title);
    PositionDialog(dialog, 1);
  } else {
    HWND frame = g_engine.ui.wizardFrame;
    // Moves the page to the origin of the frame's client area; the flags keep its size and its
    // place in the window order.
    SetWindowPos(dialog, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOREDRAW | SWP_NOZORDER);
    char present[kPathBuffer] = {};
    GetWindowTextA(frame, present, sizeof present);
    if (std::strcmp(present, title) != 0) SetWindowTextA(frame, title);
    if (g_engine.ui.frameNeedsLayout) {
      RECT r;
      GetWindowRect(dialog, &r);
      // The frame takes its size from the page: with a 400 by 300 page, frame metrics of 3 and a
      // caption of 19 it becomes 403 by 322. Clearing the flag below leaves the frame where it is
      // for later pages.
      MoveWindow(frame, r.left, r.top, (r.right - r.left) + GetSystemMetrics(SM_CXDLGFRAME),
                 (r.bottom - r.top) + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYDLGFRAME), FALSE);
      PositionDialog(frame, 1);
      g_engine.ui.frameNeedsLayout = false;
      ShowWindow(frame, SW_SHOWNORMAL);
    }
  }
  if (level >= 0 && level < kNestingLevels) {
    s.levels[level].window = dialog;
    if (const ds::Dialog* d = s.levels[level].dialog) InitControls(dialog, *d);
  }
  s.initialising = false;
}

// Opens the button's target above the page; true when the page stays.
void OpenNested(HWND dialog, int level, const ds::Control& button) {
  DialogSetState& s = State();
  if (!CanNestBelow(level)) return;  // eight levels deep: the button opens nothing
  // Raised before the call, since ShowSetDialog takes its entry from this level and its owner
  // window from the level beneath.
  ++s.nestingLevel;
  EnableWindow(dialog, FALSE);
  EndingButton ending;
  const int r = ShowSetDialog(button.target(), &ending);
  // Must precede SetFocus below: a disabled window cannot take the focus.
  EnableWindow(dialog, TRUE);
  --s.nestingLevel;
  // Filled again before the focus returns: the focus notification reads the page's controls, and
  // read before they show the nested page's changes they would write the old values back.
  s.initialising = true;
  InitControls(dialog, *s.levels[level].dialog);
  s.initialising = false;
  SetFocus(s.levels[level].window);
  // A result below kResultCancel is the index of the nested page's button. Next finishes this page
  // and cancel cancels it; after another action this page stays open.
  if (r >= 0 && r < kResultCancel) {
    if (ending.action == static_cast<std::uint8_t>(ds::ButtonAction::kNext))
      EndPage(dialog, level, kResultFinish);
    else if (ending.action == static_cast<std::uint8_t>(ds::ButtonAction::kCancel))
      EndPage(dialog, level, kResultCancel);
    return;
  }
  // Carries an ending down through the levels: Next on level 2 ends level 1 with 0x800, and level
  // 0 receives that 0x800 here and ends with it as well.
  EndPage(dialog, level, r);  // cancelled, finished or failed above: so is this page
}

// Stores the page's controls in variables first, whichever control sent the command, then
// refreshes the size texts and only then acts on a button. The order matters: size expressions,
// the button's own value and a nested page all read those variables. FALSE means that no button of
// the dialog was meant.
BOOL OnCommand(HWND dialog, WPARAM wParam) {
  DialogSetState& s = State();
  if (s.initialising) return FALSE;
  const int level = LevelOf(dialog);
  if (level < 0 || !s.levels[level].dialog) return FALSE;
  // A page below a nested one is disabled: the focus notifications its controls still send when
  // the nested page opens and closes must not write their old values over the nested page's.
  if (level < s.nestingLevel) return FALSE;
  const ds::Dialog& d = *s.levels[level].dialog;
  // A page in the frame is a child window, so its questions are owned by the frame.
  HWND owner = InFrame(level) ? g_engine.ui.wizardFrame : dialog;
  const int id = LOWORD(wParam);
  // After a refusal the command goes on, because a button of the page may itself carry the id
  // IDCANCEL; the flag then prevents a second question.
  bool askedToLeave = false;
  if (id == IDCANCEL) {
    if (ConfirmExit(owner)) {
      // Confirmed: the command is done; a button 2 neither asks again nor replaces the cancel.
      EndPage(dialog, level, kResultCancel);
      return TRUE;
    }
    SetFocus(s.levels[level].window);
    askedToLeave = true;
  }
  const PageFindings found = ReadControls(dialog, d, id, HIWORD(wParam));
  int index = -1;
  // Finds the button that was pressed. A notification from another control runs through the whole
  // list and so refreshes every size text.
  for (std::size_t i = 0; i < d.controls.size(); ++i) {
    const ds::Control& c = d.controls[i];
    if (c.kind == static_cast<std::uint8_t>(ds::ControlKind::kButton) && c.firstId == id) {
      index = static_cast<int>(i);
      break;
    }
    UpdateSizeDisplay(dialog, c);
  }
  if (index < 0) return FALSE;
  const ds::Control& button = d.controls[static_cast<std::size_t>(index)];
  const auto action = static_cast<ds::ButtonAction>(button.byte4);
  if (action == ds::ButtonAction::kHelp) {
    char helpFile[kPathBuffer];
    GetVariable("HELPFILE", helpFile);
    if (helpFile[0]) WinHelpA(g_engine.host.mainWindow, helpFile, HELP_CONTEXT, button.helpContext);
    return TRUE;
  }
  if (action == ds::ButtonAction::kCancel) {
    // Escape on a cancel button was asked about just now: the user chose to stay.
    if (!askedToLeave && ConfirmExit(owner)) EndPage(dialog, level, index);
    return TRUE;
  }
  // The first check that fails keeps the page open: destination, then existing directory, then a
  // field not filled in far enough, which gets the focus.
  if (!(button.flags & ds::kButtonNoChecks)) {
    if (found.hasDestination && g_engine.host.runMode != RunMode::Test && !CheckDestination(owner, found.destination))
      return TRUE;
    if (found.hasExisting && !CheckExisting(owner, found.existing)) return TRUE;
    if (found.incompleteId >= 0) {
      SetFocus(GetDlgItem(dialog, found.incompleteId));
      return TRUE;
    }
  }
  // The variable is set before the button acts, so that a nested or following page already sees
  // the new value.
  const std::string name(button.variableName());
  if (!name.empty()) {
    // Into a copy first: the value may name the variable it replaces.
    const std::string value(button.secondString);
    char expanded[kPathBuffer];
    Expand(expanded, value.c_str(), sizeof expanded);
    std::memcpy(FindOrAddVariable(name.c_str()), expanded, sizeof expanded);
  }
  // In the wizard a go-to button opens its target above this page; outside it the page ends, and
  // RunDialogSet's navigation gets the target.
  if (action == ds::ButtonAction::kNested || (action == ds::ButtonAction::kGoTo && s.wizardMode)) {
    OpenNested(dialog, level, button);
    return TRUE;
  }
  EndPage(dialog, level, index);
  return TRUE;
}

}  // namespace

// Reads the dialog afresh on each call and keeps it on the stack, so the level's `dialog` pointer
// is valid only until this function returns. A nested call has its own copy and its own level
// entry.
int ShowSetDialog(int n, EndingButton* button) {
  DialogSetState& s = State();
  const int level = s.nestingLevel;
  s.failure[0] = 0;
  if (!s.set || level < 0 || level >= kNestingLevels || n < 0) {
    NoteFailure("%s", "no dialog set is loaded");
    return kResultNoDialog;
  }
  ds::Dialog d;
  std::string error;
  if (!ds::ReadDialog(std::span<const std::uint8_t>(s.set, s.size), static_cast<std::uint32_t>(n),
                      g_engine.script.languageCount, d, &error)) {
    NoteFailure("Damaged dialog set: %s", error.c_str());
    return kResultNoDialog;
  }
  // GPTR memory is fixed, so the handle is itself the pointer used for the copy and the template.
  HGLOBAL block = GlobalAlloc(GPTR, d.templateBytes.size());
  if (!block) {
    NoteFailure("%s", "no memory for a dialog template");
    return kResultNoBlock;
  }
  std::memcpy(block, d.templateBytes.data(), d.templateBytes.size());
  if (s.wizardMode) {
    if (!g_engine.ui.wizardFrame) CreateWizardFrame();
    // A page of the frame is a borderless child: the copy gets that style, never the loaded set,
    // which may be shown again outside the wizard.
    if (level == 0) std::memcpy(block, &ds::kWizardPageStyle, sizeof ds::kWizardPageStyle);
  }
  DialogLevel& here = s.levels[level];
  for (const auto font : d.fonts) {
    LOGFONTA lf;
    std::memcpy(&lf, font.data(), sizeof lf);
    // The font bytes come from the set and may lack the terminating NUL.
    lf.lfFaceName[LF_FACESIZE - 1] = 0;
    here.fonts.push_back(CreateFontIndirectA(&lf));
  }
  const int language = g_engine.script.selectedLanguage;
  // A language without a title gives an empty one.
  const std::string_view title =
      language >= 0 && static_cast<std::size_t>(language) < d.titles.size() ? d.titles[static_cast<std::size_t>(language)] : std::string_view();
  const std::size_t cut = title.size() < sizeof s.dialogTitle ? title.size() : sizeof s.dialogTitle - 1;
  std::memcpy(s.dialogTitle, title.data(), cut);
  s.dialogTitle[cut] = 0;
  // Must be set before the window is created: InitPage runs during creation and fills the controls
  // from it.
  here.dialog = &d;
  here.window = nullptr;
  // Below zero means that the page is still open.
  s.modelessResult = -1;

  int result;
  if (s.wizardMode && level == 0) {
    result = RunModeless(block);
  } else {
    HWND owner = level > 0 ? s.levels[level - 1].window : g_engine.host.mainWindow;
    result = static_cast<int>(DialogBoxIndirectParamA(g_engine.host.engineInstance, static_cast<LPCDLGTEMPLATEA>(block),
                                                      owner, CustomDlg, 0));
  }
  if (result == kResultNoDialog) NoteFailure("%s", "a dialog of the set could not be created");
  if (level == 0 && g_engine.ui.lightFont) DeleteLightFont();
  // Copied out now because `d`, which holds the button, is gone once the function returns.
  if (button && result >= 0 && result < kResultCancel) {
    if (const ds::Control* c = d.control(result)) {
      button->action = c->byte4;
      button->target = c->target();
    }
  }
  GlobalFree(block);
  // Only after the window has gone, as its text controls were drawing with these fonts.
  DeleteFonts(here);
  here.dialog = nullptr;
  here.window = nullptr;
  return result;
}

// Both leaving and failing return false; userLeft marks the first, and only the second is
// reported.
bool RunDialogSet() {
  DialogSetState& s = State();
  SetNavigation navigation;
  s.nestingLevel = 0;
  while (true) {
    EndingButton button;
    const int r = ShowSetDialog(navigation.current(), &button);
    if (r < 0) {
      ReportFailure(Problem::Internal, "%s", s.failure[0] ? s.failure : "a dialog of the set could not be shown");
      return false;
    }
    if (r == kResultCancel) {
      g_engine.host.userLeft = true;
      return false;
    }
    if (r == kResultFinish) return true;
    switch (navigation.AfterButton(button.action, button.target)) {
      case SetOutcome::Show:
        break;
      case SetOutcome::Finish:
        return true;
      case SetOutcome::Abandon:
        g_engine.host.userLeft = true;
        return false;
    }
  }
}

// With `set` null a later ShowSetDialog answers kResultNoDialog, and a second call here frees
// nothing.
void FreeDialogSet() {
  DialogSetState& s = State();
  if (s.memory) GlobalFree(s.memory);
  s.memory = nullptr;
  s.set = nullptr;
  s.size = 0;
  s.position = 0;
}

}  // namespace vask::engine

extern "C" INT_PTR CALLBACK CustomDlg(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace vask::engine;
  DialogSetState& s = g_engine.ui.dialogs;
  switch (message) {
    case WM_PAINT: {
      const int level = LevelOf(dialog);
      // A window that is not recorded as a page has no dialog to paint pictures from.
      return PaintPictureControls(dialog, level >= 0 ? s.levels[level].dialog : nullptr);
    }
    case WM_ERASEBKGND:
      return EraseWithWizardPicture(dialog, reinterpret_cast<HDC>(wParam), LevelOf(dialog) == 0);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      return AnswerPalette(dialog, message, wParam);
    case WM_INITDIALOG:
      InitPage(dialog);
      return TRUE;
    case WM_COMMAND:
      return OnCommand(dialog, wParam);
    case WM_DRAWITEM:
      return DrawDialogItem(dialog, *reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
    case WM_MEASUREITEM:
      return MeasureDialogItem(dialog, *reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
    case WM_DESTROY:
      // A page destroyed with its frame counts as cancelled.
      if (LevelOf(dialog) == 0 && s.modelessResult < 0) s.modelessResult = kResultCancel;
      return FALSE;
  }
  return FALSE;
}
