// The media file edits over fixture files: one medium written alone as a mini ".med", the
// medium of a mini ".med" renumbered, a ".med" rebuilt from its sections, a failed replace
// that keeps the old file, and the mini ".med" of a medium found and deleted in a model's
// folder.
#include "app/Function.h"

#include "base/FileUtil.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Builds ".med" bytes in memory, writes them to scratch folders, runs one CFunction operation on
// them and compares the resulting file with the expected bytes. The offsets used throughout follow
// one layout: a 100-byte header with little-endian numbers, the MIT section with big-endian
// numbers (a 64-byte head, then 128 record slots), and after it the CLIP section, if there is one.
// Results are read back raw, through ReadList or through ValidateMedFile. Failure cases also check
// that the old bytes survive and that no work file stays behind.
constexpr size_t kMitEnd = kMedHeaderSize + kMitImageSize; // 752,804

// The first argument is the medium's identifier and the third that of its CLIP record, where 0
// stands for a medium without one. 0x0101 is 257 in decimal, which is why its name reads back as
// "Medium 257".
FixtureMedium Vendor() {
    return MakeMedium(0x0101, 3, 0x0101, 0x10);
}

// Gives the local date as YY/MM/DD, the eight characters a header date field holds. tm_year counts
// from 1900 and tm_mon from 0, so March 5, 2024 (124, 2, 5) becomes "24/03/05".
std::string Today() {
    const std::time_t now = std::time(nullptr);
    std::tm local = {};
    localtime_s(&local, &now);
    char text[16];
    std::snprintf(text, sizeof text, "%02d/%02d/%02d", local.tm_year % 100, local.tm_mon + 1,
                  local.tm_mday);
    return text;
}

// Tells whether an operation left a temporary file in the folder. rfind with position 0 can match
// at the start of the name alone, so "a~VL" does not count.
bool HasWorkFile(const std::string& folder) {
    for (const std::string& name : FolderEntries(folder))
        if (name.rfind("~VL", 0) == 0)
            return true;
    return false;
}

// A failed read is recorded with the path but does not stop the test, and the list comes back as
// it is. Callers therefore check its size with ASSERT_EQ, or know what the file holds, before they
// index it.
MediaList ReadList(const std::string& path) {
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0) << path;
    return list;
}

class MediaFileEditTest : public testing::Test {
protected:
    // Members are built in the order they are declared: model is constructed from app, and
    // function refers to an object got from app, so app has to stay first.
    MediaOpsApp app;
    ModelFixture model{app, "edit"};
    CFunction& function = *app.GetFunction();
    // A place for sources and targets apart from the model's own folder. It ends in a separator,
    // so file names are appended directly.
    std::string folder = MakeScratchFolder("edit");
};

