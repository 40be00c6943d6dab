// The media-archive operations over fixture archives: the check that takes only archives of
// one ".med" and ".icc" files of a known model and never changes the file, the unpacking into
// the work folder with the folders and regions of its paths and nothing outside it, and the
// export of one medium with the ICC profiles of the system colour directory.
#include "app/ErrorMessage.h"
#include "app/Function.h"

#include "app/ParamMap.h"
#include "base/FileUtil.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/archive/MediaPackage.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <icm.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The archive check and the unpacking accept these bytes although they are no real medium file,
// because they look at names, lengths and the header and not at what a ".med" holds.
const std::string kMed = "mini .med bytes";
const std::string kIcc = "profile bytes";

// The key-named file name of the fixture key of that seed.
std::string KeyName(uint8_t seed) {
    std::string name;
    char hex[3];
    for (int i = 0; i < 16; ++i) {
        // The sixteen bytes count up from the seed, so seed 0x01 gives "0102" up to "10". The mask
        // keeps each to two digits, which is what the buffer has room for besides its terminator.
        std::snprintf(hex, sizeof hex, "%02X", (seed + i) & 0xFF);
        name += hex;
    }
    return name + ".med";
}

// Keeps the low byte of each unit, which is exact for the plain ASCII names the tests compare and
// would garble wider characters.
std::string Narrow(const std::u16string& text) {
    std::string out;
    for (char16_t c : text)
        out += static_cast<char>(c);
    return out;
}

class MediaArchiveTest : public testing::Test {
protected:
    // Declared first because the function reference below points into it; members are built in
    // this order.
    MediaOpsApp app;
    CFunction& function = *app.GetFunction();
    std::string folder = MakeScratchFolder("archive");
    // The fixture's identifier stands second, so the check has to search the whole list and not
    // just compare with its first entry.
    const std::vector<CString> ids = {"OTHERHDR", kFixtureHeaderId};

    // Returns the full path so that a test can write a file and pass it on in one expression.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }
};

