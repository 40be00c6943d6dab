/*
 * Checks, on real files in a scratch folder, how a media package is judged, unpacked and read into
 * a media list. The fixture writes packages composed by the builders; the tests pass them to the
 * importer, to the plain extraction or to the judging functions, then compare result codes, output
 * arguments and what stands on disk. An import can be refused at the container, during unpacking
 * or at a mini medium, and 167 is the shared code for that, so the later tests read the fault
 * value to tell the stages apart. A refused import is expected to hand back no media, items or
 * paths.
 */
#include "mediadata/archive/MediaPackage.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <string>
#include <vector>

namespace {

using namespace testing_support;

// True for a folder as well as for a file. A query that fails for some other reason, such as
// denied access, also counts as absent.
bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// A mini ".med" of the model "QZW1HEAD" holding the given media, each with its CLIP record.
std::string MiniMed(const std::vector<uint32_t>& ids, const std::string& headerId = "QZW1HEAD",
                    char kind = '1') {
    // Each id goes in twice, as the media id of a MIT record and as the kind value of a CLIP
    // record. The CLIP records get ids of their own, counted from 1: {0x30, 0x31} gives records 1
    // and 2 with the kind values 0x30 and 0x31. An empty list gives a file with no medium, which
    // one test relies on.
    MitImageBuilder mit;
    std::vector<std::string> records;
    uint16_t clipId = 1;
    for (uint32_t id : ids) {
        mit.Add(MedRecordBuilder().MediaId(id).Kind(5).PanelName(2, "Panel").Build());
        ClipRecordBuilder r;
        r.Id(clipId++).Kind(5).KindValue(static_cast<uint16_t>(id)).Name(1, "Medium");
        records.push_back(r.Build());
    }
    ClipFileBuilder clip;
    clip.Blocks().Block(1, 1, "ABCD").Records(records).Languages({"JA", "EN"});
    return MedFileBuilder()
        .Kind(kind)
        .HeaderId(headerId)
        .Mit(mit.Build())
        .Clip(clip.Build())
        .Build();
}

// An extractor whose answer is scripted, to see what the importer passes on.
class ScriptedExtractor : public IMediaArchiveExtractor {
public:
    // The outputs are left untouched by the scripted call, so whatever the importer returns
    // follows from this number and its own checks.
    explicit ScriptedExtractor(int result) : m_result(result) {}
    int ExtractMediaArchive(const char*, CString*, std::vector<ArchiveItem>*) override {
        return m_result;
    }

private:
    int m_result;
};

class MediaPackageTest : public ::testing::Test {
protected:
    // Must stay declared before work, because members are initialised in declaration order and
    // work is built from it. File names are appended directly, so the path has to end with a
    // separator.
    std::string folder = MakeScratchFolder("package");
    // Only the path is prepared here. The folder itself must not be created, as one test takes its
    // absence as proof that nothing was unpacked.
    std::string work = folder + "ArcvFile";

