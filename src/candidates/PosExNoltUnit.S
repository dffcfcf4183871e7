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

/* One member of the family; the parameters pick its coding.

   search, the multi-character search over P = Offset .. LastStart:
     slot      indexed over the base address; c by plain byte load into al,
               reloaded after every failed verification because rax holds
               the candidate's address meanwhile; text bytes zero-extended;
               the pattern length compared from the stack slot
     register  as slot, with c zero-extended into the full eax and the
               pattern length held in ecx during a verification: the scan
               bound moves to the stack slot meanwhile and comes back after
               a failed verification
     halves    walking the address from S[Offset] to S[LastStart]; c sits
               in ah, loaded once and kept, while every text byte of the
               scan and the verification goes into al, so c and a text byte
               are compared as the two halves of ax; the result is the
               address minus the base
   one_char, the one-character search over I = Offset .. N:
     byte      indexed, c by plain byte load into al
     extended  indexed, c zero-extended into eax
     address   walking the address from S[Offset] to S[N]; the result is
               the address minus the base

   Register map:
     rdi  SubStr                 rsi  S
     rdx  scan position P or I (1-based index into S); where a search walks
          addresses, the address of S[P] or S[I], turned back into the
          index at a match
     rcx  N in the one-character search, LastStart in the multi-character
          search (their addresses where a search walks addresses); L
          during a verification of search register
     r8   base = S - 1
     al   c (slot, byte) or text byte (halves); ah c (halves); eax c
          (register, extended); rax the candidate's address S[P] during an
          indexed verification
     r9d  text byte              r10  verification index K
     r11d L at entry
     [rsp + SAVED_SLOT]  L during search slot and halves; LastStart during
          a verification of search register */
.macro NOLT_ROUTINE search, one_char
    NOLT_ENTRY_STEPS .Lreturn_zero\@, .Lone_char_scan\@

    .ifc \search, halves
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

    .else
    # Multi-character search over P = Offset .. LastStart.
    .ifc \search, slot
    mov [rsp + SAVED_SLOT], r11d
    mov al, [rdi]                   # c
    .else
    movzx eax, byte ptr [rdi]       # c
    .endif
.Lscan\@:
    movzx r9d, byte ptr [r8 + rdx]
    .ifc \search, slot
    cmp r9b, al
    .else
    cmp r9d, eax
    .endif
    je .Lverify\@
.Lscan_next\@:
    inc edx
    cmp edx, ecx
    jle .Lscan\@
    jmp .Lreturn_zero\@

    # Hit at P: compare S[P + K] with SubStr[K + 1] for K = 1 .. L - 1.
.Lverify\@:
    .ifnc \search, slot
    mov [rsp + SAVED_SLOT], ecx     # the scan bound waits in the stack slot
    mov ecx, [rdi + LENGTH_FIELD]   # L, held in ecx while verifying
    .endif
    lea rax, [r8 + rdx]             # rax = address of S[P]
    mov r10d, 1
.Lverify_byte\@:
    .ifc \search, slot
    cmp r10d, [rsp + SAVED_SLOT]
    .else
    cmp r10d, ecx
    .endif
    jge .Lreturn_position\@         # K reached L: all L - 1 bytes equal
    movzx r9d, byte ptr [rax + r10]
    cmp r9b, [rdi + r10]
    jne .Lverify_failed\@
    inc r10d
    jmp .Lverify_byte\@
.Lverify_failed\@:
    .ifc \search, slot
    mov al, [rdi]                   # c again: rax served as the address
    .else
    mov ecx, [rsp + SAVED_SLOT]     # the scan bound back
    movzx eax, byte ptr [rdi]       # c again: rax served as the address
    .endif
    jmp .Lscan_next\@
    .endif

.Lone_char_scan\@:
    .ifc \one_char, address
    # One-character search from the address of S[Offset] to that of S[N].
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

    .else
    # One-character search over I = Offset .. N.
    .ifc \one_char, byte
    mov al, [rdi]                   # c
    .else
    movzx eax, byte ptr [rdi]       # c
    .endif
.Lone_char_byte\@:
    movzx r9d, byte ptr [r8 + rdx]
    .ifc \one_char, byte
    cmp r9b, al
    .else
    cmp r9d, eax
    .endif
    je .Lreturn_position\@
    inc edx
    cmp edx, ecx
    jbe .Lone_char_byte\@           # unsigned: I past N = 2^31 - 1 wraps to 2^31, still beyond N
    .endif

.Lreturn_zero\@:
    xor eax, eax
    ret
.Lreturn_position\@:
    mov eax, edx
    ret
.endm

/* PosEx_Nolt_IA32_60: the base form. */
.macro NOLT_IA32_60
    NOLT_ROUTINE slot, byte
.endm

/* PosEx_Nolt_IA32_61: as 60, with every load of c zero-extending into the
   full eax, and the pattern length held in ecx during a verification. */
.macro NOLT_IA32_61
    NOLT_ROUTINE register, extended
.endm

/* PosEx_Nolt_IA32_62: as 61, with the one-character search walking the
   address from S[Offset] to S[N]. */
.macro NOLT_IA32_62
    NOLT_ROUTINE register, address
.endm

/* PosEx_Nolt_IA32_63: as 60, with the multi-character search walking the
   address and comparing c and a text byte as the two halves of ax. */
.macro NOLT_IA32_63
    NOLT_ROUTINE halves, byte
.endm

PLACED_COPIES NOLT_IA32_60, PosEx_Nolt_IA32_60
PLACED_COPIES NOLT_IA32_61, PosEx_Nolt_IA32_61
PLACED_COPIES NOLT_IA32_62, PosEx_Nolt_IA32_62
PLACED_COPIES NOLT_IA32_63, PosEx_Nolt_IA32_63
