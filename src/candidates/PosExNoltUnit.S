/* The Nolt family: a left-to-right scan of S, one byte per step, for the
   first character c of SubStr; at each hit a forward byte-by-byte check of
   the remaining L - 1 characters. No unrolling, no multi-byte compares.

   Entry steps shared by every member, each returning 0 before any character
   is read: Offset < 1, S null, SubStr null, L <= 0, N <= 0, N < Offset; then
   L = 1 takes the one-character search; LastStart = N - L + 1 < Offset
   returns 0; otherwise the multi-character search decides. The four members
   read the same bytes in the same order and differ only in their coding.

   Arguments (System V): rdi SubStr, rsi S, edx Offset; result in eax. */

#include "candidates/Placement.inc"

    .set LENGTH_FIELD, -4           # the length in front of the first character
    .set SAVED_SLOT, -8             # the one stack slot, in the red zone

/* Entry steps 1 to 8, in their fixed order. Goes to return_zero or, for
   L = 1, to one_char with N in ecx; otherwise falls through with LastStart
   in ecx. Both ways leave Offset zero-extended in rdx, the base address
   S - 1 in r8 (so S[P] is [r8 + P]) and L in r11d; no character is read. */
.macro NOLT_ENTRY_STEPS return_zero, one_char
    mov edx, edx                    # the upper half of rdx is undefined on entry
    test edx, edx
    jle \return_zero                # Offset < 1
    test rsi, rsi
    jz \return_zero
    test rdi, rdi
    jz \return_zero
    mov r11d, [rdi + LENGTH_FIELD]  # L
    test r11d, r11d
    jle \return_zero
    mov ecx, [rsi + LENGTH_FIELD]   # N
    test ecx, ecx
    jle \return_zero
    cmp ecx, edx
    jl \return_zero                 # N < Offset
    lea r8, [rsi - 1]
    cmp r11d, 1
    je \one_char
    sub ecx, r11d
    inc ecx                         # LastStart = N - L + 1
    cmp ecx, edx
    jl \return_zero                 # the first candidate would end beyond byte N
.endm

/* PosEx_Nolt_IA32_60: the base form. Indexed scan over the base address;
   c by plain byte load into al, reloaded after every failed verification
   because rax holds the candidate's address meanwhile; text bytes
   zero-extended; the pattern length compared from a stack slot.

   Register map:
     rdi  SubStr                 rsi  S
     rdx  scan position P (1-based index into S)
     ecx  N, then LastStart      r8   base = S - 1
     al   c; rax the candidate's address S[P] during verification
     r9d  text byte              r10  verification index K
     r11d L; [rsp + SAVED_SLOT] L during the multi-character search */
.macro NOLT_IA32_60
    NOLT_ENTRY_STEPS .Lreturn_zero\@, .Lone_char_scan\@

    # Multi-character search over P = Offset .. LastStart.
    mov [rsp + SAVED_SLOT], r11d
    mov al, [rdi]                   # c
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
    cmp r10d, [rsp + SAVED_SLOT]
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
    mov al, [rdi]                   # c
.Lone_char_byte\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9b, al
    je .Lreturn_position\@
    inc edx
    cmp edx, ecx
    jbe .Lone_char_byte\@           # unsigned: I past N = 2^31 - 1 wraps to 2^31, still beyond N

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    mov eax, edx
    ret
.endm

/* PosEx_Nolt_IA32_61: as 60, with every load of c zero-extending into the
   full eax, and the pattern length held in ecx during a verification: the
   scan bound moves to the stack slot meanwhile and comes back after a
   failed verification.

   Register map:
     rdi  SubStr                 rsi  S
     rdx  scan position P (1-based index into S)
     ecx  N, then LastStart; L during verification
     r8   base = S - 1
     eax  c; rax the candidate's address S[P] during verification
     r9d  text byte              r10  verification index K
     r11d L at entry; [rsp + SAVED_SLOT] LastStart during verification */
.macro NOLT_IA32_61
    NOLT_ENTRY_STEPS .Lreturn_zero\@, .Lone_char_scan\@

    # Multi-character search over P = Offset .. LastStart.
    movzx eax, byte ptr [rdi]       # c
.Lscan\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9d, eax
    je .Lverify\@
.Lscan_next\@:
    inc edx
    cmp edx, ecx
    jle .Lscan\@
    jmp .Lreturn_zero\@

    # Hit at P: compare S[P + K] with SubStr[K + 1] for K = 1 .. L - 1.
.Lverify\@:
    mov [rsp + SAVED_SLOT], ecx     # the scan bound waits in the stack slot
    mov ecx, [rdi + LENGTH_FIELD]   # L, held in ecx while verifying
    lea rax, [r8 + rdx]             # rax = address of S[P]
    mov r10d, 1
.Lverify_byte\@:
    cmp r10d, ecx
    jge .Lreturn_position\@         # K reached L: all L - 1 bytes equal
    movzx r9d, byte ptr [rax + r10]
    cmp r9b, [rdi + r10]
    jne .Lverify_failed\@
    inc r10d
    jmp .Lverify_byte\@
.Lverify_failed\@:
    mov ecx, [rsp + SAVED_SLOT]     # the scan bound back
    movzx eax, byte ptr [rdi]       # c again: rax served as the address
    jmp .Lscan_next\@

    # One-character search over I = Offset .. N.
.Lone_char_scan\@:
    movzx eax, byte ptr [rdi]       # c
.Lone_char_byte\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9d, eax
    je .Lreturn_position\@
    inc edx
    cmp edx, ecx
    jbe .Lone_char_byte\@           # unsigned: I past N = 2^31 - 1 wraps to 2^31, still beyond N

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    mov eax, edx
    ret
