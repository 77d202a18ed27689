#pragma once

namespace vernisel {

// Start-up, in the program's order, on the application object that `Application`
// points to: initialise it, set the help file and the title, create Form1 (the main
// window), Form2 and Form3, and show Form1. The caller then runs the message loop.
void StartUp();

} // namespace vernisel
