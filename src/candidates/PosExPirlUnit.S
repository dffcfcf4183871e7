/* The Pirl family's hand-written scalar members. Both hunt for the first
   character of SubStr from byte Offset onwards and confirm a hit by
   comparing SubStr backwards, from its last character down to its second;
   a failed hit resumes the hunt at the byte after it.

   PosEx_Pirl_IA32_1 leaves the hunt to REPNE SCASB over the counted start
   positions and reads nothing of S but bytes Offset..N.

   PosEx_Pirl_IA32_2 hunts in aligned words: a jump table, one per copy,
   picks the first read by the current address modulo 4 (the word that
   begins 0 or 1 byte earlier, a 16-bit unit or a single byte), then aligned
   32-bit words follow. A negative index counts up to zero at the end
   address, just past the last start position.

   The two share the null test and the backward comparison (the macros
   below, with each member's registers); their hunts, the start-position
   arithmetic before them and the resumption after a failed hit have
   nothing in common, and their entry checks run in different orders.

   Arguments (System V): rdi SubStr, rsi S, edx Offset; result in eax. */

#include "candidates/Placement.inc"

    .set BYTE2_MASK, 0x00FF0000
    .set BYTE3_MASK, 0xFF000000
    .set WORD_SIZE, 4               # bytes per aligned word of the hunt
    .set QUAD, 8                    # bytes per jump-table entry

/* Both members: a null SubStr or S gives 0 (jumps to zero); both present
   falls through. Uses rax. */
.macro PIRL_NULL_STRINGS zero
    mov rax, rdi
    and rax, rsi
    jnz .Lboth_present\@            # a non-zero AND: neither address is null
    test rdi, rdi
    jz \zero
    test rsi, rsi
    jz \zero
.Lboth_present\@:
.endm

/* Both members: the hit's bytes I = L - 1 .. 1 against SubStr[I] (r10d L),
   the first character matched already. SubStr[I] lies at [sub + index],
   the hit's byte I at [hit + index + offset]; byte/byte8 carry the SubStr
   byte. Falls through when every byte matched; jumps to matched for L = 1
   and to failed on the first mismatch. */
.macro PIRL_VERIFY_BACKWARDS sub, hit, offset, index, index32, byte, byte8, matched, failed
    mov \index32, r10d
    dec \index32
    jz \matched                     # L = 1: the first character is all of SubStr
.Lverify_byte\@:
    movzx \byte, byte ptr [\sub + \index]
    cmp \byte8, [\hit + \index \offset]
    jne \failed
    dec \index32
    jnz .Lverify_byte\@
.endm

/* PosEx_Pirl_IA32_1: REPNE SCASB hunt.

   Register map:
     r8   SubStr                    r9   S, the address of byte 1
     edx  Offset; a SubStr byte during verification
     ecx  N, then the remaining count of start positions (rcx for SCASB)
     al   the first character (SCASB's comparand)
     rdi  SCASB's cursor: the byte after the last one compared
     r10d L                         r11  verification index I, L - 1 .. 1 */
.macro PIRL_IA32_1
    # Offset 0 gives 0; then null strings.
    test edx, edx
    jz .Lreturn_zero\@
    PIRL_NULL_STRINGS .Lreturn_zero\@

    # An empty S, or Offset > N as unsigned numbers (every negative Offset too), gives 0.
    mov ecx, [rsi + LENGTH_FIELD]   # N
    test ecx, ecx
    jz .Lreturn_zero\@
    cmp edx, ecx
    ja .Lreturn_zero\@

    # count = N - Offset + 2 - L start positions; none gives 0.
    mov r10d, [rdi + LENGTH_FIELD]  # L
    test r10d, r10d
    jz .Lreturn_zero\@
    sub ecx, edx                    # N - Offset, 0 .. N - 1 as 1 <= Offset <= N
    sub ecx, r10d                   # - L first: + 2 first would overflow for N = 2^31 - 1
    add ecx, 2
    jle .Lreturn_zero\@

    # SCASB takes its cursor in rdi, its count in rcx and its byte in al;
    # the direction flag is clear by the ABI, so it steps forwards.
    # rcx already holds the count: the 32-bit subtraction cleared its upper half.
    mov r8, rdi                     # SubStr leaves SCASB's cursor register
    mov r9, rsi                     # byte 1, kept for the result
    mov edx, edx                    # the upper half of rdx is undefined on entry
    lea rdi, [rsi + rdx - 1]        # address of byte Offset
    movzx eax, byte ptr [r8]        # the first character

.Lhunt\@:
    repne scasb                     # stops just after the first byte equal to al, or when rcx is 0
    jne .Lreturn_zero\@             # ZF clear: the count ran out without an equal byte

    # Hit at rdi - 1: compare SubStr[I] with the hit's byte I, I = L - 1 .. 1.
    PIRL_VERIFY_BACKWARDS r8, rdi, -1, r11, r11d, edx, dl, .Lreturn_position\@, .Lverify_failed\@

.Lreturn_position\@:
    mov rax, rdi
    sub rax, r9                     # (hit + 1) - byte 1 is the hit's 1-based position
    ret

    # The scan goes on from the byte after the hit with the count it left.
.Lverify_failed\@:
    test rcx, rcx
    jnz .Lhunt\@
.Lreturn_zero\@:
    xor eax, eax
    ret
.endm

