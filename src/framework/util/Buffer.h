#pragma once

// A growable byte buffer written and read bit by bit: values are packed
// least significant bit first without alignment, multi-byte numbers low byte
// first.  The demo stream and the demo file's marker block are kept in it.
// Reading past the end never fails: missing bits read as zeros.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Kivo {

class Buffer {
 public:
  // The longest string WriteString stores; longer ones are cut.
  static constexpr size_t kMaxStringLength = 0xFFFF;

  Buffer() = default;
  virtual ~Buffer() = default;
  Buffer(const Buffer&) = default;
  Buffer& operator=(const Buffer&) = default;

  void Clear();
  void SeekFront() { readPos_ = 0; }
  // Replaces the bytes; the positions stay as they were.
  void SetData(const uint8_t* bytes, size_t count);

  void WriteByte(uint8_t value);
  void WriteNumBits(uint32_t value, int bitCount);
  void WriteBoolean(bool value) { WriteByte(value ? 1 : 0); }
  void WriteShort(uint16_t value);
  void WriteLong(uint32_t value);
  // A 16-bit length, then the bytes (at most kMaxStringLength of them).
  void WriteString(std::string_view text);
  void WriteBytes(const uint8_t* bytes, size_t count);

  uint8_t ReadByte();
  uint32_t ReadNumBits(int bitCount, bool signExtend);
  bool ReadBoolean() { return ReadByte() != 0; }
  uint16_t ReadShort();
  uint32_t ReadLong();
  std::string ReadString();
  void ReadBytes(uint8_t* destination, size_t count);

  const uint8_t* GetDataPtr() const { return data_.empty() ? nullptr : data_.data(); }
  size_t GetDataLen() const { return (static_cast<size_t>(bitLength_) + 7) / 8; }
  bool AtEnd() const { return readPos_ >= bitLength_; }
  // Bits not read yet (0 at or past the end).
  int64_t BitsLeft() const { return readPos_ >= bitLength_ ? 0 : bitLength_ - readPos_; }

  int64_t ReadPosition() const { return readPos_; }
  // Back (or on) to a position ReadPosition gave, to read again from there.
  void SetReadPosition(int64_t bitPosition) { readPos_ = bitPosition < 0 ? 0 : bitPosition; }
  int64_t WritePosition() const { return writePos_; }
  int64_t BitLength() const { return bitLength_; }

 private:
  std::vector<uint8_t> data_;
  int64_t bitLength_ = 0;
  int64_t readPos_ = 0;
  int64_t writePos_ = 0;
};

}  // namespace Kivo
