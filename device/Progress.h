// What a worker procedure of the device layer needs of the progress windows above it. The
// user interface implements these; the device layer only moves them.
#pragma once

#include <windows.h>

// The connection progress window: a bar from 0 to 100 and one text. Callable from a worker
// thread and from the user-interface thread.
class IConnectionProgress {
public:
    virtual void SetProgressPos(int percent) = 0;
    virtual int GetProgressPos() = 0;
    virtual void SetProgressText(const char* text) = 0;

protected:
    ~IConnectionProgress() = default;
};

// Moves the modal progress dialog's bar (and its text when one is given); 0 when the
// operator has asked to cancel, else non-zero.
typedef int (*ProgressCallbackFn)(int percent, const char* text, HWND dialog);
// Tells the modal progress dialog that its worker has ended with this result.
typedef void (*DoneCallbackFn)(int result, HWND dialog);

// The record the modal progress dialog hands to the worker it starts.
struct ProgressThreadContext {
    ProgressCallbackFn ProgressCallback;
    DoneCallbackFn DoneCallback;
    HWND dialog;
    void* userData; // the worker's own parameter record
};
