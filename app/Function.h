// CFunction: the application's media-operations object, the one facade for everything that
// changes media outside the user interface. This file holds the object and the rules every
// media operation shares: which identifiers are custom ones (the user range and the vendor
// ranges of the parameter map), how a vendor identifier maps to its CLIP record, the
// identifier-and-key list handed to the identifier allocator, and the names of media files
// made after a medium's key or identifier. The operations on media files, media archives,
// user media and custom identifiers are members too; their sources stand beside this one.
//
// The object keeps no data of its own: what it works on lives in the application object
// (the current model, the device object, the UI language, the media lists), which hands
// itself over when it is made.
#pragma once

#include "classlib/CString.h"
#include "device/ExportArchives.h"
#include "mediadata/archive/ArchiveReader.h"
#include "mediadata/archive/MediaPackage.h"
#include "mediadata/clip/MedFileHeader.h"
#include "mediadata/CustomMediaIds.h"
#include "mediadata/MediaEntry.h"
#include "mediadata/MitImage.h"

#include <windows.h>

#include <cstdint>
#include <vector>

class CInfoUserMedia;
class CVelloraApp;
class ParamMap;
struct PrinterEntry;
class c_printer_model;

// The user identifiers 0xFF00 to 0xFFFD, bounds included.
bool IsUserRangeMediaId(unsigned id);
// Whether id lies inside one of the vendor ranges of params ("VENDOR_ID_LOWER%d" to
// "VENDOR_ID_UPPER%d", decimal texts, n from 1, bounds included). The walk stops at the first
// n with a bound that is missing or reads as 0; a range whose bounds are the wrong way round
// matches nothing but does not end the walk. False without a map.
bool IsVendorMediaIdIn(const ParamMap* params, unsigned id);

// The CLIP identifier of a vendor medium lies this far below its media identifier.
constexpr unsigned kVendorClipIdOffset = 0x38C8;

// "%08X%04X%04X%02X%02X%02X%02X%02X%02X%02X%02X.med": the file name of a user medium's own
// mini ".med", its key read as a GUID in host order.
CString MakeKeyMedFileName(const MediaKey& key);
// "%04X.med": the file name of a medium exported after its identifier.
CString MakeMediaIdMedFileName(unsigned mediaId);

// The identifiers of one medium as the file edits take them.
struct MediaIds {
    uint16_t clipMediaId;
    uint8_t kind;
    uint16_t mediaId;
};

// What would stop the build of a user medium's files, named so that the operator can be
// told which part is missing.
enum class UserMediaBuildProblem {
    kNone,
    kNoBaseMed,        // the model's base ".med" cannot be read
    kNoReferenceClip,  // the reference CLIP file of the ink levels is missing
    kNoReferenceLevel, // it holds no record of the chosen ink level
    kBuildFailed,      // the build itself failed (its code is returned)
    kNoMiniFolder,     // "AddedminiMED" cannot be made
};

class CFunction : public IMediaArchiveExtractor, public IMediaArchiveExporter {
public:
    ~CFunction() override = default;

    // The application object whose state the operations work on; none until it hands
    // itself over (operations that need it then fail).
    void SetApp(CVelloraApp* app) { m_app = app; }

    // The application's parameter map, where the vendor ranges are kept; none until the
    // application hands it over (no identifier is a vendor one then).
    void SetParamMap(ParamMap* params) { m_params = params; }
    ParamMap* GetParamMap() const { return m_params; }

    // A custom identifier: in the user range, or else a vendor one (asked through the table,
    // so a derived class that changes IsVendorMediaId changes this too).
    virtual bool IsUserMediaId(unsigned id);
    virtual bool IsVendorMediaId(unsigned id);
    // The CLIP identifier of a medium: a vendor identifier less 0x38C8, any other unchanged,
    // cut to 16 bits.
    virtual uint16_t MapVendorMediaId(unsigned id);

