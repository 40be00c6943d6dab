// The wizard operations that need no printer: the archive import's count of the media the
// printer would hold and its questions, and the discarding of the media list's edits.
#include "ui/operations/WizardOperations.h"

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/RoadApp.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include "app/ParamMap.h"
#include "base/ResultCodes.h"
#include "resources/ResourceIds.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

// The seed alone decides the medium's key, so entries built with the same seed are the same medium
// to the key comparisons below, while the id decides the name. `ListEntry(9, 9)` gives "Medium 9"
// with the key of seed 9.
MediaEntry ListEntry(uint32_t id, uint8_t keySeed) {
    MediaEntry e;
    e.mediaId = id;
    e.clipMediaId = id;
    e.mediaKind = 3;
    e.mediaName = ("Medium " + std::to_string(id)).c_str();
    e.mitParams.mediaKey =
        MediaKey::FromStored(reinterpret_cast<const uint8_t*>(StoredKey(keySeed).data()));
    return e;
}

// Starts each import test with 125 known media, so that three archives bring the count right to
// the printer's limit. The seeds a test passes to `AddArchives` choose the outcome: below 125 they
// hit a medium already held, from 125 up they are new.
class ImportTest : public testing::Test {
protected:
    void SetUp() override {
        model_.reset(new RoadModel(app_, MedOf({Medium(0x10, 3, 1)}), "Import Queue"));
        folder_ = MakeScratchFolder("archives");
        ProgramFolderFiles::EnsureInfoFile();
        // 120 media on the list and 5 only on the printer: seeds 0..124.
        for (uint32_t i = 0; i < 120; ++i)
            app_.Media().list.push_back(ListEntry(0x100 + i, static_cast<uint8_t>(i)));
        // These go on from the list's seeds, so no key occurs in both lists and the two sizes
        // simply add up. The ids start at 0x300, clear of the list's 0x100 to 0x177.
        for (uint32_t i = 0; i < 5; ++i)
            app_.Media().printerOnly.push_back(ListEntry(0x300 + i, static_cast<uint8_t>(120 + i)));
    }

    // The names carry the id in decimal, which lets a test recognise a medium in a message text.
    // The clip id keeps only the low 16 bits, enough for the largest id used here, 0xFF02.
    static FixtureMedium Medium(uint32_t id, uint16_t kind, uint8_t seed) {
        FixtureMedium m;
        m.mediaId = id;
        m.kind = kind;
        m.clipId = static_cast<uint16_t>(id);
        m.keySeed = seed;
        m.panelName = "Panel" + std::to_string(id);
        m.clipName = "Archived " + std::to_string(id);
        return m;
    }

    // Three archives of one user medium each, keyed by the seeds.
    void AddArchives(const std::vector<uint8_t>& seeds) {
        // ASSERT_NE returns from the function it stands in, which is why this helper has to return
        // void.
        ParamStringList* files = app_.GetParamMap()->GetStringList(kParamImportFile);
        ASSERT_NE(files, nullptr);
        // The index sets the file name, the medium's id and its place in the import list, so
        // positions in `seeds` are the positions the import reports. Index 0 gives user0.am1 with
        // id 0xFF00, or 65280.
        for (size_t i = 0; i < seeds.size(); ++i) {
            const std::string path = folder_ + "user" + std::to_string(i) + ".am1";
            WriteFileBytes(
                path,
                ArchiveBuilder()
                    .Kind('4')
                    .HeaderId(kFixtureHeaderId)
                    .Add("u.med",
                         MedOf({Medium(0xFF00 + static_cast<uint32_t>(i), 50, seeds[i])}, '1'))
                    .Build());
            files->Add(path.c_str());
        }
    }

    // Members are destroyed in reverse order, so the model, which was built on `app_`, goes before
    // it. Keep `model_` declared after `app_`.
    ProgramResources resources_;
    RoadApp app_;
    std::unique_ptr<RoadModel> model_;
    std::string folder_;
};

TEST_F(ImportTest, ThePrinterWouldHoldTheListTheMediaOnlyOnItAndTheNewMedia) {
    // 120 + 5 + 3 = 128: one more than the printer holds.
    AddArchives({200, 201, 202});
    SeamRecorder seams;
    int next = 0;
    std::vector<int> failed;
    EXPECT_EQ(ImportMediaFromArchives(&next, failed, true), kResultMediaListFull);
    // A refused import names no next page and puts no question to the operator.
    EXPECT_EQ(next, 0);
    EXPECT_TRUE(seams.MessageBoxes().empty());
    EXPECT_EQ(GetFileAttributesA((ProcessTempFolder() + "ArcvFile").c_str()),
              INVALID_FILE_ATTRIBUTES)
        << "the work folder goes with the failure";
}

