/*
 * Frames job data by writing straight into the caller's buffer, with the data packet built on the
 * header writer.
 */
#include "device/QrvaPacket.h"

#include "base/ByteReader.h"

#include <cstring>

bool QRVA_WriteHeader(uint8_t* out, uint8_t flags, uint16_t opcode, size_t blockLength) {
    if (blockLength > kQrvaMaxBlockSize)
        return false;
    std::memset(out, 0, kQrvaHeaderSize);
    out[0] = 0xCD;
    out[1] = 0xCA;
    out[2] = 0x10;
    out[3] = flags;
    StoreU16BE(out + 4, opcode);
    out[6] = 0x00;
    out[7] = 0x01;
    StoreU16BE(out + 8, static_cast<uint16_t>(blockLength));
    return true;
}

bool QRVA_WriteDataPacket(uint8_t* out, uint8_t flags, const uint8_t* data, size_t dataLength) {
    // The prefix takes one of the 65535 block bytes, so 65534 stream bytes is the most. Past this
    // check the header's own length test cannot fail, so its result is not looked at.
    if (dataLength > kQrvaMaxBlockSize - kQrvaDataBlockPrefix)
        return false;
    QRVA_WriteHeader(out, flags, kQrvaDocumentData, dataLength + kQrvaDataBlockPrefix);
    out[kQrvaHeaderSize] = 0x01;
    if (dataLength)
        std::memcpy(out + kQrvaHeaderSize + kQrvaDataBlockPrefix, data, dataLength);
    return true;
}
