// The shipped ovwport6.dll, read as a file: its export table holds the seven entries at their
// fixed ordinals and nothing else, and neither its imports nor its strings hold a way for a
// process's environment to put anything in place of the real devices. The test build is read
// the same way, to show that the reader sees a seam where there is one.
#include "tests/portio/PortIoHarness.h"

#include "tests/support/TempFolder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

using namespace porttest;

namespace {

// The raw bytes are kept beside the parsed tables so that a test can search the same file for
// text. After a successful read the exports are sorted by ordinal, and an export without a name
// has an empty string. An import made by ordinal leaves no entry in the list.
struct PeImage {
    std::string bytes;
    std::vector<std::pair<DWORD, std::string>> exports; // ordinal, name
    std::vector<std::string> imports;                   // function names, all libraries
};

// Reads a 64-bit PE file's export and import tables, every offset checked against the file.
class PeReader {
public:
    // This only loads the file; the tables stay empty until Read succeeds.
    explicit PeReader(const std::string& path) {
        image.bytes = testing_support::ReadFileBytes(path);
    }

    // The headers come first because both table readers need nt and sectionsAt to turn addresses
    // into file offsets. A wrong signature or a 32-bit optional header gives false before either
    // table is touched.
    bool Read() {
        const auto* dos = At<IMAGE_DOS_HEADER>(0);
        if (!dos || dos->e_magic != IMAGE_DOS_SIGNATURE)
            return false;
        nt = At<IMAGE_NT_HEADERS64>(static_cast<DWORD>(dos->e_lfanew));
        if (!nt || nt->Signature != IMAGE_NT_SIGNATURE ||
            nt->OptionalHeader.Magic != IMAGE_NT_OPTIONAL_HDR64_MAGIC)
            return false;
        // The section headers start right after the optional header, whose size the file itself
        // states. With e_lfanew at 128, 24 bytes of signature and file header, and an optional
        // header of 240 bytes, they start at 392.
        sectionsAt = static_cast<DWORD>(dos->e_lfanew) +
                     offsetof(IMAGE_NT_HEADERS64, OptionalHeader) +
                     nt->FileHeader.SizeOfOptionalHeader;
        return ReadExports() && ReadImports();
    }

    PeImage image;

private:
    // A record that would run past the end of the file gives null, so callers must test the result
    // before using it. The pointer leads into image.bytes and holds only while that string is
    // unchanged.
    template <typename T> const T* At(uint64_t offset) const {
        if (offset + sizeof(T) > image.bytes.size())
            return nullptr;
        return reinterpret_cast<const T*>(image.bytes.data() + offset);
    }

    // The file offset of an address in the loaded image; 0 when no section holds it.
    uint64_t Offset(DWORD rva) const {
        // Tables and names are stored as addresses in the loaded image, while the bytes are laid
        // out as on disk. For a section at address 0x1000 with its data at file offset 0x400,
        // address 0x1010 becomes 0x410.
        for (WORD i = 0; i < nt->FileHeader.NumberOfSections; ++i) {
            const auto* s = At<IMAGE_SECTION_HEADER>(sectionsAt + i * sizeof(IMAGE_SECTION_HEADER));
            if (s && rva >= s->VirtualAddress && rva < s->VirtualAddress + s->SizeOfRawData)
                return static_cast<uint64_t>(s->PointerToRawData) + (rva - s->VirtualAddress);
        }
        return 0;
    }

    // Fails when no section holds the address or no terminating zero follows it, and leaves the
    // output as it was.
    bool Text(DWORD rva, std::string& out) const {
        uint64_t at = Offset(rva);
        if (at == 0 || at >= image.bytes.size())
            return false;
        size_t end = image.bytes.find('\0', at);
        if (end == std::string::npos)
            return false;
        out = image.bytes.substr(at, end - at);
        return true;
    }

    const IMAGE_DATA_DIRECTORY& Directory(int index) const {
        return nt->OptionalHeader.DataDirectory[index];
    }

