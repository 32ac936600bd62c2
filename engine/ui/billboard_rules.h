// Billboards without the window system: the slot table (erasing, where a new billboard goes, the
// series that waits at the top and follows the progress), the placement on the screen, the slide
// geometry and the colour-table swap of transparency. Portable; the instruction and the painter
// (instructions/billboard.cpp, ui/billboards.cpp, ui/billboard_paint.cpp) put GDI around it.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace vask::engine {

inline constexpr int kBillboardSlots = 32;
inline constexpr std::uint8_t kNoSeriesThreshold = 255;

struct BillboardSlot {
  std::uintptr_t picture = 0;  // the expanded item; 0: the slot is free
  std::uint32_t pictureSize = 0;  // its bytes
  std::int32_t sourceWidth = 0, sourceHeight = 0;
  std::int32_t colourCount = 0;        // colour-table entries the transparency swaps
  std::int32_t width = 0, height = 0;  // on the screen
  std::uint32_t bitsOffset = 0;
  std::int32_t x = 0, y = 0;
  std::uint16_t flags = 0;  // the instruction's; the transition bits cleared once it has played
  bool series = false;
  bool isNew = false;  // added without erasing: painted also when only new ones are
  std::uintptr_t memory = 0;    // its memory block (HGLOBAL)
  std::uintptr_t metafile = 0;  // HMETAFILE of a metafile billboard
  bool used() const { return picture != 0; }
};

// What the table asks of the window system while it rearranges slots.
class BillboardSink {
 public:
  virtual ~BillboardSink() = default;
  virtual void Invalidate(const BillboardSlot& slot, bool show) = 0;
  virtual void Release(BillboardSlot& slot) = 0;  // its memory or metafile
};

struct BillboardTable {
  std::array<BillboardSlot, kBillboardSlots> slots{};
  // Series members waiting at the top, in slots 31 down to 32 - waiting (the first to come in 31).
  // The shown run from slot 0 ends below them, so that a full table never paints or erases a
  // waiting member.
  int waiting = 0;
  std::uint8_t seriesThreshold = kNoSeriesThreshold;  // the percentage that shows the next one

  // The end of the slots shown: the first free one from 0, below the waiting members.
  int RunEnd() const;
  // Releases slot i through the sink and marks it free.
  void Free(int i, BillboardSink& sink);
  // Frees every used slot (shutdown).
  void FreeAll(BillboardSink& sink);
  // Erases `count` billboards of the run, the most recent first (each invalidated, then freed);
  // erasing a series member drops the waiting ones too. The number erased.
  int Erase(int count, BillboardSink& sink);
  // The slot a new billboard goes into, -1 when there is none; `waits` says it is a waiting
  // series member (the shown run holds one already), to be counted by AddWaiting once its
  // picture is in the slot.
  int Claim(bool seriesMember, bool& waits) const;
  // One more member waits: the share of the progress left is split evenly over the waiting
  // members and the interval after the last.
  void AddWaiting(std::uint8_t percent);
  // The first waiting member takes the shown series member's place; the threshold for the next.
  void AdvanceSeries(std::uint8_t percent, BillboardSink& sink);
};

// How many billboards the flags erase: 32 for erase-all, else one for 0x0004 and two for each of
// bits 11 to 13's count; 0 when none.
int BillboardEraseCount(std::uint16_t flags);

struct BillboardPlace {
  std::int32_t x = 0, y = 0, width = 0, height = 0;
};
// Where a picture of the source size lands on a screen of the given size: scaled by the smaller of
// the screen's ratios to 640 x 480 (computed wide and kept to 16 bits), centred, aligned to the far
// edge or placed by the design position.
BillboardPlace PlaceBillboard(std::uint16_t flags, std::uint16_t x, std::uint16_t y, std::uint32_t sourceWidth,
                              std::uint32_t sourceHeight, std::uint32_t screenWidth, std::uint32_t screenHeight);

struct Rect32 {
  std::int32_t left = 0, top = 0, right = 0, bottom = 0;
};
// The screen area a billboard takes; with `show`, a slide's area reaches to the edge it comes from.
// A tile takes the whole screen.
Rect32 BillboardArea(const BillboardSlot& slot, bool show, std::int32_t screenWidth, std::int32_t screenHeight);

// Slides move in steps that grow with the colour depth, so that they take about as long everywhere.
struct SlideSteps {
  std::int32_t x = 0, y = 0;
};
SlideSteps SlideStepSizes(int bitsPerPixelTimesPlanes);

struct Slide {
  Rect32 saved;                                  // the screen saved before it starts
  std::int32_t x = 0, y = 0;                     // where the first frame stands
  std::int32_t extraWidth = 0, extraHeight = 0;  // the trailing margin repainted each frame
  std::int32_t dx = 0, dy = 0;                   // the frame's offset from the picture
};
// The start of a slide of transition 2 to 5 for a billboard at (x, y): just outside the screen,
// a whole number of steps from its place.
Slide StartSlide(int transition, std::int32_t x, std::int32_t y, std::int32_t width, std::int32_t height,
                 std::int32_t screenWidth, std::int32_t screenHeight, SlideSteps step);
// Moves (x, y) one step toward the target, y first; false when it stands there already.
bool SlideStep(int transition, std::int32_t& x, std::int32_t& y, std::int32_t targetX, std::int32_t targetY,
               SlideSteps step);

// The two colour tables of a transparent picture's passes (RGBQUAD entries): the mask, where pure
// blue is white and everything else black, and the shape, where pure blue is black and every other
// colour its own. `saved` is the picture's own table.
void MakeMaskTable(std::span<const std::uint8_t> saved, std::span<std::uint8_t> table);
void MakeShapeTable(std::span<const std::uint8_t> saved, std::span<std::uint8_t> table);

}  // namespace vask::engine
