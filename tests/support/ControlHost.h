// A host for the custom controls in window tests: the tests' controls dialog, modeless and
// shown, recording the messages its controls send or post it and answering the edit
// notifications as a test scripts them; a pump that offers every message first to
// PreTranslateMessage from its window up to the dialog, as the modal loop does; and an
// off-screen canvas to hand WM_DRAWITEM and read back the pixels drawn.
#pragma once

#include "classlib/CDialog.h"

#include <deque>
#include <vector>

namespace testing_support {

struct RecordedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

class ControlHostDialog : public CDialog {
public:
    ControlHostDialog();
    // Creates and shows the dialog from the tests' resource library (which must be the
    // resource handle); false when it cannot be made.
    bool Open();

    // The recorded messages with that number, in the order they came.
    std::vector<RecordedMessage> Received(UINT message) const;
    void Forget() { received_.clear(); }

    // Answers to WM_LISTEDIT_NOTIFY, one per message in order; 0 once they run out.
    std::deque<LRESULT> listEditAnswers;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    std::vector<RecordedMessage> received_;
};

// Dispatches every message waiting for this thread; each is first offered to the
// PreTranslateMessage of its window and of every parent up to dialog.
void PumpThroughPreTranslate(HWND dialog);

// Sends the parent the WM_DRAWITEM its owner-drawn control would, drawing into dc.
void SendDrawItem(HWND parent, HWND control, UINT type, int item, UINT state, HDC dc,
                  const RECT& rect);

// The pixels of a bitmap resource of the current resource handle, read by GDI, top row first;
// empty when it does not load.
struct BitmapPixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> pixels;
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};
BitmapPixels LoadBitmapPixels(UINT id);

// A 32-bit top-down bitmap in a memory device context.
class Canvas {
public:
    Canvas(int width, int height);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC Dc() const { return dc_; }
    COLORREF Pixel(int x, int y) const;
    // How many pixels of the rectangle have exactly this colour.
    int Count(const RECT& area, COLORREF colour) const;

private:
    int width_, height_;
    HDC dc_ = nullptr;
    HBITMAP bitmap_ = nullptr;
    HGDIOBJ old_ = nullptr;
    const DWORD* bits_ = nullptr;
};

} // namespace testing_support
