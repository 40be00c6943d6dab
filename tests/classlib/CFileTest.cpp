/*
 * Checks the file classes against real files in scratch folders, going around them with plain byte
 * helpers to prepare content and see what reached the disk. Opening reports failure by its return
 * value and an optional exception record, while reading, writing and seeking on an open or closed
 * file throw CFileException. CStdioFile adds lines and text mode, where the position must stay
 * right despite buffering. CFileFind has to be driven in a set order: FindFile starts the search,
 * and each FindNextFile loads an entry and tells whether another follows.
 */
#include "classlib/CFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <set>
#include <string>
#include <vector>

using testing_support::MakeScratchFolder;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Runs the operation and hands back the exception it must throw.
template <class F> CFileException ExpectFileException(F&& operation) {
    // Only CFileException is caught, so an exception of another type leaves this helper and fails
    // the test by itself.
    try {
        operation();
    } catch (const CFileException& e) {
        return e;
    }
    // This failure does not stop the test; the default record returned next lets the caller's
    // checks go on.
    ADD_FAILURE() << "no CFileException was thrown";
    return CFileException();
}

// Collects lines until ReadString returns FALSE. That call must also have emptied the string, so
// the text of the last line cannot be taken for one more.
std::vector<CString> ReadAllLines(CStdioFile& file) {
    std::vector<CString> lines;
    CString line;
    while (file.ReadString(line))
        lines.push_back(line);
    EXPECT_TRUE(line.IsEmpty()) << "the string is emptied at the end";
    return lines;
}

} // namespace

TEST(CFile, WriteReadSeekRoundTrip) {
    const std::string path = MakeScratchFolder("cfile") + "data.bin";
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.Write("0123456789", 10);
        // Writing no bytes is allowed and leaves the position at 10.
        f.Write("", 0);
        EXPECT_EQ(f.GetPosition(), 10u);
        EXPECT_EQ(f.GetFilePath(), CString(path.c_str()));
        EXPECT_EQ(f.GetFileName(), "data.bin");
        EXPECT_EQ(f.GetFileTitle(), "data");
        f.Flush();
        f.Close();
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
        f.Close(); // closing twice does nothing
    }
    EXPECT_EQ(ReadFileBytes(path), "0123456789");

    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
    EXPECT_EQ(f.GetLength(), 10u);
    char buf[16] = {};
    // From 4, reading 3 bytes moves to 7, and going back 2 gives 5. One before the end of 10 bytes
    // is 9, so the next read finds a single byte.
    EXPECT_EQ(f.Seek(4, CFile::begin), 4u);
    EXPECT_EQ(f.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "456");
    EXPECT_EQ(f.Seek(-2, CFile::current), 5u);
    EXPECT_EQ(f.Seek(-1, CFile::end), 9u);
    EXPECT_EQ(f.Read(buf, 16), 1u); // short read at the end is no error
    EXPECT_EQ(f.Read(buf, 16), 0u);
    EXPECT_EQ(f.SeekToEnd(), 10u);
    // Written at the end, this makes the file 12 bytes long until SetLength cuts it to 6.
    f.Write("AB", 2);
    f.SeekToBegin();
    EXPECT_EQ(f.GetPosition(), 0u);
    // SetLength also moves the position to the new end, here forward from 0 to 6.
    f.SetLength(6);
    EXPECT_EQ(f.GetLength(), 6u);
    EXPECT_EQ(f.GetPosition(), 6u);
    f.Close();
    EXPECT_EQ(ReadFileBytes(path), "012345");
}

TEST(CFile, CreateTruncatesUnlessNoTruncate) {
    const std::string path = MakeScratchFolder("cfile") + "keep.bin";
    WriteFileBytes(path, std::string(100, 'x'));
    {
        CFile f;
        ASSERT_TRUE(
            f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeWrite));
        // The file was opened at its start with its content kept, so 3 of the 100 bytes are
        // overwritten and 97 remain. There is no Close: the destructor must release the file
        // before it is read back.
        f.Write("new", 3);
    }
    EXPECT_EQ(ReadFileBytes(path), "new" + std::string(97, 'x'));
    {
        CFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
        f.Write("new", 3);
    }
    EXPECT_EQ(ReadFileBytes(path), "new");
    // modeCreate with modeNoTruncate also creates a missing file.
    const std::string fresh = path + ".2";
    CFile f;
    EXPECT_TRUE(
        f.Open(fresh.c_str(), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeReadWrite));
    EXPECT_EQ(f.GetLength(), 0u);
}