    // One MediaIdKey per entry of list, in list order, into out (sized by the caller for
    // list.size() records). False, writing nothing, for a null out or an empty list.
    bool MakeIdKeyList(const MediaList& list, MediaIdKey* out) const;

    // Records the model's "BaseMEDName" in the "Dependent Files" list of the printer's driver
    // (RegisterDriverDependentFile): 0; 152; -1; 149 when the name is not one plain file name.
    virtual int AddDriverDependentFile(const PrinterEntry& printer, const c_printer_model& model);

    // Media file edits. Every edit works on work files in the user's temporary folder and
    // replaces its target in one move at the end, so a failed edit leaves the target as it
    // was and no work file behind.

    // Rebuilds the base ".med" on a worker thread while this thread goes on handling its
    // messages (those of dialogWindow as dialog messages); the worker's result.
    // outputPath null or empty: the base ".med" itself.
    int RunWorkerWithMessagePump(const char* baseMedPath, const MediaList& list,
                                 const MediaList& added, int regionCode, HWND dialogWindow,
                                 const char* outputPath);
    // Writes targetPath anew from the header, the MIT section file and, when given, the CLIP
    // section file: the MIT section at 100, the CLIP section right after it, the header's
    // section fields made to match. False on any failure, the target then unchanged.
    bool RebuildMedFile(const char* targetPath, const MedFileHeader& header, const char* mitPath,
                        const char* clipPath);
    // True when all 100 header bytes were read.
    bool ReadMedHeader(const char* path, MedFileHeader* header);
    // Renumbers the medium of a mini ".med" (its MIT record and, when the file has CLIP data,
    // its CLIP record). 0; 149 the MIT part failed; 150 the CLIP record was not renumbered;
    // 162 the CLIP section could not be taken out.
    int EditMedRecord(const char* path, const MediaIds& oldIds, const MediaIds& newIds);
    // Gives the medium of a mini ".med" its names: every MIT name field the ASCII panel name,
    // the UI language's field the panel name (each cut to 19 bytes on a character boundary);
    // every CLIP name slot the ASCII panel name, the UI language's the media name (64 bytes).
    // 0; 149; 162.
    int WriteMediaNameToMed(const char* path, uint32_t mediaId, uint16_t clipMediaId,
                            const char* mediaName, const char* panelName,
                            const char* asciiPanelName);
    // Writes one medium of a ".med" alone as a mini ".med" at targetPath: its CLIP record
    // from clipPath when given (else from the source's CLIP section), its MIT record ready
    // when given (else the source's). 0, or 161 on any failure.
    int ExportMediaEntry(const char* sourcePath, uint32_t mediaId, const char* targetPath,
                         const char* clipPath, const MedMediaRecord* record);
    // The mini ".med" files of the folder (a model's "AddedminiMED") whose first medium has
    // the identifier. Delete: true when none is left (none was there, or one was deleted);
    // false when a match could not be deleted, for identifier 0 or without a folder or
    // model. Find: true with the first match's path.
    bool DeleteMediaMedFile(const char* folder, uint32_t mediaId);
    bool FindMediaMedFile(const char* folder, uint32_t mediaId, CString& path);

    // Media archives.

    // Whether the file is a media archive of kind '3' or '4' holding exactly one ".med" and
    // otherwise ".icc" files only, for one of the header identifiers when a list is given.
    // The file is only read. 0; 31 it cannot be opened; 34 it is shorter than a header; 145
    // the header identifier is none of the list's; 167 anything else. headerOut, when given,
    // gets the header on success.
    int CheckArchiveFile(const char* path, const std::vector<CString>* headerIds,
                         ArchiveHeader* headerOut);
    // Unpacks a media archive or package below the work folder "ArcvFile"; 0 or 167.
    int ExtractMediaArchive(const char* path, CString* folderOut,
                            std::vector<ArchiveItem>* items) override;
    // Writes the medium of the base ".med", with the ICC profiles its print modes name, into
    // a new media archive. 0; 161 the medium cannot be exported; 162 its CLIP section cannot
    // be taken out; 171 a profile is unusable or missing, or the archive is not written.
    int ExportMediaToArchive(const MediaEntry& media, const char* archivePath,
                             const char* baseMedPath) override;

