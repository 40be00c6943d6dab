#include "qrvagen/VelaRowTransfer.h"

#include "qrvagen/BackgroundTask.h"
#include "qrvagen/ProcessorFeatures.h"
#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaCodecs.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#if defined(__x86_64__) || defined(__i386__)
#include <tmmintrin.h>
#endif

namespace {

// A plane row as it goes out: the mode its compression command names (-1: none is sent) and
// its bytes.
struct RowForm {
    int mode = -1;
    const uint8_t* bytes = nullptr;
    size_t count = 0;
};

// The rows a plane's store holds at once: its rows are encoded that many at a time, then sent.
constexpr int kStretch = 64;
// Threads that encode planes beside the caller, at most.
constexpr size_t kMaxHelpers = 3;

// One plane's rows of a stretch, encoded: their forms point into `rows` (each row's slot is
// VELA_PackBitsBound long), into the raster buffer, or nowhere for a blank row.
struct PlaneStore {
    std::vector<uint8_t> rows, other;
    RowForm forms[kStretch];
    size_t slot = 0;
};

// A stretch of rows (at most kStretch) on its way: which rows are skipped and which go out
// without a seed row, and each plane's rows encoded into a store of its own.
struct Stretch {
    int from = 0, to = 0;
    bool fresh[kStretch] = {}, blank[kStretch] = {};
    std::vector<PlaneStore> stores;
    uint64_t work[kMaxHelpers] = {};
};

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
    // Modes 2, 3 and 256 of several planes: the planes' rows encoded ahead of their sending on
    // threads of their own (the block's, ended with its buffers), two stretches of rows at once.
    Stretch stretches[2];
    std::vector<std::unique_ptr<BackgroundTask>> helpers;
    bool helpersTried = false;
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

// One plane row in modes 0, 2, 3 and 256, encoded into `out` or, in mode 256, into `other`
// (both VELA_PackBitsBound(length) long): `fresh` when it has no seed row (the block's first
// row, or the first after a skip), `seed` the row it is encoded against (nullptr: zero bytes),
// `blank` the byte trimmed off its end in modes 0 and 2; `packed` tells in mode 256 whether
// the plane's row above went out in PackBits, and gets whether this one does.
RowForm FormOf(const uint8_t* row, size_t length, bool fresh, const uint8_t* seed, uint8_t blank,
               int mode, bool* packed, uint8_t* out, uint8_t* other) {
    if (mode == 0)
        return {-1, row, Trimmed(row, length, blank)};
    if (mode == 2)
        return {-1, out, VELA_PackBitsEncode(row, Trimmed(row, length, blank), out)};
    size_t n = 0;
    if (mode == 256 && !fresh && *packed) {
        // The row above went out in PackBits, as a photograph's rows nearly all do: this one is
        // packed first, so that the seed-row size is counted over bytes the packing has
        // already brought into the cache; the choice between the two stays the same.
        n = VELA_PackBitsEncode(row, length, out);
        size_t seeded = 0;
        if (VELA_SeedRowEncode(seed, row, length, other, length, &seeded)) {
            *packed = false;
            return {3, other, seeded};
        }
        return {2, out, n};
    }
    if (!fresh && VELA_SeedRowEncode(seed, row, length, out, length, &n))
        return {3, out, n};
    if (mode == 3)
        return {0, row, length};
    n = VELA_PackBitsEncode(row, length, out);
    *packed = true;
    return {2, out, n};
}

void Send(const RowForm& form, bool last) {
    if (form.mode >= 0)
        VELA_SetCompression(form.mode);
    Transfer(last, form.bytes, form.count);
}

// One plane row; the arguments are FormOf's. Mode 128 collects the row into the PackBits block.
void EncodeRow(const uint8_t* row, size_t length, bool fresh, bool last, const uint8_t* seed,
               uint8_t blank, int mode, bool* packed) {
    if (mode == 128) {
        const size_t n = Trimmed(row, length, blank);
        uint8_t* block = g_rows.packBlock.data() + g_rows.packBlockFill;
        const size_t encoded = VELA_PackBitsEncode(row, n, block);
        block[encoded] = 0x80;
        g_rows.packBlockFill += encoded + 1;
        return;
    }
    Send(FormOf(row, length, fresh, seed, blank, mode, packed, g_rows.output.data(),
                g_rows.seedOutput.data()),
         last);
}

// The rows waiting to be skipped, before the row that follows them: rows still waiting in a
// PackBits block go out first, so the printer sees the rows in their order, and the row after
// the skip has no seed row.
void SendSkip() {
    if (g_rows.rowSkip < 1)
        return;
    SendPackBlock();
    Command('Y', static_cast<uint64_t>(g_rows.rowSkip));
    g_rows.rowSkip = 0;
    g_rows.seedReset = true;
}

#if defined(__x86_64__) || defined(__i386__)
// Sixteen pixels at a time with byte shuffles, on processors that have them: each of the three
// registers of output takes its share of the three rows' bytes. Returns the pixels done.
__attribute__((target("ssse3"))) size_t InterleaveRgbSsse3(const uint8_t* r, const uint8_t* g,
                                                           const uint8_t* b, size_t length,
                                                           uint8_t* out) {
    // masks[q][c][j]: the byte of row c that byte j of output register q takes, -1 for none;
    // worked out by the compiler, so no first use has to make it.
    struct Masks {
        int8_t m[3][3][16] = {};
        constexpr Masks() {
            for (int q = 0; q < 3; ++q)
                for (int c = 0; c < 3; ++c)
                    for (int j = 0; j < 16; ++j) {
                        const int at = 16 * q + j;
                        m[q][c][j] = static_cast<int8_t>(at % 3 == c ? at / 3 : -1);
                    }
        }
    };
    static constexpr Masks masks;
    __m128i m[3][3];
    for (int q = 0; q < 3; ++q)
        for (int c = 0; c < 3; ++c)
            m[q][c] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(masks.m[q][c]));
    size_t k = 0;
    for (; k + 16 <= length; k += 16, out += 48) {
        const __m128i rows[3] = {_mm_loadu_si128(reinterpret_cast<const __m128i*>(r + k)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(g + k)),
                                 _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + k))};
        for (int q = 0; q < 3; ++q)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * q),
                             _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(rows[0], m[q][0]),
                                                       _mm_shuffle_epi8(rows[1], m[q][1])),
                                          _mm_shuffle_epi8(rows[2], m[q][2])));
    }
    return k;
}
#endif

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
        size_t k = 0;
