// The module that texts, dialog templates and pictures are loaded from: the language
// resource library once start-up has loaded it, the program itself before that.
#pragma once

#include <windows.h>

HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
HINSTANCE AfxGetInstanceHandle();
