// A user medium written as a mini ".med" from its base medium in the model's base ".med": its
// MIT record's identifiers, names, flags and kept settings, its CLIP record renumbered, named
// per language slot and marked; the names of a mini ".med" rewritten; and the custom media of
// a list.
#include "app/Function.h"

#include "app/ErrorMessage.h"
#include "app/InfoUserMedia.h"
#include "base/PathNames.h"
#include "base/ProgramFolders.h"
#include "device/CommunicatePrinter.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/clip/ClipManager.h"
#include "resources/ResourceIds.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// Checks how a user medium becomes a mini ".med", a temporary definition on a printer or an entry
// in a list of custom media. The fixture writes a base ".med" of five media, reads it back as a
// list and gives the user medium its names and base medium 0x0101; a test then changes some of
// these inputs and calls the function object. Results are read back as raw bytes at fixed MIT
// offsets and through the CLIP section extracted to a scratch file. Where a printer is needed, a
// stub device records the jobs it is sent.
const std::string kAscii25 = "ABCDEFGHIJKLMNOPQRSTUVWXY";
const std::string kMediaName = "My Own Glossy Paper";
const std::string kPanelName = "Own Gloss";

// The record in slot 0 of a mini ".med", as stored.
std::string FirstRecord(const std::string& path) {
    // The record starts after two fixed heads, so the offsets in the tests count from the record
    // itself. A file shorter than those heads makes substr throw.
    return FileBytes(path).substr(kMedHeaderSize + testing_support::kMitHeadSize, kMitSlotSize);
}

// Languages count from 1 and the six ANSI fields take 20 bytes each: language 1 starts at 12,
// language 6 at 112, and the first wide field follows at 132.
std::string AnsiField(const std::string& record, int language) {
    return record.substr(12 + 20 * (language - 1), 20);
}

// A 40-byte UTF-16 big-endian field holding the ASCII text and zeros.
std::string WideOf(const std::string& ascii) {
    // The high byte comes first, so ASCII lands on the odd positions: "Ow" gives 00 4F 00 77. The
    // bound of 20 characters keeps the writes inside the 40 bytes.
    std::string field(40, '\0');
    for (size_t i = 0; i < ascii.size() && i < 20; ++i)
        field[2 * i + 1] = ascii[i];
    return field;
}

// Gives exactly width bytes, cut or filled with zeros. The min keeps the unsigned subtraction from
// wrapping when the text is the longer one: 25 letters at width 19 give A to S and no padding.
std::string Padded(const std::string& text, size_t width) {
    return text.substr(0, width) + std::string(width - std::min(width, text.size()), '\0');
}

class UserMediaTest : public testing::Test {
protected:
    void SetUp() override {
        // The tests pick media by index, so the order matters: 0 is medium 50, 1 the default base,
        // 2 is medium 99, 3 has no CLIP record (its last argument is 0) and 4 is the medium of
        // kind 50 that gets edited.
        WriteFileBytes(
            model.BaseMedPath(),
            MedOf({MakeMedium(50, 3, 50), MakeMedium(0x0101, 3, 0x0101), MakeMedium(99, 3, 99),
                   MakeMedium(0x0300, 3, 0), MakeMedium(0xFF00, 50, 0xFF00)}));
        ASSERT_EQ(ReadMediaListFromMed(model.BaseMedPath().c_str(), base, nullptr, nullptr, 2), 0);
        ASSERT_EQ(base.size(), 5u);
        app.m_uiLanguage = 2;
        user.mediaName = kMediaName.c_str();
        user.panelName = kPanelName.c_str();
        user.asciiPanelName = kAscii25.c_str();
        user.baseMedia = base[1];
    }

    // The built file's CLIP section, to be read through a CLIP manager.
    std::string ClipOf(const std::string& med) {
        // One fixed scratch file is used, so a later call overwrites the section an earlier call
        // returned.
        const std::string clip = folder + "section.cip";
        CMEDFile file(med.c_str());
        int none = 0;
        EXPECT_TRUE(file.ExtractClipSection(clip.c_str(), &none));
        EXPECT_EQ(none, 0);
        return clip;
    }

