// The printer's QRVA packet framing, shared by every writer of job data: a 20-byte header
// (0xCD 0xCA 0x10, flags, big-endian opcode, 0x00 0x01, big-endian length of the block
// that follows, ten zero bytes) and the block. Byte-level only: no Windows, no class
// library, so that the job-data generator can carry the same code.
#pragma once

#include <cstddef>
#include <cstdint>

constexpr size_t kQrvaHeaderSize = 20;
// A block's length travels in 16 bits.
constexpr size_t kQrvaMaxBlockSize = 0xFFFF;
// The data packet's block is one byte 0x01 before the stream bytes.
constexpr size_t kQrvaDataBlockPrefix = 1;

constexpr uint8_t kQrvaFlagsNone = 0x00;
constexpr uint8_t kQrvaFlagMoreData = 0x02;

enum QrvaOpcode : uint16_t {
    kQrvaJobAttribute = 0x12,
    kQrvaJobEnd = 0x13,
    kQrvaBinderStart = 0x14,
    kQrvaBinderAttribute = 0x15,
    kQrvaBinderEnd = 0x16,
    kQrvaDocumentStart = 0x17,
    kQrvaDocumentAttribute = 0x18,
    kQrvaDocumentEnd = 0x19,
    kQrvaDocumentData = 0x1A,
    kQrvaExtendedAttribute = 0x1D,
    kQrvaJobStart = 0x6B,
};

// Writes a packet header for a block of blockLength bytes into out (kQrvaHeaderSize bytes).
// False, and nothing written, when the length does not fit its 16-bit field.
bool QRVA_WriteHeader(uint8_t* out, uint8_t flags, uint16_t opcode, size_t blockLength);

// Writes one whole data packet (header, 0x01, the bytes) into out, which holds
// dataLength + 21 bytes. False, and nothing written, when the block would not fit.
bool QRVA_WriteDataPacket(uint8_t* out, uint8_t flags, const uint8_t* data, size_t dataLength);
