// The one bounds-checked view through which a model-file image is read and
// written in place. Reads outside the image give 0 (or an empty text); writes
// outside it are dropped, so no caller can reach memory beyond the image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace qb {

class ImageView {
 public:
  ImageView() = default;
  ImageView(uint8_t* data, size_t size) : data_(data), size_(size) {}

  // Number of bytes in the image.
  size_t size() const { return size_; }
  // True when [offset, offset + length) lies inside the image.
  bool InRange(size_t offset, size_t length) const {
    return offset <= size_ && length <= size_ - offset;
  }
  // Byte at offset, 0 outside the image.
  uint8_t U8(size_t offset) const { return offset < size_ ? data_[offset] : 0; }
  // Little-endian u16 at offset, 0 unless wholly inside.
  uint16_t U16(size_t offset) const {
    if (!InRange(offset, 2)) return 0;
    return static_cast<uint16_t>(data_[offset] | (data_[offset + 1] << 8));
  }
  // Little-endian u32 at offset, 0 unless wholly inside.
  uint32_t U32(size_t offset) const {
    if (!InRange(offset, 4)) return 0;
    return static_cast<uint32_t>(data_[offset]) | (static_cast<uint32_t>(data_[offset + 1]) << 8) |
           (static_cast<uint32_t>(data_[offset + 2]) << 16) |
           (static_cast<uint32_t>(data_[offset + 3]) << 24);
  }
  // Writes a little-endian u16 when wholly inside the image.
  void SetU16(size_t offset, uint16_t value) {
    if (!InRange(offset, 2)) return;
    data_[offset] = static_cast<uint8_t>(value & 0xFF);
    data_[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  // Text at offset up to its NUL, within field bytes and within the image.
  std::string_view Text(size_t offset, size_t field) const {
    if (offset >= size_) return {};
    size_t limit = field < size_ - offset ? field : size_ - offset;
    size_t n = 0;
    while (n < limit && data_[offset + n] != 0) ++n;
    return std::string_view(reinterpret_cast<const char*>(data_ + offset), n);
  }
  // True when a NUL lies within the field bytes at offset (and inside the image).
  bool HasNul(size_t offset, size_t field) const {
    if (!InRange(offset, field)) return false;
    for (size_t i = 0; i < field; ++i)
      if (data_[offset + i] == 0) return true;
    return false;
  }
  // Bytes [offset, offset + length) cut to what lies inside the image.
  std::span<const uint8_t> Bytes(size_t offset, size_t length) const {
    if (offset >= size_) return {};
    size_t n = length < size_ - offset ? length : size_ - offset;
    return std::span<const uint8_t>(data_ + offset, n);
  }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
};

}  // namespace qb
