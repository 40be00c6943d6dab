/*
 * Runs CCommonFile against real files in a scratch folder. Contents are prepared and checked with
 * separate helpers, so an error in the class cannot hide itself by reading back what it wrote. The
 * tests follow an object through its states: never opened, open, failed open, reopened, closed and
 * destroyed. Between these they pin down the open flags, text translation and seek origins.
 */
#include "base/CommonFile.h"

#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <io.h>
#include <string>
#include <sys/stat.h>

using testing_support::MakeScratchFolder;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

namespace {

// Path adds no separator, so folder_ has to end with one.
class CommonFile : public testing::Test {
protected:
    void SetUp() override { folder_ = MakeScratchFolder("commonfile"); }
    std::string Path(const char* name) const { return folder_ + name; }

    // Repeats the alphabet so that a byte tells its offset: offset 4 is 'E', 7 is 'H' and the last
    // one, 99, is 'V' (99 % 26 = 21).
    static std::string Hundred() {
        std::string s;
        for (int i = 0; i < 100; ++i)
            s += static_cast<char>('A' + i % 26);
        return s;
    }

    std::string folder_;
};

// The behaviour shared by an object that was never opened, one that was closed and one whose only
// opens failed. Reads and writes return 0 and the path is null, so callers may use such an object
// without checking first.
void ExpectActsClosed(CCommonFile& f) {
    char buf[4] = {};
    EXPECT_FALSE(f.IsOpen());
    EXPECT_EQ(f.GetFilePath(), nullptr);
    EXPECT_EQ(f.Read(buf, sizeof buf), 0);
    EXPECT_EQ(f.Write("abcd", 4), 0);
    EXPECT_FALSE(f.Seek(0, 0));
    EXPECT_EQ(f.GetLength(), 0);
    EXPECT_EQ(f.GetFileSize(), 0);
    f.SeekToBegin();
    f.Close(); // harmless on a closed object
}

TEST_F(CommonFile, NeverOpenedAndClosedObjectsDoNothing) {
    CCommonFile never;
    ExpectActsClosed(never);

    WriteFileBytes(Path("a.bin"), "12345");
    CCommonFile closed;
    ASSERT_TRUE(
        closed.Open(Path("a.bin").c_str(), CCommonFile::modeRead | CCommonFile::modeBinary));
    closed.Close();
    ExpectActsClosed(closed);
}

TEST_F(CommonFile, FailedOpenChangesNothing) {
    WriteFileBytes(Path("a.bin"), "12345");
    CCommonFile f;
    EXPECT_FALSE(f.Open(Path("missing.bin").c_str(), CCommonFile::modeRead));
    EXPECT_FALSE(f.Open(nullptr, CCommonFile::modeRead));
    ExpectActsClosed(f);

    // Now the object holds a file when an open fails. The old file must stay open with its path
    // and its position at the start, so the new file has to be opened before the old one is let
    // go.
    ASSERT_TRUE(f.Open(Path("a.bin").c_str(), CCommonFile::modeRead | CCommonFile::modeBinary));
    EXPECT_FALSE(f.Open(Path("missing.bin").c_str(), CCommonFile::modeRead));
    EXPECT_STREQ(f.GetFilePath(), Path("a.bin").c_str());
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "12345");
    f.Close();
}

TEST_F(CommonFile, TextModeStopsAtCtrlZAndTranslatesCrLf) {
    // The literal is split after \x1a because "ef" are hex digits too and would be taken into the
    // escape. The length is given as 9, counting both CR LF bytes and the Ctrl-Z.
    WriteFileBytes(Path("info.txt"), std::string("ab\r\ncd\x1a"
                                                 "ef",
                                                 9));
    CCommonFile text;
    ASSERT_TRUE(text.Open(Path("info.txt").c_str(), CCommonFile::modeRead));
    char buf[16] = {};
    // Of the 9 bytes, CR LF becomes a single newline and reading ends at Ctrl-Z, which leaves a,
    // b, newline, c, d.
    EXPECT_EQ(text.Read(buf, sizeof buf), 5);
    EXPECT_EQ(std::string(buf, 5), "ab\ncd");
    text.Close();

    CCommonFile binary;
    ASSERT_TRUE(
        binary.Open(Path("info.txt").c_str(), CCommonFile::modeRead | CCommonFile::modeBinary));
    EXPECT_EQ(binary.Read(buf, sizeof buf), 9);
    EXPECT_EQ(std::string(buf, 9), std::string("ab\r\ncd\x1a"
                                               "ef",
                                               9));
    binary.Close();
}