// The exported medium is second in the source and must land in the first slot of the new file,
// with the remaining slots blank.
TEST_F(MediaFileEditTest, ExportOfAMediumWithoutClipRecordWritesItFirstInAWholeMit) {
    const FixtureMedium user = MakeMedium(0xFF02, 50, 0, 0x40);
    MitImageBuilder image;
    image.MitText("W123").MitVersion(7000).Add(MitRecordOf(Vendor())).Add(MitRecordOf(user));
    const std::string source = folder + "base.med";
    // Nothing is given for the CLIP section here, so the export has none to take over.
    WriteFileBytes(source, MedFileBuilder().HeaderId(kFixtureHeaderId).Mit(image.Build()).Build());
    const std::string target = folder + "mini.med";

    ASSERT_EQ(function.ExportMediaEntry(source.c_str(), 0xFF02, target.c_str(), nullptr, nullptr),
              0);

    const std::string out = FileBytes(target);
    ASSERT_EQ(out.size(), kMitEnd);
    EXPECT_EQ(out.substr(15, 8), kFixtureHeaderId);
    // Both date fields carry the day of the export rather than dates of the source.
    EXPECT_EQ(out.substr(23, 8), Today());
    EXPECT_EQ(out.substr(31, 8), Today());
    EXPECT_EQ(out.substr(43, 3), "001");
    EXPECT_EQ(out[46], '1');
    EXPECT_EQ(out.substr(47, 2), "EU");
    // From here the section table: MIT offset at 49 and size at 53, CLIP offset at 65 and size at
    // 69. With no CLIP section both of its fields are 0, not the end of the file.
    EXPECT_EQ(GetU32LE(out, 49), 100u);
    EXPECT_EQ(GetU32LE(out, 53), kMitImageSize);
    EXPECT_EQ(GetU32LE(out, 65), 0u);
    EXPECT_EQ(GetU32LE(out, 69), 0u);

    const std::string head = out.substr(100, testing_support::kMitHeadSize);
    EXPECT_EQ(head.substr(16, 4), "W123");
    // The head's text and version come from the source, while the record count at 34 drops from 2
    // to 1.
    EXPECT_EQ(GetU16BE(head, 40), 7000);
    EXPECT_EQ(GetU16BE(head, 34), 1);
    EXPECT_EQ(head[36], 0);
    EXPECT_EQ(head[37], 1);
    // The first slot starts at 164, which is the 100-byte header plus the 64-byte head. A slot
    // takes 5,880 bytes, as (752,804 - 164) / 128 shows, and the other 127 must be zero.
    EXPECT_EQ(out.substr(164, kMitSlotSize), MitRecordOf(user));
    EXPECT_EQ(out.substr(164 + kMitSlotSize), std::string(127 * kMitSlotSize, '\0'));
    // The checksum in the head's first two bytes is a 16-bit sum of the bytes after it. The blank
    // slots are zero and add nothing, so summing the head from byte 2 and the one record is
    // enough.
    EXPECT_EQ(GetU16BE(head, 0),
              static_cast<uint16_t>(SumBytes16(head, 2, testing_support::kMitHeadSize) +
                                    SumBytes16(MitRecordOf(user), 0, kMitSlotSize)));
    EXPECT_EQ(ValidateMedFile(target.c_str(), '1', kFixtureHeaderId, nullptr, nullptr), 0);
}

TEST_F(MediaFileEditTest, ExportTakesTheSourcesSectionsWhereItsHeaderPutsThem) {
    // The source keeps its MIT section 100 bytes further on than usual.
    const std::vector<FixtureMedium> media = {MakeMedium(0xFF00, 50, 0xFF00, 0x40), Vendor()};
    const std::string clip = ClipDataOfMedia(media);
    MitImageBuilder image;
    image.MitText("W456").Add(MitRecordOf(media[0])).Add(MitRecordOf(media[1]));
    std::string bytes = MedFileBuilder()
                            .HeaderId(kFixtureHeaderId)
                            .Mit(image.Build())
                            .Clip(clip)
                            .MitOffsetSize(200, kMitImageSize)
                            .ClipOffsetSize(200 + kMitImageSize, static_cast<uint32_t>(clip.size()))
                            .Build();
    // The header was built with offsets that already count these 100 bytes. An export that read
    // the MIT section at the fixed offset 100 would find the filler instead of the head.
    bytes.insert(100, std::string(100, 'X'));
    const std::string source = folder + "moved.med";
    WriteFileBytes(source, bytes);
    const std::string target = folder + "vendor.med";

    ASSERT_EQ(function.ExportMediaEntry(source.c_str(), 0x0101, target.c_str(), nullptr, nullptr),
              0);

    const std::string out = FileBytes(target);
    ASSERT_GT(out.size(), kMitEnd);
    // The target goes back to the usual layout, MIT at 100 and CLIP right behind it, whatever
    // offsets the source had.
    EXPECT_EQ(GetU32LE(out, 49), 100u);
    EXPECT_EQ(GetU32LE(out, 65), kMitEnd);
    EXPECT_EQ(GetU32LE(out, 69), out.size() - kMitEnd);
    // Byte 116 is offset 16 of the MIT head, the place of its text.
    EXPECT_EQ(out.substr(116, 4), "W456");
    EXPECT_EQ(out.substr(164, kMitSlotSize), MitRecordOf(media[1]));
    const MediaList list = ReadList(target);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mediaId, 0x0101u);
    EXPECT_EQ(list[0].clipMediaId, 0x0101u);
    EXPECT_EQ(list[0].noClipRecord, 0);
    EXPECT_EQ(std::string(list[0].mediaName.GetString()), "Medium 257");
}