TEST_F(MediaArchiveTest, TheCheckTakesOneMedAndIccFilesOfAKnownModelOnly) {
    const struct {
        const char* what;
        ArchiveBuilder archive;
        // False passes a null list, which switches the model check off: "ZZZZHEAD" gives 145 with
        // the list and 0 without it.
        bool withList;
        // 0 is acceptance, 167 a wrong kind, file set, path or length, and 145 a header identifier
        // that is not in the list.
        int expected;
    } cases[] = {
        {"kind 4, one .med, two .icc",
         ArchiveBuilder().Kind('4').Add("u.med", kMed).Add("a.icc", kIcc).Add("b.ICC", kIcc), true,
         0},
        {"kind 3, a .MED alone", ArchiveBuilder().Kind('3').Add("v.MED", kMed), true, 0},
        {"a package of kind 1", ArchiveBuilder().Kind('1').Add("u.med", kMed), true, 167},
        {"a package of kind 0", ArchiveBuilder().Kind('0').Add("u.med", kMed), true, 167},
        {"two .med", ArchiveBuilder().Add("u.med", kMed).Add("v.med", kMed), true, 167},
        {"an .html beside the .med", ArchiveBuilder().Add("u.med", kMed).Add("g.html", "<p>"), true,
         167},
        {"a file without extension", ArchiveBuilder().Add("u.med", kMed).Add("readme", "x"), true,
         167},
        {"no .med", ArchiveBuilder().Add("a.icc", kIcc), true, 167},
        {"no entries", ArchiveBuilder(), true, 167},
        {"the header id of no model", ArchiveBuilder().HeaderId("ZZZZHEAD").Add("u.med", kMed),
         true, 145},
        {"no list: any header id", ArchiveBuilder().HeaderId("ZZZZHEAD").Add("u.med", kMed), false,
         0},
        {"a name outside the ANSI code page",
         ArchiveBuilder().Add("u.med", kMed).AddWide(u"\u0E01.icc", kIcc), true, 167},
        {"a path into the parent folder", ArchiveBuilder().Add("../u.med", kMed), true, 167},
        {"a drive path", ArchiveBuilder().Add("C:/u.med", kMed), true, 167},
        {"an absolute path", ArchiveBuilder().Add("/u.med", kMed), true, 167},
        {"an entry length without room for the path",
         ArchiveBuilder().Add("u.med", kMed).EntryLength(0, 20), true, 167},
        {"an entry length beyond the path buffer",
         ArchiveBuilder().Add("u.med", kMed).EntryLength(0, 32 + 1042), true, 167},
    };
    for (const auto& c : cases) {
        const std::string bytes = c.archive.Build();
        // Each case overwrites the same file, so nothing is left over from the case before.
        const std::string path = Write("check.am1", bytes);
        ArchiveHeader header = {};
        EXPECT_EQ(function.CheckArchiveFile(path.c_str(), c.withList ? &ids : nullptr, &header),
                  c.expected)
            << c.what;
        // Compared for refused archives as well as accepted ones, since the check must leave the
        // file as it is either way.
        EXPECT_EQ(FileBytes(path), bytes) << c.what;
        if (c.expected == 0) {
            // The header is looked at only after success; a refused archive promises nothing about
            // it. It is the first 640 bytes of the file, unchanged.
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(header.bytes), 640),
                      bytes.substr(0, 640))
                << c.what;
        }
    }
    // A missing file has its own code, and the header pointer may be null when the caller does not
    // want a copy.
    EXPECT_EQ(function.CheckArchiveFile((folder + "missing.am1").c_str(), &ids, nullptr), 31);
    // 639 bytes are one short of the 640-byte header, the longest file that still has to fail for
    // its length.
    EXPECT_EQ(
        function.CheckArchiveFile(Write("short.am1", std::string(639, 'x')).c_str(), &ids, nullptr),
        34);
}

TEST_F(MediaArchiveTest, UnpackingKeepsTheFoldersAndTakesTheRegionTheyName) {
    // The entries differ in depth, extension and region folder, and the first carries two times so
    // that the test can tell which of them becomes the last write time.
    const std::string path =
        Write("user.am1", ArchiveBuilder()
                              .Kind('4')
                              .Add("X/US/paper.med", kMed, 1600000000, 1600000500)
                              .Add("common/JP/guide.html", "<p>")
                              .Add("X/EU/sub/a.icc", kIcc)
                              .Add("top.csv", "a,b")
                              .Add("notes", "n")
                              .Build());
    CString extracted;
    std::vector<ArchiveItem> items;
    ASSERT_EQ(function.ExtractMediaArchive(path.c_str(), &extracted, &items), 0);

    // Each archive gets a work folder of its own, named after the archive file with an underscore
    // added.
    const std::string root = ProcessTempFolder() + "ArcvFile\\user.am1_\\";
    // The returned folder has no closing backslash, so a caller has to add one before a file name.
    EXPECT_EQ(std::string(extracted.GetString()) + "\\", root);
    const struct {
        std::string path;
        // The kind follows the extension: ".med" gives 5, ".icc" 6, ".html" 7, ".csv" 8 and no
        // extension 10. The folder US gives region 2 and EU gives 3, while the guide below
        // "common" gets 0 in spite of its JP folder.
        int kind, region;
        // The folder is the first part of the stored path, so "X/EU/sub/a.icc" gives "X" and a
        // file at the top gives an empty text.
        std::string folder, content;
    } expected[] = {
        {root + "X\\US\\paper.med", 5, 2, "X", kMed},
        {root + "common\\JP\\guide.html", 7, 0, "common", "<p>"},
        {root + "X\\EU\\sub\\a.icc", 6, 3, "X", kIcc},
        {root + "top.csv", 8, 0, "", "a,b"},
        {root + "notes", 10, 0, "", "n"},
    };
    // Stops the test on a wrong count, because the loop below uses the same index for the expected
    // rows. Items come in the order of the archive's entries.
    ASSERT_EQ(items.size(), 5u);
    for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(std::string(items[i].path.GetString()), expected[i].path);
        EXPECT_EQ(items[i].kind, expected[i].kind) << expected[i].path;
        EXPECT_EQ(items[i].regionId, expected[i].region) << expected[i].path;
        EXPECT_EQ(std::string(items[i].folderInContainer.GetString()), expected[i].folder);
        EXPECT_EQ(std::string(items[i].containerPath.GetString()), path);
        EXPECT_EQ(FileBytes(expected[i].path), expected[i].content);
    }
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(GetFileAttributesExA(expected[0].path.c_str(), GetFileExInfoStandard, &data));
    // A file time is a count of 100-nanosecond ticks in two 32-bit halves, which have to be joined
    // before any arithmetic.
    const uint64_t ticks = (static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                           data.ftLastWriteTime.dwLowDateTime;
    // Dividing by 10000000 gives seconds since 1601, and 11644473600 seconds lie between that and
    // 1970. The result is the second time of the entry, not the first.
    EXPECT_EQ(ticks / 10000000 - 11644473600ull, 1600000500u);

    // A package's ".med" files are base media.
    const std::string package =
        Write("setup.amf", ArchiveBuilder().Kind('0').Add("c/b.med", kMed).Build());
    // Emptied so that the count below speaks for this archive alone.
    items.clear();
    ASSERT_EQ(function.ExtractMediaArchive(package.c_str(), nullptr, &items), 0);
    ASSERT_EQ(items.size(), 1u);
    // The same extension gave kind 5 in the archive of kind 4 above; here the archive's own kind,
    // '0', turns it into 4.
    EXPECT_EQ(items[0].kind, 4);
}

