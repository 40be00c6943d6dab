// The paths of the parameter file after its last line: old-style separators converted,
// relative paths resolved against the parameter file's folder, named input files tested.
#include "qrvagen/ParamFile.h"
#include "qrvagen/ParamReader.h"

namespace {

constexpr size_t kPathMax = 259;

// A drive counts only with a backslash after it; "C:/a" and "C:a" do not pass.
bool IsDrivePath(const std::string& path) {
    return path.size() >= 3 && path[1] == ':' && path[2] == '\\';
}

// The image-file names of a block, in the order the paths are worked on.
void BlockPaths(ImageBlock& b, std::string* (&out)[13]) {
    // The pointers lead into the block itself, so writing through them changes its names.
    std::string* paths[13] = {&b.ImageFileRGB, &b.ImageFileCMYK, &b.ImageFileK, &b.ImageFileC,
                              &b.ImageFileM,   &b.ImageFileY,    &b.ImageFilec, &b.ImageFilem,
                              &b.ImageFileGy,  &b.ImageFilePgy,  &b.ImageFileR, &b.ImageFileG,
                              &b.ImageFileB};
    for (int i = 0; i < 13; ++i) {
        out[i] = paths[i];
    }
}

[[noreturn]] void CannotOpen(ParamReader& r, const std::string& path) {
    r.log.Err("ERROR!: Can't open file \"%s\"\n", path.c_str());
    throw JobFault();
}

// A path longer than the file functions take could never be opened or written.
void Resolve(ParamReader& r, std::string& path) {
    // The limit applies to the resolved path, base folder included; an empty path comes back empty
    // and passes.
    path = ParamRecord_ResolvePath(path, r.record.BaseDir);
    if (path.size() > kPathMax) {
        CannotOpen(r, path);
    }
}

} // namespace

std::string ParamRecord_ConvertSeparator(const std::string& path, JobLog& log) {
    // Nothing to convert: the path goes back unchanged and without a log entry.
    if (path.empty() || path.find_first_of("/:") == std::string::npos || IsDrivePath(path)) {
        return path;
    }
    std::string out;
    size_t i = 0;
    while (i < path.size() && path[i] == ':') {
        ++i;
    }
    // The first leading ':' adds nothing and each further one climbs a folder: ":a:b" becomes
    // "a\b", "::a:b" becomes "..\a\b".
    for (size_t k = 1; k < i; ++k) {
        out += "..\\";
    }
    // A drive written with forward slashes keeps its drive: "C:/w/a.tif" is C:\w\a.tif,
    // not a folder named "C".
    if (i == 0 && path.size() >= 3 && path[1] == ':' && path[2] == '/') {
        out += path.substr(0, 2);
        i = 2;
    }
    // From here ':' and '/' mean the same: "a:b/c" becomes "a\b\c".
    for (; i < path.size(); ++i) {
        char c = path[i];
        out.push_back(c == ':' || c == '/' ? '\\' : c);
    }
    log.Err("\nConverting directory separator...\n%s\n->\n%s\n", path.c_str(), out.c_str());
    return out;
}

std::string ParamRecord_ResolvePath(const std::string& path, const std::string& baseDir) {
    // Looks for backslashes only, so ParamRecord_ConvertSeparators must have run first: an
    // unconverted "/a" would land below the base folder instead of staying rooted.
    if (path.empty() || path[0] == '\\' || IsDrivePath(path)) {
        return path;
    }
    std::string folder = baseDir;
    size_t i = 0;
    // Only leading "..\" and ".\" steps are worked off; later ones stay in the path. With base
    // "C:\w\p", "..\x.tif" gives "C:\w\x.tif".
    for (;;) {
        if (path.compare(i, 3, "..\\") == 0) {
            size_t slash = folder.rfind('\\');
            // Steps beyond the top are swallowed: from "C:\w", "..\..\x.tif" ends at "C:\x.tif".
            if (slash != std::string::npos) {
                folder.erase(slash);
            }
            i += 3;
        } else if (path.compare(i, 2, ".\\") == 0) {
            i += 2;
        } else {
            break;
        }
    }
    return folder + "\\" + path.substr(i);
}

void ParamRecord_ConvertSeparators(ParamRecord& record, JobLog& log) {
    record.OutFilePath = ParamRecord_ConvertSeparator(record.OutFilePath, log);
    for (std::string& file : record.ImageProcessingFiles) {
        file = ParamRecord_ConvertSeparator(file, log);
    }
    for (ImageBlock& block : record.ImageBlocks) {
        std::string* paths[13];
        BlockPaths(block, paths);
        for (std::string* path : paths) {
            *path = ParamRecord_ConvertSeparator(*path, log);
        }
    }
}

void ParamRecord_ResolvePaths(ParamReader& reader) {
    ParamRecord& record = reader.record;
    for (std::string& file : record.ImageProcessingFiles) {
        Resolve(reader, file);
    }
    Resolve(reader, record.OutFilePath);
    for (ImageBlock& block : record.ImageBlocks) {
        std::string* paths[13];
        BlockPaths(block, paths);
        for (std::string* path : paths) {
            // Names not set are empty and stay so, which ParamRecord_CheckFiles relies on to skip
            // them.
            Resolve(reader, *path);
        }
    }
}

void ParamRecord_CheckFiles(ParamReader& reader,
                            const std::function<bool(const std::string&)>& canOpen) {
    ParamRecord& record = reader.record;
    // canOpen gets each path as it stands, so resolving has to come first. The first file that
    // fails ends the job; OutFilePath is not tested here.
    for (const std::string& file : record.ImageProcessingFiles) {
        if (!canOpen(file)) {
            CannotOpen(reader, file);
        }
    }
    for (ImageBlock& block : record.ImageBlocks) {
        std::string* paths[13];
        BlockPaths(block, paths);
        for (std::string* path : paths) {
            if (!path->empty() && !canOpen(*path)) {
                CannotOpen(reader, *path);
            }
        }
    }
}