TEST_F(MediaFileEditTest, FailedExportsGive161AndLeaveTheTarget) {
    const std::string source = folder + "base.med";
    WriteFileBytes(source, MedOf({Vendor(), MakeMedium(0xFF00, 50, 0xFF00, 0x40)}));
    const std::string target = folder + "kept.med";
    // Each case breaks one input. The last one names the target as its own source, which works
    // because the loop has just filled that file with text that is no ".med".
    const struct {
        const char* what;
        std::string source;
        uint32_t id;
    } cases[] = {
        {"identifier 0", source, 0},
        {"a medium the source lacks", source, 0xFF09},
        {"no source file", folder + "missing.med", 0x0101},
        {"a source that is no .med", target, 0x0101},
    };
    for (const auto& c : cases) {
        // Written anew in each round, so that a case which damaged the target cannot affect the
        // next one.
        WriteFileBytes(target, "old content");
        EXPECT_EQ(
            function.ExportMediaEntry(c.source.c_str(), c.id, target.c_str(), nullptr, nullptr),
            161)
            << c.what;
        EXPECT_EQ(FileBytes(target), "old content") << c.what;
        EXPECT_FALSE(HasWorkFile(folder)) << c.what;
        // Work files are looked for in the process's temporary folder as well as beside the
        // target.
        EXPECT_FALSE(HasWorkFile(ProcessTempFolder())) << c.what;
    }
}

TEST_F(MediaFileEditTest, RenumberingAMiniMedWithoutClipChangesOnlyItsMitRecord) {
    const std::string path = model.MiniFolder() + "user.med";
    const FixtureMedium user = MakeMedium(0xFF00, 50, 0, 0x40);
    WriteFileBytes(path, MedOf({user}, '1'));
    const std::string before = FileBytes(path);

    // Each triple holds the CLIP record's identifier, the number stored at offset 8 of the MIT
    // record, and the medium's identifier. The first triple says what to find and the second what
    // to write; 0 in front means there is no CLIP record to change.
    ASSERT_EQ(function.EditMedRecord(path.c_str(), {0, 50, 0xFF00}, {0, 51, 0xFF05}), 0);

    const std::string after = FileBytes(path);
    ASSERT_EQ(after.size(), before.size());
    std::vector<size_t> changed;
    for (size_t i = 0; i < after.size(); ++i)
        if (after[i] != before[i])
            changed.push_back(i);
    // Allowed to differ are the checksum (100 and 101), the four identifier bytes (164 to 167) and
    // the number at 172 and 173. Here the identifier grows by 5 and the number by 1, so the byte
    // sum grows by 6.
    for (size_t at : changed)
        EXPECT_TRUE(at == 100 || at == 101 || (at >= 164 && at < 168) || at == 172 || at == 173)
            << "byte " << at << " changed";
    EXPECT_EQ(GetU16BE(after, 164 + 2), 0xFF05); // low half of the identifier
    EXPECT_EQ(GetU16BE(after, 164 + 8), 51);
    EXPECT_EQ(ValidateMedFile(path.c_str(), '1', kFixtureHeaderId, nullptr, nullptr), 0);
    EXPECT_FALSE(HasWorkFile(model.MiniFolder()));
    EXPECT_FALSE(HasWorkFile(ProcessTempFolder()));
}

