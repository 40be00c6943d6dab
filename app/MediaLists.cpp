/*
 * Moves the application's media lists together through one operation: a successful read sets the
 * baseline that edits are told by, and a snapshot carries the editable parts out and back.
 */
#include "app/MediaLists.h"

#include "mediadata/MediaList.h"
#include "mediadata/MedMediaList.h"

namespace {

void CopyNames(c_medianame_def& to, const c_medianame_def& from) {
    // A merge alone would leave the names that from lacks, so to is emptied first; the two must be
    // different objects.
    to.RemoveAll();
    to.MergeMediaNameMap(from);
    to.SetPath(from.GetPath());
}

} // namespace

void MediaLists::StartAfresh() {
    list.clear();
    copy.clear();
    added.clear();
    for (std::vector<ArchiveItem>& items : archiveItems)
        items.clear();
}

int MediaLists::ReadStored(const char* baseMed, int language) {
    const int result = ReadMediaListFromMed(baseMed, list, nullptr, nullptr, language);
    if (result == 0) {
        copy = list;
        added.clear();
    }
    return result;
}

bool MediaLists::Edited() const {
    return !IsSameMediaList(list, copy) || !added.empty();
}

MediaList MediaLists::OnPrinter() const {
    MediaList all = list;
    all.insert(all.end(), printerOnly.begin(), printerOnly.end());
    return all;
}

void MediaLists::KeepCopy(Kept& into) const {
    into.list = list;
    into.added = added;
    for (int i = 0; i < 3; ++i)
        into.archiveItems[i] = archiveItems[i];
    CopyNames(into.names, names);
}

void MediaLists::BackToCopy(const Kept& from) {
    // The copy is not part of Kept, so after an undo Edited still compares with the same baseline.
    list = from.list;
    added = from.added;
    for (int i = 0; i < 3; ++i)
        archiveItems[i] = from.archiveItems[i];
    CopyNames(names, from.names);
}
