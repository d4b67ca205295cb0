// Preloaded into a program under test: every TCP socket it makes gets a
// small send buffer that the system does not grow, as on a slow link, so
// that a long request stays in the program's hands while the server does
// not read it.
#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>

extern "C" int socket(int domain, int type, int protocol)
{
    static int (*real)(int, int, int);
    if (!real)
        real = reinterpret_cast<int (*)(int, int, int)>(dlsym(RTLD_NEXT, "socket"));
    const int descriptor = real(domain, type, protocol);
    if (descriptor >= 0 && (domain == AF_INET || domain == AF_INET6) &&
        (type & 0xf) == SOCK_STREAM) {
        const int size = 4096;
        setsockopt(descriptor, SOL_SOCKET, SO_SNDBUF, &size, sizeof size);
    }
    return descriptor;
}
