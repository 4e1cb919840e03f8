// The tray's state stack: ids, top, removal by id wherever it lies, text.
#include <gtest/gtest.h>

#include "frame/TrayStateStack.h"

namespace {

TEST(TrayStateStack, PushTopRemoveAndText) {
  TrayStateStack stack;
  EXPECT_TRUE(stack.IsEmpty());
  EXPECT_EQ(stack.GetTopId(), -1);
  EXPECT_EQ(stack.GetTopFlash(), 0u);
  EXPECT_EQ(stack.GetTopIcon(), u"");

  const uint32_t a = stack.Push(u"a.ico", 0);
  const uint32_t b = stack.Push(u"b.ico", 1);
  EXPECT_EQ(a, 1u);
  EXPECT_EQ(b, 2u);
  EXPECT_EQ(stack.GetTopId(), 2);
  EXPECT_EQ(stack.GetTopIcon(), u"b.ico");
  EXPECT_EQ(stack.GetTopFlash(), 1u);
  EXPECT_EQ(stack.GetTopText(), u"") << "text is empty at push";

  stack.SetText(a, u"under");
  stack.SetText(99, u"nobody");
  EXPECT_EQ(stack.GetTopText(), u"");
  stack.Remove(a);  // not on top
  EXPECT_EQ(stack.GetTopId(), 2);
  EXPECT_EQ(stack.Size(), 1u);
  stack.Remove(99);
  EXPECT_EQ(stack.Size(), 1u);

  stack.Pop();
  EXPECT_TRUE(stack.IsEmpty());
  stack.Pop();  // empty: nothing
  EXPECT_EQ(stack.Push(u"c.ico", 0), 3u) << "ids are never reused";
}

}  // namespace
