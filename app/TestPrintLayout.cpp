/*
 * Estimates the paper for a test print and checks the operator's image, both by way of CGdi_Tiff.
 * The layout adds the heights of image and caption strips to fixed margins in centimetres, then
 * converts the sum to millimetres, inches and metres. The caption is measured by drawing the image
 * path into a temporary bitmap, which is deleted again.
 */
#include "app/TestPrintLayout.h"

#include "device/CaptionBitmap.h"
#include "device/GdiTiff.h"

#include "base/ProgramFolders.h"

#include "classlib/CString.h"

#include <algorithm>
#include <cmath>

TestPrintLayout ComputeTestPrintLayout(const char* imagePath, int jobCount, int fileCaption,
                                       int roll) {
    double imageWidth = 0, imageHeight = 0, captionWidth = 0, captionHeight = 0;
    CGdi_Tiff gdi;
    gdi.GetImageSizeCm(imagePath, &imageWidth, &imageHeight);
    // The caption strips are as high as one of the path drawn as a caption.
    char folder[kPathBufferSize];
    // Without a temporary folder or bitmap the caption sizes stay 0 and the layout is computed
    // from the image alone.
    if (GetTempFolder(folder, sizeof folder) != 0) {
        const CString caption = CString(folder) + "caption.bmp";
        if (WriteTextBitmap(caption, imagePath ? imagePath : "", kCaptionBlack,
                            kCaptionHeightParameter))
            gdi.GetImageSizeCm(caption, &captionWidth, &captionHeight);
        ::DeleteFileA(caption);
    }

    // All terms are centimetres. An own image 10 high with captions 0.5 high on roll paper gives 2
    // + 10 + 0.5 + 0.5 = 13, so lengthMm is 130.
    const double length = fileCaption ? 4 * captionHeight + imageHeight + 0.5 + (roll ? 0.5 : 2.3)
                                      : 3 * captionHeight + imageHeight + 3.2 + (roll ? 0.5 : 7.2);
    TestPrintLayout layout;
    layout.lengthMm = static_cast<int>(length * 10);
    layout.widthMm = 10 + static_cast<int>(std::max(captionWidth, imageWidth) * 10);
    layout.widthInches = layout.widthMm / 25.4;
    layout.lengthInches = layout.lengthMm / 25.4;
    // The total is never below 0.3 metres, and a negative count is taken as 0. Two patterns of 13
    // cm make 0.26, which is raised to 0.3 and gives 11 whole inches.
    layout.totalMetres = std::max(0.3, std::max(0, jobCount) * length / 100);
    layout.totalInches = static_cast<int>(layout.totalMetres * 100 / 2.54);
    return layout;
}

int CheckTestPrintImage(const char* imagePath) {
    CGdi_Tiff gdi;
    // The pixel format is checked first, so an image of another format is reported as unusable
    // whether it is compressed or not.
    if (!gdi.IsRgb24Image(imagePath))
        return kTestPrintImageUnusable;
    return CGdi_Tiff::IsUncompressedTiff(imagePath) ? kTestPrintImageUsable
                                                    : kTestPrintImageCompressed;
}
