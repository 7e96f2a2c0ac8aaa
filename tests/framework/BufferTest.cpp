#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/util/Buffer.h"

namespace Kivo {
namespace {

std::vector<uint8_t> Bytes(const Buffer& buffer) {
  if (buffer.GetDataPtr() == nullptr) return {};
  return std::vector<uint8_t>(buffer.GetDataPtr(), buffer.GetDataPtr() + buffer.GetDataLen());
}

TEST(BufferTest, UnalignedItemsPackLeastSignificantBitFirst) {
  Buffer buffer;
  buffer.WriteNumBits(5, 3);
  buffer.WriteByte(0xAB);
  buffer.WriteShort(0x1234);
  buffer.WriteBoolean(true);
  buffer.WriteNumBits(0x2A, 6);
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x5D, 0xA5, 0x91, 0x08, 0x50, 0x01}));
  EXPECT_EQ(buffer.BitLength(), 41);

  buffer.SeekFront();
  EXPECT_EQ(buffer.ReadNumBits(3, false), 5u);
  EXPECT_EQ(buffer.ReadByte(), 0xAB);
  EXPECT_EQ(buffer.ReadShort(), 0x1234);
  EXPECT_TRUE(buffer.ReadBoolean());
  // Sign extension copies the last bit read upwards.
  EXPECT_EQ(static_cast<int32_t>(buffer.ReadNumBits(6, true)), 0x2A - 64);
  EXPECT_TRUE(buffer.AtEnd());
}

TEST(BufferTest, AlignedValuesKeepTheirByteLayout) {
  Buffer buffer;
  buffer.WriteLong(0x11223344);
  buffer.WriteString("ab");
  const uint8_t raw[] = {9, 8};
  buffer.WriteBytes(raw, 2);
  EXPECT_EQ(Bytes(buffer), (std::vector<uint8_t>{0x44, 0x33, 0x22, 0x11, 2, 0, 'a', 'b', 9, 8}));
  buffer.SeekFront();
  EXPECT_EQ(buffer.ReadLong(), 0x11223344u);
  EXPECT_EQ(buffer.ReadString(), "ab");
  uint8_t back[2] = {};
  buffer.ReadBytes(back, 2);
  EXPECT_EQ(back[0], 9);
  EXPECT_EQ(back[1], 8);
}

TEST(BufferTest, ReadingPastTheEndGivesZeros) {
  Buffer buffer;
  const uint8_t data[] = {0xFF};
  buffer.SetData(data, 1);
  buffer.ReadNumBits(4, false);
  // Four bits left: a byte is not read and the position stays.
  EXPECT_EQ(buffer.ReadByte(), 0);
  EXPECT_EQ(buffer.ReadPosition(), 4);
  // Bits stop at the end.
  EXPECT_EQ(buffer.ReadNumBits(8, false), 0x0Fu);
  EXPECT_TRUE(buffer.AtEnd());
  EXPECT_EQ(buffer.ReadLong(), 0u);
  EXPECT_EQ(buffer.ReadString(), "");

  Buffer signedTail;
  signedTail.SetData(data, 1);
  signedTail.ReadNumBits(6, false);
  // The last bit taken gives the sign, which fills the bits above the
  // 12-bit field; the field's bits beyond the data stay 0.
  EXPECT_EQ(signedTail.ReadNumBits(12, true), 0xFFFFF003u);
}

TEST(BufferTest, SetDataKeepsPositionsAndEmptyHasNoData) {
  Buffer buffer;
  EXPECT_EQ(buffer.GetDataPtr(), nullptr);
  EXPECT_EQ(buffer.GetDataLen(), 0u);
  EXPECT_TRUE(buffer.AtEnd());
  buffer.WriteNumBits(1, 1);
  EXPECT_EQ(buffer.GetDataLen(), 1u);
  const uint8_t data[] = {1, 2, 3};
  buffer.SetData(data, 3);
  EXPECT_EQ(buffer.WritePosition(), 1);
  EXPECT_EQ(buffer.BitLength(), 24);
  buffer.Clear();
  EXPECT_EQ(buffer.GetDataPtr(), nullptr);
  EXPECT_EQ(buffer.WritePosition(), 0);
}

TEST(BufferTest, LongStringsAreCutToWhatTheLengthCanHold) {
  Buffer buffer;
  const std::string longText(70000, 'x');
  buffer.WriteString(longText);
  buffer.WriteByte(0x5A);
  buffer.SeekFront();
  EXPECT_EQ(buffer.ReadString(), longText.substr(0, Buffer::kMaxStringLength));
  // What follows is still in step.
  EXPECT_EQ(buffer.ReadByte(), 0x5A);
}

}  // namespace
}  // namespace Kivo