TEST(CFile, OpenFailureFillsTheRecordAndDoesNotThrow) {
    const std::string folder = MakeScratchFolder("cfile");
    // A missing file in an existing folder and a missing folder must give different causes.
    struct Case {
        std::string path;
        UINT flags;
        int cause;
        LONG osError;
    } cases[] = {
        {folder + "missing.med", CFile::modeRead, CFileException::fileNotFound,
         ERROR_FILE_NOT_FOUND},
        {folder + "no-such-folder\\x.med", CFile::modeCreate | CFile::modeWrite,
         CFileException::badPath, ERROR_PATH_NOT_FOUND},
    };
    for (const Case& c : cases) {
        CFile f;
        CFileException e;
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags, &e)) << c.path;
        EXPECT_EQ(e.m_cause, c.cause) << c.path;
        EXPECT_EQ(e.m_lOsError, c.osError) << c.path;
        EXPECT_EQ(e.m_strFileName, CString(c.path.c_str()));
        EXPECT_EQ(f.m_hFile, CFile::hFileNull);
        // The record is optional; without it, failure shows only in the return value.
        EXPECT_FALSE(f.Open(c.path.c_str(), c.flags)); // no record asked for
    }
    CFile f;
    CFileException e;
    EXPECT_FALSE(f.Open(nullptr, CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::badPath);
}

TEST(CFile, FailingOperationsThrowWithCauseOsErrorAndName) {
    const std::string path = MakeScratchFolder("cfile") + "w.bin";
    CFile writer;
    ASSERT_TRUE(writer.Open(path.c_str(), CFile::modeCreate | CFile::modeWrite));
    writer.Write("abc", 3);
    char buf[4];
    // The file was opened for writing only, so Windows refuses the read for lack of access.
    CFileException e = ExpectFileException([&] { writer.Read(buf, 3); });
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_EQ(e.m_lOsError, ERROR_ACCESS_DENIED);
    EXPECT_EQ(e.m_strFileName, CString(path.c_str()));

    e = ExpectFileException([&] { writer.Seek(-1, CFile::begin); });
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
    EXPECT_EQ(e.m_lOsError, ERROR_NEGATIVE_SEEK);
    EXPECT_EQ(e.m_strFileName, CString(path.c_str()));
    EXPECT_EQ(writer.GetPosition(), 3u) << "a refused seek leaves the position";

    // 7 is none of begin, current and end, so the origin itself is refused.
    e = ExpectFileException([&] { writer.Seek(0, 7); });
    EXPECT_EQ(e.m_cause, CFileException::badSeek);
    writer.Close();

    CFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), CFile::modeRead));
    e = ExpectFileException([&] { reader.Write("x", 1); });
    EXPECT_EQ(e.m_cause, CFileException::accessDenied);
    EXPECT_EQ(e.m_lOsError, ERROR_ACCESS_DENIED);
    reader.Flush(); // nothing to write back: no error
    reader.Close();

    // After Close every operation reports an invalid file.
    e = ExpectFileException([&] { reader.Read(buf, 1); });
    EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    e = ExpectFileException([&] { reader.GetLength(); });
    EXPECT_EQ(e.m_cause, CFileException::invalidFile);
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_SHARING_VIOLATION),
              CFileException::sharingViolation);
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_DISK_FULL), CFileException::diskFull);
    // A Windows error with no cause of its own falls back to genericException.
    EXPECT_EQ(CFileException::OsErrorToException(12345), CFileException::genericException);
}

