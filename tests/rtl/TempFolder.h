// The older name of the shared temporary folder of the tests.
#pragma once

#include "tests/support/TempDir.h"

namespace rtl::testing {

using TempFolder = testsupport::TempDir;

}  // namespace rtl::testing
