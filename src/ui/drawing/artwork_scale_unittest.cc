#include "ui/drawing/artwork_scale.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(ArtworkScaleTest, NearestScaleAtOrAboveTheWindows) {
  const struct {
    int dpi, percent;
    std::vector<int> tried;
  } cases[] = {
      {0, 100, {}},          // a failed query counts as 96
      {72, 100, {}},         // below 100 %: the 100 % picture, as before
      {96, 100, {}},
      {97, 150, {150, 200}}, // just above 100 %: never stretched up from 100 %
      {120, 150, {150, 200}},
      {144, 150, {150, 200}},
      {145, 200, {200}},
      {168, 200, {200}},
      {192, 200, {200}},
      {240, 200, {200}},     // above 200 %: the largest, scaled up
      {480, 200, {200}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(c.percent, ArtworkScaleForDpi(c.dpi)) << c.dpi;
    EXPECT_EQ(c.tried, ArtworkScalesToTry(c.dpi)) << c.dpi;
  }
}

TEST(ArtworkScaleTest, ScaledNamesKeepTheDescriptionsName) {
  EXPECT_EQ(L"APP", ArtworkScaledName(L"APP", 100));
  EXPECT_EQ(L"APP.150", ArtworkScaledName(L"APP", 150));
  EXPECT_EQ(L"INSTALL_LOADING.200", ArtworkScaledName(L"INSTALL_LOADING", 200));
}

}  // namespace
}  // namespace ui
