// Every core on the passes of a render that work row by row: a few worker
// threads, made once, take bands of rows of one pass while the caller takes
// bands too. A pass may run in bands only when each row is computed from data
// no other row of the pass writes and it draws no random numbers, so its
// result is the same bytes whatever the number of threads.
#pragma once

#include <functional>

// The threads render passes use, the caller included: 0 (or less) means one
// per core. Applies to passes that start afterwards.
void SetRenderThreads(int nThreads);
// The number asked for (0: every core).
int RequestedRenderThreads();
// The number passes run on now: at least 1.
int RenderThreads();

// Calls fn(iBegin, iEnd) on consecutive bands that together cover the rows
// [0, nRows), and returns once every band is done. Bands are at least
// nMinRows long, so short passes stay on the calling thread. A pass started
// from inside a band runs on the thread of that band. An exception thrown by
// a band (std::bad_alloc) is thrown again here after the other bands ended.
void ForEachRowBand(int nRows, const std::function<void(int iBegin, int iEnd)>& fn,
                    int nMinRows = 16);