TEST_F(MediaFileEditTest, RenumberingAMiniMedRenumbersItsClipRecordToo) {
    const std::string path = model.MiniFolder() + "user.med";
    WriteFileBytes(path, MedOf({MakeMedium(0xFF00, 50, 0xFF00, 0x40)}, '1'));

    ASSERT_EQ(function.EditMedRecord(path.c_str(), {0xFF00, 50, 0xFF00}, {0xFF07, 50, 0xFF07}), 0);

    const MediaList list = ReadList(path);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].mediaId, 0xFF07u);
    EXPECT_EQ(list[0].clipMediaId, 0xFF07u);
    EXPECT_EQ(list[0].noClipRecord, 0);
    // Renumbering leaves the names alone: the medium is still called after its old identifier,
    // 0xFF00 or 65280.
    EXPECT_EQ(std::string(list[0].mediaName.GetString()), "Medium 65280");

    // A medium the file does not hold, and a CLIP record it does not hold.
    const std::string kept = FileBytes(path);
    // The two lookups fail with codes of their own: 149 when the medium's identifier, third in the
    // triple, is not found, and 150 when the CLIP identifier, first in the triple, is not. Neither
    // may touch the file.
    EXPECT_EQ(function.EditMedRecord(path.c_str(), {0xFF07, 50, 0xFF01}, {0xFF08, 50, 0xFF08}),
              149);
    EXPECT_EQ(function.EditMedRecord(path.c_str(), {0xFF01, 50, 0xFF07}, {0xFF08, 50, 0xFF08}),
              150);
    EXPECT_EQ(FileBytes(path), kept);
}

TEST_F(MediaFileEditTest, AFailedReplaceKeepsTheOldFile) {
    const std::string path = model.MiniFolder() + "held.med";
    WriteFileBytes(path, MedOf({MakeMedium(0xFF00, 50, 0xFF00, 0x40)}, '1'));
    const std::string before = FileBytes(path);
    const std::string source = folder + "base.med";
    WriteFileBytes(source, MedOf({Vendor()}));
    // Another program reads the file and lets nobody delete or replace it meanwhile.
    HANDLE held = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    // Without this handle the calls below would be free to replace the file, and the test would
    // prove nothing.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);

    // Sharing for reading lets the operations open and read the file, so they fail at the
    // replacement and not before. The two edits then give 149, the same code as for a medium not
    // found, and the export gives 161.
    EXPECT_EQ(function.EditMedRecord(path.c_str(), {0xFF00, 50, 0xFF00}, {0xFF07, 50, 0xFF07}),
              149);
    EXPECT_EQ(function.WriteMediaNameToMed(path.c_str(), 0xFF00, 0xFF00, "New", "New", "New"), 149);
    EXPECT_EQ(function.ExportMediaEntry(source.c_str(), 0x0101, path.c_str(), nullptr, nullptr),
              161);
    CloseHandle(held);

    EXPECT_EQ(FileBytes(path), before);
    EXPECT_FALSE(HasWorkFile(model.MiniFolder()));
    EXPECT_FALSE(HasWorkFile(ProcessTempFolder()));
}

