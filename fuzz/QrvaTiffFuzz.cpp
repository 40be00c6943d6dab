// A TIFF file given to the job-data generator.
#include "fuzz/QrvaImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    auto tiff = QZTiff_FromBytes("image.tif", std::vector<uint8_t>(data + 1, data + size));
    if (tiff)
        ReadImageBlocks(*tiff, data[0]);
    return 0;
}
