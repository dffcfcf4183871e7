// The harness's per-thread globals live in the program itself (the
// libraries are static and linked into executables only), so they use the
// local-exec model: an address is the thread pointer plus a constant. With
// the initial-exec model the linker rewrites the address computation into
// an instruction that leaves the flags alone, and the sanitizers' null
// check after it then reads stale flags and reports a null object.
#pragma once

#define QUARVEL_PROGRAM_TLS __attribute__((tls_model("local-exec")))
