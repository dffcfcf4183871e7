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

/* One member: kind "mmx" works on 8-byte blocks in the 64-bit multimedia
   registers, its pattern built by a 16-bit word shuffle; kind "sse2" on
   16-byte blocks in the 128-bit registers, its pattern built by a 32-bit
   element shuffle. pattern and block name the two vector registers, load
   the instruction that loads an aligned block, bytes the block size. The
   mask comes from PMOVMSKB either way. The multimedia registers share the
   x87 register stack, so with kind "mmx" every exit after the pattern
   vector is built clears the multimedia state; with "sse2" there is
   nothing to clear.

   Register map:
     rdi  SubStr                 rsi  S, the base for the result
     r8d  N, then N - L; after that the block mask of the current block
     r9   end = address of byte N - L + 2
     r10  block base (a multiple of the block size)
     ecx  offset in block k, then the block offset of the hit (shift count in cl)
     rax  the pattern while built; the shifted mask; the hit address
     r11d L, then the verification index L - 1 down to 1
     edx  Offset; a byte of SubStr during verification
     pattern  c in every byte       block  the block, then its compare */
.macro PIRL_VECTOR_ROUTINE kind, pattern, block, load, bytes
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

    .ifc \kind, mmx
    # Pattern vector: c in both bytes of ax, word 0 copied into all four words.
    movzx eax, byte ptr [rdi]
    mov ah, al
    movd \pattern, eax
    pshufw \pattern, \pattern, 0    # selector 0: word 0 into words 0..3
    .else
    # Pattern vector: c in all four bytes of eax, element 0 copied into all four.
    movzx eax, byte ptr [rdi]
    mov ah, al                      # c in both bytes of ax
    mov ecx, eax
    shl ecx, 16
    or eax, ecx                     # ... and in the upper half as well
    movd \pattern, eax
    pshufd \pattern, \pattern, 0    # selector 0: element 0 into elements 0..3
    .endif

    # end, and the block that holds byte Offset.
    sub r8d, r11d                   # N - L: both in 0..2^31-1, so no overflow
    movsxd r9, r8d
    lea r9, [rsi + r9 + 1]          # end = S + N - L + 1
    mov edx, edx                    # Offset (1..N) zero-extended for the address
    lea rcx, [rsi + rdx - 1]        # address of byte Offset
    mov r10, rcx
    and r10, -\bytes                # block base: the multiple of the block size at or below it
    and ecx, \bytes - 1             # k
    \load \block, [r10]
    pcmpeqb \block, \pattern        # bytes equal to c become 0xFF
    pmovmskb r8d, \block            # block mask: bit j set when byte j is c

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
    jae .Lreturn_zero_clear\@       # at or beyond end, and so is every later hit

    # Compare SubStr's bytes L down to 2 with the text; byte 1 is c.
    mov r11d, [rdi + LENGTH_FIELD]  # L, read again
.Lverify_byte\@:
    dec r11d                        # 0-based index of the next byte to compare
    jz .Lreturn_position\@          # index 0 is c itself: all bytes matched
    movzx edx, byte ptr [rdi + r11]
    cmp dl, [rax + r11]
    je .Lverify_byte\@

    # Failed hit: the next one in this block, unless it was the block's last byte.
    cmp ecx, \bytes - 1
    je .Lnext_block\@
    inc ecx                         # k := block offset of the failed hit + 1
    jmp .Lhunt_mask\@

    # Next block, loaded only while its base lies below end.
.Lnext_block\@:
    add r10, \bytes
    cmp r10, r9
    jae .Lreturn_zero_clear\@
    \load \block, [r10]
    pcmpeqb \block, \pattern
    pmovmskb r8d, \block
    test r8d, r8d
    jz .Lnext_block\@
    bsf ecx, r8d                    # block offset of the block's first hit
    jmp .Lcheck_hit\@

.Lreturn_zero_clear\@:
    .ifc \kind, mmx
    emms                            # free the x87 register stack again
    .endif
.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    .ifc \kind, mmx
    emms
    .endif
    sub rax, rsi
    inc eax                         # hit address - S + 1
    ret
.endm

/* PosEx_Pirl_SSE_1: 8-byte blocks in the multimedia registers. */
.macro PIRL_SSE_1
    PIRL_VECTOR_ROUTINE mmx, mm0, mm1, movq, MMX_BLOCK
.endm

/* PosEx_Pirl_SSE2_1: 16-byte blocks in the 128-bit registers. */
.macro PIRL_SSE2_1
    PIRL_VECTOR_ROUTINE sse2, xmm0, xmm1, movdqa, SSE2_BLOCK
.endm

PLACED_COPIES PIRL_SSE_1, PosEx_Pirl_SSE_1
PLACED_COPIES PIRL_SSE2_1, PosEx_Pirl_SSE2_1
