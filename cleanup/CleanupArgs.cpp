#include "cleanup/CleanupArgs.h"

#include "cleanup/CleanupPaths.h"

namespace vlrclean {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// A blank is never a trail byte, so the line can be cut byte by byte.
std::vector<std::string> SplitAtBlanks(const char* line) {
    std::vector<std::string> tokens;
    std::string token;
    for (const char* p = line; *p; ++p) {
        if (IsBlank(*p)) {
            if (!token.empty())
                tokens.push_back(token);
            token.clear();
        } else {
            token += *p;
        }
    }
    if (!token.empty())
        tokens.push_back(token);
    return tokens;
}

// A name of a file or folder that will be deleted. A longer name is refused rather than
// cut: a cut name could name a file that was never meant.
bool IsDeletableName(const std::string& name) {
    return name.size() <= kMaxTextLength && IsPlainName(name);
}

} // namespace

bool SplitSlashList(const std::string& list, std::vector<std::string>& entries) {
    std::vector<std::string> found;
    size_t start = 0;
    // '/' is below every trail byte: it is always a character of its own.
    while (true) {
        const size_t end = list.find('/', start);
        const std::string entry =
            list.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (!IsDeletableName(entry) || found.size() == kMaxModels)
            return false;
        found.push_back(entry);
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    entries = found;
    return true;
}

bool ParseCleanupCommandLine(const char* commandLine, CleanupArgs& args) {
    if (!commandLine)
        return false;
    const std::vector<std::string> tokens = SplitAtBlanks(commandLine);
    CleanupArgs parsed;
    size_t next = 0;
    if (tokens.size() >= 2 && tokens[1] == "Series") {
        if (tokens.size() < 6)
            return false;
        parsed.Model = tokens[0] + " " + tokens[1];
        if (!SplitSlashList(tokens[2], parsed.ModelFolders) ||
            !SplitSlashList(tokens[3], parsed.ModelFiles) ||
            parsed.ModelFolders.size() != parsed.ModelFiles.size())
            return false;
        next = 4;
    } else {
        if (tokens.size() < 4)
            return false;
        parsed.Model = tokens[0];
        if (!IsDeletableName(tokens[1]))
            return false;
        parsed.ModelFiles.push_back(tokens[1]);
        next = 2;
    }
    parsed.ModelCount = static_cast<int>(parsed.ModelFiles.size());
    parsed.CommonFile = tokens[next];
    parsed.Pattern = tokens[next + 1];
    // The model names a registry key below the products' key, so it is a plain name too.
    if (parsed.Model.size() > kMaxTextLength || !IsPlainName(parsed.Model) ||
        !IsDeletableName(parsed.CommonFile) || parsed.Pattern.size() > kMaxTextLength)
        return false;
    args = parsed;
    return true;
}

} // namespace vlrclean
