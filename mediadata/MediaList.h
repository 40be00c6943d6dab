// The operations that keep a media list consistent: positions and order, comparison of two
// lists, duplicate checks, look-ups by identifier and key, names made unique with a letter
// suffix, and adding or replacing an entry with change tracking. They work on the caller's
// lists and touch no file and no printer. The marks from a media index are set by
// ApplyMediaIndexState (MediaIndex.h).
#pragma once

#include "mediadata/MediaEntry.h"
#include "mediadata/MediaIndex.h"
#include "base/ResultCodes.h"

#include <cstdint>
#include <vector>

// A printer's media list holds at most this many media.
constexpr size_t kMaxMediaListEntries = 127;

// The longest media name, in bytes.
constexpr int kMediaNameLimit = 32;

// The first keep bytes of text, less the first half of a double-byte character that the cut
// would split.
CString CutOnCharBoundary(const CString& text, int keep);

// The entry at position; the position must lie inside the list (std::out_of_range otherwise).
MediaEntry& GetMediaEntry(MediaList& list, size_t position);
const MediaEntry& GetMediaEntry(const MediaList& list, size_t position);

// 1 when both lists hold equal entries (operator==) at every position, else 0.
int IsSameMediaList(const MediaList& a, const MediaList& b);

// Sets each index to the entry's position.
void RenumberMediaList(MediaList& list);
// Sorts by index, ascending.
void SortMediaList(MediaList& list);

// Whether b is the medium a is: a medium without CLIP record (a's) is known by its identifier
// alone, the others by CLIP record and identifier together.
bool IsSameMedium(const MediaEntry& a, const MediaEntry& b);
// The position of the one entry with the identifier; -1 when none holds it, or two do (a media
// file from outside may carry one twice), so that nothing is moved on a guess.
int FindOnlyEntry(const MediaList& list, uint32_t mediaId);
// Moves the entry at position from so that it stands before the entry at position before (the
// list's size: after the last entry), or swaps the two (swap: their rows stand next to each
// other), then renumbers the list in its new order. False, nothing changed, for positions out
// of the list or the same position.
bool MoveMediaEntry(MediaList& list, int from, int before, bool swap);

// Checks the media to be added (added) among themselves and against the list they are to
// join (base): 150 when two of them are the same medium by CLIP record or identifier, when one
// has no valid MIT entry, or when one with a CLIP record matches a base entry in only one of
// CLIP record and identifier; 184 when a list is missing; else 0. For 150, *clash (when
// given) gets the medium of added that clashes and the one it clashes with (of added or base;
// null when it has no valid MIT entry).
struct MediaClash {
    const MediaEntry* medium = nullptr;
    const MediaEntry* other = nullptr;
};
int CheckListDuplicates(const MediaList* base, const MediaList* added, MediaClash* clash = nullptr);

// Position of the first entry with that identifier / key, with a copy of it in found; -1
// when there is none (found untouched).
int FindMediaById(uint32_t mediaId, const MediaList& list, MediaEntry& found);
int FindMediaByKey(const MediaKey& key, const MediaList& list, MediaEntry& found);

// 150 when two entries share a key: the positions of the first group of equal keys are
// appended to positions in ascending order. 0 (positions untouched) when all keys differ.
int FindDuplicateKeys(const MediaList& list, std::vector<int>& positions);

// Names for entry that no other medium of the list uses, each made unique by its own letter
// suffix (A..Z, then AA..AZ, BA.. and so on) and cut to its limit in bytes on a character
// boundary: the media name (32 bytes; only for an entry with a CLIP record), the panel name
// (panelLimit) and, when panelNameEn is given, the English panel name (panelLimit). Names
// that do not clash come back unchanged, as do all three for an empty list. The entry itself
// is not changed. Always 0.
int MakeNamesUnique(const MediaList& list, const MediaEntry& entry, int panelLimit,
                    CString& mediaName, CString& panelName, CString* panelNameEn = nullptr);
// The medium takes the media and panel names MakeNamesUnique gives it, each name that changed
// marked as changed, as a medium merged into the list from a file is.
void TakeUniqueNames(const MediaList& list, MediaEntry& medium, int panelLimit);

// Adds entry as a new medium (edit state 1), appended for a negative position, else inserted
// before the entry at position with that index; or, when the list holds the same medium
// already, replaces it in place keeping its index (edit state 3), first recording the
// medium's unchanged state in changes. 184 for a position past the last entry, 165 for a new
// medium when the list is full; nothing changes then. Else 0.
int AddOrReplaceEntry(MediaList& list, const MediaEntry& entry, MediaList& changes, int position);
// The position to hand AddOrReplaceEntry for a new medium meant to stand at position (negative:
// at the end): -1 when no entry stands there, so that the front of an empty list, or the
// place right after the last entry, is its end.
int InsertPosition(const MediaList& list, int position);
