// Failure injection for the steps that can fail while a Pdev is made: every
// allocation of the pool and every engine or settings call of the creation
// counts as one step; a test names the step that fails and counts what is
// still held afterwards.
#pragma once

#include "platform/kernel/types.h"

// Step n (1 = the first counted step from now) fails; 0 fails none.
void GrFailStep(LONG n);
// True when the current step is the one chosen to fail (counts the step).
bool GrStepFails();
// Blocks and palettes the driver holds now (pools count as blocks).
LONG GrLiveBlocks();
LONG GrLivePalettes();
void GrCountPalette(LONG delta);
