/* QuarvelCheckedCall(SubStr, S, Offset): the checking stub of
   CheckedCall.h. Saves its caller's callee-saved registers, loads rbx, rbp
   and r12..r15 with the state's marks, calls the state's target, and keeps
   the registers, the stack pointer, the flags, both control words and the
   x87 tag word (values left on the x87 stack) as the target left them. It
   then puts the stack pointer, the direction flag and the control words
   back, empties the x87 stack, keeps the answer and folds it into the digest,
   and returns the answer, or calls the state's broken handler (which raises
   an exception; the call frame information lets it unwind through here)
   when anything differs. The layout of the state follows TCheckedCallState
   in CheckedCall.cpp. */

    .section .note.GNU-stack, "", @progbits
    .text
    .intel_syntax noprefix

    .set TARGET, 0
    .set MARKS, 8
    .set AFTER, 56
    .set STACK_BEFORE, 104
    .set STACK_AFTER, 112
    .set FLAGS_AFTER, 120
    .set DIGEST, 128
    .set CALLS, 136
    .set ARG_SUBSTR, 144
    .set ARG_S, 152
    .set ARG_OFFSET, 160
    .set ANSWER, 164
    .set MXCSR_BEFORE, 168
    .set MXCSR_AFTER, 172
    .set X87_BEFORE, 176
    .set X87_AFTER, 178
    .set ANSWERED, 180
    .set BROKEN, 184
    .set X87_ENVIRONMENT, 192
    .set X87_TAG_WORD, X87_ENVIRONMENT + 8
    .set X87_ALL_EMPTY, 0xFFFF

    .set DIRECTION_FLAG, 0x400
    .set SSE_CONTROL_BITS, 0xFFC0   # masks, rounding, flush-to-zero, denormals-are-zero; not the sticky flags
    .set FOLD_PRIME, 0x100000001b3

    .globl QuarvelCheckedCall
    .hidden QuarvelCheckedCall
    .type QuarvelCheckedCall, @function
QuarvelCheckedCall:
    .cfi_startproc
    push rbx
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset rbx, 0
    push rbp
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset rbp, 0
    push r12
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r12, 0
    push r13
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r13, 0
    push r14
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r14, 0
    push r15
    .cfi_adjust_cfa_offset 8
    .cfi_rel_offset r15, 0
    sub rsp, 8                      # rsp 16-byte aligned at the call
    .cfi_adjust_cfa_offset 8

    lea r11, [rip + QuarvelCheckedCallState]
    mov [r11 + ARG_SUBSTR], rdi
    mov [r11 + ARG_S], rsi
    mov [r11 + ARG_OFFSET], edx
    mov dword ptr [r11 + ANSWERED], 0
    fnstcw word ptr [r11 + X87_BEFORE]
    stmxcsr dword ptr [r11 + MXCSR_BEFORE]
    mov rbx, [r11 + MARKS + 0 * 8]
    mov rbp, [r11 + MARKS + 1 * 8]
    mov r12, [r11 + MARKS + 2 * 8]
    mov r13, [r11 + MARKS + 3 * 8]
    mov r14, [r11 + MARKS + 4 * 8]
    mov r15, [r11 + MARKS + 5 * 8]
    mov [r11 + STACK_BEFORE], rsp
    call qword ptr [r11 + TARGET]

    lea r11, [rip + QuarvelCheckedCallState]
    mov [r11 + STACK_AFTER], rsp
    mov rsp, [r11 + STACK_BEFORE]   # whatever the target did to it
    mov [r11 + AFTER + 0 * 8], rbx
    mov [r11 + AFTER + 1 * 8], rbp
    mov [r11 + AFTER + 2 * 8], r12
    mov [r11 + AFTER + 3 * 8], r13
    mov [r11 + AFTER + 4 * 8], r14
    mov [r11 + AFTER + 5 * 8], r15
    pushfq
    pop qword ptr [r11 + FLAGS_AFTER]
    cld
    fnstcw word ptr [r11 + X87_AFTER]
    fnstenv [r11 + X87_ENVIRONMENT]
    fninit                          # the x87 stack emptied, whatever the target left on it
    stmxcsr dword ptr [r11 + MXCSR_AFTER]
    fldcw word ptr [r11 + X87_BEFORE]
    ldmxcsr dword ptr [r11 + MXCSR_BEFORE]

    mov [r11 + ANSWER], eax
    mov dword ptr [r11 + ANSWERED], 1
    inc qword ptr [r11 + CALLS]
    mov ecx, eax                    # the answer's 32 bits, zero-extended
    xor rcx, [r11 + DIGEST]
    mov r10, FOLD_PRIME
    imul rcx, r10
    mov [r11 + DIGEST], rcx

    .irp register, 0, 1, 2, 3, 4, 5
    mov rcx, [r11 + AFTER + \register * 8]
    cmp rcx, [r11 + MARKS + \register * 8]
    jne .Lbroken
    .endr
    mov rcx, [r11 + STACK_AFTER]
    cmp rcx, [r11 + STACK_BEFORE]
    jne .Lbroken
    test qword ptr [r11 + FLAGS_AFTER], DIRECTION_FLAG
    jnz .Lbroken
    mov cx, [r11 + X87_AFTER]
    cmp cx, [r11 + X87_BEFORE]
    jne .Lbroken
    cmp word ptr [r11 + X87_TAG_WORD], X87_ALL_EMPTY
    jne .Lbroken
    mov ecx, [r11 + MXCSR_AFTER]
    xor ecx, [r11 + MXCSR_BEFORE]
    test ecx, SSE_CONTROL_BITS
    jnz .Lbroken

    .cfi_remember_state
    add rsp, 8
    .cfi_adjust_cfa_offset -8
    pop r15
    .cfi_adjust_cfa_offset -8
    .cfi_restore r15
    pop r14
    .cfi_adjust_cfa_offset -8
    .cfi_restore r14
    pop r13
    .cfi_adjust_cfa_offset -8
    .cfi_restore r13
    pop r12
    .cfi_adjust_cfa_offset -8
    .cfi_restore r12
    pop rbp
    .cfi_adjust_cfa_offset -8
    .cfi_restore rbp
    pop rbx
    .cfi_adjust_cfa_offset -8
    .cfi_restore rbx
    ret

.Lbroken:
    .cfi_restore_state
    call qword ptr [r11 + BROKEN]   # does not return
    ud2
    .cfi_endproc
    .size QuarvelCheckedCall, . - QuarvelCheckedCall