    MediaEntry ReadOne(const std::string& path, int language) {
        MediaList list;
        // EXPECT is used because a gtest ASSERT needs a function that returns void. A failed read
        // therefore goes on to the return, where the check for an empty list prevents indexing
        // past its end.
        EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, language), 0);
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? MediaEntry() : list[0];
    }

    ProgramResources resources;
    // Members are built in this order: model needs app, function refers to an object app hands
    // out, and target is made from folder.
    MediaOpsApp app;
    ModelFixture model{app, "user"};
    CFunction& function = *app.GetFunction();
    std::string folder = MakeScratchFolder("user");
    std::string target = folder + "built.med";
    MediaList base;
    CInfoUserMedia user;
};

TEST_F(UserMediaTest, TheNamesGoToTheSlotsOfTheUiLanguage) {
    // Language 8 has a wide panel name field of its own, at 212, so the panel name and the ASCII
    // panel name can be told apart in the record.
    app.m_uiLanguage = 8;
    ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF05, target.c_str(), nullptr), 0);
    EXPECT_EQ(ValidateMedFile(target.c_str(), '1', kFixtureHeaderId, nullptr, nullptr), 0);

    const std::string record = FirstRecord(target);
    EXPECT_EQ(GetU16BE(record, 2), 0xFF05);
    EXPECT_EQ(GetU16BE(record, 6), 0x0101) << "the base medium's identifier";
    EXPECT_EQ(GetU16BE(record, 8), 50);
    EXPECT_EQ(GetU16BE(record, 10), 3) << "the base medium's kind";
    // The ASCII panel name, cut to 19 characters, in every field; the panel name in Korean's.
    for (int language = 1; language <= 6; ++language)
        EXPECT_EQ(AnsiField(record, language), Padded(kAscii25, 19) + '\0') << language;
    // This wide field belongs to language 7, so it gets the ASCII name while the one at 212 gets
    // the panel name.
    EXPECT_EQ(record.substr(132, 40), WideOf(kAscii25.substr(0, 19)));
    EXPECT_EQ(record.substr(212, 40), WideOf(kPanelName));
    EXPECT_EQ(record.substr(252, 40), WideOf(kAscii25.substr(0, 19)));
    EXPECT_EQ(record[402], 1);
    // 0xFF goes with borderless printing off, 0 with it on. The cast matters because a signed char
    // would compare as -1.
    EXPECT_EQ(static_cast<uint8_t>(record[411]), 0xFF);
    EXPECT_EQ(record[415], 1);
    // Settings the user medium keeps from its base.
    EXPECT_EQ(record[406], 0x21);
    EXPECT_EQ(record[414], 0x22);
    // Seed 0x01 belongs to base medium 0x0101; an edited medium brings its own key instead.
    EXPECT_EQ(record.substr(384, 16), StoredKey(0x01));

    // The media name in slot 6 only; the whole ASCII panel name in the others.
    for (int language = 1; language <= 9; ++language) {
        // The CLIP name slots keep all 25 letters, unlike the 20-byte MIT fields, which is why the
        // uncut ASCII name is expected here.
        const MediaEntry entry = ReadOne(target, language);
        EXPECT_EQ(std::string(entry.mediaName.GetString()), language == 8 ? kMediaName : kAscii25)
            << language;
    }
    const MediaEntry entry = ReadOne(target, 2);
    EXPECT_EQ(entry.clipMediaId, 0xFF05u);
    EXPECT_EQ(entry.mediaKind, 50u);
    EXPECT_EQ(entry.flags & kMediaFlagShown, kMediaFlagShown);
    CCLIPManager clip(ClipOf(target).c_str(), CCLIPManager::kClipFile);
    uint16_t value = 0;
    // With null as the second argument the setter serves as a getter: the stored value comes back
    // through the last argument.
    ASSERT_EQ(clip.SetMediaField16(0xFF05, nullptr, &value), 1);
    EXPECT_EQ(value, 656);
    ASSERT_EQ(clip.SetMediaField20(0xFF05, nullptr, &value), 1);
    EXPECT_EQ(value, 13);
    uint32_t flags = 0;
    ASSERT_EQ(clip.GetMediaFlags(0xFF05, &flags), 1);
    EXPECT_EQ(flags & 4, 0u);
}

