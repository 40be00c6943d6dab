// The printer's side of a job, for the tests: QRVA packets split from a job-data file, the
// VELA stream put back together from the data packets, and the raster rows rebuilt from the
// stream's transfer commands with decoders written from the formats (PackBits, seed row,
// PackBits blocks), independently of the generator's encoders.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "qrvagen/QrvaWriter.h"
#include "qrvagen/WriterMessages.h"
#include "tests/support/TempFolder.h"

namespace qg_test {

using Bytes = std::vector<uint8_t>;

inline Bytes ToBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

struct Packet {
    uint8_t flags = 0;
    uint16_t opcode = 0;
    Bytes head; // all 20 bytes
    Bytes block;
};

// Splits a job-data file; `ok` is false when a length runs past the end.
inline std::vector<Packet> SplitPackets(const Bytes& file, bool* ok = nullptr) {
    std::vector<Packet> out;
    size_t at = 0;
    bool good = true;
    while (at < file.size()) {
        if (file.size() - at < 20) {
            good = false;
            break;
        }
        Packet p;
        p.head.assign(file.begin() + at, file.begin() + at + 20);
        p.flags = file[at + 3];
        p.opcode = static_cast<uint16_t>(file[at + 4] << 8 | file[at + 5]);
        const size_t length = static_cast<size_t>(file[at + 8] << 8 | file[at + 9]);
        if (file.size() - at - 20 < length) {
            good = false;
            break;
        }
        p.block.assign(file.begin() + at + 20, file.begin() + at + 20 + length);
        out.push_back(p);
        at += 20 + length;
    }
    if (ok)
        *ok = good;
    return out;
}

// The VELA stream: the data packets' blocks after their leading 0x01.
inline std::string VelaStream(const std::vector<Packet>& packets) {
    std::string s;
    for (const Packet& p : packets)
        if (p.opcode == 26 && !p.block.empty())
            s.append(p.block.begin() + 1, p.block.end());
    return s;
}

// PackBits decoding until `length` bytes are made or the input ends; a header of 0x80 stops
// the decoding when `stopAt80`, else it is skipped. Returns bytes consumed.
inline size_t PackBitsDecode(const uint8_t* in, size_t n, Bytes& out, bool stopAt80 = false) {
    size_t i = 0;
    while (i < n) {
        const int8_t h = static_cast<int8_t>(in[i++]);
        if (h == -128) {
            if (stopAt80)
                return i;
            continue;
        }
        if (h >= 0) {
            for (int k = 0; k <= h && i < n; ++k)
                out.push_back(in[i++]);
        } else if (i < n) {
            const uint8_t v = in[i++];
            for (int k = 0; k < 1 - h; ++k)
                out.push_back(v);
        }
    }
    return i;
}

// Seed-row decoding: the row starts as the seed and each piece replaces bytes.
inline Bytes SeedRowDecode(const Bytes& seed, const uint8_t* in, size_t n) {
    Bytes row = seed;
    size_t at = 0;
    size_t i = 0;
    while (i < n) {
        const uint8_t cmd = in[i++];
        const size_t count = (cmd >> 5) + 1;
        size_t offset = cmd & 31;
        if (offset == 31) {
            uint8_t more;
            do {
                more = in[i++];
                offset += more;
            } while (more == 255);
        }
        at += offset;
        for (size_t k = 0; k < count; ++k, ++at)
            if (at < row.size())
                row[at] = in[i++];
            else
                ++i;
    }
    return row;
}

// A raster rebuilt from VELA commands, as a printer would.
struct RasterPrinter {
    int planes = 1;
    size_t rowLength = 0;
    uint8_t padByte = 0;     // what trimmed bytes were
    uint8_t skippedByte = 0; // what skipped rows hold
    int mode = 0;
    std::vector<std::vector<Bytes>> rows; // rows[r][plane]
    std::vector<Bytes> seeds;
    std::vector<uint32_t> blockHeads;   // mode 128: the printable width of each block
    std::vector<int> modeChanges;       // every "\033*b%dM"
    std::vector<std::string> transfers; // "V<n>", "W<n>", "Y<n>" in order
    bool zeroSeed = false;              // interleaved rows: every seed row is zero bytes
    bool failed = false;

