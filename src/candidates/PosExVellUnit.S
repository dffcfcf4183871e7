/* The Vell family: hunt for the last character ch of SubStr four bytes at a
   time. Each 32-bit word of S is XORed with ch in all four bytes, and the
   carry-free zero-byte test (y - 0x01010101) & ~y & 0x80808080 flags the
   equal bytes; BSF finds the first one, which is always a true equality.
   A hit is confirmed with 16-bit (L = 2, 3) or 32-bit compares (L >= 4:
   the four bytes ending at the hit first, then words from the front). The
   members differ in how they treat the last bytes of S and in how they save
   the caller's registers.

   Entry: a value that is -1 for a null SubStr and one less again for a null
   S is ORed with Offset - 1; a negative result returns 0, for every Offset
   below 1 (Offset - 1 is formed in 64 bits). Fit test: Offset - 1 + L > N
   returns 0, then L = 0 returns 0. No byte beyond byte N of S is read, nor
   the terminator; the end-of-scan word of _6 and _8 is bytes N-3 .. N and
   reaches back into the length field when N < 4.

   Arguments (System V): rdi SubStr, rsi S, edx Offset; result in eax.

   Register map (the whole routine):
     ebx  pattern word: ch in each of its four bytes (bl is ch)
     rbp  last-byte address: the address of byte N
     r12  pattern end: the address just past SubStr's last character
     r13  -L, the index of SubStr's first byte from the pattern end
     rdi  scan position p as an address; the hit h during verification
     eax  the word under test; ecx its zero-byte flags
     rcx  front-word index during verification
     [rsp + BASE_SLOT]  base: the address of byte 1 minus one
   rbx, rbp, r12 and r13 are the caller's and are saved with the base in
   five stack slots. */

#include "candidates/Placement.inc"

    .set ONES, 0x01010101           # subtracted from every byte at once
    .set HIGHS, 0x80808080          # the high bit of every byte
    .set SLOT, 8
    .set FRAME_SLOTS, 5             # rbx, rbp, r12, r13 and the base
    .set BASE_SLOT, 0 * SLOT
    .set R13_SLOT, 1 * SLOT
    .set R12_SLOT, 2 * SLOT
    .set RBP_SLOT, 3 * SLOT
    .set RBX_SLOT, 4 * SLOT

/* The zero-byte test on the word in eax against the pattern word:
   leaves the flags in ecx (zero flag set when no byte equals ch). */
.macro FLAG_EQUAL_BYTES
    xor eax, ebx                    # y: a zero byte wherever the text byte equals ch
    lea ecx, [rax - ONES]           # y - 0x01010101: a zero byte turns into 0xFF
    not eax
    and ecx, eax                    # & ~y drops the bytes of y that were 0x80 or more
    and ecx, HIGHS                  # the lowest high bit left marks a true equality
.endm

/* One routine of the family. save_style "push" saves with pushes and pops,
   "moves" with one stack adjustment and plain stores and loads; end_style
   "word" ends the scan with a word test of the last four bytes, "bytes" with
   single bytes. The stack layout is the same either way. */
.macro VELL_ROUTINE save_style, end_style
    .ifc \save_style, push
    push rbx
    push rbp
    push r12
    push r13
    lea rax, [rsi - 1]
    push rax                        # base
    .else
    sub rsp, FRAME_SLOTS * SLOT
    mov [rsp + RBX_SLOT], rbx
    mov [rsp + RBP_SLOT], rbp
    mov [rsp + R12_SLOT], r12
    mov [rsp + R13_SLOT], r13
    lea rax, [rsi - 1]
    mov [rsp + BASE_SLOT], rax      # base
    .endif

    # Entry test: null SubStr, null S and Offset < 1 in one sign test.
    cmp rdi, 1
    sbb rax, rax                    # -1 when SubStr is null
    cmp rsi, 1
    sbb rax, 0                      # one less again when S is null
    movsxd rcx, edx
    dec rcx                         # Offset - 1 in 64 bits: the smallest Offset cannot wrap to positive
    or rax, rcx
    js .Lreturn_zero\@

    # Fit test: Offset - 1 + L > N means no candidate fits. Both terms are
    # below 2^31, so their 32-bit sum never wraps and an unsigned compare
    # also rejects sums beyond the largest signed value.
    mov r13d, [rdi + LENGTH_FIELD]  # L
    mov ebp, [rsi + LENGTH_FIELD]   # N
    mov eax, ecx
    add eax, r13d                   # q = Offset + L - 1, the last byte of the first candidate
    cmp eax, ebp
    ja .Lreturn_zero\@
    test r13d, r13d
    jz .Lreturn_zero\@              # a non-null SubStr of length 0

    # Working values: pattern end, -L, last-byte address, p = q, pattern word.
    lea r12, [rdi + r13]
    neg r13
    lea rbp, [rsi + rbp - 1]
    lea rdi, [rsi + rax - 1]
    movzx ebx, byte ptr [r12 - 1]   # ch
    mov bh, bl
    mov eax, ebx
    shl eax, 16
    or ebx, eax                     # ch in all four bytes
    jmp .Lscan_check\@

    # Word scan over the bytes p .. p+3 while they end before byte N.
