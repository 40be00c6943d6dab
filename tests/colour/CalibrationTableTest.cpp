// The calibration table: argument checks and their codes, the validation row, the chart maps,
// row contrast and the rewritten thresholds, the output forms, and writes that stay inside the
// caller's buffers.
#include "colour/CalibrationTable.h"
#include "tests/colour/CalibrationBuilders.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace calib_tests;

namespace {

constexpr size_t kTable = 1782;
constexpr size_t kInter = 18414;

// Index of table row r (1-based), plane k (0 L*, 1 a*, 2 b*), patch p (1-based).
size_t Cell(size_t r, size_t k, size_t p) {
    return (r - 1) * 81 + k * 27 + (p - 1);
}

struct Table {
    Chart chart{12};
    Guarded thresholds{11, 0};
    Guarded table{kTable, 0};
    Guarded inter{kInter, 0};
    CalibrationParams params{11, 27, {0, nullptr}, 1};
    int layout = 0;
    int mode = 1;
    Table() {
        chart.FillLab(5000, 0, 0);
        chart.SetGoodValidationRow(11);
    }
    int Build() {
        params.measurement = chart.Input();
        return BuildCalibrationTable(&params, thresholds.Output(), layout, mode, table.Output(),
                                     inter.Output());
    }
    bool Untouched() const {
        return table.AllEqual(0) && inter.AllEqual(0) && table.GuardsIntact() &&
               inter.GuardsIntact() && thresholds.GuardsIntact();
    }
};

TEST(CalibrationTable, ValidationCodesLastFailingCheckDecides) {
    uint8_t thresholds[11] = {};
    uint8_t table[kTable] = {}, inter[kInter] = {};
    const uint8_t measurement[4] = {};
    struct Case {
        const char* what;
        uint32_t rows, patches;
        bool measurement;
        int32_t targetSet;
        bool thresholds;
        int layout, mode;
        bool table, inter;
        int expected;
    } cases[] = {
        {"all good", 11, 27, true, 1, true, 0, 2, true, true, 0},
        {"rows 12", 12, 27, true, 1, true, 0, 2, true, true, -12},
        {"rows 0", 0, 27, true, 1, true, 0, 2, true, true, -12},
        {"patches 0", 11, 0, true, 1, true, 0, 2, true, true, -12},
        {"patches 28", 11, 28, true, 1, true, 0, 2, true, true, -12},
        {"target set 11", 11, 27, true, 11, true, 0, 2, true, true, -12},
        {"target set 0", 11, 27, true, 0, true, 0, 2, true, true, -12},
        {"no measurement", 11, 27, false, 1, true, 0, 2, true, true, -11},
        {"no thresholds, rows 12", 12, 27, true, 1, false, 0, 2, true, true, -11},
        {"layout 2", 11, 27, true, 1, true, 2, 2, true, true, -11},
        {"mode 3", 11, 27, true, 1, true, 0, 3, true, true, -11},
        {"mode -1", 11, 27, true, 1, true, 0, -1, true, true, -11},
        {"no table", 11, 27, true, 1, true, 0, 2, false, true, -11},
        {"no intermediate", 11, 27, true, 1, true, 0, 2, true, false, -11},
        {"no measurement, then target set 11", 11, 27, false, 11, true, 0, 2, true, true, -12},
        {"rows 12, then layout 2", 12, 27, true, 1, true, 2, 2, true, true, -11},
    };
    for (const Case& c : cases) {
        CalibrationParams params{
            c.rows, c.patches, {c.measurement ? sizeof measurement : 0u, measurement}, c.targetSet};
        EXPECT_EQ(ValidateCalibrationParams(&params, {11, c.thresholds ? thresholds : nullptr},
                                            c.layout, c.mode, {c.table ? kTable : 0u, table},
                                            {kInter, c.inter ? inter : nullptr}),
                  c.expected)
            << c.what;
    }
    EXPECT_EQ(ValidateCalibrationParams(nullptr, {11, thresholds}, 0, 0, {kTable, table},
                                        {kInter, inter}),
              -11);
}

TEST(CalibrationTable, ValidationRowBounds) {
    struct Case {
        const char* what;
        size_t patch;
        int16_t L, a, b;
        int expected;
    } cases[] = {
        {"dark L* exactly 50", 4, 5000, 0, 0, 0},
        {"dark L* 50.01", 4, 5001, 0, 0, -1},
        {"white b* exactly -20", 5, 9000, 0, -2000, 0},
        {"white b* -20.01", 5, 9000, 0, -2001, -1},
        {"white b* 10.01", 5, 9000, 0, 1001, -1},
        {"white a* -10 and 10", 5, 9000, -1000, 1000, 0},
        {"white a* 10.01", 5, 9000, 1001, 0, -1},
        {"white a* -10.01", 5, 9000, -1001, 0, -1},
        {"white L* exactly 70", 5, 7000, 0, 0, 0},
        {"white L* 69.99", 5, 6999, 0, 0, -1},
    };
    for (const Case& c : cases) {
        Table run;
        // A single dark patch far off the others also moves the spread: keep the spread check
        // out of the bound cases by moving every dark patch together.
        if (c.patch % 2 == 0)
            for (size_t p = 0; p < 29; p += 2)
                run.chart.SetLab(11, p, c.L, c.a, c.b);
        else
            run.chart.SetLab(11, c.patch, c.L, c.a, c.b);
        EXPECT_EQ(run.Build(), c.expected) << c.what;
        if (c.expected != 0) {
            EXPECT_TRUE(run.Untouched()) << c.what;
        }
    }
}

TEST(CalibrationTable, DarkPatchesThatSpreadTooFarFailTogether) {
    // 10.0 and 12.1 alternating: each within its bound, the spread above 1.0.
    Table run;
    for (size_t p = 0, n = 0; p < 29; p += 2, ++n)
        run.chart.SetLab(11, p, n % 2 ? 1210 : 1000, 0, 0);
    EXPECT_EQ(run.Build(), -1);
    EXPECT_TRUE(run.Untouched());
    EXPECT_TRUE(run.thresholds.AllEqual(0));

    // 10.0 and 11.0 alternating stays within a spread of 1.0.
    Table close;
    for (size_t p = 0, n = 0; p < 29; p += 2, ++n)
        close.chart.SetLab(11, p, n % 2 ? 1100 : 1000, 0, 0);
    EXPECT_EQ(close.Build(), 0);
}

TEST(CalibrationTable, ChartPatchesLandInTheirTableCells) {
    struct Case {
        int layout, mode;
        size_t firstRow, firstPatch; // chart position of table row 1, patch 1
        size_t lastRow, lastPatch;   // chart position of table row 1, patch 27
    } cases[] = {{0, 0, 8, 8, 1, 6},
                 {0, 2, 8, 8, 1, 6},
                 {1, 2, 5, 10, 0, 12},
                 {1, 1, 6, 16, 10, 13},
                 {1, 0, 6, 16, 10, 13}};
    for (const Case& c : cases) {
        Table run;
        run.layout = c.layout;
        run.mode = c.mode;
        for (size_t i = 0; i < 11; ++i)
            for (size_t j = 0; j < 29; ++j) {
                const int16_t id = int16_t(i * 100 + j);
                run.chart.SetLab(i, j, id, int16_t(-id), int16_t(7000 + id));
                for (size_t v = 0; v < 31; ++v)
                    run.chart.SetSpectral(i, j, v, uint16_t(i * 1000 + j * 31 + v));
            }
        ASSERT_EQ(run.Build(), 0) << c.layout << c.mode;
        const int16_t first = int16_t(c.firstRow * 100 + c.firstPatch);
        const int16_t last = int16_t(c.lastRow * 100 + c.lastPatch);
        EXPECT_EQ(int16_t(run.table.BE16(Cell(1, 0, 1))), first);
        EXPECT_EQ(int16_t(run.table.BE16(Cell(1, 1, 1))), -first);
        EXPECT_EQ(int16_t(run.table.BE16(Cell(1, 2, 1))), 7000 + first);
        EXPECT_EQ(int16_t(run.table.BE16(Cell(1, 0, 27))), last);
        EXPECT_EQ(int16_t(run.table.BE16(Cell(1, 1, 27))), -last);
        // Spectral value v of table row 1, patch p at (r - 1) x 837 + (p - 1) x 31 + v.
        EXPECT_EQ(run.inter.BE16(5), c.firstRow * 1000 + c.firstPatch * 31 + 5);
        EXPECT_EQ(run.inter.BE16(26 * 31 + 30), c.lastRow * 1000 + c.lastPatch * 31 + 30);
        EXPECT_TRUE(run.table.GuardsIntact() && run.inter.GuardsIntact());
    }
}

TEST(CalibrationTable, CellsNoChartPatchReachesStayZero) {
    // With five rows, chart row 8 (which holds table row 1, patch 1 in layout 0) is not read.
    Table run;
    run.params.rows = 5;
    run.chart = Chart(6);
    run.chart.FillLab(5000, 100, 200);
    run.chart.SetGoodValidationRow(5);
    for (size_t i = 0; i < 5; ++i)
        for (size_t j = 0; j < 29; ++j)
            run.chart.SetSpectral(i, j, 0, 77);
    ASSERT_EQ(run.Build(), 0);
    EXPECT_EQ(run.table.BE16(Cell(1, 0, 1)), 0);
    EXPECT_EQ(run.table.BE16(Cell(1, 2, 1)), 0);
    EXPECT_EQ(run.inter.BE16(0), 0);
    // Chart row 1, patch 6 is read and fills table row 1, patch 27.
    EXPECT_EQ(run.table.BE16(Cell(1, 0, 27)), 5000);
    EXPECT_EQ(run.inter.BE16(26 * 31), 77);
    EXPECT_TRUE(run.table.GuardsIntact());
}

TEST(CalibrationTable, RowContrastAgainstThresholds) {
    // Table row 1 runs from chart row 8 patch 8 (patch 1) to chart row 1 patch 6 (patch 27).
    struct Case {
        int16_t lastL;
        uint8_t threshold;
        int expected;
        uint8_t stored; // the rewritten threshold on success
    } cases[] = {
        {8000, 30, 0, 8},  // exactly 30.0 passes: 30 x 0.25 + 0.5 = 8.0
        {8000, 31, -2, 0}, // one above the difference
        {9190, 10, 0, 10}, // 41.9 x 0.25 + 0.5 = 10.975, truncated
    };
    for (const auto& c : cases) {
        Table run;
        run.chart.SetLab(1, 6, c.lastL, 0, 0);
        run.thresholds.bytes[0] = c.threshold;
        EXPECT_EQ(run.Build(), c.expected) << c.lastL << " " << int(c.threshold);
        if (c.expected == 0) {
            EXPECT_EQ(run.thresholds.bytes[0], c.stored);
            EXPECT_EQ(run.thresholds.bytes[1], 0); // 0.0 x 0.25 + 0.5
        } else {
            EXPECT_TRUE(run.Untouched());
            EXPECT_EQ(run.thresholds.bytes[0], c.threshold);
        }
    }
    // a* and b* count as well: a difference of (3, 4) in a* and b* is 5.0.
    Table ab;
    ab.chart.SetLab(1, 6, 5000, 300, 400);
    ab.thresholds.bytes[0] = 5;
    EXPECT_EQ(ab.Build(), 0);
    ab.thresholds.bytes[0] = 6;
    EXPECT_EQ(ab.Build(), -2);
}

TEST(CalibrationTable, TableOnlyFormChecksContrastButKeepsThresholds) {
    Table run;
    run.inter = Guarded(100, 0x55);
    run.chart.SetLab(1, 6, 8000, 0, 0);
    run.thresholds.bytes[0] = 30;
    // The validation row is not looked at in this form.
    run.chart.SetLab(11, 0, 9900, 0, 0);
    ASSERT_EQ(run.Build(), 0);
    EXPECT_EQ(run.thresholds.bytes[0], 30);
    EXPECT_EQ(int16_t(run.table.BE16(Cell(1, 0, 27))), 8000);
    EXPECT_TRUE(run.inter.AllEqual(0x55));
    run.thresholds.bytes[0] = 31;
    EXPECT_EQ(run.Build(), -2);
}

TEST(CalibrationTable, OutputFormsFollowTheSizes) {
    {
        // Any first size with an 18,414-byte second output: the table takes 1,782 bytes.
        Table run;
        run.table = Guarded(2000, 0x77);
        ASSERT_EQ(run.Build(), 0);
        EXPECT_EQ(run.table.BE16(Cell(2, 0, 5)), 5000);
        for (size_t i = kTable; i < 2000; ++i)
            ASSERT_EQ(run.table.bytes[i], 0x77) << i;
        EXPECT_TRUE(run.table.GuardsIntact());
    }
    {
        // A first buffer too short for the table is refused, not overrun.
        Table run;
        run.table = Guarded(1000, 0);
        EXPECT_EQ(run.Build(), -11);
        EXPECT_TRUE(run.Untouched());
    }
    {
        Table run;
        run.table = Guarded(1000, 0);
        run.inter = Guarded(500, 0);
        EXPECT_EQ(run.Build(), -11);
    }
    {
        // A measurement without its validation row, or thresholds shorter than the rows.
        Table run;
        run.chart.bytes.resize(11 * kRowBytes + 100);
        EXPECT_EQ(run.Build(), -11);
        Table shortThresholds;
        shortThresholds.thresholds = Guarded(10, 0);
        EXPECT_EQ(shortThresholds.Build(), -11);
        EXPECT_TRUE(shortThresholds.Untouched());
    }
}

TEST(CalibrationTable, SingleRowForm) {
    // Layout 0: chart patch 1 goes to table patch 11, patch 5 to patch 24, patch 27 to 9.
    Chart chart(1);
    chart.FillLab(0, 0, 0);
    chart.SetLab(0, 1, 1111, -222, 333);
    chart.SetLab(0, 5, 2424, 0, 0);
    chart.SetLab(0, 27, 909, 0, -99);
    Guarded thresholds(11, 0x42), row(162, 0xEE), second(4, 0x99);
    CalibrationParams params{11, 27, chart.Input(), 3};
    ASSERT_EQ(
        BuildCalibrationTable(&params, thresholds.Output(), 0, 1, row.Output(), second.Output()),
        0);
    EXPECT_EQ(row.BE16(10), 1111);
    EXPECT_EQ(int16_t(row.BE16(37)), -222);
    EXPECT_EQ(row.BE16(64), 333);
    EXPECT_EQ(row.BE16(23), 2424);
    EXPECT_EQ(row.BE16(8), 909);
    EXPECT_EQ(int16_t(row.BE16(62)), -99);
    EXPECT_TRUE(row.GuardsIntact());
    EXPECT_TRUE(thresholds.AllEqual(0x42));
    EXPECT_TRUE(second.AllEqual(0x99));

    // Layout 1, mode 2 reads two chart rows as one run of records: record 45 goes to table
    // patch 1; patches 24 to 27 are 0 in this layout.
    Chart two(2);
    two.FillLab(3000, 10, 20);
    Guarded row1(162, 0xEE);
    params.measurement = two.Input();
    ASSERT_EQ(
        BuildCalibrationTable(&params, thresholds.Output(), 1, 2, row1.Output(), second.Output()),
        0);
    EXPECT_EQ(row1.BE16(0), 3000);
    EXPECT_EQ(row1.BE16(27), 10);
    for (size_t k = 0; k < 3; ++k)
        for (size_t p = 24; p <= 27; ++p)
            EXPECT_EQ(row1.BE16(k * 27 + p - 1), 0);
    EXPECT_TRUE(row1.GuardsIntact());

    // Layout 1 needs both chart rows.
    Guarded row2(162, 0xEE);
    params.measurement = {chart.bytes.size(), chart.bytes.data()};
    EXPECT_EQ(
        BuildCalibrationTable(&params, thresholds.Output(), 1, 2, row2.Output(), second.Output()),
        -11);
    EXPECT_TRUE(row2.AllEqual(0xEE));
}

TEST(CalibrationTable, StepsOnTheirOwn) {
    const int16_t raw[3] = {-32768, 4190, 1};
    double out[3];
    ScaledToDoubles(3, raw, out);
    EXPECT_DOUBLE_EQ(out[0], -327.68);
    EXPECT_DOUBLE_EQ(out[1], 41.9);
    EXPECT_DOUBLE_EQ(out[2], 0.01);

    // A difference too large for a byte keeps 255 rather than wrapping round.
    const double differences[3] = {41.9, 1200.0, 0.0};
    uint8_t thresholds[3] = {9, 9, 9};
    StoreRowContrast(3, differences, thresholds);
    EXPECT_EQ(thresholds[0], 10);
    EXPECT_EQ(thresholds[1], 255);
    EXPECT_EQ(thresholds[2], 0);

    const uint16_t values[2] = {0x1234, 0xFB2E};
    uint8_t bytes[5] = {0, 0, 0, 0, 0xAA};
    EXPECT_EQ(StoreBigEndian16(2, values, bytes), 0);
    EXPECT_EQ(bytes[0], 0x12);
    EXPECT_EQ(bytes[1], 0x34);
    EXPECT_EQ(bytes[2], 0xFB);
    EXPECT_EQ(bytes[3], 0x2E);
    EXPECT_EQ(bytes[4], 0xAA);
    EXPECT_EQ(StoreBigEndian16(2, nullptr, bytes), -11);
    EXPECT_EQ(StoreBigEndian16(2, values, nullptr), -11);

    EXPECT_EQ(SaturateToUnsigned(5e9), 4294967295u);
    EXPECT_EQ(SaturateToUnsigned(-1.0), 0u);
    EXPECT_EQ(SaturateToUnsigned(3.99), 3u);
    EXPECT_EQ(SaturateToUnsigned(std::nan("")), 0u);
}

} // namespace