.endm

/* PosEx_Nolt_IA32_62: as 61, with the one-character search walking the
   address from S[Offset] to S[N]; its result is the address minus the base.

   Register map:
     rdi  SubStr                 rsi  S
     rdx  scan position P (1-based index into S); in the one-character
          search the address of S[I], turned back into I at a match
     rcx  LastStart; L during verification; in the one-character search
          the address of S[N]
     r8   base = S - 1
     eax  c; rax the candidate's address S[P] during verification
     r9d  text byte              r10  verification index K
     r11d L at entry; [rsp + SAVED_SLOT] LastStart during verification */
.macro NOLT_IA32_62
    NOLT_ENTRY_STEPS .Lreturn_zero\@, .Lone_char_scan\@

    # Multi-character search over P = Offset .. LastStart.
    movzx eax, byte ptr [rdi]       # c
.Lscan\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9d, eax
    je .Lverify\@
.Lscan_next\@:
    inc edx
    cmp edx, ecx
    jle .Lscan\@
    jmp .Lreturn_zero\@

    # Hit at P: compare S[P + K] with SubStr[K + 1] for K = 1 .. L - 1.
.Lverify\@:
    mov [rsp + SAVED_SLOT], ecx     # the scan bound waits in the stack slot
    mov ecx, [rdi + LENGTH_FIELD]   # L, held in ecx while verifying
    lea rax, [r8 + rdx]             # rax = address of S[P]
    mov r10d, 1
.Lverify_byte\@:
    cmp r10d, ecx
    jge .Lreturn_position\@         # K reached L: all L - 1 bytes equal
    movzx r9d, byte ptr [rax + r10]
    cmp r9b, [rdi + r10]
    jne .Lverify_failed\@
    inc r10d
    jmp .Lverify_byte\@
.Lverify_failed\@:
    mov ecx, [rsp + SAVED_SLOT]     # the scan bound back
    movzx eax, byte ptr [rdi]       # c again: rax served as the address
    jmp .Lscan_next\@

    # One-character search from the address of S[Offset] to that of S[N].
.Lone_char_scan\@:
    movzx eax, byte ptr [rdi]       # c
    add rdx, r8                     # address of S[Offset]
    add rcx, r8                     # address of S[N] (N was loaded zero-extended)
.Lone_char_byte\@:
    movzx r9d, byte ptr [rdx]
    cmp r9d, eax
    je .Lone_char_found\@
    inc rdx
    cmp rdx, rcx
    jbe .Lone_char_byte\@
    jmp .Lreturn_zero\@
.Lone_char_found\@:
    sub rdx, r8                     # the address minus the base is I
    jmp .Lreturn_position\@

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    mov eax, edx
    ret
.endm

/* PosEx_Nolt_IA32_63: as 60, with the multi-character search walking the
   address from S[Offset] to S[LastStart]; c sits in ah, loaded once and
   kept, while every text byte of the scan and the verification goes into
   al, so c and a text byte are compared as the two halves of ax. The
   result is the address minus the base. The one-character search is 60's.

   Register map:
     rdi  SubStr                 rsi  S
     rdx  Offset; in the multi-character search the address of S[P],
          turned back into P at a match; in the one-character search I
     rcx  N in the one-character search; the address of S[LastStart] in
          the multi-character search
     r8   base = S - 1
     ah   c, al text byte (multi-character search); al c, r9d text byte
          (one-character search)
     r10  verification index K
     r11d L; [rsp + SAVED_SLOT] L during the multi-character search */
.macro NOLT_IA32_63
    NOLT_ENTRY_STEPS .Lreturn_zero\@, .Lone_char_scan\@

    # Multi-character search from the address of S[Offset] to that of
    # S[LastStart].
    mov [rsp + SAVED_SLOT], r11d
    mov ah, [rdi]                   # c, kept in the high half of ax
    add rdx, r8                     # address of S[Offset]
    add rcx, r8                     # address of S[LastStart] (ecx >= 1, zero-extended)
.Lscan\@:
    mov al, [rdx]                   # text byte in the low half
    cmp al, ah
    je .Lverify\@
.Lscan_next\@:
    inc rdx
    cmp rdx, rcx
    jbe .Lscan\@
    jmp .Lreturn_zero\@

    # Hit at P: compare S[P + K] with SubStr[K + 1] for K = 1 .. L - 1;
    # the text bytes go into al, so c stays in ah.
.Lverify\@:
    mov r10d, 1
.Lverify_byte\@:
    cmp r10d, [rsp + SAVED_SLOT]
    jge .Lmatch_found\@             # K reached L: all L - 1 bytes equal
    mov al, [rdx + r10]
    cmp al, [rdi + r10]
    jne .Lscan_next\@
    inc r10d
    jmp .Lverify_byte\@
.Lmatch_found\@:
    sub rdx, r8                     # the address minus the base is P
    jmp .Lreturn_position\@

    # One-character search over I = Offset .. N.
.Lone_char_scan\@:
    mov al, [rdi]                   # c
.Lone_char_byte\@:
    movzx r9d, byte ptr [r8 + rdx]
    cmp r9b, al
    je .Lreturn_position\@
    inc edx
    cmp edx, ecx
    jbe .Lone_char_byte\@           # unsigned: I past N = 2^31 - 1 wraps to 2^31, still beyond N

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    mov eax, edx
    ret
.endm

PLACED_COPIES NOLT_IA32_60, PosEx_Nolt_IA32_60
PLACED_COPIES NOLT_IA32_61, PosEx_Nolt_IA32_61
PLACED_COPIES NOLT_IA32_62, PosEx_Nolt_IA32_62
PLACED_COPIES NOLT_IA32_63, PosEx_Nolt_IA32_63
