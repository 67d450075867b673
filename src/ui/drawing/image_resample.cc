/*
 * Shrinks or grows a packed 32-bit picture with a separable tent filter. AxisTaps works out, for
 * each output column or row, a first source index and a set of normalised weights. ResampleImage
 * applies the column taps to every source row, writing a float buffer of dst_w by src_h pixels
 * with four channels each. It then applies the row taps down that buffer and rounds and clamps
 * each channel back to a byte.
 */
#include "ui/drawing/image_resample.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace ui {
namespace {

// The source pixels and weights that make one output pixel along one axis.
struct Taps {
  int first = 0;
  std::vector<float> weights;
};

// The radius is the larger of 1 and the scale, so shrinking covers every source pixel under the
// output pixel and growing blends the two nearest. For 30 to 25 the ratio is 1.2: output 0 centres
// at 0.6 and spans source 0 to 2, with raw weights 0.917, 0.25 and 0, which normalise to 0.786,
// 0.214 and 0.
std::vector<Taps> AxisTaps(int src, int dst) {
  std::vector<Taps> taps(static_cast<size_t>(dst));
  const double ratio = static_cast<double>(src) / dst;  // source pixels per output pixel
  const double radius = std::max(1.0, ratio);
  for (int i = 0; i < dst; ++i) {
    const double centre = (i + 0.5) * ratio;
    // Clamping at the edges drops taps that fall outside the source; the normalisation below
    // rescales the remaining weights, so an edge pixel keeps full brightness.
    const int first = std::max(0, static_cast<int>(std::floor(centre - radius)));
    const int last = std::min(src - 1, static_cast<int>(std::ceil(centre + radius)));
    Taps& t = taps[static_cast<size_t>(i)];
    t.first = first;
    double total = 0;
    for (int j = first; j <= last; ++j) {
      const double w = std::max(0.0, 1.0 - std::fabs(j + 0.5 - centre) / radius);
      t.weights.push_back(static_cast<float>(w));
      total += w;
    }
    if (total <= 0) {  // cannot happen for positive sizes; nearest pixel then
      t.first = std::clamp(static_cast<int>(centre), 0, src - 1);
      t.weights.assign(1, 1.0f);
      continue;
    }
    // After this the weights sum to one, so a flat picture stays flat at any size.
    for (float& w : t.weights) w = static_cast<float>(w / total);
  }
  return taps;
}

}  // namespace

std::vector<uint32_t> ResampleImage(const std::vector<uint32_t>& src, int src_w, int src_h,
                                    int dst_w, int dst_h) {
  if (src_w <= 0 || src_h <= 0 || dst_w <= 0 || dst_h <= 0 ||
      src.size() < static_cast<size_t>(src_w) * static_cast<size_t>(src_h))
    return {};
  const std::vector<Taps> across = AxisTaps(src_w, dst_w), down = AxisTaps(src_h, dst_h);
  // Across first, into floats (four per pixel), then down.
  std::vector<float> rows(static_cast<size_t>(dst_w) * src_h * 4);
  for (int y = 0; y < src_h; ++y) {
    const uint32_t* line = src.data() + static_cast<size_t>(y) * src_w;
    for (int x = 0; x < dst_w; ++x) {
      const Taps& t = across[static_cast<size_t>(x)];
      float sum[4] = {};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const uint32_t p = line[static_cast<size_t>(t.first) + k];
        for (int c = 0; c < 4; ++c) sum[c] += t.weights[k] * static_cast<float>((p >> (8 * c)) & 0xFF);
      }
      std::copy(sum, sum + 4, rows.begin() + (static_cast<std::ptrdiff_t>(y) * dst_w + x) * 4);
    }
  }
  std::vector<uint32_t> out(static_cast<size_t>(dst_w) * dst_h);
  for (int y = 0; y < dst_h; ++y) {
    const Taps& t = down[static_cast<size_t>(y)];
    for (int x = 0; x < dst_w; ++x) {
      float sum[4] = {};
      for (size_t k = 0; k < t.weights.size(); ++k) {
        const float* p = rows.data() + ((static_cast<size_t>(t.first) + k) * dst_w + x) * 4;
        for (int c = 0; c < 4; ++c) sum[c] += t.weights[k] * p[c];
      }
      uint32_t pixel = 0;
      for (int c = 0; c < 4; ++c) {
        // The float sum can land slightly outside 0 to 255, so the value is clamped after
        // rounding.
        const int v = std::clamp(static_cast<int>(std::lround(sum[c])), 0, 255);
        pixel |= static_cast<uint32_t>(v) << (8 * c);
      }
      out[static_cast<size_t>(y) * dst_w + x] = pixel;
    }
  }
  return out;
}

}  // namespace ui