#if defined(__x86_64__) || defined(__i386__)
        if (Processor_HasSsse3()) {
            k = InterleaveRgbSsse3(r, g, b, length, out);
            out += 3 * k;
        }
#endif
        for (; k < length; ++k, out += 3) {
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

// Row `i` of a plane as the transfer encodes it: its bytes (a plane without a buffer gives
// none), the row above as its seed, and the byte trimmed off its end.
struct PlaneRow {
    const uint8_t* row;
    size_t length;
    const uint8_t* seed;
    uint8_t blank;
};

PlaneRow PlaneRowOf(const PlaneNode& p, int i, int group) {
    static const uint8_t none = 0;
    const uint8_t* row = RowOf(p, i);
    return {row ? row : &none, RowLength(p), (row && i > 0) ? RowOf(p, i - 1) : nullptr,
            BlankByte(group, p.depth)};
}

// The helper threads of a block of `count` planes: made at its first fill, one for each
// processor but the caller's, at most one for each plane and never more than kMaxHelpers. 0
// when none can be had; the caller then encodes every plane itself.
size_t HelpersFor(size_t count) {
    if (!g_rows.helpersTried) {
        g_rows.helpersTried = true;
        const size_t wanted = BackgroundTask::SpareProcessors(std::min(count, kMaxHelpers));
        try {
            for (size_t k = 0; k < wanted; ++k)
                g_rows.helpers.push_back(std::make_unique<BackgroundTask>());
        } catch (const std::bad_alloc&) {
            g_rows.helpers.clear();
        }
    }
    return g_rows.helpers.size();
}

// Plane `j`'s rows of the stretch into its store.
void EncodeStretch(const PlaneList& planes, size_t j, Stretch& st, int group, int mode) {
    PlaneStore& store = st.stores[j];
    bool unused = false;
    bool* packed = j < 16 ? &g_rows.packed[j] : &unused;
    for (int i = st.from; i < st.to; ++i) {
        RowForm& form = store.forms[i - st.from];
        if (st.blank[i - st.from]) {
            form = RowForm();
            continue;
        }
        const PlaneRow r = PlaneRowOf(planes[j], i, group);
        uint8_t* slot = store.rows.data() + static_cast<size_t>(i - st.from) * store.slot;
        form = FormOf(r.row, r.length, st.fresh[i - st.from], r.seed, r.blank, mode, packed, slot,
                      store.other.data());
        if (form.bytes == store.other.data()) { // the seed-row form: kept until it is sent
            std::memcpy(slot, form.bytes, form.count);
            form.bytes = slot;
        }
    }
}

// Marks the stretch's blank rows and its rows without a seed row, from the skip waiting and
// the reset before it, which it then leaves as its rows do.
void MarkStretch(const PlaneList& planes, Stretch& st, int group, int mode, int* skip,
                 bool* reset) {
    for (int i = st.from; i < st.to; ++i) {
        bool& blank = st.blank[i - st.from];
        blank = IsBlankRow(planes, i, group, mode);
        if (blank) {
            ++*skip;
            continue;
        }
        if (*skip >= 1) {
            *skip = 0;
            *reset = true;
        }
        st.fresh[i - st.from] = i == 0 || *reset;
        *reset = false;
    }
}

// Queues the stretch's planes on the helpers, plane j on helper j modulo their number.
void StartStretch(const PlaneList& planes, size_t count, Stretch& st, int group, int mode) {
    // The work runs after this returns: it holds the list and the stretch by their addresses,
    // both alive until the stretch has been waited for.
    const PlaneList* list = &planes;
    Stretch* stretch = &st;
    const size_t helpers = g_rows.helpers.size();
    for (size_t h = 0; h < helpers; ++h)
        st.work[h] = g_rows.helpers[h]->Start([list, count, stretch, group, mode, h, helpers] {
            for (size_t j = h; j < count; j += helpers)
                EncodeStretch(*list, j, *stretch, group, mode);
        });
}

void WaitForStretch(Stretch& st) {
    for (size_t h = 0; h < g_rows.helpers.size(); ++h)
        g_rows.helpers[h]->WaitFor(st.work[h]);
}

// The helpers' work on a fill ends before the fill's way out, whichever it takes: a failed
// write of a row (memory for the job's output) must not leave them encoding the next stretch
// from the caller's plane list and raster buffers as they go.
struct StretchesSettled {
    ~StretchesSettled() {
        for (const std::unique_ptr<BackgroundTask>& helper : g_rows.helpers)
            helper->Settle();
    }
};

// Sends the stretch's rows in order, with the skips and compression commands between them.
void SendStretch(size_t count, const Stretch& st) {
    for (int i = st.from; i < st.to; ++i) {
        if (st.blank[i - st.from]) {
            ++g_rows.rowSkip;
            continue;
        }
        SendSkip();
        for (size_t j = 0; j < count; ++j)
            Send(st.stores[j].forms[i - st.from], j + 1 == count);
        g_rows.seedReset = false;
    }
}

// The stores of both stretches for `count` planes; false when memory runs out (the caller then
// encodes the rows one at a time, in the row buffers it has).
bool StretchesFit(const PlaneList& planes, size_t count) {
    size_t longest = 0;
    for (size_t j = 0; j < count; ++j)
        longest = std::max(longest, RowLength(planes[j]));
    const size_t slot = VELA_PackBitsBound(longest);
    try {
        for (Stretch& st : g_rows.stretches) {
            if (st.stores.size() < count)
                st.stores.resize(count);
            for (size_t j = 0; j < count; ++j) {
                PlaneStore& store = st.stores[j];
                if (store.slot != slot) {
                    store.rows.assign(slot * kStretch, 0);
                    store.other.assign(slot, 0);
                    store.slot = slot;
                }
            }
        }
    } catch (const std::bad_alloc&) {
        for (Stretch& st : g_rows.stretches)
            st.stores = std::vector<PlaneStore>();
        return false;
    }
    return true;
}

// Rows 0 to n - 1 of several planes in modes 2, 3 and 256, a stretch at a time: the helpers
// encode the planes of one stretch while the caller sends the one before. The bytes are those
// the rows give one at a time: a plane row's form depends only on its own rows and whether it
// has a seed row, and the commands between the rows are chosen in order as they are sent.
void SendRowsShared(const PlaneList& planes, size_t count, int n, int group, int mode) {
    const StretchesSettled settled;
    int skip = g_rows.rowSkip;
    bool reset = g_rows.seedReset;
    int k = 0;
    for (int from = 0; from < n; from += kStretch, k ^= 1) {
        Stretch& st = g_rows.stretches[k];
        Stretch& next = g_rows.stretches[k ^ 1];
        if (from == 0) {
            st.from = 0;
            st.to = std::min(n, kStretch);
            MarkStretch(planes, st, group, mode, &skip, &reset);
            StartStretch(planes, count, st, group, mode);
        }
        const bool more = st.to < n;
        if (more) {
            next.from = st.to;
            next.to = std::min(n, st.to + kStretch);
            MarkStretch(planes, next, group, mode, &skip, &reset);
        }
        WaitForStretch(st);
        // The planes' states (mode 256's `packed`) pass from one stretch to the next in order.
        if (more)
            StartStretch(planes, count, next, group, mode);
        SendStretch(count, st);
    }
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
    const size_t count = std::min<size_t>(
        planes.size(), static_cast<size_t>(std::max(g_rows.settings.numOfPlanes, 1)));
    if (group != 10 && (mode == 2 || mode == 3 || mode == 256) && count > 1 &&
        HelpersFor(count) > 0 && StretchesFit(planes, count)) {
        SendRowsShared(planes, count, n, group, mode);
        return;
    }
    for (int i = 0; i < n; ++i) {
        if (IsBlankRow(planes, i, group, mode)) {
            ++g_rows.rowSkip;
            continue;
        }
        SendSkip();
        const bool fresh = i == 0 || g_rows.seedReset;
        if (group == 10) {
            // The printer decodes an interleave row against no seed row (zero bytes).
            std::vector<uint8_t>& row = g_rows.interleave;
            BuildInterleaveRow(planes, i, row);
            EncodeRow(row.data(), row.size(), fresh, true, nullptr, 0x00, mode, &g_rows.packed[0]);
        } else {
            for (size_t j = 0; j < count; ++j) {
                const PlaneRow r = PlaneRowOf(planes[j], i, group);
                bool unused = false;
                EncodeRow(r.row, r.length, fresh, j + 1 == count, r.seed, r.blank, mode,
                          j < 16 ? &g_rows.packed[j] : &unused);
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
    // The helpers end with the block: no thread of the library outlives its job.
    g_rows.helpers.clear();
    g_rows.helpersTried = false;
    for (auto& st : g_rows.stretches)
        st.stores = std::vector<PlaneStore>();
    g_rows.output = std::vector<uint8_t>();
    g_rows.seedOutput = std::vector<uint8_t>();
    g_rows.interleave = std::vector<uint8_t>();
    g_rows.packBlock = std::vector<uint8_t>();
    g_rows.packBlockFill = 0;
    g_rows.packBlockRows = 0;
}