    bool ReadExports() {
        const IMAGE_DATA_DIRECTORY& dir = Directory(IMAGE_DIRECTORY_ENTRY_EXPORT);
        // A file without an export directory is valid and simply has an empty list.
        if (dir.VirtualAddress == 0)
            return true;
        const auto* exports = At<IMAGE_EXPORT_DIRECTORY>(Offset(dir.VirtualAddress));
        if (!exports)
            return false;
        // The name and index tables run in parallel: entry i of one belongs to entry i of the
        // other. The index counts from zero, so Base is added to get the ordinal; with Base 1,
        // index 0 is ordinal 1.
        for (DWORD i = 0; i < exports->NumberOfNames; ++i) {
            const auto* nameRva = At<DWORD>(Offset(exports->AddressOfNames) + 4ull * i);
            const auto* index = At<WORD>(Offset(exports->AddressOfNameOrdinals) + 2ull * i);
            std::string name;
            if (!nameRva || !index || !Text(*nameRva, name))
                return false;
            image.exports.emplace_back(exports->Base + *index, name);
        }
        // An entry without a name could only be reached by ordinal: it counts too.
        for (DWORD i = 0; i < exports->NumberOfFunctions; ++i) {
            const auto* address = At<DWORD>(Offset(exports->AddressOfFunctions) + 4ull * i);
            if (!address)
                return false;
            bool named = std::any_of(image.exports.begin(), image.exports.end(),
                                     [&](const auto& e) { return e.first == exports->Base + i; });
            // A zero address is an unused slot in the range of ordinals, not an export. The named
            // entries must already be in the list here, or each of them would be added a second
            // time without its name.
            if (*address != 0 && !named)
                image.exports.emplace_back(exports->Base + i, std::string());
        }
        // The linker orders the name table alphabetically, which would put Au1284_ClosePort,
        // ordinal 7, first. Sorting by ordinal lets the tests compare whole lists.
        std::sort(image.exports.begin(), image.exports.end());
        return true;
    }

    bool ReadImports() {
        const IMAGE_DATA_DIRECTORY& dir = Directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        if (dir.VirtualAddress == 0)
            return true;
        // One descriptor stands for each library, and the one whose Name is zero ends the array.
        // Running off the file before that counts as a failure.
        for (uint64_t at = Offset(dir.VirtualAddress);; at += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            const auto* library = At<IMAGE_IMPORT_DESCRIPTOR>(at);
            if (!library)
                return false;
            if (library->Name == 0)
                return true;
            // The original thunks keep the name references even when the other table has been
            // bound to addresses; the second is used when a file has no originals.
            DWORD thunks =
                library->OriginalFirstThunk ? library->OriginalFirstThunk : library->FirstThunk;
            for (uint64_t t = Offset(thunks);; t += sizeof(ULONGLONG)) {
                const auto* thunk = At<ULONGLONG>(t);
                if (!thunk)
                    return false;
                if (*thunk == 0)
                    break;
                // An import by ordinal carries no name address, so its low bits must not be
                // followed as one.
                if (*thunk & IMAGE_ORDINAL_FLAG64)
                    continue;
                std::string name;
                if (!Text(static_cast<DWORD>(*thunk) + 2, name)) // past the hint
                    return false;
                image.imports.push_back(name);
            }
        }
        return true;
    }

