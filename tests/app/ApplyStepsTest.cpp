// The apply steps over a fixture model: the media-list edit (question, rebuild, deleted mini
// ".med" files, deleted identifiers, "MediaName.def", "MediaArcVersion"), the archive import
// (placement, identifiers, unique names), the user-medium commit and deletion, and the
// calibration written into a user medium, each against a stub printer.
#include "app/Function.h"

#include "app/InfoUserMedia.h"
#include "app/ParamMap.h"
#include "device/PrinterModel.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "mediadata/MediaNameDef.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The identifier cut to 16 bits also serves as MakeMedium's third argument. The seed gives the
// medium its key, and StoredKey yields the same key from the same seed when a test has to name the
// medium by it.
FixtureMedium Medium(uint32_t id, uint16_t kind, uint8_t keySeed) {
    return MakeMedium(id, kind, static_cast<uint16_t>(id), keySeed);
}

// Two media of kind 3 and two of kind 50, with four different keys. SetUp writes them in this
// order, so list[0] is 0x0101, list[1] is 0x0102, list[2] is 0xFF00 and list[3] is 0xFF01; the
// tests rely on these indexes. With 0xFF00 and 0xFF01 taken, the next identifier a step gives out
// is 0xFF02.
const FixtureMedium kPlain = Medium(0x0101, 3, 0x10);
const FixtureMedium kOther = Medium(0x0102, 3, 0x20);
const FixtureMedium kUserA = Medium(0xFF00, 50, 0x40);
const FixtureMedium kUserB = Medium(0xFF01, 50, 0x50);

// The printer of the steps: its state, the custom-medium settings it echoes, and the
// definition it holds for the medium it is asked to appoint.
class ApplyPrinter : public StubPrinter {
public:
    int GetPrinterState(int32_t* state) override {
        *state = stateAndReason;
        return stateResult;
    }
    int FixCustomMedia(uint32_t id) override {
        fixedIds.push_back(id);
        return 0;
    }
    // Copies the whole definition whatever its size, so a test that replaces it must supply a
    // record no longer than the caller's buffer. The identifier asked for is only noted; the
    // answer is the same for each one.
    int AppointMediaType(uint32_t id, uint8_t* entry) override {
        appointedIds.push_back(id);
        std::memcpy(entry, definition.data(), definition.size());
        return 0;
    }
    int SetCustomMediaSettings(const CustomMediaSettings* settings) override {
        sent = *settings;
        return 0;
    }
    // Hands back the settings last sent. The results come from readResults, one per read in order,
    // and are 0 once it is used up; the settings are filled in even when the result is a failure.
    int GetCustomMediaSettings(CustomMediaSettings* settings) override {
        ++reads;
        const int result = readResults.empty() ? 0 : readResults.front();
        if (!readResults.empty())
            readResults.pop_front();
        *settings = sent;
        // An exclusive or with a value other than zero changes the field whatever was sent, so the
        // read-back is sure to differ.
        if (echoDiffers)
            settings->inkDryingTime ^= 0x5A;
        return result;
    }

    // The state stands in the upper 16 bits and the reason in the lower: (8 << 16) | 3 is state 8
    // with reason 3. The default, state 6 with reason 0, lets the steps go ahead.
    int32_t stateAndReason = 6 << 16;
    int stateResult = 0;
    std::string definition = std::string(5880, '\0');
    std::vector<uint32_t> fixedIds, appointedIds;
    CustomMediaSettings sent = {};
    bool echoDiffers = false;
    // Results for the coming reads, the first one next; empty means that each read succeeds.
    std::deque<int> readResults;
    int reads = 0;
};

// A failed read is reported with its path and the test goes on with whatever the list holds, since
// a fatal assertion cannot be used in a function that returns a value.
MediaList ReadList(const std::string& path) {
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0) << path;
    return list;
}

// Keeps the list's order and any repeats, so a comparison checks where the media stand as well as
// which ones are there.
std::vector<uint32_t> IdsOf(const MediaList& list) {
    std::vector<uint32_t> ids;
    for (const MediaEntry& e : list)
        ids.push_back(e.mediaId);
    return ids;
}

