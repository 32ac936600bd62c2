#include "dialog_layout.h"

namespace vask::engine {

using vask::format::MessageId;

MessageBoxPlan PlanMessageBox(std::uint8_t style) {
  using namespace message_style;
  const bool alternate = (style & kAlternate) != 0;
  MessageBoxPlan plan{};
  plan.shown = {true, true, true};
  plan.slotCount = 4;
  if (style & kNoCancel) {
    plan.shown[kCancelButton] = false;
    plan.slotCount = 3;
  }
  plan.captionMessage[kCancelButton] = alternate ? MessageId::AltCancelLabel : MessageId::CancelLabel;
  if (style & kTwoAnswers) {
    plan.captionMessage[kFirstButton] = alternate ? MessageId::AltFirstAnswerLabel : MessageId::FirstAnswerLabel;
    plan.captionMessage[kSecondButton] = alternate ? MessageId::AltSecondAnswerLabel : MessageId::SecondAnswerLabel;
  } else {
    plan.captionMessage[kFirstButton] = MessageId::OkLabel;
    plan.captionMessage[kSecondButton] = MessageId::SecondAnswerLabel;
    plan.shown[kSecondButton] = false;
    --plan.slotCount;
  }
  switch (style & kIconMask) {
    case style::kIconInformation: plan.icon = BoxIcon::Information; break;
    case style::kIconExclamation: plan.icon = BoxIcon::Exclamation; break;
    case style::kIconQuestion: plan.icon = BoxIcon::Question; break;
    case style::kIconStop: plan.icon = BoxIcon::Stop; break;
    default: plan.icon = BoxIcon::None; break;
  }
  return plan;
}

// An 80-pixel button with 4 slots gives 80 * 3 + 40 = 280.
int MinimumTextWidth(int buttonWidth, int slotCount) { return buttonWidth * (slotCount - 1) + buttonWidth / 2; }

std::array<int, 3> ButtonLefts(int windowWidth, const MessageBoxPlan& plan, const std::array<int, 3>& widths,
                               const std::array<int, 3>& currentLeft) {
  std::array<int, 3> lefts = currentLeft;
  if (plan.slotCount <= 0) return lefts;
  const int spacing = windowWidth / plan.slotCount;
  int k = 0;
  for (int b : {kFirstButton, kSecondButton, kCancelButton}) {
    if (!plan.shown[b]) continue;
    ++k;
    // Each shown button is centred on a multiple of the spacing. Width 400 with three 80-pixel
    // buttons gives 60, 160 and 260, then 40, 160 and 280 after the outward shift.
    lefts[b] = k * spacing - widths[b] / 2;
  }
  if (plan.slotCount == 4) {
    lefts[kFirstButton] -= 20;
    lefts[kCancelButton] += 20;
  }
  return lefts;
}

Point DialogOrigin(int mode, bool positionDialogs, std::uint8_t positionCode, int screenW, int screenH, int w, int h) {
  const bool byCode = mode == static_cast<int>(PlaceMode::ByCode) ||
                      (mode == static_cast<int>(PlaceMode::ScriptChoice) && positionDialogs);
  if (!byCode) return {(screenW - w) / 2, (screenH - h) / 2};
  const int code = positionCode & 0x0F;
  int x = (code % 3 + 1) * screenW / 4 - w / 2;
  // Codes 9 to 15 give rows 4 to 6, at or past the bottom edge; the limits below pull them back.
  int y = (code / 3 + 1) * screenH / 4 - h / 2;
  if (x + w > screenW) x = screenW - w;
  if (y + h > screenH) y = screenH - h;
  // The zero limits come last, so a dialog larger than the screen keeps its top-left corner
  // visible.
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  return {x, y};
}

}  // namespace vask::engine
