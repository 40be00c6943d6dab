/*
 * Writes media archives into scratch folders and reads them back, mostly with the test support's
 * ParseArchive, so that writer and reader are not checked against each other alone.
 * CreateMediaArchive does the whole job from a ".med" file, a list of further files or folders and
 * two names; the steps under it, such as CMEDArcv, WriteMediaArchive and the file listing, are
 * also called directly. ExportFiles supplies three source files, so a file count of 3 or 4
 * afterwards shows whether a container or a temporary file was left. Failed writes must leave an
 * existing container as it was.
 */
#include "mediadata/archive/MedArchive.h"

#include "mediadata/archive/ArchiveReaderFile.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>

using testing_support::CountFiles;
using testing_support::Crc16Kermit;
using testing_support::MakeScratchFolder;
using testing_support::MedFileBuilder;
using testing_support::ParseArchive;
using testing_support::ParsedArchive;
using testing_support::ReadFileBytes;
using testing_support::Utf16;
using testing_support::WriteFileBytes;

namespace {

// The first is the default name, the second the own name for the slot of the chosen language.
const wchar_t* const kNames[2] = {L"Glossy Photo", L"Photo brillant"};

// A FILETIME counts steps of 100 nanoseconds from 1601. The subtracted constant is the distance to
// 1970, and 10000000 steps make a second; the fraction is cut off, not rounded. The time must not
// lie before 1970, or the unsigned subtraction wraps.
uint32_t UnixSeconds(const FILETIME& time) {
    ULARGE_INTEGER t;
    t.LowPart = time.dwLowDateTime;
    t.HighPart = time.dwHighDateTime;
    return static_cast<uint32_t>((t.QuadPart - 116444736000000000ull) / 10000000ull);
}

// True for folders as well, since only the attributes are asked for.
bool FileThere(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A folder with a mini ".med" of header id QZW7MINI, region JP, and two profiles.
struct ExportFiles {
    // Members are initialised in the order they are declared, so the folder must stay ahead of the
    // paths built from it. The constructor body writes the files once all paths are set.
    std::string folder = MakeScratchFolder("arcwrite");
    std::string med = folder + "7A01.med";
    std::string iccA = folder + "a.icc";
    std::string iccB = folder + "b.icc";
    std::string medBytes = MedFileBuilder().HeaderId("QZW7MINI").Region("JP").Kind('1').Build();
    ExportFiles() {
        WriteFileBytes(med, medBytes);
        WriteFileBytes(iccA, "profile A bytes");
        WriteFileBytes(iccB, std::string(600000, '\x5a') + "end"); // more than one chunk
    }
};

// Makes entries that share one source file but have different paths of an exact length: a count of
// 2 with 10 characters gives "0000pppppp" and "0001pppppp". pathChars must be at least 4, or the
// unsigned subtraction wraps, and four digits suffice for 10000 entries.
std::vector<ArchiveIndexEntry> EntriesOf(const std::string& source, size_t count,
                                         size_t pathChars) {
    std::vector<ArchiveIndexEntry> entries(count);
    for (size_t i = 0; i < count; ++i) {
        char prefix[16];
        std::snprintf(prefix, sizeof prefix, "%04u", static_cast<unsigned>(i));
        entries[i].relativePath = CString((prefix + std::string(pathChars - 4, 'p')).c_str());
        entries[i].sourcePath = CString(source.c_str());
    }
    return entries;
}

} // namespace

TEST(MedArchive, ThreeFileArchivePassesTheIndependentReader) {
    ExportFiles files;
    const std::string container = files.folder + "out.am1";
    const char* others[] = {files.iccA.c_str(), files.iccB.c_str()};
    // Starts at -1, so the 0 expected below must have been written by the call.
    int error = -1;
    ASSERT_TRUE(
        CreateMediaArchive(files.med.c_str(), others, 2, container.c_str(), kNames, 3, 3, &error));
    EXPECT_EQ(error, 0);

    const std::string bytes = ReadFileBytes(container);
    const ParsedArchive a = ParseArchive(bytes);
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.magic, "Media archive   ");
    EXPECT_EQ(a.headerId, "QZW7MINI");
    EXPECT_EQ(a.region, "JP");
    // The kind comes from the archive type passed in, here 3, and not from the ".med", which was
    // built with kind '1'. The header id and region do come from the ".med".
    EXPECT_EQ(a.kind, '4');
    EXPECT_EQ(a.version1, "0001");
    EXPECT_EQ(a.version2, "0100");
    EXPECT_EQ(a.reserved, std::string(11, '\0'));
    __time64_t now = _time64(nullptr);
    struct tm local;
    ASSERT_EQ(_localtime64_s(&local, &now), 0);
    char today[16];
    // The date is local time as yy/mm/dd; tm_year counts from 1900 and tm_mon from 0.
    std::snprintf(today, sizeof today, "%02d/%02d/%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday);
    EXPECT_EQ(a.date, today);

    EXPECT_EQ(a.entryCount, 3);
    EXPECT_EQ(a.totalSize, bytes.size());
    const std::string paths[] = {"7A01.med", "a.icc", "b.icc"};
    const std::string sources[] = {files.med, files.iccA, files.iccB};
    size_t pathBytes = 0;
    ASSERT_EQ(a.entries.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const auto& e = a.entries[i];
        EXPECT_TRUE(e.path == Utf16(paths[i])) << i;
        EXPECT_EQ(e.index, i);
        // Each path is stored in two-byte units with a zero unit at the end: "7A01.med" gives 32 +
        // 2 * 9 = 50, "a.icc" gives 44.
        EXPECT_EQ(e.entryLength, 32 + 2 * (paths[i].size() + 1));
        EXPECT_EQ(e.content, ReadFileBytes(sources[i])) << i;
        EXPECT_EQ(e.size, e.content.size());
        EXPECT_EQ(e.listedSize, e.size);
        EXPECT_EQ(e.rawHeader[14], '\0');
        EXPECT_EQ(e.rawHeader.substr(23), std::string(9, '\0'));
        WIN32_FILE_ATTRIBUTE_DATA info;
        ASSERT_TRUE(GetFileAttributesExA(sources[i].c_str(), GetFileExInfoStandard, &info));
        EXPECT_EQ(e.written, UnixSeconds(info.ftLastWriteTime)) << i;
        EXPECT_EQ(e.created, UnixSeconds(info.ftCreationTime)) << i;
        // The entry keeps only the low 16 bits of the attributes, so the expected value is masked
        // too.
        EXPECT_EQ(e.attributes, info.dwFileAttributes & 0xFFFF) << i;
        pathBytes += 2 * (paths[i].size() + 1);
    }
    // Here 96 + 18 + 12 + 12 = 138 bytes.
    EXPECT_EQ(a.indexSize, 3 * 32 + pathBytes);
    EXPECT_EQ(a.indexBytes, a.indexSize);
    // The CRC runs over the contents of all entries, one after the other, without header or index.
    EXPECT_EQ(a.crc, Crc16Kermit(a.allContents));
    EXPECT_EQ(a.allContents,
              files.medBytes + ReadFileBytes(files.iccA) + ReadFileBytes(files.iccB));

    // Language 3: slot 2 holds the own name, every other slot the default.
    for (size_t slot = 0; slot < 9; ++slot)
        EXPECT_TRUE(a.names[slot] == Utf16(slot == 2 ? "Photo brillant" : "Glossy Photo")) << slot;

    // The program's own reader takes it too.
    ArchiveFileReader reader;
    ASSERT_EQ(reader.Open(container.c_str()), kArchiveReadOk);
    EXPECT_EQ(reader.Index().entries.size(), 3u);
    EXPECT_EQ(reader.Index().header.crc, a.crc);
    reader.Close();
    EXPECT_EQ(CountFiles(files.folder), 4); // no temporary file left
}

// Types 0 to 3 give the characters '1' to '4', and the values outside that range tried here, 4 and
// -1, also give '4'.
TEST(MedArchive, KindFollowsTheArchiveType) {
    ExportFiles files;
    const struct {
        int type;
        char kind;
    } cases[] = {{0, '1'}, {1, '2'}, {2, '3'}, {3, '4'}, {4, '4'}, {-1, '4'}};
    for (const auto& c : cases) {
        const std::string container = files.folder + "kind.am1";
        // No further files are needed: a null list is fine with a count of 0, and the ".med" is
        // then the only entry. Each round also replaces the container of the round before.
        ASSERT_TRUE(CreateMediaArchive(files.med.c_str(), nullptr, 0, container.c_str(), kNames, 2,
                                       c.type));
        const ParsedArchive a = ParseArchive(ReadFileBytes(container));
        EXPECT_EQ(a.kind, c.kind) << c.type;
        EXPECT_EQ(a.entryCount, 1) << c.type;
    }
}

TEST(MedArchive, FolderGivesEveryFileBelowItWithPathsFromItsParent) {
    ExportFiles files;
    const std::string tree = files.folder + "profiles\\";
    CreateDirectoryA(tree.c_str(), nullptr);
    CreateDirectoryA((tree + "sub").c_str(), nullptr);
    WriteFileBytes(tree + "sub\\deep.icc", "deep");
    WriteFileBytes(tree + "empty.icc", "");
    const std::string container = files.folder + "tree.am1";
    const std::string folderPath = files.folder + "profiles";
    const char* others[] = {folderPath.c_str()};
    ASSERT_TRUE(CreateMediaArchive(files.med.c_str(), others, 1, container.c_str(), kNames, 2, 3));

    const ParsedArchive a = ParseArchive(ReadFileBytes(container));
    ASSERT_EQ(a.error, "");
    ASSERT_EQ(a.entries.size(), 3u);
    // The order in which a folder's files are found is left open, so the paths are collected and
    // searched. Entry 0 is the ".med".
    std::vector<std::u16string> got;
    for (size_t i = 1; i < 3; ++i) {
        got.push_back(a.entries[i].path);
        if (a.entries[i].path == Utf16("profiles/empty.icc")) {
            EXPECT_EQ(a.entries[i].size, 0u);
        }
    }
    EXPECT_NE(std::find(got.begin(), got.end(), Utf16("profiles/sub/deep.icc")), got.end());
    EXPECT_NE(std::find(got.begin(), got.end(), Utf16("profiles/empty.icc")), got.end());
    // The empty file adds nothing to the CRC.
    EXPECT_EQ(a.crc, Crc16Kermit(files.medBytes + "deep"));
    // English keeps the default name in every slot.
    for (size_t slot = 0; slot < 9; ++slot)
        EXPECT_TRUE(a.names[slot] == Utf16("Glossy Photo")) << slot;
}

TEST(MedArchive, MoreThanAThousandFilesMakeNoFile) {
    ExportFiles files;
    const std::string many = files.folder + "many\\";
    CreateDirectoryA(many.c_str(), nullptr);
    // 1000 files and the ".med" make 1001 entries, one more than an archive may have.
    for (int i = 0; i < 1000; ++i)
        WriteFileBytes(many + std::to_string(i) + ".icc", "x");
    const std::string container = files.folder + "many.am1";
    const std::string manyPath = files.folder + "many";
    const char* others[] = {manyPath.c_str()};
    int error = 0;
    EXPECT_FALSE(
        CreateMediaArchive(files.med.c_str(), others, 1, container.c_str(), kNames, 2, 3, &error));
    EXPECT_EQ(error, kArcvTooManyFiles);
    EXPECT_FALSE(FileThere(container));
    // The three source files alone; those in the subfolder are not part of this count.
    EXPECT_EQ(CountFiles(files.folder), 3);
}

TEST(MedArchive, IndexLimitIs65000Bytes) {
    ExportFiles files;
    // 100 entries of 32 + 2 * (308 + 1) = 650 bytes: exactly 65000.
    std::vector<ArchiveIndexEntry> exact = EntriesOf(files.iccA, 100, 308);
    const std::string container = files.folder + "index.am1";
    CMEDArcv writer;
    ASSERT_TRUE(WriteMediaArchive(writer, exact, container.c_str()));
    const ParsedArchive a = ParseArchive(ReadFileBytes(container));
    ASSERT_EQ(a.error, "");
    EXPECT_EQ(a.indexSize, 65000);
    EXPECT_EQ(a.entryCount, 100);
    EXPECT_EQ(a.entries[99].index, 99);
    // The writer fills in the headers of the caller's own entries; EntriesOf sets only the two
    // paths.
    EXPECT_EQ(exact[99].header.entryLength, 650);

    // One unit more (the index grows in steps of two bytes): 65002 is refused, and the
    // container already there is kept as it was.
    const std::string before = ReadFileBytes(container);
    std::vector<ArchiveIndexEntry> over = EntriesOf(files.iccA, 100, 308);
    over[50].relativePath += "q";
    CMEDArcv second;
    EXPECT_FALSE(WriteMediaArchive(second, over, container.c_str()));
    EXPECT_EQ(second.GetError(), kArcvIndexTooLarge);
    EXPECT_EQ(ReadFileBytes(container), before);
    EXPECT_EQ(CountFiles(files.folder), 4);

    // Without an earlier container, nothing is left at all.
    const std::string fresh = files.folder + "fresh.am1";
    CMEDArcv third;
    std::vector<ArchiveIndexEntry> again = EntriesOf(files.iccA, 100, 308);
    again[0].relativePath += "q";
    EXPECT_FALSE(WriteMediaArchive(third, again, fresh.c_str()));
    EXPECT_EQ(third.GetError(), kArcvIndexTooLarge);
    EXPECT_FALSE(FileThere(fresh));
    // Still the three sources and the first container: neither the new file nor a temporary one
    // remains.
    EXPECT_EQ(CountFiles(files.folder), 4);
}

TEST(MedArchive, FailedCopyOrCreateKeepsWhatWasThere) {
    ExportFiles files;
    const std::string container = files.folder + "keep.am1";
    WriteFileBytes(container, "an earlier archive");

    // Only the second source is missing, so one good entry does not save the archive, and the
    // earlier container must survive the failure.
    std::vector<ArchiveIndexEntry> entries = EntriesOf(files.iccA, 2, 10);
    entries[1].sourcePath = CString((files.folder + "vanished.icc").c_str());
    CMEDArcv writer;
    EXPECT_FALSE(WriteMediaArchive(writer, entries, container.c_str()));
    EXPECT_EQ(writer.GetError(), kArcvReadWriteFailed);
    EXPECT_EQ(ReadFileBytes(container), "an earlier archive");
    EXPECT_EQ(CountFiles(files.folder), 4);

    std::vector<ArchiveIndexEntry> one = EntriesOf(files.iccA, 1, 10);
    // The writer that has just failed is used again, and its error must now describe the new
    // failure. A null container path gives the same error as a folder that does not exist.
    EXPECT_FALSE(WriteMediaArchive(writer, one, (files.folder + "no\\such\\x.am1").c_str()));
    EXPECT_EQ(writer.GetError(), kArcvCannotCreate);
    EXPECT_FALSE(WriteMediaArchive(writer, one, nullptr));
    EXPECT_EQ(writer.GetError(), kArcvCannotCreate);
}

TEST(MedArchive, SetNamesChecksTheSlotsItFills) {
    const std::wstring full(32, L'n'); // 64 bytes: fills a slot without terminator
    const std::wstring over(33, L'o'); // 66 bytes
    struct Case {
        std::wstring defaultName, ownName;
        // A slot holds 64 bytes, which is 32 characters. With language 2 the own name is not used,
        // so its length does not matter there; with 1, 9 and 0 a name of 33 characters is refused.
        // The default name is checked with language 2 as well.
        int language;
        bool ok;
    } cases[] = {
        {full, L"own", 1, true}, {over, L"own", 2, false}, {L"d", over, 1, false},
        {L"d", over, 2, true},   {L"d", over, 9, false},   {L"d", over, 0, false},
        {L"d", full, 9, true},
    };
    for (const Case& c : cases) {
        CMEDArcv writer;
        const wchar_t* names[2] = {c.defaultName.c_str(), c.ownName.c_str()};
        EXPECT_EQ(writer.SetNames(names, c.language), c.ok)
            << c.defaultName.size() << " " << c.ownName.size() << " " << c.language;
    }

    CMEDArcv writer;
    const wchar_t* names[2] = {full.c_str(), L"Rus"};
    // Language n puts the own name into slot n - 1, so 9 fills the last slot and the other slots
    // get the default.
    ASSERT_TRUE(writer.SetNames(names, 9));
    std::string header(reinterpret_cast<const char*>(writer.Header().bytes), 640);
    const ParsedArchive a = ParseArchive(header);
    EXPECT_TRUE(a.names[0] == std::u16string(32, u'n'));
    // The last two bytes of the slot are still a letter, low byte first, so a reader must stop at
    // 64 bytes and not look for a zero.
    EXPECT_EQ(a.rawNames[0].substr(62), std::string("n\0", 2)); // no room for a terminator
    EXPECT_TRUE(a.names[8] == Utf16("Rus"));
    // "Rus" takes 6 bytes, and the other 58 of the slot must be zero.
    EXPECT_EQ(a.rawNames[8].substr(6), std::string(58, '\0'));
    const wchar_t* none[2] = {nullptr, L"x"};
    EXPECT_FALSE(writer.SetNames(none, 1));
}

// A null list is refused once its count is 1. A ".med" of 99 bytes is too short to give a header,
// and a missing one fails as well; none of these calls may leave a container.
TEST(MedArchive, MissingArgumentsAndUnreadableMedFail) {
    ExportFiles files;
    const std::string container = files.folder + "x.am1";
    const std::string shortMed = files.folder + "short.med";
    WriteFileBytes(shortMed, std::string(99, 'm'));
    EXPECT_FALSE(CreateMediaArchive(nullptr, nullptr, 0, container.c_str(), kNames, 2, 3));
    EXPECT_FALSE(CreateMediaArchive(files.med.c_str(), nullptr, 0, nullptr, kNames, 2, 3));
    EXPECT_FALSE(
        CreateMediaArchive(files.med.c_str(), nullptr, 1, container.c_str(), kNames, 2, 3));
    EXPECT_FALSE(CreateMediaArchive(shortMed.c_str(), nullptr, 0, container.c_str(), kNames, 2, 3));
    EXPECT_FALSE(CreateMediaArchive((files.folder + "none.med").c_str(), nullptr, 0,
                                    container.c_str(), kNames, 2, 3));
    EXPECT_FALSE(FileThere(container));

    CMEDArcv writer;
    EXPECT_FALSE(writer.ReadMedHeader(shortMed.c_str()));
    ASSERT_TRUE(writer.ReadMedHeader(files.med.c_str()));
    // The id from the ".med" lands at byte 16 of the archive header. The same writer had just
    // failed on the short file, which does not hinder it.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(writer.Header().bytes) + 16, 8),
              "QZW7MINI");
}