// The stored record of the medium in a ".med", as its MIT section holds it.
std::string StoredRecord(const std::string& path, uint32_t id) {
    // The file is opened anew on each call, so the record is the one on disk now and not one held
    // by the app. An identifier the file lacks gives an empty string; callers check for that
    // before they index into the bytes.
    CMEDFile med(path.c_str());
    MedMediaRecord record;
    if (!med.FindMitEntry(id, &record))
        return std::string();
    return std::string(reinterpret_cast<const char*>(record.bytes), MedMediaRecord::kSize);
}

// Gives each test a model with four media, an app that knows it and a stub printer in the ready
// state. The tests change the app's lists, parameters or printer, run one step of CFunction, and
// then compare the files on disk with the lists in memory.
class ApplyStepsTest : public testing::Test {
protected:
    void SetUp() override {
        WriteInfoFile(model.Folder() + "prn_info", {{"DriverName", "Orvik VJ-628"},
                                                    {"MITID", "10"},
                                                    {"MEDHeader", kFixtureHeaderId},
                                                    {"BaseMEDName", "QZW1BASE.med"},
                                                    {"MediaArcVersion", "05"}});
        // The info file has to be on disk before this call. Success is any value but 0 here, the
        // reverse of the apply steps, which return 0 when they succeed.
        ASSERT_NE(model.Model()->LoadModelInfo(model.Name().c_str()), 0);
        WriteBase({kPlain, kOther, kUserA, kUserB});
        app.device = &printer;
        app.m_uiLanguage = 2;
        app.m_regionCode = 3;
        app.m_infoFile.SetValue("PrinterPanelMax", "20");
    }

    void WriteBase(const std::vector<FixtureMedium>& media) {
        // The file is written first and the list read back from it, so list and copy agree with
        // what is on disk. Tests with several cases call this again to undo the case before; the
        // added list is not touched here.
        WriteFileBytes(model.BaseMedPath(), MedOf(media));
        app.Media().list = ReadList(model.BaseMedPath());
        app.Media().copy = app.Media().list;
    }

    // A medium's own mini ".med" in "AddedminiMED".
    std::string WriteMini(const FixtureMedium& medium, const std::string& name) {
        // The '1' given to MedOf is the same value that ValidateMedFile is asked to find in a
        // medium's own file further down.
        const std::string path = model.MiniFolder() + name;
        WriteFileBytes(path, MedOf({medium}, '1'));
        return path;
    }

    // The identifiers of the deleted-identifier list, one a line.
    std::vector<std::string> DeletedIds() {
        std::vector<std::string> ids;
        std::string line;
        for (char c : FileBytes(model.MiniFolder() + "MITDel.tmp")) {
            // CR and LF both end an entry, and the empty piece between them is skipped, so
            // "0xFF00\r\n" gives one identifier. Text after the last line end is dropped, so an
            // entry without a line end counts as missing.
            if (c == '\r' || c == '\n') {
                if (!line.empty())
                    ids.push_back(line);
                line.clear();
            } else {
                line.push_back(c);
            }
        }
        return ids;
    }

    // The order of these members matters: they are built from the top down and destroyed from the
    // bottom up. The model is built on app, and function and params refer into it, so app must
    // stand above them. The resources and the seams stand above app and so outlive it.
    ProgramResources resources;
    SeamRecorder seams;
    MediaOpsApp app;
    ModelFixture model{app, "apply"};
    ApplyPrinter printer;
    CFunction& function = *app.GetFunction();
    ParamMap& params = *app.GetParamMap();
};

