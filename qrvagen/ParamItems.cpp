// The value types of the parameter file and the faults of the reader.
#include "qrvagen/ParamReader.h"

#include "qrvagen/ParamText.h"
#include "qrvagen/ValueNames.h"

#include <cstdlib>

// Ends in a throw, so the parsers need no return after calling it.
void ParamFault_InvalidValue(ParamReader& reader, const ParamLine& line) {
    reader.log.Err("INVALID VALUE OF ITEM!: line %d.\n", line.lineNumber);
    reader.log.Err("%s\n", line.text.c_str());
    throw JobFault();
}

void ParamFault_UnknownItem(ParamReader& reader, const ParamLine& line) {
    reader.log.Err("UNKNOWN ITEM!: line %d.\n", line.lineNumber);
    reader.log.Err("%s\n", line.text.c_str());
    throw JobFault();
}

void ParamFault_RequiredItem(ParamReader& reader, const char* item) {
    reader.log.Err("REQUIRED ITEM NOT FOUND!: The item \"%s\" must be set.\n", item);
    throw JobFault();
}

const ParamLine* ParamReader_FindLine(const ParamReader& reader, int fromLine, const char* item) {
    for (const ParamLine& line : reader.lines) {
        // Header lines are passed over because their name holds the header text, not an item. The
        // search runs to the end of the file, not of a section. The pointer leads into
        // reader.lines and holds only until that vector changes.
        if (line.lineNumber >= fromLine && !line.isHeader && line.name == item) {
            return &line;
        }
    }
    return nullptr;
}

void ParamReader_RequireItem(ParamReader& reader, int fromLine, const char* item) {
    const ParamLine* line = ParamReader_FindLine(reader, fromLine, item);
    if (!line) {
        ParamFault_RequiredItem(reader, item);
    }
    // The string and UUID parsers leave this at its initial 0, so for their items presence is
    // enough. A stored -1, as from 0xFFFFFFFF, counts as not set and is refused.
    if (line->number == -1) {
        ParamFault_InvalidValue(reader, *line);
    }
}

namespace {

// Every parser begins so: its own name, and a value to read.
bool Claims(ParamReader& r, const ParamLine& line, const char* item) {
    // The name is tested first: a line for another item causes no fault, even with an empty value,
    // so the caller can offer it to the next parser.
    if (line.name != item) {
        return false;
    }
    if (line.value.empty()) {
        ParamFault_InvalidValue(r, line);
    }
    return true;
}

// Decimal digits or "0x"/"0X" and hexadecimal digits; prints the item as it reads it.
bool ReadNumber(ParamReader& r, const ParamLine& line, int32_t* value, bool minusAllowed = false) {
    // A minus is taken before decimal digits only: "-5" reads as -5, while "-0x5" matches neither
    // form and returns false.
    bool negative = minusAllowed && !line.value.empty() && line.value[0] == '-' &&
                    ParamText_IsDecimal(line.value.substr(1));
    if (negative || ParamText_IsDecimal(line.value)) {
        *value = ParamText_ToInt32(line.value);
        r.log.Out("%s=%d\n", line.name.c_str(), *value);
        return true;
    }
    // Hexadecimal wraps into the signed range where decimal clamps: 0xFFFFFFFF is stored as -1,
    // 4294967295 as 2147483647.
    if (ParamText_IsHexNumber(line.value)) {
        *value = static_cast<int32_t>(ParseHexText(line.value));
        r.log.Out("%s=0x%08X\n", line.name.c_str(), static_cast<uint32_t>(*value));
        return true;
    }
    return false;
}

} // namespace

int ParamItem_String(ParamReader& r, ParamLine& line, const char* item, std::string& field,
                     size_t maxLength, bool once) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    // maxLength counts the unquoted text: a value written "a""b" is six characters in the line but
    // three here. An empty text leaves the field looking unset, so a later line may still fill it.
    std::string text;
    // A text longer than its field is refused rather than cut: a cut name or path would
    // silently print something else than the file asked for.
    if ((once && !field.empty()) || !UnquoteValue(line.value, &text) || text.size() > maxLength) {
        ParamFault_InvalidValue(r, line);
    }
    field = text;
    r.log.Out("%s=%s\n", line.name.c_str(), line.value.c_str());
    return 1;
}

