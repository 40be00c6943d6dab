// A TIFF file given to the job-data generator.
#include "fuzz/QrvaImageFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    return FuzzImageFile(data, size, "image.tif", QZTiff_FromBytes);
}