TEST(CFile, ShareFlagsDecideWhoElseMayOpen) {
    const std::string path = MakeScratchFolder("cfile") + "shared.bin";
    WriteFileBytes(path, "data");
    // Windows compares both ways: the access each opener wants must be allowed by the other's
    // share mode. In the last case the first file already writes, so a second opener that denies
    // writing is refused, although the first one shares everything.
    struct Case {
        UINT first, second;
        bool secondOpens;
    } cases[] = {
        {CFile::modeRead | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeWrite | CFile::shareExclusive, CFile::modeRead | CFile::shareDenyNone, false},
        {CFile::modeRead, CFile::modeRead | CFile::shareDenyNone, false}, // shareCompat
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeRead | CFile::shareDenyNone, true},
        {CFile::modeRead | CFile::shareDenyWrite, CFile::modeWrite | CFile::shareDenyNone, false},
        {CFile::modeReadWrite | CFile::shareDenyNone, CFile::modeReadWrite | CFile::shareDenyNone,
         true},
        // The second opener must allow what the first already does.
        {CFile::modeWrite | CFile::shareDenyNone, CFile::modeRead | CFile::shareDenyWrite, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop so that both files are closed before the next case opens the
        // same path.
        CFile first, second;
        ASSERT_TRUE(first.Open(path.c_str(), c.first));
        CFileException e;
        EXPECT_EQ(second.Open(path.c_str(), c.second, &e), c.secondOpens ? TRUE : FALSE)
            << std::hex << c.first << " then " << c.second;
        if (!c.secondOpens) {
            EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
            EXPECT_EQ(e.m_lOsError, ERROR_SHARING_VIOLATION);
        }
    }
    // The destructor closed every handle: an exclusive open works again.
    CFile again;
    EXPECT_TRUE(again.Open(path.c_str(), CFile::modeReadWrite | CFile::shareExclusive));
}

TEST(CFile, LengthsBeyondFourGigabytes) {
    const std::string path = MakeScratchFolder("cfile") + "big.bin";
    // 5 GiB is 5368709120 bytes. Cut to 32 bits it would become 1073741824, so a lost upper half
    // shows at once.
    const ULONGLONG big = 5ull << 30;
    CFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeReadWrite));
    f.SetLength(big);
    EXPECT_EQ(f.GetLength(), big);
    EXPECT_EQ(f.Seek(-1, CFile::end), big - 1);
    // This fills the last byte, at offset big - 1, and so proves that writing works beyond the
    // 32-bit range without making the file longer.
    f.Write("z", 1);
    f.SetLength(0); // keep the disk free
    f.SetLength(big);
    f.Close();

    CFileFind find;
    ASSERT_TRUE(find.FindFile(path.c_str()));
    EXPECT_FALSE(find.FindNextFile());
    // The search has to carry the full 64-bit length too, now that the file is closed.
    EXPECT_EQ(find.GetLength(), big);
    find.Close();
    DeleteFileA(path.c_str());
}

TEST(CStdioFile, ReadStringHandlesLineEnds) {
    const std::string folder = MakeScratchFolder("stdio");
    // A line end closes a line and does not start another: a final newline adds no empty line,
    // while text after the last newline still counts as one. A lone newline is therefore one empty
    // line, and an empty file has none.
    struct Case {
        const char* bytes;
        std::vector<CString> lines;
    } cases[] = {
        {"one\r\ntwo\r\n\r\nlast", {"one", "two", "", "last"}},
        {"one\ntwo\n\nlast\n", {"one", "two", "", "last"}},
        {"mixed\r\nends\nhere", {"mixed", "ends", "here"}},
        {"\n", {""}},
        {"", {}},
        {"Key,Value with, commas\r\n", {"Key,Value with, commas"}},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string path = folder + "lines" + std::to_string(++n) + ".txt";
        WriteFileBytes(path, c.bytes);
        // Both types must give the same lines, so the CR before a LF has to go even in binary
        // mode, where the runtime leaves it in place.
        for (UINT type : {UINT(CFile::typeText), UINT(CFile::typeBinary)}) {
            CStdioFile f;
            ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyWrite | type));
            EXPECT_EQ(ReadAllLines(f), c.lines) << c.bytes << " type " << type;
            // Reading once more after the end must fail again and clear whatever the string held.
            CString line("stale");
            EXPECT_FALSE(f.ReadString(line));
            EXPECT_TRUE(line.IsEmpty());
        }
    }
}

