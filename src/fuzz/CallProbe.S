/* CallWithMarkedRegisters(candidate, SubStr, S, Offset, marks, record):
   saves the caller's callee-saved registers, loads rbx, rbp, r12..r15 and
   the upper half of rdx from the marks, fills the words right above the
   candidate's return address with the caller-frame mark, calls the
   candidate, and writes the six registers, the stack pointer before and
   after the call, those words after it, rflags after it, and the SSE and
   x87 control words and the x87 tag word before and after it to the
   record. The control words and the tag word come from one FXSAVE on
   each side of the call, which changes nothing of the state it stores.
   Then it clears the direction flag and, where the candidate changed
   them, empties the x87 stack and loads the control words it found, so
   the caller goes on as before whatever the candidate did. The layouts
   follow TRegisterMarks and TCalleeSavedRecord.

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
    .set CALLER_FRAME_WORDS, 4                 # as in the header; even, so rsp stays 16-byte aligned
    .set CALLER_FRAME_SIZE, CALLER_FRAME_WORDS * REGISTER_SIZE
    # The FXSAVE image, 16-byte aligned above the caller-frame words, and the
    # fields read from it.
    .set FX_AREA, CALLER_FRAME_SIZE
    .set FX_AREA_SIZE, 512
    .set FX_CONTROL, 0                         # the x87 control word, then the status word
    .set FX_TAG, 4                             # the abridged tag word: a bit for each register in use
    .set FX_MXCSR, 24
    .set FX_KEPT, 464                          # bytes FXSAVE leaves alone: the control and status words before the call
    .set RECORD_SLOT, CALLER_FRAME_SIZE + FX_AREA_SIZE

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
    sub rsp, FX_AREA_SIZE + CALLER_FRAME_SIZE  # the FXSAVE image, then the caller-frame words right above the return address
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
    mov r9, [rsp + RECORD_SLOT]
    fxsave64 [rsp + FX_AREA]
    mov r10d, [rsp + FX_AREA + FX_MXCSR]
    mov [r9 + MXCSR_BEFORE], r10d
    mov r10d, [rsp + FX_AREA + FX_CONTROL]
    mov [r9 + X87_BEFORE], r10w
    mov [rsp + FX_AREA + FX_KEPT], r10d
    movzx r10d, byte ptr [rsp + FX_AREA + FX_TAG]
    mov [r9 + X87_TAG_BEFORE], r10w
    mov [r9 + STACK_BEFORE], rsp
    call rax

    mov r9, [rsp + RECORD_SLOT]
    mov [r9 + STACK_AFTER], rsp
    pushfq
    pop r10
    mov [r9 + FLAGS_AFTER], r10
    cld
    fxsave64 [rsp + FX_AREA]
    mov r10d, [rsp + FX_AREA + FX_MXCSR]
    mov [r9 + MXCSR_AFTER], r10d
    mov r10w, [rsp + FX_AREA + FX_CONTROL]
    mov [r9 + X87_AFTER], r10w
    movzx r10d, byte ptr [rsp + FX_AREA + FX_TAG]
    mov [r9 + X87_TAG_AFTER], r10w
    # The x87 state as the caller left it: its stack emptied and its control
    # word loaded again, unless the candidate left the words as they were
    # and the stack empty.
    mov r11d, [rsp + FX_AREA + FX_CONTROL]
    cmp r11d, [rsp + FX_AREA + FX_KEPT]
    jne 1f
    test r10d, r10d
    jz 2f
1:  fninit
    fldcw [r9 + X87_BEFORE]
2:  mov r10d, [r9 + MXCSR_AFTER]
    cmp r10d, [r9 + MXCSR_BEFORE]
    je 3f
    ldmxcsr [r9 + MXCSR_BEFORE]
3:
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

    add rsp, FX_AREA_SIZE + CALLER_FRAME_SIZE
    pop r9
    pop r15
    pop r14
    pop r13
    pop r12
    pop rbp
    pop rbx
    ret
    .size CallWithMarkedRegisters, . - CallWithMarkedRegisters
