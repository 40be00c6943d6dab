// The user-media operations of CFunction: the mini ".med" of a user medium built from its base
// medium and the choices of the wizard, its temporary definition on the printer, and the
// custom media of a media list.
#include "app/Function.h"

#include "app/ErrorMessage.h"
#include "app/InfoUserMedia.h"
#include "app/MediaNames.h"
#include "base/ResultCodes.h"
#include "app/VelloraApp.h"
#include "base/ByteReader.h"
#include "base/FileUtil.h"
#include "base/PathNames.h"
#include "base/ProgramFolders.h"
#include "device/AdminSession.h"
#include "device/PrinterPutBack.h"
#include "device/CommunicatePrinter.h"
#include "mediadata/clip/ClipManager.h"
#include "mediadata/MedFile.h"
#include "mediadata/MedMediaList.h"
#include "mediadata/MediaList.h"
#include "mediadata/MitEditor.h"
#include "resources/ResourceIds.h"

#include <cstring>
#include <memory>

namespace {

// The base medium of the media whose value at 414 a user medium's definition sets.
constexpr uint32_t kSpecialBaseMediaId = 99;
// The medium whose copy of MIT byte 406 a user medium's definition takes over.
constexpr uint32_t kSetting406SourceMediaId = 50;
// Stored in byte 406 when the base medium's setting 407 is 1; any other value of that setting
// makes MakeTemporaryDefinition copy the byte from medium 50 of the current list instead.
constexpr uint8_t kSetting406WithSetting407 = 45;
constexpr uint16_t kClipField16Special = 8192;
constexpr uint16_t kClipField16Default = 656;
constexpr uint16_t kClipField20 = 13;
constexpr uint32_t kClipFlagBorderless = 4;

// The choice is kept as the text of the combo box, so it is compared with the string of the
// current language library. If that string cannot be loaded the answer is off; without the IsEmpty
// test an empty borderlessText would compare equal and count as on.
bool IsBorderlessOn(const CInfoUserMedia& userMedia) {
    CString on;
    on.LoadString(IDS_BORDERLESS_ON);
    return !on.IsEmpty() && userMedia.borderlessText.CompareNoCase(on) == 0;
}

// The fields a newly built user medium takes over its base medium's MIT record.
void MakeUserMediaRecord(MedMediaRecord& record, const CInfoUserMedia& userMedia, uint32_t mediaId,
                         int uiLanguage) {
    // The record arrives as a copy of the source medium's entry, so a field not set here keeps the
    // source's value. Numbers go in big-endian, and an edited medium is again tied to baseMedia.
    const MediaEntry& base = userMedia.baseMedia;
    StoreU32BE(record.bytes + MedMediaRecord::kMediaId, mediaId);
    StoreU32BE(record.bytes + MedMediaRecord::kBaseMediaId, base.mediaId);
    StoreU16BE(record.bytes + MedMediaRecord::kMediaKind, kUserMediaKind);
    StoreU16BE(record.bytes + MedMediaRecord::kBaseMediaKind,
               static_cast<uint16_t>(base.mediaKind));
    WriteMitNameFields(record, userMedia.asciiPanelName, userMedia.panelName, uiLanguage);
    record.bytes[MedMediaRecord::kUserMediaFlag] = 1;
    // Borderless printing is stored as on only for roll paper: any other paper source gets 0xFF
    // even if the text says on. Read as a signed byte, 0xFF is -1, the entry value of the off row
    // in the borderless choice table, and 0 is that of the on row.
    record.bytes[MedMediaRecord::kBorderless] =
        userMedia.paperSource == kPaperSourceRollPaper && IsBorderlessOn(userMedia) ? 0 : 0xFF;
    record.bytes[MedMediaRecord::kSetting415] = 1;
}

// The cause of a user medium that cannot be built at its ink level: the reference data, missing
// or without the level's record, and the choice that needs none.
void ReportMissingReference(const CInfoUserMedia& userMedia, const CString& referenceClip) {
    // Called only after a lookup at an ink level has failed, so a file that is present must lack
    // the level's record. An empty path or a directory counts as a missing file.
    const DWORD attributes = ::GetFileAttributesA(referenceClip);
    const bool present =
        attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
    CString format, base, cause;
    format.LoadString(present ? IDS_CAUSE_NO_REFERENCE_RECORD : IDS_CAUSE_NO_REFERENCE_FILE);
    base.LoadString(IDS_INK_LEVEL_BASE);
    // Both message texts receive the same three arguments in this order: reference path, chosen
    // ink level, and the name of the base choice, which needs no reference data. A translation has
    // to keep to these placeholders.
    cause.Format(format, referenceClip.GetString(), userMedia.inkLevelText.GetString(),
                 base.GetString());
    SetFailureCause(kResultMedWrite, cause);
}

// The CLIP record the user medium starts from, alone in a CLIP file: the reference medium of
// its ink level, or its base medium's record. 0 or 162.
int TakeSourceClip(const CInfoUserMedia& userMedia, const CString& referenceClip,
                   const CString& baseMed, const CString& exported, const CString& clipPath) {
    int noClip = 0;
    // A nonzero ink level code is itself the medium number to look up in the reference file. It
    // takes precedence over both other sources, so an edited medium with an ink level also starts
    // from the reference record.
    if (userMedia.inkLevelCode != 0) {
        CCLIPManager reference(referenceClip, CCLIPManager::kClipFile);
        if (reference.ExportMedia(userMedia.inkLevelCode, clipPath) == 1)
            return 0;
        ReportMissingReference(userMedia, referenceClip);
        return kResultMedWrite;
    }
    if (userMedia.editedMedia) {
        // The edited medium's own record carries the old choices: start again from the base.
        TempFile baseClip;
        CMEDFile med(baseMed);
        if (baseClip.Path().IsEmpty() || !med.ExtractClipSection(baseClip.Path(), &noClip) ||
            noClip)
            return kResultMedWrite;
        CCLIPManager clip(baseClip.Path(), CCLIPManager::kClipFile);
        // The base medium's CLIP number picks its single record out of the whole section of the
        // base .med. EditUserClip later looks for the record under this same number.
        return clip.ExportMedia(static_cast<uint16_t>(userMedia.baseMedia.clipMediaId), clipPath) ==
                       1
                   ? 0
                   : kResultMedWrite;
    }
    // For a new medium the exported mini .med was made from the base medium itself, so its CLIP
    // section can be used as it is. A noClip result counts as a failure even when the extraction
    // reports success, because the caller asks only for media that should have a record.
    CMEDFile med(exported);
    return med.ExtractClipSection(clipPath, &noClip) && !noClip ? 0 : kResultMedWrite;
}

// The CLIP file of the ink levels' reference media, in the program's "Custom" folder.
CString ReferenceClipPath(CVelloraApp* app) {
    if (!app)
        return CString();
    // With no file name in the info file the path stays empty instead of becoming the bare folder.
    // Callers then treat the reference file as missing.
    const CString name = app->m_infoFile.GetValue("ReferenceCLIPName");
    return name.IsEmpty() ? CString() : JoinPath(GetProgramPath(kPathCustomFolder), name);
}

// The user medium's CLIP record: renumbered, named, its fields and flags set. 0 or 149.
int EditUserClip(const CInfoUserMedia& userMedia, const char* clipPath, uint16_t newClipId,
                 uint32_t mediaId, int uiLanguage) {
    const MediaEntry& base = userMedia.baseMedia;
    CCLIPManager clip(clipPath, CCLIPManager::kClipFile);
    // This must be the number under which TakeSourceClip left the record: the ink level code if
    // there is one, otherwise the base medium's CLIP number. If the two functions choose
    // differently, the renumbering finds no record to change.
    const uint16_t sourceClipId = userMedia.inkLevelCode != 0
                                      ? userMedia.inkLevelCode
                                      : static_cast<uint16_t>(base.clipMediaId);
    // The renumbering has to come first, since the later calls address the record by newClipId.
    // These editing calls signal failure with zero or a negative value, hence the tests for <= 0.
    if (clip.SetMediaIdAndKind(sourceClipId, newClipId, kUserMediaKind,
                               static_cast<uint16_t>(mediaId)) <= 0)
        return kResultModelDataInvalid;
    const int own = ClipNameSlotOfLanguage(uiLanguage);
    const CString name = CutOnCharBoundary(userMedia.mediaName, kClipNameLimit);
    const CString ascii = CutOnCharBoundary(userMedia.asciiPanelName, kClipNameLimit);
    // Each name slot is written, so no name of the source medium survives in another language. The
    // slot of the user interface language gets the full media name and the others the ASCII panel
    // name.
    for (int slot = 0; slot < kClipNameSlotCount; ++slot) {
        if (clip.WriteMediaName(newClipId, slot == own ? name : ascii, slot) <= 0)
            return kResultModelDataInvalid;
    }
    const uint16_t field16 =
        base.mediaId == kSpecialBaseMediaId ? kClipField16Special : kClipField16Default;
    const uint16_t field20 = kClipField20;
    uint16_t old = 0;
    // The chain stops at the first failure and can leave the CLIP file half edited. That does not
    // reach the target, because BuildUserMediaMed returns before it assembles the .med. The old
    // values are fetched only because the calls take a place for them.
    if (clip.SetMediaField16(newClipId, &field16, &old) <= 0 ||
        clip.SetMediaField20(newClipId, &field20, &old) <= 0 ||
        clip.ChangeMediaFlags(newClipId, kClipFlagBorderless, IsBorderlessOn(userMedia) ? 1 : 0) <=
            0 ||
        clip.SetMediaShown(newClipId, 1) <= 0)
        return kResultModelDataInvalid;
    return 0;
}

// The changes that make the built record the printer's temporary definition. 0 or 149.
int MakeTemporaryDefinition(MedMediaRecord& record, const CInfoUserMedia& userMedia,
                            const MediaList& currentList) {
    const MediaEntry& base = userMedia.baseMedia;
    record.bytes[MedMediaRecord::kUserMediaFlag] = 1;
    // The key copied from the source medium is overwritten with 0xFF bytes, so the temporary
    // definition does not carry the key of an existing medium.
    std::memset(record.bytes + MedMediaRecord::kMediaKey, 0xFF, MedMediaRecord::kMediaKeySize);
    StoreU32BE(record.bytes + MedMediaRecord::kEntryKind, 0);
    if (base.mediaId == kSpecialBaseMediaId)
        record.bytes[MedMediaRecord::kSetting414] = 4;
    if (base.mitParams.setting407 == 1) {
        record.bytes[MedMediaRecord::kSetting406] = kSetting406WithSetting407;
        return 0;
    }
    // The value comes from the printer's current media list and not from the base .med. A list
    // without medium 50 fails the definition with 149, and by then the record is partly changed,
    // so the caller must not send it.
    MediaEntry source;
    if (FindMediaById(kSetting406SourceMediaId, currentList, source) < 0)
        return kResultModelDataInvalid;
    record.bytes[MedMediaRecord::kSetting406] = source.mitParams.setting406;
    return 0;
}

// The trays holding the edited medium are told they now hold a user medium.
int SetTraysToUserMedia(CCommunicatePrinter& device, const MediaEntry& edited,
                        OperationRecord& record) {
    LoadedMediaRecord* raw = nullptr;
    const int count = device.GetLoadedMedia(&raw);
    // The array is owned from here on, before the count is checked, so the early return for a
    // failed read frees it too.
    std::unique_ptr<LoadedMediaRecord[]> trays(raw);
    if (count < 0)
        return kResultPrinterRead;
    for (int i = 0; i < count; ++i) {
        if (trays[i].mediumCode != edited.mediaId)
            continue;
        // Set before the request goes out: if the answer is lost, the record still says that a
        // tray may have changed. It stays false when no tray holds the edited medium.
        record.traysChanged = true;
        // The first refused tray ends the loop. Trays before it already have the user media kind
        // and those after it are untouched.
        const int result = device.SetMediaTypeAndTray(kUserMediaKind, trays[i].trayAlias);
        if (result != 0)
            return result;
    }
    return 0;
}

} // namespace