// The list equals its copy and nothing is pending in added, so no question may appear and the base
// ".med" must stay the same byte for byte. The side jobs still have to run: the doomed mini file
// goes, and the version and the name table are saved.
TEST_F(ApplyStepsTest, AListWithoutChangesAsksNothingButStillTidiesUp) {
    const std::string base = FileBytes(model.BaseMedPath());
    const std::string doomed = WriteMini(kUserA, "doomed.med");
    params.GetStringList(kParamDeleteMiniMed)->Add(doomed.c_str());
    // SetUp wrote version 05 to the file. The 07 set here exists in memory only, so finding it in
    // "prn_info" afterwards proves that the step saved it.
    model.Model()->GetInfo().SetValue("MediaArcVersion", "07");
    MediaList names;
    // Only the names filled in through the fourth argument matter here; the list itself is thrown
    // away.
    ASSERT_EQ(
        ReadMediaListFromMed(model.BaseMedPath().c_str(), names, &app.Media().names, nullptr, 2),
        0);

    EXPECT_EQ(function.ApplyMediaListEdit(), 0);
    EXPECT_TRUE(seams.MessageBoxes().empty());
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base) << "nothing to rebuild";
    EXPECT_EQ(GetFileAttributesA(doomed.c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_NE(FileBytes(model.Folder() + "prn_info").find("MediaArcVersion,07"), std::string::npos);
    EXPECT_FALSE(FileBytes(model.Folder() + "MediaName.def").empty())
        << "the table that differs from the file is written";
}

TEST_F(ApplyStepsTest, AddedPackagesRefreshTheModelsFolderAndAddedMiniMedsJoinItsOwn) {
    // An added package's model folders, the current model's among them, and a mini ".med"
    // added from a folder.
    const std::string root = MakeScratchFolder("package");
    // A second model folder in the same package. It must not turn up in the program folder, as the
    // package is applied to the current model only.
    const std::string other = "Other" + model.Name();
    CreateDirectoryA((root + "common").c_str(), nullptr);
    WriteFileBytes(root + "common\\base.med", "base");
    // Both model folders get the same three things: a subfolder with a file, a ".mit" and a plain
    // file. Of these, only the current model's plain file may arrive.
    for (const std::string& name : {model.Name(), other}) {
        CreateDirectoryA((root + name).c_str(), nullptr);
        CreateDirectoryA((root + name + "\\US").c_str(), nullptr);
        WriteFileBytes(root + name + "\\US\\region.txt", "US");
        WriteFileBytes(root + name + "\\new.mit", "mit");
        WriteFileBytes(root + name + "\\extra.txt", "extra");
    }
    ArchiveItem packageBase;
    // The item names just "common\\base.med"; no item lists the model folders beside "common", so
    // the step has to find them from this one path.
    packageBase.path = (root + "common\\base.med").c_str();
    packageBase.kind = kItemPackageBaseMed;
    packageBase.folderInContainer = "common";
    app.Media().archiveItems[kItemsAddedPackages] = {packageBase};
    const std::string folder = MakeScratchFolder("added");
    // No medium of the base ".med" has the identifier 0x0105, so its record in "MediaName.def" can
    // only come from this mini file.
    WriteFileBytes(folder + "extra.med", MedOf({Medium(0x0105, 3, 0x55)}, '1'));
    ArchiveItem mini;
    mini.path = (folder + "extra.med").c_str();
    mini.kind = kItemMed;
    app.Media().archiveItems[kItemsAddedMiniMeds] = {mini};
    seams.AnswerMessageBox(IDOK);

    ASSERT_EQ(function.ApplyMediaListEdit(), 0);
    const std::string program = ProgramFolderFiles::Folder();
    EXPECT_EQ(FileBytes(model.Folder() + "extra.txt"), "extra");
    EXPECT_EQ(GetFileAttributesA((model.Folder() + "US").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((model.Folder() + "new.mit").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_EQ(GetFileAttributesA((program + other).c_str()), INVALID_FILE_ATTRIBUTES)
        << "another model's folder";
    EXPECT_EQ(FileBytes(model.MiniFolder() + "extra.med"), FileBytes(folder + "extra.med"));
    // Its names reach "MediaName.def".
    c_medianame_def names((model.Folder() + "MediaName.def").c_str());
    names.ReadMediaNameDef();
    EXPECT_NE(names.FindRecord(0x0105), nullptr);
    // The pending items must be gone after a successful apply, or the next one would add them
    // again.
    for (const std::vector<ArchiveItem>& items : app.Media().archiveItems)
        EXPECT_TRUE(items.empty());
}

// Runs the same edit twice, first refused and then accepted. The refusal must leave the pending
// changes in place, since nothing is set up again before the second call.
TEST_F(ApplyStepsTest, ADeletedMediumLeavesTheModelAndEveryAddedIdIsRemembered) {
    WriteMini(kOther, "other.med");
    // kOther deleted, kPlain changed since the list was read.
    MediaEntry deleted = app.Media().list[1];
    // In editState, 2 marks a deleted medium and 3 a changed one; 1, seen in the commit tests,
    // marks a new one.
    deleted.editState = 2;
    MediaEntry changed = app.Media().list[0];
    changed.editState = 3;
    app.Media().added = {deleted, changed};
    // The deleted medium is taken out of the list and lives on in added and in the copy. The
    // changed one stays in the list, where its own editState is left as it was; only the entry in
    // added carries the 3.
    app.Media().list.erase(app.Media().list.begin() + 1);
    const std::string base = FileBytes(model.BaseMedPath());

    seams.AnswerMessageBox(IDCANCEL);
    // 174 is the result when the question is cancelled. The base file must not have been touched
    // by then, so the question has to come before the rebuild.
    EXPECT_EQ(function.ApplyMediaListEdit(), 174);
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base);
    ASSERT_EQ(seams.MessageBoxes().size(), 1u);
    EXPECT_EQ(seams.MessageBoxes()[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));

    seams.AnswerMessageBox(IDOK);
    ASSERT_EQ(function.ApplyMediaListEdit(), 0);
    EXPECT_EQ(IdsOf(ReadList(model.BaseMedPath())),
              (std::vector<uint32_t>{0x0101, 0xFF00, 0xFF01}));
    EXPECT_EQ(GetFileAttributesA((model.MiniFolder() + "other.med").c_str()),
              INVALID_FILE_ATTRIBUTES);
    // The identifiers follow the order of added, 0x0102 before 0x0101, and not their numeric
    // order. The changed medium is noted too, although it stays in the model.
    EXPECT_EQ(DeletedIds(), (std::vector<std::string>{"0x0102", "0x0101"}));
    EXPECT_EQ(IdsOf(app.Media().list), IdsOf(app.Media().copy));
    EXPECT_TRUE(app.Media().added.empty());
}

TEST_F(ApplyStepsTest, DeletingUserMediaRebuildsTheListEvenWhenItIsLeftEmpty) {
    // The first case leaves one user medium behind. The second deletes all the media there are, so
    // the rebuild has to write a base ".med" with no medium in it instead of skipping the work.
    const struct {
        std::vector<FixtureMedium> base;
        std::vector<FixtureMedium> chosen;
        std::vector<uint32_t> left;
    } cases[] = {
        {{kPlain, kUserA, kUserB}, {kUserA}, {0x0101, 0xFF01}},
        {{kUserA, kUserB}, {kUserA, kUserB}, {}},
    };
    for (const auto& c : cases) {
        WriteBase(c.base);
        const std::string mini = WriteMini(kUserA, "a.med");
        MediaList* selected = params.GetMediaList(kParamSelectedMedia);
        selected->clear();
        for (const FixtureMedium& m : c.chosen) {
            MediaEntry entry;
            // The entry carries a key and nothing else; its identifier keeps its default. The step
            // therefore has to find the chosen media by key, and the identifiers it writes down
            // must come from the model's own list.
            entry.mitParams.mediaKey =
                MediaKey::FromStored(reinterpret_cast<const uint8_t*>(StoredKey(m.keySeed).data()));
            selected->push_back(entry);
        }
        // Removes the previous case's identifiers, so that DeletedIds shows this case's alone.
        DeleteFileA((model.MiniFolder() + "MITDel.tmp").c_str());

        ASSERT_EQ(function.DeleteUserMedia(), 0) << c.left.size();
        EXPECT_EQ(IdsOf(ReadList(model.BaseMedPath())), c.left);
        EXPECT_EQ(IdsOf(app.Media().list), c.left);
        EXPECT_EQ(GetFileAttributesA(mini.c_str()), INVALID_FILE_ATTRIBUTES);
        const std::vector<std::string> ids = c.chosen.size() == 1
                                                 ? std::vector<std::string>{"0xFF00"}
                                                 : std::vector<std::string>{"0xFF00", "0xFF01"};
        EXPECT_EQ(DeletedIds(), ids);
        EXPECT_TRUE(app.Media().added.empty());
    }

    // With the selection parameter gone altogether, the step has nothing to work on and returns
    // 175.
    params.RemoveParam(kParamSelectedMedia);
    EXPECT_EQ(function.DeleteUserMedia(), 175);
}

// Adds a user medium with filled calibration tables. It stands for list[2], which is kUserA, and
// the printer holds that medium's record as its definition, so the record the step builds can be
// checked byte by byte.
class CalibrationApplyTest : public ApplyStepsTest {
protected:
    void SetUp() override {
        ApplyStepsTest::SetUp();
        user.SetUserMediaEntry(app.Media().list[2]);
        printer.definition = MitRecordOf(kUserA);
        FillCalibrationTables(user);
    }
    CInfoUserMedia user;
};

TEST_F(CalibrationApplyTest, TheTablesGoIntoTheMediumsRecordListAndOwnFile) {
    // Kept to show that the neighbouring medium's record comes through the rebuild unchanged.
    const std::string otherBefore = StoredRecord(model.BaseMedPath(), 0xFF01);
    ASSERT_EQ(function.ApplyCalibrationToMedia(&user), 0);
    EXPECT_EQ(printer.fixedIds, std::vector<uint32_t>{0xFF00});
    // Each session the step opens has to be closed again, on success as well.
    EXPECT_EQ(printer.opened, printer.closed);

    const std::string record = StoredRecord(model.BaseMedPath(), 0xFF00);
    ASSERT_FALSE(record.empty());
    EXPECT_EQ(record[403], 1);
    // Each table is filled with a byte of its own, so a table at the wrong place or of the wrong
    // length shows up. The first two adjoin: 430 + 360 = 790, and the second ends before 3144.
    // Byte 3144 is not checked. The third starts at 3145 and ends before 3156, where the last
    // begins; 3156 + 1782 = 4938, the byte checked below.
    EXPECT_EQ(record.substr(430, 360), std::string(360, '\xC4'));
    EXPECT_EQ(record.substr(790, 2354), std::string(2354, '\xC3'));
    EXPECT_EQ(record.substr(3145, 11), std::string(11, '\xC2'));
    EXPECT_EQ(record.substr(3156, 1782), std::string(1782, '\xC1'));
    EXPECT_EQ(record[428], 2);
    EXPECT_EQ(record[4938], 2);
    EXPECT_EQ(StoredRecord(model.BaseMedPath(), 0xFF01), otherBefore);

    const std::string own =
        model.MiniFolder() + MakeKeyMedFileName(user.editedMedia->mitParams.mediaKey).GetString();
    EXPECT_EQ(ValidateMedFile(own.c_str(), '1', kFixtureHeaderId, nullptr, nullptr), 0);
    // The medium's own file must hold the same record as the base ".med", byte for byte.
    EXPECT_EQ(StoredRecord(own, 0xFF00), record);
    // The list entry is marked as changed, while the entry put into added is the medium as it
    // stood before the calibration.
    EXPECT_EQ(app.Media().list[2].editState, 3);
    ASSERT_EQ(app.Media().added.size(), 1u);
    EXPECT_EQ(app.Media().added[0].mediaId, 0xFF00u);
    EXPECT_EQ(app.Media().added[0].mitParams.calibrated, 0) << "the state before";
}

TEST_F(CalibrationApplyTest, WhatStopsItIsToldBeforeAnythingChanges) {
    const std::string base = FileBytes(model.BaseMedPath());
    EXPECT_EQ(function.ApplyCalibrationToMedia(nullptr), 184);
    CInfoUserMedia fresh; // never in the list: no entry to look up
    EXPECT_EQ(function.ApplyCalibrationToMedia(&fresh), 184);
    // Open result 0 is a failure, 1 a session the step opened, and 2 one that was open already. A
    // failed open and a failed state query both give 159; state 8 with reason 3 gives 181, and
    // state 5 gives 180.
    const struct {
        int32_t state;
        int stateResult;
        int openResult;
        int expected;
    } cases[] = {
        {6 << 16, 0, 0, 159},
        {6 << 16, 152, 1, 159},
        {(8 << 16) | 3, 0, 1, 181},
        {5 << 16, 0, 2, 180},
    };
    for (const auto& c : cases) {
        printer.stateAndReason = c.state;
        printer.stateResult = c.stateResult;
        printer.openResult = c.openResult;
        EXPECT_EQ(function.ApplyCalibrationToMedia(&user), c.expected) << c.state;
    }
    printer.stateAndReason = 6 << 16;
    printer.stateResult = 0;
    printer.openResult = 1;
    // The printer is ready again, but the medium is no longer in the list, which gives 203.
    app.Media().list.erase(app.Media().list.begin() + 2);
    EXPECT_EQ(function.ApplyCalibrationToMedia(&user), 203);
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base);
    EXPECT_TRUE(printer.fixedIds.empty());
    // The three sessions the step opened itself are closed; the one already open stays.
    EXPECT_EQ(printer.opened, 5);
    EXPECT_EQ(printer.closed, 3);
}

// Prepares a new user medium based on list[0], with its names and the first ink level filled in,
// so that a test can commit it at once or change single choices first.
class CommitTest : public ApplyStepsTest {
protected:
    void SetUp() override {
        ApplyStepsTest::SetUp();
        ASSERT_EQ(app.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app.GetUserMedia();
        user.mediaName = "Own Matte";
        user.panelName = "Own Matte";
        user.asciiPanelName = "OWN MATTE";
        user.baseMedia = app.Media().list[0];
        int rows = 0;
        const ChoiceRow* levels = GetChoiceTable(kChoiceInkLevel, rows);
        ASSERT_NE(levels, nullptr);
        // The ink level is chosen by its display text, as the table of choices gives it, and not
        // by its number.
        user.inkLevelText = GetChoiceText(levels[0]);
        // Neither the identifier 0x9999 nor the key of seed 0x70 belongs to a medium of the model,
        // so a test can tell whether the commit replaced what the printer's definition held.
        printer.definition = MitRecordOf(Medium(0x9999, 50, 0x70));
    }
};

TEST_F(CommitTest, ANewUserMediumGetsAFreeIdentifierItsRecordAndItsOwnFile) {
    printer.echoDiffers = true; // twice: the second read goes on whatever it holds
    ASSERT_EQ(function.CommitUserMedia(), 0);
    EXPECT_EQ(printer.reads, 2);
    const uint32_t id = app.GetUserMedia()->assignedMediaId;
    EXPECT_EQ(id, 0xFF02u) << "the first identifier neither model medium uses";
    EXPECT_EQ(printer.fixedIds, std::vector<uint32_t>{id});
    EXPECT_EQ(printer.appointedIds, std::vector<uint32_t>{id});

    const std::string record = StoredRecord(model.BaseMedPath(), id);
    ASSERT_FALSE(record.empty());
    // Bytes 6 and 7 hold the identifier of the medium this one is based on, high byte first: 0x01,
    // 0x01 for kPlain.
    EXPECT_EQ(GetU16BE(record, 6), 0x0101) << "the base medium";
    EXPECT_EQ(static_cast<uint8_t>(record[411]), 0xFF);
    // The 16 bytes from 384 on are the key. Keeping the printer's key would give two media the
    // same one, and the key also names the medium's own file.
    EXPECT_NE(record.substr(384, 16), StoredKey(0x70)) << "a key of its own";
    ASSERT_EQ(app.Media().list.size(), 5u);
    const MediaEntry& added = app.Media().list.back();
    EXPECT_EQ(added.mediaId, id);
    EXPECT_EQ(added.editState, 1);
    const std::string own =
        model.MiniFolder() + MakeKeyMedFileName(added.mitParams.mediaKey).GetString();
    EXPECT_EQ(StoredRecord(own, id), record);
}

TEST_F(CommitTest, TheRecordTakesTheChoicesLevelsAndCalibrationBytesOfItsKind) {
    // The printer's definition: each byte the commit may set holds a value of its own.
    std::string definition = MitRecordOf(Medium(0x9999, 50, 0x70));
    // The bytes under test, with the value the printer's definition holds in each. No held value
    // equals one that a commit should write, so a byte left alone is told from one that was set.
    const size_t kBytes[] = {403, 404, 428, 4938, 4944, 4945};
    const uint8_t kHeld[] = {0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
    for (size_t i = 0; i < 6; ++i)
        definition[kBytes[i]] = static_cast<char>(kHeld[i]);
    definition[407] = 0; // the first level bands
    // The reference media of the level codes the cases use.
    const std::string custom = ProgramFolderFiles::Folder() + "Custom\\";
    CreateDirectoryA(custom.c_str(), nullptr);
    const std::string reference =
        "ref" + testing_support::ProgramFolderFiles::ProcessTag() + ".cip";
    // The medium 0x0903 is in the reference file although its code has no row of levels, so that
    // case tests the missing row and not a missing medium.
    WriteFileBytes(custom + reference,
                   ClipDataOfMedia({Medium(0x0103, 3, 0x31), Medium(0x0903, 3, 0x32),
                                    Medium(0x0102, 3, 0x33)}));
    app.m_infoFile.SetValue("ReferenceCLIPName", reference.c_str());
    int rows = 0;
    const ChoiceRow* levels = GetChoiceTable(kChoiceInkLevel, rows);
    const struct {
        const char* what;
        bool edited;
        int32_t level;
        uint16_t code;
        uint8_t support; // byte 4939
        // In the order of kBytes: 403, 404, 428, 4938, 4944 and 4945. Byte 403 is the low byte of
        // 0x102, so 2, and 404 is the level. For a new medium 428 is 0 and 4938 follows the
        // support byte. The last two are the second level and then the first: levels 5 and 2 for
        // code 0x0103 are stored as 2, 5, and the base medium's 0x21 and 0x12 as 0x12, 0x21.
        uint8_t expected[6];
    } cases[] = {
        // Code 0x0103 gives the levels 5 and 2 (bands of byte 407 = 0).
        {"new, at the base medium's level", false, 0, 0, 1, {0x02, 0, 0, 1, 0x12, 0x21}},
        {"new, without calibration support", false, 0, 0, 0, {0x02, 0, 0, 0, 0x12, 0x21}},
        {"new, at a level with a row for its code", false, 3, 0x0103, 1, {0x02, 3, 0, 1, 2, 5}},
        {"new, a code of no row", false, 3, 0x0903, 1, {0x02, 3, 0, 1, 0x12, 0x21}},
        {"edited: its calibration bytes stay", true, 2, 0x0102, 1, {0x02, 2, 0x55, 0x66, 2, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each commit on the model as it was: the lists as read from its base ".med".
        WriteBase({kPlain, kOther, kUserA, kUserB});
        // Each case starts from a newly created user medium, so no choice of the previous case is
        // carried over; the reference to it must be taken again after this.
        app.ReleaseUserMedia();
        ASSERT_EQ(app.CreateUserMedia(), 1);
        CInfoUserMedia& user = *app.GetUserMedia();
        // Tying the user medium to list[2] makes the commit an edit of that medium instead of the
        // making of a new one.
        if (c.edited)
            user.SetUserMediaEntry(app.Media().list[2]);
        user.mediaName = user.panelName = user.asciiPanelName = "Own";
        user.baseMedia = app.Media().list[0];
        user.baseMedia.mitParams.levelFirst = 0x21;
        user.baseMedia.mitParams.levelSecond = 0x12;
        user.adjustmentDone = 0x102; // its low byte
        // Turns the case's level number into the text of its row, since the text is what the user
        // medium holds.
        for (int row = 0; row < rows; ++row)
            if (levels[row].entryValue == c.level)
                user.inkLevelText = GetChoiceText(levels[row]);
        user.inkLevelCode = c.code;
        definition[4939] = static_cast<char>(c.support);
        printer.definition = definition;

        ASSERT_EQ(function.CommitUserMedia(), 0);
        const std::string record = StoredRecord(model.BaseMedPath(), user.assignedMediaId);
        ASSERT_FALSE(record.empty());
        for (size_t i = 0; i < 6; ++i)
            EXPECT_EQ(static_cast<uint8_t>(record[kBytes[i]]), c.expected[i])
                << "byte " << kBytes[i];
    }
    // This folder lies in the program folder and not in a scratch folder of the test, so the file
    // is removed here.
    DeleteFileA((custom + reference).c_str());
}

TEST_F(CommitTest, AReadBackThatKeepsFailingEndsAfterABoundedNumberOfReads) {
    printer.echoDiffers = true;
    // The first read succeeds but differs from what was sent, and the later ones fail. Eight
    // results are queued and six reads are expected, so two are left over: the step stops by its
    // own limit and not because the failures ran out.
    printer.readResults = {0, 151, 151, 151, 151, 151, 151, 151};
    const std::string base = FileBytes(model.BaseMedPath());
    EXPECT_EQ(function.CommitUserMedia(), 151);
    EXPECT_EQ(printer.reads, 6);
    // The medium must not be fixed in the printer, nor the base file rewritten, before the
    // settings have been read back.
    EXPECT_TRUE(printer.fixedIds.empty());
    EXPECT_EQ(FileBytes(model.BaseMedPath()), base);

    app.ReleaseUserMedia();
    // Without a user medium there is nothing to commit, and the result is -1.
    EXPECT_EQ(function.CommitUserMedia(), -1);
}

// Supplies media as an archive import finds them: extracted into files of their own and chosen in
// the parameters.
class ImportTest : public ApplyStepsTest {
protected:
    // Two extracted media of an archive, the first named like a model medium.
    void Choose() {
        // Both media carry 0xFF00, which kUserA has as well, so they clash with the model and with
        // each other. Their keys differ, and only the first has a panel name that is taken.
        FixtureMedium first = Medium(0xFF00, 50, 0x80);
        first.panelName = kPlain.panelName;
        const FixtureMedium second = Medium(0xFF00, 50, 0x90);
        MediaList* selected = params.GetMediaList(kParamSelectedMedia);
        // Choose runs once per case, and without this the media of the case before would be
        // imported again.
        selected->clear();
        int n = 0;
        for (const FixtureMedium& m : {first, second}) {
            const std::string path = folder + "m" + std::to_string(++n) + ".med";
            WriteFileBytes(path, MedOf({m}, '1'));
            MediaList read = ReadList(path);
            selected->push_back(read[0]);
        }
    }
    std::string folder = MakeScratchFolder("import");
};

TEST_F(ImportTest, ImportedMediaGoWhereMiniMedPositionSaysWithIdsAndNamesOfTheirOwn) {
    // Position 0 puts the media behind the list and 1 in front of it. In both cases they get
    // 0xFF02 and 0xFF03, the first two free identifiers, in the order they were chosen.
    const struct {
        const char* position;
        std::vector<uint32_t> order;
    } cases[] = {
        {"0", {0x0101, 0x0102, 0xFF00, 0xFF01, 0xFF02, 0xFF03}},
        {"1", {0xFF02, 0xFF03, 0x0101, 0x0102, 0xFF00, 0xFF01}},
    };
    for (const auto& c : cases) {
        WriteBase({kPlain, kOther, kUserA, kUserB});
        app.m_infoFile.SetValue("miniMEDPosition", c.position);
        Choose();
        ASSERT_EQ(function.ImportArchiveMedia(), 0) << c.position;
        EXPECT_EQ(IdsOf(app.Media().list), c.order) << c.position;
        EXPECT_EQ(IdsOf(ReadList(model.BaseMedPath())), c.order) << c.position;
        // The clashing panel name was made unique, in the list and in the medium's file.
        const MediaList file = ReadList(folder + "m1.med");
        // The import also rewrites the extracted file: it held 0xFF00 and must now hold the new
        // identifier and the new name.
        EXPECT_EQ(file[0].mediaId, 0xFF02u);
        EXPECT_EQ(std::string(file[0].panelName.GetString()), kPlain.panelName + "A");
    }
    // The chosen media are still there; taking away this one parameter is enough to stop the
    // import with 173.
    params.RemoveParam(kParamFileInArcv);
    EXPECT_EQ(function.ImportArchiveMedia(), 173);
}

// Position 1 with no medium to stand in front of: the two must still keep the order in which they
// were chosen.
TEST_F(ImportTest, MediaPlacedInFrontOfAnEmptyListStandAtItsEnd) {
    WriteFileBytes(model.BaseMedPath(), EmptyBaseMed());
    // Only the list is emptied; the copy still holds the media of SetUp. As 0xFF00 and 0xFF01 are
    // given out here, identifiers found only in the copy do not count as taken.
    app.Media().list.clear();
    app.m_infoFile.SetValue("miniMEDPosition", "1");
    Choose();
    ASSERT_EQ(function.ImportArchiveMedia(), 0);
    EXPECT_EQ(IdsOf(app.Media().list), (std::vector<uint32_t>{0xFF00, 0xFF01}));
    EXPECT_EQ(IdsOf(ReadList(model.BaseMedPath())), (std::vector<uint32_t>{0xFF00, 0xFF01}));
}

} // namespace
