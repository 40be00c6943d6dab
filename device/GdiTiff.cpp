/*
 * Turns image files into uncompressed 24-bit TIFFs and reports their size, pixel format and
 * compression. A path passes through LoadedImage, whose Measure yields pixels and a usable
 * resolution; ScaledSide or SideCm then makes target pixels or centimetres of them, and a refusal
 * at either stage ends the call with 0 or false. The calls that load an image need a living
 * CGdi_Tiff, because its constructor starts the GDI+ session they run in. IsUncompressedTiff works
 * without one, since it reads the file's bytes through stdio.
 */
#include "device/GdiTiff.h"

#include "classlib/CString.h"

// The program is built lean; GDI+ needs the COM property types.
#include <objidl.h>

#include <gdiplus.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <memory>
#include <new>

using namespace Gdiplus;
using namespace Gdiplus::DllExports;

// 0 means that no session is running; the destructor relies on this.
ULONG_PTR CGdi_Tiff::s_token = 0;

namespace {

constexpr double kDefaultDpi = 72.0;
constexpr double kCmPerInch = 2.54;
constexpr uint16_t kTiffTagCompression = 259;

// An image loaded by GDI+, disposed of with the object.
class LoadedImage {
public:
    explicit LoadedImage(const char* path) {
        // GDI+ takes wide paths, so the narrow one is converted. A null or empty path loads
        // nothing, and after a failed load the pointer is null again, which the destructor and
        // get() test for.
        if (path && *path && GdipLoadImageFromFile(CStringW(path), &image_) != Ok)
            image_ = nullptr;
    }
    ~LoadedImage() {
        if (image_)
            GdipDisposeImage(image_);
    }
    // A copy would dispose of the same GDI+ image twice.
    LoadedImage(const LoadedImage&) = delete;
    LoadedImage& operator=(const LoadedImage&) = delete;
    GpImage* get() const { return image_; }

    // Pixels and dots per inch of both sides; a resolution of 0 is 72 dpi, a negative or
    // undefined one is refused.
    bool Measure(UINT& width, UINT& height, double& xDpi, double& yDpi) const {
        // The outputs are filled one after another, so after false some may be set and others not;
        // use them only after true.
        REAL x = 0, y = 0;
        if (!image_ || GdipGetImageWidth(image_, &width) != Ok ||
            GdipGetImageHeight(image_, &height) != Ok ||
            GdipGetImageHorizontalResolution(image_, &x) != Ok ||
            GdipGetImageVerticalResolution(image_, &y) != Ok)
            return false;
        return UsableDpi(x, &xDpi) && UsableDpi(y, &yDpi);
    }

private:
    GpImage* image_ = nullptr;
};

} // namespace

bool UsableDpi(double reported, double* dpi) {
    // A NaN is not equal to 0, so it passes through here and is refused by the isfinite test.
    const double value = reported == 0 ? kDefaultDpi : reported;
    const bool usable = std::isfinite(value) && value > 0;
    if (dpi)
        *dpi = usable ? value : 0;
    return usable;
}

int ScaledSide(uint32_t pixels, int targetDpi, double sourceDpi) {
    // Written as a negation so that a NaN resolution is refused too.
    if (targetDpi <= 0 || !(sourceDpi > 0))
        return 0;
    // 1001 pixels at 600 dpi taken to 300 dpi give 500.5, so 500.
    const double side = std::trunc(static_cast<double>(pixels) * (targetDpi / sourceDpi));
    // Checked before the cast, because converting a double beyond the int range is undefined. One
    // pixel taken from 600 to 300 dpi truncates to 0 and is refused.
    if (!std::isfinite(side) || side < 1 || side > INT_MAX)
        return 0;
    return static_cast<int>(side);
}

bool SideCm(uint32_t pixels, double dpi, double* cm) {
    // 600 pixels at 300 dpi are 2 inches, so 5.08 cm.
    double value = dpi > 0 ? pixels / dpi * kCmPerInch : 0;
    const bool fits = dpi > 0 && std::isfinite(value) && value <= kMaxImageSideCm;
    if (cm)
        *cm = fits ? value : 0;
    return fits;
}

CGdi_Tiff::CGdi_Tiff() {
    GdiplusStartupInput input; // version 1, no debug callback, nothing suppressed
    // A token of 0 after a failed start keeps the destructor from shutting down a session that
    // does not exist.
    if (GdiplusStartup(&s_token, &input, nullptr) != Ok)
        s_token = 0;
}

