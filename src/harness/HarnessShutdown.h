// The harness module's shutdown step, run by the program once its window is
// gone: releases the benchmark table and the global strings of validation.
#pragma once

namespace quarvel {

void ReleaseHarnessGlobals();

}  // namespace quarvel
