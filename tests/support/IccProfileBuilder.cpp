#include "tests/support/IccProfileBuilder.h"

#include <cstdint>

namespace testing_support {

namespace {

void Put32(std::string& bytes, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8)
        bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
}

void Pad4(std::string& bytes) {
    while (bytes.size() % 4)
        bytes.push_back('\0');
}

} // namespace

std::string IccProfileBytes(const std::string& description) {
    // The element: type, reserved, the ASCII count with its zero, the text, then the empty
    // Unicode and ScriptCode parts of a version-2 text description.
    std::string element;
    uint32_t tag = 0;
    if (!description.empty()) {
        tag = 0x64657363; // 'desc'
        element = "desc";
        Put32(element, 0);
        Put32(element, static_cast<uint32_t>(description.size() + 1));
        element += description;
        element.push_back('\0');
        Put32(element, 0);        // Unicode language code
        Put32(element, 0);        // Unicode count
        element.append(2, '\0');  // ScriptCode code
        element.push_back('\0');  // ScriptCode count
        element.append(67, '\0'); // ScriptCode text
    } else {
        tag = 0x63707274; // 'cprt'
        element = "text";
        Put32(element, 0);
        element.push_back('\0');
    }
    const uint32_t elementSize = static_cast<uint32_t>(element.size());
    Pad4(element);

    std::string header;
    const uint32_t tableEnd = 128 + 4 + 12;
    const uint32_t total = tableEnd + static_cast<uint32_t>(element.size());
    Put32(header, total);
    Put32(header, 0);          // preferred CMM
    Put32(header, 0x02100000); // version 2.1
    header += "mntr";
    header += "RGB ";
    header += "XYZ ";
    header.append(12, '\0'); // date and time
    header += "acsp";
    header.append(4, '\0');    // platform
    Put32(header, 0);          // flags
    header.append(8, '\0');    // manufacturer, model
    header.append(8, '\0');    // attributes
    Put32(header, 0);          // rendering intent
    Put32(header, 0x0000F6D6); // D50 illuminant
    Put32(header, 0x00010000);
    Put32(header, 0x0000D32D);
    header.append(4, '\0'); // creator
    header.append(128 - header.size(), '\0');
    Put32(header, 1);
    Put32(header, tag);
    Put32(header, tableEnd);
    Put32(header, elementSize);
    return header + element;
}

} // namespace testing_support
