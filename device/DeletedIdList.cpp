/*
 * Keeps a model's deleted media identifiers in a text file, one hexadecimal number a line. One
 * function adds lines at the end, the other parses them back into an array. Both take the path
 * from the model and open the file exclusively, so neither sees the other's half-written list.
 */
#include "device/DeletedIdList.h"

#include "classlib/CFile.h"
#include "base/ResultCodes.h"

#include <cstdio>
#include <cstdlib>

int AppendDeletedIdList(const c_printer_model& model, const DeletedIdArray* ids) {
    if (!ids)
        return kResultInvalidArgument;
    if (ids->GetSize() == 0)
        return 0;
    CString path = model.ModelDataPath(kModelDeletedIdList);
    if (path.IsEmpty())
        return kResultGeneric;
    CStdioFile file;
    // modeCreate alone would empty an existing file; modeNoTruncate keeps the earlier lines.
    if (!file.Open(path, CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite |
                             CFile::shareExclusive | CFile::typeText))
        return kResultGeneric;
    try {
        file.SeekToEnd();
        // The longest line, "0xFFFFFFFF" with newline and terminator, takes 12 characters.
        char line[16];
        for (INT_PTR i = 0; i < ids->GetSize(); ++i) {
            std::snprintf(line, sizeof line, "0x%04X\n", static_cast<unsigned>(ids->GetAt(i)));
            file.WriteString(line);
        }
        file.Close();
    } catch (const CFileException&) {
        // Abort closes the file without throwing, unlike Close.
        file.Abort();
        return kResultGeneric;
    }
    return 0;
}

int ReadDeletedIdList(const c_printer_model& model, DeletedIdArray* ids) {
    CString path = model.ModelDataPath(kModelDeletedIdList);
    // Tested before ids, so a missing list is reported even for a null array.
    if (path.IsEmpty() || GetFileAttributesA(path) == INVALID_FILE_ATTRIBUTES)
        return kResultNoDeletedIdList;
    if (!ids)
        return kResultInvalidArgument;
    ids->RemoveAll();
    CStdioFile file;
    if (!file.Open(path, CFile::modeRead | CFile::shareExclusive | CFile::typeText))
        return kResultDeletedIdListNotOpened;
    try {
        CString line;
        while (file.ReadString(line)) {
            const char* text = line;
            char* end = nullptr;
            // Base 16 accepts the "0x" prefix: "0x00C9" gives 201.
            unsigned long id = std::strtoul(text, &end, 16);
            // A blank or foreign line names no medium; taking it as 0 would name one.
            if (end == text)
                continue;
            ids->Add(static_cast<uint32_t>(id));
        }
        file.Close();
    } catch (const CFileException&) {
        file.Abort();
        return kResultNoArchiveVersion;
    }
    return 0;
}
