/*
 * Turns plain descriptions of media into the bytes of ".med" files. A medium yields a MIT record,
 * a CLIP record or both; the format builders collect these into a MIT image and CLIP data, and
 * MedFileBuilder joins the sections. FixtureClipName and FixturePanelName supply the names written
 * here, so a test can call them to work out what it should find.
 */
#include "tests/support/BaseMedFixture.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"

namespace testing_support {

// The order sets the name slots, and "EN" has to stay at index 1, because FixtureClipName gives
// that slot the plain name.
const std::vector<std::string> kClipLanguageCodes = {"JA", "EN", "FR", "IT", "DE",
                                                     "ES", "KO", "SC", "RU"};

namespace {

// Places in the ".med" header where the 32-bit start positions of the MIT and CLIP sections are
// stored.
constexpr size_t kMedMitOffset = 49, kMedClipOffset = 65;

std::string MitRecord(const BaseMedMedium& m) {
    MedRecordBuilder r;
    r.MediaId(m.mediaId).Kind(m.kind).EntryKind(m.entryKind).UserMediaFlag(m.userMediaFlag);
    for (int language = 1; language <= 6; ++language)
        r.PanelName(language, FixturePanelName(m, language));
    for (int language = 7; language <= 9; ++language)
        r.WidePanelName(language, FixturePanelName(m, language));
    return r.Build();
}

std::string ClipRecord(const BaseMedMedium& m) {
    ClipPriorityBuilder p;
    p.Key(1).QualityMask(1).LevelMask(1, 1);
    ClipRecordBuilder r;
    // The kind value has 16 bits, so a larger media id keeps only its low half: 0x12345 is stored
    // as 0x2345.
    r.Id(m.clipId).Kind(m.kind).KindValue(static_cast<uint16_t>(m.mediaId)).Flags(m.clipFlags);
    r.PriorityMask(1).Priority(p);
    for (size_t slot = 0; slot < kClipLanguageCodes.size(); ++slot)
        r.Name(slot, FixtureClipName(m, slot));
    return r.Build();
}

// CLIP data of version "3.0" with distinct bytes in each item block, so that a copy that
// loses or swaps a block shows.
std::string ClipData(const std::vector<BaseMedMedium>& media, const std::string& counter,
                     size_t itemBytes, const std::string& tag) {
    std::vector<std::string> records;
    for (const BaseMedMedium& m : media)
        if (m.clipId != 0)
            records.push_back(ClipRecord(m));
    ClipFileBuilder f;
    f.SaveCounter(counter);
    // The tail of base-data chunks, with its closing zero, exists only for imported media.
    f.NoTailEnd();
    ClipBlockSet& b = f.Blocks();
    b.Block(1, 1, tag.substr(0, 4)).Records(records);
    for (int n = 3; n <= 14; ++n) {
        std::string item = tag + "-b" + std::to_string(n) + "-";
        // Pads or cuts the text to itemBytes with a letter of its own per block, 'd' for block 3
        // up to 'o' for block 14. At 8 bytes "MINI-b10-" loses its last dash but keeps its number,
        // so the blocks still differ.
        item.resize(itemBytes, static_cast<char>('a' + n));
        b.Items(n, {StoredItem(item)});
    }
    b.Block(15, 1, std::string(21, 'P'));
    b.ModeNames({{1, 2, tag + "M1"}}, true);
    b.Block(17, 1, "S17!").Block(18, 1, "S18!").Languages(kClipLanguageCodes);
    return f.Build();
}

} // namespace

std::string FixtureClipName(const BaseMedMedium& medium, size_t slot) {
    // A medium named "Gloss" gets "Gloss" in slot 1 and "Gloss/JA" in slot 0. A slot past the last
    // code throws.
    return slot == 1 ? medium.name : medium.name + "/" + kClipLanguageCodes.at(slot);
}

std::string FixturePanelName(const BaseMedMedium& medium, int language) {
    return medium.panel + "-" + std::to_string(language);
}

std::string BuildBaseMed(const std::vector<BaseMedMedium>& media, const BaseMedLayout& layout) {
    MitImageBuilder mit;
    mit.MitVersion(layout.mitVersion);
    for (const BaseMedMedium& m : media)
        if (m.inMit)
            mit.Add(MitRecord(m));
    MedFileBuilder builder;
    builder.Kind(layout.medKind).SaveCounter(layout.medSaveCounter).Mit(mit.Build());
    if (layout.withClip)
        builder.Clip(ClipData(media, layout.clipSaveCounter, layout.itemBytes, "BASE"));
    std::string med = builder.Build();
    if (layout.gapAfterHeader > 0) {
        // The inserted bytes push both sections back, so their stored positions must grow by the
        // same amount: with a gap of 12, a MIT at 100 moves to 112.
        med.insert(kMedHeaderSize, std::string(layout.gapAfterHeader, 'G'));
        const uint32_t gap = static_cast<uint32_t>(layout.gapAfterHeader);
        PutU32LE(med, kMedMitOffset, GetU32LE(med, kMedMitOffset) + gap);
        PutU32LE(med, kMedClipOffset, GetU32LE(med, kMedClipOffset) + gap);
    }
    return med;
}

std::string BuildMiniMed(const BaseMedMedium& medium) {
    // The medium gets a MIT record here whatever its inMit says; with clipId 0 the CLIP data is
    // still written, but without records.
    return MedFileBuilder()
        .Kind('1')
        .Mit(MitImageBuilder().Add(MitRecord(medium)).Build())
        .Clip(ClipData({medium}, "001", 8, "MINI"))
        .Build();
}

} // namespace testing_support