TEST_F(MediaFileEditTest, RebuildPutsTheSectionsAt100AndRightAfterIt) {
    // The section offsets and sizes are deliberately wrong, so a rebuild that copied them from the
    // given header would show. The other marks must come through unchanged.
    std::string header = MedFileBuilder()
                             .HeaderId(kFixtureHeaderId)
                             .AppliedMark(1)
                             .MinFirmVersion(0x01020304)
                             .MitOffsetSize(4000, 17)
                             .ClipOffsetSize(9, 99)
                             .Build()
                             .substr(0, kMedHeaderSize);
    const std::string mit = MitImageBuilder().Add(MitRecordOf(Vendor())).Build();
    const std::string clip = ClipDataOfMedia({Vendor()});
    WriteFileBytes(folder + "mit.bin", mit);
    WriteFileBytes(folder + "clip.bin", clip);
    MedFileHeader h;
    std::memcpy(h.bytes, header.data(), kMedHeaderSize);
    const std::string target = folder + "rebuilt.med";
    // The target already exists, so the rebuild has to replace a file and not just create one.
    WriteFileBytes(target, "old");

    ASSERT_TRUE(function.RebuildMedFile(target.c_str(), h, (folder + "mit.bin").c_str(),
                                        (folder + "clip.bin").c_str()));
    std::string out = FileBytes(target);
    ASSERT_EQ(out.size(), kMitEnd + clip.size());
    EXPECT_EQ(GetU32LE(out, 49), 100u);
    EXPECT_EQ(GetU32LE(out, 53), kMitImageSize);
    EXPECT_EQ(GetU32LE(out, 65), kMitEnd);
    EXPECT_EQ(GetU32LE(out, 69), clip.size());
    EXPECT_EQ(out.substr(100, kMitImageSize), mit);
    EXPECT_EQ(out.substr(kMitEnd), clip);
    // Every other header field as given.
    EXPECT_EQ(out.substr(0, 49), header.substr(0, 49));
    // The compared pieces, 0 to 48, 57 to 64 and 73 to 99, are what is left of the 100 bytes once
    // the two eight-byte offset and size pairs at 49 and 65 are taken out.
    EXPECT_EQ(out.substr(57, 8), header.substr(57, 8));
    EXPECT_EQ(out.substr(73, 27), header.substr(73, 27));

    // Without a CLIP file there is no CLIP section.
    ASSERT_TRUE(function.RebuildMedFile(target.c_str(), h, (folder + "mit.bin").c_str(), nullptr));
    // The same header is passed again, still with 9 and 99 in its CLIP fields; they must be
    // zeroed, not kept.
    out = FileBytes(target);
    EXPECT_EQ(out.size(), kMitEnd);
    EXPECT_EQ(GetU32LE(out, 65), 0u);
    EXPECT_EQ(GetU32LE(out, 69), 0u);

    // A section file that is not there fails and leaves the target.
    EXPECT_FALSE(
        function.RebuildMedFile(target.c_str(), h, (folder + "none.bin").c_str(), nullptr));
    EXPECT_EQ(FileBytes(target), out);
    EXPECT_FALSE(HasWorkFile(folder));
}

TEST_F(MediaFileEditTest, TheMiniMedOfAMediumIsFoundAndDeletedInItsModelsFolder) {
    const std::string mini = model.MiniFolder();
    const CString folder(mini.c_str());
    // Deleting counts as done when there is nothing to delete, whereas finding reports false for
    // the same folder.
    EXPECT_TRUE(function.DeleteMediaMedFile(folder, 0xFF00)) << "a folder without .med files";
    CString found;
    EXPECT_FALSE(function.FindMediaMedFile(folder, 0xFF00, found));

    // Files that hold the medium but are no mini .med of this model come first.
    WriteFileBytes(
        mini + "a_other.med",
        MedFileBuilder()
            .HeaderId("ZZZ9HEAD")
            .Kind('1')
            .Mit(MitImageBuilder().Add(MitRecordOf(MakeMedium(0xFF00, 50, 0, 1))).Build())
            .Build());
    // Each decoy fails for one reason: a_other has a foreign header identifier, b_base is of kind
    // '0', c_second holds the medium in its second record, and d_folder is a directory. Their
    // names sort ahead of e_mine.
    WriteFileBytes(mini + "b_base.med", MedOf({MakeMedium(0xFF00, 50, 0, 2)}, '0'));
    WriteFileBytes(mini + "c_second.med",
                   MedOf({MakeMedium(0xFF01, 50, 0, 3), MakeMedium(0xFF00, 50, 0, 4)}, '1'));
    CreateDirectoryA((mini + "d_folder.med").c_str(), nullptr);
    WriteFileBytes(mini + "e_mine.med", MedOf({MakeMedium(0xFF00, 50, 0xFF00, 5)}, '1'));

    ASSERT_TRUE(function.FindMediaMedFile(folder, 0xFF00, found));
    EXPECT_EQ(std::string(found.GetString()), mini + "e_mine.med");
    // c_second does count as the mini ".med" of 0xFF01, its first record, so the file was passed
    // over above because of the record's position alone.
    EXPECT_TRUE(function.FindMediaMedFile(folder, 0xFF01, found));
    EXPECT_EQ(std::string(found.GetString()), mini + "c_second.med");

    // Windows refuses to delete a read-only file, so the deletion has to clear the attribute
    // first.
    SetFileAttributesA((mini + "e_mine.med").c_str(), FILE_ATTRIBUTE_READONLY);
    EXPECT_TRUE(function.DeleteMediaMedFile(folder, 0xFF00));
    EXPECT_FALSE(FileExists((mini + "e_mine.med").c_str()));
    for (const char* kept : {"a_other.med", "b_base.med", "c_second.med", "d_folder.med"})
        EXPECT_TRUE(FileExists((mini + kept).c_str())) << kept;
    EXPECT_TRUE(function.DeleteMediaMedFile(folder, 0xFF00)) << "nothing left to delete";

    // Identifier 0 and an empty folder name are refused, unlike a medium that merely has no file,
    // for which deleting returns true.
    EXPECT_FALSE(function.DeleteMediaMedFile(folder, 0));
    EXPECT_FALSE(function.FindMediaMedFile(folder, 0, found));
    EXPECT_FALSE(function.DeleteMediaMedFile("", 0xFF00));
    // A folder whose parent names no model.
    EXPECT_FALSE(
        function.DeleteMediaMedFile(CString(MakeScratchFolder("nomodel").c_str()), 0xFF00));
}

