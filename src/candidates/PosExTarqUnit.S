/* The Tarq family, hand-written members: hunt for the LAST character ch of
   SubStr, scanning S in byte pairs (j, j + 1) from the first probe
   q = Offset + L - 1 upwards with an unrolled loop and one bound test per
   group; a hit h is confirmed by comparing SubStr from its first character
   forwards against the candidate ending at h, 16 bits at a time.

   A pair is examined while its first byte lies within S, so its second
   byte may be the terminator (byte N + 1) and nothing beyond it is read.
   A hit on the terminator can pass verification only when SubStr ends in a
   zero byte; that candidate would reach past S, so the result is then 0.

   Arguments (System V): rdi SubStr, rsi Str, edx Offset; result in eax.

   Register map after the shared entry and setup (both routines):
     rax  scan address: first byte of the current pair
     rcx  end: address of byte N + 1, the terminator
     dl   ch, the last character of SubStr
     rdi  address of SubStr's last character
     rsi  correction: minus the address of byte L of Str, so that a hit
          address h gives the position h + 1 + rsi = h - L + 1
     r9   -(L - 1), sign-extended: verification index to SubStr's start
     r10  running verification index
     r11  scratch: a 16-bit unit of SubStr, a group's bound address */

#include "candidates/Placement.inc"

    .set PAIR_BYTES, 2              # bytes per examined pair
    .set UNIT_BYTES, 2              # bytes per verification compare
    .set LAST_UNIT, -UNIT_BYTES     # index from which one unit covers the rest


/* Entry checks and setup, identical for both routines. Every check returns
   0 through \return_zero before any character is read. */
.macro TARQ_ENTRY_AND_SETUP return_zero
    # Null tests: SubStr first, then Str.
    test rdi, rdi
    jz \return_zero
    test rsi, rsi
    jz \return_zero

    # Offset - 1: the subtraction's flags make "less" exact for Offset < 1,
    # the smallest 32-bit value included. rdx then holds Offset - 1 >= 0.
    sub edx, 1
    jl \return_zero

    # Fit test: N - (Offset - 1) < L, signed; both terms are non-negative,
    # so the subtraction cannot overflow. Then L <= 0 gives 0.
    mov ecx, [rsi + LENGTH_FIELD]   # N, zero-extended into rcx
    mov r9d, [rdi + LENGTH_FIELD]   # L
    mov eax, ecx
    sub eax, edx
    cmp eax, r9d
    jl \return_zero
    test r9d, r9d
    jle \return_zero

    # Setup of the working values.
    add rcx, rsi                    # end = address of byte N + 1
    sub r9d, 1
    neg r9                          # -(L - 1) as a 64-bit index
    sub rdi, r9                     # address of SubStr's last character
    lea rax, [rsi + rdx]            # address of byte Offset
    sub rax, r9                     # + L - 1: the first probe q
    sub rsi, r9                     # address of byte L of Str
    neg rsi                         # correction
    mov dl, [rdi]                   # ch
.endm

/* PosEx_Tarq_IA32_3 and PosEx_Tarq_IA32_4 from one body. Both examine the
   first pair alone, then groups of `pairs` pairs while a group's last pair
   begins at or before byte N, then single pairs.

   two_loops = 1 (IA32_3, four pairs a group): a hit on the first byte of a
   pair and one on the second byte have their own verification loop, rax
   staying on the pair's first byte; only the second-byte loop applies the
   terminator test. After a failed first-byte hit the second byte of the
   same pair comes next; the scan then goes on with the following pair.

   two_loops = 0 (IA32_4, two pairs a group): a hit on the first byte of a
   pair is taken as the second byte of the pair one byte earlier (rax steps
   back by one), so one verification loop, with the terminator test, serves
   every hit. After a failed verification the pairs are formed afresh from
   the byte after the hit.

   Every hunt jumps to .Lhit_pairK_first or .Lhit_pairK_second for a hit on
   the first or second byte of pair K of the current group; the hit code
   moves rax to the pair the verification expects. */
.macro TARQ_PAIR_HUNT pairs, two_loops
    TARQ_ENTRY_AND_SETUP .Lreturn_zero\@

    # The first pair (q, q + 1) by itself.
    cmp [rax], dl
    je .Lhit_pair0_first\@
    cmp [rax + 1], dl
    je .Lhit_pair0_second\@

    # Groups of pairs from the next pair on; failed hits come back here.
.Lnext_pair\@:
    add rax, PAIR_BYTES
    lea r11, [rax + PAIR_BYTES * (\pairs - 1)]
    cmp r11, rcx
    jae .Lsingle_pair_test\@        # the group's last pair would begin beyond byte N

