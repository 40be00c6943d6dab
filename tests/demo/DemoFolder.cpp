#include "tests/demo/DemoFolder.h"

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/Csc2Builders.h"
#include "tests/support/IccProfileBuilder.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TestPrintFixtures.h"

#include <windows.h>

#include <icm.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

namespace testing_support {

const char kDemoModel[] = "VJ-628";
const char kDemoQueue[] = "VJ-628 Demo";
const char kDemoDriver[] = "Orvik VJ-628";
const char kDemoRefClip[] = "QZWDEMOU.cip";
const char kDemoArchive[] = "Demo Satin.am1";

namespace {

// The header id of the tests' media files, so that the add-media road's package fits the
// model.
const char kHeaderId[] = "QZW1HEAD";
// The level every demo medium's ink levels count from (MIT byte 405): the reference CLIP
// holds the records 0x0301 to 0x0305.
constexpr uint8_t kBaseLevel = 3;

// Each medium of a kind the media list has a category for, its CLIP record linked to it by
// its identifier, so that the list shows its kind and media name; the base medium page
// finds it by its category and weight.
struct DemoMedium {
    uint16_t id;
    uint8_t kind;
    uint8_t category;
    uint16_t weight; // g/m2
    const char* name;
    const char16_t* wideName;
    uint16_t baseId = 0; // a user medium's base medium
};
const DemoMedium kMedia[] = {
    {50, 3, 3, 200, "Photo Base", u"Photo Base"},
    {0x0101, 3, 1, 120, "Glossy Photo Paper", u"Glossy Photo Paper"},
    {0x0102, 104, 1, 250, "Matte Coated Paper", u"Matte Coated Paper"},
    {0x0103, 25, 2, 180, "Backlit Film", u"Backlit Film"},
};

// The print modes, each naming its colour profile (a CLIP file of version 3.0 names a mode
// with at most 12 characters).
const char* const kProfiles[] = {"VJDraft.icc", "VJFine.icc"};

// The help pages the Help buttons open (English): topic 0 page 253, 1 page 257 and the test
// print, 2 page 249, 3 page 302, and the page for any other topic.
struct HelpPage {
    const char* file;
    const char* title;
    const char* text;
};
const HelpPage kHelpPages[] = {
    {"VLRHelp0E.html", "Vellora media manager",
     "Choose an operation on the start page: edit the printer's media list, add media from "
     "files, or define user media."},
    {"VLRHelp1E.html", "Choosing the base medium",
     "A user medium starts from a medium of the model. Choose its category, then the medium, "
     "or let the program find the medium nearest to a weight."},
    {"VLRHelp2E.html", "Ink quantity and test prints",
     "Choose the ink level, head height and adsorption power. Print shows up to six patterns "
     "so that you can compare the levels; choose the best one after the print."},
    {"VLRHelp3E.html", "User media",
     "Add, edit, delete, export and import user media. A user medium goes to the printer and "
     "to the model's media file together."},
    {"VLRHelp4E.html", "Calibration",
     "The calibration prints a chart, measures it and computes the medium's correction "
     "tables."},
};

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

struct DemoFile {
    std::string path, bytes;
};

// "" or the first path that could not be written.
std::string WriteAll(const std::vector<DemoFile>& files) {
    for (const DemoFile& file : files)
        if (!WriteBytes(file.path, file.bytes))
            return file.path;
    return std::string();
}

std::string WithBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

// The folder and every missing folder above it.
bool MakeFolders(const std::string& folder) {
    for (size_t at = folder.find('\\', 3); at != std::string::npos;
         at = folder.find('\\', at + 1)) {
        const std::string part = folder.substr(0, at);
        if (!CreateDirectoryA(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
            return false;
    }
    return true;
}

// Priority 4 with quality 1: a draft level at 300 dpi and a fine one at 600 dpi, each naming
// its mode name (the colour profile) and the medium's own tables (item index + 1).
ClipRecordBuilder ClipMedium(const DemoMedium& m, uint16_t item) {
    ClipPriorityBuilder priority;
    priority.Key(4).QualityMask(1).LevelMask(1, 1 | 2);
    for (uint16_t mode = 1; mode <= 2; ++mode) {
        const uint16_t level = mode;
        priority.LevelField(1, level, 8, mode); // resolution code: 1 300 dpi, 2 600 dpi
        priority.LevelField(1, level, 24, item).LevelField(1, level, 26, item);
        priority.ModeField(1, level, 4, 0x01).ModeField(1, level, 10, mode);
        priority.ModeField(1, level, 14, item).ModeField(1, level, 20, item);
        priority.ModeField(1, level, 22, item);
    }
    ClipRecordBuilder record;
    record.Id(m.id).Kind(m.kind).KindValue(m.id).Flags(0x01).PriorityMask(4).CurrentPriority(4);
    // Masks that take any value of the two fields a user medium sets.
    record.Word(14, 0xFFFF).Word(16, 0x1234).Word(18, 0xFFFF).Word(20, 0x5678);
    record.Name(1, m.name).Name(0, m.name).Priority(priority);
    return record;
}

// A table item: a colour container whose standard entry holds the text, beside an input
// gamma entry (the input-gamma item is the one read by that entry).
std::string TableItem(const std::string& standard, const std::string& input = "x_08 decoy") {
    return StoredItem(BuildColorContainer({{"x_08", input}, {"x_std", standard}}));
}

std::string ClipSection(const std::vector<DemoMedium>& media) {
    std::vector<std::string> records, csc2, outputGamma, index, res, ed;
    uint16_t item = 1;
    for (const DemoMedium& m : media) {
        records.push_back(ClipMedium(m, item++).Build());
        csc2.push_back(TableItem(TestPrintTableText("colour conversion", m.id)));
        outputGamma.push_back(TableItem(TestPrintTableText("o_gamma", m.id)));
        index.push_back(TableItem(TestPrintTableText("index", m.id)));
        res.push_back(TableItem(TestPrintTableText("Res", m.id)));
        ed.push_back(TableItem(TestPrintTableText("ED", m.id)));
    }
    ClipFileBuilder clip;
    clip.Version("3.0").Region("EU");
    ClipBlockSet& blocks = clip.Blocks();
    blocks.Block(1, 1, "DEMO").Records(records).Block(17, 1, "S17!").Block(18, 1, "S18!");
    blocks.Block(13, 1, "thirteen").Block(15, 1, std::string(21, 'f'));
    blocks.Items(4, csc2).Items(5, outputGamma).Items(6, index).Items(8, res).Items(9, ed);
    blocks.Items(14, {TableItem("x_std decoy", kTestPrintInputGamma)});
    blocks.ModeNames({{1, 1, kProfiles[0]}, {2, 2, kProfiles[1]}}, true);
    blocks.Languages({"JA", "EN", "FR", "IT", "DE", "ES", "ZH", "KO", "RU"});
    return clip.Build();
}

std::string MitImage(const std::vector<DemoMedium>& media) {
    MitImageBuilder mit;
    mit.MitId(0x10).MitVersion(3000);
    uint8_t key[16] = {};
    for (const DemoMedium& m : media) {
        key[14] = static_cast<uint8_t>(m.id >> 8);
        key[15] = static_cast<uint8_t>(m.id);
        MedRecordBuilder entry;
        entry.MediaId(m.id).BaseMediaId(m.baseId).Kind(m.kind).Key(key).DryingTime(30);
        entry.Byte(402, 1);
        entry.Byte(405, kBaseLevel).Byte(416, m.category).Word16BE(426, m.weight);
        for (int language = 1; language <= 6; ++language)
            entry.PanelName(language, m.name);
        mit.Add(entry.Build());
    }
    return mit.Build();
}

// A ".med" of the media: '0' the model's base file, '1' a mini file to add.
std::string MedOfDemo(const std::vector<DemoMedium>& media, char kind) {
    return MedFileBuilder()
        .HeaderId(kHeaderId)
        .Kind(kind)
        .Region("EU")
        .CreatedDate("20240501")
        .UpdatedDate("20240501")
        .Mit(MitImage(media))
        .Clip(ClipSection(media))
        .Build();
}

const std::vector<DemoMedium> kModelMedia(std::begin(kMedia), std::end(kMedia));

std::string MediaNameDef() {
    std::vector<MediaNameDefRow> rows;
    for (const DemoMedium& m : kMedia) {
        char id[16];
        std::snprintf(id, sizeof id, "0x%04x", m.id);
        MediaNameDefRow row;
        row.id = std::u16string(id, id + std::char_traits<char>::length(id));
        for (auto& name : row.names)
            name = m.wideName;
        rows.push_back(row);
    }
    return MediaNameDefBytes(rows);
}

std::string HelpHtml(const HelpPage& page) {
    return std::string("<!DOCTYPE html>\r\n<html><head><meta charset=\"windows-1252\"><title>") +
           page.title + "</title></head>\r\n<body><h1>" + page.title + "</h1>\r\n<p>" + page.text +
           "</p></body></html>\r\n";
}

std::string ColourFolder() {
    char folder[MAX_PATH] = {};
    DWORD size = sizeof folder;
    return GetColorDirectoryA(nullptr, folder, &size) ? WithBackslash(folder) : std::string();
}

} // namespace

std::string WriteDemoAddFolder(const std::string& folder) {
    const DemoMedium canvas = {0x0201, 3, 1, 300, "Canvas", u"Canvas"};
    const DemoMedium film = {0x0202, 3, 2, 150, "Film", u"Film"};
    const DemoMedium bond = {0x0203, 3, 1, 90, "Bond", u"Bond"};
    // A user medium on Matte Coated Paper, as another computer's export leaves it.
    const DemoMedium satin = {0xFF01, 50, 1, 220, "Demo Satin", u"Demo Satin", 0x0102};
    return WriteAll(
        {{folder + "demo.amf", ArchiveBuilder()
                                   .Kind('1')
                                   .HeaderId(kHeaderId)
                                   .Add("common\\canvas.med", MedOfDemo({canvas}, '1'))
                                   .Add("common\\film.med", MedOfDemo({film}, '1'))
                                   .Add("common\\demo.icc", IccProfileBytes("Demo profile"))
                                   .Build()},
         {folder + "bond.med", MedOfDemo({bond}, '1')},
         {folder + kDemoArchive, ArchiveBuilder()
                                     .Kind('4')
                                     .HeaderId(kHeaderId)
                                     .Add("Demo Satin.med", MedOfDemo({satin}, '1'))
                                     .Build()}});
}

const char* const kDemoPanelNames[4] = {kMedia[0].name, kMedia[1].name, kMedia[2].name,
                                        kMedia[3].name};

std::string WriteDemoFolder(const std::string& programFolder, const std::string& simFolder,
                            const std::string& binFolder) {
    const std::string program = WithBackslash(programFolder);
    const std::string sim = WithBackslash(simFolder);
    const std::string bin = WithBackslash(binFolder);
    const std::string model = program + kDemoModel + "\\";
    const std::string help = program + "Custom\\Help\\html\\";
    for (const std::string& folder :
         {sim, model, model + "AddedminiMED\\", program + "icc\\", help})
        if (!MakeFolders(folder))
            return "the folder " + folder;

    // The program and the libraries it loads, and the standard test image.
    for (const char* file : {"VLR.exe", "VLRRESEN.DLL", "ovwndx6.dll", "QRVAgen6.dll", "ovwweb.dll",
                             "Custom\\Default.tif"})
        if (!CopyFileA((bin + file).c_str(), (program + file).c_str(), FALSE))
            return bin + file;

    const std::string mit = MitImage(kModelMedia);
    const std::string med = MedOfDemo(kModelMedia, '0');
    const std::string infoText =
        InfoFileText({{"Title", "Vellora Media Manager"},
                      {"PrinterPanelMax", "20"},
                      {"miniMEDPosition", "0"},
                      {"VendorID_ranges", "4096-8191"},
                      {"PrinterModel", "F"},
                      {"ModelVersion", "2.0"},
                      {"ReferenceCLIPName", kDemoRefClip},
                      {"UpdateTime", "5,2,30,3,1"},
                      {"DialogGUID", "{6F1B2E0A-5C3D-4E7F-9A1B-2C3D4E5F6071}"}});
    // The paper of a test print on the roll: 10 cm to 1 m wide, up to 10 m long.
    const std::string prnText = InfoFileText({{"DriverName", kDemoDriver},
                                              {"MEDHeader", kHeaderId},
                                              {"BaseMEDName", "VJ-628.med"},
                                              {"MediaArcVersion", "01"},
                                              {"MITID", "10"},
                                              {"RollTrayWidth_Min", "10000"},
                                              {"RollTrayWidth_Max", "100000"},
                                              {"RollTrayHeight_Min", "10000"},
                                              {"RollTrayHeight_Max", "1000000"}});
    // The ink levels' reference records of the model's base level.
    std::vector<TestPrintClipMedium> levels;
    for (uint16_t level = 1; level <= 5; ++level)
        levels.push_back({static_cast<uint16_t>(kBaseLevel * 0x100 + level)});
    const std::string simState =
        std::string("[Printer1]\r\nName=") + kDemoQueue + "\r\nModel=" + kDemoModel +
        "\r\nPort=TCPIP\r\nAddress=127.0.0.1\r\nMit=" + sim +
        "printer.mit\r\nState=0x00060000\r\nTrays=201:1:257\r\nJobPolls=2\r\n"
        "Custom=3,0,2,0,1,0,19,3\r\nOperations=18,1\r\n";
    std::vector<DemoFile> files = {
        {program + "vlr_info", infoText},
        {model + "prn_info", prnText},
        {model + "VJ-628.med", med},
        {model + "MediaName.def", MediaNameDef()},
        {program + "Custom\\" + kDemoRefClip, BuildTestPrintClip(levels)},
        {sim + "printer.mit", mit},
        {sim + "state.ini", simState}};
    for (const HelpPage& page : kHelpPages)
        files.push_back({help + page.file, HelpHtml(page)});
    const std::string colour = ColourFolder();
    for (const char* profile : kProfiles)
        files.push_back({colour + profile, IccProfileBytes(profile)});
    return WriteAll(files);
}

} // namespace testing_support
