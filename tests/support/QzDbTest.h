#pragma once
// The program's database in this test's own folder, with a scripted responder for prompts.
#include "tests/platform/db/DbTest.h"
#include "tests/support/QzTest.h"

namespace qz::test {

using QzDbTest = DbTestOn<QzTest>;

}  // namespace qz::test