.Lhunt_group\@:
    cmp [rax], dl
    je .Lhit_pair0_first\@
    cmp [rax + 1], dl
    je .Lhit_pair0_second\@
    cmp [rax + 2], dl
    je .Lhit_pair1_first\@
    cmp [rax + 3], dl
    je .Lhit_pair1_second\@
.if \pairs == 4
    cmp [rax + 4], dl
    je .Lhit_pair2_first\@
    cmp [rax + 5], dl
    je .Lhit_pair2_second\@
    cmp [rax + 6], dl
    je .Lhit_pair3_first\@
    cmp [rax + 7], dl
    je .Lhit_pair3_second\@
.endif
    add rax, PAIR_BYTES * \pairs
    lea r11, [rax + PAIR_BYTES * (\pairs - 1)]
    cmp r11, rcx
    jb .Lhunt_group\@

    # The remaining pairs one at a time, while the first byte is within S.
.Lsingle_pair_test\@:
    cmp rax, rcx
    jae .Lreturn_zero\@
.Lhunt_single_pair\@:
    cmp [rax], dl
    je .Lhit_pair0_first\@
    cmp [rax + 1], dl
    je .Lhit_pair0_second\@
    add rax, PAIR_BYTES
    cmp rax, rcx
    jb .Lhunt_single_pair\@
    jmp .Lreturn_zero\@

.if \two_loops
    # Hit on the first byte of pair k of a group: move rax to that pair
    # (each label adds one more pair on its way down).
.Lhit_pair3_first\@:
    add rax, PAIR_BYTES
.Lhit_pair2_first\@:
    add rax, PAIR_BYTES
.Lhit_pair1_first\@:
    add rax, PAIR_BYTES
.Lhit_pair0_first\@:

    # Verify the candidate ending at h = rax, two 16-bit units per step.
    mov r10, r9
    test r10, r10
    jz .Lreturn_position\@          # L = 1: the hit is the whole match
.Lverify_first_units\@:
    movzx r11d, word ptr [rdi + r10]
    cmp r11w, [rax + r10]
    jne .Lfirst_failed\@
    cmp r10, LAST_UNIT
    jge .Lreturn_position\@         # this unit reached byte L - 1
    movzx r11d, word ptr [rdi + r10 + UNIT_BYTES]
    cmp r11w, [rax + r10 + UNIT_BYTES]
    jne .Lfirst_failed\@
    add r10, 2 * UNIT_BYTES
    js .Lverify_first_units\@
    jmp .Lreturn_position\@

    # The second byte of the same pair is examined next.
.Lfirst_failed\@:
    cmp [rax + 1], dl
    jne .Lnext_pair\@
    jmp .Lhit_pair0_second\@

    # Hit on the second byte of pair k of a group: move rax to that pair.
.Lhit_pair3_second\@:
    add rax, PAIR_BYTES
.Lhit_pair2_second\@:
    add rax, PAIR_BYTES
.Lhit_pair1_second\@:
    add rax, PAIR_BYTES
.else
    # Set rax to one byte before the hit, so that h = rax + 1:
    # pair 1 second byte +2, pair 1 first byte +1, pair 0 first byte -1.
.Lhit_pair1_second\@:
    add rax, 1
.Lhit_pair1_first\@:
    add rax, 2
.Lhit_pair0_first\@:
    sub rax, 1
.endif

    # Verify the candidate ending at h = rax + 1, two 16-bit units per
    # step; a failure goes on with the pairs from h + 1 = rax + 2.
.Lhit_pair0_second\@:
    mov r10, r9
    test r10, r10
    jz .Lsecond_matched\@           # L = 1: the hit is the whole match
.Lverify_second_units\@:
    movzx r11d, word ptr [rdi + r10]
    cmp r11w, [rax + r10 + 1]
    jne .Lnext_pair\@
    cmp r10, LAST_UNIT
    jge .Lsecond_matched\@          # this unit reached byte L - 1
    movzx r11d, word ptr [rdi + r10 + UNIT_BYTES]
    cmp r11w, [rax + r10 + UNIT_BYTES + 1]
    jne .Lnext_pair\@
    add r10, 2 * UNIT_BYTES
    js .Lverify_second_units\@
.Lsecond_matched\@:
    add rax, 1                      # rax = h
    cmp rax, rcx
    jae .Lreturn_zero\@             # the match would end on the terminator

.Lreturn_position\@:
    lea eax, [rax + rsi + 1]        # h - L + 1
    ret
.Lreturn_zero\@:
    xor eax, eax
    ret
.endm

.macro TARQ_IA32_3
    TARQ_PAIR_HUNT 4, 1
.endm

.macro TARQ_IA32_4
    TARQ_PAIR_HUNT 2, 0
.endm

PLACED_COPIES TARQ_IA32_3, PosEx_Tarq_IA32_3
PLACED_COPIES TARQ_IA32_4, PosEx_Tarq_IA32_4
