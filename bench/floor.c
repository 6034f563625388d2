/*
 * The floor for naming the 20 slots: for each path it does only what no namer can avoid, so the
 * benchmark can tell how far the editor's list command is from the cost of the system calls
 * themselves. It opens the file, asks for its size (the stock-size rule needs it), reads the
 * 10-byte head where an ID3v2 tag would start, reads the 128-byte tail where an ID3v1 tag would
 * be, and closes the file. It prints nothing, so only the work is timed.
 *
 * Usage: floor FILE...
 * Exit status: 0 when every file could be opened and read, 1 otherwise.
 */
#define _XOPEN_SOURCE 700
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int main(int argc, char** argv) {
    unsigned char head[10];
    unsigned char tail[128];
    int failed = 0;
    for (int i = 1; i < argc; ++i) {
        int fd = open(argv[i], O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            perror(argv[i]);
            failed = 1;
            continue;
        }
        struct stat st;
        if (fstat(fd, &st) != 0 || pread(fd, head, sizeof head, 0) != (ssize_t)sizeof head) {
            perror(argv[i]);
            failed = 1;
        } else if (st.st_size >= (off_t)sizeof tail &&
                   pread(fd, tail, sizeof tail, st.st_size - (off_t)sizeof tail) !=
                       (ssize_t)sizeof tail) {
            perror(argv[i]);
            failed = 1;
        }
        close(fd);
    }
    return failed;
}
