// Conversions shared by the calibration computations.
#include "colour/CalibrationTypes.h"

uint32_t SaturateToUnsigned(double x) {
    if (x > 4294967295.0)
        return 4294967295u;
    if (!(x >= 0.0))
        return 0;
    return static_cast<uint32_t>(x);
}
