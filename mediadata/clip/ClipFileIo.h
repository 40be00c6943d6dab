// The file side the CLIP library shares: a file mapped read-only (shared for reading only),
// so the byte-level cores see whole files as spans while only the pages they touch come from
// disk; and the output of a CLIP writer, a temporary file beside the target that replaces it
// only when everything was written (mediadata/FileReplace.h).
#pragma once

#include "classlib/CString.h"
#include "mediadata/clip/ClipSink.h"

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