    // User media.

    // Writes the user medium as a mini ".med" at targetPath under the identifier, from the
    // current model's base ".med" (or with the ready MIT record). 0; -1 no user medium; 149
    // an MIT or CLIP edit failed; 162 no CLIP record; the codes of ExportMediaEntry.
    int BuildUserMediaMed(const CInfoUserMedia* userMedia, uint32_t mediaId, const char* targetPath,
                          const MedMediaRecord* ready);
    // Everything the build of the user medium's files under the identifier needs, tried
    // before the printer is changed (the build is run once into a scratch file). 0; 162 a
    // CLIP file or record is missing; 200; the build's code. problem (may be null) names it.
    int CheckUserMediaBuild(const CInfoUserMedia* userMedia, uint32_t mediaId,
                            UserMediaBuildProblem* problem);
    // Puts the user medium on the printer under the temporary identifier 0x9999 (hiding the
    // edited medium and setting its trays to user media). 0; 184 no user medium or model;
    // 158 no admin session; 149; the codes of the build and of the device object.
    int SendUserMediaDefinition(CInfoUserMedia* userMedia);
    // Copies the custom media of source into target (emptied first); the target's count, or
    // -1 when either list is missing.
    int CollectUserMedia(const MediaList* source, MediaList* target, bool includeVendor);

    // Makes the model's custom identifiers agree with the printer's (read when readPrinter)
    // and assigns one to each request. Renumbered media change in their mini ".med" and in
    // the list. model: the model whose files are meant; null for the current one. 0; 159
    // the printer's media could not be read; 149; -1 no memory; the codes of the file edits.
    int ReconcileCustomMediaIds(MediaIdKey* requests, int count, MediaList& list, MediaList& added,
                                bool readPrinter, c_printer_model* model = nullptr);

    // Apply steps: each writes the result of one wizard operation into the current model's
    // media files and ends by rebuilding its base ".med" from the application's current and
    // added lists, with the main window disabled and a progress window shown meanwhile.
    // Sending the result to the printer and registering it with the driver are the caller's.

    // The edited media list ("OPERATION_MODE" 1), after the operator agreed: support folders,
    // added and deleted mini ".med" files, deleted identifiers, "MediaName.def" and
    // "MediaArcVersion"; the lists are read again from the rebuilt file. 0; 174 cancelled;
    // 184 no current model; 187 "prn_info" not rewritten; 191 a deleted medium's mini ".med"
    // stays; 200 "AddedminiMED" cannot be made; the codes of the called operations.
    int ApplyMediaListEdit();
    // The media chosen from extracted archives ("SELECTED_MEDIA", "FILE_IN_ARCV"), with
    // identifiers agreed with the printer and names made unique. 0; 149 base ".med" invalid or
    // no requests; 173 a list missing; 184 no current model; the codes of the called operations.
    int ImportArchiveMedia();
    // The application's user medium, defined on the printer under its identifier and put into
    // the lists and its own mini ".med". 0; -1 no user medium or a negative ink level; 159 no
    // session or state; 180, 181 printer not ready; 184 no current model; 200; the codes of
    // the printer and file operations.
    int CommitUserMedia();
    // The user media of "SELECTED_MEDIA" taken out of the lists and the model's files (a list
    // left empty is rebuilt too). 0; 175 no selection or a mini ".med" that stays; 184 no
    // current model; the codes of the called operations.
    int DeleteUserMedia();
    // The measured calibration of the user medium into its definition on the printer, the
    // lists and its own mini ".med". 0; 159; 180; 181; 184 no user medium, no edited entry or
    // no current model; 200; 203 the medium is not in the current list; the codes of the
    // printer and file operations.
    int ApplyCalibrationToMedia(CInfoUserMedia* userMedia);

private:
    CVelloraApp* m_app = nullptr;
    ParamMap* m_params = nullptr;
};