TEST_F(UserMediaTest, BaseMedium99AndBorderlessRollPaper) {
    user.baseMedia = base[2];
    user.paperSource = kPaperSourceRollPaper;
    CString on;
    on.LoadString(IDS_BORDERLESS_ON);
    ASSERT_FALSE(on.IsEmpty());
    // Upper-cased so that the build has to recognise the choice whatever its letter case.
    on.MakeUpper();
    user.borderlessText = on;
    ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF06, target.c_str(), nullptr), 0);

    const std::string record = FirstRecord(target);
    EXPECT_EQ(GetU16BE(record, 6), 99);
    // The MIT byte and the CLIP flag go together: 0 here with flag 4 set, 0xFF with flag 4 clear
    // when borderless is off.
    EXPECT_EQ(record[411], 0);
    CCLIPManager clip(ClipOf(target).c_str(), CCLIPManager::kClipFile);
    uint16_t value = 0;
    ASSERT_EQ(clip.SetMediaField16(0xFF06, nullptr, &value), 1);
    EXPECT_EQ(value, 8192);
    uint32_t flags = 0;
    ASSERT_EQ(clip.GetMediaFlags(0xFF06, &flags), 1);
    EXPECT_EQ(flags & 4, 4u);

    // Borderless printing is for roll paper only.
    user.paperSource = 101;
    // The borderless text is still set; changing the paper source alone brings 0xFF back.
    ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF06, target.c_str(), nullptr), 0);
    EXPECT_EQ(static_cast<uint8_t>(FirstRecord(target)[411]), 0xFF);

    // Its temporary definition on the printer carries 4 at 414; other bases keep their own.
    StubPrinter printer;
    app.device = &printer;
    // The definition copies a setting from medium 50 of this list, so the list must be filled
    // before sending. No edited medium is set, so each send adds one job.
    app.Media().list = base;
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(printer.jobs[0].entry[414], 4);
    user.baseMedia = base[1];
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    ASSERT_EQ(printer.jobs.size(), 2u);
    EXPECT_EQ(printer.jobs[1].entry[414], 0x22);
}

TEST_F(UserMediaTest, ABaseMediumWithoutClipRecordGivesNoClipSection) {
    user.baseMedia = base[3];
    ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF07, target.c_str(), nullptr), 0);
    const std::string out = FileBytes(target);
    // The file ends right after the MIT image, and the header numbers at 65 and 69 are both 0.
    EXPECT_EQ(out.size(), kMedHeaderSize + kMitImageSize);
    EXPECT_EQ(GetU32LE(out, 65), 0u);
    EXPECT_EQ(GetU32LE(out, 69), 0u);
    EXPECT_EQ(GetU16BE(FirstRecord(target), 2), 0xFF07);
    // Reading such a file still succeeds; the entry carries the mark that it has no CLIP record.
    EXPECT_EQ(ReadOne(target, 2).noClipRecord, 1);
}

TEST_F(UserMediaTest, AnEditedMediumStartsFromItsOwnRecordAndItsBasesClipRecord) {
    // With an edited medium set, the MIT record starts from that medium: key seed 0x00 of 0xFF00
    // instead of 0x01 of the base.
    user.SetUserMediaEntry(base[4]);
    ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF08, target.c_str(), nullptr), 0);
    const std::string record = FirstRecord(target);
    EXPECT_EQ(record.substr(384, 16), StoredKey(0x00)) << "the key of the edited medium";
    const MediaEntry entry = ReadOne(target, 2);
    EXPECT_EQ(entry.clipMediaId, 0xFF08u);
    CCLIPManager clip(ClipOf(target).c_str(), CCLIPManager::kClipFile);
    EXPECT_EQ(clip.GetMediaCount(), 1);
}

