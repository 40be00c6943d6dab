// The CLIP load from the parts of its files alone (parts: the clip data, its base ".med"), as
// the file side reads them: of each file only the head and the ranges CLIP_LoadRanges names
// (for the base, its header and those of its clip section) are there, in memory whose other
// pages cannot be read and whose other bytes of the pages read are not the file's. The image
// built from them must be the one built from the whole bytes, byte for byte.
#include "base/ByteReader.h"
#include "fuzz/FuzzParts.h"
#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/MedFileHeader.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// A file's size of memory in which only the parts read hold its bytes.
class PartsOnly {
public:
    PartsOnly(const uint8_t* file, size_t size) : file_(file), size_(size) {
        page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        mapped_ = (size + page_ - 1) / page_ * page_;
        if (mapped_) {
            void* p = mmap(nullptr, mapped_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
            if (p == MAP_FAILED)
                std::abort();
            base_ = static_cast<uint8_t*>(p);
        }
    }
    ~PartsOnly() {
        if (base_)
            munmap(base_, mapped_);
    }
    PartsOnly(const PartsOnly&) = delete;
    PartsOnly& operator=(const PartsOnly&) = delete;

    // The bytes of the range inside the file, as FileParts::Read takes them.
    void Read(uint64_t offset, uint64_t size) {
        if (offset >= size_ || size == 0)
            return;
        const uint64_t end = size > size_ - offset ? size_ : offset + size;
        const size_t from = static_cast<size_t>(offset) / page_ * page_;
        const size_t to = (static_cast<size_t>(end) + page_ - 1) / page_ * page_;
        for (size_t at = from; at < to; at += page_) {
            if (readable_.size() <= at / page_)
                readable_.resize(at / page_ + 1, false);
            if (readable_[at / page_])
                continue;
            if (mprotect(base_ + at, page_, PROT_READ | PROT_WRITE) != 0)
                std::abort();
            std::memset(base_ + at, 0xA5, page_); // not the file's bytes
            readable_[at / page_] = true;
        }
        std::memcpy(base_ + offset, file_ + offset, static_cast<size_t>(end - offset));
    }
    // The clip data at `at`: head and directory, then its ranges (ReadLoadedParts).
    void ReadLoadedParts(uint64_t at) {
        Read(at, clip::kFirstBlock);
        if (size_ - at < clip::kFirstBlock)
            return;
        ClipByteRange ranges[kClipLoadRangesMax];
        const size_t count = CLIP_LoadRanges(file_ + at, size_ - at, ranges);
        if (count > kClipLoadRangesMax)
            std::abort();
        for (size_t i = 0; i < count; ++i)
            Read(at + ranges[i].offset, ranges[i].size);
    }
    // A base ".med": its header, then its clip section's parts (ReadBaseParts).
    void ReadBaseParts() {
        Read(0, MedFileHeader::kSize);
        if (size_ < MedFileHeader::kSize)
            return;
        const uint32_t at = LoadU32LE(file_ + MedFileHeader::kClipOffset);
        if (at < size_)
            ReadLoadedParts(at);
    }
    const uint8_t* Data() const { return base_; }

private:
    const uint8_t* file_;
    size_t size_, page_ = 0, mapped_ = 0;
    uint8_t* base_ = nullptr;
    std::vector<bool> readable_;
};

std::vector<uint8_t> Image(const ClipLoadInput& in) {
    const uint32_t need = CLIP_BuildImage(in, nullptr, 0);
    std::vector<uint8_t> bytes(need);
    if (need && CLIP_BuildImage(in, reinterpret_cast<ClipImage*>(bytes.data()), need) != need)
        std::abort();
    return bytes;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    // The file side loads no empty file.
    if (parts[0].size == 0)
        return 0;
    ClipLoadInput whole;
    whole.clip = parts[0].data;
    whole.clipSize = parts[0].size;
    whole.baseMed = parts[1].size ? parts[1].data : nullptr;
    whole.baseMedSize = parts[1].size;
    whole.clipPath = "C:\\m\\QZW1234U.cip";
    whole.basePath = whole.baseMed ? "C:\\m\\base1234.med" : "";

    PartsOnly clipParts(parts[0].data, parts[0].size), baseParts(parts[1].data, parts[1].size);
    clipParts.ReadLoadedParts(0);
    if (whole.baseMed)
        baseParts.ReadBaseParts();
    ClipLoadInput fromParts = whole;
    fromParts.clip = clipParts.Data();
    fromParts.baseMed = whole.baseMed ? baseParts.Data() : nullptr;

    if (Image(fromParts) != Image(whole))
        std::abort();
    return 0;
}
