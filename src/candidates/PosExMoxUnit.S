/* The Mox family: the direct search. Every start position from Offset on is
   tried in turn by comparing its byte with the first character c of SubStr;
   a hit is confirmed by comparing the rest of SubStr backwards from its end.
   The scan counts down the start positions that are left; the result is
   recovered from that count as N - count - L + 2. No skipping, no calls.

   Entry steps of every member: 0 for a null SubStr, a null S, Offset <= 0,
   N = 0, L = 0, and when no start position is left; then the scan decides.
   Only the length fields, the characters of SubStr and the characters of S
   from byte Offset to byte N are read; never the terminator.

   Register map of every member:
     rdi  SubStr                 rsi  position: address of the current start
     ecx  count: start positions left, the current one included
     r8d  N                      r9d  L
     r10  verification index: from L down towards 0, an offset from both
          the start of SubStr and the position
     al   c in _1 (read anew at every position) and in _3 (kept; eax or
          ax hold a compared word or unit during a verification, after
          which c is read again); a compared byte of SubStr in _1 and _2
     dl   c in _2, read once
   Arguments (System V): rdi SubStr, rsi S, edx Offset; result in eax. */

#include "candidates/Placement.inc"

    .set WORD_BYTES, 4              # one 32-bit verification step
    .set UNIT_BYTES, 2              # one 16-bit verification step
    .set LAST_ODD_UNIT, 1           # odd L: the last unit holds bytes 2 and 3

/* Entry steps shared by the three members. Leaves count in ecx, N in r8d, L
   in r9d and the address of byte Offset of S in rsi, or goes to
   return_zero. */
.macro MOX_ENTRY_STEPS return_zero
    mov edx, edx                    # the upper half of rdx is undefined on entry
    test rdi, rdi
    jz \return_zero
    test rsi, rsi
    jz \return_zero
    test edx, edx
    jle \return_zero                # Offset <= 0
    mov r8d, [rsi + LENGTH_FIELD]   # N
    test r8d, r8d
    jz \return_zero
    mov r9d, [rdi + LENGTH_FIELD]   # L
    test r9d, r9d
    jz \return_zero

    # count = N - (Offset - 1) - L + 1, taken as (N - Offset) - (L - 2).
    # N - Offset cannot overflow (both are at least 1). The second
    # subtraction can, for an Offset near the largest 32-bit value and a
    # SubStr longer than S, but its flags still order the two operands as
    # signed numbers exactly, so jle catches every count <= 0, and a count
    # that passes is exact.
    mov ecx, r8d
    sub ecx, edx
    lea eax, [r9 - 2]
    sub ecx, eax
    jle \return_zero
    lea rsi, [rsi + rdx - 1]        # position of byte Offset
.endm

/* Result of a match: N - count - L + 2, the current start position. */
.macro MOX_RETURN_POSITION
    mov eax, r8d
    sub eax, ecx
    sub eax, r9d
    add eax, 2
    ret
.endm

/* The byte-wise members; first_char "anew" reads c from SubStr at every
   start position, "kept" reads it once before the scan into dl. A hit is
   verified one byte at a time from byte L down to byte 2, through al. */
.macro MOX_BYTES_ROUTINE first_char
    MOX_ENTRY_STEPS .Lreturn_zero\@
    .ifc \first_char, kept
    mov dl, [rdi]                   # c, read once
    .endif
    jmp .Lcompare_first\@

.Lnext_position\@:
    dec ecx
    jz .Lreturn_zero\@              # no start position left
    inc rsi
.Lcompare_first\@:
    .ifc \first_char, kept
    cmp dl, [rsi]
    .else
    mov al, [rdi]                   # c, read again for this position
    cmp al, [rsi]
    .endif
    jne .Lnext_position\@

    # Hit: bytes L, L - 1, ..., 2 from the end backwards.
    mov r10d, r9d
.Lverify_byte\@:
    dec r10d                        # offset of the next byte from the end
    jz .Lreturn_position\@          # bytes L..2 all equal (none for L = 1)
    mov al, [rdi + r10]
    cmp al, [rsi + r10]
    je .Lverify_byte\@
    jmp .Lnext_position\@

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    MOX_RETURN_POSITION
.endm

