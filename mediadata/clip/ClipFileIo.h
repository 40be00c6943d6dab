// The file side the CLIP library shares: a file mapped read-only (shared for reading only),
// so the byte-level cores see whole files as spans while only the pages they touch come from
// disk; the parts of a file read into an area of its size (FileParts); and the output of a CLIP
// writer, a temporary file beside the target that replaces it only when everything was written
// (mediadata/FileReplace.h).
#pragma once

#include "classlib/CString.h"
#include "mediadata/clip/ClipImage.h"
#include "mediadata/clip/ClipSink.h"

// Reads exactly size bytes at offset of an open file; false when the read fails or the file
// ends before them.
bool ReadAt(HANDLE file, uint64_t offset, void* out, uint64_t size);

class MappedFile {
public:
    MappedFile() = default;
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;
    ~MappedFile() { Close(); }

    // False for a missing or empty file (an empty file cannot be mapped and holds nothing).
    bool Open(const char* path);
    // Unmaps and closes; the file can then be replaced.
    void Close();
    const uint8_t* Data() const { return static_cast<const uint8_t*>(view_); }
    size_t Size() const { return size_; }

private:
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE mapping_ = nullptr;
    void* view_ = nullptr;
    size_t size_ = 0;
};

// The parts of a file a reader uses, read at their own offsets into an area as large as the
// file, for a reader that uses a small part of a large file: mapping the file and touching its
// pages for the first time cost more than reading those parts into pages touched before. Only
// pages read into are committed. Areas are kept from one reader to the next, so that their pages
// stay touched; a page a reader did not read into holds nothing or an earlier file's bytes, which
// is why the readers guard the parts they leave out (ClipSection::absentBlocks). What an area
// keeps after a reader is what that reader read: the pages earlier readers committed elsewhere go
// back, so files whose parts lie at other offsets do not add up. A reader that finds the kept
// areas taken has an area of its own.
class FileParts {
public:
    FileParts() = default;
    FileParts(const FileParts&) = delete;
    FileParts& operator=(const FileParts&) = delete;
    ~FileParts() { Close(); }

    // False for a missing or empty file, or when no area can be had for its size.
    bool Open(const char* path);
    // Reads the bytes of the range that lie inside the file; false when the reading fails or
    // the file ends before them (it changed since Open).
    bool Read(uint64_t offset, uint64_t size);
    void Close();
    const uint8_t* Data() const;
    size_t Size() const { return size_; }

    // The memory a reader reads into (ClipFileIo.cpp).
    struct Area;

    // The parts of a file a reader keeps track of: a load reads a header, a head and its ranges.
    static constexpr size_t kTrackedParts = kClipLoadRangesMax + 2;

private:
    // Gives back the area's pages outside the parts read since Open.
    void KeepOnlyPartsRead();

    HANDLE file_ = INVALID_HANDLE_VALUE;
    Area* area_ = nullptr;
    size_t size_ = 0;
    uint64_t read_ = 0; // bytes read since Open, for the keeping rule
    ClipByteRange parts_[kTrackedParts] = {};
    size_t partCount_ = 0;
    bool untracked_ = false; // more parts than kTrackedParts were read
};

// A temporary file that becomes the target at Commit. Until then the target is untouched;
// a writer that gives up (or fails) leaves no temporary file behind.
class ReplacementOutput : public ClipByteSink {
public:
    ReplacementOutput() = default;
    ReplacementOutput(const ReplacementOutput&) = delete;
    ReplacementOutput& operator=(const ReplacementOutput&) = delete;
    ~ReplacementOutput() override { Discard(); }

    bool Open(const char* targetPath);
    bool Write(const uint8_t* data, size_t size) override;
    // Closes the temporary file and moves it over the target; false when either fails, the
    // target then being as it was. Mapped views of the target must be closed first.
    bool Commit();
    void Discard();

private:
    CString target_, temp_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
};
