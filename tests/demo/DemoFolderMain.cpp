// vlr-demo-folder <program folder> <simulator folder>: writes the demo's program folder (the
// program information file, one printer model with its "prn_info", a base ".med" of a few
// media with their CLIP section and "MediaName.def") and the simulator's state file of a
// printer of that model on loopback, whose media table is a copy of the model's.
#include "tests/support/ClipBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/PrinterQueue.h"

#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

using namespace testing_support;

namespace {

const char kModel[] = "VJ-628";
const char kHeaderId[] = "VJ628MED";
const char kQueue[] = "VJ-628 Demo";

// Each medium of a kind the media list has a category for, its CLIP record linked to it by
// its identifier, so that the list shows its kind and media name.
struct DemoMedium {
    uint16_t id;
    uint8_t kind;
    const char* name;
    const char16_t* wideName;
};
const DemoMedium kMedia[] = {
    {0x0101, 3, "Glossy Photo Paper", u"Glossy Photo Paper"},
    {0x0102, 104, "Matte Coated Paper", u"Matte Coated Paper"},
    {0x0103, 25, "Backlit Film", u"Backlit Film"},
};

bool WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

std::string WithBackslash(std::string path) {
    if (!path.empty() && path.back() != '\\')
        path += '\\';
    return path;
}

// Priority 1 with quality 1: a draft mode at level 1 and a fine one at level 2, each naming
// its mode name (1 "Draft", 2 "Fine"), which the update reads for the medium's profiles.
ClipRecordBuilder ClipMedium(const DemoMedium& m) {
    ClipPriorityBuilder priority;
    priority.Key(1).Flags(0x100).QualityMask(1).LevelMask(1, 1 | 2);
    for (uint16_t mode = 1; mode <= 2; ++mode) {
        const uint16_t level = static_cast<uint16_t>(1u << (mode - 1));
        priority.LevelField(1, level, 8, 1 + mode);
        priority.ModeField(1, level, 4, 0x01).ModeField(1, level, 10, mode);
    }
    ClipRecordBuilder record;
    record.Id(m.id).Kind(m.kind).KindValue(m.id).Flags(0x01).PriorityMask(1).CurrentPriority(1);
    record.Name(1, m.name).Name(0, m.name).Priority(priority);
    return record;
}

std::string ClipSection() {
    std::vector<std::string> records;
    for (const DemoMedium& m : kMedia)
        records.push_back(ClipMedium(m).Build());
    ClipFileBuilder clip;
    clip.Version("3.0").Region("EU");
    clip.Blocks().Block(1, 1, "DEMO").Records(records).Block(17, 1, "S17!").Block(18, 1, "S18!");
    clip.Blocks().Block(13, 1, "thirteen").Block(15, 1, std::string(21, 'f'));
    clip.Blocks().ModeNames({{1, 1, "Draft"}, {2, 2, "Fine"}}, true);
    clip.Blocks().Languages({"JA", "EN", "FR", "IT", "DE", "ES", "ZH", "KO", "RU"});
    return clip.Build();
}

std::string MitImage() {
    MitImageBuilder mit;
    mit.MitId(0x10).MitVersion(3000);
    uint8_t key[16] = {};
    for (const DemoMedium& m : kMedia) {
        key[15] = static_cast<uint8_t>(m.id);
        MedRecordBuilder entry;
        entry.MediaId(m.id).Kind(m.kind).Key(key).DryingTime(30).Byte(402, 1);
        for (int language = 1; language <= 6; ++language)
            entry.PanelName(language, m.name);
        mit.Add(entry.Build());
    }
    return mit.Build();
}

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

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: vlr-demo-folder <program folder> <simulator folder>\n");
        return 2;
    }
    const std::string program = WithBackslash(argv[1]);
    const std::string sim = WithBackslash(argv[2]);
    const std::string model = program + kModel + "\\";
    for (const std::string& folder :
         {program, sim, model, model + "AddedminiMED", program + "Custom", program + "icc"})
        CreateDirectoryA(folder.c_str(), nullptr);

    const std::string mit = MitImage();
    const std::string med = MedFileBuilder()
                                .HeaderId(kHeaderId)
                                .Kind('0')
                                .Region("EU")
                                .CreatedDate("20240501")
                                .UpdatedDate("20240501")
                                .Mit(mit)
                                .Clip(ClipSection())
                                .Build();
    const std::string infoText =
        InfoFileText({{"Title", "Vellora Media Manager"},
                      {"PrinterPanelMax", "20"},
                      {"miniMEDPosition", "0"},
                      {"VendorID_ranges", "4096-8191"},
                      {"PrinterModel", "F"},
                      {"ModelVersion", "2.0"},
                      {"UpdateTime", "5,2,30,3,1"},
                      {"DialogGUID", "{6F1B2E0A-5C3D-4E7F-9A1B-2C3D4E5F6071}"}});
    const std::string prnInfoDriver = std::string("Orvik ") + kModel;
    const std::string prnText = InfoFileText({{"DriverName", prnInfoDriver},
                                              {"MEDHeader", kHeaderId},
                                              {"BaseMEDName", "VJ-628.med"},
                                              {"MediaArcVersion", "01"},
                                              {"MITID", "10"}});
    const std::string simState = "[Printer1]\r\nName=VJ-628 Demo\r\nModel=VJ-628\r\nPort=TCPIP\r\n"
                                 "Address=127.0.0.1\r\nMit=" +
                                 sim + "printer.mit\r\nState=0x00060000\r\nTrays=201:1:257\r\n";
    const bool ok = WriteBytes(program + "vlr_info", infoText) &&
                    WriteBytes(model + "prn_info", prnText) &&
                    WriteBytes(model + "VJ-628.med", med) &&
                    WriteBytes(model + "MediaName.def", MediaNameDef()) &&
                    WriteBytes(sim + "printer.mit", mit) && WriteBytes(sim + "state.ini", simState);
    if (!ok) {
        std::fprintf(stderr, "vlr-demo-folder: cannot write the demo files\n");
        return 1;
    }
    // The printer the selection page offers: the simulator's printer behind a queue of the
    // model's driver (the demo's printer I/O library maps the queue to the simulator).
    if (!InstallPrinterQueue(kQueue, prnInfoDriver.c_str()))
        std::fprintf(stderr,
                     "vlr-demo-folder: the printer \"%s\" could not be installed; search "
                     "for 127.0.0.1 on the printer selection page instead\n",
                     kQueue);
    std::printf("demo program folder %s\n", program.c_str());
    return 0;
}