TEST_F(ImportTest, AMediumAlreadyOnThePrinterIsReplacedAndTheOperatorIsAsked) {
    // The second archive's medium is one of those only the printer holds: 127.
    AddArchives({200, 122, 202});
    SeamRecorder seams;
    int next = 0;
    std::vector<int> failed;
    ASSERT_EQ(ImportMediaFromArchives(&next, failed, true), 0);
    EXPECT_EQ(next, IDD_PAGE_UPDATE_CONFIRMATION);
    EXPECT_TRUE(failed.empty());
    // The replaced medium counts as selected too, so all three archives appear here. The size
    // checks also guard the `front()` and index accesses that follow.
    const MediaList* selected = app_.GetParamMap()->GetMediaList(kParamSelectedMedia);
    ASSERT_NE(selected, nullptr);
    ASSERT_EQ(selected->size(), 3u);
    const std::vector<MessageBoxCall> boxes = seams.MessageBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    // First the confirmation naming the first medium, then the replacement question.
    EXPECT_NE(boxes[0].text.find("Archived 65280"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(selected->front().panelName.str()), std::string::npos);
    EXPECT_EQ(boxes[1].text, LoadedText(IDS_IMPORT_ALREADY_PRESENT));
    for (const MessageBoxCall& box : boxes) {
        EXPECT_EQ(box.caption, LoadedText(IDS_CAPTION_QUESTION));
        EXPECT_EQ(box.style, static_cast<UINT>(MB_OKCANCEL | MB_ICONINFORMATION));
    }
    // The work folder stays for the apply step.
    EXPECT_NE(GetFileAttributesA((ProcessTempFolder() + "ArcvFile").c_str()),
              INVALID_FILE_ATTRIBUTES);

    // Cancel on the replacement question: 174, and the work folder goes.
    SeamRecorder again;
    // Without confirm the replacement question is the first box to appear, so the single prepared
    // answer reaches it. The archives queued above are still in the parameter map and are imported
    // again.
    again.AnswerMessageBox(IDCANCEL);
    EXPECT_EQ(ImportMediaFromArchives(&next, failed, false), kResultCancelled);
    ASSERT_EQ(again.MessageBoxes().size(), 1u) << "no confirmation without confirm";
    EXPECT_EQ(again.MessageBoxes()[0].text, LoadedText(IDS_IMPORT_ALREADY_PRESENT));
    EXPECT_EQ(GetFileAttributesA((ProcessTempFolder() + "ArcvFile").c_str()),
              INVALID_FILE_ATTRIBUTES);
}

TEST_F(ImportTest, MediaThatShareAKeyAreReportedByPosition) {
    // Seed 200 is in neither of the printer's lists, so the clash is purely between the first and
    // third archives. Both positions are expected, counted from 0, not just the later one. The
    // three archives would make 128 if counted singly, yet the duplicate is what gets reported.
    AddArchives({200, 201, 200});
    SeamRecorder seams;
    int next = 0;
    std::vector<int> failed;
    EXPECT_EQ(ImportMediaFromArchives(&next, failed, false), kResultDuplicateMedia);
    EXPECT_EQ(failed, (std::vector<int>{0, 2}));
}

TEST_F(ImportTest, AMissingListIsReportedBeforeAnythingIsTouched) {
    // No archive is queued either, so the result must come from the missing parameter alone.
    app_.GetParamMap()->RemoveParam(kParamFileInArcv);
    int next = 0;
    std::vector<int> failed;
    EXPECT_EQ(ImportMediaFromArchives(&next, failed, false), kResultParamMissing);
}

TEST(ConfirmDiscardMediaListEdits, AsksOnlyWhenSomethingChangedAndKeepsTheEditsOnCancel) {
    ProgramResources resources;
    RoadApp app;
    app.Media().printerOnly = {ListEntry(9, 9)};
    app.Media().list = {ListEntry(1, 1), ListEntry(2, 2)};
    // A list equal to its copy, with nothing in `added`, is the unedited state. The archive item
    // put in below does not count as an edit: no question comes, but it is still cleared.
    app.Media().copy = app.Media().list;
    app.Media().archiveItems[1].push_back(ArchiveItem());
    {
        // The inner scope ends this recorder before the loop creates its own.
        SeamRecorder seams;
        EXPECT_TRUE(ConfirmDiscardMediaListEdits());
        EXPECT_TRUE(seams.MessageBoxes().empty());
        EXPECT_TRUE(app.Media().list.empty());
        EXPECT_TRUE(app.Media().copy.empty());
        EXPECT_TRUE(app.Media().archiveItems[1].empty());
        EXPECT_EQ(app.Media().printerOnly.size(), 1u) << "what only the printer holds stays";
    }
    // Each row makes one kind of change alone. Reordering leaves the list's size at 2, so
    // comparing sizes would miss it; adding fills only `added` and leaves the list equal to its
    // copy.
    const struct {
        const char* what;
        bool reorder, added;
    } changes[] = {{"reordered", true, false}, {"a medium added", false, true}};
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        // The OK answer at the end of a pass empties the lists, so each pass has to fill them
        // again.
        app.Media().list = {ListEntry(1, 1), ListEntry(2, 2)};
        app.Media().copy = app.Media().list;
        if (c.reorder)
            std::swap(app.Media().list[0], app.Media().list[1]);
        if (c.added)
            app.Media().added.push_back(ListEntry(3, 3));
        SeamRecorder seams;
        seams.AnswerMessageBox(IDCANCEL);
        EXPECT_FALSE(ConfirmDiscardMediaListEdits());
        ASSERT_EQ(seams.MessageBoxes().size(), 1u);
        EXPECT_EQ(seams.MessageBoxes()[0].text, LoadedText(IDS_DISCARD_LIST_EDITS));
        EXPECT_EQ(seams.MessageBoxes()[0].style, static_cast<UINT>(MB_OKCANCEL | MB_ICONWARNING));
        EXPECT_EQ(app.Media().list.size(), 2u);
        // The same edits are still pending after the cancel, so a second call with OK shows that
        // they are dropped only on consent.
        seams.AnswerMessageBox(IDOK);
        EXPECT_TRUE(ConfirmDiscardMediaListEdits());
        EXPECT_TRUE(app.Media().list.empty());
        EXPECT_TRUE(app.Media().added.empty());
    }
}

} // namespace
