// The marks of printers behind the model's files: one per printer, kept in the model's folder
// (so that another application object, as after a restart, reads them), each set or cleared
// without touching the others, and rewritten whole.
#include "app/PrinterBehind.h"

#include "tests/app/MediaOpsFixture.h"

#include <gtest/gtest.h>

using namespace testing_support;

namespace {

TEST(PrinterBehind, EachPrinterIsMarkedWithTheModelsFilesAndOutlivesTheApplication) {
    MediaOpsApp app;
    ModelFixture model(app, "behind");
    c_printer_model& m = *model.Model();
    EXPECT_FALSE(IsPrinterBehindFiles(m, "Office Queue"));
    ASSERT_TRUE(MarkPrinterBehindFiles(m, "Office Queue", true));
    ASSERT_TRUE(MarkPrinterBehindFiles(m, "VJ-628 (127.0.0.1)", true));
    ASSERT_TRUE(MarkPrinterBehindFiles(m, "Office Queue", true)) << "once is enough";
    EXPECT_EQ(PrinterBehindFilesPath(m).str(), model.Folder() + "PrinterBehind.txt");
    EXPECT_EQ(FileBytes(model.Folder() + "PrinterBehind.txt"),
              "Office Queue\r\nVJ-628 (127.0.0.1)\r\n");

    // Another application object reads the same marks from the folder.
    MediaOpsApp later;
    ModelFixture again(later, "behind2");
    c_printer_model other = m;
    EXPECT_TRUE(IsPrinterBehindFiles(other, "Office Queue"));
    EXPECT_FALSE(IsPrinterBehindFiles(other, "Office"));
    EXPECT_FALSE(IsPrinterBehindFiles(*again.Model(), "Office Queue")) << "another model";

    ASSERT_TRUE(MarkPrinterBehindFiles(m, "Office Queue", false));
    EXPECT_FALSE(IsPrinterBehindFiles(m, "Office Queue"));
    EXPECT_TRUE(IsPrinterBehindFiles(m, "VJ-628 (127.0.0.1)"));
    EXPECT_EQ(FolderEntries(model.Folder(), "~VL*"), std::vector<std::string>{})
        << "no temporary file is left";

    // The current printer of the application, on its model.
    app.m_currentPrinter.name = "VJ-628 (127.0.0.1)";
    EXPECT_TRUE(IsCurrentPrinterBehindFiles(app));
    EXPECT_TRUE(MarkCurrentPrinterBehindFiles(app, false));
    EXPECT_FALSE(IsPrinterBehindFiles(m, "VJ-628 (127.0.0.1)"));
    EXPECT_FALSE(MarkPrinterBehindFiles(m, "", true));
}

} // namespace