    // Returns the full path, so that a test can write a file and pass it on in one expression.
    std::string Write(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }
};

TEST_F(MediaPackageTest, CheckPackageHeaderComparesKindThenHeaderId) {
    const std::string add = Write("add.amf", ArchiveBuilder().Kind('1').Add("a.med", "x").Build());
    // Filled with '1' throughout, so the kind matches wherever it is read and the expected 167
    // cannot be put down to a wrong kind.
    const std::string shortFile = Write("short.amf", std::string(639, '1'));
    // A wrong kind or an unusable file gives 167, while a wrong header id gives 145. A null header
    // id skips that comparison, so the first file passes on its kind alone.
    struct Case {
        std::string path;
        char kind;
        const char* headerId;
        int expected;
    } cases[] = {
        {add, '1', "QZW1HEAD", 0},        {add, '1', nullptr, 0},
        {add, '1', "QZW1HEADANDMORE", 0}, // only the first 8 characters count
        {add, '0', "QZW1HEAD", 167},      {add, '1', "QZW2HEAD", 145},
        {shortFile, '1', nullptr, 167},   {folder + "missing.amf", '1', nullptr, 167},
    };
    for (const Case& c : cases) {
        // The header id may be null and must be replaced before it is joined to a string.
        SCOPED_TRACE(std::string(1, c.kind) + (c.headerId ? c.headerId : "(none)"));
        EXPECT_EQ(CheckPackageHeader(c.path.c_str(), c.kind, c.headerId), c.expected);
    }
}

TEST_F(MediaPackageTest, ImportUnpacksThePackageAndReadsEachMiniMed) {
    // Two mini media in folders of different depth, a page and an empty file in the root: together
    // they cover the item kinds, the region taken from a folder, and entries that add nothing to
    // the media list. The second time given for first.med is the one checked on disk below.
    const std::string package =
        Write("media.amf", ArchiveBuilder()
                               .Kind('1')
                               .Add("common/first.med", MiniMed({0x30}), 1600000000, 1600000500)
                               .Add("X/US/second.med", MiniMed({0x31}))
                               .Add("common/readme.html", "<html/>")
                               .Add("profile.icc", "")
                               .Build());
    FolderArchiveExtractor extractor(work.c_str());
    MediaList list(1);                 // appended to
    std::vector<ArchiveItem> items(2); // replaced
    CString version, extracted;
    ASSERT_EQ(
        ImportMediaPackage(package.c_str(), &list, &items, &version, &extracted, extractor, 2), 0);
    // The files go to a folder below the work folder, named after the package file with an
    // underscore added, so packages with different names do not mix.
    const std::string out = work + "\\media.amf_";
    EXPECT_STREQ(extracted, out.c_str());
    EXPECT_STREQ(version, "0001");

    // The count is 4 and not 6, since the two preset items are dropped. It has to be asserted
    // before the loop, which uses the item index for the expected array as well.
    ASSERT_EQ(items.size(), 4u);
    struct Expected {
        const char* relative;
        int kind;
        int region;
        const char* top;
    } expected[] = {{"common\\first.med", kItemMed, 0, "common"},
                    {"X\\US\\second.med", kItemMed, 2, "X"},
                    {"common\\readme.html", kItemHtml, 0, "common"},
                    {"profile.icc", kItemIcc, 0, ""}};
    // Items come in the order of the container's entries, with slashes turned into backslashes.
    // The US folder gives region 2 and the others give 0. The top folder is the first part of the
    // path: "X" for X\US\second.med, and empty for a file in the root.
    for (size_t i = 0; i < items.size(); ++i) {
        SCOPED_TRACE(expected[i].relative);
        EXPECT_STREQ(items[i].path, (out + "\\" + expected[i].relative).c_str());
        EXPECT_EQ(items[i].kind, expected[i].kind);
        EXPECT_EQ(items[i].regionId, expected[i].region);
        EXPECT_STREQ(items[i].folderInContainer, expected[i].top);
        EXPECT_STREQ(items[i].containerPath, package.c_str());
    }
    // The expected bytes are built a second time, which works only while MiniMed depends on
    // nothing but its arguments.
    EXPECT_EQ(ReadFileBytes(out + "\\common\\first.med"), MiniMed({0x30}));
    EXPECT_EQ(ReadFileBytes(out + "\\common\\readme.html"), "<html/>");
    EXPECT_EQ(ReadFileBytes(out + "\\profile.icc"), "");

    // Stored last-write time restored (seconds since 1970 as a file time).
    WIN32_FILE_ATTRIBUTE_DATA data;
    ASSERT_TRUE(
        GetFileAttributesExA((out + "\\common\\first.med").c_str(), GetFileExInfoStandard, &data));
    // A file time counts units of 100 nanoseconds from 1601 and comes in two halves. Dividing by
    // 10000000 gives 13244474100 seconds here; taking off the 11644473600 seconds between 1601 and
    // 1970 leaves 1600000500.
    const uint64_t ticks =
        (uint64_t(data.ftLastWriteTime.dwHighDateTime) << 32) | data.ftLastWriteTime.dwLowDateTime;
    EXPECT_EQ(ticks / 10000000ull - 11644473600ull, 1600000500ull);

    // One preset entry plus one for each of the two mini media; the page and the profile add none.
    // The new media therefore start at index 1, and list[1] belongs to items[0].
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1].mediaId, 0x30u);
    EXPECT_STREQ(list[1].sourcePath, items[0].path);
    EXPECT_STREQ(list[1].mediaName, "Medium");
    EXPECT_EQ(list[2].mediaId, 0x31u);
    EXPECT_STREQ(list[2].sourcePath, items[1].path);
}

