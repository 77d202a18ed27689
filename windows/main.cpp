/*
 * Builds the application, runs StartUp, then returns Run's result as exit code.
 */
#include "platform/Application.h"
#include "windows/Program.h"

int main(int argc, char** argv) {
    vernisel::TApplication application(argc, argv);
    vernisel::StartUp();
    return vernisel::Application->Run();
}
