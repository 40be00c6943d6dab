// RGB to CMYK through a 17-point grid, 8-bit samples in and out: the colour-table objects
// (flags 0 and 0x04) against LittleCMS 2 doing the same transform in the same run, on a
// random and a smooth image. Prints pixels per second, the ratio (ours / LittleCMS; above
// 1.0 is faster) and the largest difference between the two outputs.
#include "colour/ByteOrder.h"
#include "colour/ColorLut.h"

#include <lcms2.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// MakeNodes divides its grid indices by a literal 16.0, which is kPoints - 1, so a change here
// must be made there too.
constexpr int kPoints = 17;
// MakeNodes pushes four values a node and TYPE_CMYK_8 packs four bytes a pixel; both have to agree
// with this count.
constexpr int kOutputs = 4;
constexpr uint32_t kWidth = 4096;
constexpr uint32_t kHeight = 2560; // 10,485,760 pixels
constexpr int kRuns = 5;

// A smooth, not linear, RGB to CMYK separation with a little grey-component replacement.
std::vector<uint16_t> MakeNodes() {
    // The first channel varies slowest and the last fastest, the order both table builders rely
    // on. The result holds 17 x 17 x 17 nodes of 4 values, 19,652 in all.
    std::vector<uint16_t> nodes;
    for (int a = 0; a < kPoints; ++a)
        for (int b = 0; b < kPoints; ++b)
            for (int c = 0; c < kPoints; ++c) {
                const double r = a / 16.0, g = b / 16.0, bl = c / 16.0;
                // Black follows the darkest ink level common to all three channels and reaches at
                // most 0.8. For r = g = bl = 0 it is 0.8, stored as 52428; for white it is 0.
                const double k = std::pow(1.0 - std::max({r, g, bl}), 1.6) * 0.8;
                const double cmy[3] = {1.0 - r, 1.0 - g, 1.0 - bl};
                for (double v : cmy) {
                    // Takes the black share out of each ink and rescales the rest to 0..1. For
                    // black input, (1 - 0.8) / 0.2 gives full ink again, up to the tiny term in
                    // the divisor.
                    const double s = std::clamp((v - k) / (1.0 - k + 1e-9), 0.0, 1.0);
                    nodes.push_back(static_cast<uint16_t>(std::pow(s, 0.9) * 65535.0 + 0.5));
                }
                nodes.push_back(static_cast<uint16_t>(k * 65535.0 + 0.5));
            }
    return nodes;
}

std::string MakeCsc2(const std::vector<uint16_t>& nodes) {
    // The size of the string becomes the size of the block, so each field must be appended exactly
    // once and in this order: 12 bytes of header, 102 of axis positions and 39,304 of nodes,
    // 39,418 in all.
    std::string t = "csc20010";
    t += static_cast<char>(3);
    t += static_cast<char>(kOutputs);
    t += static_cast<char>(kPoints);
    t += static_cast<char>(0);
    uint8_t be[2];
    auto put = [&](uint16_t v) {
        StoreBE16(be, v);
        t.append(reinterpret_cast<const char*>(be), 2);
    };
    // Each axis gets the same evenly spaced positions, from 0 through 4096 for k = 1 to 65535 for
    // k = 16, matching the even spacing of the LittleCMS grid.
    for (int axis = 0; axis < 3; ++axis)
        for (int k = 0; k < kPoints; ++k)
            put(static_cast<uint16_t>(k * 65535.0 / (kPoints - 1) + 0.5));
    for (uint16_t v : nodes)
        put(v);
    return t;
}

cmsHTRANSFORM MakeLittleCms(const std::vector<uint16_t>& nodes) {
    // A device link held in memory, whose only content is the grid, so no other colour conversion
    // enters the comparison.
    cmsHPROFILE link = cmsCreateProfilePlaceholder(nullptr);
    cmsSetProfileVersion(link, 4.3);
    cmsSetDeviceClass(link, cmsSigLinkClass);
    cmsSetColorSpace(link, cmsSigRgbData);
    cmsSetPCS(link, cmsSigCmykData);
    cmsPipeline* pipeline = cmsPipelineAlloc(nullptr, 3, kOutputs);
    cmsStage* clut = cmsStageAllocCLut16bit(nullptr, kPoints, 3, kOutputs, nodes.data());
    // The pipeline owns the stage from here on, and freeing the pipeline frees both; cmsWriteTag
    // keeps a copy of its own.
    cmsPipelineInsertStage(pipeline, cmsAT_BEGIN, clut);
    cmsWriteTag(link, cmsSigAToB0Tag, pipeline);
    cmsPipelineFree(pipeline);
    // A link already joins input to output, so there is no second profile. The flag asks for 17
    // points in case LittleCMS resamples the grid.
    cmsHTRANSFORM x = cmsCreateTransform(link, TYPE_RGB_8, nullptr, TYPE_CMYK_8, INTENT_PERCEPTUAL,
                                         cmsFLAGS_GRIDPOINTS(kPoints));
    cmsCloseProfile(link);
    return x;
}

