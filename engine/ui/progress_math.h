// The progress display's arithmetic: how far the installation has come by each of its three
// measures, the percentage with its rounding, the progress module's thousandths, and where the
// bar's parts and its percentage go. Portable; the dialog and the module call only measure and
// paint what these compute.
#pragma once

#include <cstdint>

namespace vask::engine {

// What the measures are taken from, read at the moment of the computation.
struct ProgressSources {
  std::uint32_t options = 0;  // HostParams::options: bit 16 or bit 6 choose the measure
  std::uint32_t bytesDone = 0;
  std::uint32_t archivePosition = 0;
  std::uint32_t dataBase = 0;
  std::uint32_t instructionOffset = 0;  // the current instruction, counted from the first one
  std::uint32_t streamLength = 0;       // the instruction stream: image length minus header length
  std::uint32_t progressTotal = 0;      // bytes, from the script header
};

struct Progress {
  std::uint32_t done = 0;
  std::uint32_t total = 1;   // never 0
  std::uint8_t percent = 0;  // rounded to the nearest whole percent below 100; at most 255
};

// Chooses the measure (bytesDone alone with bit 16, the instruction's position with bit 6, else
// the bytes done plus the archive read so far), scales both numbers down by tens while done is
// above 2,000,000 (so that done x 1000 stays within 32 bits) and computes the percentage.
Progress ComputeProgressFrom(const ProgressSources& sources);

// Thousandths of the whole, for the progress module.
std::uint32_t ProgressPermille(const Progress& progress);

// Thousandths of the current file (0 when its size is unknown, `fileSize` 0).
std::uint32_t FilePermille(std::uint32_t bytesDone, std::uint32_t fileStart, std::uint32_t fileSize);

struct BarRect {
  int left = 0, top = 0, right = 0, bottom = 0;
};

// The two parts of the bar and the origin of the percentage text drawn into both. The unfilled
// part starts one column after the fill's edge; the frame surrounds the bar by one pixel.
struct BarPlan {
  BarRect filled;
  BarRect unfilled;
  BarRect frame;
  int textX = 0, textY = 0;
};

BarPlan PlanBar(const BarRect& bar, const Progress& progress, int textWidth, int textHeight);

// The percentage as the bar shows it: right-aligned in three characters and a percent sign.
// `out` holds at least 8 bytes.
void FormatPercent(std::uint8_t percent, char* out);

}  // namespace vask::engine
