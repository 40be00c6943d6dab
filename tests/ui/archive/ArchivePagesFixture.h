// Media archives for the tests of the archive pages, written from the container and media-file
// formats: an archive of one user medium (for the test model, or made for another model), one
// that passes the archive check but cannot be unpacked, and hostile ones whose entry paths
// point outside the folder they are unpacked into.
#pragma once

#include "tests/app/MediaOpsFixture.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/MediaFileBuilders.h"
#include "tests/support/ProgramFolderFiles.h"
#include "tests/support/SeamRecorder.h"
#include "tests/support/TempFolder.h"

#include <windows.h>
#include <icm.h>

#include <string>
#include <vector>

namespace testing_support {

// A user medium of its own key with a CLIP record; its print modes name the profiles.
inline FixtureMedium ArchivedMedium(uint32_t id, uint8_t seed, const std::string& panel,
                                    std::vector<std::string> profiles = {}) {
    FixtureMedium medium = MakeMedium(id, 50, static_cast<uint16_t>(0x0700 + (id & 0xFF)), seed);
    medium.panelName = panel;
    medium.modeNames = std::move(profiles);
    return medium;
}

// An ICC profile of this test process in the system colour directory, where an export looks
// for the profiles a medium's print modes name; removed at the end.
class ColourProfile {
public:
    explicit ColourProfile(const std::string& tag) {
        char folder[MAX_PATH] = {};
        DWORD size = sizeof folder;
        GetColorDirectoryA(nullptr, folder, &size);
        name_ = "Archive" + tag + testing_support::ProgramFolderFiles::ProcessTag() + ".icc";
        path_ = std::string(folder) + "\\" + name_;
        WriteFileBytes(path_, "profile " + tag);
    }
    ~ColourProfile() { DeleteFileA(path_.c_str()); }
    ColourProfile(const ColourProfile&) = delete;
    ColourProfile& operator=(const ColourProfile&) = delete;
    const std::string& Name() const { return name_; }

private:
    std::string name_, path_;
};

inline std::string MiniMedOf(const FixtureMedium& medium, const std::string& headerId) {
    return MedFileBuilder()
        .HeaderId(headerId)
        .Kind('1')
        .Mit(MitOf({medium}))
        .Clip(ClipDataOfMedia({medium}))
        .Build();
}

// A user-media archive holding the medium's mini ".med" under entryPath.
inline std::string UserArchive(const FixtureMedium& medium,
                               const std::string& headerId = kFixtureHeaderId,
                               const std::string& entryPath = "user.med") {
    return ArchiveBuilder()
        .Kind('4')
        .HeaderId(headerId)
        .Add(entryPath, MiniMedOf(medium, headerId))
        .Build();
}

// One ".med" and one profile, the profile below a folder of the ".med"'s name: the index is
// sound, but once the ".med" is unpacked the profile's folder cannot be made.
inline std::string UnpackableArchive(const FixtureMedium& medium) {
    return ArchiveBuilder()
        .Kind('4')
        .HeaderId(kFixtureHeaderId)
        .Add("q.med", MiniMedOf(medium, kFixtureHeaderId))
        .Add("q.med/z.icc", "profile")
        .Build();
}

// Entry paths that would leave the extraction folder, each naming the file leaf.
inline std::vector<std::string> HostileEntryPaths(const std::string& leaf) {
    return {"..\\" + leaf, "C:\\" + leaf, "\\" + leaf, "a/../../" + leaf};
}

// The folder above one given with a trailing backslash, with its own.
inline std::string ParentFolder(const std::string& folder) {
    const size_t cut = folder.find_last_of('\\', folder.size() - 2);
    return cut == std::string::npos ? folder : folder.substr(0, cut + 1);
}

// The texts of the message boxes shown so far, for a failure's message.
inline std::string BoxTexts(const SeamRecorder& seams) {
    std::string texts;
    for (const MessageBoxCall& box : seams.MessageBoxes())
        texts += "[" + box.text + "] ";
    return texts;
}

} // namespace testing_support
