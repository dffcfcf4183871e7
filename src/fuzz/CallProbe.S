/* CallWithMarkedRegisters(candidate, SubStr, S, Offset, marks, record):
   saves the caller's callee-saved registers, loads rbx, rbp, r12..r15 and
   the upper half of rdx from the marks, fills the words right above the
   candidate's return address with the caller-frame mark, calls the
   candidate, and writes the six registers, the stack pointer before and
   after the call, those words after it, rflags after it, and the SSE and
   x87 control words and the x87 tag word before and after it to the
   record. Then it clears the direction flag, empties the x87 stack and
   loads the control words it found, so the caller goes
   on as before whatever the candidate did. The layouts follow
   TRegisterMarks and TCalleeSavedRecord.

   Arguments: rdi candidate, rsi SubStr, rdx S, ecx Offset, r8 marks,
   r9 record; the candidate's result stays in eax. */

    .section .note.GNU-stack, "", @progbits
    .text
    .intel_syntax noprefix

    .set REGISTER_SIZE, 8
    .set MARK_UPPER_RDX, 6 * REGISTER_SIZE     # TRegisterMarks::offsetUpperHalf
    .set MARK_CALLER_FRAME, 7 * REGISTER_SIZE  # TRegisterMarks::callerFrame
    .set STACK_BEFORE, 6 * REGISTER_SIZE       # TCalleeSavedRecord::stackBefore
    .set STACK_AFTER, 7 * REGISTER_SIZE        # TCalleeSavedRecord::stackAfter
    .set FRAME_AFTER, 8 * REGISTER_SIZE        # TCalleeSavedRecord::callerFrameAfter
    .set FLAGS_AFTER, 12 * REGISTER_SIZE       # TCalleeSavedRecord::flagsAfter
    .set MXCSR_BEFORE, 13 * REGISTER_SIZE      # TCalleeSavedRecord::mxcsrBefore
    .set MXCSR_AFTER, MXCSR_BEFORE + 4         # TCalleeSavedRecord::mxcsrAfter
    .set X87_BEFORE, 14 * REGISTER_SIZE        # TCalleeSavedRecord::x87ControlBefore
    .set X87_AFTER, X87_BEFORE + 2             # TCalleeSavedRecord::x87ControlAfter
    .set X87_TAG_BEFORE, X87_BEFORE + 4        # TCalleeSavedRecord::x87TagBefore
    .set X87_TAG_AFTER, X87_BEFORE + 6         # TCalleeSavedRecord::x87TagAfter
    .set X87_ENVIRONMENT, 15 * REGISTER_SIZE   # TCalleeSavedRecord::x87Environment
    .set ENVIRONMENT_TAG, 8                    # the tag word's place in the environment
    .set CALLER_FRAME_WORDS, 4                 # as in the header; even, so rsp stays 16-byte aligned
    .set CALLER_FRAME_SIZE, CALLER_FRAME_WORDS * REGISTER_SIZE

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
    sub rsp, CALLER_FRAME_SIZE      # the caller-frame words, right above the return address
    mov r10, [r8 + MARK_CALLER_FRAME]
    .set FRAME_WORD, 0
    .rept CALLER_FRAME_WORDS
    mov [rsp + FRAME_WORD * REGISTER_SIZE], r10
    .set FRAME_WORD, FRAME_WORD + 1
    .endr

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
    mov r9, [rsp + CALLER_FRAME_SIZE]
    stmxcsr [r9 + MXCSR_BEFORE]
    fnstcw [r9 + X87_BEFORE]
    fnstenv [r9 + X87_ENVIRONMENT]  # masks the x87 exceptions: the control word goes back below
    mov r10w, [r9 + X87_ENVIRONMENT + ENVIRONMENT_TAG]
    mov [r9 + X87_TAG_BEFORE], r10w
    fldcw [r9 + X87_BEFORE]
    mov [r9 + STACK_BEFORE], rsp
    call rax

    mov r9, [rsp + CALLER_FRAME_SIZE]
    mov [r9 + STACK_AFTER], rsp
    pushfq
    pop r10
    mov [r9 + FLAGS_AFTER], r10
    cld
    stmxcsr [r9 + MXCSR_AFTER]
    fnstcw [r9 + X87_AFTER]
    fnstenv [r9 + X87_ENVIRONMENT]
    mov r10w, [r9 + X87_ENVIRONMENT + ENVIRONMENT_TAG]
    mov [r9 + X87_TAG_AFTER], r10w
    fninit                          # the x87 stack emptied, whatever the candidate left on it
    ldmxcsr [r9 + MXCSR_BEFORE]
    fldcw [r9 + X87_BEFORE]
    mov [r9 + 0 * REGISTER_SIZE], rbx
    mov [r9 + 1 * REGISTER_SIZE], rbp
    mov [r9 + 2 * REGISTER_SIZE], r12
    mov [r9 + 3 * REGISTER_SIZE], r13
    mov [r9 + 4 * REGISTER_SIZE], r14
    mov [r9 + 5 * REGISTER_SIZE], r15
    .set FRAME_WORD, 0
    .rept CALLER_FRAME_WORDS
    mov r10, [rsp + FRAME_WORD * REGISTER_SIZE]
    mov [r9 + FRAME_AFTER + FRAME_WORD * REGISTER_SIZE], r10
    .set FRAME_WORD, FRAME_WORD + 1
    .endr

    add rsp, CALLER_FRAME_SIZE
    pop r9
    pop r15
    pop r14
    pop r13
    pop r12
    pop rbp
    pop rbx
    ret
    .size CallWithMarkedRegisters, . - CallWithMarkedRegisters
