// Fixture ICC colour profiles written from the profile format: a version-2 display profile
// header and a tag table, with a text-description ('desc') element when a description is
// given.
#pragma once

#include <string>

namespace testing_support {

// The bytes of a profile; without a description the profile has no 'desc' element but an
// empty copyright ('cprt') one, so that its tag table is not empty.
std::string IccProfileBytes(const std::string& description);

} // namespace testing_support