TEST(CStdioFile, TextModeIsTheRuntimesTextMode) {
    const std::string folder = MakeScratchFolder("stdio");
    const std::string path = folder + "ctrlz.txt";
    // Ctrl-Z ends reading in text mode; a binary read goes on.
    WriteFileBytes(path, "a\r\nb\x1A"
                         "c\r\n");
    {
        CStdioFile f;
        // No type flag is given, which means text mode: reading stops at the Ctrl-Z, and the c
        // behind it is not seen.
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead));
        EXPECT_EQ(ReadAllLines(f), (std::vector<CString>{"a", "b"}));
    }
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeBinary));
        // The literal is split because c is a hexadecimal digit and would otherwise be taken into
        // the \x1A escape.
        EXPECT_EQ(ReadAllLines(f), (std::vector<CString>{"a", "b\x1A"
                                                              "c"}));
    }
    {
        // Read() in text mode delivers CR LF as LF.
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeRead | CFile::typeText));
        char buf[8] = {};
        // The file holds a, CR, LF and b before the Ctrl-Z; with CR LF turned into LF, 3 bytes are
        // left.
        EXPECT_EQ(f.Read(buf, sizeof buf), 3u);
        EXPECT_EQ(std::string(buf, 3), "a\nb");
    }

    const std::string out = folder + "out.txt";
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(out.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText));
        f.WriteString("Key,1\n");
        f.WriteString("");
        f.WriteString("MediaArcVersion,2\n");
        f.Close();
    }
    EXPECT_EQ(ReadFileBytes(out), "Key,1\r\nMediaArcVersion,2\r\n");
    {
        CStdioFile f;
        ASSERT_TRUE(f.Open(out.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeBinary));
        f.WriteString("Key,1\n");
        f.Write("\x00\x01", 2);
    }
    // The length is given because the text contains a NUL: 6 bytes for the line, whose LF stays as
    // it is in binary mode, and 2 for the raw bytes.
    EXPECT_EQ(ReadFileBytes(out), std::string("Key,1\n\x00\x01", 8));
}

TEST(CStdioFile, AppendAfterSeekToEndAndLengths) {
    const std::string path = MakeScratchFolder("stdio") + "MITDel.tmp";
    // The second round opens the file the first one left. modeNoTruncate keeps the earlier line,
    // and SeekToEnd is needed because writing would otherwise begin at 0, on top of it.
    for (int round = 0; round < 2; ++round) {
        CStdioFile f;
        ASSERT_TRUE(f.Open(path.c_str(), CFile::modeCreate | CFile::modeNoTruncate |
                                             CFile::modeWrite | CFile::shareExclusive));
        f.SeekToEnd();
        CString line;
        // The format gives 7 characters, and text mode adds a CR on disk, so each round adds 8
        // bytes: 8 after the first, 16 after the second.
        line.Format("0x%04X\n", 0xFF00 + round);
        f.WriteString(line);
        f.Flush();
        EXPECT_EQ(f.GetLength(), 8u * (round + 1));
        EXPECT_EQ(f.GetPosition(), 8u * (round + 1));
    }
    EXPECT_EQ(ReadFileBytes(path), "0xFF00\r\n0xFF01\r\n");

    CStdioFile f;
    ASSERT_TRUE(f.Open(path.c_str(), CFile::modeReadWrite | CFile::typeBinary));
    CString line;
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "0xFF00");
    // The position counts what the caller has consumed, one line of 8 bytes, and not what the
    // runtime has already read ahead into its buffer.
    EXPECT_EQ(f.GetPosition(), 8u);
    EXPECT_EQ(f.GetLength(), 16u);
    EXPECT_EQ(f.GetPosition(), 8u) << "GetLength keeps the position";
    f.Flush(); // keeps the position though data was read ahead
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "0xFF01");
    // Cuts off the second line, so that the next read must report the end instead of delivering
    // text still buffered from before.
    f.SetLength(8);
    EXPECT_EQ(f.GetLength(), 8u);
    EXPECT_FALSE(f.ReadString(line));
    f.Seek(0, CFile::begin);
    ASSERT_TRUE(f.ReadString(line));
    EXPECT_EQ(line, "0xFF00");
    f.Close();
    EXPECT_EQ(ReadFileBytes(path), "0xFF00\r\n");
}

