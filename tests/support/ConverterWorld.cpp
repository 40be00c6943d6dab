#include "tests/support/ConverterWorld.h"

#include "tests/support/ClipBuilders.h"
#include "tests/support/MediaFileBuilders.h"

namespace testing_support {

const std::vector<std::string> kConverterRows = {"JA", "EN", "FR", "IT", "DE",
                                                 "ES", "KO", "SC", "RU"};

void Fill(std::string& bytes, size_t from, size_t to, char value) {
    for (size_t i = from; i < to; ++i)
        bytes[i] = value;
}

// One CLIP medium linked to an MIT medium: names "<tag>-<code>" in slots 0 to 8 and the tag
// alone in slot 12 (which nothing writes, so it tells where a record came from); both
// field masks open, field 16 = 111 and field 20 = 222.
std::string ClipMedium(uint16_t id, uint8_t kind, uint16_t mitId, uint32_t flags,
                       const std::string& tag) {
    ClipPriorityBuilder priority;
    priority.Key(1).QualityMask(1).LevelMask(1, 1);
    ClipRecordBuilder r;
    r.Id(id).Kind(kind).KindValue(mitId).Flags(flags).PriorityMask(1);
    r.Word(14, 0xFFFF).Word(16, 111).Word(18, 0xFFFF).Word(20, 222);
    for (size_t slot = 0; slot < kConverterRows.size(); ++slot)
        r.Name(slot, tag + "-" + kConverterRows[slot]);
    r.Name(12, tag);
    return r.Priority(priority).Build();
}

std::string ClipOf(const std::vector<std::string>& media) {
    return ClipDataOf(media, kConverterRows);
}

// A base medium of the target: every setting distinct from the archive's medium.
std::string BaseRecord(uint32_t id, uint16_t kind) {
    std::string r = MedRecordBuilder()
                        .MediaId(id)
                        .BaseMediaId(0x0100)
                        .Kind(kind)
                        .BaseKind(3)
                        .PanelName(2, "Base")
                        .EntryKind(1)
                        .Build();
    Fill(r, 12, 380, 'b');
    Fill(r, 384, 5880, '\x5B');
    r[414] = 0x5E;
    r[407] = 0;
    return r;
}

// The archive's user medium on base medium 0x0200.
std::string ArchiveRecord() {
    std::string r = MedRecordBuilder()
                        .MediaId(kConverterUserId)
                        .BaseMediaId(kConverterBaseId)
                        .Kind(50)
                        .BaseKind(7)
                        .EntryKind(1)
                        .Build();
    Fill(r, 12, 380, 'u');
    Fill(r, 384, 5880, '\xA0');
    r[404] = 3; // ink level
    r[405] = 1;
    r[407] = 1;
    r[411] = 0; // borderless
    Fill(r, 3156, 4938, '\0');
    return r;
}

} // namespace testing_support