TEST_F(UserMediaTest, AnInkLevelOfItsOwnTakesTheReferenceMediumOfItsCode) {
    // The reference CLIP file holds the media of two level codes, each marked by a flag of
    // its own that the build leaves alone; the base medium's record carries neither.
    const std::string custom = ProgramFolderFiles::Folder() + "Custom\\";
    // The result is ignored because the folder may exist already.
    CreateDirectoryA(custom.c_str(), nullptr);
    // The process tag keeps test processes that run side by side from sharing this file.
    const std::string name = "ref" + testing_support::ProgramFolderFiles::ProcessTag() + ".cip";
    // Two levels are stored so that a build taking just the first record would fail: 0x0302 must
    // bring flag 0x200 and 0x0312 flag 0x400. The mask 0x600 below looks at those two flags alone.
    FixtureMedium level = MakeMedium(0x0302, 3, 0x0302), higher = MakeMedium(0x0312, 3, 0x0312);
    level.clipFlags = 0x200;
    higher.clipFlags = 0x400;
    WriteFileBytes(custom + name, ClipDataOfMedia({level, higher}));
    app.m_infoFile.SetValue("ReferenceCLIPName", name.c_str());
    for (const uint16_t code : {uint16_t{0x0302}, uint16_t{0x0312}}) {
        SCOPED_TRACE(code);
        user.inkLevelCode = code;
        ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF05, target.c_str(), nullptr), 0);
        CCLIPManager clip(ClipOf(target).c_str(), CCLIPManager::kClipFile);
        EXPECT_EQ(clip.GetMediaCount(), 1);
        uint32_t flags = 0;
        ASSERT_EQ(clip.GetMediaFlags(0xFF05, &flags), 1) << "renumbered to the medium's own";
        EXPECT_EQ(flags & 0x600, code == 0x0302 ? 0x200u : 0x400u);
        const MediaEntry entry = ReadOne(target, 2);
        EXPECT_EQ(entry.mediaKind, 50u);
        EXPECT_EQ(std::string(entry.mediaName.GetString()), kMediaName);
        // The MIT record is still the base medium's.
        EXPECT_EQ(GetU16BE(FirstRecord(target), 6), 0x0101);
    }
    // A code the reference file does not hold: nothing is built.
    WriteFileBytes(target, "old");
    // 0x0303 lies between the two stored codes, so a build that settled for the nearest one would
    // be noticed. The target must still hold its old text.
    user.inkLevelCode = 0x0303;
    EXPECT_EQ(function.BuildUserMediaMed(&user, 0xFF05, target.c_str(), nullptr), 162);
    EXPECT_EQ(FileBytes(target), "old");
    DeleteFileA((custom + name).c_str());
}

TEST_F(UserMediaTest, AReadyRecordIsWrittenAsItIs) {
    const std::string ready = MitRecordOf(MakeMedium(0xFF09, 50, 0xFF09));
    MedMediaRecord record;
    std::memcpy(record.bytes, ready.data(), sizeof record.bytes);
    // A record passed in takes the place of the one made from the base medium, so the user
    // medium's names do not reach the MIT part.
    ASSERT_EQ(function.BuildUserMediaMed(&user, 0xFF09, target.c_str(), &record), 0);
    EXPECT_EQ(FirstRecord(target), ready);

    WriteFileBytes(target, "old");
    // The record carries 0xFF09, so a build for 0xFF0A is refused and the target stays as it was.
    EXPECT_EQ(function.BuildUserMediaMed(&user, 0xFF0A, target.c_str(), &record), 149);
    EXPECT_EQ(FileBytes(target), "old");
    EXPECT_EQ(function.BuildUserMediaMed(nullptr, 0xFF0A, target.c_str(), nullptr), -1);
    // The base ".med" has no medium 0x0999, which gives 161.
    user.baseMedia.mediaId = 0x0999;
    EXPECT_EQ(function.BuildUserMediaMed(&user, 0xFF0A, target.c_str(), nullptr), 161);
}

TEST_F(UserMediaTest, RenamingAMiniMedWritesEveryFieldAndSlot) {
    // With language 7 the wide fields swap roles: 132 takes the panel name and 212 the ASCII one.
    app.m_uiLanguage = 7;
    const std::string mini = model.MiniFolder() + "named.med";
    WriteFileBytes(mini, MedOf({MakeMedium(0xFF00, 50, 0xFF00)}, '1'));
    ASSERT_EQ(function.WriteMediaNameToMed(mini.c_str(), 0xFF00, 0xFF00, kMediaName.c_str(),
                                           kPanelName.c_str(), kAscii25.c_str()),
              0);
    const std::string record = FirstRecord(mini);
    for (int language = 1; language <= 6; ++language)
        EXPECT_EQ(AnsiField(record, language), Padded(kAscii25, 19) + '\0') << language;
    EXPECT_EQ(record.substr(132, 40), WideOf(kPanelName));
    EXPECT_EQ(record.substr(212, 40), WideOf(kAscii25.substr(0, 19)));
    for (int language = 1; language <= 9; ++language)
        EXPECT_EQ(std::string(ReadOne(mini, language).mediaName.GetString()),
                  language == 7 ? kMediaName : kAscii25)
            << language;
    // The file's one record is 0xFF00, so 0xFF01 is not found.
    EXPECT_EQ(function.WriteMediaNameToMed(mini.c_str(), 0xFF01, 0xFF00, "a", "b", "c"), 149);
}

