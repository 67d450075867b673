/*
 * Writes a picture as a PNG. PremultipliedBgraToRgba first turns premultiplied BGRA into straight
 * RGBA. EncodePngRgba then prefixes each row with filter byte 0, deflates the rows with zlib at
 * level 6, and emits the signature followed by the IHDR, IDAT and IEND chunks through PutChunk.
 */
#include "ui/drawing/png_writer.h"

#include <zlib.h>

namespace ui {
namespace {

void PutBig32(std::string& out, uint32_t v) {
  out.push_back(static_cast<char>(v >> 24));
  out.push_back(static_cast<char>(v >> 16));
  out.push_back(static_cast<char>(v >> 8));
  out.push_back(static_cast<char>(v));
}

// A chunk is its data length in big-endian order, then its type and data, then a CRC-32 computed
// over the type and data only, not the length.
void PutChunk(std::string& out, const char* type, const std::string& data) {
  PutBig32(out, static_cast<uint32_t>(data.size()));
  std::string body(type, 4);
  body += data;
  out += body;
  uLong crc = crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size()));
  PutBig32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> PremultipliedBgraToRgba(const uint8_t* bgra, int width, int height) {
  std::vector<uint8_t> rgba;
  if (width <= 0 || height <= 0) return rgba;
  size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  rgba.resize(count * 4);
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = bgra + i * 4;
    uint8_t* d = rgba.data() + i * 4;
    unsigned a = s[3];
    // With zero alpha the colour is undefined, so the whole pixel is written as zero.
    if (a == 0) {
      d[0] = d[1] = d[2] = d[3] = 0;
      continue;
    }
    // Undoes premultiplication with rounding: channel 64 at alpha 128 gives (16320 + 64) / 128 =
    // 128.
    auto straight = [a](unsigned c) -> uint8_t {
      if (c >= a) return 255;
      return static_cast<uint8_t>((c * 255 + a / 2) / a);
    };
    // Byte 2 of a BGRA pixel is red, so the channel order is reversed here.
    d[0] = straight(s[2]);
    d[1] = straight(s[1]);
    d[2] = straight(s[0]);
    d[3] = static_cast<uint8_t>(a);
  }
  return rgba;
}

std::string EncodePngRgba(const std::vector<uint8_t>& rgba, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  size_t row = static_cast<size_t>(width) * 4;
  if (rgba.size() < row * static_cast<size_t>(height)) return {};
  std::string raw;
  raw.reserve((row + 1) * height);
  for (int y = 0; y < height; ++y) {
    raw.push_back('\0');  // filter: none
    raw.append(reinterpret_cast<const char*>(rgba.data()) + row * y, row);
  }
  // compress2 needs a buffer of the worst-case size and reports the real length back in
  // packed_size.
  uLongf packed_size = compressBound(static_cast<uLong>(raw.size()));
  std::string packed(packed_size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(packed.data()), &packed_size,
                reinterpret_cast<const Bytef*>(raw.data()), static_cast<uLong>(raw.size()),
                6) != Z_OK)
    return {};
  packed.resize(packed_size);

  std::string out("\x89PNG\r\n\x1a\n", 8);
  std::string header;
  PutBig32(header, static_cast<uint32_t>(width));
  PutBig32(header, static_cast<uint32_t>(height));
  header += std::string("\x08\x06\x00\x00\x00", 5);  // 8-bit RGBA, no interlace
  PutChunk(out, "IHDR", header);
  PutChunk(out, "IDAT", packed);
  PutChunk(out, "IEND", {});
  return out;
}

}  // namespace ui
