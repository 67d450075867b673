// The dialogs drawn at 150 %: every text grows with its window, also in a
// dialog that paints its own background.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "base/message_loop.h"
#include "base/thread_registry.h"
#include "ui/dialogs/dialog_screens.h"
#include "ui/drawing/gdi_resource.h"
#include "ui/window/window_dpi.h"

namespace ui {
namespace {

// Height of the rows holding the agreement title's orange (255,132,0)
// letters in the window's top |band| rows; 0 when there are none.
int OrangeTextHeight(const std::vector<uint8_t>& rgba, int width, int band) {
  int first = -1, last = -1;
  for (int y = 0; y < band; ++y)
    for (int x = 0; x < width; ++x) {
      const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
      if (p[0] > 200 && p[1] > 90 && p[1] < 170 && p[2] < 80) {
        if (first < 0) first = y;
        last = y;
      }
    }
  return first < 0 ? 0 : last - first + 1;
}

TEST(DialogDpiTest, AgreementTitleGrowsWithTheWindow) {
  CGDIResource::Instance().Start(L"");
  base::MessageLoop loop(base::LOOP_UI);
  base::SetThreadLoop(base::THREAD_UI, &loop);
  DialogContext context;
  context.language_type = 1;
  int heights[2] = {};
  const int dpis[2] = {96, 144};
  for (int i = 0; i < 2; ++i) {
    SetDpiOverride(dpis[i]);
    std::vector<uint8_t> rgba;
    int width = 0, height = 0;
    ASSERT_TRUE(RenderDialogScreen(L"agreement", context, &rgba, &width, &height));
    EXPECT_EQ(width, ScaleToDpi(644, dpis[i]));
    heights[i] = OrangeTextHeight(rgba, width, ScaleToDpi(48, dpis[i]));
  }
  SetDpiOverride(0);
  CGDIResource::Instance().Stop();
  ASSERT_GT(heights[0], 5) << "no title at 96 DPI";
  // 1.5 times as tall, give or take a row of antialiasing.
  EXPECT_GE(heights[1] * 10, heights[0] * 14) << heights[0] << " -> " << heights[1];
}

}  // namespace
}  // namespace ui
