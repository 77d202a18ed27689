/* The bare minimum that writing the image pages needs, as the yardstick for
 * GenerateImagePages: build each page in one buffer and open(O_TRUNC)/write/close it,
 * with no temporary file, no rename and no error reporting beyond a non-zero exit.
 *   write_pages_peer DST N          writes DST/wwws/1.html .. N.html (DST/wwws/ must exist)
 *   write_pages_peer DST N flush    the same, each page flushed to the disk once before
 *                                   it is closed (fsync; FlushFileBuffers on Windows)
 * The bytes are the same as ours; bench/run compares the files. It builds for Windows
 * as well (MinGW-w64), as the yardstick of the Windows build's page flushes. */
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#ifdef _WIN32
#include <io.h>
#define fsync _commit /* FlushFileBuffers on the file's handle */
/* A page is a few hundred bytes: its size fits the count Windows' write takes. */
#define write(fd, data, size) _write(fd, data, (unsigned)(size))
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif

static const char kHead[] = "<html><head><title>N";
static const char kTitleEnd[] = "</title></head> <body><p align=\"center\" ><img border=\"1\" "
                                "src=\"images/";
static const char kAfterImage[] =
    ".jpg\" ></p> <p align=\"center\"><div align=\"center\"> <table width=\"171\" "
    "bordercolor=\"#000000\" style=\"border-collapse: collapse\" cellpadding=\"0\" "
    "cellspacing=\"0\" ><tr>  <td width=\"80\" height=\"36\" style=\"border-left-style: "
    "solid; border-left-width: 1; border-top-style: solid; border-top-width: 1; "
    "border-bottom-style: solid; border-bottom-width: 1\"> "
    "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=";
static const char kLinkMiddle[] = ".html>";
static const char kBetweenCells[] =
    "</a></td><td width=\"79\" height=\"36\" style=\"border-style: solid; border-width: 1\">"
    "&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp;&nbsp; <a href=";
static const char kTail[] = "</a></td>   </tr>  </table></div> </body></html> \r\n";

static char* put(char* out, const char* text, size_t length) {
    memcpy(out, text, length);
    return out + length;
}

#define PUT(out, literal) put(out, literal, sizeof(literal) - 1)

static char* put_number(char* out, long n) {
    char digits[24];
    int length = 0;
    do {
        digits[length++] = (char)('0' + n % 10);
        n /= 10;
    } while (n > 0);
    while (length > 0)
        *out++ = digits[--length];
    return out;
}

static char* put_link(char* out, long n) {
    out = put_number(out, n);
    out = PUT(out, kLinkMiddle);
    return put_number(out, n);
}

int main(int argc, char** argv) {
    if (argc != 3 && !(argc == 4 && strcmp(argv[3], "flush") == 0)) {
        fputs("usage: write_pages_peer DST N [flush]\n", stderr);
        return 2;
    }
    const int flush = argc == 4;
    const long n = strtol(argv[2], NULL, 10);
    char path[4096];
    const int folder = snprintf(path, sizeof path, "%s/wwws/", argv[1]);
    if (folder < 0 || (size_t)folder >= sizeof path - 32)
        return 2;
    char page[2048];
    for (long k = 1; k <= n; ++k) {
        const long left = k <= 1 ? 1 : k - 1;
        const long right = k >= n ? 1 : k + 1;
        char* p = PUT(page, kHead);
        p = put_number(p, k);
        p = PUT(p, kTitleEnd);
        p = put_number(p, k);
        p = PUT(p, kAfterImage);
        p = put_link(p, left);
        p = PUT(p, kBetweenCells);
        p = put_link(p, right);
        p = PUT(p, kTail);

        char* name = put_number(path + folder, k);
        memcpy(name, ".html", 6);
        const int fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_BINARY, 0666);
        if (fd < 0) {
            perror(path);
            return 1;
        }
        const size_t size = (size_t)(p - page);
        if (write(fd, page, size) != (ssize_t)size || (flush && fsync(fd) != 0) || close(fd) != 0) {
            perror(path);
            return 1;
        }
    }
    return 0;
}