TEST_F(MediaPackageTest, ASetupPackageHasNoMiniMedToRead) {
    // The ".med" of a kind '0' package is a base medium: listed, not read as a mini one.
    const std::string package =
        Write("setup.amf", ArchiveBuilder()
                               .Kind('0')
                               .Add("common/base.med", MiniMed({0x30, 0x31}, "QZW1HEAD", '0'))
                               .Build());
    FolderArchiveExtractor extractor(work.c_str());
    MediaList list;
    std::vector<ArchiveItem> items;
    ASSERT_EQ(ImportMediaPackage(package.c_str(), &list, &items, nullptr, nullptr, extractor, 2),
              0);
    EXPECT_TRUE(list.empty());
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].kind, kItemPackageBaseMed);
}

TEST_F(MediaPackageTest, AMiniMedThatIsNotExactlyOneMediumOfThePackagesModelFails) {
    // The cases break the rule in turn by two media, no medium, another header id, the base kind
    // '0' inside a kind '1' package, and bytes that are no media file.
    struct Case {
        const char* name;
        std::string med;
    } cases[] = {
        {"two.amf", MiniMed({0x30, 0x31})},
        {"none.amf", MiniMed({})},
        {"othermodel.amf", MiniMed({0x30}, "QZW2HEAD")},
        {"basekind.amf", MiniMed({0x30}, "QZW1HEAD", '0')},
        {"notamed.amf", "not a media file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The good medium comes first, so it is there to be read before the bad one is met. The
        // empty list afterwards proves that media are handed over only when the whole package has
        // passed.
        const std::string package = Write(c.name, ArchiveBuilder()
                                                      .Kind('1')
                                                      .Add("good.med", MiniMed({0x40}))
                                                      .Add("m.med", c.med)
                                                      .Build());
        FolderArchiveExtractor extractor(work.c_str());
        MediaList list;
        std::vector<ArchiveItem> items;
        // Preset to a value no import would produce, so that a write on the failing path shows up.
        CString version = "keep", extracted = "keep";
        EXPECT_EQ(
            ImportMediaPackage(package.c_str(), &list, &items, &version, &extracted, extractor, 2),
            167);
        EXPECT_TRUE(list.empty());
        EXPECT_TRUE(items.empty());
        EXPECT_STREQ(version, "keep");
        EXPECT_STREQ(extracted, "keep");
    }
}

TEST_F(MediaPackageTest, HostileContainersAreRefusedBeforeAnythingIsWritten) {
    // The first six names lead out of the target folder or stand for something other than a plain
    // file. The next three state a size, a name length or an entry count that the stored bytes do
    // not bear out. In "dotdot.amf" and "pastend.amf" a harmless entry comes first, so the
    // container has to be judged as a whole before that entry is written.
    struct Case {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"dotdot.amf",
         ArchiveBuilder().Kind('1').Add("a.med", "x").Add("../evil.med", "x").Build()},
        {"deep.amf", ArchiveBuilder().Kind('1').Add("sub/../../evil.med", "x").Build()},
        {"drive.amf", ArchiveBuilder().Kind('1').Add("C:/evil.med", "x").Build()},
        {"rooted.amf", ArchiveBuilder().Kind('1').Add("/evil.med", "x").Build()},
        {"stream.amf", ArchiveBuilder().Kind('1').Add("a.med:alt", "x").Build()},
        {"device.amf", ArchiveBuilder().Kind('1').Add("sub/NUL.med", "x").Build()},
        {"pastend.amf", ArchiveBuilder()
                            .Kind('1')
                            .Add("a.med", "x")
                            .Add("b.med", "yy")
                            .EntrySize(1, 0x7fffffff)
                            .Build()},
        {"index.amf", ArchiveBuilder().Kind('1').Add("a.med", "x").EntryLength(0, 0xfff0).Build()},
        {"count.amf", ArchiveBuilder().Kind('1').Add("a.med", "x").EntryCount(5).Build()},
        // A name the ANSI code page cannot show.
        {"unshowable.amf", ArchiveBuilder().Kind('1').AddWide(u"\u4e00\u4e01.med", "x").Build()},
        // Two entries that name one file on Windows: the later would overwrite the earlier.
        {"case.amf", ArchiveBuilder()
                         .Kind('1')
                         .Add("a.med", MiniMed({0x30}))
                         .Add("A.med", MiniMed({0x31}))
                         .Build()},
        {"dot.amf", ArchiveBuilder()
                        .Kind('1')
                        .Add("a.med", MiniMed({0x30}))
                        .Add("a.med.", MiniMed({0x31}))
                        .Build()},
        {"folderdot.amf", ArchiveBuilder()
                              .Kind('1')
                              .Add("sub/a.med", MiniMed({0x30}))
                              .Add("sub./a.med", MiniMed({0x31}))
                              .Build()},
        // Devices in every folder, with or without an extension.
        {"super1.amf", ArchiveBuilder().Kind('1').AddWide(u"COM\u00b9", "x").Build()},
        {"super2.amf", ArchiveBuilder().Kind('1').AddWide(u"sub/com\u00b2.med", "x").Build()},
        {"super3.amf", ArchiveBuilder().Kind('1').AddWide(u"LPT\u00b3.icc", "x").Build()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string package = Write(c.name, c.bytes);
        FolderArchiveExtractor extractor(work.c_str());
        MediaList list;
        std::vector<ArchiveItem> items;
        EXPECT_EQ(
            ImportMediaPackage(package.c_str(), &list, &items, nullptr, nullptr, extractor, 2),
            167);
        EXPECT_TRUE(items.empty());
        // The work folder is shared by the cases and is not removed between them. If one case
        // creates it, the cases after it fail here too, so the first failure is the one to look
        // at.
        EXPECT_FALSE(Exists(work)) << "the work folder was made";
        // This is where "../evil.med" would land if it were resolved against the work folder
        // itself.
        EXPECT_FALSE(Exists(folder + "evil.med"));
        EXPECT_FALSE(Exists(folder.substr(0, folder.size() - 1) + "evil.med"));
    }
}

TEST_F(MediaPackageTest, ExtractionAppendsItemsAndFailsWhereAFileCannotBeMade) {
    const std::string package =
        Write("pack.amf", ArchiveBuilder().Kind('2').Add("a.csv", "1,2").Add("noext", "z").Build());
    // One preset item stays in front, so the two entries follow at indexes 1 and 2. This differs
    // from ImportMediaPackage, which replaces the items it is given.
    std::vector<ArchiveItem> items(1);
    CString extracted;
    ASSERT_EQ(ExtractContainerToFolder(package.c_str(), work.c_str(), &extracted, &items), 0);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].kind, kItemCsv);
    EXPECT_EQ(items[2].kind, kItemNoExtension);

    // A folder stands where a file is to go: the extraction fails and says so.
    const std::string blocked =
        Write("blocked.amf", ArchiveBuilder().Kind('1').Add("x.med", "m").Build());
    // CreateDirectoryA makes one level only, so this needs the work folder that the successful
    // extraction above has left behind. The name must match the one the extraction will choose for
    // blocked.amf.
    ASSERT_TRUE(CreateDirectoryA((work + "\\blocked.amf_").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryA((work + "\\blocked.amf_\\x.med").c_str(), nullptr));
    std::vector<ArchiveItem> none;
    CString untouched = "keep";
    EXPECT_EQ(ExtractContainerToFolder(blocked.c_str(), work.c_str(), &untouched, &none), 167);
    EXPECT_TRUE(none.empty());
    EXPECT_STREQ(untouched, "keep");
}