int ParamItem_Number(ParamReader& r, ParamLine& line, const char* item, int32_t& field) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    int32_t value = 0;
    // The field is tested first, so a repeated item ends the job before ReadNumber prints its
    // second value.
    if (field != -1 || !ReadNumber(r, line, &value)) {
        ParamFault_InvalidValue(r, line);
    }
    field = value;
    // Kept on the line too, where ParamReader_RequireItem looks for -1.
    line.number = value;
    return 1;
}

int ParamItem_NumberOrSymbol(ParamReader& r, ParamLine& line, const char* item, int32_t& field,
                             bool minusAllowed) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    if (field != -1) {
        ParamFault_InvalidValue(r, line);
    }
    int32_t value = 0;
    // Numbers win over symbols: the table is asked only when the value has no number form.
    // ReadNumber prints what it accepts, so only a symbol is printed here, with the value found
    // for it.
    if (!ReadNumber(r, line, &value, minusAllowed)) {
        if (ValueTable_Lookup(line.value.c_str(), &value) != 0) {
            ParamFault_InvalidValue(r, line);
        }
        r.log.Out("%s=%s (=0x%08X)\n", line.name.c_str(), line.value.c_str(),
                  static_cast<uint32_t>(value));
    }
    field = value;
    line.number = value;
    return 1;
}

int ParamItem_SignedNumber(ParamReader& r, ParamLine& line, const char* item, int32_t& field) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    // -1 is a usable value here, so kMarginUnset marks the unset field instead.
    if (field != kMarginUnset) {
        ParamFault_InvalidValue(r, line);
    }
    const std::string& text = line.value;
    size_t i = 0;
    // At most one '+' and then one '-': "+-5" gives -5, but "-+5" leaves "+5" as the digits and is
    // refused.
    if (i < text.size() && text[i] == '+') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    std::string digits = text.substr(i);
    int32_t value = 0;
    if (ParamText_IsDecimal(digits)) {
        // The sign goes back in front so that the signed value is clamped; clamping the magnitude
        // first would stop negatives at -2147483647.
        value = ParamText_ToInt32(negative ? "-" + digits : digits);
        r.log.Out("%s=%d\n", line.name.c_str(), value);
    } else if (ParamText_IsHexNumber(digits)) {
        uint32_t magnitude = ParseHexText(digits);
        // Negated as unsigned, where wrapping is defined: -0x10 becomes 0xFFFFFFF0, stored as -16.
        value = static_cast<int32_t>(negative ? 0u - magnitude : magnitude);
        r.log.Out(negative ? "%s=-0x%08X\n" : "%s=0x%08X\n", line.name.c_str(), magnitude);
    } else {
        ParamFault_InvalidValue(r, line);
    }
    field = value;
    line.number = value;
    return 1;
}

int ParamItem_QuotedSymbol(ParamReader& r, ParamLine& line, const char* item, int32_t& field) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    std::string text;
    int32_t value = 0;
    // Tested left to right, so the table sees only text that unquoted well and has at most 31
    // characters. The field's old value is not tested: a later line replaces an earlier one.
    if (!UnquoteValue(line.value, &text) || text.size() > 31 ||
        ValueTable_Lookup(text.c_str(), &value) != 0) {
        ParamFault_InvalidValue(r, line);
    }
    field = value;
    line.number = value;
    r.log.Out("%s=%s\n", line.name.c_str(), line.value.c_str());
    return 1;
}

int ParamItem_MediumType(ParamReader& r, ParamLine& line, const char* item, int32_t& field) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    if (field != -1) {
        ParamFault_InvalidValue(r, line);
    }
    int32_t value = 0;
    if (!ReadNumber(r, line, &value)) {
        static constexpr char kPrefix[] = "id_val_ktx_medium_type_ex_";
        static constexpr size_t kPrefixLength = sizeof kPrefix - 1;
        const std::string& text = line.value;
        // A value shorter than the prefix compares unequal too, so substr below starts within the
        // text.
        if (text.compare(0, kPrefixLength, kPrefix) != 0) {
            ParamFault_InvalidValue(r, line);
        }
        std::string suffix = text.substr(kPrefixLength);
        if (suffix == "any") {
            value = 0xFFFF;
        } else if (suffix == "not_care") {
            value = 0xFFFE;
        } else if (suffix == "unknown") {
            value = 1;
        } else if (suffix == "other") {
            value = 2;
        } else if (suffix.size() == 4 && suffix[0] >= '0' && suffix[0] <= '9' &&
                   ParamText_IsHexNumber("0x" + suffix)) {
            // Four hexadecimal digits, the first of them 0 to 9: "001a" is stored as 0x1A, 26,
            // while "a001" is refused. The "0x" added above only serves the test.
            value = static_cast<int32_t>(ParseHexText(suffix));
        } else {
            ParamFault_InvalidValue(r, line);
        }
        r.log.Out("%s=%s (=0x%08X)\n", line.name.c_str(), text.c_str(),
                  static_cast<uint32_t>(value));
    }
    field = value;
    line.number = value;
    return 1;
}

