#include "mediadata/MediaList.h"

#include "classlib/Mbcs.h"
#include "base/ResultCodes.h"

#include <algorithm>
#include <string>

namespace {

using NameField = CString MediaEntry::*;

CString UniqueName(const MediaList& list, const MediaEntry& entry, NameField field, int limit) {
    const CString& name = entry.*field;
    auto clashes = [&](const CString& candidate) {
        for (const MediaEntry& other : list) {
            if (other.mediaId != entry.mediaId && other.*field == candidate)
                return true;
        }
        return false;
    };
    CString candidate = name;
    std::string suffix;
    int letter = 0;
    // The suffixes run A..Z, AA..AZ, BA..BZ and so on: the last letter counts up, and after Z
    // the letter before it moves on. Two letters cover far more names than a list can hold.
    while (clashes(candidate)) {
        if (!suffix.empty())
            suffix.pop_back();
        if (letter == 26) {
            if (suffix.empty())
                suffix = "A";
            else if (suffix.size() == 1)
                ++suffix[0];
            letter = 0;
        }
        suffix.push_back(static_cast<char>('A' + letter));
        const int suffixLength = static_cast<int>(suffix.size());
        candidate = name.GetLength() + suffixLength > limit
                        ? CutOnCharBoundary(name, limit - suffixLength)
                        : name;
        candidate += suffix.c_str();
        ++letter;
    }
    return candidate;
}

} // namespace

// Only a walk from the start tells a lead byte from a trail byte: in code page 932 many trail
// bytes have values that can also begin a character.
CString CutOnCharBoundary(const CString& text, int keep) {
    if (keep <= 0)
        return CString();
    const size_t len = static_cast<size_t>(text.GetLength());
    if (static_cast<size_t>(keep) >= len)
        return text;
    const size_t cut = mbcs::CharStart(text.GetString(), len, static_cast<size_t>(keep));
    return text.Left(static_cast<int>(cut));
}

MediaEntry& GetMediaEntry(MediaList& list, size_t position) {
    return list.at(position);
}

const MediaEntry& GetMediaEntry(const MediaList& list, size_t position) {
    return list.at(position);
}

bool IsSameMedium(const MediaEntry& a, const MediaEntry& b) {
    if (a.noClipRecord == 1)
        return a.mediaId == b.mediaId;
    return a.clipMediaId == b.clipMediaId && a.mediaId == b.mediaId;
}

int FindOnlyEntry(const MediaList& list, uint32_t mediaId) {
    int found = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].mediaId != mediaId)
            continue;
        if (found >= 0)
            return -1;
        found = static_cast<int>(i);
    }
    return found;
}

bool MoveMediaEntry(MediaList& list, int from, int before, bool swap) {
    const int size = static_cast<int>(list.size());
    if (from < 0 || from >= size || before < 0 || before > (swap ? size - 1 : size) ||
        from == before)
        return false;
    if (swap)
        std::swap(list[from], list[before]);
    else if (from < before)
        std::rotate(list.begin() + from, list.begin() + from + 1, list.begin() + before);
    else
        std::rotate(list.begin() + before, list.begin() + from, list.begin() + from + 1);
    // Numbered 0..n-1 in the new order even when a deletion left a gap in the index fields.
    RenumberMediaList(list);
    return true;
}

int IsSameMediaList(const MediaList& a, const MediaList& b) {
    return a == b ? 1 : 0;
}

void RenumberMediaList(MediaList& list) {
    for (size_t i = 0; i < list.size(); ++i)
        list[i].index = static_cast<int32_t>(i);
}

void SortMediaList(MediaList& list) {
    // Stable, so that entries with the same index keep the order they had.
    std::stable_sort(list.begin(), list.end());
}

int CheckListDuplicates(const MediaList* base, const MediaList* added, MediaClash* clash) {
    if (!base || !added)
        return kResultInvalidArgument;
    const auto clashing = [clash](const MediaEntry& medium, const MediaEntry* other) {
        if (clash)
            *clash = {&medium, other};
        return kResultDuplicateMedia;
    };
    for (size_t p = 0; p < added->size(); ++p) {
        const MediaEntry& a = (*added)[p];
        for (size_t q = p + 1; q < added->size(); ++q) {
            const MediaEntry& b = (*added)[q];
            const bool same = a.noClipRecord == 1
                                  ? a.mediaId == b.mediaId
                                  : a.clipMediaId == b.clipMediaId || a.mediaId == b.mediaId;
            if (same)
                return clashing(b, &a);
        }
    }
    for (const MediaEntry& a : *added) {
        if (a.mitPosition == -1)
            return clashing(a, nullptr);
    }
    for (const MediaEntry& r : *added) {
        if (r.noClipRecord != 0)
            continue;
        for (const MediaEntry& s : *base) {
            // Both the same is the same medium coming again; only half a match is a clash.
            if ((s.clipMediaId == r.clipMediaId) != (s.mediaId == r.mediaId))
                return clashing(r, &s);
        }
    }
    return kResultOk;
}

