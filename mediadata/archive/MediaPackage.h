// Reading media packages (".amf") and archives (".am1") into the program: the header check
// made before anything is unpacked (CheckPackageHeader), the unpacking of a container into a
// folder of ours (ExtractContainerToFolder), and the import of a package's mini ".med" media
// (ImportMediaPackage). The unpacking takes a container's paths only after every one of them
// has been checked and joined under the extraction folder, so a hostile container is refused
// before the first file is written.
#pragma once

#include "classlib/CString.h"
#include "mediadata/archive/ArchiveItem.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MediaNameDef.h"
#include "mediadata/clip/MedFileHeader.h"
#include "base/ResultCodes.h"

#include <windows.h>

#include <vector>

// Why a media file was not taken in. The first five are its own content, which no later
// attempt changes; the last two are the reading and unpacking, which a later one may manage.
enum PackageFault : int {
    kPackageFaultNone = 0,
    kPackageFaultDamaged,     // no container that holds together: cut short, a broken index, a
                              // path that cannot be shown or reaches out of its folder
    kPackageFaultMediaFile,   // a mini ".med" (in it) is invalid or of another header id
    kPackageFaultMediaCount,  // a mini ".med" (in it) holds other than exactly one medium
    kPackageFaultNotRead,     // the file could not be opened or read
    kPackageFaultNotUnpacked, // a folder or file of the unpacking could not be made
    kPackageFaultNotPackage,  // no container at all: neither its header nor its index is one
    kPackageFaultUnpackable,  // entries no folder can take: a file where a folder is needed, a
                              // name or a path longer than the system takes
};

// Whether a fault lies in the file's own content.
inline bool IsContentFault(PackageFault fault) {
    return fault == kPackageFaultDamaged || fault == kPackageFaultMediaFile ||
           fault == kPackageFaultMediaCount || fault == kPackageFaultNotPackage ||
           fault == kPackageFaultUnpackable;
}

// What the file says of itself as a container, the one judgement of a package or archive
// wherever it is offered: kPackageFaultNone when header, index, every path and every content
// hold together and every path can be unpacked; kPackageFaultNotRead when it cannot be opened
// or read (*readError, when given, then holds the system's error); kPackageFaultNotPackage for
// a file that is no container; kPackageFaultUnpackable, kPackageFaultDamaged otherwise.
// Nothing is unpacked.
PackageFault DiagnoseContainer(const char* path, DWORD* readError = nullptr);

// One mini ".med" judged as every place that takes one judges it (the start, the add page and
// each package's): kPackageFaultNotRead when it cannot be opened (*readError then holds the
// system's error), kPackageFaultMediaFile when it is no valid mini ".med" of headerId or cannot
// be read as one, kPackageFaultMediaCount when it holds other than one medium; else
// kPackageFaultNone, its medium appended to media, its names merged into names and its header
// in *header (each when given). uiLanguage (1 to 9) picks the names.
PackageFault JudgeMiniMed(const char* path, const char* headerId, int uiLanguage,
                          MediaList* media = nullptr, c_medianame_def* names = nullptr,
                          MedFileHeader* header = nullptr, DWORD* readError = nullptr);

// Reads the container's 640-byte header: 167 when the file cannot be opened or read or its
// kind byte (taken as a signed character) is not expectedKind; 145 when headerId is given and
// the 8 stored bytes at 16 differ from its first 8 characters; else 0.
int CheckPackageHeader(const char* path, char expectedKind, const char* headerId);

// Unpacks the container into workFolder\<container file name>_ (both folders made when
// missing), every file with its stored size and its creation and last-write times, and
// appends one ArchiveItem per file (the copy's path, kind by extension and container kind,
// the container path, region and top folder in the container) to items when given. folderOut
// gets the extraction folder. 0, or 167 for any failure: a container that cannot be opened,
// whose index does not hold together, one of whose paths is unsafe or cannot be shown in the
// ANSI code page (nothing is written then), or a folder or file that cannot be made. Items and
// folderOut are given only on success; files already unpacked stay for the caller to remove.
int ExtractContainerToFolder(const char* containerPath, const char* workFolder, CString* folderOut,
                             std::vector<ArchiveItem>* items);

// How the importer gets a container unpacked: the application hands in its own extraction
// (which knows the program's work folder); FolderArchiveExtractor unpacks below a given folder.
class IMediaArchiveExtractor {
public:
    virtual ~IMediaArchiveExtractor() = default;
    // 0 on success; the importer passes 150 and 165 on and turns anything else into 167.
    virtual int ExtractMediaArchive(const char* containerPath, CString* folderOut,
                                    std::vector<ArchiveItem>* items) = 0;
};

class FolderArchiveExtractor : public IMediaArchiveExtractor {
public:
    explicit FolderArchiveExtractor(const char* workFolder) : m_workFolder(workFolder) {}
    int ExtractMediaArchive(const char* containerPath, CString* folderOut,
                            std::vector<ArchiveItem>* items) override {
        return ExtractContainerToFolder(containerPath, m_workFolder, folderOut, items);
    }

private:
    CString m_workFolder;
};

// Unpacks the package through extractor and reads the one medium of each of its mini ".med"
// files (item kind 5), which must be valid mini files of the package's header id and hold
// exactly one medium each; uiLanguage (1 to 9) picks the names. On success only: the media
// are appended to list (sourcePath the unpacked file), items gets the package's items,
// versionOut the 4 characters at byte 35 of its header and folderOut the extraction folder
// (each when given). 0; 150 or 165 passed on from the extraction; 167 for any other failure,
// *fault (when given) then telling why. The unpacked files stay for the caller to remove,
// also on failure.
int ImportMediaPackage(const char* packagePath, MediaList* list, std::vector<ArchiveItem>* items,
                       CString* versionOut, CString* folderOut, IMediaArchiveExtractor& extractor,
                       int uiLanguage, PackageFault* fault = nullptr);
