// map-holder FILE: keeps FILE mapped with its descriptor closed until killed, so that the
// busy-file tests have another program that uses a file through a mapping only.
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

int main(int argc, char** argv) {
    if (argc != 2 || std::strcmp(argv[1], "--help") == 0) {
        std::fputs("usage: map-holder FILE\nMaps FILE, closes it, prints \"ready\" and waits to be killed.\n",
                   argc == 2 ? stdout : stderr);
        return argc == 2 ? 0 : 2;
    }
    int fd = ::open(argv[1], O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        std::perror(argv[1]);
        return 1;
    }
    void* map = ::mmap(nullptr, 1, PROT_READ, MAP_SHARED, fd, 0);
    ::close(fd);
    if (map == MAP_FAILED) {
        std::perror(argv[1]);
        return 1;
    }
    std::puts("ready");
    std::fflush(stdout);
    for (;;) ::pause();
}