// Exports the source medium from the base .med into a scratch file, takes out its MIT and CLIP
// sections, edits each in a file of its own and joins them again under the exported header.
// targetPath is written only by the last step, so an earlier failure leaves it as it was. With
// ready, the given MIT record is used as it stands, but the CLIP record is still built from
// userMedia.
int CFunction::BuildUserMediaMed(const CInfoUserMedia* userMedia, uint32_t mediaId,
                                 const char* targetPath, const MedMediaRecord* ready) {
    if (!userMedia)
        return -1;
    const c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    const CString baseMed = model ? model->ModelDataPath(kModelBaseMed) : CString();
    const int uiLanguage = m_app ? m_app->m_uiLanguage : 0;
    const MediaEntry& base = userMedia->baseMedia;
    // An edited medium is exported under its own number, so it must already be in the base .med; a
    // new one starts from its base medium.
    const uint32_t sourceId =
        userMedia->editedMedia ? userMedia->editedMedia->mediaId : base.mediaId;

    TempFile exported, mit, clip;
    if (exported.Path().IsEmpty() || mit.Path().IsEmpty() || clip.Path().IsEmpty())
        return -1;
    int result = ExportMediaEntry(baseMed, sourceId, exported.Path(), nullptr, nullptr);
    if (result != 0)
        return result;

    CMEDFile exportedMed(exported.Path());
    if (!exportedMed.ExtractMitSection(mit.Path()))
        return kResultModelDataInvalid;
    CMITEditor editor(mit.Path());
    if (editor.LoadMitIds() < 0)
        return kResultModelDataInvalid;
    if (ready) {
        // A ready record must already carry the number the .med is built for, otherwise the MIT
        // and CLIP parts would describe different media. It goes to entry 1, while a record built
        // here goes back to the slot it was read from.
        if (LoadU32BE(ready->bytes + MedMediaRecord::kMediaId) != mediaId ||
            !editor.WriteMitEntry(1, ready))
            return kResultModelDataInvalid;
    } else {
        MedMediaRecord record;
        const int slot = editor.ReadMitEntry(sourceId, &record);
        if (slot < 0)
            return kResultModelDataInvalid;
        MakeUserMediaRecord(record, *userMedia, mediaId, uiLanguage);
        if (!editor.WriteMitEntry(slot, &record))
            return kResultModelDataInvalid;
    }
    // Done after the entry is written and before the MIT file is joined into the target.
    if (!editor.UpdateMitHeader())
        return kResultModelDataInvalid;

    const bool withClip = base.noClipRecord == 0;
    if (withClip) {
        // An edited medium with a vendor number keeps the CLIP number it already has. In the other
        // cases the number is derived from mediaId, also when an edited medium is built under the
        // temporary number.
        const uint16_t newClipId = userMedia->editedMedia && IsVendorMediaId(mediaId)
                                       ? static_cast<uint16_t>(userMedia->editedMedia->clipMediaId)
                                       : MapVendorMediaId(mediaId);
        const CString referenceClip = ReferenceClipPath(m_app);
        result = TakeSourceClip(*userMedia, referenceClip, baseMed, exported.Path(), clip.Path());
        if (result == 0)
            result = EditUserClip(*userMedia, clip.Path(), newClipId, mediaId, uiLanguage);
        if (result != 0)
            return result;
    }

    MedFileHeader header;
    // The header is that of the exported file. A base medium without a CLIP record passes null for
    // the CLIP path, so no CLIP file is handed over.
    if (!ReadMedHeader(exported.Path(), &header) ||
        !RebuildMedFile(targetPath, header, mit.Path(),
                        withClip ? clip.Path().GetString() : nullptr))
        return kResultModelDataInvalid;
    return 0;
}

