// The pending files a start refuses: which of them are refused in the end, how they are set
// aside (a name already taken gets a number, a move that fails leaves the file where it was)
// and what the notice tells of each.
#include "app/RefusedFiles.h"

#include "app/ErrorMessage.h"
#include "resources/ResourceIds.h"
#include "tests/support/ArchiveBuilders.h"
#include "tests/support/ProgramResources.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace testing_support;

namespace {

bool Exists(const std::string& path) {
    return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

class RefusedFilesTest : public testing::Test {
protected:
    std::string Pending(const std::string& name, const std::string& bytes) {
        WriteFileBytes(folder + name, bytes);
        return folder + name;
    }
    ProgramResources resources;
    std::string folder = MakeScratchFolder("refused");
    std::string container = ArchiveBuilder().Kind('1').Add("a.med", "m").Build();
};

TEST_F(RefusedFilesTest, OnlyFilesNoModelTookAreRefusedForTheMostTellingReason) {
    const std::string taken = Pending("taken.amf", container);
    const std::string otherVersion = Pending("version.amf", container);
    const std::string unseen = Pending("unseen.am1", container);
    const std::string broken = Pending("broken.am1", container.substr(0, container.size() - 1));
    RefusedFiles refused;
    refused.PassOver(taken.c_str(), kRefusedNoModel);
    refused.Take(taken.c_str());
    refused.PassOver(otherVersion.c_str(), kRefusedNoModel);
    refused.PassOver(otherVersion.c_str(), kRefusedClipVersion);
    refused.PassOver(otherVersion.c_str(), kRefusedNotConvertible);
    refused.PassOver(broken.c_str(), kRefusedNotConvertible);
    refused.SettleUntaken({taken.c_str(), otherVersion.c_str(), unseen.c_str(), broken.c_str()});

    EXPECT_FALSE(refused.Holds(taken.c_str()));
    refused.SetAside((folder + "Refused").c_str());
    const std::string notice = refused.NoticeText().str();
    const struct {
        const char* name;
        UINT reason;
    } expected[] = {{"version.amf", IDS_REFUSED_CLIP_VERSION},
                    {"unseen.am1", IDS_REFUSED_NO_MODEL},
                    {"broken.am1", IDS_REFUSED_DAMAGED}};
    std::string text = LoadedText(IDS_REFUSED_NOTICE);
    for (const auto& e : expected)
        text += "\n\n" + LoadedFormat(IDS_REFUSED_SET_ASIDE, folder + e.name, LoadedText(e.reason),
                                      folder + "Refused\\" + e.name);
    EXPECT_EQ(notice, text);
    EXPECT_TRUE(Exists(taken));
}

TEST_F(RefusedFilesTest, ANameTakenInTheFolderGetsANumberAndAFailedMoveLeavesTheFile) {
    const std::string first = Pending("a.amf", "first");
    const std::string held = Pending("held.med", "held");
    ASSERT_TRUE(CreateDirectoryA((folder + "Refused").c_str(), nullptr));
    WriteFileBytes(folder + "Refused\\a.amf", "refused before");
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);

    RefusedFiles refused;
    refused.Refuse(first.c_str(), kRefusedDamaged);
    refused.Refuse(first.c_str(), kRefusedNoModel); // the first reason stays
    refused.Refuse(held.c_str(), kRefusedMediaCount);
    refused.SetAside((folder + "Refused").c_str());
    CloseHandle(open);

    EXPECT_EQ(ReadFileBytes(folder + "Refused\\a.amf"), "refused before");
    EXPECT_EQ(ReadFileBytes(folder + "Refused\\a (2).amf"), "first");
    EXPECT_FALSE(Exists(first));
    EXPECT_EQ(ReadFileBytes(held), "held");
    EXPECT_FALSE(Exists(folder + "Refused\\held.med"));
    const std::string notice = refused.NoticeText().str();
    EXPECT_NE(
        notice.find(LoadedFormat(IDS_REFUSED_SET_ASIDE, first, LoadedText(IDS_REFUSED_DAMAGED),
                                 folder + "Refused\\a (2).amf")),
        std::string::npos)
        << notice;
    EXPECT_NE(notice.find(LoadedFormat(IDS_REFUSED_NOT_SET_ASIDE, held,
                                       LoadedText(IDS_REFUSED_MEDIA_COUNT),
                                       SystemErrorText(ERROR_SHARING_VIOLATION).str())),
              std::string::npos)
        << notice;
}

TEST_F(RefusedFilesTest, AFolderThatCannotBeMadeLeavesEveryFileWhereItWas) {
    const std::string file = Pending("a.am1", container);
    WriteFileBytes(folder + "Refused", "a file where the folder would go");
    RefusedFiles refused;
    refused.Refuse(file.c_str(), kRefusedNotConvertible);
    refused.SetAside((folder + "Refused").c_str());
    EXPECT_EQ(ReadFileBytes(file), container);
    // Told as not set aside, whatever words the system has for why.
    const std::string told = LoadedFormat(IDS_REFUSED_NOT_SET_ASIDE, file,
                                          LoadedText(IDS_REFUSED_NOT_CONVERTIBLE), "\x01");
    const std::string notice = refused.NoticeText().str();
    EXPECT_NE(notice.find(told.substr(0, told.find('\x01'))), std::string::npos) << notice;
}

// A pending file another program holds is no file of a fault of its own, whatever a model
// said of it: it is kept where it is, not set aside, and told with the system's cause.
TEST_F(RefusedFilesTest, AFileThatCannotBeReadIsKeptAndToldWithTheSystemsCause) {
    const std::string held = Pending("held.amf", container);
    const std::string broken = Pending("broken.am1", container.substr(0, container.size() - 1));
    HANDLE open = CreateFileA(held.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(open, INVALID_HANDLE_VALUE);
    RefusedFiles refused;
    refused.PassOver(held.c_str(), kRefusedDamaged); // its header could not be read
    refused.SettleUntaken({held.c_str(), broken.c_str()});
    refused.SetAside((folder + "Refused").c_str());
    CloseHandle(open);

    EXPECT_TRUE(refused.Holds(held.c_str())) << "no model takes it in this start";
    EXPECT_TRUE(refused.KeepsAny());
    EXPECT_EQ(ReadFileBytes(held), container);
    EXPECT_FALSE(Exists(folder + "Refused\\held.amf"));
    const std::string text =
        LoadedText(IDS_REFUSED_NOTICE) + "\n\n" +
        LoadedFormat(IDS_REFUSED_SET_ASIDE, broken, LoadedText(IDS_REFUSED_DAMAGED),
                     folder + "Refused\\broken.am1") +
        "\n\n" + LoadedText(IDS_KEPT_NOTICE) + "\n\n" +
        LoadedFormat(
            IDS_KEPT_FILE, held,
            LoadedFormat(IDS_FILE_NOT_READ, SystemErrorText(ERROR_SHARING_VIOLATION).str()));
    EXPECT_EQ(refused.NoticeText().str(), text);
}

} // namespace
