// The reader and the command-definition file on real files: the file beside the parameter
// file is the one that counts, never one in the current folder.
#include "qrvagen/CommandDef.h"
#include "qrvagen/ParamFile.h"
#include "tests/support/TempFolder.h"

#include <gmock/gmock.h>

#include <string>

using testing::HasSubstr;
using testing_support::MakeScratchFolder;
using testing_support::WriteFileBytes;

namespace {

// A small definition file with one command of one parameter, which the loader is expected to take
// without printing a message.
const char* kCommands = "[Beep]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                        "0x0BEE\nParam1\nParam1.Name=\"n\"\nParam1.DataType=Number\n"
                        "Param1.Size=1\nParam1.Value=0x01, once\n";

} // namespace

TEST(ParamFileIo, ReadsTheFileAndItsImagesFromDisk) {
    std::string folder = MakeScratchFolder("qrvacfg"); // with its trailing backslash
    // The reader is expected to accept this stub, so reading a parameter file must not depend on
    // the image being decodable.
    WriteFileBytes(folder + "a.tif", "II*\0");
    std::string cfg = folder + "TestPrint.cfg";
    WriteFileBytes(cfg, "[VELA]\r\nPrinterResolutionH=600\r\nPrinterResolutionV=600\r\n"
                        "PaperOrient=\"LONGEDGE\"\r\nMarginTop=0\r\nMarginBottom=0\r\n"
                        "MarginLeft=0\r\nMarginRight=0\r\n[Image]\r\nColorSpace=2\r\n"
                        "NumOfPlanes=3\r\nCompressionMode=0\r\nPixelDepthR=8\r\n"
                        "PixelDepthG=8\r\nPixelDepthB=8\r\nGraphicResolutionH=300\r\n"
                        "GraphicResolutionV=300\r\nImageFileRGB=\"a.tif\"\r\n");
    ParamRecord record;
    // Set before the read, because the relative name "a.tif" is resolved against it.
    record.BaseDir = ParamFile_BaseDirOf(cfg);
    std::string out, err;
    JobLog log(&out, &err);
    ASSERT_EQ(0, ParamFile_Read(cfg, record, log)) << err;
    EXPECT_EQ(folder + "a.tif", record.ImageBlocks[0].ImageFileRGB);
    // The file has no [Global] section, so the output path is the parameter file's own with its
    // extension replaced by .dat.
    EXPECT_EQ(folder + "TestPrint.dat", record.OutFilePath);

    std::string missing;
    JobLog missingLog(nullptr, &missing);
    // The text is compared whole, so a file that can't be opened must give this one message and
    // nothing else on the error side.
    EXPECT_EQ(1, ParamFile_Read(folder + "none.cfg", record, missingLog));
    EXPECT_EQ("ERROR!: Can't open file \"" + folder + "none.cfg\"\n", missing);
}

TEST(ParamFileIo, CommandFileIsTakenFromTheParameterFilesFolder) {
    std::string folder = MakeScratchFolder("qrvacmd");
    // The folder has no command file yet, so this load must give null; the same folder serves
    // again once the file is written.
    EXPECT_EQ(nullptr, CmdDef_Load(folder));
    WriteFileBytes(folder + "qrvagencmd.inf", kCommands);
    std::string out;
    JobLog log(&out, nullptr);
    std::unique_ptr<CommandDefSet> set = CmdDef_LoadForJob(folder, log);
    ASSERT_NE(nullptr, set);
    EXPECT_EQ(0, CmdDef_Find(*set, "Beep"));
    // A good file is loaded silently; the listing in the next test appears just for a bad one.
    EXPECT_EQ("", out);
    // Without its trailing backslash the folder names the same file.
    EXPECT_NE(nullptr, CmdDef_Load(folder.substr(0, folder.size() - 1)));
}

TEST(ParamFileIo, CommandFileWithErrorsIsListedAndIgnored) {
    std::string folder = MakeScratchFolder("qrvabad");
    WriteFileBytes(folder + "qrvagencmd.inf", "[Beep]\nParamCount=x\n");
    std::string out;
    JobLog log(&out, nullptr);
    EXPECT_EQ(nullptr, CmdDef_LoadForJob(folder, log));
    EXPECT_EQ("Some errors are found in the command definition file. The file is ignored.\n"
              "----------------------------------------------------------------------\n"
              "[Error] Invalid format: The value must be a number.: line 2.\nParamCount=x\n"
              "[Error] Required item is not found. The item \"SimplePacket\" must be set in the "
              "section \"Beep\".\n",
              out);
}