// Tests the build in the order of its needs: base .med, reference data for an ink level, a
// complete trial build, then the folder for the mini .med files. The first failure decides both
// the result and the problem, and later steps are skipped.
int CFunction::CheckUserMediaBuild(const CInfoUserMedia* userMedia, uint32_t mediaId,
                                   UserMediaBuildProblem* problem) {
    UserMediaBuildProblem found = UserMediaBuildProblem::kNone;
    int result = 0;
    const c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    const CString baseMed = model ? model->ModelDataPath(kModelBaseMed) : CString();
    if (!userMedia) {
        found = UserMediaBuildProblem::kBuildFailed;
        result = -1;
    } else if (baseMed.IsEmpty() || ::GetFileAttributesA(baseMed) == INVALID_FILE_ATTRIBUTES) {
        found = UserMediaBuildProblem::kNoBaseMed;
        // The reference file matters only when the medium has a CLIP record and an ink level is
        // chosen; the build does not open it otherwise.
        result = kResultMedWrite;
    } else if (userMedia->baseMedia.noClipRecord == 0 && userMedia->inkLevelCode != 0) {
        const CString referenceClip = ReferenceClipPath(m_app);
        if (referenceClip.IsEmpty() ||
            ::GetFileAttributesA(referenceClip) == INVALID_FILE_ATTRIBUTES) {
            found = UserMediaBuildProblem::kNoReferenceClip;
            result = kResultMedWrite;
        } else if (CCLIPManager(referenceClip, CCLIPManager::kClipFile)
                       .HasMedia(userMedia->inkLevelCode) != 1) {
            found = UserMediaBuildProblem::kNoReferenceLevel;
            result = kResultMedWrite;
        }
        // The operator is told which reference data are missing, as the build itself would.
        if (result != 0)
            ReportMissingReference(*userMedia, referenceClip);
    }
    if (result == 0) {
        TempFile scratch;
        // The trial build goes to a scratch file that is not kept. It catches what the checks
        // above do not look at, such as a source medium absent from the base .med, and its own
        // result code is passed on.
        result = scratch.Path().IsEmpty()
                     ? kResultMedWrite
                     : BuildUserMediaMed(userMedia, mediaId, scratch.Path(), nullptr);
        if (result != 0)
            found = UserMediaBuildProblem::kBuildFailed;
    }
    if (result == 0) {
        // model cannot be null here: without a model baseMed is empty, and the check above has
        // then already set a failure.
        const CString folder = model->ModelDataPath(kModelAddedMiniMedFolder);
        if (folder.IsEmpty() || EnsureDirectory(folder) != 0) {
            found = UserMediaBuildProblem::kNoMiniFolder;
            result = kResultFolderNotCreated;
        }
    }
    // Written on success too, as kNone, so a caller may reuse the variable of an earlier check.
    if (problem)
        *problem = found;
    return result;
}