TEST_F(MediaFileEditTest, TheBaseMedIsRebuiltOnAWorkerFromTheListsTheRegionAndTheLanguage) {
    const std::string base = model.BaseMedPath();
    WriteFileBytes(base, MedOf({Vendor(), MakeMedium(0xFF00, 50, 0xFF00, 0x40)}));
    const std::string before = FileBytes(base);
    MediaList list = ReadList(base), added;
    // The name is changed in the list together with its changed flag; the file on disk still holds
    // the old one.
    list[1].panelName = "Renamed";
    list[1].panelNameChanged = 1;
    // Language 3 decides which of the record's name fields takes the new text: the French one at
    // offset 52, not the English one at 32.
    app.m_uiLanguage = 3;
    const std::string output = folder + "rebuilt.med";

    ASSERT_EQ(
        function.RunWorkerWithMessagePump(base.c_str(), list, added, 2, nullptr, output.c_str()),
        0);
    EXPECT_EQ(FileBytes(base), before) << "another output was named";
    std::string out = FileBytes(output);
    ASSERT_GT(out.size(), kMitEnd);
    // The region passed as 2 ends up in the header as "US".
    EXPECT_EQ(out.substr(47, 2), "US");
    EXPECT_EQ(GetU16BE(out, 100 + 34), 2);
    const size_t second = 164 + kMitSlotSize;
    // The explicit length of 8 takes the terminating zero into the comparison, so leftovers of the
    // longer old name right after "Renamed" would show.
    EXPECT_EQ(out.substr(second + 52, 8), std::string("Renamed\0", 8)) << "the French field";
    EXPECT_EQ(out.substr(second + 32, 11), "Panel 65280") << "English untouched";

    // With no output named, the base file itself is rewritten. Only the bytes after the header are
    // compared with the first result.
    ASSERT_EQ(function.RunWorkerWithMessagePump(base.c_str(), list, added, 2, nullptr, nullptr), 0);
    EXPECT_EQ(FileBytes(base).substr(kMedHeaderSize), out.substr(kMedHeaderSize));
    EXPECT_NE(function.RunWorkerWithMessagePump((folder + "none.med").c_str(), list, added, 2,
                                                nullptr, nullptr),
              0);
}

} // namespace
