// How the user-interface thread waits for a worker thread of a long operation: it goes on
// handling its messages (the progress window's keys through its dialog processing) and
// sleeps between them, so the windows stay alive and nothing spins.
#pragma once

#include <windows.h>

// Returns only once the thread has ended: the worker's context lives on the caller's stack.
// A WM_QUIT met on the way is posted again for the loop outside.
void PumpMessagesUntilEnded(HANDLE thread, HWND dialogWindow);
