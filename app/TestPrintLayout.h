// What the test-print preparation dialog asks before a print: how much paper the patterns
// take, and whether the operator's own image can be printed.
#pragma once

// The paper of jobCount patterns of the image (fileCaption: the own image, printed with its
// file name; roll: roll paper). Every result is at least 0; an image that cannot be measured
// counts as 0 x 0 cm.
struct TestPrintLayout {
    double totalMetres = 0;
    int widthMm = 0;
    int lengthMm = 0; // of one pattern
    int totalInches = 0;
    double widthInches = 0;
    double lengthInches = 0;
};
TestPrintLayout ComputeTestPrintLayout(const char* imagePath, int jobCount, int fileCaption,
                                       int roll);

enum TestPrintImageCheck {
    kTestPrintImageUsable = 0,     // a 24-bit RGB TIFF without compression
    kTestPrintImageUnusable = 1,   // cannot be loaded, or another pixel format
    kTestPrintImageCompressed = 2, // 24-bit RGB, but not such a TIFF
};
int CheckTestPrintImage(const char* imagePath);
