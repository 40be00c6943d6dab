// The uninstaller's command line of vlrclean: a model, its file (or, for a series, lists of
// model folders and files separated by "/"), the product's common file and the pattern that
// says what becomes of each model's "AddedminiMED" folder.
#pragma once

#include <string>
#include <vector>

namespace vlrclean {

constexpr int kMaxModels = 64;
// Every text of the command line holds at most this many characters.
constexpr size_t kMaxTextLength = 63;

struct CleanupArgs {
    std::string Model; // series form: the model, a blank and "Series"
    std::vector<std::string> ModelFolders;
    std::vector<std::string> ModelFiles;
    std::string CommonFile;
    std::string Pattern;
    int ModelCount = 0;
};

// Splits "a/b/c" into its entries; false for an empty entry, more than kMaxModels entries
// or an entry that is not a plain name of at most kMaxTextLength characters.
bool SplitSlashList(const std::string& list, std::vector<std::string>& entries);

// The command line without the program's name: tokens split at runs of blanks, no quoting.
// Single form: model, model file, common file, pattern. Series form: model, "Series", model
// folders, model files, common file, pattern. Tokens after the pattern are ignored. False,
// with `args` unchanged, when a token is missing or too long, the lists differ in length,
// or a name that will be deleted is not a plain name.
bool ParseCleanupCommandLine(const char* commandLine, CleanupArgs& args);

} // namespace vlrclean
