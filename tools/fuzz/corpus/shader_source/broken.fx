#if A
#else
#else
