/* CallWithMarkedRegisters(candidate, SubStr, S, Offset, marks, record):
   saves the caller's callee-saved registers, loads rbx, rbp, r12..r15 and
   the upper half of rdx from the marks, calls the candidate, and writes the
   six registers and the stack pointer before and after the call to the
   record. The layouts follow TRegisterMarks and TCalleeSavedRecord.

   Arguments: rdi candidate, rsi SubStr, rdx S, ecx Offset, r8 marks,
   r9 record; the candidate's result stays in eax. */

    .section .note.GNU-stack, "", @progbits
    .text
    .intel_syntax noprefix

    .set REGISTER_SIZE, 8
    .set MARK_UPPER_RDX, 6 * REGISTER_SIZE     # TRegisterMarks::offsetUpperHalf
    .set STACK_BEFORE, 6 * REGISTER_SIZE       # TCalleeSavedRecord::stackBefore
    .set STACK_AFTER, 7 * REGISTER_SIZE        # TCalleeSavedRecord::stackAfter

    .globl CallWithMarkedRegisters
    .type CallWithMarkedRegisters, @function
CallWithMarkedRegisters:
    push rbx
    push rbp
    push r12
    push r13
    push r14
    push r15
    push r9                         # the record; seven pushes keep rsp 16-byte aligned at the call

    # Move the arguments into the candidate's places.
    mov rax, rdi
    mov rdi, rsi
    mov rsi, rdx
    mov edx, [r8 + MARK_UPPER_RDX]
    shl rdx, 32
    mov r9d, ecx                    # Offset alone: the upper half of rcx is undefined too
    or rdx, r9                      # Offset in edx under a marked upper half

    mov rbx, [r8 + 0 * REGISTER_SIZE]
    mov rbp, [r8 + 1 * REGISTER_SIZE]
    mov r12, [r8 + 2 * REGISTER_SIZE]
    mov r13, [r8 + 3 * REGISTER_SIZE]
    mov r14, [r8 + 4 * REGISTER_SIZE]
    mov r15, [r8 + 5 * REGISTER_SIZE]
    mov r9, [rsp]
    mov [r9 + STACK_BEFORE], rsp
    call rax

    mov r9, [rsp]
    mov [r9 + STACK_AFTER], rsp
    mov [r9 + 0 * REGISTER_SIZE], rbx
    mov [r9 + 1 * REGISTER_SIZE], rbp
    mov [r9 + 2 * REGISTER_SIZE], r12
    mov [r9 + 3 * REGISTER_SIZE], r13
    mov [r9 + 4 * REGISTER_SIZE], r14
    mov [r9 + 5 * REGISTER_SIZE], r15

    pop r9
    pop r15
    pop r14
    pop r13
    pop r12
    pop rbp
    pop rbx
    ret
    .size CallWithMarkedRegisters, . - CallWithMarkedRegisters
