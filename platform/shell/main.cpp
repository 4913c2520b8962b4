#include <cstdio>

// Stands until the application shell takes over start-up.
int main(int argc, char** argv)
{
    std::printf("Game: the application shell is not built yet; %d argument(s) given.\n", argc - 1);
    (void)argv;
    return 0;
}
