// A whole job of the job-data generator, from the parameter file to the job data (parts: the
// parameter file, one image file): the file is read as the pipeline reads it, every image it
// names is the second part (a TIFF or a BMP by the name's extension), and the job is written
// through the pipeline into a file of the fuzzer's own. Jobs that would take long for what
// they show (many impressions, huge images) are left out.
#include "fuzz/FuzzParts.h"
#include "qrvagen/CommandDef.h"
#include "qrvagen/ImageInput.h"
#include "qrvagen/JobPipeline.h"
#include "qrvagen/ParamFile.h"

#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

const char kCommands[] = "[Beep]\nParamCount=1\nSimplePacket=qrva_id_val_packet_type_job_attr,\n"
                         "0x0BEE\nParam1\nParam1.Name=\"n\"\nParam1.DataType=Number\n"
                         "Param1.Size=2\nParam1.Value=0x01, once\n";

// The job data goes to an anonymous file that vanishes when the writer closes it.
class ScratchFiles : public JobFiles {
public:
    std::FILE* CreateBeside(const std::string&, std::string* name) override {
        *name = "scratch";
        return std::tmpfile();
    }
    bool Replace(const std::string&, const std::string&) override { return true; }
    void Remove(const std::string&) override {}
};

std::string g_tiff, g_bmp;

bool WriteImage(const std::string& path, const FuzzPart& image) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = std::fwrite(image.data, 1, image.size, f) == image.size;
    return std::fclose(f) == 0 && ok;
}

// Whether the image opens small enough to be worth a run.
bool ImageSmall(const std::string& path) {
    std::unique_ptr<ImageFile> image = Image_OpenByExtension(path);
    return !image || uint64_t(image->width) * image->height <= (1u << 20);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string folder = "/tmp/vlr-fuzz-job-" + std::to_string(getpid());
    g_tiff = folder + "-image.tif";
    g_bmp = folder + "-image.bmp";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    if (!WriteImage(g_tiff, parts[1]) || !WriteImage(g_bmp, parts[1]) || !ImageSmall(g_tiff) ||
        !ImageSmall(g_bmp))
        return 0;

    JobPipeline_ResetState();
    ParamRecord record;
    record.BaseDir = "C:\\w\\cfg";
    record.CommandDefs = CmdDef_LoadText(reinterpret_cast<const uint8_t*>(kCommands),
                                         sizeof kCommands - 1, "qrvagencmd.inf");
    std::string out, err;
    JobLog log(&out, &err);
    if (ParamFile_ReadText(parts[0].data, parts[0].size, "C:\\w\\cfg\\TestPrint.cfg", record, log,
                           [](const std::string&) { return true; }) != 0 ||
        record.JobImpressions > 2)
        return 0;
    for (ImageBlock& block : record.ImageBlocks)
        for (std::string* path :
             {&block.ImageFileRGB, &block.ImageFileCMYK, &block.ImageFileK, &block.ImageFileC,
              &block.ImageFileM, &block.ImageFileY, &block.ImageFilec, &block.ImageFilem,
              &block.ImageFileGy, &block.ImageFilePgy, &block.ImageFileR, &block.ImageFileG,
              &block.ImageFileB})
            if (!path->empty())
                *path = Image_TypeByExtension(*path) == kImageTypeBmp ? g_bmp : g_tiff;
    ScratchFiles files;
    JobPipeline_WriteJob(record, log, files);
    return 0;
}