std::vector<uint8_t> RandomImage() {
    std::vector<uint8_t> image(static_cast<size_t>(kWidth) * kHeight * 3);
    // A fixed seed gives the same image in every run. The state must not be zero, because the
    // shifts and XORs would then yield zero for ever.
    uint64_t s = 0x9E3779B97F4A7C15ull;
    for (uint8_t& v : image) {
        s ^= s << 13;
        s ^= s >> 7;
        s ^= s << 17;
        v = static_cast<uint8_t>(s >> 24);
    }
    return image;
}

// Gradients in all three channels, as a photograph's sky or a vignette would be.
std::vector<uint8_t> SmoothImage() {
    std::vector<uint8_t> image;
    image.reserve(static_cast<size_t>(kWidth) * kHeight * 3);
    for (uint32_t y = 0; y < kHeight; ++y)
        for (uint32_t x = 0; x < kWidth; ++x) {
            image.push_back(static_cast<uint8_t>(x * 255 / (kWidth - 1)));
            image.push_back(static_cast<uint8_t>(y * 255 / (kHeight - 1)));
            // The divisor is the largest x + y, 4095 + 2559 = 6654, so the last pixel reaches
            // exactly 255.
            image.push_back(static_cast<uint8_t>((x + y) * 255 / (kWidth + kHeight - 2)));
        }
    return image;
}

template <class F> double Seconds(F run) {
    const auto start = std::chrono::steady_clock::now();
    run();
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    return took.count();
}

} // namespace

int main() {
    const std::vector<uint16_t> nodes = MakeNodes();
    std::string table = MakeCsc2(nodes);
    // The block points into the string, which must stay alive and unchanged while objects are
    // created from it.
    DataBlock block{static_cast<uint32_t>(table.size()), reinterpret_cast<uint8_t*>(table.data())};
    cmsHTRANSFORM reference = MakeLittleCms(nodes);
    if (!reference) {
        std::fprintf(stderr, "LittleCMS refused the transform\n");
        return 1;
    }
    const uint32_t pixels = kWidth * kHeight;
    struct Image {
        const char* name;
        std::vector<uint8_t> data;
    } images[] = {{"random", RandomImage()}, {"smooth", SmoothImage()}};
    std::vector<uint8_t> ours(static_cast<size_t>(pixels) * kOutputs);
    std::vector<uint8_t> theirs(ours.size());

    std::printf("RGB -> CMYK, 8-bit samples, %d-point grid, %u pixels, best of %d runs\n", kPoints,
                pixels, kRuns);
    bool allFaster = true;
    for (const Image& image : images) {
        for (uint32_t flags : {0u, 0x04u}) {
            // The first call, without a buffer, returns the size needed, and the second fills the
            // buffer. Creation lies outside the timed part.
            std::vector<uint8_t> object(Csc2LutCreate(&block, flags, nullptr));
            if (object.empty() || Csc2LutCreate(&block, flags, object.data()) != object.size()) {
                std::fprintf(stderr, "the table was refused\n");
                return 1;
            }
            // Taken in turns, so that a change in the machine's load hits both alike.
            double lcms = 1e30, mine = 1e30;
            for (int run = 0; run < kRuns; ++run) {
                lcms = std::min(lcms, Seconds([&] {
                                    cmsDoTransform(reference, image.data.data(), theirs.data(),
                                                   pixels);
                                }));
                mine = std::min(mine, Seconds([&] {
                                    Csc2LutConvert(object.data(), image.data.data(), pixels,
                                                   ours.data());
                                }));
            }
            // Compares the outputs of the last run. The samples are widened to int so that 3
            // against 5 counts as 2 and does not wrap.
            int largest = 0;
            for (size_t i = 0; i < ours.size(); ++i)
                largest = std::max(largest, std::abs(int(ours[i]) - int(theirs[i])));
            // Both times cover the same pixels, so their quotient is the ratio of speeds: 0.10 s
            // against 0.05 s gives 2.0.
            const double ratio = lcms / mine;
            allFaster = allFaster && ratio >= 1.0;
            std::printf("%-6s flags 0x%02X: %7.1f Mpixel/s, LittleCMS %7.1f Mpixel/s, ratio %.2fx, "
                        "largest difference %d\n",
                        image.name, flags, pixels / mine / 1e6, pixels / lcms / 1e6, ratio,
                        largest);
        }
    }
    cmsDeleteTransform(reference);
    std::printf("%s\n", allFaster ? "goal met: at least 1.0x LittleCMS on every image"
                                  : "goal missed: below 1.0x LittleCMS on some image");
    // A missed goal is only printed; exit code 1 is kept for a refused transform or table.
    return 0;
}
