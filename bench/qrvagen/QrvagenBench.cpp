// The generator's speed and memory, natively, against references measured in the same run:
// libtiff writing the same pixels PackBits-compressed, planar, 8-bit, to a file, a plain
// read of the input file, and a plain read and write of a whole job's bytes. Prints MB/s of
// input, the ratios and the peak memory of whole jobs of 3,000 and 12,000 rows. Usage:
// qrvagen-bench FOLDER (scratch files go there; a folder in memory keeps the disk's own speed out
// of the figures).
#include "qrvagen/ImageInput.h"
#include "qrvagen/JobPipeline.h"
#include "qrvagen/ParamFile.h"
#include "qrvagen/QrvaWriter.h"
#include "qrvagen/VelaRowTransfer.h"
#include "qrvagen/WriterMessages.h"
#include "tests/support/native/PosixJobFiles.h"

#include <sys/resource.h>
#include <sys/wait.h>
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kWidth = 8000;
constexpr uint32_t kRows = 3000;
constexpr int kRepeats = 5;
constexpr int kProcesses = 4;

// The best time of each body over kRepeats turns in this process.
std::vector<double> TurnsHere(const std::vector<std::function<void()>>& bodies) {
    std::vector<double> best(bodies.size(), 1e30);
    for (int i = 0; i < kRepeats; ++i)
        for (size_t k = 0; k < bodies.size(); ++k) {
            const auto start = std::chrono::steady_clock::now();
            bodies[k]();
            const std::chrono::duration<double> d = std::chrono::steady_clock::now() - start;
            best[k] = std::min(best[k], d.count());
        }
    return best;
}

// The best time of each body, the bodies taking turns: on a machine that is busy now and then,
// the figures that are compared with each other then see the same load. The turns run in
// several fresh processes one after the other, and the best of all of them counts: a body's
// best time within one process changes by a tenth or more from one process to the next, each
// body differently, which one process alone would carry into the ratios.
std::vector<double> Turns(const std::vector<std::function<void()>>& bodies) {
    std::vector<double> best(bodies.size(), 1e30);
    for (int p = 0; p < kProcesses; ++p) {
        std::vector<double> t(bodies.size(), 1e30);
        int fds[2];
        std::fflush(nullptr);
        const pid_t child = pipe(fds) == 0 ? fork() : -1;
        if (child == 0) {
            close(fds[0]);
            t = TurnsHere(bodies);
            const ssize_t n = write(fds[1], t.data(), t.size() * sizeof(double));
            _exit(n == static_cast<ssize_t>(t.size() * sizeof(double)) ? 0 : 1);
        }
        if (child < 0) {
            t = TurnsHere(bodies);
        } else {
            close(fds[1]);
            const size_t want = t.size() * sizeof(double);
            size_t got = 0;
            for (ssize_t n; got < want && (n = read(fds[0], reinterpret_cast<char*>(t.data()) + got,
                                                    want - got)) > 0;)
                got += static_cast<size_t>(n);
            close(fds[0]);
            int status = 0;
            waitpid(child, &status, 0);
            if (got != want)
                std::fprintf(stderr, "a measuring process gave no times\n");
        }
        for (size_t k = 0; k < t.size(); ++k)
            best[k] = std::min(best[k], t[k]);
    }
    return best;
}

uint32_t Hash(uint32_t v) {
    v ^= v >> 16;
    v *= 0x7FEB352Du;
    v ^= v >> 15;
    v *= 0x846CA68Bu;
    return v ^ (v >> 16);
}

// A photograph: smooth shading with a little grain, so runs of equal bytes are rare.
void PhotoRow(uint32_t y, uint8_t* rgb) {
    for (uint32_t x = 0; x < kWidth; ++x)
        for (int c = 0; c < 3; ++c) {
            const double shade = 128 + 90 * std::sin(x / 350.0 + c) * std::cos(y / 230.0 - c);
            const int grain = static_cast<int>(Hash(x * 3 + c + y * 24000) % 9) - 4;
            rgb[x * 3 + c] =
                static_cast<uint8_t>(std::clamp(static_cast<int>(shade) + grain, 0, 255));
        }
}

// A caption: lines of black glyph strokes on white.
void CaptionRow(uint32_t y, uint8_t* rgb) {
    const uint32_t line = y % 64, cellRow = line % 32;
    for (uint32_t x = 0; x < kWidth; ++x) {
        const uint32_t cell = x / 24, cx = x % 24;
        const uint32_t glyph = Hash(cell + (y / 64) * 1000);
        bool ink = false;
        if (line < 32 && cx < 18 && (glyph & 7) != 0) {
            ink = (cx < 3 && (glyph & 8)) || (cx > 14 && (glyph & 16)) ||
                  (cellRow < 3 && (glyph & 32)) || (cellRow > 28 && (glyph & 64)) ||
                  (cellRow > 14 && cellRow < 17 && (glyph & 128));
        }
        rgb[x * 3] = rgb[x * 3 + 1] = rgb[x * 3 + 2] = ink ? 0 : 255;
    }
}

