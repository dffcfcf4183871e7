/* Deliberately wrong candidates for the contract checker's own test. Each
   leaves the answer to ContractModelCandidate, so its results are right,
   and breaks the System V calling convention in one way only.

   Arguments: rdi SubStr, rsi S, edx Offset (upper half of rdx undefined). */

    .section .note.GNU-stack, "", @progbits
    .text
    .intel_syntax noprefix

    .set LENGTH_FIELD, -4           # the length lies in the 4 bytes before the first character

/* Overwrites rbx, which the caller expects back unchanged. */
    .globl OverwritesRbx
    .type OverwritesRbx, @function
OverwritesRbx:
    xor ebx, ebx
    jmp ContractModelCandidate@PLT
    .size OverwritesRbx, . - OverwritesRbx

/* Reads byte Offset of S with all 64 bits of rdx as the index, as if the
   upper half of the 32-bit Offset's register were zero. */
    .globl IndexesWithTheWholeOffsetRegister
    .type IndexesWithTheWholeOffsetRegister, @function
IndexesWithTheWholeOffsetRegister:
    test rsi, rsi
    jz .Lanswer
    test edx, edx
    jle .Lanswer                    # Offset < 1: no byte to read
    cmp edx, [rsi + LENGTH_FIELD]
    jg .Lanswer                     # Offset > N: no byte to read
    movzx eax, byte ptr [rsi + rdx - 1]   # the fault: rdx not zero-extended
.Lanswer:
    jmp ContractModelCandidate@PLT
    .size IndexesWithTheWholeOffsetRegister, . - IndexesWithTheWholeOffsetRegister

/* Keeps a value in its caller's frame, just above its return address, where
   a slot in the red zone below rsp belongs. */
    .globl WritesAboveItsReturnAddress
    .type WritesAboveItsReturnAddress, @function
WritesAboveItsReturnAddress:
    mov [rsp + 16], edx
    jmp ContractModelCandidate@PLT
    .size WritesAboveItsReturnAddress, . - WritesAboveItsReturnAddress
