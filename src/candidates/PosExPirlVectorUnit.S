/* The Pirl vector members: hunt for the first character c of SubStr one
   aligned block of S at a time (c in every byte of a vector register, one
   bytewise compare per block, its byte mask, a bit scan for the first hit),
   then confirm the hit backwards from SubStr's last character down to its
   second. A failed hit takes the next one from the same mask, shifted past
   it, without loading the block again.

   Entry steps shared by both members, each returning 0 before any vector
   instruction runs: S null, SubStr null, Offset 0, Offset > N unsigned
   (every negative Offset, and every Offset when N = 0), L 0.

   Loads: the first block is the aligned block that holds byte Offset (a
   character of S); every later block is loaded only while its base lies
   below end, the address just past the last start position, so it begins
   at or before the last character. No block reaches another page, and no
   hit at or beyond end yields a result: bytes past the string never count.

   Arguments (System V): rdi SubStr, rsi S, edx Offset; result in eax. */

#include "candidates/Placement.inc"

    .set MMX_BLOCK, 8               # bytes per block of PosEx_Pirl_SSE_1
    .set SSE2_BLOCK, 16             # bytes per block of PosEx_Pirl_SSE2_1

/* PosEx_Pirl_SSE_1: 8-byte blocks in the 64-bit multimedia registers, the
   pattern built by a 16-bit word shuffle, the mask by PMOVMSKB on a 64-bit
   register. The multimedia registers share the x87 register stack, so every
   exit after the pattern vector is built clears the multimedia state.

   Register map:
     rdi  SubStr                 rsi  S, the base for the result
     r8d  N, then N - L; after that the block mask of the current block
     r9   end = address of byte N - L + 2
     r10  block base (a multiple of 8)
     ecx  offset in block k, then the block offset of the hit (shift count in cl)
     rax  the pattern while built; the shifted mask; the hit address
     r11d L, then the verification index L - 1 down to 1
     edx  Offset; a byte of SubStr during verification
     mm0  pattern vector (c in all eight bytes)   mm1 block, then its compare */
.macro PIRL_SSE_1
    # Entry tests, in their fixed order.
    test rsi, rsi
    jz .Lreturn_zero\@
    mov r8d, [rsi + LENGTH_FIELD]   # N
    test rdi, rdi
    jz .Lreturn_zero\@
    test edx, edx
    jz .Lreturn_zero\@
    cmp edx, r8d
    ja .Lreturn_zero\@              # Offset > N as unsigned numbers
    mov r11d, [rdi + LENGTH_FIELD]  # L
    test r11d, r11d
    jz .Lreturn_zero\@

    # Pattern vector: c in both bytes of ax, word 0 copied into all four words.
    movzx eax, byte ptr [rdi]
    mov ah, al
    movd mm0, eax
    pshufw mm0, mm0, 0              # selector 0: word 0 into words 0..3

    # end, and the block that holds byte Offset.
    sub r8d, r11d                   # N - L: both in 0..2^31-1, so no overflow
    movsxd r9, r8d
    lea r9, [rsi + r9 + 1]          # end = S + N - L + 1
    mov edx, edx                    # Offset (1..N) zero-extended for the address
    lea rcx, [rsi + rdx - 1]        # address of byte Offset
    mov r10, rcx
    and r10, -MMX_BLOCK             # block base: the multiple of 8 at or below it
    and ecx, MMX_BLOCK - 1          # k
    movq mm1, [r10]
    pcmpeqb mm1, mm0                # bytes equal to c become 0xFF
    pmovmskb r8d, mm1               # block mask: bit j set when byte j is c

    # Next hit in the block at block offset k or later.
.Lhunt_mask\@:
    mov eax, r8d
    shr eax, cl                     # hits in front of offset k drop out
    test eax, eax                   # a shift by 0 leaves the flags as they were
    jz .Lnext_block\@
    bsf eax, eax                    # distance j from k to the hit
    add ecx, eax                    # block offset of the hit, k + j

.Lcheck_hit\@:
    lea rax, [r10 + rcx]            # hit address
    cmp rax, r9
    jae .Lreturn_zero_clear_mmx\@   # at or beyond end, and so is every later hit

    # Compare SubStr's bytes L down to 2 with the text; byte 1 is c.
    mov r11d, [rdi + LENGTH_FIELD]  # L, read again
.Lverify_byte\@:
    dec r11d                        # 0-based index of the next byte to compare
    jz .Lreturn_position\@          # index 0 is c itself: all bytes matched
    movzx edx, byte ptr [rdi + r11]
    cmp dl, [rax + r11]
    je .Lverify_byte\@

    # Failed hit: the next one in this block, unless it was the block's last byte.
    cmp ecx, MMX_BLOCK - 1
    je .Lnext_block\@
    inc ecx                         # k := block offset of the failed hit + 1
    jmp .Lhunt_mask\@

    # Next block, loaded only while its base lies below end.
