// A Windows BMP file given to the job-data generator.
#include "fuzz/QrvaImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    auto bmp = QZWindowsBMP_FromBytes("image.bmp", std::vector<uint8_t>(data + 1, data + size));
    if (bmp)
        ReadImageBlocks(*bmp, data[0]);
    return 0;
}
