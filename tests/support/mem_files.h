// The in-memory file services of the fake platform, under the name the model
// and output tests know them by.
#pragma once

#include "platform/fake/fake_files.h"

namespace qbtest {

using MemFiles = qb::FakeFiles;

}  // namespace qbtest