TEST_F(CommonFile, WriteWithoutTruncateKeepsTheOldTail) {
    const std::string old = Hundred();
    WriteFileBytes(Path("m.med"), old);
    CCommonFile f;
    // modeCreate alone does not empty an existing file: the 10 new bytes replace the first 10 and
    // the other 90 stay. Code that rewrites a file with shorter content has to add modeTruncate,
    // as the second open does.
    ASSERT_TRUE(f.Open(Path("m.med").c_str(),
                       CCommonFile::modeCreate | CCommonFile::modeWrite | CCommonFile::modeBinary));
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    f.Close();
    EXPECT_EQ(ReadFileBytes(Path("m.med")), "0123456789" + old.substr(10));

    ASSERT_TRUE(f.Open(Path("m.med").c_str(), CCommonFile::modeCreate | CCommonFile::modeWrite |
                                                  CCommonFile::modeTruncate |
                                                  CCommonFile::modeBinary));
    EXPECT_EQ(f.Write("xyz", 3), 3);
    f.Close();
    EXPECT_EQ(ReadFileBytes(Path("m.med")), "xyz");
}

TEST_F(CommonFile, CreateMakesAMissingFileAndReportsItsSize) {
    CCommonFile f;
    // Without modeCreate a missing file is an error, even when opened for writing.
    EXPECT_FALSE(f.Open(Path("new.bin").c_str(), CCommonFile::modeWrite | CCommonFile::modeBinary));
    ASSERT_TRUE(f.Open(Path("new.bin").c_str(), CCommonFile::modeCreate |
                                                    CCommonFile::modeReadWrite |
                                                    CCommonFile::modeBinary));
    EXPECT_EQ(f.Write("0123456789", 10), 10);
    // The size is asked for while the file is still open, so it must already include the 10 bytes
    // just written.
    EXPECT_EQ(f.GetLength(), 10);
    EXPECT_EQ(f.GetFileSize(), 10);
    f.SeekToBegin();
    char buf[4] = {};
    EXPECT_EQ(f.Read(buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), "012");
    f.Close();
    // The runtime may make the file read-only unless it is asked for write permission too.
    DWORD attributes = GetFileAttributesA(Path("new.bin").c_str());
    // A failed query returns a value with all bits set, which the next check would misreport as a
    // read-only file.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_FALSE(attributes & FILE_ATTRIBUTE_READONLY);
}

TEST_F(CommonFile, ReadWriteWithWriteFlagStillReads) {
    WriteFileBytes(Path("p.bin"), "abcdef");
    CCommonFile f;
    // modeWrite next to modeReadWrite must not narrow the access to writing only.
    ASSERT_TRUE(f.Open(Path("p.bin").c_str(), CCommonFile::modeReadWrite | CCommonFile::modeWrite |
                                                  CCommonFile::modeBinary));
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, 2), 2);
    f.Close();
}