/* PosEx_Mox_IA32_1: c is read from SubStr anew at every start position. */
.macro MOX_IA32_1
    MOX_BYTES_ROUTINE anew
.endm

/* PosEx_Mox_IA32_2: as 1, with c read once before the scan and kept in dl. */
.macro MOX_IA32_2
    MOX_BYTES_ROUTINE kept
.endm

/* PosEx_Mox_IA32_3: c is read once into al; four scan loops, one per class
   of L, picked before the scan. A verification compares through eax or ax,
   so c is read again after each failed one. The loop for L divisible by 4
   keeps control only while first bytes match: at the first position whose
   first byte differs it hands the scan to the loop for L = 4k + 2, whose
   16-bit units from bytes L-1..L down to bytes 1..2 cover every byte of
   such an L as well. */
.macro MOX_IA32_3
    MOX_ENTRY_STEPS .Lreturn_zero\@
    mov al, [rdi]                   # c
    cmp r9d, 1
    je .Lsingle_compare\@
    test r9b, 1
    jnz .Lodd_units_compare\@
    test r9b, 2
    jnz .Lunits_compare\@

    # L divisible by 4: words L-3..L, L-7..L-4, ..., 1..4 (byte 1 again).
.Lwords_compare\@:
    cmp al, [rsi]
    jne .Lunits_next\@              # first byte differs: hand over to 16-bit units
    mov r10d, r9d
.Lverify_word\@:
    sub r10d, WORD_BYTES
    mov eax, [rdi + r10]
    cmp eax, [rsi + r10]
    jne .Lword_failed\@
    test r10d, r10d
    jnz .Lverify_word\@             # the word at offset 0 is the last
    jmp .Lreturn_position\@
.Lword_failed\@:
    mov al, [rdi]                   # c again: eax held a word
    dec ecx
    jz .Lreturn_zero\@              # no start position left
    inc rsi
    jmp .Lwords_compare\@

    # L = 4k + 2, and the rest of a scan handed over by the word loop:
    # units L-1..L, L-3..L-2, ..., 1..2.
.Lunits_next\@:
    dec ecx
    jz .Lreturn_zero\@              # no start position left
    inc rsi
.Lunits_compare\@:
    cmp al, [rsi]
    jne .Lunits_next\@
    mov r10d, r9d
.Lverify_unit\@:
    sub r10d, UNIT_BYTES
    mov ax, [rdi + r10]
    cmp ax, [rsi + r10]
    jne .Lunit_failed\@
    test r10d, r10d
    jnz .Lverify_unit\@             # the unit at offset 0 is the last
    jmp .Lreturn_position\@
.Lunit_failed\@:
    mov al, [rdi]                   # c again: ax held a unit
    jmp .Lunits_next\@

    # Odd L >= 3: units L-1..L, L-3..L-2, ..., 2..3; byte 1 matched already.
.Lodd_units_next\@:
    dec ecx
    jz .Lreturn_zero\@              # no start position left
    inc rsi
.Lodd_units_compare\@:
    cmp al, [rsi]
    jne .Lodd_units_next\@
    mov r10d, r9d
.Lverify_odd_unit\@:
    sub r10d, UNIT_BYTES
    mov ax, [rdi + r10]
    cmp ax, [rsi + r10]
    jne .Lodd_unit_failed\@
    cmp r10d, LAST_ODD_UNIT
    jne .Lverify_odd_unit\@
    jmp .Lreturn_position\@
.Lodd_unit_failed\@:
    mov al, [rdi]                   # c again: ax held a unit
    jmp .Lodd_units_next\@

    # L = 1: the first-byte comparison alone decides.
.Lsingle_compare\@:
    cmp al, [rsi]
    je .Lreturn_position\@
    dec ecx
    jz .Lreturn_zero\@              # no start position left
    inc rsi
    jmp .Lsingle_compare\@

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    MOX_RETURN_POSITION
.endm

PLACED_COPIES MOX_IA32_1, PosEx_Mox_IA32_1
PLACED_COPIES MOX_IA32_2, PosEx_Mox_IA32_2
PLACED_COPIES MOX_IA32_3, PosEx_Mox_IA32_3