TEST_F(MediaArchiveTest, HostileArchivesUnpackNothing) {
    // Each archive starts with an acceptable "a.icc" entry. If entries were written as they are
    // read, that file would already be on disk when the bad one is found. The last case instead
    // gives the first entry a size of 1048576 bytes, far more than the file holds.
    const struct {
        const char* what;
        ArchiveBuilder archive;
    } cases[] = {
        {"parent folder", ArchiveBuilder().Add("a.icc", kIcc).Add("../../evil.med", kMed)},
        {"absolute path", ArchiveBuilder().Add("a.icc", kIcc).Add("/evil.med", kMed)},
        {"drive path", ArchiveBuilder().Add("a.icc", kIcc).Add("C:evil.med", kMed)},
        {"backslashes to the parent",
         ArchiveBuilder().Add("a.icc", kIcc).Add("x\\..\\..\\evil.med", kMed)},
        {"a name outside the ANSI code page",
         ArchiveBuilder().Add("a.icc", kIcc).AddWide(u"evil\u0E01.med", kMed)},
        {"contents beyond the file's end",
         ArchiveBuilder().Add("a.icc", kIcc).EntrySize(0, 1 << 20)},
    };
    for (const auto& c : cases) {
        const std::string path = Write("hostile.am1", c.archive.Build());
        std::vector<ArchiveItem> items;
        // Filled beforehand to show that a failed call leaves the caller's path alone.
        CString extracted = "untouched";
        EXPECT_EQ(function.ExtractMediaArchive(path.c_str(), &extracted, &items), 167) << c.what;
        EXPECT_TRUE(items.empty()) << c.what;
        EXPECT_EQ(std::string(extracted.GetString()), "untouched") << c.what;
        const std::string work = ProcessTempFolder() + "ArcvFile\\";
        // The good entry must be absent too: one bad entry refuses the whole archive before
        // anything is unpacked.
        EXPECT_FALSE(FileExists((work + "hostile.am1_\\a.icc").c_str())) << c.what;
        // These are the places a followed path could reach. From the archive's work folder,
        // "../../evil.med" lands in the temp folder and "x\\..\\..\\evil.med" in "ArcvFile".
        for (const std::string& where : {ProcessTempFolder(), work, folder})
            EXPECT_FALSE(FileExists((where + "evil.med").c_str())) << c.what << " in " << where;
    }
    // Unpacking reports a missing file as 167, where the archive check gives 31, so callers cannot
    // tell it from a malformed archive here.
    EXPECT_EQ(function.ExtractMediaArchive((folder + "missing.am1").c_str(), nullptr, nullptr),
              167);
    EXPECT_EQ(function.ExtractMediaArchive("", nullptr, nullptr), 167);
}