TEST_F(UserMediaTest, CollectUserMediaTakesTheCustomMediaOfAList) {
    // This vendor range takes in medium 350, which is collected when the last argument is true and
    // left out when it is false.
    app.GetParamMap()->SetParamString("VENDOR_ID_LOWER1", "300");
    app.GetParamMap()->SetParamString("VENDOR_ID_UPPER1", "399");
    auto entry = [](uint32_t id, uint32_t kind, uint32_t clipId, int noClip) {
        MediaEntry e;
        e.mediaId = id;
        e.mediaKind = kind;
        e.clipMediaId = clipId;
        e.noClipRecord = noClip;
        return e;
    };
    // 0xFF00 has a CLIP record of its own and 0xFF02 has none, so both are taken. 0xFF01 uses the
    // record of 0x0101, 0xFF03 is not of kind 50 and 0xFFFE lies just past 0xFFFD, the highest
    // identifier taken; these three stay out.
    const MediaList source = {
        entry(0xFF00, 50, 0xFF00, 0), entry(0xFFFE, 50, 0xFFFE, 0), entry(0xFF01, 50, 0x0101, 0),
        entry(0xFF02, 50, 0, 1),      entry(0xFF03, 3, 0xFF03, 0),  entry(350, 50, 350, 0),
        entry(0xFFFD, 50, 0xFFFD, 0),
    };
    // Starts with an entry to show that old content is replaced, not added to.
    MediaList target = {entry(1, 1, 1, 1)};
    ASSERT_EQ(function.CollectUserMedia(&source, &target, false), 3);
    EXPECT_EQ(target[0].mediaId, 0xFF00u);
    EXPECT_EQ(target[1].mediaId, 0xFF02u);
    EXPECT_EQ(target[2].mediaId, 0xFFFDu);
    ASSERT_EQ(function.CollectUserMedia(&source, &target, true), 4);
    // Source order is kept, so 350 comes after 0xFF02 and before 0xFFFD.
    EXPECT_EQ(target[2].mediaId, 350u);
    EXPECT_EQ(function.CollectUserMedia(nullptr, &target, true), -1);
    EXPECT_EQ(function.CollectUserMedia(&source, nullptr, true), -1);
}

