// The help and web page library "ovwweb.dll": the one export the start page calls and the
// record it takes. The library is outside the program; our stand-in (standins/ovwweb)
// shares only this header with it.
#pragma once

#include <windows.h>

#include <cstdint>

// Kinds of page.
enum : int32_t {
    kWebPageGeneral = 1, // the product's page
    kWebPageModel = 2,   // a printer model's page
};

#pragma pack(push, 8)
struct WebShowPageRequest {
    char page[64]; // zero-terminated
    int32_t kind;
    int32_t language; // the effective UI language (1..9)
    HWND owner;
    uint8_t reserved1[8];
    int32_t reserved2;
};
#pragma pack(pop)
static_assert(sizeof(WebShowPageRequest) == 96, "record size");

// The export's name and type: one argument, no result used.
constexpr char kWebShowPageExport[] = "Web_ShowPage";
typedef void(__cdecl* WebShowPageFn)(const WebShowPageRequest* request);
