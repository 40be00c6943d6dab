/*
 * Builds test media as raw bytes and gives the media-operation tests a stub device and a model
 * folder on disk to use them with. One FixtureMedium feeds both a MIT record and a CLIP record,
 * and MedOf joins the two kinds into one ".med" file. Print modes are stored as numbers into a
 * name list, so the records and the name block of a file have to come from the same list. The stub
 * printer answers from fields the test sets and counts or records some of the calls it gets. A
 * ModelFixture has to exist before code that looks up the current model runs, since its
 * constructor writes, loads and registers that model.
 */
#include "tests/app/MediaOpsFixture.h"

#include "base/FileUtil.h"
#include "base/ProgramFolders.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"

#include <gtest/gtest.h>

#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

namespace testing_support {

namespace {

// The CLIP name slots follow the language codes of block 19.
const std::vector<std::string> kClipLanguages = {"JA", "EN", "FR", "IT", "DE",
                                                 "ES", "KO", "SC", "RU"};

// The print-mode names of all media, each once, in the order they first appear.
std::vector<std::string> ModeNameList(const std::vector<FixtureMedium>& media) {
    std::vector<std::string> names;
    for (const FixtureMedium& m : media)
        for (const std::string& name : m.modeNames)
            if (std::find(names.begin(), names.end(), name) == names.end())
                names.push_back(name);
    return names;
}

// The number is the 1-based place in the list: for {"A mode", "B mode"}, "B mode" gives 2. A name
// that isn't listed gives size + 1, which no entry of the name block has, so pass a list that
// covers the medium.
uint16_t ModeNameIndex(const std::vector<std::string>& names, const std::string& name) {
    return static_cast<uint16_t>(std::find(names.begin(), names.end(), name) - names.begin() + 1);
}

// Priority 4 with quality 1: level 1 (600 dpi) and, for a second name, level 2 (1200 dpi),
// one mode each, naming its mode name.
ClipPriorityBuilder ModesOf(const FixtureMedium& medium, const std::vector<std::string>& names) {
    ClipPriorityBuilder p;
    // One name gives mask 1, two or more give 3. The mask has to agree with the levels the loop
    // below fills.
    const uint16_t levels = medium.modeNames.size() > 1 ? 1 | 2 : 1;
    p.Key(4).Flags(0x100).QualityMask(1).LevelMask(1, levels);
    // The first name goes to level 1 with field value 2, the second to level 2 with value 3.
    // Further names are ignored here, though ModeNameList still lists them.
    for (size_t i = 0; i < medium.modeNames.size() && i < 2; ++i) {
        const uint16_t level = static_cast<uint16_t>(1u << i);
        p.LevelField(1, level, 8, static_cast<uint32_t>(2 + i));
        p.ModeField(1, level, 4, 0x01)
            .ModeField(1, level, 10, ModeNameIndex(names, medium.modeNames[i]));
    }
    return p;
}

// The names must be the list the file's name block is written from, or the mode numbers point at
// other names.
std::string ClipRecordWith(const FixtureMedium& medium, const std::vector<std::string>& names) {
    ClipRecordBuilder r;
    r.Id(medium.clipId)
        .Kind(static_cast<uint8_t>(medium.kind))
        .KindValue(static_cast<uint16_t>(medium.mediaId));
    // Masks that take any value of the two fields.
    r.Flags(medium.clipFlags).Word(14, 0xFFFF).Word(16, 0x1234).Word(18, 0xFFFF).Word(20, 0x5678);
    r.Name(0, medium.clipName).Name(1, medium.clipName);
    // A medium without mode names gets no priority at all. The mask bit 4 matches the key that
    // ModesOf gives its priority.
    if (!medium.modeNames.empty())
        r.PriorityMask(4).CurrentPriority(4).Priority(ModesOf(medium, names));
    return r.Build();
}

} // namespace

// Counted even when openResult reports a failure, so a test can see the attempt.
int StubPrinter::OpenAdmin() {
    ++opened;
    return openResult;
}

int StubPrinter::CloseAdmin() {
    ++closed;
    return 1;
}

int StubPrinter::GetMitMediaInfo(MitMediaRecordList& list) {
    // A failed read leaves the list as it came.
    if (failRead)
        return -1;
    for (const MitMediaRecord& r : records)
        list.Add(r);
    return static_cast<int>(records.size());
}

int StubPrinter::GetMediaEditorHeadInfo(uint8_t* head) {
    std::memset(head, 0, kMitHeadSize);
    return 0;
}

// The entry is written only on result 0. The caller's buffer must hold appointedEntry.size()
// bytes, 5880 unless a test replaces the string.
int StubPrinter::AppointMediaByKey(const GUID&, uint8_t* entry) {
    if (appointResult == 0)
        std::memcpy(entry, appointedEntry.data(), appointedEntry.size());
    return appointResult;
}

int StubPrinter::SendMediaInfoJob(const uint8_t* entry, uint8_t mitLayoutId, int32_t mode) {
    // The explicit length keeps zero bytes inside the entry; without it the copy would end at the
    // first one.
    jobs.push_back({std::string(reinterpret_cast<const char*>(entry), 5880), mitLayoutId, mode});
    return 0;
}

// The array comes from new[] and no pointer to it is kept here, so releasing it falls to the
// caller.
int StubPrinter::GetLoadedMedia(LoadedMediaRecord** records) {
    *records = new LoadedMediaRecord[1];
    return 0;
}

void StubPrinter::Add(uint32_t id, uint16_t kind, const MediaKey& key) {
    MitMediaRecord r = {};
    r.mediaId = id;
    r.mediaKind = kind;
    std::memcpy(&r.key, key.bytes, sizeof r.key);
    records.push_back(r);
}

FixtureMedium MakeMedium(uint32_t id, uint16_t kind, uint16_t clipId, int seed) {
    FixtureMedium m;
    m.mediaId = id;
    m.kind = kind;
    m.clipId = clipId;
    // Without a seed, identifiers with the same low byte share a key: 0x0101 and 0x0201 both give
    // seed 1. Pass seeds when such media must differ.
    m.keySeed = static_cast<uint8_t>(seed < 0 ? id : static_cast<uint32_t>(seed));
    // The identifier appears in decimal, so 0xFF01 is "Panel 65281".
    m.panelName = "Panel " + std::to_string(id);
    m.clipName = "Medium " + std::to_string(id);
    return m;
}

FixtureMedium NamedMedium(uint32_t id, uint16_t kind, const char* name) {
    // The CLIP id is the low 16 bits of the identifier; if those are zero, the medium has no CLIP
    // record.
    FixtureMedium m = MakeMedium(id, kind, static_cast<uint16_t>(id));
    m.panelName = name;
    m.clipName = std::string(name) + " paper";
    m.modeNames = {std::string(name) + " mode"};
    return m;
}

std::string StoredKey(uint8_t seed) {
    std::string key(16, '\0');
    // Bytes wrap past 255: seed 0xF8 runs to 0xFF and goes on with 0x00.
    for (int i = 0; i < 16; ++i)
        key[i] = static_cast<char>(seed + i);
    return key;
}

std::string MitRecordOf(const FixtureMedium& medium) {
    MedRecordBuilder r;
    r.MediaId(medium.mediaId).BaseMediaId(0x10).Kind(medium.kind).BaseKind(3);
    for (int language = 1; language <= 6; ++language)
        r.PanelName(language, medium.panelName);
    const std::string key = StoredKey(medium.keySeed);
    r.Key(reinterpret_cast<const uint8_t*>(key.data())).UserMediaFlag(1).DryingTime(30);
    r.Byte(406, 0x21).Byte(407, 0).Byte(411, 0x11).Byte(414, 0x22).Byte(415, 0x33);
    return r.Build();
}

// Numbers the modes from this medium's own names. In a file where another medium's mode name comes
// first, the same record holds 2 instead of 1, so the bytes can differ from those in
// ClipDataOfMedia.
std::string ClipRecordOf(const FixtureMedium& medium) {
    return ClipRecordWith(medium, ModeNameList({medium}));
}

std::string ClipDataOfMedia(const std::vector<FixtureMedium>& media, const std::string& version) {
    // Collected from the whole list, including media without a CLIP record, so their names take
    // numbers too.
    const std::vector<std::string> names = ModeNameList(media);
    std::vector<std::string> records;
    for (const FixtureMedium& m : media)
        if (m.clipId != 0)
            records.push_back(ClipRecordWith(m, names));
    // Version 3.1 names its print modes with up to 64 characters, as profile names need.
    ClipFileBuilder file;
    file.Version(version);
    ClipBlockSet& blocks = file.Blocks();
    blocks.Block(1, 1, "blk1").Records(records);
    for (int n = 3; n <= 18; ++n)
        blocks.Block(n, 0, "");
    std::vector<ClipBlockSet::ModeName> modeNames;
    // Numbers start at 1 to match ModeNameIndex.
    for (size_t i = 0; i < names.size(); ++i)
        modeNames.push_back({static_cast<uint32_t>(i + 1), static_cast<uint32_t>(i + 1), names[i]});
    if (!modeNames.empty())
        blocks.ModeNames(modeNames, version == "3.0");
    blocks.Languages(kClipLanguages);
    return file.Build();
}

std::string MitOf(const std::vector<FixtureMedium>& media) {
    MitImageBuilder image;
    for (const FixtureMedium& m : media)
        image.Add(MitRecordOf(m));
    return image.Build();
}

std::string MedOf(const std::vector<FixtureMedium>& media, char kind,
                  const std::string& clipVersion) {
    // One medium with a CLIP id is enough; if there is none, the file gets no CLIP data.
    bool withClip = false;
    for (const FixtureMedium& m : media)
        withClip = withClip || m.clipId != 0;
    MedFileBuilder file;
    file.HeaderId(kFixtureHeaderId).Kind(kind).Mit(MitOf(media));
    if (withClip)
        file.Clip(ClipDataOfMedia(media, clipVersion));
    return file.Build();
}

// Built by hand because MedOf takes MIT and CLIP from the same list and so cannot give an empty
// MIT beside a CLIP record.
std::string EmptyBaseMed() {
    return MedFileBuilder()
        .HeaderId(kFixtureHeaderId)
        .Kind('0')
        .Mit(MitOf({}))
        .Clip(ClipDataOfMedia({NamedMedium(0x0101, 3, "Own")}))
        .Build();
}

ModelFixture::ModelFixture(CVelloraApp& app, const char* hint, const std::string& mitId)
    : app_(app) {
    // Shared by all fixtures of the process, so two with the same hint still get separate folders.
    static int counter = 0;
    name_ = "MediaOps_" + testing_support::ProgramFolderFiles::ProcessTag() + "_" + hint + "_" +
            std::to_string(++counter);
    CString program;
    EXPECT_TRUE(GetProgramFolder(program, nullptr));
    folder_ = std::string(program.GetString()) + "\\" + name_ + "\\";
    EXPECT_EQ(EnsureDirectory(folder_.c_str()), 0);
    // MiniFolder() is derived from folder_, which must be set by now.
    EXPECT_EQ(EnsureDirectory(MiniFolder().c_str()), 0);
    // Has to be on disk before LoadModelInfo reads the model by name. The base ".med" named here
    // is not written; a test that needs it puts it at BaseMedPath().
    WriteInfoFile(folder_ + "prn_info", {{"DriverName", "Orvik VJ-628"},
                                         {"MITID", mitId},
                                         {"MEDHeader", kFixtureHeaderId},
                                         {"BaseMEDName", "QZW1BASE.med"}});
    c_printer_model model;
    EXPECT_NE(model.LoadModelInfo(name_.c_str()), 0);
    // The map key and the current printer's model name must be the same text, as Model() looks the
    // entry up by name_.
    app.m_modelMap.SetAt(name_.c_str(), model);
    app.m_currentPrinter.modelName = name_.c_str();
}

// Removes only the folder; the map entry and the current model name stay in the application
// object.
ModelFixture::~ModelFixture() {
    DeleteFolderTree(folder_.c_str());
}

// A missing file and an empty one give the same result. Binary mode keeps line ends as stored.
std::string FileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> FolderEntries(const std::string& folder, const char* pattern) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((folder + pattern).c_str(), &data);
    if (search == INVALID_HANDLE_VALUE)
        return names;
    // FindFirstFileA has already filled in the first entry, so it is handled before the next is
    // fetched. Names come in the order the system lists them, unsorted.
    do {
        const std::string name = data.cFileName;
        if (name != "." && name != "..")
            names.push_back(name);
    } while (FindNextFileA(search, &data));
    FindClose(search);
    return names;
}