TEST_F(MediaArchiveTest, PackagesAreImportedThroughTheWorkFolder) {
    FixtureMedium medium;
    medium.mediaId = 0xFF00;
    medium.kind = 50;
    medium.clipId = 0xFF00;
    medium.clipName = "Packaged";
    // Unlike the archives above, this one needs a real medium file inside, because the import goes
    // on to read the unpacked ".med".
    const std::string path = Write(
        "media.amf", ArchiveBuilder().Kind('1').Add("VJ628/a.med", MedOf({medium}, '1')).Build());
    MediaList list;
    std::vector<ArchiveItem> items;
    CString version, extracted;
    ASSERT_EQ(ImportMediaPackage(path.c_str(), &list, &items, &version, &extracted, function, 2),
              0);
    EXPECT_EQ(std::string(extracted.GetString()), ProcessTempFolder() + "ArcvFile\\media.amf_");
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mediaId, 0xFF00u);
    // The source path is that of the unpacked copy and not of the package, so it is usable only
    // while the work folder exists.
    EXPECT_EQ(std::string(list[0].sourcePath.GetString()),
              ProcessTempFolder() + "ArcvFile\\media.amf_\\VJ628\\a.med");
}

// Profiles of this test process in the system colour directory, removed at the end.
class ColourProfiles {
public:
    ColourProfiles() {
        char dir[MAX_PATH] = {};
        // In and out: it passes the buffer's size in bytes to the call, which stores the length
        // there.
        DWORD size = sizeof dir;
        EXPECT_TRUE(GetColorDirectoryA(nullptr, dir, &size));
        folder_ = std::string(dir) + "\\";
        // The colour directory is shared by the whole system. The process tag keeps test programs
        // running side by side from overwriting or deleting each other's profiles.
        prefix_ = "MediaOps" + testing_support::ProgramFolderFiles::ProcessTag();
    }
    // Deletes just the names this object has written, so installed profiles stay.
    ~ColourProfiles() {
        for (const std::string& name : written_)
            DeleteFileA((folder_ + name).c_str());
    }
    // Only makes a name. A tag that is never written, such as "Missing", therefore gives a name
    // with no file behind it.
    std::string Name(const char* tag) const { return prefix_ + tag + ".icc"; }
    void Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder_ + name, bytes);
        // Each written name is noted here, since the destructor works from this list; a file
        // written another way would stay in the system folder.
        written_.push_back(name);
    }

private:
    std::string folder_, prefix_;
    std::vector<std::string> written_;
};

class ArchiveExportTest : public MediaArchiveTest {
protected:
    void SetUp() override {
        profiles.Write(profiles.Name("A"), "profile A");
        profiles.Write(profiles.Name("B"), "profile B");
        // The range 256 to 511 is what makes the identifier 0x0101, which is 257, a vendor medium
        // in these tests.
        app.GetParamMap()->SetParamString("VENDOR_ID_LOWER1", "256");
        app.GetParamMap()->SetParamString("VENDOR_ID_UPPER1", "511");
        app.m_uiLanguage = 2;
        // Taken before any export, so that the entries left in the temp folder afterwards can be
        // counted against it.
        before_ = FolderEntries(ProcessTempFolder());
    }

