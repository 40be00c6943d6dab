#include "app/PrinterBehind.h"

#include "base/FileReplace.h"
#include "base/PathNames.h"
#include "base/PathUtil.h"

#include "classlib/CFile.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr char kMarkFileName[] = "PrinterBehind.txt";

std::vector<std::string> ReadMarks(const CString& path) {
    std::vector<std::string> names;
    CStdioFile file;
    if (path.IsEmpty() || !file.Open(path, CFile::modeRead | CFile::shareDenyWrite))
        return names;
    CString line;
    while (file.ReadString(line)) {
        if (!line.IsEmpty())
            names.push_back(line.str());
    }
    return names;
}

} // namespace

CString PrinterBehindFilesPath(const c_printer_model& model) {
    const CString info = model.ModelDataPath(kModelPrnInfo);
    return info.IsEmpty() ? CString() : JoinPath(GetFolderPart(info), kMarkFileName);
}

bool IsPrinterBehindFiles(const c_printer_model& model, const char* printer) {
    if (!printer || !*printer)
        return false;
    const std::vector<std::string> names = ReadMarks(PrinterBehindFilesPath(model));
    return std::find(names.begin(), names.end(), printer) != names.end();
}

bool MarkPrinterBehindFiles(const c_printer_model& model, const char* printer, bool behind) {
    const CString path = PrinterBehindFilesPath(model);
    if (path.IsEmpty() || !printer || !*printer)
        return false;
    std::vector<std::string> names = ReadMarks(path);
    const auto found = std::find(names.begin(), names.end(), printer);
    if ((found != names.end()) == behind)
        return true;
    if (behind)
        names.push_back(printer);
    else
        names.erase(found);
    std::string text;
    for (const std::string& name : names)
        text += name + "\r\n";
    return ReplaceFileContent(path, text.data(), text.size());
}

bool IsCurrentPrinterBehindFiles(CVelloraApp& app) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    return model && IsPrinterBehindFiles(*model, app.m_currentPrinter.name);
}

bool MarkCurrentPrinterBehindFiles(CVelloraApp& app, bool behind) {
    const c_printer_model* model = app.FindPrinterModel(nullptr);
    return model && MarkPrinterBehindFiles(*model, app.m_currentPrinter.name, behind);
}
