#pragma once

namespace ostrane::FreedMemory {

/// Hands the pages the heap holds free back to the system. The C library keeps what a program
/// frees for its next allocations and returns it only from the top of its heaps, so the objects
/// of a dropped screen, freed among objects that stay, would otherwise keep the process as
/// large as at its busiest. Costs a walk of the heaps: call it after a large release, not often.
void giveBack();

} // namespace ostrane::FreedMemory
