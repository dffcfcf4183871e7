/*
 * Defines the storage for the test strings, one set per thread.
 */
#include "harness/ValidationGlobals.h"

namespace quarvel {

thread_local SharedString SubGlobal;
thread_local SharedString SGlobal;
thread_local SharedString GlobalStr;

}  // namespace quarvel