void Put16(std::FILE* f, uint16_t v) {
    std::fwrite(&v, 2, 1, f);
}
void Put32(std::FILE* f, uint32_t v) {
    std::fwrite(&v, 4, 1, f);
}

// A baseline RGB TIFF (little-endian, uncompressed, one strip) written row by row.
void WriteTiff(const std::string& path, uint32_t rows, void (*rowOf)(uint32_t, uint8_t*)) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const uint64_t data = uint64_t(kWidth) * 3 * rows;
    const uint32_t ifd = static_cast<uint32_t>(8 + data);
    std::fwrite("II*\0", 1, 4, f);
    Put32(f, ifd);
    std::vector<uint8_t> row(kWidth * 3);
    for (uint32_t y = 0; y < rows; ++y) {
        rowOf(y, row.data());
        std::fwrite(row.data(), 1, row.size(), f);
    }
    const uint16_t entries = 10;
    const uint32_t bps = ifd + 2 + entries * 12 + 4;
    Put16(f, entries);
    const auto entry = [&](uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
        Put16(f, tag);
        Put16(f, type);
        Put32(f, count);
        Put32(f, value);
    };
    entry(256, 4, 1, kWidth);
    entry(257, 4, 1, rows);
    entry(258, 3, 3, bps);
    entry(259, 3, 1, 1);
    entry(262, 3, 1, 2);
    entry(273, 4, 1, 8);
    entry(277, 3, 1, 3);
    entry(278, 4, 1, rows);
    entry(279, 4, 1, static_cast<uint32_t>(data));
    entry(284, 3, 1, 1);
    Put32(f, 0);
    Put16(f, 8);
    Put16(f, 8);
    Put16(f, 8);
    std::fclose(f);
}

// A 24-bit BMP of the same pixels: rows stored bottom-up, each pixel blue, green, red.
void WriteBmp(const std::string& path, uint32_t rows, void (*rowOf)(uint32_t, uint8_t*)) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    const uint32_t rowBytes = (kWidth * 3 + 3) & ~3u, data = rowBytes * rows;
    std::fwrite("BM", 1, 2, f);
    Put32(f, 54 + data);
    Put32(f, 0);
    Put32(f, 54);
    Put32(f, 40);
    Put32(f, kWidth);
    Put32(f, rows);
    Put16(f, 1);
    Put16(f, 24);
    for (uint32_t v : {0u, data, 11811u, 11811u, 0u, 0u})
        Put32(f, v);
    std::vector<uint8_t> row(rowBytes);
    for (uint32_t y = rows; y-- > 0;) {
        rowOf(y, row.data());
        for (uint32_t x = 0; x < kWidth; ++x)
            std::swap(row[x * 3], row[x * 3 + 2]);
        std::fwrite(row.data(), 1, row.size(), f);
    }
    std::fclose(f);
}

ParamRecord TestPrintRecord(const std::string& image, const std::string& out, int mode) {
    ParamRecord r;
    r.OutFilePath = out;
    r.JobName = "Bench";
    r.JobTimeMode = 0;
    r.JobImpressions = 1;
    r.PrinterResolutionH = r.PrinterResolutionV = 600;
    r.PaperName = "A4";
    r.PaperOrient = 1;
    r.MarginTop = r.MarginBottom = r.MarginLeft = r.MarginRight = 0;
    ImageBlock b;
    b.ColorSpace = 2;
    b.NumOfPlanes = 3;
    b.CompressionMode = mode;
    b.PixelDepthR = b.PixelDepthG = b.PixelDepthB = 8;
    b.GraphicResolutionH = b.GraphicResolutionV = 300;
    b.ImageFileRGB = image;
    b.DataFormat = 3000 + mode;
    r.ImageBlocks.push_back(b);
    return r;
}

void RunJob(const std::string& image, const std::string& out, int mode) {
    JobLog log(nullptr, nullptr);
    PosixJobFiles files;
    if (JobPipeline_WriteJob(TestPrintRecord(image, out, mode), log, files) != 0)
        std::fprintf(stderr, "the job of %s failed\n", image.c_str());
}