    // Points into image.bytes and is null until Read has found the NT headers; Offset and
    // Directory use it unchecked.
    const IMAGE_NT_HEADERS64* nt = nullptr;
    uint64_t sectionsAt = 0;
};

// A failed read is reported with EXPECT, because ASSERT cannot be used in a function that returns
// a value. The caller then goes on with whatever was read up to that point.
PeImage ReadImage(const std::string& path) {
    PeReader reader(path);
    EXPECT_TRUE(reader.Read()) << path;
    return reader.image;
}

// Whether the bytes hold the text, in any case, as 8-bit or as UTF-16 characters.
bool HoldsText(const std::string& bytes, const std::string& text) {
    // A zero byte after each character gives the UTF-16 form of plain ASCII text: "Ab" becomes 41
    // 00 62 00.
    std::string wide;
    for (char c : text)
        wide += std::string(1, c) + '\0';
    for (const std::string& needle : {text, wide}) {
        // The casts matter because tolower is undefined for negative values, which bytes above
        // 0x7F become where char is signed.
        auto same = [](char a, char b) {
            return tolower(static_cast<unsigned char>(a)) == tolower(static_cast<unsigned char>(b));
        };
        if (std::search(bytes.begin(), bytes.end(), needle.begin(), needle.end(), same) !=
            bytes.end())
            return true;
    }
    return false;
}

// Kept in ordinal order, since it is compared as a whole with a sorted list.
const std::vector<std::pair<DWORD, std::string>> kShippedExports = {
    {1, "Au1284_OpenPort"},  {2, "Au1284_OpenPort2"},     {3, "Au1284_ReadPort"},
    {4, "Au1284_WritePort"}, {5, "Au1284_IoControlPort"}, {6, "Au1284_SetCommTimeouts"},
    {7, "Au1284_ClosePort"}};

TEST(ShippedPortLibraryTest, ExportsTheSevenEntriesAtFixedOrdinalsAndNoOther) {
    EXPECT_EQ(ReadImage(ShippedLibraryPath()).exports, kShippedExports);

    // The test build must differ by exactly one entry at the next ordinal, which also shows that
    // the reader would notice an extra export.
    auto withSeam = kShippedExports;
    withSeam.emplace_back(8, "Ovwport6Test_SetDeviceCalls");
    EXPECT_EQ(ReadImage(TestBuildPath()).exports, withSeam);
}

TEST(ShippedPortLibraryTest, NothingInItReadsTheEnvironment) {
    const char* const environmentCalls[] = {"GetEnvironmentVariableA",
                                            "GetEnvironmentVariableW",
                                            "GetEnvironmentStrings",
                                            "GetEnvironmentStringsA",
                                            "GetEnvironmentStringsW",
                                            "ExpandEnvironmentStringsA",
                                            "ExpandEnvironmentStringsW",
                                            "getenv",
                                            "_wgetenv",
                                            "getenv_s",
                                            "_wgetenv_s",
                                            "_dupenv_s",
                                            "_wdupenv_s",
                                            "_environ",
                                            "_wenviron",
                                            "__p__environ",
                                            "__p__wenviron"};
    PeImage shipped = ReadImage(ShippedLibraryPath());
    // Every check below expects a count of zero, which an empty list would also give. Finding a
    // known import first rules that out.
    ASSERT_TRUE(std::count(shipped.imports.begin(), shipped.imports.end(), "CreateFileA"))
        << "the import table was read";
    // The names are compared exactly, case included, so each spelling and variant has to be
    // listed.
    for (const char* call : environmentCalls)
        EXPECT_EQ(std::count(shipped.imports.begin(), shipped.imports.end(), call), 0) << call;
}

TEST(ShippedPortLibraryTest, HoldsNoNameOfASeam) {
    // The variable that once switched a device script on, its script's words, and the entry
    // of the test build.
    const char* const seamTexts[] = {"OVWPORT6_", "DEVICE_SCRIPT", "usberror",
                                     "journal|",  "Ovwport6Test",  "SetDeviceCalls"};
    std::string shipped = ReadImage(ShippedLibraryPath()).bytes;
    // A text known to be in the library must be found first, or the searches that expect nothing
    // would prove nothing.
    ASSERT_TRUE(HoldsText(shipped, "Au1284_OpenPort2"));
    for (const char* text : seamTexts)
        EXPECT_FALSE(HoldsText(shipped, text)) << text;
    // The same search has to find the extra entry in the test build, where it does exist.
    EXPECT_TRUE(HoldsText(ReadImage(TestBuildPath()).bytes, "Ovwport6Test_SetDeviceCalls"));
}

} // namespace