int ParamItem_JobTime(ParamReader& r, ParamLine& line, const char* item) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    ParamRecord& rec = r.record;
    // The mode doubles as the already-set mark for the whole item, date fields included.
    if (rec.JobTimeMode != -1) {
        ParamFault_InvalidValue(r, line);
    }
    int32_t value = 0;
    std::string date;
    if (ParamText_IsDecimal(line.value)) {
        rec.JobTimeMode = ParamText_ToInt32(line.value);
        r.log.Out("%s=%d\n", line.name.c_str(), rec.JobTimeMode);
    } else if (ValueTable_Lookup(line.value.c_str(), &value) == 0) {
        rec.JobTimeMode = value;
        r.log.Out("%s=%s\n", line.name.c_str(), line.value.c_str());
    } else if (UnquoteValue(line.value, &date) && (date.size() == 19 || date.size() == 23) &&
               date[2] == '/' && date[5] == '/' && date[10] == ' ' && date[13] == ':' &&
               date[16] == ':' && (date.size() == 19 || date.compare(20, 3, "GMT") == 0)) {
        // The date form is day/month/year hour:minute:second, 19 characters, or 23 with " GMT"
        // after it. Its length is tested before the separators are indexed, and each part is cut
        // at a fixed offset. JobTimeIsGmt stays -1 for the short form.
        rec.JobTimeMode = 2;
        rec.JobTimeDay = static_cast<uint16_t>(ParamText_ToInt32(date.substr(0, 2)));
        rec.JobTimeMonth = static_cast<uint16_t>(ParamText_ToInt32(date.substr(3, 2)));
        rec.JobTimeYear = static_cast<uint16_t>(ParamText_ToInt32(date.substr(6, 4)));
        rec.JobTimeHour = static_cast<uint8_t>(ParamText_ToInt32(date.substr(11, 2)));
        rec.JobTimeMinute = static_cast<uint8_t>(ParamText_ToInt32(date.substr(14, 2)));
        rec.JobTimeSecond = static_cast<uint8_t>(ParamText_ToInt32(date.substr(17, 2)));
        if (date.size() == 23) {
            rec.JobTimeIsGmt = 1;
        }
        r.log.Out("%s=%s\n", line.name.c_str(), date.c_str());
    } else {
        ParamFault_InvalidValue(r, line);
    }
    line.number = rec.JobTimeMode;
    return 1;
}

int ParamItem_Uuid(ParamReader& r, ParamLine& line, const char* item, uint8_t (&field)[16]) {
    if (!Claims(r, line, item)) {
        return -1;
    }
    const std::string& text = line.value;
    std::string digits;
    for (char c : text) {
        if (c != '-') {
            digits.push_back(c);
        }
    }
    bool dashes = text.size() >= 24 && text[8] == '-' && text[13] == '-' && text[18] == '-' &&
                  text[23] == '-';
    // Dashes were dropped before counting, so 32 digits must remain; the added "0x" lets the
    // hexadecimal test be reused.
    if (!dashes || digits.size() != 32 || !ParamText_IsHexNumber("0x" + digits)) {
        ParamFault_InvalidValue(r, line);
    }
    // Two digits make a byte, in the order written, with no byte swapping: "3f" gives 3 * 16 + 15
    // = 63. A later line overwrites, as the field's old value is not tested.
    for (size_t i = 0; i < 16; ++i) {
        field[i] = static_cast<uint8_t>(ParamText_HexDigitValue(digits[2 * i]) * 16 +
                                        ParamText_HexDigitValue(digits[2 * i + 1]));
    }
    r.log.Out("%s=%s\n", line.name.c_str(), text.c_str());
    return 1;
}