// The planes of the image in memory, as fills of 300 rows of raster buffers.
struct Fills {
    std::vector<std::vector<RasterBuffer>> sets; // [fill][plane]
    explicit Fills(const std::string& tiff) {
        auto image = QZTiff_New(tiff);
        for (;;) {
            std::vector<RasterBuffer> set(3);
            for (RasterBuffer& b : set)
                RasterBuffer_Allocate(b, 8, kWidth);
            const int n = Image_ReadRgbBlock(*image, &set[0], &set[1], &set[2]);
            if (n < 1)
                break;
            for (RasterBuffer& b : set)
                b.bottom = n;
            sets.push_back(std::move(set));
        }
    }
};

// The row transfer alone, from the buffers in memory into a job file.
void Encode(Fills& fills, int dataFormat, const std::string& out) {
    QrvaJobItems items;
    items.JobImpressions = 1;
    items.JobTimeMode = 0;
    items.OutFilePath = out;
    QRVA_SetupJobAttributes(items, 0);
    VelaRowSettings settings;
    settings.dataFormat = dataFormat;
    settings.numOfPlanes = dataFormat / 1000 == 10 ? 1 : 3;
    settings.printableWidth = kWidth;
    VELA_BeginRowTransfer(settings);
    for (size_t k = 0; k < fills.sets.size(); ++k) {
        PlaneList planes;
        for (RasterBuffer& b : fills.sets[k])
            planes.push_back({&b, 8});
        if (k == 0)
            VELA_AllocRowBuffers(planes, dataFormat);
        VELA_SendRows(planes, fills.sets[k][0].bottom, dataFormat);
    }
    VELA_FreeRowBuffers(dataFormat);
    QRVA_FinishJob();
    QRVA_CloseJob();
}

