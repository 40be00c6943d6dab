// The symbols the parameter file and the command-definition file may write instead of
// numbers: the ValueNameTable (item values) and the PacketTypeTable (packet types of raw
// and command-defined packets). Lookups compare the whole text, case counting.
#pragma once

#include <cstddef>
#include <cstdint>

struct ValueName {
    int32_t value;
    const char* symbol; // null ends the table
};

struct PacketTypeName {
    uint16_t type;
    const char* symbol; // with its trailing comma; null ends the table
};

extern const ValueName ValueNameTable[];
extern const PacketTypeName PacketTypeTable[];

// Rows of each table, the end row not counted.
size_t ValueTable_Count();
size_t PacketTypeTable_Count();

// 0 and the value of the first row whose symbol equals `symbol`; -1 (nothing stored) when
// none does.
int ValueTable_Lookup(const char* symbol, int32_t* out);

// The packet type whose symbol equals `symbol` exactly, comma included; 0 for any other
// text.
uint16_t LookupPacketType(const char* symbol);

// As LookupPacketType, but tells a known symbol from an unknown one: the
// command-definition file reports an unknown one.
bool FindPacketType(const char* symbol, uint16_t* type);
