/*
 * Appends to a packet either the head template or the bytes of a data text, which are decoded into
 * a local vector first so that a text that fails leaves the packet unchanged.
 */
#include "qrvagen/RawPacket.h"

#include "qrvagen/ParamText.h"

void RawPacket_AppendHeaderTemplate(RawPacket& packet) {
    static const uint8_t kTemplate[kRawPacketHeaderSize] = {0xCD, 0xCA, 0x10, 0x00,
                                                            0x00, 0x00, 0x00, 0x01};
    packet.bytes.insert(packet.bytes.end(), kTemplate, kTemplate + kRawPacketHeaderSize);
}

// The text 0x41"BC"0D gives the bytes 41 42 43 0D. On false, *bytes may still hold what was
// decoded up to that point, and *illegal is set only for a stray character, not for an open quote.
bool RawPacket_DecodeData(const std::string& text, std::vector<uint8_t>* bytes, bool* illegal) {
    *illegal = false;
    bytes->clear();
    size_t i = 0;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        i = 2;
    }
    while (i < text.size()) {
        // At the limit the rest of the text is dropped unread and the call still returns true.
        if (bytes->size() >= kRawPacketDataTextLimit) {
            break;
        }
        char c = text[i];
        if (c == '"') {
            size_t close = text.find('"', i + 1);
            if (close == std::string::npos) {
                return false;
            }
            for (size_t k = i + 1; k < close && bytes->size() < kRawPacketDataTextLimit; ++k) {
                bytes->push_back(static_cast<uint8_t>(text[k]));
            }
            // Goes on after the closing quote even when the limit cut the run short.
            i = close + 1;
            continue;
        }
        // An odd digit at the end has no partner: it reads like any other stray character.
        if (i + 1 < text.size() && ParamText_IsHexDigit(c) && ParamText_IsHexDigit(text[i + 1])) {
            bytes->push_back(static_cast<uint8_t>(ParamText_HexDigitValue(c) * 16 +
                                                  ParamText_HexDigitValue(text[i + 1])));
            i += 2;
            continue;
        }
        *illegal = true;
        return false;
    }
    return true;
}

void RawPacket_AppendData(RawPacket& packet, const std::string& text, JobLog& log) {
    std::vector<uint8_t> bytes;
    bool illegal = false;
    if (!RawPacket_DecodeData(text, &bytes, &illegal)) {
        if (illegal) {
            log.Err("Illegal Parameter");
        }
        return;
    }
    packet.bytes.insert(packet.bytes.end(), bytes.begin(), bytes.end());
}
