#pragma once
// Record layouts of the zip format that the writer and the reader share.
#include <cstdint>
#include <string>
#include <string_view>

namespace bv::zip::format {

constexpr std::uint32_t kLocalHeaderSig = 0x04034b50;
constexpr std::uint32_t kCentralHeaderSig = 0x02014b50;
constexpr std::uint32_t kEndSig = 0x06054b50;
constexpr std::uint32_t kZip64EndSig = 0x06064b50;
constexpr std::uint32_t kZip64LocatorSig = 0x07064b50;

constexpr std::size_t kLocalHeaderSize = 30;
constexpr std::size_t kCentralHeaderSize = 46;
constexpr std::size_t kEndSize = 22;
constexpr std::size_t kZip64EndSize = 56;
constexpr std::size_t kZip64LocatorSize = 20;

constexpr std::uint16_t kMethodStored = 0;
constexpr std::uint16_t kMethodDeflated = 8;
constexpr std::uint16_t kMethodAes = 99;  // zip's AES format (aes_format.h)

constexpr std::uint16_t kFlagEncrypted = 0x0001;
constexpr std::uint16_t kFlagDataDescriptor = 0x0008;  // CRC and sizes follow the data
constexpr std::uint16_t kFlagUtf8 = 0x0800;

constexpr std::uint16_t kExtraZip64 = 0x0001;
constexpr std::uint16_t kExtraTimestamp = 0x5455;
constexpr std::uint16_t kExtraUnicodePath = 0x7075;
constexpr std::uint16_t kExtraAes = 0x9901;

constexpr std::uint16_t kVersionDefault = 20;  // deflate
constexpr std::uint16_t kVersionZip64 = 45;

constexpr std::uint32_t kMax32 = 0xFFFFFFFFu;
constexpr std::uint16_t kMax16 = 0xFFFFu;

// Little-endian appends.
void Put16(std::string& out, std::uint16_t v);
void Put32(std::string& out, std::uint32_t v);
void Put64(std::string& out, std::uint64_t v);
std::uint16_t Get16(const unsigned char* p);
std::uint32_t Get32(const unsigned char* p);
std::uint64_t Get64(const unsigned char* p);

// MS-DOS date and time (local time, 2-second steps) of a UNIX time, and back.
void ToDosTime(std::int64_t unixTime, std::uint16_t& dosTime, std::uint16_t& dosDate);
std::int64_t FromDosTime(std::uint16_t dosTime, std::uint16_t dosDate);

// True for plain 7-bit names (no UTF-8 flag needed).
bool IsAscii(std::string_view text);
bool IsValidUtf8(std::string_view text);
// Names without the UTF-8 flag are in code page 437, the format's default.
std::string Cp437ToUtf8(std::string_view text);

}  // namespace bv::zip::format
