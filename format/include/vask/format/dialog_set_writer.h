// Writes dialog sets (dialog_set.h) in one canonical arrangement: the index; then per dialog its
// template, its DialogExtra with the ControlTable, the control records in table order, each
// followed by its pictures' data (languages whose PictureData bytes are equal share one copy).
// Nothing is padded between parts; template items are aligned to four bytes from the template's
// start and the template ends with its last item. A set read back (ReadDialog) and turned into
// layouts (LayoutOf) writes the same bytes exactly when it was written in this arrangement.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "vask/format/dialog_set.h"

namespace vask::format::dialog_set {

struct ControlLayout {
  std::uint8_t kind = 0;
  std::uint8_t firstId = 0;
  std::uint8_t endId = 0;
  std::uint8_t byte3 = 0;
  std::uint8_t byte4 = 0;
  std::uint32_t helpContext = 0;  // bytes 5 to 8 (an edit: minimum length | maximum length << 16)
  std::uint16_t flags = 0;
  // A picture control (kind text, byte 4 kFormPicture): place, size, a whole PictureData per language.
  std::uint16_t x = 0, y = 0, width = 0, height = 0;
  std::vector<std::vector<std::uint8_t>> pictureData;
  // Every other control:
  std::vector<std::string> texts;  // per language
  std::string variableField;
  std::string secondString;
  bool isPicture() const { return kind == std::uint8_t(ControlKind::kText) && byte4 == kFormPicture; }
  friend bool operator==(const ControlLayout&, const ControlLayout&) = default;
};

struct DialogLayout {
  DialogTemplate layout;
  std::vector<std::array<std::uint8_t, kLogFontSize>> fonts;
  std::vector<std::string> titles;  // per language
  std::vector<ControlLayout> controls;
  friend bool operator==(const DialogLayout&, const DialogLayout&) = default;
};

std::vector<std::uint8_t> WriteTemplate(const DialogTemplate& t);
std::vector<std::uint8_t> WriteDialogSet(std::span<const DialogLayout> dialogs);

// The layout of a dialog as read: texts, fields and pictures copied out of the set.
DialogLayout LayoutOf(const Dialog& d);

// A PictureData of a StoredPicture (flags without kPictureMetafile) or of metafile bits.
std::vector<std::uint8_t> BitmapPictureData(std::uint8_t flags, std::span<const std::uint8_t> storedPicture);
std::vector<std::uint8_t> MetafilePictureData(std::uint8_t flags, std::span<const std::uint8_t> bits);

}  // namespace vask::format::dialog_set