TEST(CStdioFile, FailuresThrowOrReport) {
    const std::string folder = MakeScratchFolder("stdio");
    CStdioFile f;
    CFileException e;
    EXPECT_FALSE(f.Open((folder + "missing.txt").c_str(), CFile::modeRead, &e));
    EXPECT_EQ(e.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(e.m_lOsError, ERROR_FILE_NOT_FOUND);

    const std::string path = folder + "locked.txt";
    WriteFileBytes(path, "x\n");
    CStdioFile holder;
    ASSERT_TRUE(holder.Open(path.c_str(), CFile::modeRead | CFile::shareExclusive));
    // Sharing everything does not help the second opener, because the holder allows nobody else
    // in.
    EXPECT_FALSE(f.Open(path.c_str(), CFile::modeRead | CFile::shareDenyNone, &e));
    EXPECT_EQ(e.m_cause, CFileException::sharingViolation);
    holder.Close();

    CStdioFile writer;
    ASSERT_TRUE(writer.Open(path.c_str(), CFile::modeWrite));
    CString line;
    // Reading a file opened only for writing must throw; returning FALSE would look like an
    // ordinary end of file.
    CFileException thrown = ExpectFileException([&] { writer.ReadString(line); });
    EXPECT_EQ(thrown.m_cause, CFileException::accessDenied);
    EXPECT_EQ(thrown.m_lOsError, ERROR_ACCESS_DENIED);
    EXPECT_EQ(thrown.m_strFileName, CString(path.c_str()));
    thrown = ExpectFileException([&] { writer.Seek(-5, CFile::begin); });
    EXPECT_EQ(thrown.m_cause, CFileException::badSeek);
    writer.Close();
    CStdioFile reader;
    ASSERT_TRUE(reader.Open(path.c_str(), CFile::modeRead));
    thrown = ExpectFileException([&] { reader.WriteString("x"); });
    EXPECT_EQ(thrown.m_cause, CFileException::accessDenied);
    reader.Close();
    // The writer was closed above, so the cause is an invalid file rather than missing access.
    thrown = ExpectFileException([&] { writer.WriteString("x"); });
    EXPECT_EQ(thrown.m_cause, CFileException::invalidFile);
}

namespace {

// Holds copies of what the search reported, since the next FindNextFile replaces the current
// entry.
struct Entry {
    CString name, path, title;
    ULONGLONG length;
    bool dir, dots, readOnly, hidden;
};

// Collects what the familiar loop sees; counts the calls that returned TRUE.
std::vector<Entry> FindAll(CFileFind& find, const std::string& pattern, int* trueCount) {
    std::vector<Entry> out;
    *trueCount = 0;
    // When nothing matches, the loop is skipped and the list stays empty with a count of 0.
    BOOL more = find.FindFile(pattern.c_str());
    while (more) {
        // The result speaks of the entry after this one, so the current entry is stored even on
        // FALSE. With 3 matches the calls return TRUE, TRUE and FALSE, and the count is 2.
        more = find.FindNextFile();
        if (more)
            ++*trueCount;
        out.push_back({find.GetFileName(), find.GetFilePath(), find.GetFileTitle(),
                       find.GetLength(), find.IsDirectory() != FALSE, find.IsDots() != FALSE,
                       find.IsReadOnly() != FALSE, find.IsHidden() != FALSE});
    }
    return out;
}

// Returns a pointer into the caller's list, good only while that list lives unchanged, or null
// when no entry has the name.
const Entry* Named(const std::vector<Entry>& entries, const char* name) {
    for (const Entry& e : entries) {
        if (e.name == name)
            return &e;
    }
    return nullptr;
}

} // namespace

TEST(CFileFind, WalksAFolder) {
    const std::string folder = MakeScratchFolder("find");
    WriteFileBytes(folder + "Paper.med", std::string(10, 'p'));
    WriteFileBytes(folder + "GLOSS.MED", std::string(3, 'g'));
    WriteFileBytes(folder + "notes.txt", "");
    WriteFileBytes(folder + "ro.med", "r");
    WriteFileBytes(folder + "hid.dat", "h");
    ASSERT_TRUE(CreateDirectoryA((folder + "AddedminiMED").c_str(), nullptr));
    SetFileAttributesA((folder + "ro.med").c_str(), FILE_ATTRIBUTE_READONLY);
    SetFileAttributesA((folder + "hid.dat").c_str(), FILE_ATTRIBUTE_HIDDEN);

    CFileFind find;
    int trueCount = 0;
    std::vector<Entry> all = FindAll(find, folder + "*.*", &trueCount);
    // Gathered in a set because the order in which entries arrive is up to the file system.
    std::set<std::string> names;
    for (const Entry& e : all)
        names.insert(e.name.GetString());
    EXPECT_EQ(names, (std::set<std::string>{".", "..", "AddedminiMED", "GLOSS.MED", "Paper.med",
                                            "hid.dat", "notes.txt", "ro.med"}));
    // Every call but the one that produced the last entry returned TRUE.
    EXPECT_EQ(trueCount, static_cast<int>(all.size()) - 1);

    // The scratch folder's path ends in a backslash, which the root is expected to leave out.
    const CString root = CString(folder.c_str()).Left(static_cast<int>(folder.size()) - 1);
    EXPECT_EQ(find.GetRoot(), root);
    const Entry* paper = Named(all, "Paper.med");
    ASSERT_NE(paper, nullptr);
    EXPECT_EQ(paper->path, CString((folder + "Paper.med").c_str()));
    EXPECT_EQ(paper->title, "Paper");
    EXPECT_EQ(paper->length, 10u);
    EXPECT_FALSE(paper->dir || paper->dots || paper->readOnly || paper->hidden);
    const Entry* sub = Named(all, "AddedminiMED");
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->dir);
    EXPECT_FALSE(sub->dots);
    EXPECT_TRUE(Named(all, ".")->dots);
    EXPECT_TRUE(Named(all, "..")->dots);
    EXPECT_TRUE(Named(all, "ro.med")->readOnly);
    EXPECT_TRUE(Named(all, "hid.dat")->hidden);
    EXPECT_EQ(Named(all, "notes.txt")->title, "notes");

    // After the end, FindNextFile stays FALSE.
    EXPECT_FALSE(find.FindNextFile());
    // Windows refuses to delete a read-only file, so the attribute is cleared to let this one be
    // removed later.
    SetFileAttributesA((folder + "ro.med").c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(CFileFind, PatternsAttributesAndTimes) {
    const std::string folder = MakeScratchFolder("find");
    WriteFileBytes(folder + "Paper.med", "12345");
    WriteFileBytes(folder + "GLOSS.MED", "1");
    WriteFileBytes(folder + "notes.txt", "");

    CFileFind find;
    int trueCount = 0;
    std::vector<Entry> meds = FindAll(find, folder + "*.med", &trueCount);
    std::set<std::string> names;
    for (const Entry& e : meds)
        names.insert(e.name.GetString());
    // The upper-case GLOSS.MED must match as well, since Windows compares file names without
    // regard to case.
    EXPECT_EQ(names, (std::set<std::string>{"GLOSS.MED", "Paper.med"}));

    // One file by its full name; the single entry comes with FALSE.
    ASSERT_TRUE(find.FindFile((folder + "Paper.med").c_str()));
    EXPECT_EQ(find.GetFileName(), "") << "nothing before the first FindNextFile";
    EXPECT_FALSE(find.IsDirectory());
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFileName(), "Paper.med");
    // One common bit is enough for a match: the mask names two attributes, and a file with NORMAL
    // has no other set.
    EXPECT_TRUE(find.MatchesMask(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(find.MatchesMask(FILE_ATTRIBUTE_DIRECTORY));

    WIN32_FILE_ATTRIBUTE_DATA data;
    // The expected time is read through a separate Windows call, so the search is not compared
    // with itself.
    ASSERT_TRUE(GetFileAttributesExA((folder + "Paper.med").c_str(), GetFileExInfoStandard, &data));
    FILETIME written = {};
    ASSERT_TRUE(find.GetLastWriteTime(&written));
    EXPECT_EQ(CompareFileTime(&written, &data.ftLastWriteTime), 0);
    EXPECT_FALSE(find.GetLastWriteTime(nullptr));
    find.Close();
    // Close discards the entry, so there is no time left to report.
    EXPECT_FALSE(find.GetLastWriteTime(&written));

    EXPECT_FALSE(find.FindFile((folder + "*.amf").c_str()));
    // Read straight after the failed search, because later Windows calls may replace the error
    // code.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(find.FindNextFile());
    EXPECT_EQ(find.GetFilePath(), "");
    EXPECT_FALSE(find.FindFile((folder + "missing\\*.*").c_str()));
}

TEST(CFileFind, DefaultPatternIsTheCurrentFolder) {
    const std::string folder = MakeScratchFolder("find");
    WriteFileBytes(folder + "only.med", "x");
    // The current folder belongs to the whole process, so it is saved here for putting back.
    char old[MAX_PATH];
    GetCurrentDirectoryA(MAX_PATH, old);
    ASSERT_TRUE(SetCurrentDirectoryA(folder.c_str()));
    CFileFind find;
    int trueCount = 0;
    std::vector<Entry> all = FindAll(find, "", &trueCount);
    // Restored before the checks, since a failing ASSERT leaves the test at once and later tests
    // would run in the scratch folder.
    SetCurrentDirectoryA(old);
    const Entry* only = Named(all, "only.med");
    ASSERT_NE(only, nullptr);
    // The path must be complete although the empty pattern named no folder.
    EXPECT_EQ(only->path, CString((folder + "only.med").c_str()));
}
