#if A
#elif B
#else
#endif
#if defined(X) && !(Y == 2) || Z
#endif
