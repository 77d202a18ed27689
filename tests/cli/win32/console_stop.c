/* console_stop.exe WAIT_FOR PROGRAM [ARGUMENTS...]: runs PROGRAM in a console of its
 * own, as a person runs it in a console window, and once the file WAIT_FOR is there
 * (the work has begun) presses Ctrl+C in that console. Ends with PROGRAM's exit status;
 * 125 when the driver itself fails. Arguments are passed on as given; none may hold a
 * blank or a quote. (Wine sends no Ctrl+Break to a whole console, so that key is not
 * tried.) */
#include <stdio.h>
#include <string.h>
#include <windows.h>

static int fail(const char* what) {
    fprintf(stderr, "console_stop: %s failed (error %lu)\n", what, GetLastError());
    return 125;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        fprintf(stderr, "usage: console_stop WAIT_FOR PROGRAM [ARGUMENTS...]\n");
        return 125;
    }

    char command[32768] = "";
    for (int i = 2; i < argc; ++i) {
        if (strlen(command) + strlen(argv[i]) + 2 >= sizeof command)
            return fail("the command line");
        strcat(command, i > 2 ? " " : "");
        strcat(command, argv[i]);
    }

    /* A console of our own, shared with the program: the event reaches every process
     * attached to it. The program's error output stays ours, for the test to read. */
    HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    FreeConsole();
    if (!AllocConsole())
        return fail("AllocConsole");
    SetStdHandle(STD_ERROR_HANDLE, error);
    STARTUPINFOA startup;
    memset(&startup, 0, sizeof startup);
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = error;
    PROCESS_INFORMATION process;
    if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process))
        return fail("CreateProcess");
    /* Only after the program has started, or it would inherit the deafness. */
    SetConsoleCtrlHandler(NULL, TRUE);

    for (;;) {
        if (GetFileAttributesA(argv[1]) != INVALID_FILE_ATTRIBUTES)
            break;
        if (WaitForSingleObject(process.hProcess, 5) == WAIT_OBJECT_0) {
            fprintf(stderr, "console_stop: the program ended before %s was there\n", argv[1]);
            return 125;
        }
    }
    if (!GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0))
        return fail("GenerateConsoleCtrlEvent");
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 125;
    GetExitCodeProcess(process.hProcess, &status);
    return (int)status;
}