.Lnext_block\@:
    add r10, MMX_BLOCK
    cmp r10, r9
    jae .Lreturn_zero_clear_mmx\@
    movq mm1, [r10]
    pcmpeqb mm1, mm0
    pmovmskb r8d, mm1
    test r8d, r8d
    jz .Lnext_block\@
    bsf ecx, r8d                    # block offset of the block's first hit
    jmp .Lcheck_hit\@

.Lreturn_zero_clear_mmx\@:
    emms                            # free the x87 register stack again
.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    emms
    sub rax, rsi
    inc eax                         # hit address - S + 1
    ret
.endm

/* PosEx_Pirl_SSE2_1: 16-byte blocks in the 128-bit registers, the pattern
   built by a 32-bit element shuffle, the mask by PMOVMSKB on a 128-bit
   register. Nothing to clear on exit.

   Register map: as PosEx_Pirl_SSE_1, with block bases multiples of 16,
   a 16-bit block mask in r8d, xmm0 the pattern vector (c in all sixteen
   bytes) and xmm1 the block and its compare. */
.macro PIRL_SSE2_1
    # Entry tests, in their fixed order.
    test rsi, rsi
    jz .Lreturn_zero\@
    mov r8d, [rsi + LENGTH_FIELD]   # N
    test rdi, rdi
    jz .Lreturn_zero\@
    test edx, edx
    jz .Lreturn_zero\@
    cmp edx, r8d
    ja .Lreturn_zero\@              # Offset > N as unsigned numbers
    mov r11d, [rdi + LENGTH_FIELD]  # L
    test r11d, r11d
    jz .Lreturn_zero\@

    # Pattern vector: c in all four bytes of eax, element 0 copied into all four.
    movzx eax, byte ptr [rdi]
    mov ah, al                      # c in both bytes of ax
    mov ecx, eax
    shl ecx, 16
    or eax, ecx                     # ... and in the upper half as well
    movd xmm0, eax
    pshufd xmm0, xmm0, 0            # selector 0: element 0 into elements 0..3

    # end, and the block that holds byte Offset.
    sub r8d, r11d                   # N - L: both in 0..2^31-1, so no overflow
    movsxd r9, r8d
    lea r9, [rsi + r9 + 1]          # end = S + N - L + 1
    mov edx, edx                    # Offset (1..N) zero-extended for the address
    lea rcx, [rsi + rdx - 1]        # address of byte Offset
    mov r10, rcx
    and r10, -SSE2_BLOCK            # block base: the multiple of 16 at or below it
    and ecx, SSE2_BLOCK - 1         # k
    movdqa xmm1, [r10]
    pcmpeqb xmm1, xmm0              # bytes equal to c become 0xFF
    pmovmskb r8d, xmm1              # block mask: bit j set when byte j is c

    # Next hit in the block at block offset k or later.
.Lhunt_mask\@:
    mov eax, r8d
    shr eax, cl                     # hits in front of offset k drop out
    test eax, eax                   # a shift by 0 leaves the flags as they were
    jz .Lnext_block\@
    bsf eax, eax                    # distance j from k to the hit
    add ecx, eax                    # block offset of the hit, k + j

.Lcheck_hit\@:
    lea rax, [r10 + rcx]            # hit address
    cmp rax, r9
    jae .Lreturn_zero\@             # at or beyond end, and so is every later hit

    # Compare SubStr's bytes L down to 2 with the text; byte 1 is c.
    mov r11d, [rdi + LENGTH_FIELD]  # L, read again
.Lverify_byte\@:
    dec r11d                        # 0-based index of the next byte to compare
    jz .Lreturn_position\@          # index 0 is c itself: all bytes matched
    movzx edx, byte ptr [rdi + r11]
    cmp dl, [rax + r11]
    je .Lverify_byte\@

    # Failed hit: the next one in this block, unless it was the block's last byte.
    cmp ecx, SSE2_BLOCK - 1
    je .Lnext_block\@
    inc ecx                         # k := block offset of the failed hit + 1
    jmp .Lhunt_mask\@

    # Next block, loaded only while its base lies below end.
.Lnext_block\@:
    add r10, SSE2_BLOCK
    cmp r10, r9
    jae .Lreturn_zero\@
    movdqa xmm1, [r10]
    pcmpeqb xmm1, xmm0
    pmovmskb r8d, xmm1
    test r8d, r8d
    jz .Lnext_block\@
    bsf ecx, r8d                    # block offset of the block's first hit
    jmp .Lcheck_hit\@

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    sub rax, rsi
    inc eax                         # hit address - S + 1
    ret
.endm

PLACED_COPIES PIRL_SSE_1, PosEx_Pirl_SSE_1
PLACED_COPIES PIRL_SSE2_1, PosEx_Pirl_SSE2_1