CGdi_Tiff::~CGdi_Tiff() {
    if (s_token)
        GdiplusShutdown(s_token);
    s_token = 0;
}

int CGdi_Tiff::SaveImageAsTiff(int xDpi, int yDpi, const char* sourcePath, const char* targetPath) {
    if (!sourcePath || !targetPath || ::GetFileAttributesA(sourcePath) == INVALID_FILE_ATTRIBUTES)
        return 0;
    if (xDpi <= 0 || yDpi <= 0)
        return 0;
    LoadedImage source(sourcePath);
    UINT width = 0, height = 0;
    double sourceX = 0, sourceY = 0;
    if (!source.Measure(width, height, sourceX, sourceY))
        return 0;
    const int targetWidth = ScaledSide(width, xDpi, sourceX);
    const int targetHeight = ScaledSide(height, yDpi, sourceY);
    if (targetWidth == 0 || targetHeight == 0)
        return 0;
    CLSID encoder;
    // Looked up before the bitmap is made, so a missing encoder leaves nothing to release.
    if (GetEncoderClsid(L"image/tiff", &encoder) < 0)
        return 0;

    // Drawn into a 24-bit bitmap: the TIFF encoder writes the samples the bitmap has (it does
    // not take the colour depth it is asked for), and the generator reads three samples.
    GpBitmap* bitmap = nullptr;
    // With a null pixel pointer and stride 0, GDI+ allocates the pixels itself.
    if (GdipCreateBitmapFromScan0(targetWidth, targetHeight, 0, PixelFormat24bppRGB, nullptr,
                                  &bitmap) != Ok)
        return 0;
    // The bitmap carries the target resolution, which keeps the size in inches: 1000 pixels at 300
    // dpi become 2000 at 600 dpi.
    bool drawn =
        GdipBitmapSetResolution(bitmap, static_cast<REAL>(xDpi), static_cast<REAL>(yDpi)) == Ok;
    GpGraphics* graphics = nullptr;
    drawn = drawn && GdipGetImageGraphicsContext(bitmap, &graphics) == Ok;
    // Tested apart from drawn, so a context that was obtained is released even when the drawing
    // fails, and before the bitmap is saved and disposed of.
    if (graphics) {
        drawn = drawn &&
                GdipDrawImageRectI(graphics, source.get(), 0, 0, targetWidth, targetHeight) == Ok;
        GdipDeleteGraphics(graphics);
    }
    bool saved = false;
    if (drawn) {
        // The parameters hold the addresses of these values, so they must live until the save
        // returns.
        ULONG quality = 100, depth = 24, compression = EncoderValueCompressionNone;
        // EncoderParameters holds one parameter; the other two follow it in the same block.
        struct {
            UINT Count;
            EncoderParameter Parameter[3];
        } parameters = {3,
                        {{EncoderQuality, 1, EncoderParameterValueTypeLong, &quality},
                         {EncoderColorDepth, 1, EncoderParameterValueTypeLong, &depth},
                         {EncoderCompression, 1, EncoderParameterValueTypeLong, &compression}}};
        saved = GdipSaveImageToFile(bitmap, CStringW(targetPath), &encoder,
                                    reinterpret_cast<EncoderParameters*>(&parameters)) == Ok;
    }
    GdipDisposeImage(bitmap);
    return saved ? 1 : 0;
}

bool CGdi_Tiff::GetImageSizeCm(const char* path, double* width, double* height) {
    double w = 0, h = 0;
    LoadedImage image(path);
    UINT pixelsX = 0, pixelsY = 0;
    double xDpi = 0, yDpi = 0;
    bool ok = image.Measure(pixelsX, pixelsY, xDpi, yDpi) && SideCm(pixelsX, xDpi, &w) &&
              SideCm(pixelsY, yDpi, &h);
    // A width that passed is cleared too when the height is refused, so the caller gets either
    // both sizes or zeros.
    if (!ok)
        w = h = 0;
    if (width)
        *width = w;
    if (height)
        *height = h;
    return ok;
}

bool CGdi_Tiff::GetImageRectCm(const char* path, RECT* rect) {
    double w = 0, h = 0;
    const bool ok = GetImageSizeCm(path, &w, &h);
    if (rect) {
        rect->left = 0;
        rect->top = 0;
        // 20.99 cm gives 21, and a failed measurement gives 1. SideCm's limit keeps the sum within
        // a LONG.
        rect->right = 1 + static_cast<LONG>(w);
        rect->bottom = 1 + static_cast<LONG>(h);
    }
    return ok;
}

