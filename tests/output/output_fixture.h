// The output target on the fake ports, for the tests of the output layer.
#pragma once

#include "output/output_target.h"
#include "platform/fake/fake_ports.h"

namespace qbtest {
using namespace qb;

struct Rig {
  FakePorts ports;
  OutputTarget output;
};

}  // namespace qbtest
