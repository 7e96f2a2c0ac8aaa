/*
 * Packs values into a byte vector at one bit position and unpacks them from another, so a reader
 * must ask for the same fields in the same order as they were written. Numbers of fixed width and
 * strings are built from the byte calls, which split a value over two neighbouring bytes when the
 * position is not a multiple of eight. Writing grows the vector and the bit length as needed.
 */
#include "framework/util/Buffer.h"

namespace Kivo {

void Buffer::Clear() {
  data_.clear();
  bitLength_ = readPos_ = writePos_ = 0;
}

void Buffer::SetData(const uint8_t* bytes, size_t count) {
  data_.assign(bytes, bytes + count);
  bitLength_ = static_cast<int64_t>(count) * 8;
}

void Buffer::WriteByte(uint8_t value) {
  const int shift = static_cast<int>(writePos_ % 8);
  const size_t index = static_cast<size_t>(writePos_ / 8);
  if (data_.size() <= index) data_.resize(index + 1, 0);
  if (shift == 0) {
    data_[index] = value;
  } else {
    // At position 3, the low five bits of value fill bits 3 to 7 of this byte and the high three
    // go into bits 0 to 2 of the next. OR keeps the bits already written below the shift.
    data_[index] = static_cast<uint8_t>(data_[index] | (value << shift));
    if (data_.size() <= index + 1) data_.resize(index + 2, 0);
    data_[index + 1] = static_cast<uint8_t>(data_[index + 1] | (value >> (8 - shift)));
  }
  writePos_ += 8;
  if (writePos_ > bitLength_) bitLength_ = writePos_;
}

void Buffer::WriteNumBits(uint32_t value, int bitCount) {
  for (int i = 0; i < bitCount; ++i) {
    const size_t index = static_cast<size_t>(writePos_ / 8);
    if (data_.size() <= index) data_.resize(index + 1, 0);
    // Shifting a 32-bit value by 32 or more is undefined, so bits past the 32nd are not set,
    // though the position still moves on.
    if (i < 32 && ((value >> i) & 1u) != 0)
      data_[index] = static_cast<uint8_t>(data_[index] | (1u << (writePos_ % 8)));
    ++writePos_;
  }
  if (writePos_ > bitLength_) bitLength_ = writePos_;
}

void Buffer::WriteShort(uint16_t value) {
  WriteByte(static_cast<uint8_t>(value));
  WriteByte(static_cast<uint8_t>(value >> 8));
}

void Buffer::WriteLong(uint32_t value) {
  for (int i = 0; i < 4; ++i) WriteByte(static_cast<uint8_t>(value >> (8 * i)));
}

void Buffer::WriteString(std::string_view text) {
  // The length field has 16 bits; a longer text would store a count that does not match its bytes.
  if (text.size() > kMaxStringLength) text = text.substr(0, kMaxStringLength);
  WriteShort(static_cast<uint16_t>(text.size()));
  WriteBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

void Buffer::WriteBytes(const uint8_t* bytes, size_t count) {
  for (size_t i = 0; i < count; ++i) WriteByte(bytes[i]);
}

uint8_t Buffer::ReadByte() {
  const size_t index = static_cast<size_t>(readPos_ / 8);
  // Fewer than 8 bits left: nothing is read.
  if (readPos_ < 0 || static_cast<size_t>((readPos_ + 7) / 8) >= data_.size()) return 0;
  const int shift = static_cast<int>(readPos_ % 8);
  uint8_t value = data_[index];
  if (shift != 0)
    value = static_cast<uint8_t>((data_[index] >> shift) | (data_[index + 1] << (8 - shift)));
  readPos_ += 8;
  return value;
}

// Sign extension copies the last bit read upwards: a 3-bit field of 101 gives 5, then 0xFFFFFFFD,
// which is -3 as a signed number.
uint32_t Buffer::ReadNumBits(int bitCount, bool signExtend) {
  uint32_t value = 0;
  bool lastBit = false;
  for (int i = 0; i < bitCount && i < 32; ++i) {
    const size_t index = static_cast<size_t>(readPos_ / 8);
    if (index >= data_.size()) break;
    lastBit = ((data_[index] >> (readPos_ % 8)) & 1u) != 0;
    if (lastBit) value |= 1u << i;
    ++readPos_;
  }
  // The sign fills the bits above the field; bits of the field beyond the
  // data stay 0.
  if (signExtend && lastBit && bitCount < 32) value |= ~((1u << bitCount) - 1u);
  return value;
}

uint16_t Buffer::ReadShort() {
  const uint16_t low = ReadByte();
  const uint16_t high = ReadByte();
  return static_cast<uint16_t>(low | (high << 8));
}

uint32_t Buffer::ReadLong() {
  uint32_t value = 0;
  for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(ReadByte()) << (8 * i);
  return value;
}

std::string Buffer::ReadString() {
  const uint16_t length = ReadShort();
  std::string text;
  text.reserve(length);
  // Where the data ends early the rest becomes zero characters, so the result keeps the stored
  // length.
  for (uint16_t i = 0; i < length; ++i) text.push_back(static_cast<char>(ReadByte()));
  return text;
}

void Buffer::ReadBytes(uint8_t* destination, size_t count) {
  for (size_t i = 0; i < count; ++i) destination[i] = ReadByte();
}

}  // namespace Kivo
