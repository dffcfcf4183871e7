/* The Nolt family: a left-to-right scan of S, one byte per step, for the
   first character c of SubStr; at each hit a forward byte-by-byte check of
   the remaining L - 1 characters. No unrolling, no multi-byte compares.

   Entry steps shared by every member, each returning 0 before any character
   is read: Offset < 1, S null, SubStr null, L <= 0, N <= 0, N < Offset; then
   L = 1 takes the one-character search; LastStart = N - L + 1 < Offset
   returns 0; otherwise the multi-character search decides.

   Arguments (System V): rdi SubStr, rsi S, edx Offset; result in eax. */

#include "candidates/Placement.inc"

/* PosEx_Nolt_IA32_60: the base form. Indexed scan over a base address one
   byte before S; c by plain byte load into al, reloaded after every failed
   verification because rax holds the candidate's address meanwhile; text
   bytes zero-extended; the pattern length compared from a stack slot.

   Register map:
     rdi  SubStr                 rsi  S
     rdx  scan position P (1-based index into S)
     ecx  N, then LastStart      r8   base = S - 1, so S[P] is [r8 + rdx]
     al   c; rax the candidate's address S[P] during verification
     r9d  text byte              r10  verification index K
     r11d L; [rsp - 8] L during the multi-character search (red zone) */
.macro NOLT_IA32_60
    mov edx, edx                    # the upper half of rdx is undefined on entry

    # Entry steps, in their fixed order.
    test edx, edx
    jle .Lreturn_zero\@             # Offset < 1
    test rsi, rsi
    jz .Lreturn_zero\@
    test rdi, rdi
    jz .Lreturn_zero\@
    mov r11d, [rdi - 4]             # L
    test r11d, r11d
    jle .Lreturn_zero\@
    mov ecx, [rsi - 4]              # N
    test ecx, ecx
    jle .Lreturn_zero\@
    cmp ecx, edx
    jl .Lreturn_zero\@              # N < Offset
    lea r8, [rsi - 1]
    mov al, [rdi]                   # c
    cmp r11d, 1
    je .Lone_char_scan\@

    # Multi-character search over P = Offset .. LastStart.
    sub ecx, r11d
    inc ecx                         # LastStart = N - L + 1
    cmp ecx, edx
    jl .Lreturn_zero\@
    mov [rsp - 8], r11d
.Lscan\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9b, al
    je .Lverify\@
.Lscan_next\@:
    inc edx
    cmp edx, ecx
    jle .Lscan\@
    jmp .Lreturn_zero\@

    # Hit at P: compare S[P + K] with SubStr[K + 1] for K = 1 .. L - 1.
.Lverify\@:
    lea rax, [r8 + rdx]             # rax = address of S[P]
    mov r10d, 1
.Lverify_byte\@:
    cmp r10d, [rsp - 8]
    jge .Lreturn_position\@         # K reached L: all L - 1 bytes equal
    movzx r9d, byte ptr [rax + r10]
    cmp r9b, [rdi + r10]
    jne .Lverify_failed\@
    inc r10d
    jmp .Lverify_byte\@
.Lverify_failed\@:
    mov al, [rdi]                   # c again: rax served as the address
    jmp .Lscan_next\@

    # One-character search over I = Offset .. N.
.Lone_char_scan\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9b, al
    je .Lreturn_position\@
    inc edx
    cmp edx, ecx
    jle .Lone_char_scan\@

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    mov eax, edx
    ret
.endm

PLACED_COPIES NOLT_IA32_60, PosEx_Nolt_IA32_60