.Lhunt_word\@:
    mov eax, [rdi]
    FLAG_EQUAL_BYTES
    jnz .Lhit_in_word\@
    add rdi, 4
.Lscan_check\@:
    lea rax, [rdi + 3]
    cmp rax, rbp
    jb .Lhunt_word\@
    jmp .Lend_of_scan\@

.Lhit_in_word\@:
    bsf ecx, ecx                    # 8 * index of the first equal byte + 7
    shr ecx, 3                      # its index b in the word
    add rdi, rcx                    # h = p + b

    # Verification of the hit h: the candidate starts at h - L + 1.
.Lverify_hit\@:
    cmp r13, -4
    jle .Lverify_long\@
    cmp r13, -1
    je .Lreturn_position\@          # L = 1: the hit is the match
    movzx eax, word ptr [r12 + r13] # SubStr bytes 1-2; for L = 3 byte 3 is the hit
    cmp ax, [rdi + r13 + 1]         # text bytes i, i+1
    je .Lreturn_position\@
.Lhit_failed\@:
    inc rdi                         # resume right after the hit, unaligned
    jmp .Lscan_check\@

.Lverify_long\@:
    mov eax, [r12 - 4]              # SubStr bytes L-3 .. L
    cmp eax, [rdi - 3]              # text bytes h-3 .. h
    jne .Lhit_failed\@
    mov rcx, r13
.Lverify_front_word\@:
    add rcx, 4                      # the front word [rcx - 4, rcx) from the pattern end
    jns .Lreturn_position\@         # it would reach byte L: the last four covered the rest
    mov eax, [r12 + rcx - 4]
    cmp eax, [rdi + rcx - 3]        # the text byte of pattern index x lies at h + 1 + x
    je .Lverify_front_word\@
    jmp .Lhit_failed\@

.Lend_of_scan\@:
    .ifc \end_style, word
    # End of scan: the last four bytes of S as one word. For N < 4 it starts
    # in the length field; bytes before p are never taken as hits.
    mov eax, [rbp - 3]
    FLAG_EQUAL_BYTES
    jz .Lreturn_zero\@
    # Bytes p, p+1 and p+2 while they lie in S.
    .rept 3
    cmp rdi, rbp
    ja .Lreturn_zero\@
    cmp [rdi], bl
    je .Lverify_hit\@
    inc rdi
    .endr
    # p + 3 = N: the word test proved byte N equal to ch.
    cmp rdi, rbp
    je .Lverify_hit\@
    .else
    # End of scan: the remaining bytes one by one up to byte N.
.Lhunt_byte\@:
    cmp rdi, rbp
    ja .Lreturn_zero\@
    cmp [rdi], bl
    je .Lverify_hit\@
    inc rdi
    jmp .Lhunt_byte\@
    .endif

.Lreturn_zero\@:
    xor eax, eax
    jmp .Lrestore\@
.Lreturn_position\@:
    lea rax, [rdi + r13 + 1]        # the candidate's first byte
    sub rax, [rsp + BASE_SLOT]      # minus the base: its position
.Lrestore\@:
    .ifc \save_style, push
    pop rcx                         # the base
    pop r13
    pop r12
    pop rbp
    pop rbx
    .else
    mov r13, [rsp + R13_SLOT]
    mov r12, [rsp + R12_SLOT]
    mov rbp, [rsp + RBP_SLOT]
    mov rbx, [rsp + RBX_SLOT]
    add rsp, FRAME_SLOTS * SLOT
    .endif
    ret
.endm

/* PosEx_Vell_IA32_6: registers pushed and popped; the scan ends with a word
   test of the last four bytes, then at most three single bytes, the fourth
   inferred. */
.macro VELL_IA32_6
    VELL_ROUTINE push, word
.endm

/* PosEx_Vell_IA32_7: registers pushed and popped; the scan ends byte by byte. */
.macro VELL_IA32_7
    VELL_ROUTINE push, bytes
.endm

/* PosEx_Vell_IA32_8: as PosEx_Vell_IA32_6, with the registers and the base
   kept in five stack slots reserved by one adjustment. */
.macro VELL_IA32_8
    VELL_ROUTINE moves, word
.endm

PLACED_COPIES VELL_IA32_6, PosEx_Vell_IA32_6
PLACED_COPIES VELL_IA32_7, PosEx_Vell_IA32_7
PLACED_COPIES VELL_IA32_8, PosEx_Vell_IA32_8
