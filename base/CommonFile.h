// CCommonFile: the thin file class of the media-file code that reads and writes byte by byte
// (the archive writer derives from it), over a C runtime file descriptor, with the runtime's
// text mode when modeBinary is not given. Failures come back as results; nothing throws.
#pragma once

class CCommonFile {
public:
    // Open flag words, combined with OR. Neither modeCreate nor modeWrite truncates: a shorter
    // new content leaves the old tail unless modeTruncate is given too.
    enum {
        modeRead = 1, // read-only, the runtime's default
        modeCreate = 2,
        modeReadWrite = 4,
        modeWrite = 8,
        modeTruncate = 16,
        modeBinary = 64, // without it: CR LF translated, Ctrl-Z ends reading
    };

    CCommonFile() = default;
    CCommonFile(const CCommonFile&) = delete;
    CCommonFile& operator=(const CCommonFile&) = delete;
    virtual ~CCommonFile();

    // False, with the object unchanged, when the file cannot be opened. A file that was open
    // before is closed once the new one is open.
    bool Open(const char* path, unsigned flags);
    void Close();
    bool IsOpen() const { return descriptor_ >= 0; }
    const char* GetFilePath() const { return path_; }

    // Bytes moved, -1 on an I/O error, 0 when the file is not open.
    int Read(void* buffer, unsigned count);
    int Write(const void* data, unsigned count);
    // origin: 0 from the beginning, 1 from the current position, 2 from the end.
    bool Seek(long offset, int origin);
    void SeekToBegin();
    // Length of the open file; 0 when not open, -1 when it cannot be found or exceeds an int.
    int GetLength();
    // Size the file system reports for the stored path; 0 without a path or when the query
    // fails, -1 when it exceeds an int.
    int GetFileSize() const;

private:
    char* path_ = nullptr;
    int descriptor_ = -1;
};

// Deletes the named file when a name is given; whether it worked is not reported.
void RemoveFileIfNamed(const char* path);
