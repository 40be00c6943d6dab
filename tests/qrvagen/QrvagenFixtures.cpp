/*
 * Hands text held in memory to the parameter-file and command-definition parsers, with a lambda
 * instead of the disk answering whether a named file opens.
 */
#include "tests/qrvagen/QrvagenFixtures.h"

namespace qrvagen_test {

ReadResult ReadCfg(const std::string& text, std::unique_ptr<CommandDefSet> commands,
                   const std::string& missing) {
    ReadResult result;
    result.record.BaseDir = "C:\\w\\cfg";
    result.record.CommandDefs = std::move(commands);
    JobLog log(&result.out, &result.err);
    result.status = ParamFile_ReadText(
        reinterpret_cast<const uint8_t*>(text.data()), text.size(), kCfgPath, result.record, log,
        [&](const std::string& path) { return missing.empty() || path != missing; });
    return result;
}

std::unique_ptr<CommandDefSet> LoadCommands(const std::string& text) {
    return CmdDef_LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                           "qrvagencmd.inf");
}

std::string SimpleHeader() {
    // The explicit length of 8 keeps the zero bytes, at which a plain C string would end; 12 more
    // zeros make 20.
    std::string head("\xCD\xCA\x10\x00\x00\x00\x00\x01", 8);
    head.append(12, '\0');
    return head;
}

} // namespace qrvagen_test
