// qrvagen-run FILE: a test tool, not shipped. Loads QRVAgen6.dll from its own folder, as the
// main program does, runs makeQRVAData on FILE and exits with its result (2 when the call
// could not be made).
#include <windows.h>

#include <cstdio>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: qrvagen-run FILE\n", stderr);
        return 2;
    }
    HMODULE library =
        LoadLibraryExA("QRVAgen6.dll", nullptr,
                       LOAD_LIBRARY_SEARCH_APPLICATION_DIR | LOAD_LIBRARY_SEARCH_SYSTEM32);
    if (!library) {
        std::fprintf(stderr, "qrvagen-run: QRVAgen6.dll does not load (%lu)\n", GetLastError());
        return 2;
    }
    using MakeQrvaData = int (*)(const char*);
    const auto make = reinterpret_cast<MakeQrvaData>(
        reinterpret_cast<void*>(GetProcAddress(library, "makeQRVAData")));
    if (!make) {
        std::fputs("qrvagen-run: QRVAgen6.dll has no makeQRVAData\n", stderr);
        FreeLibrary(library);
        return 2;
    }
    const int result = make(argv[1]);
    FreeLibrary(library);
    return result;
}