/* PosEx_Pirl_IA32_2: aligned words through a four-entry jump table.

   Register map:
     rdi  SubStr                    rsi  S, the address of byte 1
     r8   end: the address of byte N - L + 2, just past the last start position
     rdx  index, negative while start positions remain; the current
          address is end + index (kept sign-extended to 64 bits)
     eax  the first character in all four bytes (al the character itself)
     ecx  N; the word read; the verification index I, L - 1 .. 1
     r9   the table's address; a SubStr byte during verification
     r10d L                         r11  the current address, then the hit's

   The table lies in read-only data after relocation: its entries are
   absolute addresses of this copy's handlers, which a position-independent
   program may not keep in its text. */
.macro PIRL_IA32_2
    # Null strings give 0.
    PIRL_NULL_STRINGS .Lreturn_zero\@

    # Offset 0, Offset > N as unsigned numbers (every negative Offset, and
    # every Offset when N is 0), or L = 0 gives 0.
    test edx, edx
    jz .Lreturn_zero\@
    mov ecx, [rsi + LENGTH_FIELD]   # N
    cmp edx, ecx
    ja .Lreturn_zero\@
    mov r10d, [rdi + LENGTH_FIELD]  # L
    test r10d, r10d
    jz .Lreturn_zero\@

    # The pattern word: the first character in all four bytes.
    movzx eax, byte ptr [rdi]
    mov ah, al                      # into the second byte
    mov r9d, eax
    shl r9d, 16
    or eax, r9d                     # the 16-bit value into the upper half

    # end = address of byte N - L + 2; index = (Offset - 1) - (N - L + 1).
    # Neither overflows 32 bits: 1 <= Offset <= N and L >= 1.
    sub ecx, r10d
    inc ecx                         # N - L + 1, the last start position
    movsxd r8, ecx
    add r8, rsi                     # end = byte 1 + (N - L + 1)
    dec edx                         # Offset - 1
    sub edx, ecx                    # index
    jns .Lreturn_zero\@             # index >= 0: no start position remains
    movsxd rdx, edx                 # the index as a 64-bit displacement from end

    # The table entry for the current address modulo 4.
.Ldispatch\@:
    lea r11, [r8 + rdx]             # the current address
    mov ecx, r11d
    and ecx, WORD_SIZE - 1          # its residue modulo 4 selects the entry
    lea r9, [rip + .Lhandlers\@]    # this copy's own table
    jmp qword ptr [r9 + rcx * QUAD]

    # A multiple of 4: the four bytes of the aligned word, in address order.
.Lhunt_aligned\@:
    mov ecx, [r8 + rdx]
    xor ecx, eax                    # bytes equal to the first character become 0
    test cl, cl
    jz .Lverify\@
    test ch, ch
    jz .Lhit_at_1\@
    test ecx, BYTE2_MASK
    jz .Lhit_at_2\@
    test ecx, BYTE3_MASK
    jz .Lhit_at_3\@
    add rdx, WORD_SIZE
    js .Lhunt_aligned\@
    jmp .Lreturn_zero\@

    # One past a multiple of 4: bytes 1 to 3 of the word that begins a byte earlier.
.Lhunt_from_byte1\@:
    mov ecx, [r8 + rdx - 1]
    xor ecx, eax
    test ch, ch
    jz .Lverify\@
    test ecx, BYTE2_MASK
    jz .Lhit_at_1\@
    test ecx, BYTE3_MASK
    jz .Lhit_at_2\@
    add rdx, 3
    js .Lhunt_aligned\@
    jmp .Lreturn_zero\@

    # Two past: both bytes of the aligned 16-bit unit, compared with the character.
.Lhunt_from_byte2\@:
    movzx ecx, word ptr [r8 + rdx]
    cmp cl, al
    je .Lverify\@
    cmp ch, al
    je .Lhit_at_1\@
    add rdx, 2
    js .Lhunt_aligned\@
    jmp .Lreturn_zero\@

    # Three past: the single byte.
.Lhunt_from_byte3\@:
    cmp [r8 + rdx], al
    je .Lverify\@
    add rdx, 1
    js .Lhunt_aligned\@
    jmp .Lreturn_zero\@

    # A hit k bytes past the current address counts only while the index
    # stays negative; a later one would lie beyond the last start too.
.Lhit_at_3\@:
    add rdx, 3
    jmp .Ladmit_hit\@
.Lhit_at_2\@:
    add rdx, 2
    jmp .Ladmit_hit\@
.Lhit_at_1\@:
    add rdx, 1
.Ladmit_hit\@:
    jns .Lreturn_zero\@

    # Hit at end + index: compare SubStr[I] with the hit's byte I, I = L - 1 .. 1.
.Lverify\@:
    lea r11, [r8 + rdx]             # the hit's address
    PIRL_VERIFY_BACKWARDS rdi, r11, +0, rcx, ecx, r9d, r9b, .Lreturn_position\@, .Lverify_failed\@

.Lreturn_position\@:
    lea rax, [r11 + 1]
    sub rax, rsi                    # hit - byte 1 + 1
    ret

    # The hunt goes on at the next byte, which may be unaligned.
.Lverify_failed\@:
    add rdx, 1
    js .Ldispatch\@
.Lreturn_zero\@:
    xor eax, eax
    ret

    .pushsection .data.rel.ro, "aw", @progbits
    .p2align 3
.Lhandlers\@:
    .quad .Lhunt_aligned\@
    .quad .Lhunt_from_byte1\@
    .quad .Lhunt_from_byte2\@
    .quad .Lhunt_from_byte3\@
    .popsection
.endm

PLACED_COPIES PIRL_IA32_1, PosEx_Pirl_IA32_1
PLACED_COPIES PIRL_IA32_2, PosEx_Pirl_IA32_2