    Bytes Pad(Bytes b) const {
        if (b.size() < rowLength)
            b.resize(rowLength, padByte);
        return b;
    }
    void EndRow(std::vector<Bytes>& current) {
        rows.push_back(current);
        current.clear();
    }
    // Runs the stream from `start` (after the raster start) to "\033*rC" or the end.
    void Run(const std::string& s, size_t start = 0) {
        std::vector<Bytes> current;
        seeds.assign(planes, Bytes(rowLength, 0));
        size_t i = start;
        while (i < s.size()) {
            if (s.compare(i, 4, "\033*rC") == 0)
                break;
            if (s.compare(i, 3, "\033*b") != 0) {
                ++i;
                continue;
            }
            i += 3;
            const size_t numStart = i;
            if (i < s.size() && (s[i] == '+' || s[i] == '-'))
                ++i;
            while (i < s.size() && s[i] >= '0' && s[i] <= '9')
                ++i;
            const long long value = std::stoll(s.substr(numStart, i - numStart));
            const char cmd = s[i++];
            if (cmd == 'M') {
                mode = static_cast<int>(value);
                modeChanges.push_back(mode);
                continue;
            }
            if (cmd == 'Y') {
                transfers.push_back("Y" + std::to_string(value));
                for (long long k = 0; k < value; ++k)
                    rows.push_back(std::vector<Bytes>(planes, Bytes(rowLength, skippedByte)));
                seeds.assign(planes, Bytes(rowLength, 0));
                continue;
            }
            if (cmd != 'V' && cmd != 'W') {
                failed = true;
                return;
            }
            transfers.push_back(std::string(1, cmd) + std::to_string(value));
            const uint8_t* data = reinterpret_cast<const uint8_t*>(s.data()) + i;
            const size_t n = static_cast<size_t>(value);
            if (i + n > s.size()) {
                failed = true;
                return;
            }
            i += n;
            if (mode == 128) {
                RunBlock(data, n);
                continue;
            }
            Bytes row;
            if (mode == 0) {
                row = Pad(Bytes(data, data + n));
            } else if (mode == 2) {
                PackBitsDecode(data, n, row);
                row = Pad(row);
            } else if (mode == 3) {
                row = SeedRowDecode(zeroSeed ? Bytes(rowLength, 0) : seeds[current.size() % planes],
                                    data, n);
            }
            seeds[current.size() % planes] = row;
            current.push_back(row);
            if (cmd == 'W')
                EndRow(current);
        }
    }
    void RunBlock(const uint8_t* data, size_t n) {
        if (n < 4) {
            failed = true;
            return;
        }
        blockHeads.push_back(uint32_t(data[0]) << 24 | uint32_t(data[1]) << 16 |
                             uint32_t(data[2]) << 8 | data[3]);
        size_t i = 4;
        std::vector<Bytes> current;
        while (i < n) {
            Bytes row;
            i += PackBitsDecode(data + i, n - i, row, true);
            current.push_back(Pad(row));
            if (static_cast<int>(current.size()) == planes)
                EndRow(current);
        }
        if (!current.empty())
            failed = true;
    }
};

// A file of the process's temporary folder for the writer's output or its messages.
inline std::string TempPath(const std::string& name) {
    return testing_support::ProcessTempFolder() + name;
}

inline Bytes ReadAll(const std::string& path) {
    return ToBytes(testing_support::ReadFileBytes(path));
}

inline std::string ReadText(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        s.append(buf, n);
    return s;
}

// The VELA stream that `body` writes between a job's set-up and its end, taken back out of
// the job file (without the universal exit of the last packet).
inline std::string StreamOf(const std::function<void()>& body) {
    QrvaJobItems items;
    items.JobImpressions = 1;
    items.OutFilePath = TempPath("stream.dat");
    EXPECT_EQ(QRVA_SetupJobAttributes(items, 0), 0);
    body();
    QRVA_FinishJob();
    QRVA_CloseJob();
    std::string s = VelaStream(SplitPackets(ReadAll(items.OutFilePath)));
    const std::string exit = "\033%-12345X";
    EXPECT_EQ(s.substr(s.size() - exit.size()), exit);
    return s.substr(0, s.size() - exit.size());
}

// The writers' standard error stream caught in a file for the life of the object.
class CapturedErrors {
public:
    explicit CapturedErrors(const std::string& name) {
        file_ = std::fopen(TempPath(name).c_str(), "w+b");
        QG_SetMessageStreams(nullptr, file_);
    }
    ~CapturedErrors() {
        QG_SetMessageStreams(nullptr, nullptr);
        if (file_)
            std::fclose(file_);
    }
    std::string Text() { return file_ ? ReadText(file_) : std::string(); }

private:
    std::FILE* file_ = nullptr;
};

// Both of the generator's streams caught in files for the life of the object.
class CapturedStreams {
public:
    explicit CapturedStreams(const std::string& name) {
        out_ = std::fopen(TempPath(name + ".out").c_str(), "w+b");
        err_ = std::fopen(TempPath(name + ".err").c_str(), "w+b");
        QG_SetMessageStreams(out_, err_);
    }
    ~CapturedStreams() {
        QG_SetMessageStreams(nullptr, nullptr);
        if (out_)
            std::fclose(out_);
        if (err_)
            std::fclose(err_);
    }
    std::string Out() { return out_ ? ReadText(out_) : std::string(); }
    std::string Err() { return err_ ? ReadText(err_) : std::string(); }

private:
    std::FILE* out_ = nullptr;
    std::FILE* err_ = nullptr;
};

} // namespace qg_test