bool CGdi_Tiff::IsRgb24Image(const char* path) {
    LoadedImage image(path);
    PixelFormat format = 0;
    return image.get() && GdipGetImagePixelFormat(image.get(), &format) == Ok &&
           format == PixelFormat24bppRGB;
}

bool CGdi_Tiff::IsUncompressedTiff(const char* path) {
    std::FILE* file = path ? std::fopen(path, "rb") : nullptr;
    if (!file)
        return false;
    char mark[2] = {};
    bool uncompressed = false;
    // Both bytes must be the same letter, and 42 must come out when read in the order that letter
    // names.
    if (std::fread(mark, 1, 2, file) == 2 && mark[0] == mark[1] &&
        (mark[0] == 'I' || mark[0] == 'M') && ReadTiffU16(file, mark[0]) == 42) {
        const uint32_t directory = ReadTiffU32(file, mark[0]);
        // fseek takes a signed long, so an offset beyond it is refused instead of turning
        // negative.
        if (directory <= LONG_MAX &&
            std::fseek(file, static_cast<long>(directory), SEEK_SET) == 0) {
            const uint16_t count = ReadTiffU16(file, mark[0]);
            // A directory entry has 12 bytes: tag 2, type 2, count 4, value 4. After the tag, 6
            // more lead to the value and 10 to the next entry. A read past the end gives 0, which
            // is not the wanted tag, so a cut-off directory ends as false.
            for (uint16_t i = 0; i < count; ++i) {
                const uint16_t tag = ReadTiffU16(file, mark[0]);
                if (tag == kTiffTagCompression) {
                    if (std::fseek(file, 6, SEEK_CUR) != 0)
                        break;
                    uint32_t value = ReadTiffU32(file, mark[0]);
                    // A SHORT value sits in the first half of the field.
                    if (mark[0] == 'M')
                        value >>= 16;
                    // A SHORT 1 is stored as 00 01 00 00 in an 'M' file, read as 0x00010000 and
                    // shifted down to 1; in an 'I' file 01 00 00 00 reads as 1 directly.
                    uncompressed = value == 1;
                    break;
                }
                if (std::fseek(file, 10, SEEK_CUR) != 0)
                    break;
            }
        }
    }
    std::fclose(file);
    return uncompressed;
}

int CGdi_Tiff::GetEncoderClsid(const wchar_t* mimeType, CLSID* clsid) {
    UINT count = 0, size = 0;
    if (!mimeType || GdipGetImageEncodersSize(&count, &size) != Ok || size == 0)
        return -1;
    // GDI+ asks for one block of the reported size, which is larger than the array of records
    // because the strings they point to lie in it as well. The class id is therefore copied out
    // before the block is freed.
    std::unique_ptr<uint8_t[]> block(new (std::nothrow) uint8_t[size]);
    if (!block)
        return -1;
    ImageCodecInfo* codecs = reinterpret_cast<ImageCodecInfo*>(block.get());
    if (GdipGetImageEncoders(count, size, codecs) != Ok)
        return -1;
    for (UINT i = 0; i < count; ++i) {
        if (codecs[i].MimeType && std::wcscmp(codecs[i].MimeType, mimeType) == 0) {
            if (clsid)
                *clsid = codecs[i].Clsid;
            return static_cast<int>(i);
        }
    }
    return -1;
}

uint32_t CGdi_Tiff::ReadTiffU32(std::FILE* file, char byteOrder) {
    uint8_t b[4];
    if (!file || std::fread(b, 1, 4, file) != 4)
        return 0;
    // The top byte is widened to unsigned first, as shifting a value of 0x80 or more by 24 would
    // overflow an int.
    if (byteOrder == 'I')
        return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return (static_cast<uint32_t>(b[0]) << 24) | (b[1] << 16) | (b[2] << 8) | b[3];
}

uint16_t CGdi_Tiff::ReadTiffU16(std::FILE* file, char byteOrder) {
    uint8_t b[2];
    if (!file || std::fread(b, 1, 2, file) != 2)
        return 0;
    return static_cast<uint16_t>(byteOrder == 'I' ? b[0] | (b[1] << 8) : (b[0] << 8) | b[1]);
}
