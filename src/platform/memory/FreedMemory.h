#pragma once

namespace ostrane::FreedMemory {

/// Hands the pages the heap holds free back to the system. The C library keeps what a program
/// frees for its next allocations and returns it only from the top of its heaps, so the objects
/// of a dropped screen, freed among objects that stay, would otherwise keep the process as
/// large as at its busiest. Costs a walk of the heaps: call it after a large release, not often.
void giveBack();

/// Before any thread starts: blocks of 128 KiB and more are mapped from the system for
/// themselves and unmapped when freed. The C library otherwise raises that bound to the size of
/// the largest block freed so far, and then serves big blocks from its heap: a list of ten
/// thousand calls copied as each page arrives left its old copies there, about 20 MiB the heap
/// kept after the history was loaded.
void returnLargeBlocksWhenFreed();

} // namespace ostrane::FreedMemory