TEST_F(MediaPackageTest, ExtractionResultsArePassedOnOrTurnedInto167) {
    // The package has no entries, but its header must be good enough for the importer to reach the
    // extractor. The scripted extractor never opens it.
    const std::string package = Write("p.amf", ArchiveBuilder().Kind('1').Build());
    // 150, 165 and 167 come back unchanged. Other failures, positive like 31 or negative like -1,
    // are folded into 167, so callers see a small set of codes.
    struct Case {
        int extraction;
        int expected;
    } cases[] = {{150, 150}, {165, 165}, {167, 167}, {31, 167}, {-1, 167}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.extraction);
        ScriptedExtractor extractor(c.extraction);
        MediaList list;
        EXPECT_EQ(
            ImportMediaPackage(package.c_str(), &list, nullptr, nullptr, nullptr, extractor, 2),
            c.expected);
    }
    // This extractor would report success, so the 167 can only come from the importer's own look
    // at the missing package.
    ScriptedExtractor unused(0);
    EXPECT_EQ(ImportMediaPackage((folder + "missing.amf").c_str(), nullptr, nullptr, nullptr,
                                 nullptr, unused, 2),
              167);
}

} // namespace

namespace {

// What a refused import says of the package: its own content, or the reading and unpacking
// that a later attempt may manage.
TEST_F(MediaPackageTest, ARefusedImportTellsTheContainersOwnFaultsFromOurs) {
    // Uses a backslash in the entry name where the tests above use a slash. The successful import
    // at the end shows that both are taken as separators.
    const std::string good =
        ArchiveBuilder().Kind('1').Add("common\\a.med", MiniMed({0x31})).Build();
    // The result code is 167 for each case, so only the fault separates them: bytes cut off or an
    // unsafe path mean a damaged container, a foreign header id a bad media file, and two media a
    // wrong count.
    const struct Case {
        const char* name;
        std::string bytes;
        PackageFault fault;
    } cases[] = {
        {"cut.amf", good.substr(0, good.size() - 40), kPackageFaultDamaged},
        {"header.amf", good.substr(0, 600), kPackageFaultDamaged},
        {"unsafe.amf", ArchiveBuilder().Kind('1').Add("..\\a.med", MiniMed({0x31})).Build(),
         kPackageFaultDamaged},
        {"invalid.amf",
         ArchiveBuilder().Kind('1').Add("a.med", MiniMed({0x31}, "OTHERHED")).Build(),
         kPackageFaultMediaFile},
        {"two.amf", ArchiveBuilder().Kind('1').Add("a.med", MiniMed({0x31, 0x32})).Build(),
         kPackageFaultMediaCount},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string package = Write(c.name, c.bytes);
        FolderArchiveExtractor extractor(work.c_str());
        PackageFault fault = kPackageFaultNone;
        EXPECT_EQ(ImportMediaPackage(package.c_str(), nullptr, nullptr, nullptr, nullptr, extractor,
                                     2, &fault),
                  167);
        EXPECT_EQ(fault, c.fault);
        EXPECT_TRUE(IsContentFault(fault));
        // The container alone is judged here, without reading the mini media. For two.amf the
        // import reports the media count, yet the container has no fault.
        const PackageFault container = DiagnoseContainer(package.c_str());
        EXPECT_EQ(container, c.fault == kPackageFaultDamaged ? c.fault : kPackageFaultNone);
    }

    // The same good package: missing, and unpacked where no folder can be made.
    const std::string package = Write("good.amf", good);
    PackageFault fault = kPackageFaultNone;
    FolderArchiveExtractor extractor(work.c_str());
    EXPECT_EQ(ImportMediaPackage((folder + "missing.amf").c_str(), nullptr, nullptr, nullptr,
                                 nullptr, extractor, 2, &fault),
              167);
    EXPECT_EQ(fault, kPackageFaultNotRead);
    // A plain file now stands where a parent folder would be needed, so "file\below" cannot be
    // created and the extraction has to fail although the package is good.
    WriteFileBytes(folder + "file", "not a folder");
    FolderArchiveExtractor blocked((folder + "file\\below").c_str());
    EXPECT_EQ(
        ImportMediaPackage(package.c_str(), nullptr, nullptr, nullptr, nullptr, blocked, 2, &fault),
        167);
    EXPECT_EQ(fault, kPackageFaultNotUnpacked);
    EXPECT_FALSE(IsContentFault(fault));
    MediaList list;
    // The fault variable still holds the value of the failed unpacking, so this also checks that a
    // success resets it to none.
    EXPECT_EQ(
        ImportMediaPackage(package.c_str(), &list, nullptr, nullptr, nullptr, extractor, 2, &fault),
        0);
    EXPECT_EQ(fault, kPackageFaultNone);
    EXPECT_EQ(list.size(), 1u);
}

} // namespace

