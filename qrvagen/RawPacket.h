// One QRVA packet as the parameter file gives it ([QRVA_Raw] packets and command-defined
// [QRVA] items): its bytes, head included, its packet type and the line that started it.
// The packet writer completes the head (opcode, length) when the job is set up.
#pragma once

#include "qrvagen/JobLog.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr size_t kRawPacketHeaderSize = 20;
// Bytes one data text may add to a packet.
constexpr size_t kRawPacketDataTextLimit = 1024;

struct RawPacket {
    std::vector<uint8_t> bytes;
    uint16_t type = 0; // 18, 21, 24 (attributes) or 0, 3, 6 (methods)
    int line = 0;
};

// A simple packet starts with CD CA 10 00 00 00 00 01 and twelve zero bytes.
void RawPacket_AppendHeaderTemplate(RawPacket& packet);

// Decodes a data text: one leading "0x"/"0X" skipped, then pairs of hexadecimal digits
// and double-quoted runs of characters. True and the bytes when the whole text reads;
// false for any other character (an odd last digit included) or a quote left open.
bool RawPacket_DecodeData(const std::string& text, std::vector<uint8_t>* bytes, bool* illegal);

// Appends the bytes of a data text to the packet. A text that does not read appends
// nothing: an unexpected character reports "Illegal Parameter", an open quote nothing.
void RawPacket_AppendData(RawPacket& packet, const std::string& text, JobLog& log);
