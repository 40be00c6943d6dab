// The file side of import, replace and export: the files are mapped read-only, and the new
// file goes through a temporary file that replaces the target only when it is complete.
#include "mediadata/clip/ClipFileIo.h"
#include "mediadata/clip/ClipTransfer.h"

namespace {

// A sink that holds back nothing: a refused check writes no byte, so the temporary file is
// made only when the first byte comes.
class LazyOutput : public ClipByteSink {
public:
    explicit LazyOutput(const char* target) : target_(target) {}
    bool Write(const uint8_t* data, size_t size) override {
        if (!opened_) {
            opened_ = true;
            ok_ = out_.Open(target_);
        }
        return ok_ && out_.Write(data, size);
    }
    bool Commit() { return opened_ && ok_ && out_.Commit(); }

private:
    const char* target_;
    ReplacementOutput out_;
    bool opened_ = false, ok_ = false;
};

int16_t Transfer(ClipTransferKind kind, const char* targetPath, const char* sourcePath) {
    if (!ClipPathUsable(targetPath) || !ClipPathUsable(sourcePath))
        return 0;
    MappedFile target, source;
    if (!target.Open(targetPath) || !source.Open(sourcePath))
        return 0;
    LazyOutput out(targetPath);
    int16_t result = ClipTransferMedia(kind, {target.Data(), target.Size()},
                                       {source.Data(), source.Size()}, out);
    if (result != 1)
        return result; // the temporary file, if any, goes with out
    target.Close();
    source.Close();
    return out.Commit() ? 1 : 0;
}

} // namespace

int16_t CLIP_ImportMedia(const char* targetPath, const char* sourcePath) {
    return Transfer(ClipTransferKind::Import, targetPath, sourcePath);
}

int16_t CLIP_ReplaceMedia(const char* targetPath, const char* sourcePath) {
    return Transfer(ClipTransferKind::Replace, targetPath, sourcePath);
}

int16_t CLIP_ExportMedia(const char* sourcePath, uint16_t mediaId, const char* targetPath) {
    if (!ClipPathUsable(sourcePath) || !ClipPathUsable(targetPath))
        return 0;
    MappedFile source;
    if (!source.Open(sourcePath))
        return 0;
    LazyOutput out(targetPath);
    if (ClipExportMediaData({source.Data(), source.Size()}, mediaId, out) != 1)
        return 0;
    source.Close();
    return out.Commit() ? 1 : 0;
}
