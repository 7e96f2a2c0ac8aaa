#pragma once

// The pak archive layout, shared by the reader and the packer.
//
// Every byte of an archive is stored XOR-ed with kPakKey.  Descrambled:
//   uint32 signature 0xBAC04AC0, uint32 version 0,
//   directory records: flags byte (0x80 = end of directory, nothing else
//   follows), name length byte, name (backslash separators), uint32 size,
//   8-byte file time (100 ns since 1601);
//   then the data of every record in directory order.
// All numbers little-endian.

#include <cstdint>

namespace Kivo {

constexpr std::uint32_t kPakSignature = 0xBAC04AC0u;
constexpr std::uint32_t kPakVersion = 0;
constexpr std::uint8_t kPakKey = 0xF7;
constexpr std::uint8_t kPakEndOfDirectory = 0x80;

} // namespace Kivo
