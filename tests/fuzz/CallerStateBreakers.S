/* Candidates that answer right (they end in the reference, PosEx_RTLFixed)
   but leave their caller's state changed in one way each, for the fuzz
   checks' own tests.

   Arguments: rdi SubStr, rsi S, edx Offset (upper half of rdx undefined). */

    .section .note.GNU-stack, "", @progbits
    .text
    .intel_syntax noprefix

/* Overwrites r13, which the caller expects back unchanged. */
    .globl FuzzBreakerOverwritesR13
    .type FuzzBreakerOverwritesR13, @function
FuzzBreakerOverwritesR13:
    xor r13d, r13d
    jmp PosEx_RTLFixed@PLT
    .size FuzzBreakerOverwritesR13, . - FuzzBreakerOverwritesR13

/* Returns with the direction flag set. */
    .globl FuzzBreakerSetsDirectionFlag
    .type FuzzBreakerSetsDirectionFlag, @function
FuzzBreakerSetsDirectionFlag:
    sub rsp, 8
    call PosEx_RTLFixed@PLT
    add rsp, 8
    std
    ret
    .size FuzzBreakerSetsDirectionFlag, . - FuzzBreakerSetsDirectionFlag

/* Switches the SSE rounding to round-towards-zero and leaves it so. */
    .globl FuzzBreakerChangesSseRounding
    .type FuzzBreakerChangesSseRounding, @function
FuzzBreakerChangesSseRounding:
    sub rsp, 8
    stmxcsr [rsp]
    or dword ptr [rsp], 0x6000
    ldmxcsr [rsp]
    add rsp, 8
    jmp PosEx_RTLFixed@PLT
    .size FuzzBreakerChangesSseRounding, . - FuzzBreakerChangesSseRounding

/* Sets the x87 precision control to single precision and leaves it so. */
    .globl FuzzBreakerChangesX87Precision
    .type FuzzBreakerChangesX87Precision, @function
FuzzBreakerChangesX87Precision:
    sub rsp, 8
    fnstcw [rsp]
    and word ptr [rsp], 0xFCFF
    fldcw [rsp]
    add rsp, 8
    jmp PosEx_RTLFixed@PLT
    .size FuzzBreakerChangesX87Precision, . - FuzzBreakerChangesX87Precision

/* Reads the first character of S at an index of all 64 bits of rdx, as if
   the upper half of the 32-bit Offset's register were zero. */
    .globl FuzzBreakerIndexesWithWholeRdx
    .type FuzzBreakerIndexesWithWholeRdx, @function
FuzzBreakerIndexesWithWholeRdx:
    test rsi, rsi
    jz .Lanswer
    cmp edx, 1
    jne .Lanswer
    cmp dword ptr [rsi - 4], 0
    jle .Lanswer
    movzx eax, byte ptr [rsi + rdx - 1]
.Lanswer:
    jmp PosEx_RTLFixed@PLT
    .size FuzzBreakerIndexesWithWholeRdx, . - FuzzBreakerIndexesWithWholeRdx

/* Leaves the value 1 on the x87 stack. */
    .globl FuzzBreakerLeavesAnX87Value
    .type FuzzBreakerLeavesAnX87Value, @function
FuzzBreakerLeavesAnX87Value:
    fld1
    jmp PosEx_RTLFixed@PLT
    .size FuzzBreakerLeavesAnX87Value, . - FuzzBreakerLeavesAnX87Value

/* Takes all 64 bits of rdx for the Offset: answers 0 whenever the upper
   half is not zero, as if the Offset were past the end. */
    .globl FuzzBreakerTakesWholeRdxAsOffset
    .type FuzzBreakerTakesWholeRdxAsOffset, @function
FuzzBreakerTakesWholeRdxAsOffset:
    mov rax, rdx
    shr rax, 32
    jnz .Lpast
    jmp PosEx_RTLFixed@PLT
.Lpast:
    xor eax, eax
    ret
    .size FuzzBreakerTakesWholeRdxAsOffset, . - FuzzBreakerTakesWholeRdxAsOffset
