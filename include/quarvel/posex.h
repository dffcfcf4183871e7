/*
 * quarvel/posex.h - what a PosEx candidate receives and must return.
 *
 * Quarvel checks and times implementations of one routine, PosEx: find a
 * pattern in a byte string, starting the search at a 1-based position. You
 * write the routine in C (or anything that produces a plain C function),
 * build it as a shared library, and hand it to the terminal program:
 *
 *     cc -O2 -shared -fPIC -I/usr/local/include -o naive.so naive.c
 *     quarvel-cli validate --candidate ./naive.so
 *     quarvel-cli bench --candidate ./naive.so
 *
 * "--candidate FILE.so:NAME" picks another exported function than PosEx.
 * Each candidate runs in a process of its own: if it crashes, hangs or exits,
 * it is reported as Failed and the program goes on.
 *
 * THE FUNCTION
 *
 *     int32_t PosEx(QuarvelCountedString SubStr, QuarvelCountedString S,
 *                   int32_t Offset);
 *
 * returns the 1-based position of the first occurrence of the pattern SubStr
 * in the text S that begins at or after position Offset, or 0 when there is
 * none. With n the length of SubStr and m the length of S:
 *
 *   - Offset < 1 (0 or negative) gives 0, even where SubStr occurs in S;
 *   - an empty SubStr or an empty S gives 0;
 *   - otherwise the result is the smallest I with Offset <= I <= m - n + 1 and
 *     S[I..I+n-1] equal to SubStr[1..n], counting characters from 1; 0 when
 *     there is none (so 0 when n > m and whenever Offset > m - n + 1);
 *   - an occurrence that begins before Offset does not count, even if it
 *     reaches past Offset;
 *   - characters are bytes compared exactly: no case folding, no locale, all
 *     256 values ordinary, the byte 0 included.
 *
 * The result is always 0 or a position between Offset and m - n + 1. Offset
 * may be any 32-bit value, up to INT32_MAX: keep index arithmetic from
 * wrapping.
 *
 * THE COUNTED STRING
 *
 * A string arrives as a pointer to its first character, or NULL for the empty
 * string. In front of the characters lies an 8-byte header; after them, one
 * more byte (byte offsets relative to the pointer):
 *
 *     -8 .. -5   int32_t  reference count (-1 for a constant string); never
 *                         read it to decide anything, never write it
 *     -4 .. -1   int32_t  length: the number of characters, 0 or more
 *      0 .. m-1  bytes    the characters
 *      m         byte     the terminator position: zero in most strings, but
 *                         NOT always (do not let it decide the result)
 *
 * Only the length field says how long the string is. A non-NULL pointer whose
 * length field is 0 is an empty string, even though the bytes that follow may
 * still look like characters. The same pointer may be passed as both SubStr
 * and S. quarvel_length() below reads the length field.
 *
 * WHICH BYTES YOU MAY READ
 *
 *   - the 8 header bytes, the characters and the terminator position;
 *   - beyond those, only bytes inside a naturally aligned block of 16 bytes
 *     (a block starting at an address that is a multiple of 16) that holds
 *     at least one byte of the header, the characters or the terminator
 *     position. Such a block never crosses into another memory page, so a
 *     vector load that stays inside these blocks cannot fault. Bytes read
 *     this way are garbage: they must not change the result.
 *
 * Nothing else: in particular nothing further in front of the header (the
 * test bench puts an inaccessible page right before a pattern's header) and
 * nothing after the 16-byte block that holds the terminator position (the
 * next page may be inaccessible). An unaligned 32-byte load is fine only
 * when every one of its bytes lies in such blocks.
 *
 * Never write to either string: some of them lie in read-only memory.
 *
 * CALLING CONVENTION
 *
 * A plain C function following the System V AMD64 ABI of Linux on x86-64:
 * SubStr in rdi, S in rsi, Offset in edx (the upper half of rdx is undefined:
 * extend Offset yourself before using it in an address), the result in eax.
 * Preserve rbx, rbp, r12-r15 and rsp, leave the direction flag clear and the
 * x87 and SSE control words as you found them. A routine using 256-bit
 * registers should end with vzeroupper, as compilers do.
 *
 * The function must be exported with default visibility (QUARVEL_POSEX_EXPORT
 * below) and must depend on nothing but its three arguments: it is called
 * many times, from one thread, and keeps no state between calls.
 *
 * OPTIONAL: DECLINING TO RUN
 *
 * A candidate that needs a processor feature may export, next to the
 * function NAME, a function NAME_SkipReason (for PosEx: PosEx_SkipReason):
 *
 *     const char *PosEx_SkipReason(void);
 *
 * It is called once after the library is loaded, before the candidate runs.
 * NULL means "run me"; a short text such as "needs AVX2" makes the program
 * list the candidate as "skipped: needs AVX2" instead of running it. Such a
 * library should keep the instructions it needs out of code that runs at
 * load time (compile only the candidate with the feature, for instance with
 * __attribute__((target("avx2")))).
 */
#ifndef QUARVEL_POSEX_H
#define QUARVEL_POSEX_H

#include <stdint.h>
#include <string.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Pointer to the first character of a counted string, or NULL (empty). */
typedef const char *QuarvelCountedString;

/* The type of every candidate. */
typedef int32_t (*QuarvelPosExFunction)(QuarvelCountedString SubStr, QuarvelCountedString S, int32_t Offset);

/* The type of the optional NAME_SkipReason function. */
typedef const char *(*QuarvelSkipReasonFunction)(void);

/* The default name the program looks up, and the suffix of the optional
   skip-reason function. */
#define QUARVEL_POSEX_DEFAULT_SYMBOL "PosEx"
#define QUARVEL_SKIP_REASON_SUFFIX "_SkipReason"

/* Put this in front of the candidate's definition so that it is exported
   even when the library is built with -fvisibility=hidden. */
#ifdef __cplusplus
#define QUARVEL_POSEX_EXPORT extern "C" __attribute__((visibility("default")))
#else
#define QUARVEL_POSEX_EXPORT __attribute__((visibility("default")))
#endif

/* The length field of a counted string; 0 for NULL. Read with memcpy, which
   compiles to one load, so that no alignment or aliasing rule is touched. */
static inline int32_t quarvel_length(QuarvelCountedString s) {
  int32_t length;
  if (s == NULL) return 0;
  memcpy(&length, s - 4, sizeof length);
  return length;
}

#ifdef __cplusplus
}
#endif

#endif /* QUARVEL_POSEX_H */
