// A colour-table container and the name of the entry to extract (two parts: the name, the
// container). The table file is extracted the way callers do: the size first, then into a
// zero-filled buffer of exactly that size.
#include "colour/ColorContainer.h"
#include "fuzz/FuzzParts.h"

#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<FuzzPart> parts = SplitFuzzParts(data, size, 2);
    std::string name(reinterpret_cast<const char*>(parts[0].data), parts[0].size);
    std::vector<uint8_t> bytes(parts[1].data, parts[1].data + parts[1].size);
    DataBlock container{static_cast<uint32_t>(bytes.size()), bytes.data()};
    DataBlock out{0, nullptr};
    if (ExtractColorTable(&container, &out, name.c_str()) != 1 || out.size == 0 ||
        out.size > (64u << 20))
        return 0;
    std::vector<uint8_t> table(out.size, 0);
    out.data = table.data();
    ExtractColorTable(&container, &out, name.c_str());
    return 0;
}
