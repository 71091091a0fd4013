/*
 * Takes one processor out of the calling thread's own affinity mask; outside Linux nothing
 * changes.
 */
#include "ThreadBeside.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sched.h>
#endif

int CurrentProcessor()
{
#ifdef Q_OS_LINUX
    return ::sched_getcpu();
#else
    return -1;
#endif
}

void LeaveProcessor(int processor)
{
#ifdef Q_OS_LINUX
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (processor < 0 || processor >= CPU_SETSIZE || ::sched_getaffinity(0, sizeof allowed, &allowed) != 0
        || !CPU_ISSET(processor, &allowed) || CPU_COUNT(&allowed) < 2)
        return;
    // From {2, 3}, processor 2 leaves {3}; with {2} alone, the count test above has already
    // returned.
    CPU_CLR(processor, &allowed);
    ::sched_setaffinity(0, sizeof allowed, &allowed);
#else
    Q_UNUSED(processor);
#endif
}