    FixtureMedium Medium(uint32_t id, uint16_t kind, uint16_t clipId,
                         std::vector<std::string> modes) {
        FixtureMedium m = MakeMedium(id, kind, clipId);
        // The mode names are the names of the ICC profiles that the export has to collect.
        m.modeNames = std::move(modes);
        return m;
    }

    // The base ".med" of the media, and their entries as read from it.
    MediaList Base(const std::vector<FixtureMedium>& media) {
        // Each call replaces the base file. Entries from an earlier call no longer describe it, so
        // a test exports from its latest list.
        WriteFileBytes(basePath, MedOf(media));
        MediaList list;
        EXPECT_EQ(ReadMediaListFromMed(basePath.c_str(), list, nullptr, nullptr, 2), 0);
        return list;
    }

    ParsedArchive Export(const MediaEntry& media, int expected = 0) {
        // Removes the result of an earlier export, so that the parsed archive can only come from
        // this call.
        DeleteFileA(archivePath.c_str());
        EXPECT_EQ(function.ExportMediaToArchive(media, archivePath.c_str(), basePath.c_str()),
                  expected);
        return ParseArchive(FileBytes(archivePath));
    }

    ColourProfiles profiles;
    // Uses the folder of the base class, which is fully built before these members.
    std::string basePath = folder + "base.med";
    std::string archivePath = folder + "out.am1";
    std::vector<std::string> before_;
};

TEST_F(ArchiveExportTest, ExportsAreNamedByKeyOrByIdentifierAndCarryTheirProfiles) {
    // One medium of each sort: 0xFF00 is in the user range, 0x0101 in the vendor range, and 0x0600
    // in neither and without a CLIP record.
    const MediaList list =
        Base({Medium(0xFF00, 50, 0xFF00, {profiles.Name("A"), profiles.Name("B")}),
              Medium(0x0101, 50, 0x0101, {profiles.Name("B")}), Medium(0x0600, 3, 0, {})});

    const ParsedArchive user = Export(list[0]);
    ASSERT_EQ(user.error, "");
    EXPECT_EQ(user.kind, '4');
    EXPECT_EQ(user.headerId, kFixtureHeaderId);
    // The ".med" comes first, then one profile for each mode in the order of the modes.
    ASSERT_EQ(user.entries.size(), 3u);
    EXPECT_EQ(Narrow(user.entries[0].path), KeyName(0x00));
    EXPECT_EQ(Narrow(user.entries[1].path), profiles.Name("A"));
    EXPECT_EQ(user.entries[1].content, "profile A");
    EXPECT_EQ(Narrow(user.entries[2].path), profiles.Name("B"));
    // English keeps the default name, the ASCII panel name, in every slot.
    for (const std::u16string& name : user.names)
        EXPECT_EQ(Narrow(name), "Panel 65280");
    // The exported medium must stand as a file of its own, so it is written out and put through
    // the program's own validation.
    WriteFileBytes(folder + "user.med", user.entries[0].content);
    EXPECT_EQ(
        ValidateMedFile((folder + "user.med").c_str(), '1', kFixtureHeaderId, nullptr, nullptr), 0);

    // A vendor medium is a custom one too.
    const ParsedArchive vendor = Export(list[1]);
    // A vendor medium shares the key-named file with a user medium but goes into an archive of
    // kind '3' instead of '4'.
    EXPECT_EQ(vendor.kind, '3');
    ASSERT_EQ(vendor.entries.size(), 2u);
    EXPECT_EQ(Narrow(vendor.entries[0].path), KeyName(0x01));

    const ParsedArchive standard = Export(list[2]);
    // A standard medium goes into kind '1' and is named by its identifier in four hex digits,
    // 0x0600 as "0600.med".
    EXPECT_EQ(standard.kind, '1');
    ASSERT_EQ(standard.entries.size(), 1u) << "a medium without CLIP record has no profiles";
    EXPECT_EQ(Narrow(standard.entries[0].path), "0600.med");
    EXPECT_TRUE(FolderEntries(ProcessTempFolder()).size() == before_.size())
        << "work files left behind";
}

