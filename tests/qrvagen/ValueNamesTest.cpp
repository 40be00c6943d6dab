/*
 * Pins the tables that turn symbol names into numbers: their row counts, sample rows, and how each
 * lookup reports a name it does not hold.
 */
#include "qrvagen/ValueNames.h"

#include <gtest/gtest.h>

#include <string>

TEST(ValueNames, TablesHoldEveryRow) {
    EXPECT_EQ(179u, ValueTable_Count());
    EXPECT_EQ(6u, PacketTypeTable_Count());
}

// Matching is exact: "ON" gives 1 while "on" fails, and one trailing space makes a known name
// fail.
TEST(ValueNames, SymbolsGiveTheirValuesCaseCounting) {
    struct Case {
        const char* symbol;
        int result;
        int32_t value;
    } const cases[] = {
        {"id_val_input_tray_roll_1", 0, 201},
        {"id_val_input_tray_option_roll_1", 0, 211},
        {"vela_id_val_compression_packbits_seedrow", 0, 256},
        {"SHORTEDGE", 0, 0},
        {"LONGEDGE", 0, 1},
        {"ON", 0, 1},
        {"id_val_ktx_media_edit_low_speed", 0, 27},
        {"id_val_ktx_calibration_panel_setting_first", 0, 3},
        {"id_val_medium_type_any", 0, 255},
        {"vela_id_val_inktype_matte", 0, 1},
        {"on", -1, 77},
        {"id_val_input_tray_roll_1 ", -1, 77},
        {"", -1, 77},
    };
    for (const Case& c : cases) {
        // No found symbol is expected to give 77, so a failing case that still shows 77 proves the
        // lookup left the output untouched.
        int32_t value = 77;
        EXPECT_EQ(c.result, ValueTable_Lookup(c.symbol, &value)) << c.symbol;
        EXPECT_EQ(c.value, value) << c.symbol;
    }
}

TEST(ValueNames, PacketTypesNeedTheirComma) {
    EXPECT_EQ(18, LookupPacketType("qrva_id_val_packet_type_job_attr,"));
    EXPECT_EQ(21, LookupPacketType("qrva_id_val_packet_type_binder_attr,"));
    EXPECT_EQ(24, LookupPacketType("qrva_id_val_packet_type_document_attr,"));
    EXPECT_EQ(6, LookupPacketType("qrva_id_val_packet_type_document_method,"));
    uint16_t type = 99;
    EXPECT_TRUE(FindPacketType("qrva_id_val_packet_type_binder_method,", &type));
    EXPECT_EQ(3, type);
    // Without the comma LookupPacketType gives 0, while FindPacketType tells the miss by its
    // return value.
    EXPECT_EQ(0, LookupPacketType("qrva_id_val_packet_type_job_attr"));
    EXPECT_FALSE(FindPacketType("qrva_id_val_packet_type_job_attr", &type));
}
