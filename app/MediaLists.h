// MediaLists: the media an operation works on, one record of the application. Starting an
// operation, telling whether it edited anything and undoing one of its steps each read or set
// these together, so none of them is left behind by one way of doing it.
#pragma once

#include "mediadata/MediaEntry.h"
#include "mediadata/MediaNameDef.h"
#include "mediadata/archive/ArchiveItem.h"

#include <vector>

// The three archive item lists, filled by the add-media pages and read by the media-list
// apply step.
enum ArchiveItemListIndex : int {
    kItemsAddedPackages = 0, // the items of the media packages added to the list
    kItemsSupportFiles = 1,  // ICC profiles and help pages for the driver's support folders
    kItemsAddedMiniMeds = 2, // mini ".med" files added from files or folders
};

class MediaLists {
public:
    MediaList list;        // the model's media as the operation edits them
    MediaList copy;        // the same as last read from or written to the base ".med"
    MediaList added;       // media added or replaced since, each in its former state
    MediaList printerOnly; // the printer's own media that the model's list lacks
    std::vector<ArchiveItem> archiveItems[3]; // by ArchiveItemListIndex
    c_medianame_def names;                    // the model's "MediaName.def"

    // Nothing of an operation's work: the list, its copy, the added media and the archive
    // items emptied. The printer's own media and the names stay; the next operation reads
    // them again before it uses them.
    void StartAfresh();
    // The list from the base ".med"; once read it is the copy edits are told by and nothing
    // counts as added. The reading's code, the lists untouched but the list on a failure.
    int ReadStored(const char* baseMed, int language);
    // Whether the list differs from the copy or media were added to it.
    bool Edited() const;
    // Every medium the printer holds: the model's list, then the printer's own.
    MediaList OnPrinter() const;

    // What a step of the add-media page may change, so that undoing it goes back as one.
    struct Kept {
        MediaList list;
        MediaList added;
        std::vector<ArchiveItem> archiveItems[3];
        c_medianame_def names;
    };
    void KeepCopy(Kept& into) const;
    void BackToCopy(const Kept& from);
};
