#include "harness/ValidationGlobals.h"

namespace quarvel {

SharedString SubGlobal;
SharedString SGlobal;
SharedString GlobalStr;

}  // namespace quarvel
