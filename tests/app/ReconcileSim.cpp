// Reconciliations whose renumberings move identifiers between the model's own media, against a
// real printer-sim: chains of two and three media, a swap, and a medium added from a file since
// the list was read. Each medium ends under the identifier its key calls for, in the list, in
// every mini ".med" and, once the base ".med" is rebuilt and sent, on the printer.
#include "app/Function.h"

#include "app/PrinterTransfer.h"
#include "app/StartUp.h"
#include "mediadata/BaseMedRebuild.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "tests/app/MediaOpsFixture.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/SimHarness.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cctype>
#include <map>
#include <ostream>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

struct ModelMedium {
    uint32_t id;
    uint8_t seed;       // key seed
    const char* mini;   // its own mini ".med" in "AddedminiMED", or none
    bool addedFromFile; // not in the base ".med": added from a file outside the model's folder
};

struct PrinterMedium {
    uint32_t id;
    uint8_t seed;
};

struct ReconcileCase {
    const char* name;
    std::vector<ModelMedium> model;
    std::vector<PrinterMedium> printer;
    std::map<uint8_t, uint32_t> expected; // key seed -> identifier after the reconciliation
};

void PrintTo(const ReconcileCase& c, std::ostream* os) {
    *os << c.name;
}

// Seeds 0x70 and above are media of the printer alone.
const ReconcileCase kCases[] = {
    {"two-medium chain",
     {{0xFF00, 0x10, "a.med", false}, {0xFF01, 0x20, "b.med", false}},
     {{0xFF00, 0x70}, {0xFF01, 0x10}},
     {{0x10, 0xFF01}, {0x20, 0xFF02}}},
    {"three-medium chain",
     {{0xFF00, 0x10, "a.med", false},
      {0xFF01, 0x20, "b.med", false},
      {0xFF02, 0x30, nullptr, false}},
     {{0xFF00, 0x70}, {0xFF01, 0x10}, {0xFF02, 0x20}},
     {{0x10, 0xFF01}, {0x20, 0xFF02}, {0x30, 0xFF03}}},
    {"swap",
     {{0xFF00, 0x10, "z.med", false}, {0xFF01, 0x20, "a.med", false}},
     {{0xFF00, 0x20}},
     {{0x10, 0xFF01}, {0x20, 0xFF00}}},
    {"medium added from a file",
     {{0xFF00, 0x10, "a.med", false}, {0xFF01, 0x40, nullptr, true}},
     {{0xFF00, 0x10}, {0xFF01, 0x71}},
     {{0x10, 0xFF00}, {0x40, 0xFF02}}},
};

FixtureMedium FixtureOf(const ModelMedium& m) {
    return MakeMedium(m.id, 50, static_cast<uint16_t>(m.id), m.seed);
}

MediaList ReadList(const std::string& path) {
    MediaList list;
    EXPECT_EQ(ReadMediaListFromMed(path.c_str(), list, nullptr, nullptr, 2), 0) << path;
    return list;
}

// The seed of a key the case names.
uint8_t SeedOf(const ReconcileCase& c, const MediaKey& key) {
    for (const auto& e : c.expected) {
        const std::string stored = StoredKey(e.first);
        if (MediaKey::FromStored(reinterpret_cast<const uint8_t*>(stored.data())) == key)
            return e.first;
    }
    ADD_FAILURE() << "a key the case does not name";
    return 0;
}

class ReconcileSimTest : public testing::TestWithParam<ReconcileCase> {
protected:
    void TearDown() override { DeleteArchiveWorkFolder(); }
};

