// A program folder for the media archive converter: the target model TX10 (its "prn_info"
// with a conversion line for SR20, its base ".med" and the reference CLIP file "vlr_info"
// names) and an archive made for SR20 holding one user medium and two profiles, written from
// the formats. Tests change the parts, then install.
#pragma once

#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ClipBuilders.h"
#include "tests/support/InfoFileBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/TempFolder.h"

#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace testing_support {

// The target model TX10 and an archive made for SR20.
constexpr char kConverterModel[] = "TX10";
constexpr char kConverterTargetHeader[] = "TX10HEAD";
constexpr uint32_t kConverterUserId = 0xFF10;
constexpr uint16_t kConverterUserClipId = 0x0777;
constexpr uint32_t kConverterBaseId = 0x0200;
// The converter's language rows, in the order the clip fixtures list their codes.
extern const std::vector<std::string> kConverterRows;

void Fill(std::string& bytes, size_t from, size_t to, char value);
// One CLIP medium linked to an MIT medium: names "<tag>-<code>" in slots 0 to 8 and the tag
// alone in slot 12 (which nothing writes, so it tells where a record came from); both
// field masks open, field 16 = 111 and field 20 = 222.
std::string ClipMedium(uint16_t id, uint8_t kind, uint16_t mitId, uint32_t flags,
                       const std::string& tag);
std::string ClipOf(const std::vector<std::string>& media);
// A base medium of the target: every setting distinct from the archive's medium.
std::string BaseRecord(uint32_t id, uint16_t kind);
// The archive's user medium on base medium 0x0200.
std::string ArchiveRecord();

// A program folder with the model TX10 (its "prn_info", base ".med" and the reference CLIP
// file named by "vlr_info"), and an archive of model SR20 holding a user medium and two
// profiles. Tests change the parts and install.
struct ConverterWorld {
    std::string program = MakeScratchFolder("program");
    std::string archives = MakeScratchFolder("archives");
    std::string archive = archives + "user.am1";
    InfoPairs prnInfo = {{"DriverName", "Orvik TX10 Driver"},
                         {"MEDHeader", kConverterTargetHeader},
                         {"BaseMEDName", "TX10BASE.med"},
                         {"Conversion1", "SR20HEAD,SR30"}};
    InfoPairs vlrInfo = {{"ReferenceCLIPName", "TX10REF.cip"}};
    std::string archiveHeaderId = "SR20HEAD";
    std::string archiveRecord = ArchiveRecord();
    bool archiveClip = true;
    uint32_t baseClipFlags = 0x10; // hidden
    // Where the archive's and the base's MIT sections stand (100: right behind the header).
    uint32_t archiveMitOffset = 100, baseMitOffset = 100;
    std::vector<std::pair<std::u16string, std::string>> entries = {{u"a.icc", "profile a"},
                                                                   {u"B.ICC", "profile b"}};
    bool writePrnInfo = true;
    std::string referenceName = "TX10REF.cip";
    // The media of the reference CLIP file, each tagged "ref" and its id in hexadecimal.
    std::vector<uint16_t> referenceMedia = {0x0103, 0x0113, 0x0105};
    std::string baseName = "TX10BASE.med";

    // header, optional gap, MIT section, CLIP section; the header's offsets follow.
    static std::string MedWithMitAt(MedFileBuilder builder, uint32_t mitOffset) {
        std::string med = builder.Build();
        if (mitOffset == 100)
            return med;
        const uint32_t gap = mitOffset - 100;
        med.insert(100, std::string(gap, '\x7E'));
        PutU32LE(med, 49, mitOffset);
        if (GetU32LE(med, 69) != 0)
            PutU32LE(med, 65, GetU32LE(med, 65) + gap);
        return med;
    }

    std::string BaseMed() const {
        MitImageBuilder mit;
        mit.Add(BaseRecord(kConverterBaseId, 7)).Add(BaseRecord(0x0201, 8)).Add(BaseRecord(99, 9));
        const std::string clip =
            ClipOf({ClipMedium(0x0A00, 7, kConverterBaseId, baseClipFlags, "base0200"),
                    ClipMedium(0x0A01, 8, 0x0201, 0x10, "base0201"),
                    ClipMedium(0x0A63, 9, 99, 0x10, "base0099")});
        MedFileBuilder med;
        med.HeaderId(kConverterTargetHeader).Region("US").Kind('0').Mit(mit.Build()).Clip(clip);
        return MedWithMitAt(med, baseMitOffset);
    }

    std::string ArchiveMed() const {
        MedFileBuilder med;
        med.HeaderId(archiveHeaderId).Region("EU").Kind('1').SaveCounter("004");
        med.Mit(MitImageBuilder().Add(archiveRecord).Build());
        if (archiveClip)
            med.Clip(
                ClipOf({ClipMedium(kConverterUserClipId, 50, kConverterUserId, 0x01, "user")}));
        return MedWithMitAt(med, archiveMitOffset);
    }

    std::string ArchiveBytes() const {
        ArchiveBuilder builder;
        builder.Kind('4').HeaderId(archiveHeaderId).Region("EU").Name(1, u"User medium");
        builder.Add("user.med", ArchiveMed());
        for (const auto& entry : entries)
            builder.AddWide(entry.first, entry.second);
        return builder.Build();
    }

    void Install() {
        const std::string model = program + kConverterModel + "\\";
        CreateDirectoryA(model.c_str(), nullptr);
        if (writePrnInfo)
            WriteInfoFile(model + "prn_info", prnInfo);
        WriteInfoFile(program + "vlr_info", vlrInfo);
        WriteFileBytes(model + baseName, BaseMed());
        std::vector<std::string> media;
        for (const uint16_t id : referenceMedia) {
            char tag[16];
            std::snprintf(tag, sizeof tag, "ref%04x", id);
            media.push_back(ClipMedium(id, 3, id, 0x10, tag));
        }
        const std::string reference = ClipOf(media);
        if (!referenceName.empty())
            WriteFileBytes(program + referenceName, reference);
        WriteFileBytes(archive, ArchiveBytes());
    }
};

} // namespace testing_support