int FindMediaById(uint32_t mediaId, const MediaList& list, MediaEntry& found) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].mediaId == mediaId) {
            found = list[i];
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindMediaByKey(const MediaKey& key, const MediaList& list, MediaEntry& found) {
    for (size_t i = 0; i < list.size(); ++i) {
        if (list[i].mitParams.mediaKey == key) {
            found = list[i];
            return static_cast<int>(i);
        }
    }
    return -1;
}

int FindDuplicateKeys(const MediaList& list, std::vector<int>& positions) {
    for (size_t j = 0; j < list.size(); ++j) {
        const size_t groupStart = positions.size();
        for (size_t i = j + 1; i < list.size(); ++i) {
            if (list[i].mitParams.mediaKey == list[j].mitParams.mediaKey)
                positions.push_back(static_cast<int>(i));
        }
        if (positions.size() > groupStart) {
            positions.push_back(static_cast<int>(j));
            std::sort(positions.begin() + static_cast<std::ptrdiff_t>(groupStart), positions.end());
            return kResultDuplicateMedia;
        }
    }
    return kResultOk;
}

int MakeNamesUnique(const MediaList& list, const MediaEntry& entry, int panelLimit,
                    CString& mediaName, CString& panelName, CString* panelNameEn) {
    // Read everything before writing: an output may be a field of entry itself.
    const bool any = !list.empty();
    CString name = any && entry.noClipRecord == 0
                       ? UniqueName(list, entry, &MediaEntry::mediaName, kMediaNameLimit)
                       : entry.mediaName;
    CString panel =
        any ? UniqueName(list, entry, &MediaEntry::panelName, panelLimit) : entry.panelName;
    CString panelEn;
    if (panelNameEn)
        panelEn =
            any ? UniqueName(list, entry, &MediaEntry::panelNameEn, panelLimit) : entry.panelNameEn;
    mediaName = name;
    panelName = panel;
    if (panelNameEn)
        *panelNameEn = panelEn;
    return kResultOk;
}

int InsertPosition(const MediaList& list, int position) {
    return position >= 0 && static_cast<size_t>(position) < list.size() ? position : -1;
}

void TakeUniqueNames(const MediaList& list, MediaEntry& medium, int panelLimit) {
    CString mediaName, panelName;
    MakeNamesUnique(list, medium, panelLimit, mediaName, panelName);
    if (mediaName != medium.mediaName) {
        medium.mediaName = mediaName;
        medium.mediaNameChanged = 1;
    }
    if (panelName != medium.panelName) {
        medium.panelName = panelName;
        medium.panelNameChanged = 1;
    }
}

int AddOrReplaceEntry(MediaList& list, const MediaEntry& entry, MediaList& changes, int position) {
    // Signed: an empty list has no position 0, and any position of 0 or more is refused.
    if (static_cast<long long>(position) > static_cast<long long>(list.size()) - 1)
        return kResultInvalidArgument;
    // A copy first: entry may live in one of the lists that change below.
    MediaEntry incoming = entry;
    auto found = std::find_if(list.begin(), list.end(), [&incoming](const MediaEntry& e) {
        return IsSameMedium(incoming, e);
    });
    if (found == list.end()) {
        if (list.size() >= kMaxMediaListEntries)
            return kResultMediaListFull;
        incoming.editState = kEditAdded;
        if (position < 0) {
            incoming.index = static_cast<int32_t>(list.size());
            list.push_back(incoming);
        } else {
            incoming.index = position;
            list.insert(list.begin() + position, incoming);
        }
        return kResultOk;
    }
    // By position from here: the change list may be the same vector as the list.
    const size_t k = static_cast<size_t>(found - list.begin());
    if (list[k].editState == kEditUnchanged) {
        // The change list keeps the medium as it was before its first change only.
        MediaEntry before = list[k];
        before.editState = kEditChanged;
        changes.push_back(before);
    }
    const int32_t keptIndex = list[k].index;
    list[k] = incoming;
    list[k].index = keptIndex;
    list[k].editState = kEditChanged;
    return kResultOk;
}