TEST_F(CommonFile, SeekOriginsPatchInPlaceAndGetLengthKeepsThePosition) {
    WriteFileBytes(Path("p.bin"), Hundred());
    CCommonFile f;
    ASSERT_TRUE(
        f.Open(Path("p.bin").c_str(), CCommonFile::modeReadWrite | CCommonFile::modeBinary));
    char c = 0;
    // GetLength must come back to offset 4, or the next read would not give 'E'. That read moves
    // to 5, and the relative seek of 2 then reaches 'H' at 7.
    ASSERT_TRUE(f.Seek(4, 0));
    EXPECT_EQ(f.GetLength(), 100);
    EXPECT_EQ(f.Read(&c, 1), 1);
    EXPECT_EQ(c, 'E');
    ASSERT_TRUE(f.Seek(2, 1)); // now at 7
    EXPECT_EQ(f.Read(&c, 1), 1);
    EXPECT_EQ(c, 'H');
    // Origin 2 counts from the end, so -1 lands on offset 99 and the write replaces the last byte
    // without growing the file.
    ASSERT_TRUE(f.Seek(-1, 2));
    EXPECT_EQ(f.Write("!", 1), 1);
    // An unknown origin and a target before the start are both refused. The position stays at 100
    // after them, so the read that follows finds nothing.
    EXPECT_FALSE(f.Seek(0, 3));
    EXPECT_FALSE(f.Seek(-1, 0));
    EXPECT_EQ(f.Read(&c, 1), 0); // at the end
    f.Close();
    const std::string now = ReadFileBytes(Path("p.bin"));
    EXPECT_EQ(now.size(), 100u);
    EXPECT_EQ(now.back(), '!');
}

TEST_F(CommonFile, DescriptorZeroIsAnOpenFile) {
    // A GUI program may run without standard input, so the runtime hands out descriptor 0.
    _close(0);
    WriteFileBytes(Path("zero.bin"), "zero");
    CCommonFile f;
    ASSERT_TRUE(f.Open(Path("zero.bin").c_str(), CCommonFile::modeRead | CCommonFile::modeBinary));
    struct _stat st;
    // Proves that the runtime gave the file descriptor 0; otherwise the checks below would pass
    // without testing that case. The size of 4 matches the content written to zero.bin.
    ASSERT_EQ(_fstat(0, &st), 0) << "the file did not get descriptor 0";
    ASSERT_EQ(st.st_size, 4);
    EXPECT_TRUE(f.IsOpen());
    EXPECT_EQ(f.GetLength(), 4);
    char buf[8] = {};
    EXPECT_EQ(f.Read(buf, sizeof buf), 4);
    EXPECT_STREQ(buf, "zero");
    f.Close();
    EXPECT_NE(_fstat(0, &st), 0) << "Close left descriptor 0 open";
}

TEST_F(CommonFile, ReopenAndDestructionReleaseTheFile) {
    WriteFileBytes(Path("a.bin"), "a");
    WriteFileBytes(Path("b.bin"), "b");
    WriteFileBytes(Path("c.bin"), "c");
    {
        CCommonFile f;
        ASSERT_TRUE(f.Open(Path("a.bin").c_str(), CCommonFile::modeRead));
        // Windows refuses to delete a file the runtime still holds open, so each DeleteFileA in
        // this test serves as a probe for whether the handle has been released.
        ASSERT_FALSE(DeleteFileA(Path("a.bin").c_str())) << "an open file should be held";
        ASSERT_TRUE(f.Open(Path("b.bin").c_str(), CCommonFile::modeRead));
        EXPECT_TRUE(DeleteFileA(Path("a.bin").c_str())) << "the first file is still open";
        ASSERT_TRUE(f.Open(Path("c.bin").c_str(), CCommonFile::modeRead));
        EXPECT_TRUE(DeleteFileA(Path("b.bin").c_str()));
    } // no Close
    EXPECT_TRUE(DeleteFileA(Path("c.bin").c_str())) << "the destructor left the file open";
}

TEST_F(CommonFile, RemoveFileIfNamed) {
    WriteFileBytes(Path("gone.bin"), "x");
    // A null name is ignored, so callers need not check for one.
    RemoveFileIfNamed(nullptr);
    RemoveFileIfNamed(Path("gone.bin").c_str());
    EXPECT_EQ(GetFileAttributesA(Path("gone.bin").c_str()), INVALID_FILE_ATTRIBUTES);
    RemoveFileIfNamed(Path("gone.bin").c_str()); // a missing file is no failure to report
}

} // namespace