// Within one administrator session it hides the edited medium, builds and sends the temporary
// definition, then changes the trays. Each step runs only if the one before succeeded. Nothing is
// undone here: the operation record notes how far it got, for the put-back.
int CFunction::SendUserMediaDefinition(CInfoUserMedia* userMedia) {
    const c_printer_model* model = m_app ? m_app->FindPrinterModel(nullptr) : nullptr;
    if (!userMedia || !model)
        return kResultInvalidArgument;
    const uint8_t mitId = static_cast<uint8_t>(model->GetInfo().GetMitId());
    CCommunicatePrinter& device = *m_app->GetPrinter();
    AdminSession session(device);
    if (!session.IsOpen())
        return kResultConnectFailed;

    // Each change is in the record before its request goes out: an answer that is lost leaves
    // it not known, and the put-back asks the printer.
    OperationRecord& progress = m_app->GetOperationRecord();
    int result = 0;
    if (userMedia->editedMedia) {
        // Only kNo is lowered to kNotKnown. If an earlier run has already recorded kYes, a failed
        // repeat does not erase that knowledge.
        if (progress.editedHidden == OnPrinter::kNo)
            progress.editedHidden = OnPrinter::kNotKnown;
        result =
            ShowMediumOnPanel(device, userMedia->editedMedia->mitParams.mediaKey, mitId, false);
        if (result == 0)
            progress.editedHidden = OnPrinter::kYes;
    }
    if (result == 0) {
        TempFile built;
        // Built under the temporary number and not the final one. The .med is only a means to get
        // the record: FindMitEntry reads the entry back, and that entry alone is changed and sent.
        result = !built.Path().IsEmpty()
                     ? BuildUserMediaMed(userMedia, kTemporaryMediaId, built.Path(), nullptr)
                     : -1;
        MedMediaRecord record;
        if (result == 0) {
            CMEDFile med(built.Path());
            if (!med.FindMitEntry(kTemporaryMediaId, &record))
                result = kResultModelDataInvalid;
        }
        if (result == 0)
            result = MakeTemporaryDefinition(record, *userMedia, m_app->Media().list);
        if (result == 0) {
            if (progress.definition == OnPrinter::kNo)
                progress.definition = OnPrinter::kNotKnown;
            result = device.SendMediaInfoJob(record.bytes, mitId, 0);
        }
    }
    // From here on the definition is on the panel, whatever the trays' step does: a printer
    // that goes away during it can no longer be asked, and the put-back must still know.
    if (result == 0)
        progress.definition = OnPrinter::kYes;
    // Comes after the definition was accepted, and applies only to an edited medium, since a new
    // one cannot be in a tray yet.
    if (result == 0 && userMedia->editedMedia)
        result = SetTraysToUserMedia(device, *userMedia->editedMedia, progress);
    // Steps that fail after the session is opened do not return early, so they also pass through
    // this close.
    session.Close();
    return result;
}

// target is emptied before source is read, so the two must be different lists. Entries keep their
// order, and the return value is the number collected, 0 when none qualifies.
int CFunction::CollectUserMedia(const MediaList* source, MediaList* target, bool includeVendor) {
    if (!source || !target)
        return -1;
    target->clear();
    for (const MediaEntry& entry : *source) {
        if (IsCollectedUserMedium(entry, includeVendor))
            target->push_back(entry);
    }
    return static_cast<int>(target->size());
}

bool CFunction::IsCollectedUserMedium(const MediaEntry& entry, bool includeVendor) {
    if (entry.mediaKind != kUserMediaKind)
        return false;
    // Vendor numbers are decided by includeVendor alone. Any other number must lie in the user
    // range, and so must its CLIP number unless the medium has no CLIP record; a user-range medium
    // that points to a CLIP record outside the range is left out.
    return IsVendorMediaId(entry.mediaId)
               ? includeVendor
               : IsUserRangeMediaId(entry.mediaId) &&
                     (entry.noClipRecord == 1 || IsUserRangeMediaId(entry.clipMediaId));
}