TEST(ListFilesRecursive, ListsMatchesAndDescendsIntoFolders) {
    const std::string folder = MakeScratchFolder("arclist");
    CreateDirectoryA((folder + "a").c_str(), nullptr);
    CreateDirectoryA((folder + "a\\b").c_str(), nullptr);
    WriteFileBytes(folder + "top.icc", "12345");
    WriteFileBytes(folder + "top.med", "m");
    WriteFileBytes(folder + "a\\b\\inner.icc", "");
    std::vector<FoundFileRecord> found(1); // records already there stay
    // The result is the length of the whole list, the old record included, not the number of new
    // finds. The pattern applies to this folder only: "a" does not match "*.icc", so inner.icc
    // below it is not listed.
    EXPECT_EQ(ListFilesRecursive((folder + "*.icc").c_str(), found), 2);
    EXPECT_EQ(std::string(found[1].path), folder + "top.icc");
    EXPECT_EQ(found[1].size, 5u);
    // A path that names a folder brings in the files at any depth below it, while the folders
    // themselves get no record.
    EXPECT_EQ(ListFilesRecursive((folder + "a").c_str(), found), 3);
    EXPECT_EQ(std::string(found[2].path), folder + "a\\b\\inner.icc");
    EXPECT_EQ(ListFilesRecursive((folder + "nothing*").c_str(), found), 3);

    std::vector<ArchiveIndexEntry> entries;
    // Entries follow the order of the given paths. Their relative paths start at the name of the
    // given file or folder and use forward slashes.
    BuildArchiveEntryList(entries,
                          {CString((folder + "a").c_str()), CString((folder + "top.med").c_str())});
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_STREQ(entries[0].relativePath, "a/b/inner.icc");
    EXPECT_STREQ(entries[1].relativePath, "top.med");
    // Building the list assigns no position yet, while entries in written containers are numbered
    // from 0.
    EXPECT_EQ(entries[1].header.index, 0xFFFF);
    EXPECT_EQ(entries[1].header.size, 1u);
    // This is the character '0', not a zero byte.
    EXPECT_EQ(entries[1].header.reserved14, '0');
    EXPECT_EQ(std::string(entries[1].sourcePath), folder + "top.med");
}
