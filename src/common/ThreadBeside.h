#pragma once

// Keeping a helper thread off the processor of the thread that started it.
// A new thread, or one woken later, is often put on the processor of the
// thread that started or woke it (a virtual machine's idle processors can
// look busy to the scheduler) and then holds that processor until its work
// is done, while the starting thread, with work of its own, waits for it.

// The processor the calling thread runs on, or -1 where that is not known.
int CurrentProcessor();

// Lets the calling thread run on every processor it may use but the given
// one; nothing when that would leave it none, or processor is -1.
void LeaveProcessor(int processor);