namespace {

// The one judgement of a container and of a mini ".med": what no folder can take and what is
// no container at all are the file's own faults; a file another program holds is not read,
// with the system's cause, and never taken for damaged.
TEST_F(MediaPackageTest, TheJudgementTellsUnpackableAndForeignFilesFromUnreadableOnes) {
    // A good mini medium goes in first, so the verdict depends on the second entry's path alone.
    const auto package = [](const std::string& path) {
        return ArchiveBuilder()
            .Kind('1')
            .Add("common\\a.med", MiniMed({0x31}))
            .Add(path, "x")
            .Build();
    };
    std::string deep;
    // Each round adds 41 characters and the loop stops at 369, after nine folders. The path case
    // adds 28 letters and ".icc", which makes 401 characters in total while each part of the path
    // stays short.
    while (deep.size() + 41 < 400)
        deep += std::string(40, 'd') + "\\";
    // The 600 bytes of cut.amf begin like a real container and count as damaged, whereas plain
    // text of any length tried here is no package. In clash.amf "x" would have to be both a file
    // and a folder. The last name has 251 + 4 = 255 characters, the longest that NTFS takes for
    // one part of a path, and passes.
    const struct Case {
        const char* name;
        std::string bytes;
        PackageFault fault;
    } cases[] = {
        {"text.amf", std::string(2000, 't'), kPackageFaultNotPackage},
        {"short.amf", "plain text", kPackageFaultNotPackage},
        {"cut.amf", package("b.icc").substr(0, 600), kPackageFaultDamaged},
        {"clash.amf", ArchiveBuilder().Kind('1').Add("x", "file").Add("x/y.icc", "below").Build(),
         kPackageFaultUnpackable},
        {"twice.amf", ArchiveBuilder().Kind('1').Add("x.icc", "1").Add("X.ICC", "2").Build(),
         kPackageFaultUnpackable},
        {"name.amf", package(std::string(515, 'n') + ".icc"), kPackageFaultUnpackable},
        {"path.amf", package(deep + std::string(401 - deep.size() - 4, 'p') + ".icc"),
         kPackageFaultUnpackable},
        {"fits.amf", package(std::string(251, 'n') + ".icc"), kPackageFaultNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DiagnoseContainer(Write(c.name, c.bytes).c_str()), c.fault);
    }

    const std::string held = Write("held.amf", package("b.icc"));
    const std::string mini = Write("held.med", MiniMed({0x31}));
    // The first holder shares nothing. The second shares reading and writing, yet the outcome must
    // be the same: a file that another handle can still write to is not read.
    for (DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
        std::vector<HANDLE> holders;
        for (const std::string& path : {held, mini})
            holders.push_back(CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, share,
                                          nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
        DWORD error = 0;
        EXPECT_EQ(DiagnoseContainer(held.c_str(), &error), kPackageFaultNotRead);
        EXPECT_EQ(error, DWORD{ERROR_SHARING_VIOLATION});
        // Cleared again so that the second judgement has to set the cause itself and cannot pass
        // on the value left by the first.
        error = 0;
        EXPECT_EQ(JudgeMiniMed(mini.c_str(), "QZW1HEAD", 2, nullptr, nullptr, nullptr, &error),
                  kPackageFaultNotRead);
        EXPECT_EQ(error, DWORD{ERROR_SHARING_VIOLATION});
        // The handles must be closed before the next round, which opens the same files with
        // another share mode, and before the checks below.
        for (HANDLE holder : holders)
            CloseHandle(holder);
    }
    // The same two files are judged good once released, which shows that the open handles were the
    // sole cause.
    EXPECT_EQ(DiagnoseContainer(held.c_str()), kPackageFaultNone);
    MediaList media;
    EXPECT_EQ(JudgeMiniMed(mini.c_str(), "QZW1HEAD", 2, &media), kPackageFaultNone);
    EXPECT_EQ(media.size(), 1u);
    EXPECT_EQ(JudgeMiniMed(Write("two.med", MiniMed({0x31, 0x32})).c_str(), "QZW1HEAD", 2),
              kPackageFaultMediaCount);
    EXPECT_EQ(JudgeMiniMed(Write("other.med", MiniMed({0x31}, "OTHERHED")).c_str(), "QZW1HEAD", 2),
              kPackageFaultMediaFile);
}

} // namespace