TEST_P(ReconcileSimTest, EveryMediumEndsUnderTheIdentifierOfItsKey) {
    const ReconcileCase& c = GetParam();
    MediaOpsApp app;
    ModelFixture model{app, "chain"};
    app.m_uiLanguage = 2;
    MitImageBuilder printerImage;
    for (const PrinterMedium& p : c.printer)
        printerImage.Add(MitRecordOf(MakeMedium(p.id, 50, 0, p.seed)));
    SimHarness sim;
    ASSERT_NO_FATAL_FAILURE(sim.Start(printerImage.Build(), "State=0x00060000\r\n"));
    ASSERT_EQ(sim.Device().ConnectByAddress(kSimQueue), 0);
    app.device = &sim.Device();

    std::vector<FixtureMedium> base;
    for (const ModelMedium& m : c.model)
        if (!m.addedFromFile)
            base.push_back(FixtureOf(m));
    WriteFileBytes(model.BaseMedPath(), MedOf(base));
    for (const ModelMedium& m : c.model)
        if (m.mini)
            WriteFileBytes(model.MiniFolder() + m.mini, MedOf({FixtureOf(m)}, '1'));
    MediaList list = ReadList(model.BaseMedPath()), added;
    const std::string outside = MakeScratchFolder("added") + "added.med";
    std::string outsideBytes;
    for (const ModelMedium& m : c.model) {
        if (!m.addedFromFile)
            continue;
        outsideBytes = MedOf({FixtureOf(m)}, '1');
        WriteFileBytes(outside, outsideBytes);
        MediaList read = ReadList(outside);
        ASSERT_EQ(AddOrReplaceEntry(list, read[0], added, -1), 0);
        ArchiveItem item;
        item.path = outside.c_str();
        item.kind = 5;
        app.Media().archiveItems[kItemsAddedMiniMeds].push_back(item);
    }

    MediaIdKey request = {};
    ASSERT_EQ(app.GetFunction()->ReconcileCustomMediaIds(&request, 1, list, added, true), 0);

    ASSERT_EQ(list.size(), c.expected.size());
    for (const MediaEntry& e : list) {
        SCOPED_TRACE(e.mediaId);
        EXPECT_EQ(e.mediaId, c.expected.at(SeedOf(c, e.mitParams.mediaKey)));
        EXPECT_EQ(e.clipMediaId, e.mediaId);
        // Where the rebuild takes the medium from holds it under its new identifier.
        const MediaList own = ReadList(e.sourcePath.GetString());
        ASSERT_EQ(own.size(), 1u);
        EXPECT_TRUE(own[0].mitParams.mediaKey == e.mitParams.mediaKey);
        EXPECT_EQ(own[0].mediaId, e.mediaId);
        EXPECT_EQ(own[0].clipMediaId, e.mediaId);
    }
    // Every mini ".med" of the model: each key once, under its identifier.
    std::map<uint8_t, int> files;
    for (const std::string& name : FolderEntries(model.MiniFolder(), "*.med")) {
        SCOPED_TRACE(name);
        const MediaList mini = ReadList(model.MiniFolder() + name);
        ASSERT_EQ(mini.size(), 1u);
        const uint8_t seed = SeedOf(c, mini[0].mitParams.mediaKey);
        ++files[seed];
        EXPECT_EQ(mini[0].mediaId, c.expected.at(seed));
        EXPECT_EQ(mini[0].clipMediaId, c.expected.at(seed));
    }
    for (const auto& f : files)
        EXPECT_EQ(f.second, 1) << "key " << int(f.first);

    for (const ModelMedium& m : c.model) {
        if (!m.addedFromFile)
            continue;
        EXPECT_EQ(FileBytes(outside), outsideBytes) << "the operator's file stays as it was";
        const std::vector<ArchiveItem>& minis = app.Media().archiveItems[kItemsAddedMiniMeds];
        ASSERT_EQ(minis.size(), 1u);
        const MediaList copy = ReadList(minis[0].path.GetString());
        ASSERT_EQ(copy.size(), 1u);
        EXPECT_EQ(copy[0].mediaId, c.expected.at(m.seed)) << "the apply step copies this one";
    }

    // On the printer: the rebuilt table sent, each key under its identifier.
    int changed = 0;
    ASSERT_EQ(RebuildBaseMed(model.BaseMedPath().c_str(), nullptr, list, added, 0, &changed, 2), 0);
    SeamRecorder seams;
    ASSERT_EQ(
        app.RunPrinterTransfer(kTransferSyncNoWait, nullptr, nullptr, list, model.Name().c_str()),
        0);
    const std::vector<uint8_t> mit = sim.DumpMit();
    for (const auto& e : c.expected) {
        SCOPED_TRACE(e.second);
        const std::string entry = MitEntryOf(mit, e.second);
        ASSERT_FALSE(entry.empty());
        EXPECT_EQ(entry.substr(384, 16), StoredKey(e.first));
    }
}

INSTANTIATE_TEST_SUITE_P(Renumberings, ReconcileSimTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ReconcileCase>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 if (std::isalnum(static_cast<unsigned char>(*p)))
                                     name += *p;
                             return name;
                         });

} // namespace
