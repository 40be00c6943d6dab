/*
 * Classifies a file from a container by its relative path alone, without opening the file. Both
 * public functions cut the path with SplitParts: the kind comes from the last part, the file name,
 * and the region from the folders before it. They share no state and can be called in either
 * order.
 */
#include "mediadata/archive/ArchiveItem.h"

#include "classlib/Mbcs.h"
#include "base/CodeTables.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

// The folders and the name of a relative path, split at "\" and "/" character by character.
std::vector<std::string> SplitParts(const char* path) {
    // Starting with one empty part keeps back() valid, even for a null or empty path.
    std::vector<std::string> parts(1);
    const size_t len = path ? std::strlen(path) : 0;
    for (size_t pos = 0; pos < len;) {
        // In a double-byte code page 0x5C can be the second half of a character, so only one-byte
        // characters count as separators.
        const size_t charLen = mbcs::CharLength(path, len, pos);
        if (charLen == 1 && (path[pos] == '\\' || path[pos] == '/'))
            parts.emplace_back();
        else
            parts.back().append(path + pos, charLen);
        pos += charLen;
    }
    return parts;
}

} // namespace

int ArchiveItemKindFor(const char* relativePath, char containerKind) {
    const std::string name = SplitParts(relativePath).back();
    const long dot = mbcs::ReverseFindChar(name.c_str(), name.size(), '.');
    if (dot < 0)
        return kItemNoExtension;
    // The text starts at the last dot: "a.b.MED" compares as ".MED" and, for container kind '1',
    // gives kItemMed.
    const char* extension = name.c_str() + dot;
    if (mbcs::CompareNoCase(extension, ".med") == 0)
        return containerKind == '0' ? kItemPackageBaseMed : kItemMed;
    static const struct {
        const char* extension;
        int kind;
    } kKinds[] = {{".icc", kItemIcc}, {".html", kItemHtml}, {".csv", kItemCsv}, {".mit", kItemMit}};
    for (const auto& row : kKinds)
        if (mbcs::CompareNoCase(extension, row.extension) == 0)
            return row.kind;
    return kItemOther;
}

int ArchiveFolderRegion(const char* relativePath, CString& folder) {
    folder.Empty();
    std::vector<std::string> parts = SplitParts(relativePath);
    if (parts.size() < 2)
        return 0;
    folder = CString(parts[0]);
    if (parts[0] == "common")
        return 0;
    // Only folders count: the last part is the file's name.
    for (size_t i = 1; i + 1 < parts.size(); ++i) {
        int region = GetRegionId(parts[i].c_str());
        if (region != 0)
            return region;
    }
    return 0;
}
