// SPDX-License-Identifier: BSD-2-Clause
// An aligned vector move written out by hand, as GCC writes its AVX spills.
// Built with the Windows toolchain's flags, it must come out unaligned like
// every other vector move (check_unaligned_moves.sh).
void AlignedMoveProbe(const void* p) {
    __asm__ volatile("movaps (%0), %%xmm0" : : "r"(p) : "xmm0");
}