// libtiff writing the planes PackBits-compressed, planar, 8-bit, in strips of 32 rows.
void LibtiffWrite(const Fills* fills, const std::string& in, const std::string& out) {
    TIFF* o = TIFFOpen(out.c_str(), "w");
    TIFFSetField(o, TIFFTAG_IMAGEWIDTH, kWidth);
    TIFFSetField(o, TIFFTAG_IMAGELENGTH, kRows);
    TIFFSetField(o, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(o, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(o, TIFFTAG_PLANARCONFIG, PLANARCONFIG_SEPARATE);
    TIFFSetField(o, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(o, TIFFTAG_COMPRESSION, COMPRESSION_PACKBITS);
    const uint32_t stripRows = 32;
    TIFFSetField(o, TIFFTAG_ROWSPERSTRIP, stripRows);
    const uint32_t strips = (kRows + stripRows - 1) / stripRows;
    std::vector<uint8_t> plane[3];
    for (auto& p : plane)
        p.resize(size_t(kWidth) * stripRows);
    TIFF* i = in.empty() ? nullptr : TIFFOpen(in.c_str(), "r");
    std::vector<uint8_t> scan(size_t(kWidth) * 3);
    for (uint32_t s = 0; s < strips; ++s) {
        const uint32_t first = s * stripRows, n = std::min(stripRows, kRows - first);
        for (uint32_t r = 0; r < n; ++r) {
            const uint32_t y = first + r;
            if (i) {
                TIFFReadScanline(i, scan.data(), y, 0);
                for (uint32_t x = 0; x < kWidth; ++x)
                    for (int c = 0; c < 3; ++c)
                        plane[c][size_t(r) * kWidth + x] = scan[x * 3 + c];
            } else {
                for (int c = 0; c < 3; ++c)
                    std::memcpy(&plane[c][size_t(r) * kWidth],
                                fills->sets[y / kRasterRows][c].Row(y % kRasterRows), kWidth);
            }
        }
        for (int c = 0; c < 3; ++c)
            TIFFWriteEncodedStrip(o, c * strips + s, plane[c].data(), tmsize_t(n) * kWidth);
    }
    if (i)
        TIFFClose(i);
    TIFFClose(o);
}

// The whole file read in chunks, as a program that only reads it would.
void PlainRead(const std::string& path) {
    static std::vector<uint8_t> chunk(1 << 20);
    std::FILE* f = std::fopen(path.c_str(), "rb");
    unsigned sum = 0;
    size_t n;
    while ((n = std::fread(chunk.data(), 1, chunk.size(), f)) > 0)
        sum += chunk[n - 1];
    std::fclose(f);
    if (sum == 1)
        std::puts("");
}

// The same read, and `bytes` bytes written in chunks to a new file.
void PlainReadWrite(const std::string& in, const std::string& out, uint64_t bytes) {
    PlainRead(in);
    static std::vector<uint8_t> chunk(1 << 20, 0x5A);
    std::FILE* f = std::fopen(out.c_str(), "wb");
    for (uint64_t left = bytes; left > 0;) {
        const size_t n = static_cast<size_t>(std::min<uint64_t>(left, chunk.size()));
        std::fwrite(chunk.data(), 1, n, f);
        left -= n;
    }
    std::fclose(f);
}

// The reader filling raster buffers it is given, fill after fill, as a block's images do.
void ReadImage(const std::string& path, std::vector<RasterBuffer>& set) {
    auto image = Image_OpenByExtension(path);
    while (Image_ReadRgbBlock(*image, &set[0], &set[1], &set[2]) > 0) {
    }
}

// A test print's parameter file, like the wizard's, of one RGB image block in mode 256.
void WriteParamFile(const std::string& path, const std::string& image, const std::string& out) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fprintf(f,
                 "[Global]\nOutFilePath=\"%s\"\n\n[QRVA]\nVersion=2\nJobName=\"Bench\"\n\n"
                 "[VELA]\nPrinterResolutionH=300\nPrinterResolutionV=300\nPaperName=\"CUSTOM\"\n"
                 "PaperSizeInDeciMilliMeterH=7000\nPaperSizeInDeciMilliMeterV=2600\n"
                 "MarginTop=0\nMarginBottom=0\nMarginLeft=0\nMarginRight=0\n\n"
                 "[Image]\nStartingPositionX=0\nStartingPositionY=0\nImageFileRGB=\"%s\"\n"
                 "ColorSpace=2\nNumOfPlanes=3\n"
                 "CompressionMode=vela_id_val_compression_packbits_seedrow\n"
                 "PixelDepthR=8\nPixelDepthG=8\nPixelDepthB=8\n"
                 "GraphicResolutionH=300\nGraphicResolutionV=300\n",
                 out.c_str(), image.c_str());
    std::fclose(f);
}

int MakeJob(const std::string& paramFile) {
    JobLog log(nullptr, nullptr);
    PosixJobFiles files;
    return JobPipeline_MakeJob(paramFile, log, files);
}

uint64_t FileSize(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size < 0 ? 0 : static_cast<uint64_t>(size);
}

// This process's peak resident memory (KiB): the high-water mark of its own memory, which
// starts afresh with the program.
long OwnPeakMemory() {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    char line[256];
    long peak = -1;
    while (f && std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &peak) == 1)
            break;
    if (f)
        std::fclose(f);
    return peak;
}

// The peak memory (KiB) of a whole job run by a fresh process of this program.
long PeakMemory(const std::string& image, const std::string& out) {
    const std::string command =
        "/proc/" + std::to_string(getpid()) + "/exe --job '" + image + "' '" + out + "'";
    std::FILE* child = popen(command.c_str(), "r");
    long peak = -1;
    if (child) {
        if (std::fscanf(child, "%ld", &peak) != 1)
            peak = -1;
        pclose(child);
    }
    return peak;
}

const char* Verdict(bool met) {
    return met ? "met" : "NOT MET";
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--job") {
        RunJob(argv[2], argv[3], 256);
        std::printf("%ld\n", OwnPeakMemory());
        return 0;
    }
    const std::string dir = argc > 1 ? std::string(argv[1]) + "/" : std::string("./");
    const std::string photo = dir + "photo-3000.tif", caption = dir + "caption-3000.tif",
                      tall = dir + "photo-12000.tif", out = dir + "job.prn",
                      ref = dir + "libtiff.tif", bmp = dir + "photo-3000.bmp";
    std::printf("writing the images (%u x %u RGB)...\n", kWidth, kRows);
    WriteTiff(photo, kRows, PhotoRow);
    WriteTiff(caption, kRows, CaptionRow);
    WriteTiff(tall, kRows * 4, PhotoRow);
    WriteBmp(bmp, kRows, PhotoRow);
    const double mb = double(kWidth) * kRows * 3 / 1e6;
    const auto rate = [&](double s) { return mb / s; };

    std::printf("\nimage input (%.0f MB files), each reader against a plain read of its file\n",
                mb);
    std::vector<RasterBuffer> set(3);
    for (RasterBuffer& b : set)
        RasterBuffer_Allocate(b, 8, kWidth);
    const std::vector<double> in = Turns({[&] { PlainRead(photo); }, [&] { ReadImage(photo, set); },
                                          [&] { PlainRead(bmp); }, [&] { ReadImage(bmp, set); }});
    std::printf("  plain read of the TIFF  %8.0f MB/s\n", rate(in[0]));
    std::printf("  TIFF into raster rows   %8.0f MB/s   %.2fx the plain read (goal >= 0.5: %s)\n",
                rate(in[1]), in[0] / in[1], Verdict(in[0] / in[1] >= 0.5));
    std::printf("  plain read of the BMP   %8.0f MB/s\n", rate(in[2]));
    std::printf("  BMP into raster rows    %8.0f MB/s   %.2fx the plain read (goal >= 0.8: %s)\n",
                rate(in[3]), in[2] / in[3], Verdict(in[2] / in[3] >= 0.8));

    std::printf("\nthe whole generator, parameter file to job file (photo, mode 256)\n");
    // The generator resolves names the Windows way: a name without a folder becomes
    // ".\\name", which here is the name of a file in the current folder.
    if (chdir(dir.c_str()) != 0 || symlink("photo-3000.tif", ".\\photo-3000.tif") != 0)
        std::fprintf(stderr, "cannot set up the parameter file's folder\n");
    WriteParamFile("bench.cfg", "photo-3000.tif", "bench.prn");
    const std::string job = ".\\bench.prn";
    if (MakeJob("bench.cfg") != 0)
        std::fprintf(stderr, "the job of bench.cfg failed\n");
    const uint64_t jobBytes = FileSize(job);
    const std::vector<double> whole =
        Turns({[&] { PlainReadWrite(photo, ref, jobBytes); }, [&] { MakeJob("bench.cfg"); }});
    std::printf("  plain read + write      %8.0f MB/s   (%.0f MB in, %.0f MB out)\n",
                rate(whole[0]), mb, jobBytes / 1e6);
    std::printf("  generator               %8.0f MB/s   %.2fx the plain read + write "
                "(goal <= 2: %s)\n",
                rate(whole[1]), whole[1] / whole[0], Verdict(whole[1] <= 2 * whole[0]));
    std::remove(job.c_str());
    std::remove(".\\photo-3000.tif");

    for (const std::string* image : {&photo, &caption}) {
        const bool isPhoto = image == &photo;
        std::printf("\n%s: the row transfer from raster buffers into a job file\n",
                    isPhoto ? "photo" : "caption");
        Fills fills(*image);
        const int modes[4] = {2, 3, 128, 256};
        std::vector<std::function<void()>> bodies = {[&] { LibtiffWrite(&fills, "", ref); }};
        for (int mode : modes)
            bodies.push_back([&, mode] { Encode(fills, 3000 + mode, out); });
        bodies.push_back([&] { Encode(fills, 10002, out); });
        const std::vector<double> t = Turns(bodies);
        const double libtiff = t[0], group10 = t[5];
        const double* times = &t[1];
        std::printf("  libtiff PackBits, planar      %8.0f MB/s\n", rate(libtiff));
        for (int k = 0; k < 4; ++k)
            std::printf("  mode %-3d                      %8.0f MB/s   %.2fx libtiff\n", modes[k],
                        rate(times[k]), libtiff / times[k]);
        std::printf("  pixel-interleaved, mode 2     %8.0f MB/s   %.2fx libtiff\n", rate(group10),
                    libtiff / group10);
        const double packBitsGoal = isPhoto ? 4.0 : 1.2;
        std::printf("  mode 256 %.2fx mode 2 (goal >= 0.9: %s)\n", times[0] / times[3],
                    Verdict(times[0] / times[3] >= 0.9));
        std::printf("  goal PackBits >= %.1fx libtiff: %s; interleaved within 1.5x of rows: %s\n",
                    packBitsGoal, Verdict(libtiff / times[0] >= packBitsGoal),
                    Verdict(group10 <= 1.5 * times[0]));

        std::printf("%s: whole jobs from the TIFF file\n", isPhoto ? "photo" : "caption");
        const std::vector<double> jobs =
            Turns({[&] { LibtiffWrite(nullptr, *image, ref); }, [&] { RunJob(*image, out, 2); },
                   [&] { RunJob(*image, out, 128); }});
        std::printf("  libtiff read + PackBits write %8.0f MB/s\n", rate(jobs[0]));
        for (int k : {1, 2})
            std::printf("  job in mode %-3d               %8.0f MB/s   %.2fx libtiff\n",
                        k == 1 ? 2 : 128, rate(jobs[k]), jobs[0] / jobs[k]);
    }

    std::printf("\npeak memory of a whole job (mode 256)\n");
    const long small = PeakMemory(photo, out), large = PeakMemory(tall, out);
    std::printf(
        "  3,000 rows   %8ld KiB\n  12,000 rows  %8ld KiB   %.3fx (goal within 10 %%: %s)\n", small,
        large, double(large) / small, Verdict(std::abs(double(large) / small - 1.0) <= 0.10));
    std::remove(out.c_str());
    std::remove(ref.c_str());
    return 0;
}