TEST_F(UserMediaTest, TheTemporaryDefinitionEndsItsSessionAndItsFilesOnEveryPath) {
    StubPrinter printer;
    app.device = &printer;
    app.Media().list = base;
    user.SetUserMediaEntry(base[4]);
    // Taken before the first send and compared at the end, so a work file left by a send in
    // between, failed or not, is noticed.
    const std::vector<std::string> before = FolderEntries(ProcessTempFolder());

    // A printer that cannot tell whether it holds the edited medium.
    printer.appointResult = 151;
    // The send stops before any job goes out, yet it still closes the session it opened.
    EXPECT_EQ(function.SendUserMediaDefinition(&user), 151);
    EXPECT_TRUE(printer.jobs.empty());
    EXPECT_EQ(printer.closed, 1);
    EXPECT_EQ(app.GetOperationRecord().definition, OnPrinter::kNo);

    // One it does not hold: the definition alone, with the model's MIT id.
    printer.appointResult = 203;
    // A medium the printer does not hold needs no hiding, so one job goes out instead of two.
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    ASSERT_EQ(printer.jobs.size(), 1u);
    EXPECT_EQ(GetU16BE(printer.jobs[0].entry, 2), 0x9999);
    EXPECT_EQ(printer.jobs[0].mitId, 0x10);
    EXPECT_EQ(printer.jobs[0].mode, 0);
    EXPECT_EQ(printer.jobs[0].entry[406], 0x21) << "the copy medium 50 holds";
    EXPECT_EQ(app.GetOperationRecord().definition, OnPrinter::kYes);
    EXPECT_EQ(printer.closed, 2);

    // Held: hidden first, sent back whole with the panel flag cleared.
    printer.appointResult = 0;
    printer.appointedEntry = MitRecordOf(MakeMedium(0xFF00, 50, 0xFF00));
    printer.jobs.clear();
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    ASSERT_EQ(printer.jobs.size(), 2u);
    std::string hidden = printer.appointedEntry;
    // Changing 402 alone in the copy shows that no other byte of the printer's own record is
    // altered on its way back.
    hidden[402] = 0;
    EXPECT_EQ(printer.jobs[0].entry, hidden);
    EXPECT_EQ(printer.jobs[0].mode, 1);

    // A session that was open already stays open; none at all is 158.
    printer.openResult = 2;
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    // Still 3 from the three sends before: an open result of 2 means the session was not opened by
    // this send, so it must not close it.
    EXPECT_EQ(printer.closed, 3);
    printer.openResult = 0;
    EXPECT_EQ(function.SendUserMediaDefinition(&user), 158);

    // Without medium 50 the definition cannot be made, unless the base asks for 45.
    printer.openResult = 1;
    // The first entry is medium 50. Hiding the edited medium comes before making the definition,
    // so the failure with 149 has already sent one job.
    app.Media().list.erase(app.Media().list.begin());
    printer.jobs.clear();
    EXPECT_EQ(function.SendUserMediaDefinition(&user), 149);
    EXPECT_EQ(printer.jobs.size(), 1u) << "only the hidden medium";
    // With setting407 at 1, 45 is written at 406 and medium 50 is not needed. The jobs were not
    // cleared after the failed send, hence back().
    user.baseMedia.mitParams.setting407 = 1;
    ASSERT_EQ(function.SendUserMediaDefinition(&user), 0);
    EXPECT_EQ(printer.jobs.back().entry[406], 45);

    EXPECT_EQ(function.SendUserMediaDefinition(nullptr), 184);
    EXPECT_EQ(FolderEntries(ProcessTempFolder()), before) << "work files left behind";
}

// An ink quantity other than the base medium's needs its record in the model's reference
// colour data: without the file, or without that record, the build fails with 162 and its
// cause names the file, the ink quantity and the choice that needs no reference data.
TEST_F(UserMediaTest, AnInkLevelWithoutItsReferenceRecordNamesTheReferenceData) {
    const std::string custom = GetProgramPath(kPathCustomFolder).GetString();
    CreateDirectoryA(custom.c_str(), nullptr);
    const std::string name = ProgramFolderFiles::UniqueName("reference") + ".cip";
    // The cause text quotes this path and is compared exactly, so it is joined with the program's
    // own helper.
    const std::string path = JoinPath(custom.c_str(), name.c_str()).GetString();
    app.m_infoFile.SetValue("ReferenceCLIPName", name.c_str());
    // The file written below holds the neighbouring code 0x0502, so 0x0503 is missing in both
    // rounds.
    user.inkLevelCode = 0x0503;
    user.inkLevelText = LoadedText(IDS_INK_LEVEL_2).c_str();
    // The round without the file has to come first, since the second round writes it and it stays
    // until the end.
    for (const bool present : {false, true}) {
        SCOPED_TRACE(present ? "a reference file without the record" : "no reference file");
        if (present)
            WriteFileBytes(path, ClipDataOfMedia({MakeMedium(0x0502, 3, 0x0502)}));
        // The check before the printer is changed tells the same cause as the build.
        for (const bool check : {false, true}) {
            SCOPED_TRACE(check ? "the check before the commit" : "the build");
            EXPECT_EQ(check ? function.CheckUserMediaBuild(&user, 0xFF0B, nullptr)
                            : function.BuildUserMediaMed(&user, 0xFF0B, target.c_str(), nullptr),
                      162);
            const CString cause = TakeFailureCause(162);
            EXPECT_EQ(cause.str(), LoadedFormat(present ? IDS_CAUSE_NO_REFERENCE_RECORD
                                                        : IDS_CAUSE_NO_REFERENCE_FILE,
                                                path.c_str(), LoadedText(IDS_INK_LEVEL_2).c_str(),
                                                LoadedText(IDS_INK_LEVEL_BASE).c_str()));
        }
    }
    DeleteFileA(path.c_str());
}

} // namespace