std::string DriverSupportFolder(const std::string& modelName) {
    char programFiles[MAX_PATH] = {};
    EXPECT_TRUE(SHGetSpecialFolderPathA(nullptr, programFiles, CSIDL_PROGRAM_FILESX86, FALSE));
    std::string folder = programFiles;
    for (const std::string& part :
         {std::string("Orvik"), std::string("QLXPrinter"), modelName, std::string("Support")}) {
        folder += "\\" + part;
        // CreateDirectoryA makes one level at a time, hence the walk from the top. It fails for a
        // level that already exists, which is why the result is ignored.
        CreateDirectoryA(folder.c_str(), nullptr);
    }
    return folder + "\\";
}

std::string FreshDriverSupportFolder(const std::string& modelName) {
    // The inner call may create the folder just to have it deleted; the second call makes it
    // again, empty. The levels above "Support" stay.
    DeleteFolderTree(DriverSupportFolder(modelName).c_str());
    return DriverSupportFolder(modelName);
}

void FillCalibrationTables(CInfoUserMedia& user) {
    // The sizes come from sizeof, so these members have to be arrays; for a pointer only its own
    // few bytes would be filled.
    std::memset(user.calibrationTable, 0xC1, sizeof user.calibrationTable);
    std::memset(user.measurementBytes, 0xC2, sizeof user.measurementBytes);
    std::memset(user.curveTable, 0xC3, sizeof user.curveTable);
    std::memset(user.linearizationTable, 0xC4, sizeof user.linearizationTable);
    user.secondStepDone = 1;
    user.calibrationDone = 1;
}

} // namespace testing_support
