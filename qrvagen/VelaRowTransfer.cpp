#include "qrvagen/VelaRowTransfer.h"

#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaCodecs.h"

#include <algorithm>
#include <cstdio>
#include <new>

namespace {

struct TransferState {
    VelaRowSettings settings;
    int announced = 0;
    int rowSkip = 0;
    bool seedReset = false;
    std::vector<uint8_t> output;     // one encoded plane row
    std::vector<uint8_t> seedOutput; // mode 256: its seed-row form beside its PackBits form
    bool packed[16] = {};            // mode 256: the plane's last row went out in PackBits
    std::vector<uint8_t> interleave; // group 10: the pixels of one row
    std::vector<uint8_t> packBlock;  // mode 128: the encoded rows collected so far
    size_t packBlockFill = 0;
    int packBlockRows = 0;
};

TransferState g_rows;

int Group(int dataFormat) {
    return dataFormat / 1000;
}

int Mode(int dataFormat) {
    const int mode = dataFormat % 1000;
    return (mode == 2 || mode == 3 || mode == 128 || mode == 256) ? mode : 0;
}

// "\033*b", the number, the command letter: a transfer command of every plane row, so it
// is put together by hand rather than through a format.
void Command(char letter, uint64_t value) {
    char text[32] = {'\033', '*', 'b'};
    char digits[24];
    size_t n = 0;
    do {
        digits[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value);
    size_t at = 3;
    while (n)
        text[at++] = digits[--n];
    text[at++] = letter;
    QRVA_WriteData(text, at);
}

size_t RowLength(const PlaneNode& p) {
    return p.buffer ? p.buffer->PlaneRowLength() : 0;
}

const uint8_t* RowOf(const PlaneNode& p, int i) {
    return p.buffer ? p.buffer->Row(i) : nullptr;
}

bool AllBytes(const uint8_t* row, size_t length, uint8_t value) {
    return VELA_LeadingRun(row, length, value) == length;
}

size_t Trimmed(const uint8_t* row, size_t length, uint8_t blank) {
    return length - VELA_TrailingRun(row, length, blank);
}

// The byte of an empty plane row: the gray format's K plane holds light values where the
// readers keep them (depth 8 and 10) and ink values below, as every other plane does.
uint8_t BlankByte(int group, int depth) {
    return group == 2 && (depth == 8 || depth == 10) ? 0xFF : 0x00;
}

bool IsBlankRow(const PlaneList& planes, int i, int group, int mode) {
    if (group == 3 || group == 10) {
        const size_t n = std::min<size_t>(planes.size(), 3);
        for (size_t p = 0; p < n; ++p)
            if (!AllBytes(RowOf(planes[p], i), RowLength(planes[p]), 0xFF))
                return false;
        return true;
    }
    if (mode != 3 && mode != 256)
        return false;
    for (const PlaneNode& p : planes)
        if (!AllBytes(RowOf(p, i), RowLength(p), BlankByte(group, p.depth)))
            return false;
    return true;
}

void Transfer(bool last, const uint8_t* bytes, size_t count) {
    Command(last ? 'W' : 'V', count);
    QRVA_WriteData(bytes, count);
}

void SendPackBlock() {
    if (g_rows.packBlockRows == 0)
        return;
    Command('W', g_rows.packBlockFill + 4);
    const uint32_t w = static_cast<uint32_t>(g_rows.settings.printableWidth);
    const uint8_t head[4] = {static_cast<uint8_t>(w >> 24), static_cast<uint8_t>(w >> 16),
                             static_cast<uint8_t>(w >> 8), static_cast<uint8_t>(w)};
    QRVA_WriteData(head, sizeof head);
    QRVA_WriteData(g_rows.packBlock.data(), g_rows.packBlockFill);
    g_rows.packBlockFill = 0;
    g_rows.packBlockRows = 0;
}

// One plane row: `seed` is the row it is encoded against in modes 3 and 256 (nullptr: zero
// bytes), `blank` the byte trimmed off its end in modes 0, 2 and 128; `packed` tells in mode 256
// whether the plane's row above went out in PackBits, and gets whether this one does.
void EncodeRow(const uint8_t* row, size_t length, int rowIndex, bool last, const uint8_t* seed,
               uint8_t blank, int mode, bool* packed) {
    uint8_t* out = g_rows.output.data();
    switch (mode) {
    case 0:
        Transfer(last, row, Trimmed(row, length, blank));
        return;
    case 2: {
        const size_t n = VELA_PackBitsEncode(row, Trimmed(row, length, blank), out);
        Transfer(last, out, n);
        return;
    }
    case 128: {
        const size_t n = Trimmed(row, length, blank);
        uint8_t* block = g_rows.packBlock.data() + g_rows.packBlockFill;
        const size_t encoded = VELA_PackBitsEncode(row, n, block);
        block[encoded] = 0x80;
        g_rows.packBlockFill += encoded + 1;
        return;
    }
    default: // 3 and 256
        break;
    }
    size_t n = 0;
    const bool fresh = rowIndex == 0 || g_rows.seedReset;
    if (mode == 256 && !fresh && *packed) {
        // The row above went out in PackBits, as a photograph's rows nearly all do: this one is
        // packed first, so that the seed-row size is counted over bytes the packing has
        // already brought into the cache; the choice between the two stays the same.
        n = VELA_PackBitsEncode(row, length, out);
        size_t seeded = 0;
        uint8_t* other = g_rows.seedOutput.data();
        if (VELA_SeedRowEncode(seed, row, length, other, length, &seeded)) {
            *packed = false;
            VELA_SetCompression(3);
            Transfer(last, other, seeded);
        } else {
            VELA_SetCompression(2);
            Transfer(last, out, n);
        }
        return;
    }
    if (!fresh && VELA_SeedRowEncode(seed, row, length, out, length, &n)) {
        VELA_SetCompression(3);
        Transfer(last, out, n);
    } else if (mode == 3) {
        VELA_SetCompression(0);
        Transfer(last, row, length);
    } else {
        n = VELA_PackBitsEncode(row, length, out);
        *packed = true;
        VELA_SetCompression(2);
        Transfer(last, out, n);
    }
}

// Byte k of each plane in list order; a plane shorter than the first gives zero bytes.
void BuildInterleaveRow(const PlaneList& planes, int i, std::vector<uint8_t>& into) {
    const size_t length = RowLength(planes[0]);
    const size_t count = planes.size();
    uint8_t* out = into.data();
    // The test prints' three planes of one length: one pass without a test per byte.
    if (count == 3 && RowLength(planes[1]) == length && RowLength(planes[2]) == length) {
        const uint8_t* r = RowOf(planes[0], i);
        const uint8_t* g = RowOf(planes[1], i);
        const uint8_t* b = RowOf(planes[2], i);
        for (size_t k = 0; k < length; ++k, out += 3) {
            out[0] = r[k];
            out[1] = g[k];
            out[2] = b[k];
        }
        return;
    }
    for (size_t p = 0; p < count; ++p) {
        const size_t n = std::min(length, RowLength(planes[p]));
        const uint8_t* row = RowOf(planes[p], i);
        for (size_t k = 0; k < length; ++k)
            out[k * count + p] = k < n ? row[k] : 0;
    }
}

bool BuffersFit(const PlaneList& planes, int group, int mode) {
    if (mode == 256 && g_rows.seedOutput.size() < g_rows.output.size())
        return false;
    if (group == 10) {
        const size_t need = planes.size() * RowLength(planes[0]);
        if (g_rows.interleave.size() != need)
            return false;
        if (mode == 128)
            return g_rows.packBlock.size() >= (VELA_PackBitsBound(need) + 1) * 128;
        return mode == 0 || g_rows.output.size() >= VELA_PackBitsBound(need);
    }
    size_t perRowBlock = 0;
    for (const PlaneNode& p : planes) {
        perRowBlock += VELA_PackBitsBound(RowLength(p)) + 1;
        if (mode != 0 && mode != 128 && g_rows.output.size() < VELA_PackBitsBound(RowLength(p)))
            return false;
    }
    return mode != 128 || g_rows.packBlock.size() >= perRowBlock * 128;
}

} // namespace

void VELA_ResetRowTransfer() {
    g_rows = TransferState();
}

void VELA_BeginRowTransfer(const VelaRowSettings& settings) {
    g_rows.settings = settings;
    const int mode = Mode(settings.dataFormat);
    g_rows.announced = mode == 256 ? 2 : mode;
    g_rows.rowSkip = 0;
    g_rows.seedReset = false;
    std::fill(std::begin(g_rows.packed), std::end(g_rows.packed), false);
    g_rows.packBlockFill = 0;
    g_rows.packBlockRows = 0;
}

int VELA_AnnouncedCompression() {
    return g_rows.announced;
}

void VELA_SetCompression(int mode) {
    if (mode == g_rows.announced)
        return;
    Command('M', static_cast<uint64_t>(mode));
    g_rows.announced = mode;
}

int VELA_AllocRowBuffers(const PlaneList& planes, int dataFormat) {
    const int group = Group(dataFormat);
    const int mode = Mode(dataFormat);
    // Sized from the rows the planes really have, so an image wider than the printable
    // width still fits.
    size_t longest = 0;
    size_t perRowBlock = 0;
    for (const PlaneNode& p : planes) {
        longest = std::max(longest, RowLength(p));
        perRowBlock += VELA_PackBitsBound(RowLength(p)) + 1;
    }
    size_t interleave = 0;
    if (group == 10 && !planes.empty()) {
        interleave = planes.size() * RowLength(planes[0]);
        longest = std::max(longest, interleave);
        perRowBlock = VELA_PackBitsBound(interleave) + 1;
    }
    try {
        g_rows.output.assign(mode == 0 ? 0 : VELA_PackBitsBound(longest), 0);
        g_rows.seedOutput.assign(mode == 256 ? VELA_PackBitsBound(longest) : 0, 0);
        g_rows.interleave.assign(interleave, 0);
        g_rows.packBlock.assign(mode == 128 ? perRowBlock * 128 : 0, 0);
    } catch (const std::bad_alloc&) {
        VELA_FreeRowBuffers(dataFormat);
        return 1;
    }
    g_rows.packBlockFill = 0;
    g_rows.packBlockRows = 0;
    return 0;
}

void VELA_SendRows(const PlaneList& planes, int n, int dataFormat) {
    const int group = Group(dataFormat);
    const int mode = Mode(dataFormat);
    if (planes.empty())
        return;
    // Rows are encoded into buffers made for these planes; planes that do not fit them (a
    // caller that skipped VELA_AllocRowBuffers) get buffers first, or nothing is sent.
    if (!BuffersFit(planes, group, mode) && VELA_AllocRowBuffers(planes, dataFormat) != 0)
        return;
    for (int i = 0; i < n; ++i) {
        if (IsBlankRow(planes, i, group, mode)) {
            ++g_rows.rowSkip;
            continue;
        }
        if (g_rows.rowSkip >= 1) {
            // Rows still waiting in a PackBits block go out before the skip, so the printer
            // sees the rows in their order.
            SendPackBlock();
            Command('Y', static_cast<uint64_t>(g_rows.rowSkip));
            g_rows.rowSkip = 0;
            g_rows.seedReset = true;
        }
        if (group == 10) {
            // The printer decodes an interleave row against no seed row (zero bytes).
            std::vector<uint8_t>& row = g_rows.interleave;
            BuildInterleaveRow(planes, i, row);
            EncodeRow(row.data(), row.size(), i, true, nullptr, 0x00, mode, &g_rows.packed[0]);
        } else {
            const size_t count = std::min<size_t>(
                planes.size(), static_cast<size_t>(std::max(g_rows.settings.numOfPlanes, 1)));
            for (size_t j = 0; j < count; ++j) {
                const PlaneNode& p = planes[j];
                const uint8_t* row = RowOf(p, i);
                const uint8_t* seed = (row && i > 0) ? RowOf(p, i - 1) : nullptr;
                static const uint8_t none = 0;
                bool unused = false;
                EncodeRow(row ? row : &none, RowLength(p), i, j + 1 == count, seed,
                          BlankByte(group, p.depth), mode, j < 16 ? &g_rows.packed[j] : &unused);
            }
        }
        g_rows.seedReset = false;
        if (mode == 128 && ++g_rows.packBlockRows == 128)
            SendPackBlock();
    }
    if (mode == 128)
        SendPackBlock();
}

void VELA_FreeRowBuffers(int) {
    g_rows.output = std::vector<uint8_t>();
    g_rows.seedOutput = std::vector<uint8_t>();
    g_rows.interleave = std::vector<uint8_t>();
    g_rows.packBlock = std::vector<uint8_t>();
    g_rows.packBlockFill = 0;
    g_rows.packBlockRows = 0;
}
