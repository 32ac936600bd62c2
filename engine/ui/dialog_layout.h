// Geometry of the engine's dialogs, as pure arithmetic: the message box's buttons and text area,
// where a dialog goes on the screen, and the one-sixth widening of prepared dialogs. The Win32 side
// only measures windows and moves them to what these functions compute.
#pragma once

#include <array>
#include <cstdint>

#include "vask/format/instruction_table.h"
#include "vask/format/messages.h"

namespace vask::engine {

// Message box style bits (a byte the caller or the script passes): Display Message's style row.
namespace message_style {
namespace style = vask::format::layout::message_style;
inline constexpr std::uint8_t kTwoAnswers = style::kTwoAnswers;  // first and second button instead of OK
inline constexpr std::uint8_t kNoCancel = style::kNoCancel;
inline constexpr std::uint8_t kIconMask = style::kIconMask;
inline constexpr std::uint8_t kAlternate = style::kAlternateCaptions;  // abort/retry/ignore captions; Cancel ends at once
inline constexpr std::uint8_t kCancelAtOnce = style::kCancelAtOnce;    // Cancel ends without the exit question
}  // namespace message_style

enum class BoxIcon { None, Information, Exclamation, Question, Stop };

// Buttons in layout order: first (id 1), second (id 3), Cancel (id 2).
enum BoxButton : int { kFirstButton = 0, kSecondButton = 1, kCancelButton = 2 };
inline constexpr std::array<int, 3> kBoxButtonIds = {1, 3, 2};

struct MessageBoxPlan {
  std::array<bool, 3> shown;      // by BoxButton
  std::array<vask::format::MessageId, 3> captionMessage{};  // each caption (meaningful when shown)
  int slotCount;                  // shown buttons + 1
  BoxIcon icon;
};

// Which buttons, captions and icon a style asks for.
MessageBoxPlan PlanMessageBox(std::uint8_t style);

// Narrowest text area: enough for the buttons with half a button to spare.
int MinimumTextWidth(int buttonWidth, int slotCount);

// Extra width a shown icon takes, left of the text.
inline constexpr int kIconShift = 24;
// Client point where the icon is drawn.
inline constexpr int kIconX = 8;
inline constexpr int kIconY = 12;

// Left edges (client coordinates) of the buttons of a box `windowWidth` wide, by BoxButton; hidden
// buttons keep their `currentLeft`. Shown buttons are spread at windowWidth / slotCount; with all
// three shown the outer ones move 20 pixels further out.
std::array<int, 3> ButtonLefts(int windowWidth, const MessageBoxPlan& plan, const std::array<int, 3>& widths,
                               const std::array<int, 3>& currentLeft);

struct Point {
  int x;
  int y;
  bool operator==(const Point&) const = default;
};

// PositionDialog modes.
enum class PlaceMode : int { Centre = 0, ScriptChoice = 1, ByCode = 2 };

// Top-left corner of a w x h dialog on a screen of screenW x screenH. The position code (low four
// bits used) puts the centre at ((code mod 3) + 1) quarters of the width and ((code div 3) + 1)
// quarters of the height, pulled back onto the screen. Mode 1 uses the code only when the script
// asks for positioned dialogs.
Point DialogOrigin(int mode, bool positionDialogs, std::uint8_t positionCode, int screenW, int screenH, int w, int h);

// The horizontal widening of prepared dialogs and their controls: x + x/6 (integer division).
inline int WidenSixth(int x) { return x + x / 6; }

}  // namespace vask::engine