TEST_F(ArchiveExportTest, ProfileNamesThatAreNoBareFileNameOfTheColourDirectoryGive171) {
    ProgramResources resources; // the causes' texts
    const std::string named = profiles.Name("A");
    const struct {
        const char* what;
        std::string mode;
    } cases[] = {
        {"a folder part", "sub\\" + named},
        {"a slash", "sub/" + named},
        {"the parent folder", "..\\" + named},
        {"a drive", "C:" + named},
        {"a wildcard", "*.icc"},
        {"a question mark", "MediaOps?.icc"},
        {"dots only", ".."},
        {"a profile that is not there", profiles.Name("Missing")},
    };
    for (const auto& c : cases) {
        // The first mode names a good profile and the second the bad one, so the export has to
        // look at each of them, not just the first.
        const MediaList list = Base({Medium(0xFF00, 50, 0xFF00, {named, c.mode})});
        // Stands for an archive the user already has at that path. A failed export must leave it,
        // which means the profiles are checked before the target is replaced.
        WriteFileBytes(archivePath, "old archive");
        EXPECT_EQ(function.ExportMediaToArchive(list[0], archivePath.c_str(), basePath.c_str()),
                  171)
            << c.what;
        EXPECT_EQ(FileBytes(archivePath), "old archive") << c.what;
        const CString cause = TakeFailureCause(171);
        // The cause has to quote the name as the medium holds it, folder part and all, so that the
        // user can find the mode.
        EXPECT_GE(cause.Find(c.mode.c_str()), 0) << c.what << ": " << cause.GetString();
    }
}

// What the export writes the import must read: the archive check takes ".med" and ".icc"
// entries only, so a print mode naming a profile of another extension stops the export, and
// the message names it.
TEST_F(ArchiveExportTest, AProfileThatIsNoIccFileStopsTheExportAndIsNamed) {
    ProgramResources resources;
    const std::string named = profiles.Name("A");
    // Swaps the last four characters, ".icc", for ".icm" and keeps the rest of the name.
    const std::string other = named.substr(0, named.size() - 4) + ".icm";
    // The file does exist in the colour directory, so only its extension can be what stops the
    // export.
    profiles.Write(other, "profile of another extension");
    const MediaList list = Base({Medium(0xFF00, 50, 0xFF00, {named, other})});
    WriteFileBytes(archivePath, "old archive");
    EXPECT_EQ(function.ExportMediaToArchive(list[0], archivePath.c_str(), basePath.c_str()), 171);
    EXPECT_EQ(FileBytes(archivePath), "old archive");
    const CString cause = TakeFailureCause(171);
    EXPECT_GE(cause.Find(other.c_str()), 0) << cause.GetString();
    // The cause also has to say which extension is wanted, besides naming the file that lacks it.
    EXPECT_GE(cause.Find(".icc"), 0) << cause.GetString();

    // The missing profile is named with the colour folder it was looked for in.
    const std::string missing = profiles.Name("Missing");
    const MediaList absent = Base({Medium(0xFF00, 50, 0xFF00, {named, missing})});
    EXPECT_EQ(function.ExportMediaToArchive(absent[0], archivePath.c_str(), basePath.c_str()), 171);
    char colour[MAX_PATH] = {};
    DWORD size = sizeof colour;
    ASSERT_TRUE(GetColorDirectoryA(nullptr, colour, &size));
    // Read after the second failed export, so it has to tell of the missing profile and not of the
    // wrong extension.
    const CString named2 = TakeFailureCause(171);
    EXPECT_GE(named2.Find(missing.c_str()), 0) << named2.GetString();
    EXPECT_GE(named2.Find(colour), 0) << named2.GetString();
}

} // namespace
