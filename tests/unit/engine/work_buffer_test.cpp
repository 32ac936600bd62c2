/*
 * Checks the one large buffer that instructions share, lent to a single holder at a time through a
 * lease that gives it back when destroyed. ScratchText builds on this: it takes the lease if it
 * can and otherwise uses memory of its own.
 */
#include "core/work_buffer.h"

#include <cstring>

#include <gtest/gtest.h>

#include "dialogs/scratch_text.h"

namespace vask::engine {
namespace {

TEST(WorkBuffer, OneLeaseAtATime) {
  WorkBuffer buffer;
  EXPECT_FALSE(buffer.Acquire("before allocation"));
  ASSERT_TRUE(buffer.Allocate());
  {
    WorkBuffer::Lease ini = buffer.Acquire("Edit INI");
    ASSERT_TRUE(ini);
    EXPECT_EQ(WorkBuffer::Lease::size(), 30720u);
    // Writes the last byte to show that the whole stated size is usable.
    ini.data()[WorkBuffer::Lease::size() - 1] = 'x';
    // A dialog inside the instruction asking for the buffer gets nothing and learns who holds it.
    WorkBuffer::Lease inner = buffer.Acquire("status file");
    EXPECT_FALSE(inner);
    EXPECT_EQ(inner.data(), nullptr);
    EXPECT_STREQ(buffer.holder(), "Edit INI");
  }
  EXPECT_EQ(buffer.holder(), nullptr);
  WorkBuffer::Lease again = buffer.Acquire("registry");
  EXPECT_TRUE(again);
  // A move hands the lease over, so just one of the two objects holds it.
  WorkBuffer::Lease moved = std::move(again);
  EXPECT_FALSE(again);
  EXPECT_TRUE(moved);
  buffer.Free();
  EXPECT_FALSE(buffer.allocated());
}

TEST(WorkBuffer, ADialogAmidOtherWorkExpandsIntoItsOwnBuffer) {
  WorkBuffer buffer;
  ASSERT_TRUE(buffer.Allocate());
  {
    ScratchText page(buffer, "custom dialog");
    EXPECT_TRUE(page.leased());
    EXPECT_STREQ(buffer.holder(), "custom dialog");
  }
  WorkBuffer::Lease prompt = buffer.Acquire("disk prompt");
  std::strcpy(prompt.data(), "the holder's data");
  {
    ScratchText page(buffer, "custom dialog");
    EXPECT_FALSE(page.leased());
    ASSERT_NE(page.data(), nullptr);
    EXPECT_NE(page.data(), prompt.data());
    // Fills the whole fallback buffer, so any overlap with the holder's text would show below.
    std::memset(page.data(), 'x', ScratchText::size());
  }
  EXPECT_STREQ(prompt.data(), "the holder's data");
  EXPECT_STREQ(buffer.holder(), "disk prompt");
}

}  // namespace
}  // namespace vask::engine
